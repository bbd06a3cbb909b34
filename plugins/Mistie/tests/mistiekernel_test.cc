// The tie kernel against planted misties (numpy/scipy-made trace pairs in
// tests/oracles/mistie_kernel_pairs.py) and on the edge cases of its window
// and peak interpolation.

#include "mistiekernel.h"
#include "oraclerun.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using Mistie::TraceSamples;

namespace
{

// One sample step times sUF is 4, so the tests divide a returned z by 4 to read it in samples.
const float sSr = 0.004f;
const int sUF = 1000;

// The result points into v and copies nothing, so v must outlive it.
TraceSamples samples( const std::vector<float>& v, float start=0.f )
{
    TraceSamples ts;
    ts.vals_ = v.data();
    ts.size_ = int( v.size() );
    ts.start_ = start;
    return ts;
}

std::vector<float> toFloat( const std::vector<double>& v )
{ return std::vector<float>( v.begin(), v.end() ); }

// The peak is 1 at centre, counted in samples; a larger centre puts the event later. One sample
// off the centre at f 30, arg is 0.142 and the value 0.62.
std::vector<float> ricker( int n, float centre, float f )
{
    std::vector<float> v( n );
    for ( int idx=0; idx<n; idx++ )
    {
	const double arg = std::pow( M_PI*f*(idx-centre)*sSr, 2 );
	v[idx] = float( (1-2*arg) * std::exp(-arg) );
    }
    return v;
}

// NaN and infinity fail; a huge but finite number such as 1e30 passes.
bool allFinite( std::initializer_list<float> vals )
{
    for ( float v : vals )
	if ( !std::isfinite(v) ) return false;
    return true;
}

} // namespace


TEST( MistieKernel, PlantedShiftPhaseAndAmplitude )
{
    // Each triple is a shift in samples, a phase in degrees and an amplitude factor, read back
    // below as truth[0], truth[1] and truth[2].
    const char* cases = "0,0,1 2.5,30,2 -2.5,30,2 0.3,-60,0.5 "
			"-7.25,120,1.5 4,175,1 6.6,-150,0.8 -0.5,0,3";
    const auto res = oracle::run( "mistie_kernel_pairs.py",
			std::string("251 0.004 25 ") + cases );
    ASSERT_FALSE( res.empty() ) << "the numpy reference did not run";
    const std::vector<float> a = toFloat( res.at("a") );
    ASSERT_EQ( a.size(), 251u );

    // The loop has no bound of its own: it ends at the first missing truth key, and the check on 8
    // makes a short answer from the reference fail instead of passing with fewer cases.
    for ( int icase=0; ; icase++ )
    {
	const std::string nr = std::to_string( icase );
	if ( !res.count("truth"+nr) )
	    { EXPECT_EQ( icase, 8 ); break; }
	const std::vector<double>& truth = res.at( "truth"+nr );
	const std::vector<float> b = toFloat( res.at("b"+nr) );
	SCOPED_TRACE( "shift " + std::to_string(truth[0]) + " phase " +
		      std::to_string(truth[1]) );

	float z, ph, amp, q;
	ASSERT_TRUE( Mistie::estimateMistie(samples(a),samples(b),sSr,
					    0.04f,sUF,z,ph,amp,q) );
	// The tolerance is in samples: 0.05 here is 0.2 in the units of z.
	EXPECT_NEAR( z / (sSr*sUF), truth[0], 0.05 );
	double dph = ph - truth[1];
	// Takes out whole turns, since the kernel may give the same phase one turn away: 210 against
	// -150 differs by 360, which rounds to one turn and leaves 0.
	dph -= 360. * std::round( dph / 360. );
	EXPECT_NEAR( dph, 0., 2. );
	EXPECT_NEAR( amp / truth[2], 1., 0.01 );
	EXPECT_GT( q, 0.97f );
	EXPECT_LE( q, 1.f );

	// The Z-only form sees the same shift when the phase is small
	if ( std::fabs(truth[1]) < 1. )
	{
	    float zz, qz;
	    ASSERT_TRUE( Mistie::estimateZMistie(samples(a),samples(b),sSr,
						  0.04f,sUF,zz,qz) );
	    EXPECT_NEAR( zz / (sSr*sUF), truth[0], 0.1 );
	}
    }
}


// One buffer serves as both traces, which pins down the neutral answer: no shift, no phase, factor
// 1 and full quality.
TEST( MistieKernel, IdenticalTracesAreNeutral )
{
    const std::vector<float> a = ricker( 200, 90.f, 30.f );
    float z, ph, amp, q;
    ASSERT_TRUE( Mistie::estimateMistie(samples(a),samples(a),sSr,0.04f,sUF,
					z,ph,amp,q) );
    EXPECT_NEAR( z, 0.f, 1e-6 );
    EXPECT_NEAR( ph, 0.f, 1e-4 );
    EXPECT_FLOAT_EQ( amp, 1.f );
    EXPECT_NEAR( q, 1.f, 1e-6 );
}


// lag +N and -N are both inside a window of N samples.
class MistieKernelWindow : public ::testing::TestWithParam<int> {};

