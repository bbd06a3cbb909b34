// The shaping-regularization kernel against numpy (tests/oracles/
// sf_oracle.py): triangle smoothing against the padded convolution, the
// smooth division against the dense regularized least-squares solution;
// and the kernel's own edge cases.

#include "shapingops.h"
#include "spectraltestutil.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numeric>

using SpectralTest::runOracle;

namespace
{

std::vector<float> toFloat( const std::vector<double>& v )
{ return std::vector<float>( v.begin(), v.end() ); }

struct TriCase
{
    std::vector<int>	n_, nb_;
};

void PrintTo( const TriCase& tc, std::ostream* os )
{
    for ( size_t i=0; i<tc.n_.size(); i++ )
	*os << (i ? " x " : "") << tc.n_[i] << " radius " << tc.nb_[i];
}

class TriangleVsConvolution : public ::testing::TestWithParam<TriCase> {};

} // namespace


TEST_P( TriangleVsConvolution, EqualsPaddedConvolution )
{
    const TriCase& tc = GetParam();
    std::string args = "11";
    for ( size_t i=0; i<tc.n_.size(); i++ )
	args += " " + std::to_string(tc.n_[i]) + " "
	      + std::to_string(tc.nb_[i]);
    const auto ref = runOracle( "sf_oracle.py", "tri " + args );
    ASSERT_FALSE( ref.empty() ) << "the numpy reference did not run";

    std::vector<float> x = toFloat( ref.at("x") );
    const std::vector<double>& y = ref.at( "y" );
    ASSERT_EQ( x.size(), y.size() );
    const int nd = int( x.size() );

    sf::Trianglen tr( int(tc.n_.size()), tc.nb_.data(), tc.n_.data() );
    ASSERT_EQ( tr.size(), nd );
    std::vector<float> out( nd, 0.f );
    tr.apply( false, false, nd, nd, x.data(), out.data() );
    for ( int i=0; i<nd; i++ )
	ASSERT_NEAR( out[i], y[i], 2e-5 ) << "sample " << i;

    // Its own adjoint, and add adds.
    std::vector<float> adj( nd, 1.f );
    tr.apply( true, true, nd, nd, adj.data(), x.data() );
    for ( int i=0; i<nd; i++ )
	ASSERT_NEAR( adj[i], 1. + y[i], 2e-5 ) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P( Shapes, TriangleVsConvolution, ::testing::Values(
    TriCase{ {50}, {5} },		// radius well inside the line
    TriCase{ {50}, {2} },		// the smallest smoothing radius
    TriCase{ {20}, {30} },		// radius beyond the line: folded often
    TriCase{ {7}, {1} },		// radius 1: not smoothed
    TriCase{ {30,20}, {4,3} },		// both axes
    TriCase{ {12,9}, {1,5} } ) );	// second axis only


TEST( Trianglen, ConstantStaysConstantAndSizesMustFit )
{
    for ( int nb : {2, 5, 19, 40} )
    {
	const int n = 17;
	sf::Trianglen tr( 1, &nb, &n );
	std::vector<float> x( n, 3.f ), y( n, 0.f );
	tr.apply( false, false, n, n, x.data(), y.data() );
	for ( float v : y )
	    EXPECT_NEAR( v, 3.f, 1e-5f ) << "radius " << nb;
    }

    const int n = 10, nb = 3;
    sf::Trianglen tr( 1, &nb, &n );
    std::vector<float> x( n, 1.f ), y( n, 7.f );
    tr.apply( false, false, n-1, n-1, x.data(), y.data() );
    for ( float v : y )
	EXPECT_EQ( v, 7.f );	// untouched
}


TEST( Weight, ForwardAndAdjoint )
{
    const std::vector<float> w{ 1.f, -2.f, 0.5f };
    sf::Weight op( w.data() );
    std::vector<float> x{ 3.f, 4.f, 6.f }, y{ 1.f, 1.f, 1.f };
    op.apply( false, true, 3, 3, x.data(), y.data() );
    EXPECT_EQ( y, (std::vector<float>{ 4.f, -7.f, 4.f }) );
    op.apply( true, false, 3, 3, x.data(), y.data() );
    EXPECT_EQ( x, (std::vector<float>{ 4.f, 14.f, 2.f }) );
}


TEST( LevelOne, StridedKernels )
{
    const std::vector<float> x{ 1.f, 9.f, 2.f, 9.f, 3.f };
    std::vector<float> y{ 4.f, 5.f, 6.f };
    EXPECT_DOUBLE_EQ( sf::dsdot(3,x.data(),2,y.data(),1), 4.+10.+18. );
    sf::saxpy( 3, 2.f, x.data(), 2, y.data(), 1 );
    EXPECT_EQ( y, (std::vector<float>{ 6.f, 9.f, 12.f }) );
    std::vector<float> a{ 1.f, 2.f }, b{ 3.f, 4.f };
    sf::sswap( 2, a.data(), 1, b.data(), 1 );
    EXPECT_EQ( a, (std::vector<float>{ 3.f, 4.f }) );
    EXPECT_EQ( b, (std::vector<float>{ 1.f, 2.f }) );
}


// The division approaches the dense solution of the regularized problem as
// the iterations go on, and stops on its tolerance well before the limit.
TEST( SmoothDivider, ApproachesDenseSolution )
{
    struct Case { int n, nb; double freq; };
    for ( const Case& cs : { Case{200,5,30.}, Case{160,10,12.},
			     Case{120,2,45.} } )
    {
	SCOPED_TRACE( "n " + std::to_string(cs.n) + " radius "
		      + std::to_string(cs.nb) );
	const auto ref = runOracle( "sf_oracle.py",
		"div 5 " + std::to_string(cs.n) + " " + std::to_string(cs.nb)
		+ " " + std::to_string(cs.freq) );
	ASSERT_FALSE( ref.empty() ) << "the numpy reference did not run";
	const std::vector<float> num = toFloat( ref.at("num") );
	const std::vector<float> den = toFloat( ref.at("den") );
	const std::vector<double>& rat = ref.at( "rat" );
	const int n = cs.n;
	ASSERT_EQ( int(num.size()), n );

	double maxref = 0.;
	for ( double v : rat ) maxref = std::max( maxref, std::fabs(v) );

	auto maxError = [&]( int niter, int& nrdone )
	{
	    int ndat = n, nbox = cs.nb;
	    sf::SmoothDivider div( 1, n, &ndat, &nbox, niter );
	    std::vector<float> res( n, 99.f );
	    div.divide( num.data(), den.data(), res.data() );
	    nrdone = div.lastNrIterations();
	    double err = 0.;
	    for ( int i=0; i<n; i++ )
		err = std::max( err, std::fabs(res[i]-rat[i]) );
	    return err / maxref;
	};

	int nrfew, nrmany;
	const double errfew = maxError( 2, nrfew );
	const double errmany = maxError( 1000, nrmany );
	EXPECT_EQ( nrfew, 2 );
	EXPECT_LT( nrmany, 1000 );
	// The stopping rule (squared gradient down by 1e-6) leaves about 1e-3.
	EXPECT_LT( errmany, 5e-3 );
	EXPECT_GT( errfew, 3.*errmany );
    }
}


TEST( SmoothDivider, ZeroCasesGiveZeros )
{
    const int n = 40, nb = 4;
    std::vector<float> num( n ), den( n ), rat( n, 5.f );
    for ( int i=0; i<n; i++ )
	{ num[i] = std::sin( 0.3f*i ); den[i] = 1.f + 0.1f*i; }

    // No iteration.
    sf::SmoothDivider none( 1, n, &n, &nb, 0 );
    none.divide( num.data(), den.data(), rat.data() );
    for ( float v : rat ) EXPECT_EQ( v, 0.f );

    // A zero numerator: no iteration needed.
    sf::SmoothDivider div( 1, n, &n, &nb, 50 );
    std::vector<float> zero( n, 0.f );
    std::fill( rat.begin(), rat.end(), 5.f );
    div.divide( zero.data(), den.data(), rat.data() );
    EXPECT_EQ( div.lastNrIterations(), 0 );
    for ( float v : rat ) EXPECT_EQ( v, 0.f );

    // A zero denominator explains nothing: zeros, not 0/0.
    div.divide( num.data(), zero.data(), rat.data() );
    for ( float v : rat ) EXPECT_EQ( v, 0.f );

    // Divisions do not influence one another.
    std::vector<float> first( n ), again( n );
    div.divide( num.data(), den.data(), first.data() );
    div.divide( den.data(), num.data(), again.data() );
    div.divide( num.data(), den.data(), again.data() );
    EXPECT_EQ( first, again );
}


// Without smoothing the division is the plain ratio where the denominator
// is well away from 0 (within what the stopping rule leaves).
TEST( SmoothDivider, UnsmoothedIsThePlainRatio )
{
    const int n = 30, nb = 1;
    std::vector<float> num( n ), den( n ), rat( n );
    for ( int i=0; i<n; i++ )
	{ den[i] = 1.f + 0.05f*i; num[i] = std::cos( 0.2f*i ) * den[i]; }
    sf::SmoothDivider div( 1, n, &n, &nb, 200 );
    div.divide( num.data(), den.data(), rat.data() );
    for ( int i=0; i<n; i++ )
	EXPECT_NEAR( rat[i], std::cos(0.2f*i), 5e-3f ) << i;
}


// A trace of the demo volume divided by a 110 Hz basis (as the attribute
// forms it): in single precision the step length loses its accuracy once
// the gradient is tiny and the iteration runs away, to ratios ten thousand
// times too large. The divider keeps its best iterate and stays with the
// dense solution.
TEST( SmoothDivider, RunawayIterationGivesTheBestIterate )
{
    const auto ref = runOracle( "sf_oracle.py", std::string("divfile ")
		+ ORV_SOURCE_DIR + "/tests/oracles/ltf_demo_trace.txt "
		+ "5 110 -11 11" );
    ASSERT_FALSE( ref.empty() ) << "the numpy reference did not run";
    const std::vector<float> num = toFloat( ref.at("num") );
    const std::vector<double>& rat = ref.at( "rat" );
    const int n = int( num.size() );
    ASSERT_EQ( n, 523 );

    // The basis exactly as the attribute computes it.
    const float omega = float( 2. * double(110.f)
			       * double(3.1415927410125732f) );
    std::vector<float> den( n );
    for ( int i=0; i<n; i++ )
	den[i] = std::cos( float(i-11) * 0.004f * omega );

    int nb = 5;
    sf::SmoothDivider div( 1, n, &n, &nb, 100 );
    std::vector<float> res( n );
    div.divide( num.data(), den.data(), res.data() );
    EXPECT_TRUE( div.lastDiverged() );
    EXPECT_LT( div.lastNrIterations(), 100 );

    double maxref = 0., maxerr = 0.;
    for ( int i=0; i<n; i++ )
    {
	maxref = std::max( maxref, std::fabs(rat[i]) );
	maxerr = std::max( maxerr, std::fabs(res[i]-rat[i]) );
    }
    EXPECT_GT( maxref, 0. );
    EXPECT_LT( maxerr, 0.05*maxref );
}
