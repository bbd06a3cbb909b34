#include "uitiltcalc.h"
#include "uigeninput.h"
#include "uipossubsel.h"

using namespace Attrib;

mDefOrvAttribEd(uiTiltCalc,"TiltCalc",sAttribName(),"tilt")

static const char* outputnames[] = { "Background Polarization Angle",
	"Event Polarization Angle", "Polarization Angle Difference",
	"Strength", "Polarization Product", "Quality", nullptr };

// The limits the attribute computes with.
static uiGenInput* gateField( uiParent* p, const uiString& lbl, float lim )
{
    FloatInpIntervalSpec inpspec;
    inpspec.setName( "Z start", 0 ).setName( "Z stop", 1 );
    inpspec.setLimits( StepInterval<float>(-lim,lim,1.f) );
    auto* fld = new uiGenInput( p, lbl, inpspec );
    fld->valueChanged.notify( mSCB(OrvAttribEd::clampToLimitsCB) );
    return fld;
}


uiTiltCalc::uiTiltCalc( uiParent* p, bool is2d )
    : uiAttrDescEd(p,is2d,sHelpKey())
{
    interceptfld_ = createInpFld( is2d, tr("Intercept") );
    gradientfld_ = createInpFld( is2d, tr("Gradient") );
    gradientfld_->attach( alignedBelow, interceptfld_ );

    outputfld_ = new uiGenInput( this, uiStrings::sOutput(),
				 StringListInpSpec(outputnames) );
    outputfld_->attach( alignedBelow, gradientfld_ );
    mAttachCB( outputfld_->valueChanged, uiTiltCalc::outSel );

    gatebgfld_ = gateField( this, zDepLabel(tr("Background "),tr("gate")),
			    1000.f );
    gatebgfld_->attach( alignedBelow, outputfld_ );

    stepoutfld_ = new uiStepOutSel( this, uiStepOutSel::Setup(is2d)
		    .seltxt(tr("Stepout")).lbls("Stepout Inl","Stepout Crl") );
    stepoutfld_->field()->setLimits( StepInterval<int>(1,10,1) );
    OrvAttribEd::clampToLimits( *stepoutfld_->field() );
    stepoutfld_->field()->valueChanged.notify(
				mSCB(OrvAttribEd::clampToLimitsCB) );
    stepoutfld_->attach( rightOf, gatebgfld_ );

    gatefld_ = gateField( this, zDepLabel(tr("Event "),tr("gate")), 100.f );
    gatefld_->attach( alignedBelow, gatebgfld_ );

    setHAlignObj( interceptfld_ );
    outSel( nullptr );
}


uiTiltCalc::~uiTiltCalc()
{
    detachAllNotifiers();
}


void uiTiltCalc::outSel( CallBacker* )
{
    const int out = outputfld_->getIntValue();
    const bool withbg = out == 0 || out == 2 || out == 4;
    gatebgfld_->display( withbg );
    stepoutfld_->display( withbg );
    gatefld_->display( out >= 1 && out <= 5 );
}


bool uiTiltCalc::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    Interval<float> gate;
    if ( OrvAttribEd::getInterval(desc,sKeyGateBG(),gate) )
	gatebgfld_->setValue( gate );
    BinID stepout;
    if ( OrvAttribEd::getBinID(desc,sKeyStepout(),stepout) )
	stepoutfld_->setBinID( stepout );
    if ( OrvAttribEd::getInterval(desc,sKeyGate(),gate) )
	gatefld_->setValue( gate );
    outSel( nullptr );
    return true;
}


bool uiTiltCalc::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    OrvAttribEd::setInterval( desc, sKeyGateBG(), gatebgfld_->getFInterval(),
			      chtr_ );
    BinID stepout = stepoutfld_->getBinID();
    // 2D shows no inline step-out: the stored one stays.
    const ValParam* sopar = desc.getValParam( sKeyStepout() );
    if ( is2D() && sopar )
	stepout.inl() = sopar->getIntValue( 0 );
    OrvAttribEd::setBinID( desc, sKeyStepout(), stepout, chtr_ );
    OrvAttribEd::setInterval( desc, sKeyGate(), gatefld_->getFInterval(),
			      chtr_ );
    return true;
}


bool uiTiltCalc::setInput( const Desc& desc )
{
    putInp( interceptfld_, desc, 0 );
    putInp( gradientfld_, desc, 1 );
    return true;
}


bool uiTiltCalc::getInput( Desc& desc )
{
    fillInp( interceptfld_, desc, 0 );
    fillInp( gradientfld_, desc, 1 );
    return true;
}


bool uiTiltCalc::setOutput( const Desc& desc )
{
    outputfld_->setValue( desc.selectedOutput() );
    outSel( nullptr );
    return true;
}


bool uiTiltCalc::getOutput( Desc& desc )
{
    fillOutput( desc, outputfld_->getIntValue() );
    return true;
}


void uiTiltCalc::getEvalParams( TypeSet<EvalParam>& params ) const
{
    params.add( EvalParam(uiString(timegatestr()),sKeyGateBG()) );
    params.add( EvalParam(uiString(stepoutstr()),sKeyStepout()) );
    params.add( EvalParam(uiString(timegatestr()),sKeyGate()) );
    EvalParam outep( uiStrings::sOutput(), "" );
    outep.evaloutput_ = true;
    params.add( outep );
}
