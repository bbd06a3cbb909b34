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

    namefld_ = new uiGenInput( this, tr("Name for new polygon"),
			       StringInpSpec() );
    zfld_ = OrvTools::makeZField( this );
    zfld_->attach( rightOf, namefld_ );
    colfld_ = new uiColorInput( this,
		uiColorInput::Setup(OD::getRandStdDrawColor())
			.lbltxt(uiStrings::sColor()) );
    colfld_->attach( alignedBelow, namefld_ );
}


uiContourPoly::~uiContourPoly()
{
    detachAllNotifiers();
}


bool uiContourPoly::acceptOK( CallBacker* )
{
    return OrvTools::getNewPickSetName( *namefld_, name_ )
	&& OrvTools::getSurveyZ( *zfld_, z_ );
}


RefMan<Pick::Set> uiContourPoly::getPolygon() const
{
    RefMan<Pick::Set> ps = new Pick::Set( name_ );
    const OD::Color col = colfld_->color();
    ps->setColor( col );
    ps->setLineStyle( OD::LineStyle(OD::LineStyle::Solid,1,col) );
    ps->setConnection( Pick::Set::Disp::Open );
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
