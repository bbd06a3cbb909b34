// The transforms behind EFD and the tie kernel against the DFT sum itself,
// evaluated in long double: every path of the engine (radix 2, 3, 4 and 5
// stages, the generic odd-prime stage, the chirp-z route for large primes,
// the half-length real packing and odd real lengths), in float and double.

#include "orvfft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{

typedef std::complex<long double> LCplx;

// sum_t x[t] e^(sign 2 pi i k t / n), the exponent reduced modulo n.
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
    for ( long long k=0; k<n; k++ )
    {
	LCplx acc = 0;
	for ( long long t=0, j=0; t<n; t++, j=(j+k)%n )
	    acc += LCplx( std::real(x[t]), std::imag(x[t]) ) * roots[j];
	res[k] = acc;
    }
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

template <class T>
void checkLength( int n, double reltol )
{
    typedef std::complex<T> Cplx;
    std::mt19937 gen( 1000u + unsigned(n) );
    std::normal_distribution<double> nd;
    std::vector<Cplx> x( n );
    std::vector<T> xr( n );
    for ( int t=0; t<n; t++ )
    {
	x[t] = Cplx( T(nd(gen)), T(nd(gen)) );
	xr[t] = T( nd(gen) );
    }

    OrvFFT::Transform<T> fft;
    const std::vector<LCplx> fwdref = dftSum( x, -1 );
    const std::vector<LCplx> invref = dftSum( x, +1 );
    const std::vector<LCplx> realref = dftSum( xr, -1 );
    const long double scale = maxAbs( fwdref );
    const long double realscale = maxAbs( realref );

    std::vector<Cplx> out( n );
    fft.forward( x.data(), out.data(), n );
    for ( int k=0; k<n; k++ )
	ASSERT_LE( std::abs( LCplx(out[k].real(),out[k].imag()) - fwdref[k] ),
		   reltol*scale ) << "forward, n=" << n << " k=" << k;

    fft.inverse( x.data(), out.data(), n );
    for ( int k=0; k<n; k++ )
	ASSERT_LE( std::abs( LCplx(out[k].real(),out[k].imag()) - invref[k] ),
		   reltol*scale ) << "inverse, n=" << n << " k=" << k;

    std::vector<Cplx> half( n/2 + 1 );
    fft.forwardReal( xr.data(), half.data(), n );
    for ( int k=0; k<=n/2; k++ )
	ASSERT_LE( std::abs( LCplx(half[k].real(),half[k].imag()) - realref[k] ),
		   reltol*realscale ) << "real forward, n=" << n << " k=" << k;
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
}

// 1 and 2; radix 2, 3, 4, 5 and their mixes; small odd primes on the generic
// stage (7, 11, 13: 1001 and 2002); primes and twice primes that go the
// chirp-z way (167, 334, 1009, 2018); odd real lengths.
const int sLengths[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 16, 25, 60, 64,
	97, 125, 128, 167, 243, 334, 500, 1000, 1001, 1009, 1024, 2002, 2018 };

} // namespace


TEST( LinalgKitFFT, FloatMatchesTheSum )
{
    for ( int n : sLengths )
	checkLength<float>( n, 2e-6 );
}


TEST( LinalgKitFFT, DoubleMatchesTheSum )
{
    for ( int n : sLengths )
	checkLength<double>( n, 1e-13 );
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
