/*
 * Turns an intercept and a gradient sample into one of six values measured against the trend line
 * gradient = slope x intercept. initClass declares the parameters and hands the factory the value
 * checker, updateDesc and createInstance. The constructor reads the parameters once and derives
 * the sine and cosine that rotate a sample onto the trend. For each position getInputData must
 * succeed before computeData, which passes every sample pair through compute. compute only reads
 * members, so it can run on several threads at once.
 */
#include "offsetcalc.h"
#include "attribcheck.h"
#include "attribfactory.h"
#include <cmath>

namespace Attrib
{

// The order must be that of the Output enum, because the chosen index goes straight into the
// switch in compute. The null ends the list.
const char** OffsetCalc::outputNames()
{
    static const char* names[] = { "Fluid Factor", "Lithology Factor",
	"Porosity Factor", "Crossplot Angle", "Crossplot Deviation",
	"AVO Class", nullptr };
    return names;
}


// Standard deviations and the class 2 width are not negative, a
// correlation lies within -1 and 1.
static bool checkOffsetValues( const Desc& desc, uiString& err )
{
    // The slope has no check here since the constructor handles either sign and zero.
    return Checks::atLeast( desc, OffsetCalc::intercept_devStr(), 0, 0., err )
	&& Checks::atLeast( desc, OffsetCalc::gradient_devStr(), 0, 0., err )
	&& Checks::within( desc, OffsetCalc::correlationStr(), 0, -1., 1.,
			   err )
	&& Checks::atLeast( desc, OffsetCalc::class2Str(), 0, 0., err );
}


void OffsetCalc::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, nullptr );
    // Keeps the counted object alive during the set-up; the unRef at the end gives up this hold
    // after the factory has received it.
    desc->ref();

    EnumParam* output = new EnumParam( outputStr() );
    output->addEnums( outputNames() );
    output->setDefaultValue( int(FluidFactor) );
    desc->addParam( output );

    // With the deviations left at 0, compute gives undefined for Crossplot Deviation.
    const std::pair<const char*,float> nums[] = { { slopeStr(), 1.f },
	{ intercept_devStr(), 0.f }, { gradient_devStr(), 0.f },
	{ correlationStr(), 0.f }, { class2Str(), 0.f } };
    for ( const auto& num : nums )
    {
	NumParam<float>* par = new NumParam<float>( num.first );
	par->setDefaultValue( num.second );
	desc->addParam( par );
    }

    desc->addOutputDataType( 7 );
    // The order of the inputs counts: getInputData takes 0 as intercept and 1 as gradient.
    desc->addInput( InputSpec("Intercept cube",true) );
    desc->addInput( InputSpec("Gradient cube",true) );
    desc->setValueChecker( checkOffsetValues );
    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance( OffsetCalc )


void OffsetCalc::updateDesc( Desc& desc )
{
    // Fields are switched by the text of the chosen output, so these names must equal those in
    // outputNames. Without an output parameter all four are disabled.
    const ValParam* output = desc.getValParam( outputStr() );
    const BufferString outnm( output ? output->getStringValue() : "" );
    const bool isangle = outnm == "Crossplot Angle";
    const bool isdev = outnm == "Crossplot Deviation";
    desc.setParamEnabled( intercept_devStr(), isangle || isdev );
    desc.setParamEnabled( gradient_devStr(), isangle || isdev );
    desc.setParamEnabled( correlationStr(), isdev );
    desc.setParamEnabled( class2Str(), outnm == "AVO Class" );
}


// An unset parameter gives its default, a missing one gives undefined.
static float getFloat( const Desc& desc, const char* key )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par ) return mUdf(float);
    const float val = par->getFValue();
    return mIsUdf(val) ? par->getDefaultfValue() : val;
}


OffsetCalc::OffsetCalc( Desc& desc )
    : Provider(desc)
{
    if ( !isOK() ) return;

    const EnumParam* output =
	dynamic_cast<const EnumParam*>( desc.getValParam(outputStr()) );
    if ( output )
	output_ = output->isSet() ? output->getIntValue()
				  : output->getDefaultIntValue();
    slope_ = getFloat( desc, slopeStr() );
    interceptdev_ = getFloat( desc, intercept_devStr() );
    gradientdev_ = getFloat( desc, gradient_devStr() );
    correlation_ = getFloat( desc, correlationStr() );
    class2width_ = getFloat( desc, class2Str() );

    // The angle depends only on the size of the slope: 1 and -1 both give 45 degrees, 0 gives 90.
    const double s = slope_;
    const double a = s < 0 ? std::atan(s) + M_PI/2 : M_PI/2 - std::atan(s);
    trendangle_ = float( a );
    sina_ = std::sin( trendangle_ );
    // The rotation follows the trend for either sign of the slope, so that
    // the fluid factor is 0 on the trend itself.
    const float cosa = std::cos( trendangle_ );
    // For slope 0 the float cosine of 90 degrees is not exactly 0, hence the fixed value.
    cosa_ = slope_ < 0 ? cosa : (slope_ > 0 ? -cosa : 0.f);
}


