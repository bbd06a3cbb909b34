#include "deltacalc.h"
#include "attribmultitrace.h"
#include "attribfactory.h"
#include <algorithm>
#include <vector>

namespace Attrib
{

static const float sKroonP[] = { 0.178947f, 0.642105f, 0.178947f };
static const float sKroonD[] = { -0.5f, 0.f, 0.5f };
static const float sFarid5P[] = { 0.037659f, 0.249153f, 0.426375f,
				  0.249153f, 0.037659f };
static const float sFarid5D[] = { -0.109604f, -0.276691f, 0.f,
				  0.276691f, 0.109604f };
static const float sFarid7P[] = { 0.004711f, 0.069321f, 0.245410f,
	0.361117f, 0.245410f, 0.069321f, 0.004711f };
static const float sFarid7D[] = { -0.018708f, -0.125376f, -0.193091f, 0.f,
	0.193091f, 0.125376f, 0.018708f };


void DeltaCalc::initClass()
{
    Desc* desc = new Desc( attribName(), nullptr, nullptr );
    desc->ref();

    EnumParam* oper = new EnumParam( "operator" );
    oper->addEnum( "Kroon_3" );
    oper->addEnum( "Farid_5" );
    oper->addEnum( "Farid_7" );
    oper->setDefaultValue( int(Kroon_3) );
    desc->addParam( oper );

    EnumParam* output = new EnumParam( "output" );
    output->addEnum( "Inline" );
    output->addEnum( "Crossline" );
    output->addEnum( "Z" );
    output->setDefaultValue( int(Z) );
    desc->addParam( output );

    desc->addInput( InputSpec("Input data",true) );
    desc->addOutputDataType( 7 );
    desc->setLocality( Desc::MultiTrace );
    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance( DeltaCalc )


static int enumValue( const Desc& desc, const char* key, int def )
{
    const EnumParam* par =
	dynamic_cast<const EnumParam*>( desc.getValParam(key) );
    if ( !par )
	return def;
    return par->isSet() ? par->getIntValue() : par->getDefaultIntValue();
}


DeltaCalc::DeltaCalc( Desc& desc )
    : Provider(desc)
{
    if ( !isOK() ) return;

    holders_.allowNull( true );
    output_ = enumValue( desc, "output", Z );
    operator_ = enumValue( desc, "operator", Kroon_3 );

    const float* p = nullptr;
    const float* d = nullptr;
    switch ( operator_ )
    {
	case Kroon_3:	n_ = 3; p = sKroonP; d = sKroonD; break;
	case Farid_5:	n_ = 5; p = sFarid5P; d = sFarid5D; break;
	case Farid_7:	n_ = 7; p = sFarid7P; d = sFarid7D; break;
	default:	n_ = 0; break;
    }
    if ( n_ > 0 )
    {
	inlkernel_ = new float[n_];
	crlkernel_ = new float[n_];
	zkernel_ = new float[n_];
	std::copy( p, p+n_, inlkernel_ );
	std::copy( p, p+n_, crlkernel_ );
	std::copy( p, p+n_, zkernel_ );
	float* axis = output_ == Inline ? inlkernel_
		    : (output_ == Crossline ? crlkernel_
		    : (output_ == Z ? zkernel_ : nullptr));
	if ( axis )
	    std::copy( d, d+n_, axis );
    }

    const int h = n_ / 2;
    stepout_ = BinID( is2D() ? 0 : h, h );
    centre_ = MultiTrace::makeOffsets( stepout_, offsets_ );
    margin_ = Interval<int>( -h, h );
}


DeltaCalc::~DeltaCalc()
{
    delete [] inlkernel_;
    delete [] crlkernel_;
    delete [] zkernel_;
}


bool DeltaCalc::getInputData( const BinID& relpos, int zintv )
{
    Provider* inp = inputs_.validIdx(0) ? inputs_[0] : nullptr;
    if ( !inp )
	return false;

    if ( !MultiTrace::getHolders(*inp,relpos,zintv,inp->getStepoutStep(),
				 offsets_,centre_,holders_) )
	return false;
    dataidx_ = getDataIndex( 0 );
    return true;
}


bool DeltaCalc::computeData( const DataHolder& output, const BinID&,
			     int z0, int nrsamples, int ) const
{
    if ( holders_.isEmpty() )
	return false;

    const int n = n_;
    const int h = n / 2;
    // On 2D only the holders of inline offset 0 exist: every inline row
    // reads them, so the inline smoothing has no effect and the inline
    // derivative is 0.
    const bool onerow = holders_.size() < n*n;
    const int nrbuf = std::max( nrsamples + n - 1, 0 );
    // Per buffer sample the sums run in the order of the definition:
    // crossline weights first, then the inline weight, then Z.
    // Per thread and kept: a trace costs no allocation. Chunks of one
    // trace run on different threads, so each has its own.
    thread_local std::vector<float> buf, crlsum;
    buf.assign( nrbuf, 0.f );
    if ( crlsum.size() < size_t(nrbuf) )
	crlsum.resize( nrbuf );
    for ( int k=0; k<n; k++ )
    {
	const int row = onerow ? 0 : k*n;
	std::fill( crlsum.begin(), crlsum.begin()+nrbuf, 0.f );
	for ( int l=0; l<n; l++ )
	{
	    const DataHolder* dh = holders_[row+l];
	    const float* arr = dh && dh->arrays().validIdx(dataidx_)
			     ? dh->arrays()[dataidx_] : nullptr;
	    if ( !arr )
		continue;
	    // Buffer sample s is holder sample off + s; outside the holder
	    // the sample is undefined and adds nothing.
	    const int off = z0 - dh->z0_ - h;
	    const int lo = std::max( 0, -off );
	    const int hi = std::min( nrbuf, dh->nrsamples_ - off );
	    const float w = crlkernel_[l];
	    for ( int s=lo; s<hi; s++ )
	    {
		const float v = arr[off+s];
		crlsum[s] += mIsUdf(v) ? 0.f : w*v;
	    }
	}
	const float wi = inlkernel_[k];
	for ( int s=0; s<nrbuf; s++ )
	    buf[s] += wi * crlsum[s];
    }

    // Straight into the output array, within its samples: no check per
    // sample, and the Z pass runs over whole arrays.
    const TypeSet<float*>& outarrs = output.arrays();
    float* outarr = outarrs.validIdx(0) ? outarrs[0] : nullptr;
    if ( !outarr )
	return true;
    const int first = z0 - output.z0_;
    const int ilo = std::max( 0, -first );
    const int ihi = std::min( nrsamples, output.nrsamples_ - first );
    const float* zk = zkernel_;
    const float* bf = buf.data();
    for ( int i=ilo; i<ihi; i++ )
    {
	float val = 0;
	for ( int j=0; j<n; j++ )
	    val += zk[j] * bf[i+j];
	outarr[first+i] = val;
    }
    return true;
}

} // namespace Attrib
