/*
 * Stores trace samples and computes values between them. Each component has its own array of
 * nrsamples_ floats, and the Z of a sample follows from the sampling in the trace info. getValue
 * turns a Z into a fractional index for interpolateSinc8, and getRelTrc builds a new trace from
 * such values. Sizes change through reSize, which keeps nrsamples_ and the arrays in step.
 */
#include "seistrc.h"
#include <cmath>

const char* Seis::nameOf( DataType dt )
{
    // Indexed by the enum value, so the order must follow DataType.
    static const char* nms[] = { "Amplitude", "Dip", "Frequency", "Phase",
	"AVO Gradient", "Azimuth", "Classification", "Unknown" };
    return dt>=Ampl && dt<=UnknownData ? nms[dt] : nms[UnknownData];
}

namespace
{
// Zeroth-order modified Bessel function of the first kind (power series).
double besselI0( double x )
{
    const double q = x*x / 4.;
    double term = 1., sum = 1.;
    for ( int k=1; k<60; k++ )
    {
	// Each term follows from the one before, which avoids factorials. For x = 5, q is 6.25 and the
	// terms run 1, 6.25, 9.77, 6.78 and shrink from there.
	term *= q / (double(k)*double(k));
	sum += term;
	if ( term < sum*1e-17 ) break;
    }
    return sum;
}

const double cKaiserBeta = 5.;

double kaiserSinc( double x )
{
    static const double i0beta = besselI0( cKaiserBeta );
    const double r = x / 4.;
    // The window ends four samples from its centre; returning here also keeps the square root
    // below real.
    if ( r <= -1. || r >= 1. ) return 0.;
    const double win = besselI0( cKaiserBeta*std::sqrt(1.-r*r) ) / i0beta;
    // sin(px)/px would be 0/0 at the centre, where its limit is 1.
    if ( x == 0. ) return 1.;
    const double px = M_PI * x;
    return win * std::sin(px) / px;
}
}

float Seis::interpolateSinc8( const float* arr, int sz, double fidx )
{
    if ( !arr || sz < 1 || !std::isfinite(fidx) ) return mUdf(float);
    auto sample = [arr,sz]( int i )
    {
	i = i < 0 ? 0 : (i >= sz ? sz-1 : i);
	const float v = arr[i];
	return mIsUdf(v) || !std::isfinite(v) ? 0. : double(v);
    };
    const double fl = std::floor( fidx );
    const int i0 = int( fl );
    const double frac = fidx - fl;
    // Positions a rounding error away from a sample skip the weighting: 6.9999999999 has i0 = 6
    // and returns sample 7.
    if ( frac < 1e-9 ) return float( sample(i0) );
    if ( frac > 1.-1e-9 ) return float( sample(i0+1) );
    double sumw = 0., sumv = 0.;
    // These are the eight samples under the window: for fidx 10.25 they are 7 to 14, at distances
    // 3.25 down to -3.75.
    for ( int k=-3; k<=4; k++ )
    {
	const double w = kaiserSinc( frac - k );
	sumw += w;
	sumv += w * sample( i0+k );
    }
    return sumw == 0. ? mUdf(float) : float( sumv / sumw );
}


SeisTrc::SeisTrc( int nrsamples, int nrcomps )
{
    reSize( nrsamples, nrcomps );
}

void SeisTrc::reSize( int nrsamples, int nrcomps )
{
    if ( nrsamples < 0 ) nrsamples = 0;
    // With at least one component, data(0) refers to an existing array.
    if ( nrcomps < 1 ) nrcomps = 1;
    nrsamples_ = nrsamples;
    comps_.resize( nrcomps );
    for ( auto& c : comps_ )
	c.assign( size_t(nrsamples), 0.f );
}

void SeisTrc::zero()
{
    for ( auto& c : comps_ )
	std::fill( c.begin(), c.end(), 0.f );
}

float SeisTrc::get( int idx, int comp ) const
{
    if ( comp < 0 || comp >= nrComponents() || idx < 0 || idx >= nrsamples_ )
	return mUdf(float);
    return comps_[comp][idx];
}

void SeisTrc::set( int idx, float v, int comp )
{
    if ( comp < 0 || comp >= nrComponents() || idx < 0 || idx >= nrsamples_ )
	return;
    comps_[comp][idx] = v;
}

bool SeisTrc::dataPresent( float z ) const
{
    if ( nrsamples_ < 1 || mIsUdf(z) ) return false;
    const double f = info_.sampling.getfIndex( z );
    // The margin of 1e-4 sample admits a Z that float rounding puts just beyond the first or last
    // sample.
    return f > -1e-4 && f < nrsamples_ - 1 + 1e-4;
}

float SeisTrc::getValue( float z, int comp ) const
{
    if ( comp < 0 || comp >= nrComponents() || !dataPresent(z)
      || info_.sampling.step == 0 )
	return mUdf(float);
    double fidx = (double(z) - info_.sampling.start) / info_.sampling.step;
    // Float Z of a sample position: take that sample itself.
    const double rnd = std::round( fidx );
    if ( std::fabs(fidx-rnd) < 1e-4 ) fidx = rnd;
    // dataPresent accepts indices slightly past either end; bring these back into the array.
    if ( fidx < 0 ) fidx = 0;
    if ( fidx > nrsamples_-1 ) fidx = nrsamples_-1;
    return Seis::interpolateSinc8( comps_[comp].data(), nrsamples_, fidx );
}

bool SeisTrc::isNull( int comp ) const
{
    // A negative comp tests all components. A trace without samples counts as null.
    for ( int ic=0; ic<nrComponents(); ic++ )
    {
	if ( comp >= 0 && ic != comp ) continue;
	for ( float v : comps_[ic] )
	    if ( v != 0.f && !mIsUdf(v) && std::isfinite(v) )
		return false;
    }
    return true;
}

SeisTrc* SeisTrc::getRelTrc( const ZGate& gate, float sr ) const
{
    const float pick = info_.pick;
    if ( mIsUdf(pick) || gate.isUdf() || mIsUdf(sr) || !(sr > 0)
      || !std::isfinite(sr) )
	return nullptr;
    ZGate g( gate ); g.sort();
    // The 1e-4 saves a last sample that rounding leaves just short of a whole step. A gate of -0.1
    // to 0.1 at rate 0.004 has 50 steps, so 51 samples.
    const double nrsteps = std::floor( double(g.stop-g.start)/sr + 1e-4 );
    // Tested before the cast, as a larger count might not fit an int.
    if ( nrsteps >= 1e8 ) return nullptr;
    const int nrsamps = int( nrsteps ) + 1;
    // The caller becomes owner of the new trace.
    SeisTrc* ret = new SeisTrc( nrsamps, nrComponents() );
    ret->info_ = info_;
    ret->info_.sampling.start = g.start;
    ret->info_.sampling.step = sr;
    ret->info_.pick = 0;
    for ( int ic=0; ic<nrComponents(); ic++ )
	for ( int is=0; is<nrsamps; is++ )
	{
	    // This Z is absolute, whereas the sampling of the result is relative to the pick. Where
	    // the gate reaches beyond this trace, getValue fills in undefined values.
	    const double z = double(pick) + g.start + double(is)*sr;
	    ret->comps_[ic][is] = getValue( float(z), ic );
	}
    return ret;
}
