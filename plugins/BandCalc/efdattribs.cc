/*
 * Splits an input trace into modes with the one EFD object its provider owns, then either writes
 * the modes out as they are or spreads their amplitudes over frequency bins. Both computeData()
 * methods call decompose() first, which loads the trace into efd_; nrUsableModes() and the mode
 * getters then read that state, so the order is fixed and two calls must not overlap on one
 * provider. The number of outputs comes from the parameters, in each updateDesc().
 */
#include "efdattribs.h"

#include "efdspectrumbins.h"

#include "attribfactory.h"
#include "efd.h"

#include <algorithm>
#include <cmath>

namespace Attrib
{

// EFDAttribBase

EFDAttribBase::EFDAttribBase( Desc& desc )
    : SpectralProvider(desc)
    , sampgate_(-1023,1023)
{
    // If isOK() fails, efd_ stays null: decompose() then returns false and the destructor's delete
    // does nothing.
    if ( !isOK() )
	return;

    nrmodes_ = SpectralOutputs::intValue( desc, nrmodesStr() );
    efd_ = new EFD( nrmodes_, EFD::ZeroPad, false, 0 );
}


EFDAttribBase::~EFDAttribBase()
{
    delete efd_;
}


bool EFDAttribBase::decompose( const DataHolder& output, int z0,
			       int nrsamples ) const
{
    if ( !efd_ || !inputdata_ || inputdata_->isEmpty() || output.isEmpty() )
	return false;

    // A negative count becomes an empty array, since Eigen cannot take a negative size.
    Eigen::ArrayXf trace( std::max(nrsamples,0) );
    for ( int idx=0; idx<nrsamples; idx++ )
    {
	const float val = getInputValue( *inputdata_, dataidx_, idx, z0 );
	// A gap or a non-finite sample would spread over the whole trace.
	trace[idx] = mIsUdf(val) || !std::isfinite(val) ? 0.f : val;
    }
    efd_->setInput( trace );
    return true;
}


int EFDAttribBase::nrUsableModes() const
{
    // Fewer peaks than asked for leave the higher modes missing.
    int nr = 0;
    // Stops at the first invalid mode, so a request for 400 takes no more steps than there are
    // valid modes.
    while ( nr < nrmodes_ && efd_->isValidMode(nr) )
	nr++;
    return nr;
}


Param* EFDAttribBase::newNrModesParam( int def )
{
    NumParam<int>* par = new NumParam<int>( nrmodesStr(), def );
    par->setLimits( StepInterval<int>(1,maxNrModes(),1) );
    return par;
}


// EFDModesAttrib

void EFDModesAttrib::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, updateDefaults );
    desc->ref();

    desc->addParam( newNrModesParam(5) );
    desc->addOutputDataType( 7 );
    desc->addInput( InputSpec("Input Volume",true) );
    desc->setLocality( Desc::SingleTrace );

    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance(EFDModesAttrib)


void EFDModesAttrib::updateDesc( Desc& desc )
{
    int nrmodes = SpectralOutputs::intValue( desc, nrmodesStr() );
    // Undefined or negative counts give 0 outputs; the min() below cuts a count above
    // cMaxNrOutputs back to it.
    if ( mIsUdf(nrmodes) || nrmodes < 0 )
	nrmodes = 0;
    desc.setNrOutputs( 7, std::min(nrmodes,
				   SpectralOutputs::cMaxNrOutputs) );
}


EFDModesAttrib::EFDModesAttrib( Desc& desc )
    : EFDAttribBase(desc)
{
}


void EFDModesAttrib::getCompNames( BufferStringSet& nms ) const
{
    nms.setEmpty();
    for ( int idx=1; idx<=nrOutputs(); idx++ )
	nms.add( BufferString("mode = ",idx) );
}


bool EFDModesAttrib::computeData( const DataHolder& output, const BinID&,
				  int z0, int nrsamples, int ) const
{
    if ( !decompose(output,z0,nrsamples) )
	return false;

    const int nrmodes = nrUsableModes();
    for ( int out=0; out<nrOutputs(); out++ )
    {
	if ( !isOutputEnabled(out) )
	    continue;

	// A missing mode holds no signal.
	const Eigen::ArrayXf mode = out < nrmodes ? efd_->getMode( out )
						  : Eigen::ArrayXf();
	// For a missing mode this is 0, so nothing is read from the empty array and the loop below
	// writes zeros to all samples.
	const int nrfrommode = std::min( nrsamples, int(mode.size()) );
	setOutputValues( output, out, z0, nrfrommode, mode.data() );
	for ( int idx=nrfrommode; idx<nrsamples; idx++ )
	    setOutputValue( output, out, idx, z0, 0.f );
    }
    return true;
}


// EFDSpectrumAttrib

void EFDSpectrumAttrib::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, updateDefaults );
    desc->ref();

    desc->addParam( newNrModesParam(mUdf(int)) );
    desc->addParam( new NumParam<float>(stepStr(),5.f,false) );
    desc->addOutputDataType( 7 );
    desc->addInput( InputSpec("Input Volume",true) );
    desc->setValueChecker( checkValues );

    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance(EFDSpectrumAttrib)


bool EFDSpectrumAttrib::checkValues( const Desc& desc, uiString& err )
{ return SpectralOutputs::checkStep( desc, stepStr(), err ); }


void EFDSpectrumAttrib::updateDesc( Desc& desc )
{
    SpectralOutputs::setNrOutputs( desc, stepStr() );
}


EFDSpectrumAttrib::EFDSpectrumAttrib( Desc& desc )
    : EFDAttribBase(desc)
{
    if ( !isOK() )
	return;

    step_ = SpectralOutputs::floatValue( desc, stepStr() );
}


void EFDSpectrumAttrib::getCompNames( BufferStringSet& nms ) const
{
    SpectralOutputs::getCompNames( nms, nrOutputs(), step_, zIsTime() );
}


bool EFDSpectrumAttrib::computeData( const DataHolder& output, const BinID&,
				     int z0, int nrsamples, int ) const
{
    if ( !decompose(output,z0,nrsamples) )
	return false;

    const int nrout = nrOutputs();
    // Only enabled outputs get a row: with outputs 0 and 2 of three enabled, rows becomes {0,-1,1}
    // and nrrows 2.
    std::vector<int> rows( nrout, -1 );
    int nrrows = 0;
    for ( int out=0; out<nrout; out++ )
	if ( isOutputEnabled(out) )
	    rows[out] = nrrows++;

    // Starts at 0 because the modes add into it; size_t keeps the product from overflowing int.
    std::vector<float> bins( size_t(nrrows) * size_t(nrsamples), 0.f );
    const int nrmodes = nrUsableModes();
    for ( int mode=0; mode<nrmodes; mode++ )
    {
	// Row 0 holds the frequency and row 1 the amplitude per sample, as addToFrequencyBins() reads
	// them.
	const Eigen::Array2Xf inst =
		efd_->getModeHTInstFrequency( mode, getRefStep() );
	addToFrequencyBins( inst, step_, rows, bins, nrsamples );
    }

    for ( int out=0; out<nrout; out++ )
    {
	if ( rows[out] < 0 )
	    continue;
	setOutputValues( output, out, z0, nrsamples,
			 bins.data() + size_t(rows[out])*nrsamples );
    }
    return true;
}

} // namespace Attrib
