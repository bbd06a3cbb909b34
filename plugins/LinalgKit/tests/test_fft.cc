// The transforms behind EFD and the tie kernel against the DFT sum itself,
// evaluated in long double: every path of the engine (radix 2, 3, 4, 5, 7,
// 11 and 13 stages, the generic odd-prime stage, the routes for large
// primes, the half-length real packing and odd real lengths), in float and
// double, entry by entry and in the relative L2 norm.

#include "orvfft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace
{

typedef std::complex<long double> LCplx;

// sum_t x[t] e^(sign 2 pi i k t / n), the exponent reduced modulo n; the
// outputs shared out over a few threads, as the long lengths take n^2 terms.
template <class C>
std::vector<LCplx> dftSum( const std::vector<C>& x, int sign )
{
    const long long n = (long long)x.size();
    std::vector<LCplx> roots( n );
    for ( long long j=0; j<n; j++ )
    {
	const long double ang = sign * 2.L * M_PIl * j / n;
	roots[j] = LCplx( std::cos(ang), std::sin(ang) );
    }
    std::vector<LCplx> res( n );
    auto some = [&]( long long k0, long long step )
    {
	for ( long long k=k0; k<n; k+=step )
	{
	    LCplx acc = 0;
	    for ( long long t=0, j=0; t<n; t++ )
	    {
		acc += LCplx( std::real(x[t]), std::imag(x[t]) ) * roots[j];
		j += k;
		if ( j >= n )
		    j -= n;
	    }
	    res[k] = acc;
	}
    };
    const int nrthreads = n < 2000 ? 1 : 4;
    std::vector<std::thread> threads;
    for ( int i=1; i<nrthreads; i++ )
	threads.emplace_back( some, i, nrthreads );
    some( 0, nrthreads );
    for ( std::thread& t : threads )
	t.join();
    return res;
}

template <class C>
long double maxAbs( const std::vector<C>& v )
{
    long double m = 0;
    for ( const C& c : v )
	m = std::max<long double>( m, std::abs(LCplx(std::real(c),std::imag(c))) );
    return m;
}

// |out - ref| / |ref| in the L2 norm
template <class C>
long double relL2( const C* out, const LCplx* ref, int n )
{
    long double err = 0, norm = 0;
    for ( int k=0; k<n; k++ )
    {
	const LCplx d = LCplx( std::real(out[k]), std::imag(out[k]) ) - ref[k];
	err += std::norm( d );
	norm += std::norm( ref[k] );
    }
    return std::sqrt( err / norm );
}

/* One complex signal per length, its parts exact in float, so that the
   float and double transforms share one long-double reference: the forward
   sum; the inverse is that sum at -k, the transform of the real parts
   (X[k] + conj X[-k]) / 2. */
struct Reference
{
    std::vector<std::complex<double>>	x_;
    std::vector<LCplx>			fwd_, inv_, real_;
};

const Reference& reference( int n )
{
    static std::map<int,Reference> refs;
    auto it = refs.find( n );
    if ( it != refs.end() )
	return it->second;
    Reference& ref = refs[n];
    std::mt19937 gen( 1000u + unsigned(n) );
    std::normal_distribution<double> nd;
    for ( int t=0; t<n; t++ )
	ref.x_.push_back( { float(nd(gen)), float(nd(gen)) } );
    ref.fwd_ = dftSum( ref.x_, -1 );
    for ( int k=0; k<n; k++ )
    {
	const LCplx& up = ref.fwd_[k];
	const LCplx& down = ref.fwd_[(n-k)%n];
	ref.inv_.push_back( down );
	ref.real_.push_back( ( up + std::conj(down) ) / 2.L );
    }
    return ref;
}

/* Every entry within reltol of the largest reference value, and the whole
   within l2tol in the relative L2 norm. */
template <class T>
void checkLength( int n, double reltol, double l2tol )
{
    typedef std::complex<T> Cplx;
    const Reference& ref = reference( n );
    std::vector<Cplx> x( n );
    std::vector<T> xr( n );
    for ( int t=0; t<n; t++ )
    {
	x[t] = Cplx( T(ref.x_[t].real()), T(ref.x_[t].imag()) );
	xr[t] = x[t].real();
    }

    OrvFFT::Transform<T> fft;
    const std::vector<LCplx>& fwdref = ref.fwd_;
    const std::vector<LCplx>& invref = ref.inv_;
    const std::vector<LCplx>& realref = ref.real_;
    const long double scale = maxAbs( fwdref );
    const long double realscale = maxAbs( realref );

    std::vector<Cplx> out( n );
    fft.forward( x.data(), out.data(), n );
    for ( int k=0; k<n; k++ )
	ASSERT_LE( std::abs( LCplx(out[k].real(),out[k].imag()) - fwdref[k] ),
		   reltol*scale ) << "forward, n=" << n << " k=" << k;
    EXPECT_LE( relL2(out.data(),fwdref.data(),n), l2tol ) << "forward, n=" << n;

    fft.inverse( x.data(), out.data(), n );
    for ( int k=0; k<n; k++ )
	ASSERT_LE( std::abs( LCplx(out[k].real(),out[k].imag()) - invref[k] ),
		   reltol*scale ) << "inverse, n=" << n << " k=" << k;
    EXPECT_LE( relL2(out.data(),invref.data(),n), l2tol ) << "inverse, n=" << n;

    std::vector<Cplx> half( n/2 + 1 );
    fft.forwardReal( xr.data(), half.data(), n );
    for ( int k=0; k<=n/2; k++ )
	ASSERT_LE( std::abs( LCplx(half[k].real(),half[k].imag()) - realref[k] ),
		   reltol*realscale ) << "real forward, n=" << n << " k=" << k;
    EXPECT_LE( relL2(half.data(),realref.data(),n/2+1), l2tol )
	<< "real forward, n=" << n;
    EXPECT_EQ( half[0].imag(), T(0) );
    if ( n % 2 == 0 )
    {
	EXPECT_EQ( half[n/2].imag(), T(0) );
    }

    // Back to the samples, times n; junk in the imaginary parts of DC and
    // Nyquist must not matter.
    half[0] = Cplx( half[0].real(), T(123) );
    if ( n % 2 == 0 )
	half[n/2] = Cplx( half[n/2].real(), T(-45) );
    std::vector<T> back( n );
    fft.inverseReal( half.data(), back.data(), n );
    long double rms = 0;
    for ( T v : xr ) rms += (long double)v * v;
    rms = std::sqrt( rms / n );
    for ( int t=0; t<n; t++ )
	ASSERT_LE( std::fabs( (long double)back[t]/n - xr[t] ),
		   reltol * rms * 10 ) << "real inverse, n=" << n << " t=" << t;
    std::vector<LCplx> scaled( n );
    for ( int t=0; t<n; t++ )
	scaled[t] = (long double)xr[t] * n;
    EXPECT_LE( relL2(back.data(),scaled.data(),n), l2tol )
	<< "real inverse, n=" << n;
}

/* 1 and 2; radix 2, 3, 4, 5, 8 and their mixes; the odd radices 7, 11, 13
   and 17 (539 = 7 7 11, 1001, 2002, 30030, 17^2); primes on the generic
   stage (996 = 4 3 83, 5723 = 59 97, 961 = 31^2, 3008 = 64 47,
   7743 = 3 29 89, 14632 = 8 31 59, 16826 = 2 47 179: runs of positions
   four at a time and their leftovers); primes and twice primes that go by a
   convolution (97, 167, 334, 1009, 2018, 10007); odd real lengths. */
const int sLengths[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 25, 60,
	64, 97, 125, 128, 167, 243, 289, 334, 500, 539, 961, 996, 1000, 1001,
	1009, 1024, 2002, 2018, 3008, 5723, 7743, 10007, 14632, 16826, 30030 };

} // namespace


