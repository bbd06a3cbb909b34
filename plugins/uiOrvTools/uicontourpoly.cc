/*
 * Builds the name, Z and colour fields with the shared OrvTools helpers, and stores the checked
 * name and Z when OK is pressed. The polygon getter then makes a new set from these stored values,
 * so it must follow a successful accept, while the dialog still exists to give the colour.
 */
#include "uicontourpoly.h"
#include "uiorvtoolsinput.h"

#include "uicolorinput.h"
#include "uigeninput.h"
#include "uiscreenshots.h"

uiContourPoly::uiContourPoly( uiParent* p )
    : uiDialog(p,uiDialog::Setup(tr("Create Constant Z Polyline"),uiString(),
				 HelpKey("dax","pconz")))
{
    setCtrlStyle( OkAndCancel );
    setOkText( tr("Create") );
    setShrinkAllowed( true );

    OrvTools::makeNewPickSetFields( this, namefld_, zfld_, colfld_ );
}


uiContourPoly::~uiContourPoly()
{
    detachAllNotifiers();
}


bool uiContourPoly::acceptOK( CallBacker* )
{
    // The name is checked first; if it is refused, z_ keeps its former value.
    return OrvTools::getNewPickSetName( *namefld_, name_ )
	&& OrvTools::getSurveyZ( *zfld_, z_ );
}


RefMan<Pick::Set> uiContourPoly::getPolygon() const
{
    RefMan<Pick::Set> ps = OrvTools::newPickSet( name_, colfld_->color(),
						 Pick::Set::Disp::Open );
    ps->setZ( z_ );
    return ps;
}


// For od_main --screenshot: a name and a Z given.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvtools_constant_z_polyline", []( uiParent* p )
    {
	auto* dlg = new uiContourPoly( p );
	dlg->nameFld()->setText( "Contour 800 ms" );
	dlg->zFld()->setValue( 800.f );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
