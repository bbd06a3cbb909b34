#include "efd.h"

#include "padding.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

#ifdef __SSE2__
# include <emmintrin.h>
#endif

namespace
{
// 2 pi / N in double, rounded once to float, so bin frequencies are exact
// multiples of one float step.
float binStep( int nfft )
{
    return float( 2.0 * M_PI / double(nfft) );
}

/* |c| as a hypot in double: the float squares and their sum cannot
   overflow or lose the small part there, and for finite parts the result is
   glibc's hypotf to the bit, without a library call per bin. */
float magnitude( const std::complex<float>& c )
{
    const double re = c.real(), im = c.imag();
    if ( !std::isfinite(re) || !std::isfinite(im) )
	return std::abs( c );
    return float( std::sqrt( re*re + im*im ) );
}

/* magnitude() of n bins, two at a time in double where SSE2 is there; the
   square root is exact, so the bits are the same. Non-finite results (from
   non-finite parts, or a magnitude above the float range) are taken again
   one by one. */
void magnitudes( const std::complex<float>* c, float* mag, int n )
{
    int k = 0;
#ifdef __SSE2__
    for ( ; k+1<n; k+=2 )
    {
	const __m128 v = _mm_loadu_ps( reinterpret_cast<const float*>(c+k) );
	__m128d lo = _mm_cvtps_pd( v );
	__m128d hi = _mm_cvtps_pd( _mm_movehl_ps(v,v) );
	lo = _mm_mul_pd( lo, lo );
	hi = _mm_mul_pd( hi, hi );
	const __m128d sq = _mm_add_pd( _mm_unpacklo_pd(lo,hi),
				       _mm_unpackhi_pd(lo,hi) );
	_mm_storel_pi( reinterpret_cast<__m64*>(mag+k),
		       _mm_cvtpd_ps(_mm_sqrt_pd(sq)) );
    }
    for ( int j=0; j<k; j++ )
	if ( !std::isfinite(mag[j]) )
	    mag[j] = magnitude( c[j] );
#endif
    for ( ; k<n; k++ )
	mag[k] = magnitude( c[k] );
}

// Radians per sample to cycles per unit of dt.
float radToCycles( float dt )
{
    return float( double(dt) * 2.0 * M_PI );
}


} // namespace


EFD::EFD( int maxnrmodes, PadMode padmode, bool removeramp, int taperlen )
    : maxnrmodes_(maxnrmodes)
    , padmode_(padmode)
    , taperlen_(taperlen)
    , removeramp_(removeramp)
{
}


EFD::EFD( const EFD& ) = default;
EFD::~EFD() = default;
EFD& EFD::operator=( const EFD& ) = default;


void EFD::setInput( const Eigen::ArrayXf& trace )
{
    computeFreq( trace );
    computeFreqSegments();
}


void EFD::setMaxModes( int maxnrmodes )
{
    if ( maxnrmodes == maxnrmodes_ )
	return;

    maxnrmodes_ = maxnrmodes;
    if ( spectrum_.size() > 0 )
	computeFreqSegments();
}


void EFD::setEmpty()
{
    spectrum_.resize( 0 );
    freqs_.resize( 0 );
    bounds_.resize( 0 );
    rankidx_.resize( 0 );
}


bool EFD::isEmpty() const
{
    return spectrum_.size() == 0;
}


int EFD::nrModes() const
{
    return int( rankidx_.size() );
}


bool EFD::isValidMode( int mode ) const
{
    return nrModes() >= 1 && mode >= 0 && mode < nrModes();
}


int EFD::freqsize() const
{
    return int( spectrum_.size() );
}


int EFD::outsize() const
{
    return padmode_ == NoPad ? freqsize() : freqsize() / 2;
}


int EFD::windowStart() const
{
    return padmode_ == MirrorPad || padmode_ == SymmetricPad
	 ? outsize() / 2 : 0;
}


int EFD::pivot() const
{
    return outsize() - windowStart();
}


bool EFD::getRamp( float& start, float& end ) const
{
    if ( !removeramp_ )
	return false;

    start = rampstart_;
    end = rampend_;
    return true;
}


