// The size checks of the padding routines are assertions: keep them on here.
#undef NDEBUG

#include "padding.h"
#include "oraclerun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using ArrD = Eigen::Array<double,Eigen::Dynamic,1>;

// Each value is its own 1-based position, so a padded result reads directly as the list of source
// samples it was copied from.
ArrD ramp( int n )
{
    return ArrD::LinSpaced( n, 1., double(n) );
}

std::vector<double> toVec( const ArrD& a )
{
    return std::vector<double>( a.data(), a.data()+a.size() );
}

} // namespace


// The fixed cases the check program uses, written out by hand.
TEST( LinalgKitPadding, FixedTables )
{
    struct Case { const char* what; int n; std::vector<double> expected; };
    // The padded cases put n/2 samples (rounded down) in front and the other n-n/2 behind: n=7
    // gives 3 + 7 + 4 = 14. "mirror" repeats the edge sample (3,2,1,1,2,...), "symmetric" reflects
    // around it (4,3,2,1,2,...). With n=1 there is no neighbour to reflect, so the sample itself
    // is repeated. "shift" moves the last n/2 samples to the front.
    const std::vector<Case> cases = {
	{ "mirror", 7, {3,2,1,1,2,3,4,5,6,7,7,6,5,4} },
	{ "mirror", 6, {3,2,1,1,2,3,4,5,6,6,5,4} },
	{ "mirror", 1, {1,1} },
	{ "symmetric", 7, {4,3,2,1,2,3,4,5,6,7,6,5,4,3} },
	{ "symmetric", 6, {4,3,2,1,2,3,4,5,6,5,4,3} },
	{ "symmetric", 3, {2,1,2,3,2,1} },
	{ "symmetric", 2, {2,1,2,1} },
	{ "symmetric", 1, {1,1} },
	{ "shift", 7, {5,6,7,1,2,3,4} },
	{ "shift", 6, {4,5,6,1,2,3} },
	{ "shift", 1, {1} },
    };
    for ( const Case& cs : cases )
    {
	const std::string what( cs.what );
	ArrD y( what == "shift" ? cs.n : 2*cs.n );
	// -99 does not occur in any ramp, so a position left unwritten shows up in the comparison.
	y.setConstant( -99 );
	if ( what == "mirror" )
	    mirrorPad( ramp(cs.n), y );
	else if ( what == "symmetric" )
	    symmetricPad( ramp(cs.n), y );
	else
	    fftshift( ramp(cs.n), y );
	EXPECT_EQ( toVec(y), cs.expected ) << what << " of 1.." << cs.n;
    }
}


TEST( LinalgKitPadding, EmptyInputWritesNothing )
{
    // Default-constructed arrays have size 0, which fits both the 2n and the n size rule.
    ArrD x, y;
    mirrorPad( x, y );
    symmetricPad( x, y );
    fftshift( x, y );
    EXPECT_EQ( y.size(), 0 );
}


// np.pad 'symmetric' / 'reflect' and np.fft.fftshift, exactly, for every
// length up to 17 (both parities, all small-n special cases).
TEST( LinalgKitPadding, MatchesNumpy )
{
    for ( int n=1; n<=17; n++ )
    {
	const oracle::Results ref = oracle::run( "pad_oracle.py",
				"pad " + std::to_string(n) );
	// Stops here with a readable message; the at() calls below would throw on a missing key.
	ASSERT_TRUE( ref.count("mirror") ) << "pad oracle did not run";

	ArrD y( 2*n );
	mirrorPad( ramp(n), y );
	EXPECT_EQ( toVec(y), ref.at("mirror") ) << "mirrorPad n=" << n;

	symmetricPad( ramp(n), y );
	// A single sample is left out of this comparison; the fixed tables hold its expected result,
	// {1,1}.
	if ( n >= 2 )
	{
	    EXPECT_EQ( toVec(y), ref.at("symmetric") )
		<< "symmetricPad n=" << n;
	}

	ArrD s( n );
	fftshift( ramp(n), s );
	EXPECT_EQ( toVec(s), ref.at("shift") ) << "fftshift n=" << n;
    }
}


TEST( LinalgKitPadding, TaperMatchesRaisedCosine )
{
    struct Case { int L; int m; };
    // Besides ordinary lengths these cover tapers that just meet (3 of 6), tapers that would
    // overlap (7 of 12, 3 of 5), and zero and negative lengths.
    const std::vector<Case> cases = { {5,12}, {1,4}, {3,6}, {6,13}, {0,5},
				      {7,12}, {3,5}, {-2,6}, {33,100} };
    for ( const Case& cs : cases )
    {
	// A negative length is expected to act as no taper, so the reference is asked for length 0.
	const oracle::Results ref = oracle::run( "pad_oracle.py",
	    "taper " + std::to_string(std::max(cs.L,0)) + " "
	    + std::to_string(cs.m) );
	ASSERT_TRUE( ref.count("taper") ) << "pad oracle did not run";
	// On ones the tapered array is the weights themselves.
	ArrD x = ArrD::Ones( cs.m );
	cosTaper( cs.L, x );
	const std::vector<double>& expected = ref.at( "taper" );
	ASSERT_EQ( int(expected.size()), cs.m );
	for ( int i=0; i<cs.m; i++ )
	    EXPECT_NEAR( x[i], expected[i], 1e-12 )
		<< "L=" << cs.L << " m=" << cs.m << " i=" << i;
    }
}


// The L = 5 weights in closed form: (1 -+ cos(pi/4))/2 at the inner samples.
TEST( LinalgKitPadding, TaperClosedForm )
{
    // A constant other than 1 shows that the weights multiply the data instead of replacing it.
    ArrD x = ArrD::Constant( 12, 2. );
    cosTaper( 5, x );
    const double c = std::cos( M_PI/4. );
    const double w[] = { 0., (1.-c)/2., 0.5, (1.+c)/2., 1. };
    for ( int i=0; i<5; i++ )
    {
	EXPECT_NEAR( x[i], 2.*w[i], 1e-12 );
	EXPECT_NEAR( x[11-i], 2.*w[i], 1e-12 );
    }
    // Two tapers of 5 cover samples 0-4 and 7-11 of the 12; the two between must stay exactly as
    // they were.
    EXPECT_EQ( x[5], 2. );
    EXPECT_EQ( x[6], 2. );

    // Single precision, as the decomposition uses it.
    Eigen::ArrayXf xf = Eigen::ArrayXf::Ones( 12 );
    cosTaper( 5, xf );
    for ( int i=0; i<5; i++ )
	EXPECT_NEAR( xf[i], float(w[i]), 1e-6f );
}


TEST( LinalgKitPaddingDeathTest, WrongOutputSizeIsRefused )
{
    const ArrD x = ramp( 5 );
    // For 5 input samples 9 is neither 10 nor 5, so one array serves all three refusals.
    ArrD y( 9 );
    EXPECT_DEATH( mirrorPad( x, y ), "" );
    EXPECT_DEATH( symmetricPad( x, y ), "" );
    EXPECT_DEATH( fftshift( x, y ), "" );
}
