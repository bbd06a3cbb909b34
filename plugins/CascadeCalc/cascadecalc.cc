#include "cascadecalc.h"

#include "cascadefilters.h"

#include "attribcheck.h"
#include "attribfactory.h"

#include <cmath>
#include <vector>

namespace Attrib
{

void CascadeCalc::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, updateDefaults );
    desc->ref();

    SpectralOutputs::addGateParam( *desc, gateStr() );
    desc->addParam( new NumParam<float>(stepStr(),5.f,false) );
    BoolParam* reassign = new BoolParam( reassignStr() );
    reassign->setDefaultValue( false );
    desc->addParam( reassign );

    desc->addOutputDataType( 7 );
    desc->addInput( InputSpec("Input Volume",true) );
    desc->setLocality( Desc::SingleTrace );
    desc->setValueChecker( checkValues );

    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance(CascadeCalc)


bool CascadeCalc::checkValues( const Desc& desc, uiString& err )
{
    return SpectralOutputs::checkStep( desc, stepStr(), err )
	&& Checks::gateInTrace( desc, gateStr(), false, err );
}


void CascadeCalc::updateDesc( Desc& desc )
{
    SpectralOutputs::setNrOutputs( desc, stepStr() );
}


void CascadeCalc::updateDefaults( Desc& desc )
{
    SpectralOutputs::setDefaultGate( desc, gateStr() );
}


CascadeCalc::CascadeCalc( Desc& desc )
    : SpectralProvider(desc)
{
    if ( !isOK() )
	return;

    // The step is also the window's bandwidth in the reassigned spectrum: a
    // step that is not a positive number gives the default, as it does for
    // the number of outputs.
    step_ = SpectralOutputs::countingStep( desc, stepStr() );

    const Interval<float> gate = SpectralOutputs::gateValue( desc, gateStr() );
    gateok_ = SpectralOutputs::isUsableGate( gate );
    const float scale = 1.f / zFactor();
    gate_ = gateok_ ? Interval<float>( gate.start*scale, gate.stop*scale )
		    : Interval<float>( 0.f, 0.f );

    const BoolParam* reassign = dynamic_cast<const BoolParam*>(
				    desc.getValParam(reassignStr()) );
    if ( reassign )
	reassign_ = reassign->isSet() ? reassign->getBoolValue()
				      : reassign->getDefaultBoolValue();

    setSampling();
}


CascadeCalc::~CascadeCalc()
{
}


int CascadeCalc::reassignReach( float step, double dt )
{
    // Beyond the trace there are only zeros: a window longer than the
    // trace (a small step) reaches no further than the trace is long, so
    // the work stays bounded by the trace, whatever the step.
    const StepInterval<float> zrg = SI().zRange( false );
    const int trclen = dt > 0. ? int( std::lround(
			std::fabs(zrg.stop-zrg.start) / dt) ) + 1 : 1;
    return std::min( Cascade::windowLength(step,dt), trclen ) + 1;
}


void CascadeCalc::setSampling()
{
    const double dt = getRefStep();
    gatewidth_ = gate_.stop - gate_.start;
    // An empty gate would make the window infinitely short: one sample.
    if ( !(gatewidth_ > 0.f) )
	gatewidth_ = float( dt );

    const double w = gatewidth_;
    const double c = ( double(gate_.start) + double(gate_.stop) ) / 2.;
    sampgate_.start = roundHalfAway( (c - 4.*w) / dt ) - 1;
    sampgate_.stop = roundHalfAway( (c + 4.*w) / dt ) + 1;
    if ( reassign_ )
    {
	// Its windows are as long as the step makes them, whatever the gate:
	// the series must hold them, or the result would depend on how the
	// trace is split into chunks.
	const int centre = roundHalfAway( c / dt );
	const int reach = reassignReach( step_, dt );
	sampgate_.start = std::min( sampgate_.start, centre - reach );
	sampgate_.stop = std::max( sampgate_.stop, centre + reach );
    }
    shift_ = sampgate_.start - roundHalfAway( c / dt );
}


bool CascadeCalc::prepPriorToBoundsCalc()
{
    if ( !gateok_ )
    {
	errmsg_ = SpectralOutputs::gateLimitsMsg(
				"CascadeCalc::prepPriorToBoundsCalc" );
	return false;
    }
    setSampling();
    return true;
}


void CascadeCalc::getCompNames( BufferStringSet& nms ) const
{
    SpectralOutputs::getCompNames( nms, nrOutputs(), step_, zIsTime() );
}


bool CascadeCalc::computeData( const DataHolder& output, const BinID&,
			       int z0, int nrsamples, int ) const
{
    if ( !gateok_ || !inputdata_ || inputdata_->isEmpty() || output.isEmpty()
      || nrsamples < 1 )
	return false;

    const int nouts = nrOutputs();
    const int N = nrsamples + std::abs( sampgate_.stop - sampgate_.start );
    std::vector<double> x( N );
    for ( int idx=0; idx<N; idx++ )
    {
	const float val = getInputValue( *inputdata_, dataidx_,
					 sampgate_.start+idx, z0 );
	x[idx] = mIsUdf(val) || !std::isfinite(val) ? 0. : double(val);
    }

    const double dt = getRefStep();
    // Output sample k is series sample k - shift, within the series.
    auto seriesIdx = [this,N]( int k )
    { return std::min( std::max(k-shift_,0), N-1 ); };

    if ( reassign_ )
    {
	std::vector<double> freqs( nouts );
	for ( int idx=0; idx<nouts; idx++ )
	    freqs[idx] = double(idx+1) * double(step_);

	// Only the rows written are kept.
	const int firstrow = seriesIdx( 0 );
	const int nrrows = seriesIdx( nrsamples-1 ) - firstrow + 1;
	std::vector<double> spectrum;
	Cascade::reassignedSpectrum( x, dt, step_, freqs, spectrum,
				     firstrow, nrrows );
	for ( int out=0; out<nouts; out++ )
	{
	    if ( !isOutputEnabled(out) )
		continue;
	    for ( int idx=0; idx<nrsamples; idx++ )
	    {
		const int row = seriesIdx( idx ) - firstrow;
		setOutputValue( output, out, idx, z0,
				float(spectrum[size_t(row)*nouts+out]) );
	    }
	}
	return true;
    }

    const double bw = 2. / double(gatewidth_);
    for ( int out=0; out<nouts; out++ )
    {
	if ( !isOutputEnabled(out) )
	    continue;

	const double freq = double( float(out+1) * step_ );
	const std::vector<double> y =
		Cascade::recursiveSpectrum( x, dt, bw, freq );
	for ( int idx=0; idx<nrsamples; idx++ )
	    setOutputValue( output, out, idx, z0, float(y[seriesIdx(idx)]) );
    }
    return true;
}

} // namespace Attrib
