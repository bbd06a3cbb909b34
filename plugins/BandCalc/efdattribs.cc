#include "efdattribs.h"

#include "efdspectrumbins.h"

#include "attribfactory.h"
#include "efd.h"
#include "numtext.h"
#include "survinfo.h"

#include <charconv>
#include <cmath>

namespace Attrib
{

namespace
{
// Far beyond any useful number of modes or frequency bins; keeps a stray
// parameter value from asking for millions of outputs.
const int cMaxNrOutputs = 10000;

int intValue( const Desc& desc, const char* key )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par )
	return mUdf(int);
    return par->isUdf() ? par->getDefaultIntValue() : par->getIntValue();
}

// Six significant digits (the %g form), locale-free: 5 x 0.01 reads "0.05",
// not the float's exact "0.049999997".
std::string frequencyText( float f )
{
    char buf[64];
    const auto res = std::to_chars( buf, buf+sizeof(buf), f,
				    std::chars_format::general, 6 );
    return res.ec == std::errc() ? std::string( buf, res.ptr )
				 : OD::numText( f );
}

float floatValue( const Desc& desc, const char* key )
{
    const ValParam* par = desc.getValParam( key );
    if ( !par )
	return mUdf(float);
    return par->isUdf() ? par->getDefaultfValue() : par->getFValue();
}
}


// EFDAttribBase

EFDAttribBase::EFDAttribBase( Desc& desc )
    : Provider(desc)
    , sampgate_(-1023,1023)
{
    if ( !isOK() )
	return;

    nrmodes_ = intValue( desc, nrmodesStr() );
    efd_ = new EFD( nrmodes_, EFD::ZeroPad, false, 0 );
}


EFDAttribBase::~EFDAttribBase()
{
    delete efd_;
}


bool EFDAttribBase::areAllOutputsEnabled() const
{
    for ( int out=0; out<nrOutputs(); out++ )
	if ( !isOutputEnabled(out) )
	    return false;
    return true;
}


bool EFDAttribBase::prepPriorToOutputSetup()
{
    return areAllOutputsEnabled();
}


bool EFDAttribBase::getInputData( const BinID& relpos, int zintv )
{
    Provider* inp = getInput( 0 );
    inputdata_ = inp ? inp->getData( relpos, zintv ) : nullptr;
    if ( !inputdata_ )
	return false;

    dataidx_ = getDataIndex( 0 );
    return true;
}


bool EFDAttribBase::decompose( const DataHolder& output, int z0,
			       int nrsamples ) const
{
    if ( !efd_ || !inputdata_ || inputdata_->isEmpty() || output.isEmpty() )
	return false;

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
    while ( nr < nrmodes_ && efd_->isValidMode(nr) )
	nr++;
    return nr;
}


// EFDModesAttrib

void EFDModesAttrib::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, updateDefaults );
    desc->ref();

    desc->addParam( new NumParam<int>(nrmodesStr(),5) );
    desc->addOutputDataType( 7 );
    desc->addInput( InputSpec("Input Volume",true) );
    desc->setLocality( Desc::SingleTrace );

    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance(EFDModesAttrib)


void EFDModesAttrib::updateDesc( Desc& desc )
{
    int nrmodes = intValue( desc, nrmodesStr() );
    if ( mIsUdf(nrmodes) || nrmodes < 0 )
	nrmodes = 0;
    desc.setNrOutputs( 7, std::min(nrmodes,cMaxNrOutputs) );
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
	for ( int idx=0; idx<nrsamples; idx++ )
	    setOutputValue( output, out, idx, z0,
			    idx < mode.size() ? mode[idx] : 0.f );
    }
    return true;
}


// EFDSpectrumAttrib

void EFDSpectrumAttrib::initClass()
{
    Desc* desc = new Desc( attribName(), updateDesc, updateDefaults );
    desc->ref();

    desc->addParam( new NumParam<int>(nrmodesStr()) );
    desc->addParam( new NumParam<float>(stepStr(),5.f,false) );
    desc->addOutputDataType( 7 );
    desc->addInput( InputSpec("Input Volume",true) );

    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance(EFDSpectrumAttrib)


void EFDSpectrumAttrib::updateDesc( Desc& desc )
{
    // A step of zero, negative or not a number would give no sensible
    // count: the default step is used for the count then.
    float step = floatValue( desc, stepStr() );
    if ( !(step > 0.f) || !std::isfinite(step) )
    {
	const ValParam* par = desc.getValParam( stepStr() );
	step = par ? par->getDefaultfValue() : 5.f;
	if ( !(step > 0.f) || !std::isfinite(step) )
	    step = 5.f;
    }

    const float zstep = SI().zStep();
    const float nr = 0.5f / zstep / step;
    int nrout = 0;
    if ( zstep > 0.f && std::isfinite(nr) && nr > 0.f )
	nrout = nr >= float(cMaxNrOutputs) ? cMaxNrOutputs : int( nr );
    desc.setNrOutputs( 7, nrout );
}


EFDSpectrumAttrib::EFDSpectrumAttrib( Desc& desc )
    : EFDAttribBase(desc)
{
    if ( !isOK() )
	return;

    step_ = floatValue( desc, stepStr() );
}


void EFDSpectrumAttrib::getCompNames( BufferStringSet& nms ) const
{
    nms.setEmpty();
    // Z in metres or feet: the frequencies are cycles per metre or foot.
    const char* unit = zIsTime() ? " Hz"
			: ( SI().zInFeet() ? " cycles/ft" : " cycles/m" );
    for ( int out=0; out<nrOutputs(); out++ )
	nms.add( BufferString("frequency = ",
			      frequencyText(float(out+1)*step_),unit) );
}


bool EFDSpectrumAttrib::computeData( const DataHolder& output, const BinID&,
				     int z0, int nrsamples, int ) const
{
    if ( !decompose(output,z0,nrsamples) )
	return false;

    const int nrout = nrOutputs();
    std::vector<int> rows( nrout, -1 );
    int nrrows = 0;
    for ( int out=0; out<nrout; out++ )
	if ( isOutputEnabled(out) )
	    rows[out] = nrrows++;

    std::vector<float> spec( size_t(nrrows) * size_t(nrsamples), 0.f );
    const int nrmodes = nrUsableModes();
    for ( int mode=0; mode<nrmodes; mode++ )
    {
	const Eigen::Array2Xf inst =
		efd_->getModeHTInstFrequency( mode, getRefStep() );
	addToFrequencyBins( inst, step_, rows, spec, nrsamples );
    }

    for ( int out=0; out<nrout; out++ )
    {
	if ( rows[out] < 0 )
	    continue;
	const float* vals = spec.data() + size_t(rows[out])*nrsamples;
	for ( int idx=0; idx<nrsamples; idx++ )
	    setOutputValue( output, out, idx, z0, vals[idx] );
    }
    return true;
}

} // namespace Attrib
