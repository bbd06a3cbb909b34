/*
 * Edits an AVO attribute computed from an intercept and a gradient volume. The output list drives
 * the rest: actionSel() shows just the number fields the chosen output uses, and runs at
 * construction, when the list changes and after a description is loaded. setParameters() loads all
 * the numbers it can read, shown or not, whereas getParameters() writes the output, the slope and
 * only the chosen output's own numbers. The list index serves directly as the output's enum value,
 * so the two must keep the same order.
 */
#include "uioffsetcalc.h"
#include "offsetcalc.h"
#include "uigeninput.h"

using namespace Attrib;

mDefOrvAttribEd(uiOffsetCalc,"AVO Attributes",OffsetCalc::attribName(),"avo")


uiOffsetCalc::uiOffsetCalc( uiParent* p, bool is2d )
    : uiAttrDescEd(p,is2d,sHelpKey())
{
    interceptfld_ = createInpFld( is2d, tr("Intercept Volume") );
    gradientfld_ = createInpFld( is2d, tr("Gradient Volume") );
    gradientfld_->attach( alignedBelow, interceptfld_ );

    outputfld_ = new uiGenInput( this, uiStrings::sOutput(),
				 StringListInpSpec(OffsetCalc::outputNames()) );
    outputfld_->attach( alignedBelow, gradientfld_ );
    mAttachCB( outputfld_->valueChanged, uiOffsetCalc::actionSel );

    uiGenInput* prev = outputfld_;
    // Puts the next number field below the last one; prev moves along, so the order of the calls
    // is the order on screen.
    auto addFloat = [&]( const uiString& lbl ) -> uiGenInput*
    {
	auto* fld = new uiGenInput( this, lbl, FloatInpSpec() );
	fld->attach( alignedBelow, prev );
	prev = fld;
	return fld;
    };
    slopefld_ = addFloat( tr("Crossplot Slope") );
    interceptdevfld_ = addFloat( tr("Intercept Standard Deviation") );
    gradientdevfld_ = addFloat( tr("Gradient Standard Deviation") );
    correlationfld_ = addFloat( tr("Correlation Coefficient") );
    class2fld_ = addFloat( tr("Class 2 Intercept Halfwidth") );

    setHAlignObj( interceptfld_ );
    // The list has not changed yet, so the first display state is set by hand.
    actionSel( nullptr );
}


uiOffsetCalc::~uiOffsetCalc()
{
    // Undoes the mAttachCB connection before this object's members go.
    detachAllNotifiers();
}


const char* uiOffsetCalc::attribName() const
{
    return OffsetCalc::attribName();
}


void uiOffsetCalc::actionSel( CallBacker* )
{
    const int out = outputfld_->getIntValue();
    // CrossplotDeviation uses both deviations and the correlation, CrossplotAngle the deviations
    // alone; the slope is never hidden.
    const bool withdevs = out == OffsetCalc::CrossplotAngle
		       || out == OffsetCalc::CrossplotDeviation;
    interceptdevfld_->display( withdevs );
    gradientdevfld_->display( withdevs );
    correlationfld_->display( out == OffsetCalc::CrossplotDeviation );
    class2fld_->display( out == OffsetCalc::AVOClass );
}


bool uiOffsetCalc::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    int out;
    if ( OrvAttribEd::getEnum(desc,OffsetCalc::outputStr(),out) )
	outputfld_->setValue( out );
    const std::pair<const char*,uiGenInput*> nums[] = {
	{ OffsetCalc::slopeStr(), slopefld_ },
	{ OffsetCalc::intercept_devStr(), interceptdevfld_ },
	{ OffsetCalc::gradient_devStr(), gradientdevfld_ },
	{ OffsetCalc::correlationStr(), correlationfld_ },
	{ OffsetCalc::class2Str(), class2fld_ } };
    for ( const auto& num : nums )
    {
	float val;
	// A parameter that cannot be read leaves its field unchanged; val has no usable value unless
	// getFloat() succeeds.
	if ( OrvAttribEd::getFloat(desc,num.first,val) )
	    num.second->setValue( val );
    }
    actionSel( nullptr );
    return true;
}


bool uiOffsetCalc::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    const int out = outputfld_->getIntValue();
    OrvAttribEd::setEnum( desc, OffsetCalc::outputStr(), out, chtr_ );
    OrvAttribEd::setFloat( desc, OffsetCalc::slopeStr(),
			   slopefld_->getFValue(), chtr_ );
    // Only the chosen output's own parameters: the others keep what an
    // earlier choice left.
    if ( out == OffsetCalc::CrossplotAngle
      || out == OffsetCalc::CrossplotDeviation )
    {
	OrvAttribEd::setFloat( desc, OffsetCalc::intercept_devStr(),
			       interceptdevfld_->getFValue(), chtr_ );
	OrvAttribEd::setFloat( desc, OffsetCalc::gradient_devStr(),
			       gradientdevfld_->getFValue(), chtr_ );
    }
    if ( out == OffsetCalc::CrossplotDeviation )
	OrvAttribEd::setFloat( desc, OffsetCalc::correlationStr(),
			       correlationfld_->getFValue(), chtr_ );
    if ( out == OffsetCalc::AVOClass )
	OrvAttribEd::setFloat( desc, OffsetCalc::class2Str(),
			       class2fld_->getFValue(), chtr_ );
    return true;
}


bool uiOffsetCalc::setInput( const Desc& desc )
{
    // Input 0 is the intercept and 1 the gradient; getInput() must use the same numbers, or the
    // volumes would swap.
    putInp( interceptfld_, desc, 0 );
    putInp( gradientfld_, desc, 1 );
    return true;
}


bool uiOffsetCalc::getInput( Desc& desc )
{
    fillInp( interceptfld_, desc, 0 );
    fillInp( gradientfld_, desc, 1 );
    return true;
}