void EFD::computeFreq( const Eigen::ArrayXf& trace )
{
    const Eigen::Index n = trace.size();
    if ( n == 0 )
	{ setEmpty(); return; }

    Eigen::ArrayXf ramped;
    if ( removeramp_ )
    {
	rampstart_ = trace[0];
	rampend_ = trace[n-1];
	ramped = trace - Eigen::ArrayXf::LinSpaced( n, rampstart_, rampend_ );
    }
    const Eigen::ArrayXf& d = removeramp_ ? ramped : trace;

    Eigen::ArrayXf p;
    const float* padded = p.data();
    int nfft = int( 2*n );
    if ( padmode_ == ZeroPad && taperlen_ <= 0 )
    {
	// the plain case straight into the kept work buffer
	sig_.resize( nfft );
	std::copy( d.data(), d.data()+n, sig_.begin() );
	std::fill( sig_.begin()+n, sig_.end(), 0.f );
	padded = sig_.data();
    }
    else
    {
	switch ( padmode_ )
	{
	    case NoPad:
		p = d;
		break;
	    case MirrorPad:
		p.resize( 2*n );
		mirrorPad( d, p );
		break;
	    case SymmetricPad:
		p.resize( 2*n );
		symmetricPad( d, p );
		break;
	    case ZeroPad:
	    default:
		p.setZero( 2*n );
		p.head( n ) = d;
		break;
	}
	if ( taperlen_ > 0 )
	    cosTaper( taperlen_, p );
	padded = p.data();
	nfft = int( p.size() );
    }

    // Bins 0..N/2 straight into the spectrum, the rest their mirror.
    spectrum_.resize( nfft );
    fft_.forwardReal( padded, spectrum_.data(), nfft );
    for ( int k=nfft/2+1; k<nfft; k++ )
	spectrum_[k] = std::conj( spectrum_[nfft-k] );
}


void EFD::computeFreqSegments()
{
    const int nfft = freqsize();
    const int H = nfft / 2;

    std::vector<float> mag( H );
    magnitudes( spectrum_.data(), mag.data(), H );

    /* Strict interior maxima; a NaN neighbour or value never makes a peak.
       Every bin is written and only peaks advance the count: a noisy
       spectrum would make a branch on it a coin toss per bin. */
    std::vector<int> peaks( std::max(H-2,0) );
    int nrpeaks = 0;
    for ( int k=1; k<H-1; k++ )
    {
	peaks[nrpeaks] = k;
	nrpeaks += int(mag[k] > mag[k-1]) & int(mag[k] > mag[k+1]);
    }
    peaks.resize( nrpeaks );

    /* Strongest first, equal peaks in ascending bin order whatever their
       number: the order of a stable sort on the amplitude alone. Only the
       strongest few are needed, so only those are sorted. */
    const int nrmodes = int( std::min<size_t>( peaks.size(),
					size_t(std::max(maxnrmodes_,0)) ) );
    std::partial_sort( peaks.begin(), peaks.begin()+nrmodes, peaks.end(),
		       [&mag]( int a, int b )
		       { return mag[a] > mag[b] || (mag[a] == mag[b] && a < b); } );
    rankidx_.resize( nrmodes );
    for ( int j=0; j<nrmodes; j++ )
	rankidx_[j] = peaks[j];

    std::vector<int> centres( peaks.begin(), peaks.begin()+nrmodes );
    std::sort( centres.begin(), centres.end() );

    bounds_.resize( nrmodes + 1 );
    bounds_[0] = nrmodes > 0 ? 0 : H;
    for ( int j=1; j<nrmodes; j++ )
    {
	int lowest = centres[j-1];
	for ( int k=centres[j-1]+1; k<=centres[j]; k++ )
	    if ( mag[k] < mag[lowest] )
		lowest = k;
	bounds_[j] = lowest;
    }
    if ( nrmodes > 0 )
	bounds_[nrmodes] = H;

    const float step = nfft > 0 ? binStep( nfft ) : 0.f;
    freqs_.resize( nrmodes );
    for ( int j=0; j<nrmodes; j++ )
	freqs_[j] = float(centres[j]) * step;
}


Eigen::VectorXcf EFD::computeModeSpectrum( int mode ) const
{
    if ( !isValidMode(mode) )
	return Eigen::VectorXcf();

    const int lo = bounds_[mode] == 0 ? 0 : bounds_[mode] + 1;
    const int hi = bounds_[mode+1];
    Eigen::VectorXcf res = Eigen::VectorXcf::Zero( spectrum_.size() );
    res.segment( lo, hi-lo+1 ) = spectrum_.segment( lo, hi-lo+1 );
    return res;
}


Eigen::VectorXcf EFD::computeAnalyticSignalSpectrum( int mode ) const
{
    Eigen::VectorXcf res = computeModeSpectrum( mode );
    if ( res.size() == 0 )
	return res;

    // Every bin with a conjugate partner above N/2 is doubled; DC and, for
    // even N, Nyquist are their own partners and are taken once. Doubling
    // up to bin (N-1)/2 for odd N keeps the real part equal to the mode.
    const Eigen::Index nfft = res.size();
    const Eigen::Index lastdoubled = (nfft-1) / 2;
    res.segment( 1, lastdoubled ) *= 2.f;
    const Eigen::Index firstzero = nfft / 2 + 1;
    res.tail( nfft - firstzero ).setZero();
    return res;
}