TEST( LinalgKitFFT, FloatMatchesTheSum )
{
    for ( int n : sLengths )
	checkLength<float>( n, 2e-6, 1e-6 );
}


TEST( LinalgKitFFT, DoubleMatchesTheSum )
{
    for ( int n : sLengths )
	checkLength<double>( n, 1e-13, 2e-15 );
}


TEST( LinalgKitFFT, FastSize )
{
    EXPECT_EQ( OrvFFT::fastSize(0), 1 );
    EXPECT_EQ( OrvFFT::fastSize(1), 1 );
    EXPECT_EQ( OrvFFT::fastSize(7), 8 );
    EXPECT_EQ( OrvFFT::fastSize(1001), 1024 );
    EXPECT_EQ( OrvFFT::fastSize(2001), 2025 );
    EXPECT_EQ( OrvFFT::fastSize(2025), 2025 );
}


// One object over several lengths, back and forth and in place: the kept
// plans and work buffers follow the length.
TEST( LinalgKitFFT, LengthsInTurn )
{
    OrvFFT::Transform<double> fft;
    for ( int round=0; round<2; round++ )
	for ( int n : { 1009, 8, 2018, 6, 1000, 1 } )
	{
	    std::vector<std::complex<double>> x( n ), out( n );
	    for ( int t=0; t<n; t++ )
		x[t] = std::complex<double>( std::cos(0.3*t), std::sin(0.7*t) );
	    out = x;
	    fft.forward( out.data(), out.data(), n );
	    const std::vector<LCplx> ref = dftSum( x, -1 );
	    for ( int k=0; k<n; k++ )
		ASSERT_LT( std::abs( LCplx(out[k].real(),out[k].imag())
				     - ref[k] ), 1e-10 ) << n << " " << k;
	}
}


/* A real inverse told that only bins lo..hi are nonzero: against the sum of
   that band in long double, for bands at DC, inside, across n/4 (where a
   bin and its packing partner n/2-k both lie in the band), at the top with
   Nyquist, and of one bin. */
TEST( LinalgKitFFT, RealInverseOfABand )
{
    struct Case { int n, lo, hi; };
    const Case cases[] = { { 1000, 0, 40 }, { 1000, 200, 300 },
	{ 1000, 480, 500 }, { 1024, 1, 1 }, { 2018, 600, 900 },
	{ 4096, 1000, 1100 } };
    for ( const Case& c : cases )
    {
	const int n = c.n;
	std::mt19937 gen( 7u + unsigned(n+c.lo) );
	std::normal_distribution<double> nd;
	std::vector<std::complex<double>> half( n/2+1, 0. );
	for ( int k=c.lo; k<=c.hi; k++ )
	    half[k] = { nd(gen), nd(gen) };
	std::vector<LCplx> ref( n );
	for ( int t=0; t<n; t++ )
	{
	    long double acc = 0;
	    for ( int k=c.lo; k<=c.hi; k++ )
	    {
		const long double ang = 2.L * M_PIl * ( (long long)k*t % n ) / n;
		const long double re = half[k].real() * std::cos(ang)
				     - half[k].imag() * std::sin(ang);
		// DC and Nyquist once, their imaginary parts without effect
		acc += k == 0 || 2*k == n ? half[k].real() * std::cos(ang)
					  : 2 * re;
	    }
	    ref[t] = acc;
	}
	OrvFFT::Transform<double> fft;
	std::vector<double> out( n );
	fft.inverseReal( half.data(), out.data(), n, c.lo, c.hi );
	EXPECT_LE( relL2(out.data(),ref.data(),n), 2e-15 )
	    << "n=" << n << " bins " << c.lo << ".." << c.hi;
    }
}
