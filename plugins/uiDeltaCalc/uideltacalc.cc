/*
 * Builds the form for the gradient attribute and copies its fields to and from an attribute
 * description. Both choice fields travel as list positions, so reordering a name list would change
 * what a stored position means. Parameters and input go through separate pairs of methods, and the
 * parameter pair returns false without touching anything when isOwnDesc rejects the description.
 */
#include "uideltacalc.h"
#include "uigeninput.h"

using namespace Attrib;

mDefOrvAttribEd(uiDeltaCalc,"Gradient Attribute",sAttribName(),"grad")

// In the order of the attribute's enums.
static const char* outputnames[] = { "Inline", "Crossline", "Z", nullptr };
static const char* operatornames[] = { "Kroon 3x3x3", "Farid 5x5x5",
				       "Farid 7x7x7", nullptr };


uiDeltaCalc::uiDeltaCalc( uiParent* p, bool is2d )
    : uiAttrDescEd(p,is2d,sHelpKey())
{
    inpfld_ = createInpFld( is2d );
    outputfld_ = new uiGenInput( this, tr("Output Gradient"),
				 StringListInpSpec(outputnames) );
    outputfld_->attach( alignedBelow, inpfld_ );
    operatorfld_ = new uiGenInput( this, tr("Operator"),
				   StringListInpSpec(operatornames) );
    operatorfld_->attach( alignedBelow, outputfld_ );
    setHAlignObj( outputfld_ );
}


uiDeltaCalc::~uiDeltaCalc()
{
    detachAllNotifiers();
}


bool uiDeltaCalc::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    int val;
    // A key that getEnum does not deliver leaves its field at the value it had.
    if ( OrvAttribEd::getEnum(desc,sKeyOutput(),val) )
	outputfld_->setValue( val );
    if ( OrvAttribEd::getEnum(desc,sKeyOperator(),val) )
	operatorfld_->setValue( val );
    return true;
}


bool uiDeltaCalc::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    OrvAttribEd::setEnum( desc, sKeyOutput(), outputfld_->getIntValue(),
			  chtr_ );
    OrvAttribEd::setEnum( desc, sKeyOperator(), operatorfld_->getIntValue(),
			  chtr_ );
    return true;
}


bool uiDeltaCalc::setInput( const Desc& desc )
{
    return putInp( inpfld_, desc, 0 );
}


bool uiDeltaCalc::getInput( Desc& desc )
{
    inpfld_->processInput();
    return fillInp( inpfld_, desc, 0 );
}