Eigen::ArrayXf EFD::getMode( int mode )
{
    if ( !isValidMode(mode) )
	return Eigen::ArrayXf();

    // The band on a zero half spectrum, then one real inverse.
    const int nfft = freqsize();
    const int lo = bounds_[mode] == 0 ? 0 : bounds_[mode] + 1;
    const int hi = bounds_[mode+1];
    // halfspec_ is all zeros between calls: only the band is set and reset
    if ( int(halfspec_.size()) != nfft/2 + 1 )
	halfspec_.assign( nfft/2 + 1, std::complex<float>(0.f) );
    std::copy( spectrum_.data()+lo, spectrum_.data()+hi+1,
	       halfspec_.begin()+lo );
    sig_.resize( nfft );
    fft_.inverseReal( halfspec_.data(), sig_.data(), nfft, lo, hi );
    std::fill( halfspec_.begin()+lo, halfspec_.begin()+hi+1,
	       std::complex<float>(0.f) );

    const float scale = float( 1. / nfft );
    return Eigen::Map<const Eigen::ArrayXf>( sig_.data()+windowStart(),
					     outsize() ) * scale;
}


Eigen::ArrayXcf EFD::getModeAnalyticSignal( int mode )
{
    Eigen::VectorXcf aspec = computeAnalyticSignalSpectrum( mode );
    if ( aspec.size() == 0 )
	return Eigen::ArrayXcf();

    const int nfft = int( aspec.size() );
    fft_.inverse( aspec.data(), aspec.data(), nfft );
    return aspec.segment( windowStart(), outsize() ).array()
	 * float( 1. / nfft );
}


Eigen::ArrayXf EFD::getModeByRank( int rank )
{
    if ( rank < 0 || rank >= nrModes() )
	return Eigen::ArrayXf();

    // The mode that holds the ranked peak: each band holds exactly one
    // centre, so it is the number of inner bounds below that bin.
    const int bin = rankidx_[rank];
    int mode = 0;
    for ( int j=1; j<nrModes(); j++ )
	if ( bounds_[j] < bin )
	    mode = j;
    return getMode( mode );
}


Eigen::Array2Xf EFD::getModeHTInstFrequency( int mode, float dt )
{
    const Eigen::ArrayXcf z = getModeAnalyticSignal( mode );
    const Eigen::Index L = z.size();
    Eigen::Array2Xf res = Eigen::Array2Xf::Zero( 2, L );
    if ( L == 0 )
	return res;

    const float D = radToCycles( dt );
    const float twopi = float( 2.0 * M_PI );
    for ( Eigen::Index k=0; k<L-1; k++ )
    {
	const float re0 = z[k].real(), im0 = z[k].imag();
	const float re1 = z[k+1].real(), im1 = z[k+1].imag();
	float dphi = std::atan2( im1*re0 - im0*re1, re1*re0 + im0*im1 );
	// A backward step wraps by a full turn: adding half a turn would
	// put it at an arbitrary frequency inside the band.
	if ( dphi < 0.f )
	    dphi += twopi;
	res(0,k) = dphi / D;
    }

    res.row(1) = z.abs().transpose() / D;
    return res;
}


Eigen::ArrayXf EFD::TKEO( const Eigen::ArrayXf& x )
{
    const Eigen::Index n = x.size();
    Eigen::ArrayXf res( n );
    if ( n == 0 )
	return res;

    res[0] = x[0] * x[0];
    res[n-1] = x[n-1] * x[n-1];
    for ( Eigen::Index k=1; k<n-1; k++ )
	res[k] = x[k]*x[k] - x[k+1]*x[k-1];
    return res;
}


Eigen::Array2Xf EFD::getModeTKInstFrequency( int mode, float dt )
{
    const Eigen::ArrayXf x = getMode( mode );
    const Eigen::Index L = x.size();
    Eigen::Array2Xf res = Eigen::Array2Xf::Zero( 2, L );
    if ( L < 1 )
	return res;

    Eigen::ArrayXf bwd( L ), fwd( L );
    bwd[0] = x[0];
    for ( Eigen::Index k=1; k<L; k++ )
	bwd[k] = x[k] - x[k-1];
    for ( Eigen::Index k=0; k<L-1; k++ )
	fwd[k] = x[k+1] - x[k];
    fwd[L-1] = x[L-1];

    const Eigen::ArrayXf ex = TKEO( x );
    const Eigen::ArrayXf eb = TKEO( bwd );
    const Eigen::ArrayXf ef = TKEO( fwd );
    const float D = radToCycles( dt );
    for ( Eigen::Index k=0; k<L; k++ )
    {
	// Zero energy is left unguarded: such samples are non-finite.
	const float c = 1.f - ( ef[k] + eb[k] ) / ( 4.f * ex[k] );
	res(1,k) = std::sqrt( ex[k] / ( 1.f - c*c ) );
	res(0,k) = std::acos( c ) / D;
    }
    return res;
}
