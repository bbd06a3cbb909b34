/*
 * Registers an attribute that fits a sine and a cosine of each output frequency to the trace and
 * writes the local amplitude of the pair. The constructor copies gate, step and iteration count
 * into members, replacing an undefined step or count by a default. setSampling() turns the gate
 * into a sample margin, smoothing radius and centre, and runs again just before the bounds are
 * calculated. computeData() reads the trace over that margin and shares one divider between the
 * enabled outputs.
 */
#include "ltfattrib.h"

#include "shapingops.h"

#include "attribcheck.h"
#include "attribfactory.h"

#include <cmath>
#include <vector>

namespace Attrib
{

void LTFAttrib::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, updateDefaults );
    desc->ref();

    SpectralOutputs::addGateParam( *desc, gateStr() );
    desc->addParam( new NumParam<float>(stepStr(),5.f,false) );
    NumParam<int>* niter = new NumParam<int>( niterStr(), 100 );
    niter->setLimits( StepInterval<int>(1,maxNrIterations(),1) );
    desc->addParam( niter );

    desc->addOutputDataType( 7 );
    desc->addInput( InputSpec("Input Volume",true) );
    desc->setValueChecker( checkValues );

    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance(LTFAttrib)


bool LTFAttrib::checkValues( const Desc& desc, uiString& err )
{
    return SpectralOutputs::checkStep( desc, stepStr(), err )
	&& Checks::gateInTrace( desc, gateStr(), false, err );
}


void LTFAttrib::updateDesc( Desc& desc )
{
    SpectralOutputs::setNrOutputs( desc, stepStr() );
}


void LTFAttrib::updateDefaults( Desc& desc )
{
    SpectralOutputs::setDefaultGate( desc, gateStr() );
}


LTFAttrib::LTFAttrib( Desc& desc )
    : SpectralProvider(desc)
{
    // gateok_ stays false on this path, so prepPriorToBoundsCalc() and computeData() both refuse
    // to run.
    if ( !isOK() )
	return;

    const Interval<float> gate = SpectralOutputs::gateValue( desc, gateStr() );
    gateok_ = SpectralOutputs::isUsableGate( gate );
    if ( gateok_ )
	gate_ = Interval<float>( gate.start/zFactor(), gate.stop/zFactor() );
    else
	gate_ = Interval<float>( 0.f, 0.f );
    gatewidth_ = gate_.stop - gate_.start;

    step_ = SpectralOutputs::floatValue( desc, stepStr() );
    if ( mIsUdf(step_) || !std::isfinite(step_) )
	step_ = 5.f;

    // No iteration at all would give zeros everywhere: the default then.
    niter_ = SpectralOutputs::intValue( desc, niterStr() );
    if ( mIsUdf(niter_) || niter_ < 1 )
    {
	const ValParam* par = desc.getValParam( niterStr() );
	niter_ = par ? par->getDefaultIntValue() : 100;
	if ( mIsUdf(niter_) || niter_ < 1 )
	    niter_ = 100;
    }
    if ( niter_ > maxNrIterations() )
	niter_ = maxNrIterations();

    setSampling();
}


LTFAttrib::~LTFAttrib()
{
}


// The margin is the gate widened by half its width on either side plus one sample. With a 4 ms
// step, gate 0,40 gives (0-0.02)/0.004-1 = -6 and (0.04+0.02)/0.004+1 = 16, radius 0.04/0.008 = 5
// and centre 0.02/0.004 = 5.
void LTFAttrib::setSampling()
{
    const double dt = getRefStep();
    const double g0 = gate_.start, g1 = gate_.stop;
    const double w = double(gatewidth_);
    sampgate_.start = roundHalfAway( (g0 - w/2.) / dt ) - 1;
    sampgate_.stop = roundHalfAway( (g1 + w/2.) / dt ) + 1;
    rect_ = roundHalfAway( w / (2.*dt) );
    centre_ = roundHalfAway( (g0 + g1) / 2. / dt );
}


bool LTFAttrib::prepPriorToBoundsCalc()
{
    if ( !gateok_ )
    {
	errmsg_ = SpectralOutputs::gateLimitsMsg(
				"LTFAttrib::prepPriorToBoundsCalc" );
	return false;
    }
    // The reference step is final now.
    setSampling();
    return true;
}


void LTFAttrib::getCompNames( BufferStringSet& nms ) const
{
    SpectralOutputs::getCompNames( nms, nrOutputs(), step_, zIsTime() );
}


bool LTFAttrib::computeData( const DataHolder& output, const BinID&,
			     int z0, int nrsamples, int ) const
{
    if ( !gateok_ || !inputdata_ || inputdata_->isEmpty() || output.isEmpty()
      || nrsamples < 1 )
	return false;

    const int mstart = sampgate_.start;
    // The buffer covers the requested range plus the margin: 251 samples with margin -11..11 need
    // 251+22 = 273.
    const int n = nrsamples + std::abs( sampgate_.stop - mstart );
    std::vector<float> trace( n ), sine( n ), cosine( n ),
		       sinrat( n ), cosrat( n );

    // Local to the call, since a divider must not be shared between threads; its size and radius
    // are the same for all outputs.
    int ndat = n, nbox = rect_;
    sf::SmoothDivider divider( 1, n, &ndat, &nbox, niter_ );

    for ( int idx=0; idx<n; idx++ )
    {
	const float val = getInputValue( *inputdata_, dataidx_,
					 mstart+idx, z0 );
	// A gap or a non-finite sample would spread through the division.
	trace[idx] = mIsUdf(val) || !std::isfinite(val) ? 0.f : val;
    }

    const int first = centre_ - mstart;
    const float refstep = getRefStep();
    // Single-precision pi widened to double. The divider's runaway test builds its basis from the
    // same constant, so changing it here alone makes the two differ.
    const double pi = double( 3.1415927410125732f );
    for ( int out=0; out<nrOutputs(); out++ )
    {
	if ( !isOutputEnabled(out) )
	    continue;

	const float freq = float(out+1) * step_;
	const float omega = float( 2. * double(freq) * pi );
	if ( omega != 0.f )
	{
	    for ( int idx=0; idx<n; idx++ )
	    {
		// Absolute time: the basis is the same for every position.
		const float angle = float(z0+mstart+idx) * refstep * omega;
		sine[idx] = std::sin( angle );
		cosine[idx] = std::cos( angle );
	    }
	    divider.divide( trace.data(), sine.data(), sinrat.data() );
	}
	else
	{
	    // At zero frequency the sine vanishes and can explain nothing, so its division is skipped;
	    // the constant 0.5 makes the other ratio about twice the local mean of the trace.
	    std::fill( sinrat.begin(), sinrat.end(), 0.f );
	    std::fill( cosine.begin(), cosine.end(), 0.5f );
	}
	divider.divide( trace.data(), cosine.data(), cosrat.data() );

	for ( int idx=0; idx<nrsamples; idx++ )
	{
	    // Buffer index of the gate centre for output sample idx: with centre 5 and margin start
	    // -6, sample 0 reads entry 11.
	    const int bufidx = first + idx;
	    const float val = bufidx >= 0 && bufidx < n
		? std::hypot( sinrat[bufidx], cosrat[bufidx] ) : 0.f;
	    setOutputValue( output, out, idx, z0, val );
	}
    }
    return true;
}

} // namespace Attrib