bool OffsetCalc::getInputData( const BinID& relpos, int )
{
    intercept_ = inputs_[0] ? inputs_[0]->getData( relpos ) : nullptr;
    gradient_ = inputs_[1] ? inputs_[1]->getData( relpos ) : nullptr;
    // computeData dereferences both pointers without a test.
    if ( !intercept_ || !gradient_ )
	return false;
    interceptidx_ = getDataIndex( 0 );
    gradientidx_ = getDataIndex( 1 );
    return true;
}


float OffsetCalc::compute( float I, float G ) const
{
    const float udf = mUdf(float);
    if ( mIsUdf(I) || mIsUdf(G) )
	return udf;

    // The gradient of the trend at this intercept; G > t means above the trend.
    const float t = slope_ * I;
    switch ( output_ )
    {
	case FluidFactor:
	    // Signed distance from the trend: slope 1, I 1 and G 2 give 0.71 x (2 - 1) = 0.71.
	    return sina_*G + cosa_*I;
	case LithologyFactor:
	    // Position along the trend: slope 1, I 1 and G 1 give -1.41.
	    return cosa_*G - sina_*I;
	case PorosityFactor:
	{
	    // The sign of the porosity factor flips across the trend, so samples on it get a plain 0.
	    // With slope 1, I 1 and G 2 give 2.12, while I 2 and G 1 give -2.12.
	    const float diff = G - t;
	    if ( diff > -1e-10f && diff < 1e-10f )
		return 0.f;
	    return G > t ? sina_*I - cosa_*G : cosa_*G - sina_*I;
	}
	case CrossplotAngle:
	{
	    // The origin has no direction, and the division below would be by zero.
	    if ( I == 0.f && G == 0.f )
		return udf;
	    const float c = Math::ACos( (cosa_*G - sina_*I)
					/ std::sqrt(G*G + I*I) );
	    if ( mIsUdf(c) )
		return udf;
	    float angle = c * 57.29578f;
	    // Moves samples above the trend to negative angles: with slope 1, I 0 and G 1 go from 135
	    // to -45.
	    if ( G > t ) angle -= 180.f;
	    return angle;
	}
	case CrossplotDeviation:
	{
	    const float sI = interceptdev_, sG = gradientdev_;
	    const float rho = correlation_;
	    // Written as negated tests so that NaN is refused too, along with a zero deviation and a
	    // correlation of exactly 1 or -1.
	    if ( !(sI > 0) || !(sG > 0) || !(std::fabs(rho) < 1) )
		return udf;
	    // With sI 2, sG 1 and rho 0.5, the sample I 2, G 1 gives 1 + 1 - 1 = 1.
	    const float rad = G*G/(sG*sG) + I*I/(sI*sI)
			    - 2.f*rho*I*G/(sG*sI);
	    if ( !std::isfinite(rad) || rad < 0 )
		return udf;
	    return std::sqrt( rad );
	}
	case AVOClass:
	{
	    const float w = class2width_;
	    const bool above = G > t;
	    if ( I >= -w && I <= w )	return above ? -2.f : 2.f;
	    if ( !above && G >= 0 && I <= 0 )	return 4.f;
	    if ( above && G <= 0 && I >= 0 )	return -4.f;
	    if ( !above && G < 0 && I <= 0 )	return 3.f;
	    if ( above && G >= 0 && I >= 0 )	return -3.f;
	    if ( !above && G < 0 && I >= 0 )	return 1.f;
	    if ( above && G > 0 && I <= 0 )	return -1.f;
	    // Reached with slope 1, I 2 and G 1: below the trend with both values positive fits no
	    // class.
	    return udf;
	}
	default:
	    return udf;
    }
}


bool OffsetCalc::computeData( const DataHolder& output, const BinID&,
			      int z0, int nrsamples, int ) const
{
    for ( int idx=0; idx<nrsamples; idx++ )
    {
	const float I = getInputValue( *intercept_, interceptidx_, idx, z0 );
	const float G = getInputValue( *gradient_, gradientidx_, idx, z0 );
	setOutputValue( output, 0, idx, z0, compute(I,G) );
    }
    return true;
}

} // namespace Attrib
