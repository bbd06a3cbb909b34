/*
 * Turns an intercept and a gradient input into crossplot angles and measures derived from them.
 * The constructor reads gates and step-out and builds the trace offsets; prepPriorToBoundsCalc
 * turns the gates into half window lengths in samples, the larger of which becomes the margin
 * around the output range. getInputData then collects data holders per offset for both inputs.
 * computeData copies these into row buffers that include the margin, and has the free functions
 * slide centred windows over them. It is const and works on local buffers, so sample ranges can be
 * computed in parallel.
 */
#include "tiltcalc.h"
#include "attribmultitrace.h"
#include "attribcheck.h"
#include "attribfactory.h"
#include "errmsg.h"
#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Attrib
{

// Beyond the limits the parameters have: what the survey holds.
static bool checkTiltValues( const Desc& desc, uiString& err )
{
    return Checks::stepoutInSurvey( desc, TiltCalc::stepoutStr(), err )
	&& Checks::gateInTrace( desc, TiltCalc::gateBGStr(), false, err )
	&& Checks::gateInTrace( desc, TiltCalc::gateStr(), false, err );
}


void TiltCalc::initClass()
{
    Desc* desc = new Desc( attribName(), nullptr, nullptr );
    // Our own reference keeps the description alive through the registration below; the unRef() at
    // the end gives it back.
    desc->ref();

    ZGateParam* gatebg = new ZGateParam( gateBGStr() );
    gatebg->setLimits( StepInterval<float>(-1000.f,1000.f,1.f) );
    gatebg->setDefaultValue( Interval<float>(-200.f,200.f) );
    desc->addParam( gatebg );

    BinIDParam* stepout = new BinIDParam( stepoutStr() );
    stepout->setLimits( Interval<int>(1,10), Interval<int>(1,10) );
    stepout->setDefaultValue( BinID(1,1) );
    desc->addParam( stepout );

    ZGateParam* gate = new ZGateParam( gateStr() );
    gate->setLimits( StepInterval<float>(-100.f,100.f,1.f) );
    gate->setDefaultValue( Interval<float>(-20.f,20.f) );
    desc->addParam( gate );

    // The order counts: getInputData takes input 0 as the intercept and input 1 as the gradient.
    desc->addInput( InputSpec("Intercept",true) );
    desc->addInput( InputSpec("Gradient",true) );
    desc->setNrOutputs( 7, 6 );
    desc->setLocality( Desc::MultiTrace );
    desc->setValueChecker( checkTiltValues );
    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance( TiltCalc )


static Interval<float> getGate( const Desc& desc, const char* key,
				const Interval<float>& def )
{
    const ValParam* par = desc.getValParam( key );
    // Without two values the caller's default stays; the constructor passes the member's initial
    // value for that.
    if ( !par || par->nrValues() < 2 )
	return def;
    Interval<float> res( par->getFValue(0), par->getFValue(1) );
    // The ends are replaced one by one, so a gate with one undefined end keeps the other.
    if ( mIsUdf(res.start) ) res.start = par->getDefaultfValue( 0 );
    if ( mIsUdf(res.stop) ) res.stop = par->getDefaultfValue( 1 );
    return res;
}


TiltCalc::TiltCalc( Desc& desc )
    : Provider(desc)
{
    if ( !isOK() ) return;

    gatebg_ = getGate( desc, gateBGStr(), gatebg_ );
    gate_ = getGate( desc, gateStr(), gate_ );
    const ValParam* so = desc.getValParam( stepoutStr() );
    if ( so && so->nrValues() >= 2 )
    {
	int inl = so->getIntValue( 0 ), crl = so->getIntValue( 1 );
	// Undefined values are replaced before the clamp, which would otherwise turn them into one of
	// its limits.
	if ( mIsUdf(inl) ) inl = so->getDefaultIntValue( 0 );
	if ( mIsUdf(crl) ) crl = so->getDefaultIntValue( 1 );
	// Stored descriptions are not bound by the editor: a negative
	// step-out would leave no centre trace.
	stepout_ = BinID( std::clamp(inl,1,10), std::clamp(crl,1,10) );
    }
    // Has to follow the clamp, which would raise the inline step-out to 1 again.
    if ( is2D() )
	stepout_.inl() = 0;

    // centre_ is the index in offsets_ of the centre trace. computeData relies on entry t of both
    // holder sets belonging to offset t, and reads a null entry as zeros.
    centre_ = MultiTrace::makeOffsets( stepout_, offsets_ );
    intercepts_.allowNull( true );
    gradients_.allowNull( true );
    prepPriorToBoundsCalc();
}


TiltCalc::~TiltCalc()
{}


static Interval<int> sampleGate( const Interval<float>& gate, float zfac,
				 float refstep )
{
    // Gate units to samples: with a factor of 1000 and a step of 0.004, one sample is 4 units and
    // a gate of -20 to 20 becomes -5 to 5.
    const double fac = double(zfac) * double(refstep);
    return Interval<int>( roundHalfAway( double(gate.start) / fac ),
			  roundHalfAway( double(gate.stop) / fac ) );
}


bool TiltCalc::prepPriorToBoundsCalc()
{
    sampgatebg_ = sampleGate( gatebg_, zFactor(), getRefStep() );
    sampgate_ = sampleGate( gate_, zFactor(), getRefStep() );
    // Just the length of a gate counts from here on, not its position. Samples -5 to 5 give length
    // 11 and half length 5; -2 to 5 gives length 8 and half length 3, so a centred window of 7
    // samples.
    const int lbg = std::abs( sampgatebg_.stop - sampgatebg_.start ) + 1;
    const int lev = std::abs( sampgate_.stop - sampgate_.start ) + 1;
    halfbg_ = (lbg - 1) / 2;
    halfev_ = (lev - 1) / 2;
    // Every window of an output sample lies inside the buffer, so the
    // results do not depend on how the range is split.
    const int m = std::max( halfbg_, halfev_ );
    margin_ = Interval<int>( -m, m );
    // The base class comes last, when margin_ already holds the value that desZSampMargin() hands
    // out.
    return Provider::prepPriorToBoundsCalc();
}


bool TiltCalc::getInputData( const BinID& relpos, int zintv )
{
    Provider* inpi = inputs_.validIdx(0) ? inputs_[0] : nullptr;
    Provider* inpg = inputs_.validIdx(1) ? inputs_[1] : nullptr;
    if ( !inpi || !inpg )
	return false;

    const BinID step = inpi->getStepoutStep();
    // One offset list serves both inputs, so with different steps the products would combine
    // intercept and gradient of different traces.
    if ( step != inpg->getStepoutStep() )
    {
	if ( !mismatchlogged_ )
	{
	    ErrMsg( "getInputData - mismatch in stepout step between "
		    "input attributes." );
	    mismatchlogged_ = true;
	}
	return false;
    }

    if ( !MultiTrace::getHolders(*inpi,relpos,zintv,step,offsets_,centre_,
				 intercepts_)
      || !MultiTrace::getHolders(*inpg,relpos,zintv,step,offsets_,centre_,
				 gradients_) )
	return false;
    interceptidx_ = getDataIndex( 0 );
    gradientidx_ = getDataIndex( 1 );
    return true;
}


namespace
{

const double cNaN = std::numeric_limits<double>::quiet_NaN();

// Principal direction of the crossplot with sums a = II, b = IG, c = GG, in
// degrees in (-90, 90]: 90 for a pure-gradient window, undefined for an
// all-zero one.
inline double polarizationAngle( double a, double b, double c )
{
    // a and c are sums of squares, so their sum is zero just when both are; toOutput makes the NaN
    // undefined.
    if ( a + c == 0 )
	return cNaN;
    if ( b == 0 )
	b = 0;	// a negative zero would give -90
    // Halving the angle gives the axis of the point cloud: a = b = c = 1 gives atan2(2,0) = 90 and
    // thus 45 degrees; a = 0, b = 0, c = 1 gives 180 and thus 90.
    return 0.5 * std::atan2( 2*b, a - c ) * (180. / M_PI);
}

// Sum of x over the centred window of half length h around row r, cut at
// the buffer ends; always added in row order.
inline double movingSum( const Eigen::VectorXd& x, int r, int h )
{
    // For the rows computeData asks for, r = j+m with h at most m, neither end is actually cut.
    const int lo = std::max( r-h, 0 );
    const int hi = std::min( r+h, int(x.size())-1 );
    double sum = 0;
    for ( int k=lo; k<=hi; k++ )
	sum += x[k];
    return sum;
}

// The row of the largest (smallest) x in that window; the first from the
// window's start wins a tie.
inline int movingMax( const Eigen::VectorXd& x, int r, int h )
{
    const int lo = std::max( r-h, 0 );
    const int hi = std::min( r+h, int(x.size())-1 );
    int best = lo;
    for ( int k=lo+1; k<=hi; k++ )
	if ( x[k] > x[best] ) best = k;
    return best;
}

inline int movingMin( const Eigen::VectorXd& x, int r, int h )
{
    const int lo = std::max( r-h, 0 );
    const int hi = std::min( r+h, int(x.size())-1 );
    int best = lo;
    for ( int k=lo+1; k<=hi; k++ )
	if ( x[k] < x[best] ) best = k;
    return best;
}

// Rows m .. m+nrsamples-1 of the buffer are the output samples.

Eigen::VectorXd computeBackgroundAngle( const Eigen::VectorXd& ii,
		const Eigen::VectorXd& ig, const Eigen::VectorXd& gg,
		int m, int h, int nrsamples )
{
    Eigen::VectorXd angle( nrsamples );
    for ( int j=0; j<nrsamples; j++ )
	angle[j] = polarizationAngle( movingSum(ii,j+m,h),
		movingSum(ig,j+m,h), movingSum(gg,j+m,h) );
    return angle;
}

void computeEventAngle( const Eigen::VectorXd& ic, const Eigen::VectorXd& gc,
		int m, int h, int nrsamples, Eigen::VectorXd& angle,
		Eigen::VectorXd& quality )
{
    const Eigen::VectorXd cii = ic.array().square();
    const Eigen::VectorXd cgg = gc.array().square();
    const Eigen::VectorXd cig = ic.array() * gc.array();
    angle.resize( nrsamples );
    quality.resize( nrsamples );
    for ( int j=0; j<nrsamples; j++ )
    {
	const double a = movingSum( cii, j+m, h );
	const double b = movingSum( cig, j+m, h );
	const double c = movingSum( cgg, j+m, h );
	angle[j] = polarizationAngle( a, b, c );
	// Difference over sum of the two eigenvalues, from 0 to 1. Points on one line through the
	// origin, as a = b = c = 1, give 2/2 = 1; a = c with b = 0 gives 0. An all-zero window gives
	// 0/0, which ends as undefined.
	quality[j] = std::sqrt( 4*b*b + (a-c)*(a-c) ) / (a + c);
    }
}

Eigen::VectorXd computeStrength( const Eigen::VectorXd& ic,
		const Eigen::VectorXd& gc, int m, int h, int nrsamples )
{
    Eigen::VectorXd strength( nrsamples );
    for ( int j=0; j<nrsamples; j++ )
    {
	// The intercept alone picks the two rows, and the gradient is read there. A maximum at (3,4)
	// and a minimum at (-6,8) give 5 + 10 = 15.
	const int kmax = movingMax( ic, j+m, h );
	const int kmin = movingMin( ic, j+m, h );
	const double imx = ic[kmax], gmx = gc[kmax];
	const double imn = ic[kmin], gmn = gc[kmin];
	strength[j] = std::sqrt( imx*imx + gmx*gmx )
		    + std::sqrt( imn*imn + gmn*gmn );
    }
    return strength;
}

inline float toOutput( double v )
{
    // Tested after the narrowing, so that a double too large for a float becomes undefined as
    // well.
    const float f = float( v );
    return std::isfinite(f) ? f : mUdf(float);
}

} // namespace


bool TiltCalc::computeData( const DataHolder& output, const BinID&,
			    int z0, int nrsamples, int ) const
{
    if ( intercepts_.isEmpty() || gradients_.isEmpty() || output.isEmpty() )
	return false;

    const bool needbg = isOutputEnabled(BackgroundAngle)
		     || isOutputEnabled(AngleDifference)
		     || isOutputEnabled(Product);
    const bool needev = isOutputEnabled(EventAngle)
		     || isOutputEnabled(AngleDifference)
		     || isOutputEnabled(Product) || isOutputEnabled(Quality);
    const bool needstrength = isOutputEnabled(Strength)
			   || isOutputEnabled(Product);

    // Rows from sample -m to nrsamples-1+m. The background needs only the
    // per-row sums over the offsets (added in offset order), the event and
    // the strength only the centre trace: one column of each.
    const int m = margin_.stop;
    // Row k holds sample k-m: 100 samples with a margin of 50 take 200 rows, and output sample 0
    // sits in row 50.
    const int nrrows = nrsamples + 2*m;
    const int nroffs = offsets_.size();
    Eigen::VectorXd ic( nrrows ), gc( nrrows );
    Eigen::VectorXd ii = Eigen::VectorXd::Zero( needbg ? nrrows : 0 );
    Eigen::VectorXd gg = Eigen::VectorXd::Zero( needbg ? nrrows : 0 );
    Eigen::VectorXd ig = Eigen::VectorXd::Zero( needbg ? nrrows : 0 );
    for ( int t=0; t<nroffs; t++ )
    {
	if ( !needbg && t != centre_ )
	    continue;
	const DataHolder* idh = intercepts_[t];
	const DataHolder* gdh = gradients_[t];
	for ( int k=0; k<nrrows; k++ )
	{
	    const float ivf = idh ? getInputValue( *idh, interceptidx_,
						   k-m, z0 ) : mUdf(float);
	    const float gvf = gdh ? getInputValue( *gdh, gradientidx_,
						   k-m, z0 ) : mUdf(float);
	    // An undefined sample adds nothing to the sums, but as a zero it still takes part in the
	    // search for the extremes in computeStrength.
	    const double iv = mIsUdf(ivf) ? 0. : double(ivf);
	    const double gv = mIsUdf(gvf) ? 0. : double(gvf);
	    if ( needbg )
		{ ii[k] += iv*iv; gg[k] += gv*gv; ig[k] += iv*gv; }
	    if ( t == centre_ )
		{ ic[k] = iv; gc[k] = gv; }
	}
    }

    Eigen::VectorXd bgangle, evangle, quality, strength;
    if ( needbg )
	bgangle = computeBackgroundAngle( ii, ig, gg, m, halfbg_, nrsamples );
    if ( needev )
	computeEventAngle( ic, gc, m, halfev_, nrsamples, evangle, quality );
    if ( needstrength )
	strength = computeStrength( ic, gc, m, halfev_, nrsamples );

    for ( int j=0; j<nrsamples; j++ )
    {
	if ( isOutputEnabled(BackgroundAngle) )
	    setOutputValue( output, BackgroundAngle, j, z0,
			    toOutput(bgangle[j]) );
	if ( isOutputEnabled(EventAngle) )
	    setOutputValue( output, EventAngle, j, z0, toOutput(evangle[j]) );
	// A NaN angle makes diff NaN, so the difference and the product both become undefined there.
	// The 0 is never written, as both outputs switch on both angles.
	const double diff = needbg && needev ? evangle[j] - bgangle[j] : 0;
	if ( isOutputEnabled(AngleDifference) )
	    setOutputValue( output, AngleDifference, j, z0, toOutput(diff) );
	if ( isOutputEnabled(Strength) )
	    setOutputValue( output, Strength, j, z0, toOutput(strength[j]) );
	if ( isOutputEnabled(Product) )
	    setOutputValue( output, Product, j, z0,
			    toOutput(diff*strength[j]) );
	if ( isOutputEnabled(Quality) )
	    setOutputValue( output, Quality, j, z0, toOutput(quality[j]) );
    }
    return true;
}

} // namespace Attrib
