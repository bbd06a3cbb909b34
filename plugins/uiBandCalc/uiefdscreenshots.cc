// For od_main --screenshot: the test panels of the EFD editors as a user
// opens them from the attribute set editor: the trace position dialog, and
// the viewer of every mode (wiggles) or of the time-frequency spectrum
// (variable density) at the middle of the survey.

#include "uiefdattribs.h"
#include "uiattribdescseted.h"
#include "uibutton.h"
#include "uiscreenshots.h"
#include "survinfo.h"

namespace
{

// The editor of the set editor with its test panel's position dialog
// open at the survey's middle; null when the editor cannot test.
template <class Ed>
Ed* openPositionDialog( uiAttribDescSetEd& ed )
{
    auto* efded = dynamic_cast<Ed*>( ed.curEditor() );
    if ( !efded || !efded->testButton() )
	return nullptr;
    efded->testButton()->click();
    uiTrcPositionDlg* dlg = efded->testPanel()
			  ? efded->testPanel()->posDlg() : nullptr;
    if ( !dlg )
	return nullptr;
    if ( dlg->inlFld() )
	dlg->inlFld()->setValue( SI().inlRange().snappedCenter() );
    if ( dlg->crlFld() )
	dlg->crlFld()->setValue( SI().crlRange().snappedCenter() );
    return efded;
}

template <class Ed>
uiBaseObject* testPanelShot( uiParent* p, const char* dispnm, bool viewer )
{
    uiAttribDescSetEd* ed = uiAttribDescSetEd::makeEditorShot( p, dispnm );
    uiScreenshots::setOwner( ed );
    Ed* efded = openPositionDialog<Ed>( *ed );
    if ( !efded )
	return nullptr;
    uiTrcPositionDlg* dlg = efded->testPanel()->posDlg();
    if ( !viewer )
	return dlg;
    dlg->pressOK();
    return efded->testPanel()->panel()->viewerWindow();
}

const char* sShots[] = { "test_panel_position_dialog", "test_panel_modes",
			 "test_panel_spectrum" };

// Registered while the plug-in is loaded: the makers' code is the plug-in's.
struct Registration
{
    Registration()
    {
	uiScreenshots::add( sShots[0], []( uiParent* p )
	{
	    return testPanelShot<uiEFDModesAttrib>( p,
				uiEFDModesAttrib::sDisplayName(), false );
	} );
	uiScreenshots::add( sShots[1], []( uiParent* p )
	{
	    return testPanelShot<uiEFDModesAttrib>( p,
				uiEFDModesAttrib::sDisplayName(), true );
	} );
	uiScreenshots::add( sShots[2], []( uiParent* p )
	{
	    return testPanelShot<uiEFDSpectrumAttrib>( p,
				uiEFDSpectrumAttrib::sDisplayName(), true );
	} );
    }
    ~Registration()
    {
	for ( const char* nm : sShots )
	    uiScreenshots::remove( nm );
    }
} registration_;

} // namespace
