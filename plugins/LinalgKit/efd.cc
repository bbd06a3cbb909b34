#include "efd.h"

#include "padding.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

namespace
{
// 2 pi / N in double, rounded once to float, so bin frequencies are exact
// multiples of one float step.
float binStep( int nfft )
{
    return float( 2.0 * M_PI / double(nfft) );
}

// Radians per sample to cycles per unit of dt.
float radToCycles( float dt )
{
    return float( double(dt) * 2.0 * M_PI );
}


/* kissfft handles factors 2, 3, 4 and 5 with dedicated butterflies, and any
   other prime p with a generic O(p) one: a trace whose transform length has
   a large prime factor (2 x a prime sample count) would cost O(N^2). Such
   lengths go through Bluestein's chirp-z convolution instead, made of
   power-of-two transforms of the same engine. */

bool hasFastFactors( int nfft )
{
    for ( int p : { 2, 3, 5 } )
	while ( nfft % p == 0 )
	    nfft /= p;
    return nfft == 1;
}


/* The generic butterfly costs about p per sample and prime factor p; small
   primes such as 7, 11 and 13 stay cheaper than the chirp-z route (two
   power-of-two transforms of at least twice the length plus three products),
   so those lengths go straight to the engine. Rough units: one per sample
   and radix-2..5 stage, 0.7 p per sample and generic stage. */

double directCost( int nfft )
{
    double perSample = 0.;
    int rest = nfft;
    while ( rest % 4 == 0 ) { rest /= 4; perSample += 1.; }
    for ( int p : { 2, 3, 5 } )
	while ( rest % p == 0 ) { rest /= p; perSample += 1.; }
    for ( int p=7; rest>1; p+=2 )
    {
	if ( double(p)*p > rest )
	    p = rest;	// what is left is prime
	while ( rest % p == 0 ) { rest /= p; perSample += 0.7 * p; }
    }
    return perSample * nfft;
}


double chirpCost( int nfft )
{
    int convsz = 1, stages = 0;
    while ( convsz < 2*nfft - 1 ) { convsz *= 2; stages++; }
    // radix-4 stages, a radix-2 one for odd powers
    const double perSample = stages / 2 + stages % 2;
    return 2. * perSample * convsz + 3. * convsz;
}


bool directIsCheaper( int nfft )
{
    return directCost( nfft ) <= chirpCost( nfft );
}


// The chirp of one length and the transform of its convolution kernel, kept
// per thread for the last length used: every trace of a run has one length.
struct Chirp
{
    int			nfft_		= 0;
    int			convsz_		= 0;
    Eigen::VectorXcf	w_;		// exp(-i pi t^2 / N)
    Eigen::VectorXcf	kernelspec_;

