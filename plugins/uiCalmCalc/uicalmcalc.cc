/*
 * Edits the size, output statistic and trim of a filter, and copies them to and from an attribute
 * description. Two callbacks keep the fields consistent: one shows the trim only for the statistic
 * that uses it, the other holds the trim between 0.5 and 6. Reading a description ends by renewing
 * the trim's visibility, and writing stores all three values, tracked for changes.
 */
#include "uicalmcalc.h"
#include "uigeninput.h"
#include "uispinbox.h"

using namespace Attrib;

mDefOrvAttribEd(uiCalmCalc,"MLV Filter",sAttribName(),"mlv")

static const char* outputnames[] = { "Average", "Median", "Trimmed Mean",
				     "Element", nullptr };
// Position in outputnames, counted from 0; it must move along if that list is reordered.
static const int cTrimmedMean = 2;


uiCalmCalc::uiCalmCalc( uiParent* p, bool is2d )
    : uiAttrDescEd(p,is2d,sHelpKey())
{
    inpfld_ = createInpFld( is2d );

    // Odd sizes within what the filter computes.
    sizefld_ = new uiLabeledSpinBox( this, tr("Filter size"), 0,
				     "Filter size" );
    sizefld_->box()->setInterval( StepInterval<int>(3,9,2) );
    // With snapping on, a typed even size lands on an odd one: 4 becomes 5.
    sizefld_->box()->setStep( 2, true );
    sizefld_->box()->setValue( 3 );
    sizefld_->attach( alignedBelow, inpfld_ );

    outputfld_ = new uiGenInput( this, tr("Output statistic"),
				 StringListInpSpec(outputnames) );
    outputfld_->attach( alignedBelow, sizefld_ );
    mAttachCB( outputfld_->valueChanged, uiCalmCalc::outSel );

    trimfld_ = new uiGenInput( this, tr("Trim to"), FloatInpSpec(3.f) );
    trimfld_->attach( alignedBelow, outputfld_ );
    mAttachCB( trimfld_->valueChanged, uiCalmCalc::trimChg );

    setHAlignObj( outputfld_ );
    // Nothing has notified yet, so the trim is hidden by hand for the starting choice.
    outSel( nullptr );
}


uiCalmCalc::~uiCalmCalc()
{
    // Done first, so that no field can call back into an editor being destroyed.
    detachAllNotifiers();
}


void uiCalmCalc::outSel( CallBacker* )
{
    trimfld_->display( outputfld_->getIntValue() == cTrimmedMean );
}


void uiCalmCalc::trimChg( CallBacker* )
{
    const float trim = trimfld_->getFValue();
    // An undefined trim is left as it is. Otherwise a value outside the range is replaced by the
    // nearest limit: 10 becomes 6. If that notifies again, the second call finds 6 within range
    // and stops.
    if ( mIsUdf(trim) ) return;
    if ( trim < 0.5f )
	trimfld_->setValue( 0.5f );
    else if ( trim > 6.f )
	trimfld_->setValue( 6.f );
}


bool uiCalmCalc::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    int ival;
    // Each field changes only when its parameter could be read, and keeps its value otherwise.
    if ( OrvAttribEd::getInt(desc,sKeySize(),ival) )
	sizefld_->box()->setValue( ival );
    if ( OrvAttribEd::getEnum(desc,sKeyOutput(),ival) )
	outputfld_->setValue( ival );
    float trim;
    if ( OrvAttribEd::getFloat(desc,sKeySDevs(),trim) )
	trimfld_->setValue( trim );
    // A stored "Trimmed Mean" shows its trim even when setting the list
    // did not notify.
    outSel( nullptr );
    return true;
}


bool uiCalmCalc::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    OrvAttribEd::setInt( desc, sKeySize(), sizefld_->box()->getIntValue(),
			 chtr_ );
    OrvAttribEd::setEnum( desc, sKeyOutput(), outputfld_->getIntValue(),
			  chtr_ );
    // Written for each statistic, even with the field hidden, so the trim is still there when the
    // user returns to "Trimmed Mean".
    OrvAttribEd::setFloat( desc, sKeySDevs(), trimfld_->getFValue(), chtr_ );
    return true;
}


void uiCalmCalc::getEvalParams( TypeSet<EvalParam>& params ) const
{
    params.add( EvalParam(tr("Filter size"),sKeySize()) );
}


bool uiCalmCalc::setInput( const Desc& desc )
{
    return putInp( inpfld_, desc, 0 );
}


bool uiCalmCalc::getInput( Desc& desc )
{
    return fillInp( inpfld_, desc, 0 );
}
