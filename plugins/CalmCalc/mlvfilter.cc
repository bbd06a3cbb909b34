/*
 * Smooths seismic data along whichever plane through a sample fits it best, so that averaging does
 * not cross layer or fault boundaries. The constructor turns the parameters into trace offsets and
 * lists of plane points once. For a position, getInputData then stores the trace holders, and
 * computeData reads them, so it has to run after getInputData. Each sample is handled by
 * findLeastVariance, which refills one scratch WindowStats per window. That scratch object is
 * local to the computeData call, because calls may run in parallel on the same filter.
 */
#include "mlvfilter.h"
#include "attribmultitrace.h"
#include "attribfactory.h"
#include <algorithm>
#include <cmath>

namespace Attrib
{

// Plane normals (inline, crossline, Z) of the thirteen windows, in order.
static const int sNormals[13][3] = {
    { 0, 0, 1 }, { 0, 1, -1 }, { 0, 1, 1 }, { 1, 0, -1 }, { 1, 0, 1 },
    { 1, 1, 1 }, { 1, 1, -1 }, { 1, -1, 1 }, { -1, 1, 1 }, { 0, 1, 0 },
    { 1, 0, 0 }, { 1, -1, 0 }, { -1, -1, 0 } };


const char** MLVFilter::outputNames()
{
    // The order must follow the Output enum, because the index of the chosen name is used as
    // output_ unchanged. The nullptr ends the list.
    static const char* names[] = { "Average", "Median", "Trimmed Mean",
				   "Element", nullptr };
    return names;
}


void MLVFilter::initClass()
{
    Desc* desc = new Desc( attribName(), nullptr, nullptr );
    // Held for the length of this function and released by the unRef at the end, after the factory
    // has been given the description.
    desc->ref();

    NumParam<int>* size = new NumParam<int>( sizeStr() );
    size->setLimits( StepInterval<int>(3,9,2) );
    size->setDefaultValue( 3 );
    desc->addParam( size );

    NumParam<float>* sdevs = new NumParam<float>( sdevsStr() );
    sdevs->setLimits( StepInterval<float>(0.5f,6.f,0.5f) );
    sdevs->setDefaultValue( 3.f );
    desc->addParam( sdevs );

    EnumParam* output = new EnumParam( outputStr() );
    output->addEnums( outputNames() );
    output->setDefaultValue( int(Average) );
    desc->addParam( output );

    desc->addInput( InputSpec("Input data",true) );
    desc->addOutputDataType( 7 );
    desc->setLocality( Desc::MultiTrace );
    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance( MLVFilter )


MLVFilter::MLVFilter( Desc& desc )
    : Provider(desc)
{
    if ( !isOK() ) return;

    const EnumParam* output =
	dynamic_cast<const EnumParam*>( desc.getValParam(outputStr()) );
    if ( output )
	output_ = output->isSet() ? output->getIntValue()
				  : output->getDefaultIntValue();
    if ( output_ < Average || output_ > Element )
	output_ = Average;

    const ValParam* size = desc.getValParam( sizeStr() );
    if ( size )
    {
	const int sz = size->getIntValue();
	size_ = mIsUdf(sz) ? size->getDefaultIntValue() : sz;
    }
    // Stored descriptions are not bound by the editor: a size outside the
    // limits would make an empty or a huge cube.
    size_ = std::clamp( size_, 3, 9 );
    // A cube needs a centre sample, so even sizes go up by one: 4 becomes 5, with halfsize_ 2.
    // After the clamp the largest even size is 8, so the result stays within 9.
    if ( size_ % 2 == 0 )
	size_++;

    const ValParam* sdevs = desc.getValParam( sdevsStr() );
    if ( sdevs )
    {
	const float sd = sdevs->getFValue();
	sdevs_ = mIsUdf(sd) ? sdevs->getDefaultfValue() : sd;
    }

    halfsize_ = size_ / 2;
    stepout_ = BinID( is2D() ? 0 : halfsize_, halfsize_ );
    centre_ = MultiTrace::makeOffsets( stepout_, offsets_ );
    margin_ = Interval<int>( -halfsize_, halfsize_ );
    // Holder k belongs to offsets_[k], so an absent one must keep its place as a null entry.
    holders_.allowNull( true );
    makeSubWindows();
}


void MLVFilter::makeSubWindows()
{
    windows_.assign( nrWindows(), std::vector<Point>() );
    for ( int w=0; w<nrWindows(); w++ )
    {
	// A point is in the window if its offset is perpendicular to the normal. For (0,1,-1) that
	// means crossline offset equals Z offset: 9 points at size 3. In 2D the inline offset is 0, so
	// (1,0,0) accepts the whole section.
	const int* n = sNormals[w];
	for ( int k=0; k<offsets_.size(); k++ )
	{
	    const BinID& off = offsets_[k];
	    for ( int z=-halfsize_; z<=halfsize_; z++ )
		if ( off.inl()*n[0] + off.crl()*n[1] + z*n[2] == 0 )
		    windows_[w].push_back( Point{k,z} );
	}
    }
}


bool MLVFilter::getInputData( const BinID& relpos, int zintv )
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


void MLVFilter::WindowStats::add( float x )
{
    const float n1 = float( vals_.size() + 1 );
    const float newmean = mean_ + (x - mean_) / n1;
    // Uses both the old and the new mean, so mean_ may only be replaced afterwards. Adding 1 and
    // then 2 gives mean 1.5 and m2_ 0.5.
    m2_ += (x - newmean) * (x - mean_);
    mean_ = newmean;
    vals_.push_back( x );
}


float MLVFilter::WindowStats::variance() const
{
    const size_t n = vals_.size();
    return n < 2 ? 0.f : float( double(m2_) / double(n-1) );
}


float MLVFilter::statistic( WindowStats& ws ) const
{
    const int n = int( ws.vals_.size() );
    if ( n == 0 )
	return mUdf(float);
    // Returning here also keeps n-1 from being zero in the trimmed mean.
    if ( n == 1 )
	return output_ == Average ? ws.mean_ : ws.vals_[0];

    switch ( output_ )
    {
	case Average:
	    return ws.mean_;
	case Median:
	{
	    // The values are not needed in point order after this.
	    std::vector<float>& v = ws.vals_;
	    const auto mid = v.begin() + n/2;
	    std::nth_element( v.begin(), mid, v.end() );
	    if ( n % 2 )
		return *mid;
	    // nth_element leaves nothing larger than *mid before it, so the maximum there is the lower
	    // middle value. For {4,1,3,2}, *mid is 3 and below is 2, giving 2.5.
	    const float below = *std::max_element( v.begin(), mid );
	    return (below + *mid) / 2.f;
	}
	case TrimmedMean:
	{
	    const float sd = float( std::sqrt( double(ws.m2_)/double(n-1) ) );
	    const float lo = ws.mean_ - sdevs_*sd;
	    const float hi = ws.mean_ + sdevs_*sd;
	    float sum = 0; int cnt = 0;
	    for ( const float x : ws.vals_ )
		if ( x >= lo && x <= hi )
		    { sum += x; cnt++; }
	    // An empty band (sdevs below 1) gives the window's mean.
	    return cnt ? sum / float(cnt) : ws.mean_;
	}
	default:
	    return mUdf(float);
    }
}


float MLVFilter::findLeastVariance( WindowStats& ws,
				    const std::vector<Series>& series,
				    int sampleidx, int& window ) const
{
    float best = -1.f, stat = 0.f;
    window = 0;
    for ( int w=0; w<nrWindows(); w++ )
    {
	ws.reset();
	for ( const Point& pt : windows_[w] )
	{
	    const float x = series[pt.offset_].value( sampleidx + pt.z_ );
	    if ( !mIsUdf(x) )
		ws.add( x );
	}
	const float v = ws.variance();
	// The strict comparison lets the lower window number win a tie. The negative start value makes
	// the first window count as best.
	if ( best < 0 || v < best )
	{
	    window = w;
	    best = v;
	    // Must be done now, as the next window overwrites ws.
	    if ( output_ != Element )
		stat = statistic( ws );
	}
	// No later window can be meaningfully better. The window that ends the search has just been
	// stored as the best one.
	if ( v > -1e-10f && v < 1e-10f )
	    break;
    }
    return stat;
}


bool MLVFilter::computeData( const DataHolder& output, const BinID&,
			     int z0, int nrsamples, int ) const
{
    if ( holders_.isEmpty() )
	return false;

    std::vector<Series> series( holders_.size() );
    for ( int k=0; k<holders_.size(); k++ )
    {
	const DataHolder* dh = holders_[k];
	if ( !dh || !dh->arrays().validIdx(dataidx_) )
	    continue;
	series[k].arr_ = dh->arrays()[dataidx_];
	// With z0 100 and a holder starting at 98, call sample 0 is holder index 2.
	series[k].off_ = z0 - dh->z0_;
	series[k].nr_ = dh->nrsamples_;
    }

    WindowStats ws;
    // A plane holds at most size_ x size_ points, and reset() keeps the capacity, so the sample
    // loop does not reallocate.
    ws.vals_.reserve( size_*size_ );
    for ( int idx=0; idx<nrsamples; idx++ )
    {
	int window = 0;
	const float stat = findLeastVariance( ws, series, idx, window );
	setOutputValue( output, 0, idx, z0,
			output_ == Element ? float(window) : stat );
    }
    return true;
}

} // namespace Attrib