// The window is exactly as wide as the planted shift, so the peak sits on its last lag. The test
// fails if turning maxshift from seconds into samples loses that lag. A positive z means that the
// event in B is later than in A.
TEST_P( MistieKernelWindow, SymmetricLagWindow )
{
    const int lag = GetParam();
    const std::vector<float> a = ricker( 200, 100.f, 30.f );
    const std::vector<float> b = ricker( 200, 100.f+lag, 30.f );
    const float maxshift = std::abs(lag) * sSr;
    float z, ph, amp, q, zz, qz;
    ASSERT_TRUE( Mistie::estimateMistie(samples(a),samples(b),sSr,maxshift,
					sUF,z,ph,amp,q) );
    ASSERT_TRUE( Mistie::estimateZMistie(samples(a),samples(b),sSr,maxshift,
					 sUF,zz,qz) );
    EXPECT_NEAR( z, lag*sSr*sUF, 0.05*sSr*sUF );
    EXPECT_NEAR( zz, lag*sSr*sUF, 0.05*sSr*sUF );
    EXPECT_GT( q, 0.99f );
    EXPECT_GT( qz, 0.99f );
}

// Each lag comes with both signs, so a window that is one sample short on one side fails for one
// of the pair.
INSTANTIATE_TEST_SUITE_P( Lags, MistieKernelWindow,
			  ::testing::Values(3,-3,4,-4,1,-1,12,-12) );


// The window of 0.001 s is a quarter of a sample, while the events lie 3 samples apart and so
// cannot be brought together.
TEST( MistieKernel, WindowBelowOneSampleKeepsLagZero )
{
    const std::vector<float> a = ricker( 100, 50.f, 30.f );
    const std::vector<float> b = ricker( 100, 53.f, 30.f );
    float z, ph, amp, q, zz, qz;
    ASSERT_TRUE( Mistie::estimateMistie(samples(a),samples(b),sSr,0.001f,sUF,
					z,ph,amp,q) );
    ASSERT_TRUE( Mistie::estimateZMistie(samples(a),samples(b),sSr,0.001f,
					 sUF,zz,qz) );
    EXPECT_TRUE( allFinite({z,ph,amp,q,zz,qz}) );
    // Only lag 0 is looked at: no sub-sample step beyond half a sample
    EXPECT_LE( std::fabs(z), 0.5f*sSr*sUF );
    EXPECT_LE( std::fabs(zz), 0.5f*sSr*sUF );
    // The match at lag 0 is 3 samples off, so it must not be passed off as a good tie.
    EXPECT_LT( q, 0.9f );
}


TEST( MistieKernel, ZOnlyPeakStaysInsideWindow )
{
    // Polarity reversed: negative correlation throughout the window
    const std::vector<float> a = ricker( 120, 60.f, 30.f );
    std::vector<float> b( a );
    for ( auto& v : b ) v = -v;
    float zz, qz;
    ASSERT_TRUE( Mistie::estimateZMistie(samples(a),samples(b),sSr,
					 2*sSr,sUF,zz,qz) );
    EXPECT_TRUE( allFinite({zz,qz}) );
    // The limit is the window of 2 samples plus at most half a sample from the peak interpolation,
    // 10 in the units of z.
    EXPECT_LE( std::fabs(zz), 2.5f*sSr*sUF );
    // The correlation of a trace with its own negative is below zero at lag 0, yet the quality has
    // to stay between 0 and 1.
    EXPECT_GE( qz, 0.f );
    EXPECT_LE( qz, 1.f );
}


TEST( MistieKernel, FlatAndDeadTraces )
{
    const std::vector<float> flat( 64, 2.f );
    const std::vector<float> zero( 64, 0.f );
    // Samples this large must make a trace count as dead, just as zeros do.
    const std::vector<float> udf( 64, 1e30f );
    const std::vector<float> a = ricker( 64, 30.f, 30.f );
    float z, ph, amp, q;

    // Flat traces: a plateau-free triangle, finite everything
    ASSERT_TRUE( Mistie::estimateMistie(samples(flat),samples(flat),sSr,0.02f,
					sUF,z,ph,amp,q) );
    EXPECT_TRUE( allFinite({z,ph,amp,q}) );
    EXPECT_NEAR( z, 0.f, 1e-3 );
    EXPECT_FLOAT_EQ( amp, 1.f );

    for ( const auto* dead : { &zero, &udf } )
    {
	// The outputs start at 5, a value that no neutral answer has, so the checks after the call
	// prove that the kernel writes them even when it returns false.
	z = ph = q = 5.f; amp = 5.f;
	EXPECT_FALSE( Mistie::estimateMistie(samples(a),samples(*dead),sSr,
					     0.02f,sUF,z,ph,amp,q) );
	EXPECT_EQ( z, 0.f ); EXPECT_EQ( ph, 0.f );
	EXPECT_EQ( amp, 1.f ); EXPECT_EQ( q, 0.f );
	// The dead trace is tried in the other place as well, because either one alone must be enough
	// to refuse the pair.
	EXPECT_FALSE( Mistie::estimateMistie(samples(*dead),samples(a),sSr,
					     0.02f,sUF,z,ph,amp,q) );
	EXPECT_FALSE( Mistie::estimateZMistie(samples(*dead),samples(a),sSr,
					      0.02f,sUF,z,q) );
	EXPECT_EQ( z, 0.f ); EXPECT_EQ( q, 0.f );
    }

    // An empty vector may hand over a null pointer with size 0; the kernel has to refuse it before
    // reading a sample.
    const std::vector<float> none;
    EXPECT_FALSE( Mistie::estimateMistie(samples(none),samples(a),sSr,0.02f,
					 sUF,z,ph,amp,q) );

    // A single spike against itself: equal neighbours, no NaN
    std::vector<float> spike( 32, 0.f );
    spike[10] = 1.f;
    ASSERT_TRUE( Mistie::estimateZMistie(samples(spike),samples(spike),sSr,
					 0.f,sUF,z,q) );
    EXPECT_TRUE( allFinite({z,q}) );
    // Equal values on both sides of the peak put the interpolated top exactly on the sample, so no
    // tolerance is needed.
    EXPECT_EQ( z, 0.f );
}