    void		prepare(int nfft,Eigen::FFT<float>&);
};


void Chirp::prepare( int nfft, Eigen::FFT<float>& fft )
{
    if ( nfft == nfft_ )
	return;

    convsz_ = 1;
    while ( convsz_ < 2*nfft - 1 )
	convsz_ *= 2;

    w_.resize( nfft );
    const long long twon = 2LL * nfft;
    for ( long long t=0; t<nfft; t++ )
    {
	// t^2 modulo 2N keeps the angle small and exact.
	const double ang = -M_PI * double( (t*t) % twon ) / double(nfft);
	w_[t] = std::complex<float>( float(std::cos(ang)),
				     float(std::sin(ang)) );
    }

    Eigen::VectorXcf kernel = Eigen::VectorXcf::Zero( convsz_ );
    kernel[0] = std::conj( w_[0] );
    for ( int t=1; t<nfft; t++ )
	kernel[t] = kernel[convsz_-t] = std::conj( w_[t] );
    fft.fwd( kernelspec_, kernel );
    nfft_ = nfft;
}


// Unscaled forward DFT of any length through the chirp-z convolution.
void chirpForward( Eigen::FFT<float>& fft, const Eigen::VectorXcf& in,
		   Eigen::VectorXcf& out )
{
    thread_local Chirp chirp;
    const int nfft = int( in.size() );
    chirp.prepare( nfft, fft );

    Eigen::VectorXcf a = Eigen::VectorXcf::Zero( chirp.convsz_ );
    a.head( nfft ) = in.cwiseProduct( chirp.w_ );
    Eigen::VectorXcf aspec;
    fft.fwd( aspec, a );
    aspec = aspec.cwiseProduct( chirp.kernelspec_ );
    Eigen::VectorXcf conv;
    fft.inv( conv, aspec );
    out = conv.head( nfft ).cwiseProduct( chirp.w_ );
}


// Unscaled forward DFT of a length without fast factors: by the engine when
// its butterflies are cheap enough, else through the chirp-z convolution.
void awkwardForward( Eigen::FFT<float>& fft, const Eigen::VectorXcf& in,
		     Eigen::VectorXcf& out )
{
    if ( directIsCheaper(int(in.size())) )
	fft.fwd( out, in );
    else
	chirpForward( fft, in, out );
}


// exp(-2 pi i k / N) for k = 0..N/2, kept per thread for the last length.
const Eigen::VectorXcf& halfTwiddles( int nfft )
{
    thread_local int lastnfft = 0;
    thread_local Eigen::VectorXcf tw;
    if ( nfft != lastnfft )
    {
	tw.resize( nfft/2 + 1 );
	for ( int k=0; k<=nfft/2; k++ )
	{
	    const double ang = -2. * M_PI * double(k) / double(nfft);
	    tw[k] = std::complex<float>( float(std::cos(ang)),
					 float(std::sin(ang)) );
	}
	lastnfft = nfft;
    }
    return tw;
}


// Forward transform of a real signal, full spectrum.
void forwardReal( Eigen::FFT<float>& fft, Eigen::ArrayXf& in,
		  Eigen::VectorXcf& out )
{
    const int nfft = int( in.size() );
    if ( nfft == 1 )
	{ out = Eigen::VectorXcf::Constant( 1, in[0] ); return; }
    if ( hasFastFactors(nfft) )
	{ fft.fwd( out, in.matrix() ); return; }

    out.resize( nfft );
    if ( nfft % 2 )
	awkwardForward( fft, in.matrix().cast<std::complex<float>>(), out );
    else
    {
	// Even and odd samples as one complex signal of half the length.
	const int m = nfft / 2;
	const Eigen::VectorXcf packed = Eigen::Map<const Eigen::VectorXcf>(
		reinterpret_cast<const std::complex<float>*>(in.data()), m );
	Eigen::VectorXcf z;
	awkwardForward( fft, packed, z );
	const Eigen::VectorXcf& tw = halfTwiddles( nfft );
	const std::complex<float> minushalfi( 0.f, -0.5f );
	for ( int k=0; k<=m; k++ )
	{
	    const std::complex<float> zk = z[k % m];
	    const std::complex<float> zc = std::conj( z[(m-k) % m] );
	    const std::complex<float> even = 0.5f * ( zk + zc );
	    const std::complex<float> odd = minushalfi * ( zk - zc );
	    out[k] = even + tw[k] * odd;
	}
    }

    // A real signal: exact conjugate mirror, real DC and Nyquist.
    out[0] = out[0].real();
    if ( nfft % 2 == 0 )
	out[nfft/2] = out[nfft/2].real();
    for ( int k=nfft/2+1; k<nfft; k++ )
	out[k] = std::conj( out[nfft-k] );
}


// Inverse transform scaled by 1/N, of a full complex spectrum.
void inverseComplex( Eigen::FFT<float>& fft, const Eigen::VectorXcf& in,
		     Eigen::VectorXcf& out )
{
    const int nfft = int( in.size() );
    if ( hasFastFactors(nfft) )
	{ fft.inv( out, in ); return; }

    awkwardForward( fft, in.conjugate(), out );
    out = out.conjugate() * float( 1. / nfft );
}


// Real inverse scaled by 1/N: reads bins 0..N/2 only and takes the upper
// half as their conjugate mirror; the imaginary parts of DC and Nyquist have
// no effect.
void inverseReal( Eigen::FFT<float>& fft, const Eigen::VectorXcf& in,
		  Eigen::VectorXf& out )
{
    const int nfft = int( in.size() );
    if ( hasFastFactors(nfft) )
	{ fft.inv( out, in ); return; }

    const int m = nfft / 2;
    auto bin = [&in,nfft,m]( int k ) -> std::complex<float>
    {
	return k == 0 || (k == m && nfft % 2 == 0)
	    ? std::complex<float>( in[k].real(), 0.f ) : in[k];
    };

    out.resize( nfft );
    if ( nfft % 2 )
    {
	Eigen::VectorXcf full( nfft );
	for ( int k=0; k<=m; k++ )
	{
	    full[k] = bin( k );
	    if ( k > 0 )
		full[nfft-k] = std::conj( full[k] );
	}
	Eigen::VectorXcf res;
	inverseComplex( fft, full, res );
	out = res.real();
	return;
    }

    // Undo the even/odd packing of forwardReal, then one half-length inverse.
    const Eigen::VectorXcf& tw = halfTwiddles( nfft );
    Eigen::VectorXcf packed( m );
    const std::complex<float> i( 0.f, 1.f );
    for ( int k=0; k<m; k++ )
    {
	const std::complex<float> xk = bin( k );
	const std::complex<float> xc = std::conj( bin(m-k) );
	const std::complex<float> even = 0.5f * ( xk + xc );
	const std::complex<float> odd = 0.5f * ( xk - xc ) * std::conj( tw[k] );
	packed[k] = even + i * odd;
    }
    Eigen::VectorXcf res;
    inverseComplex( fft, packed, res );
    for ( int t=0; t<m; t++ )
    {
	out[2*t] = res[t].real();
	out[2*t+1] = res[t].imag();
    }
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

    Eigen::ArrayXf d;
    if ( removeramp_ )
    {
	rampstart_ = trace[0];
	rampend_ = trace[n-1];
	d = trace - Eigen::ArrayXf::LinSpaced( n, rampstart_, rampend_ );
    }
    else
	d = trace;

    Eigen::ArrayXf p;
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

    forwardReal( fft_, p, spectrum_ );
}


void EFD::computeFreqSegments()
{
    const int nfft = freqsize();
    const int H = nfft / 2;

    std::vector<float> mag( H );
    for ( int k=0; k<H; k++ )
	mag[k] = std::abs( spectrum_[k] );

    // Strict interior maxima; a NaN neighbour or value never makes a peak.
    std::vector<int> peaks;
    for ( int k=1; k<H-1; k++ )
	if ( mag[k] > mag[k-1] && mag[k] > mag[k+1] )
	    peaks.push_back( k );

    // Stable, so equal peaks keep ascending bin order whatever their number.
    std::stable_sort( peaks.begin(), peaks.end(),
		      [&mag]( int a, int b ) { return mag[a] > mag[b]; } );

    const int nrmodes = int( std::min<size_t>( peaks.size(),
					size_t(std::max(maxnrmodes_,0)) ) );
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
    const Eigen::VectorXcf modespec = computeModeSpectrum( mode );
    if ( modespec.size() == 0 )
	return Eigen::ArrayXf();

    Eigen::VectorXf sig;
    inverseReal( fft_, modespec, sig );
    return sig.segment( windowStart(), outsize() ).array();
}


Eigen::ArrayXcf EFD::getModeAnalyticSignal( int mode )
{
    const Eigen::VectorXcf aspec = computeAnalyticSignalSpectrum( mode );
    if ( aspec.size() == 0 )
	return Eigen::ArrayXcf();

    Eigen::VectorXcf sig;
    inverseComplex( fft_, aspec, sig );
    return sig.segment( windowStart(), outsize() ).array();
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
