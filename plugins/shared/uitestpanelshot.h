#pragma once
// For od_main --screenshot: the test panel of a spectral editor as a user
// opens it from the attribute set editor: the trace position dialog at the
// middle of the survey, and the viewer of the computed trace. Ed is the
// editor (with testButton() and testPanel()).
//
// Header code: each editor plug-in compiles its own copy and registers its
// shots while it is loaded (the makers' code is the plug-in's).

#include "uiattribdescseted.h"
#include "uiattribtestpanel.h"
#include "uibutton.h"
#include "uiscreenshots.h"
#include "survinfo.h"
#include <vector>

namespace TestPanelShot
{

template <class Ed>
inline uiBaseObject* make( uiParent* p, bool viewer )
{
    uiAttribDescSetEd* ed =
		uiAttribDescSetEd::makeEditorShot( p, Ed::sDisplayName() );
    uiScreenshots::setOwner( ed );
    auto* sped = dynamic_cast<Ed*>( ed->curEditor() );
    if ( !sped || !sped->testButton() )
	return nullptr;
    sped->testButton()->click();
    uiTrcPositionDlg* dlg = sped->testPanel()
			  ? sped->testPanel()->posDlg() : nullptr;
    if ( !dlg )
	return nullptr;
    if ( dlg->inlFld() )
	dlg->inlFld()->setValue( SI().inlRange().snappedCenter() );
    if ( dlg->crlFld() )
	dlg->crlFld()->setValue( SI().crlRange().snappedCenter() );
    if ( !viewer )
	return dlg;
    dlg->pressOK();
    return sped->testPanel()->panel()->viewerWindow();
}

// Adds the shots on construction, removes them on destruction.
class Registration
{
public:
    ~Registration()
    {
	for ( const auto& nm : names_ )
	    uiScreenshots::remove( nm );
    }

    template <class Ed>
    void add( const char* nm, bool viewer )
    {
	names_.add( nm );
	uiScreenshots::add( nm, [viewer]( uiParent* p )
			    { return make<Ed>( p, viewer ); } );
    }

protected:
    BufferStringSet	names_;
};

} // namespace TestPanelShot
