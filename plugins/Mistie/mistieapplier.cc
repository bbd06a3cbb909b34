/*
 * Corrects traces by one entry of a correction table: Z shift first, then phase, then amplitude.
 * The constructor loads the table, prepPriorToBoundsCalc() sizes the sample margin from its
 * largest shift, and prepareForComputeData() picks the entry for the data at hand. Per position,
 * getInputData() fetches the trace and computeData() corrects a window wider than the output, then
 * copies out its middle.
 */
#include "mistieapplier.h"
#include "mistietrace.h"

#include "attribfactory.h"
#include "attribparam.h"
#include "errmsg.h"
#include "survgeom2d.h"
#include <cmath>
#include <vector>

namespace Attrib
{

void MistieApplier::initClass()
{
    Desc* desc = new Desc( attribName(), nullptr, nullptr );
    desc->ref();
    desc->addParam( new StringParam(mistieFileStr()) );
    for ( const char* key : { applyShiftStr(), applyPhaseStr(),
			      applyAmpStr() } )
    {
	BoolParam* par = new BoolParam( key );
	par->setDefaultValue( true );
	desc->addParam( par );
    }
    desc->addInput( InputSpec("Data",true) );
    desc->setNrOutputs( 7, 1 );
    desc->setLocality( Desc::SingleTrace );
    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance( MistieApplier )


static bool getFlag( const Desc& desc, const char* key )
{
    const BoolParam* par = dynamic_cast<const BoolParam*>(
					desc.getValParam(key) );
    // A missing parameter counts as on; an unset one takes its default, true by initClass().
    if ( !par ) return true;
    return par->isSet() ? par->getBoolValue() : par->getDefaultBoolValue();
}


MistieApplier::MistieApplier( Desc& desc )
    : Provider(desc)
{
    if ( !isOK() ) return;

    const ValParam* filepar = desc.getValParam( mistieFileStr() );
    if ( filepar )
    {
	filename_ = filepar->getStringValue();
	if ( filename_.isEmpty() )
	    filename_ = filepar->getDefaultStringValue();
    }
    applyshift_ = getFlag( desc, applyShiftStr() );
    applyphase_ = getFlag( desc, applyPhaseStr() );
    applyamp_ = getFlag( desc, applyAmpStr() );
    // A failed read is only logged: the table stays empty, and prepareForComputeData() falls back
    // to the neutral 0, 0 and 1.
    if ( !corrs_.read(filename_) )
	ErrMsg( "MistieApplier::MistieApplier - error reading mistie "
		"correction file" );
}


bool MistieApplier::prepPriorToBoundsCalc()
{
    // Shifts beyond the Hilbert half length need their own margin
    float maxshift = 0.f;
    for ( int idx=0; idx<corrs_.size(); idx++ )
	maxshift = std::max( maxshift, std::fabs(corrs_.getZCor(idx)) );
    const double step = double( zFactor() ) * getRefStep();
    // With 4 Z units per sample, a largest shift of 10 gives ceil(2.5) + 2 = 5 extra samples,
    // hence a margin of -35 to 35.
    const int extra = step > 0. && std::isfinite(maxshift)
		    ? int( std::ceil(maxshift/step) ) + 2 : 2;
    const int m = cHilbertHalfLen + std::min( extra, 100000 );
    margin_ = Interval<int>( -m, m );
    return Provider::prepPriorToBoundsCalc();
}


bool MistieApplier::prepareForComputeData()
{
    BufferString key;
    if ( is2D() )
	key = Survey::GM().getName( getGeomID() );
    else
    {
	const Desc* inp = getDesc().getInput( 0 );
	key.add( "3D_" ).add( inp ? inp->userRef() : "" );
    }

    // The key must match in full: a plain "3D" entry does not serve "3D_" plus a name. Without a
    // match the values become 0, 0 and 1.
    if ( !corrs_.get(key,zshift_,phase_,ampscalar_) )
	ErrMsg( BufferString("MistieApplier::prepareForComputeData - no "
			     "mistie corrections for: ",key) );
    return Provider::prepareForComputeData();
}


bool MistieApplier::getInputData( const BinID& relpos, int zintvidx )
{
    Provider* inp = getInput( 0 );
    inputdata_ = inp ? inp->getData( relpos, zintvidx ) : nullptr;
    dataidx_ = getDataIndex( 0 );
    return inputdata_;
}


bool MistieApplier::computeData( const DataHolder& output, const BinID&,
				 int z0, int nrsamples, int ) const
{
    if ( !inputdata_ )
	return false;

    const DataHolder& inp = *inputdata_;
    const int m = margin_.stop;
    const int nw = nrsamples + 2*m;
    // w[j] stands for sample z0+j-m: with m = 35 and 100 output samples it has 170 values, and
    // w[35] is the first output sample. It is local, as threads may run this method in parallel.
    std::vector<float> w( nw );
    const bool doshift = applyshift_ && std::fabs(zshift_) >= 1e-10f;
    if ( !doshift )
    {
	for ( int j=0; j<nw; j++ )
	    w[j] = getInputValue( inp, dataidx_, j-m, z0 );
    }
    else
    {
	std::vector<float> series( inp.nrsamples_ );
	for ( int i=0; i<inp.nrsamples_; i++ )
	    series[i] = inp.value( dataidx_, i );
	// A shift of 8 at 4 Z units per sample is 2 samples: output sample s reads input s-2, so
	// positive shifts move data to larger Z.
	const double sampshift = zshift_ / (double(zFactor())*getRefStep());
	for ( int j=0; j<nw; j++ )
	    w[j] = Mistie::interpolateCubic( series.data(), inp.nrsamples_,
			double(z0 + j - m - inp.z0_) - sampshift );
    }

    // Stored NaN or infinity is no value: it would spread through the
    // rotation and reach the output
    for ( auto& v : w )
	if ( !std::isfinite(v) ) v = mUdf(float);

    if ( applyphase_ )
	Mistie::rotatePhase( w.data(), nw, phase_, cHilbertHalfLen );

    // Scaling the undefined marker would turn it into an ordinary number, so it is skipped.
    if ( applyamp_ && std::fabs(ampscalar_-1.f) >= 1e-10f )
	for ( auto& v : w )
	    if ( !mIsUdf(v) ) v *= ampscalar_;

    for ( int i=0; i<nrsamples; i++ )
	setOutputValue( output, 0, i, z0, w[i+m] );
    return true;
}

} // namespace Attrib