TEST( MistieKernel, ShorterBAndOtherStartTime )
{
    const std::vector<float> a = ricker( 200, 80.f, 30.f );
    // B covers only the first 120 samples of A's grid, the event 2 deeper
    const std::vector<float> b = ricker( 120, 82.f, 30.f );
    float z, ph, amp, q;
    ASSERT_TRUE( Mistie::estimateMistie(samples(a),samples(b),sSr,0.04f,sUF,
					z,ph,amp,q) );
    // The event moves from sample 80 to 82, so z should be 8, although the traces differ in
    // length.
    EXPECT_NEAR( z, 2*sSr*sUF, 0.05*sSr*sUF );

    // The same event at the same absolute time on a grid that starts 5
    // samples later: no mistie
    const std::vector<float> blate = ricker( 200, 75.f, 30.f );
    // Sample 75 on a grid that starts 5 samples later is sample 80 of A. The indices alone would
    // give a shift of -5, so this fails if the start times are left out of the sum.
    ASSERT_TRUE( Mistie::estimateMistie(samples(a,0.f),
					samples(blate,5*sSr),sSr,0.04f,sUF,
					z,ph,amp,q) );
    EXPECT_NEAR( z, 0.f, 0.05*sSr*sUF );
    float zz, qz;
    ASSERT_TRUE( Mistie::estimateZMistie(samples(a,0.f),
					 samples(blate,5*sSr),sSr,0.04f,sUF,
					 zz,qz) );
    EXPECT_NEAR( zz, 0.f, 0.05*sSr*sUF );
}


/* The kernel's numbers against the same correlation worked out with numpy's
   float64 transforms (tests/oracles/mistie_kernel_ref.py), within 1e-6:
   lengths whose doubled size is fast (1000), has small odd primes
   (1001: 2 x 7 x 11 x 13), is twice a large prime (251, 167) or is tiny. */
TEST( MistieKernel, NumbersOfTheNumpyCorrelation )
{
    struct Case { int n, maxlag, seed; };
    // maxlag is in samples here and is turned into seconds for the kernel below.
    const Case cases[] = { {1000,10,1}, {251,25,2}, {1001,40,3}, {167,8,4},
			   {64,5,5}, {9,2,6} };
    for ( const Case& c : cases )
    {
	SCOPED_TRACE( "n=" + std::to_string(c.n) );
	const auto res = oracle::run( "mistie_kernel_ref.py",
		std::to_string(c.n) + " " + std::to_string(c.maxlag) + " "
		+ std::to_string(c.seed) );
	ASSERT_FALSE( res.empty() ) << "the numpy reference did not run";
	const std::vector<float> a = toFloat( res.at("a") );
	const std::vector<float> b = toFloat( res.at("b") );
	// The order is shift in samples, phase, amplitude and quality; zonly holds just shift and
	// quality.
	const std::vector<double>& full = res.at( "full" );
	const std::vector<double>& zonly = res.at( "zonly" );
	ASSERT_EQ( a.size(), size_t(c.n) );
	// The tolerance is absolute for references up to 1 in size and relative above that: 0.3 allows
	// 1e-6, 120 allows 1.2e-4.
	auto near = []( double v, double ref )
	{ return std::fabs( v - ref ) <= 1e-6 * std::max( 1., std::fabs(ref) ); };

	const float maxshift = c.maxlag * sSr;
	float z, ph, amp, q, zz, qz;
	ASSERT_TRUE( Mistie::estimateMistie(samples(a),samples(b),sSr,
					    maxshift,sUF,z,ph,amp,q) );
	EXPECT_PRED2( near, z / (sSr*sUF), full[0] );
	EXPECT_PRED2( near, ph, full[1] );
	EXPECT_PRED2( near, amp, full[2] );
	EXPECT_PRED2( near, q, full[3] );
	ASSERT_TRUE( Mistie::estimateZMistie(samples(a),samples(b),sSr,
					     maxshift,sUF,zz,qz) );
	EXPECT_PRED2( near, zz / (sSr*sUF), zonly[0] );
	EXPECT_PRED2( near, qz, zonly[1] );
    }
}
