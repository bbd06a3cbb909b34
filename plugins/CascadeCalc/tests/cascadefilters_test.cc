// The recursive filters against closed forms and scipy (tests/oracles/
// cascade_oracle.py): the window's impulse response, the zero-phase pass
// against lfilter, the reassigned spectrum against explicit convolutions
// with the three closed-form windows; and the reassignment's edges.

#include "cascadefilters.h"
#include "spectraltestutil.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numeric>

using namespace Attrib::Cascade;
using SpectralTest::runOracle;

namespace
{
const double cTwoPi = 6.283185307179586;

ComplexVec impulse( int n )
{
    ComplexVec x( n, Complex(0.) );
    x[0] = 1.;
    return x;
}
}


// dt 4 ms, gate +-20 ms: bw 50.
TEST( CascadeFilters, WindowImpulseResponseIsTheGamma )
{
    const double dt = 0.004, bw = 50., f = 30.;
    const double g = windowDecay( bw, dt );
    EXPECT_NEAR( g, 199.0838378, 1e-6 );
    EXPECT_NEAR( g*dt, 0.7963354, 1e-7 );

    const double h = std::pow( g*dt, 4 );
    const Complex p = std::exp( -g*dt ) * std::exp( Complex(0.,cTwoPi*f*dt) );
    const ComplexVec b{ 0., h*p/6., 4.*h*p*p/6., h*p*p*p/6. };
    const ComplexVec a{ -4.*p, 6.*p*p, -4.*p*p*p, p*p*p*p };
    const ComplexVec y = complexFilter( impulse(200), b, a );
    double sumabs = 0.;
    for ( int n=0; n<200; n++ )
    {
	const Complex expected = h/6. * std::pow(double(n),3) * std::pow(p,n);
	EXPECT_NEAR( std::abs(y[n]-expected), 0., 1e-12 ) << "n " << n;
	sumabs += std::abs( y[n] );
    }
    EXPECT_NEAR( sumabs, 1.00048, 1e-5 );
}


TEST( CascadeFilters, ZeroPhasePassAgainstLfilter )
{
    struct Case { int n; double dt, bw, f; };
    for ( const Case& cs : { Case{300,0.004,50.,30.}, Case{120,0.002,20.,80.},
			     Case{5,0.004,50.,10.}, Case{257,0.001,500.,0.} } )
    {
	char args[200];
	std::snprintf( args, sizeof(args), "zerophase 3 %d %.17g %.17g %.17g",
		       cs.n, cs.dt, cs.bw, cs.f );
	SCOPED_TRACE( args );
	const auto ref = runOracle( "cascade_oracle.py", args );
	ASSERT_FALSE( ref.empty() ) << "the scipy reference did not run";
	const std::vector<double>& x = ref.at( "x" );
	const std::vector<double>& yref = ref.at( "y" );
	const std::vector<double> y = recursiveSpectrum( x, cs.dt, cs.bw, cs.f );
	ASSERT_EQ( y.size(), yref.size() );
	const double scale = *std::max_element( yref.begin(), yref.end() );
	for ( size_t i=0; i<y.size(); i++ )
	    ASSERT_NEAR( y[i], yref[i], 1e-10*scale ) << "sample " << i;
    }
}


// The magnitude is |H|^2: largest for a tone at the window's frequency.
TEST( CascadeFilters, ZeroPhaseResponsePeaksAtItsFrequency )
{
    const double dt = 0.004;
    const int n = 600;
    std::vector<double> gains;
    for ( double f=5.; f<=60.; f+=5. )
    {
	std::vector<double> x( n );
	for ( int i=0; i<n; i++ )
	    x[i] = std::cos( cTwoPi*f*dt*i );
	gains.push_back( recursiveSpectrum(x,dt,50.,30.)[n/2] );
    }
    const int best = int( std::max_element(gains.begin(),gains.end())
			  - gains.begin() );
    EXPECT_EQ( best, 5 );	// 30 Hz
    // A unit tone at the centre frequency comes out at 1/2 |H(0)|^2 ~ 0.5.
    EXPECT_NEAR( gains[5], 0.5, 0.05 );
}


TEST( CascadeFilters, ReassignedAgainstExplicitConvolution )
{
    const int n = 300, d = 24;
    const double dt = 0.004, step = 5.;
    const auto ref = runOracle( "cascade_oracle.py",
				"reassign 4 300 0.004 5 24" );
    ASSERT_FALSE( ref.empty() ) << "the numpy reference did not run";
    const std::vector<double>& x = ref.at( "x" );
    const std::vector<double>& outref = ref.at( "out" );
    const std::vector<double>& near = ref.at( "nearhalf" );
    ASSERT_EQ( int(outref.size()), n*d );

    std::vector<double> freqs( d );
    for ( int i=0; i<d; i++ ) freqs[i] = (i+1)*step;
    std::vector<double> out;
    reassignedSpectrum( x, dt, step, freqs, out );
    ASSERT_EQ( out.size(), outref.size() );

    // Cells whose estimate sits on a rounding edge may land either side:
    // none do in this fixture, so every cell must agree.
    ASSERT_EQ( std::accumulate(near.begin(),near.end(),0.), 0. );
    const double total = std::accumulate( outref.begin(), outref.end(), 0. );
    EXPECT_NEAR( std::accumulate(out.begin(),out.end(),0.), total,
		 1e-9*total );
    for ( size_t i=0; i<out.size(); i++ )
	ASSERT_NEAR( out[i], outref[i], 1e-8*total )
	    << "row " << i/d << " column " << i%d;

    // A window of rows is the same rows of the whole.
    std::vector<double> part;
    reassignedSpectrum( x, dt, step, freqs, part, 100, 50 );
    ASSERT_EQ( part.size(), size_t(50*d) );
    for ( size_t i=0; i<part.size(); i++ )
	ASSERT_NEAR( part[i], out[100*d+i], 1e-12*total );
}


// An impulse's energy goes back to its own row (the window's group delay
// undone); a tone's energy to its own column.
TEST( CascadeFilters, ReassignmentMovesEnergyHome )
{
    const int n = 400, d = 24;
    const double dt = 0.004, step = 5.;
    std::vector<double> freqs( d );
    for ( int i=0; i<d; i++ ) freqs[i] = (i+1)*step;

    std::vector<double> spike( n, 0. );
    spike[150] = 1.;
    std::vector<double> out;
    reassignedSpectrum( spike, dt, step, freqs, out );
    std::vector<double> rowsum( n, 0. );
    for ( int r=0; r<n; r++ )
	for ( int c=0; c<d; c++ )
	    rowsum[r] += out[r*d+c];
    const double total = std::accumulate( rowsum.begin(), rowsum.end(), 0. );
    const double near = rowsum[149] + rowsum[150] + rowsum[151];
    EXPECT_GT( near, 0.7*total );
    EXPECT_EQ( std::max_element(rowsum.begin(),rowsum.end())-rowsum.begin(),
	       150 );

    std::vector<double> tone( n );
    for ( int i=0; i<n; i++ ) tone[i] = std::cos( cTwoPi*40.*dt*i );
    reassignedSpectrum( tone, dt, step, freqs, out );
    std::vector<double> colsum( d, 0. );
    for ( int r=50; r<n-50; r++ )
	for ( int c=0; c<d; c++ )
	    colsum[c] += out[r*d+c];
    const double tot = std::accumulate( colsum.begin(), colsum.end(), 0. );
    EXPECT_GT( colsum[7], 0.9*tot );	// 40 Hz
}


TEST( CascadeFilters, ReassignmentEdges )
{
    const double dt = 0.004;
    std::vector<double> out;

    // Zeros stay zeros.
    const std::vector<double> zeros( 100, 0. );
    reassignedSpectrum( zeros, dt, 5., {5.,10.,15.}, out );
    for ( double v : out ) EXPECT_EQ( v, 0. );

    // One column: every cell lands in it, so its total is the total
    // magnitude of the window filter (bandwidth parameter = the step).
    std::vector<double> x( 100 );
    for ( int i=0; i<100; i++ ) x[i] = std::sin( 0.7*i ) + (i==40 ? 2. : 0.);
    reassignedSpectrum( x, dt, 5., {30.}, out );
    ASSERT_EQ( out.size(), 100u );
    const double g = windowDecay( 5., dt );
    const double h = std::pow( g*dt, 4 );
    const Complex p = std::exp( -g*dt ) * std::exp( Complex(0.,cTwoPi*30.*dt) );
    ComplexVec cx( x.begin(), x.end() );
    const ComplexVec win = complexFilter( cx,
	    { 0., h*p/6., 4.*h*p*p/6., h*p*p*p/6. },
	    { -4.*p, 6.*p*p, -4.*p*p*p, p*p*p*p } );
    double sumwin = 0., sum = 0.;
    for ( const Complex& v : win ) sumwin += std::abs( v );
    for ( double v : out ) sum += v;
    EXPECT_GT( sumwin, 0. );
    EXPECT_NEAR( sum, sumwin, 1e-9*sumwin );

    // Frequencies far above the data's: everything piles on the last
    // column or the first, never outside.
    reassignedSpectrum( x, dt, 1., {200.,201.,202.}, out );
    for ( double v : out ) EXPECT_TRUE( std::isfinite(v) );

    // A step that is not positive gives nothing rather than NaN.
    reassignedSpectrum( x, dt, 0., {5.,10.}, out );
    for ( double v : out ) EXPECT_EQ( v, 0. );
    reassignedSpectrum( x, dt, -5., {5.,10.}, out );
    for ( double v : out ) EXPECT_EQ( v, 0. );

    // Very short traces.
    for ( int n : {1, 2, 3} )
    {
	std::vector<double> shortx( n, 1. );
	reassignedSpectrum( shortx, dt, 5., {5.,10.,15.}, out );
	ASSERT_EQ( out.size(), size_t(3*n) );
	for ( double v : out ) EXPECT_TRUE( std::isfinite(v) );
	for ( double v : recursiveSpectrum(shortx,dt,50.,20.) )
	    EXPECT_TRUE( std::isfinite(v) );
    }
}


// The reach of the time-weighted window: n^4 exp(-a n) below 1e-9 of its
// peak (at n = 4/a) from there on.
TEST( CascadeFilters, WindowLength )
{
    for ( double bw : {1., 5., 50.} )
    {
	const double dt = 0.004;
	const double a = windowDecay( bw, dt ) * dt;
	const double peak = std::pow( 4./a, 4 ) * std::exp( -4. );
	const int n = windowLength( bw, dt );
	EXPECT_LT( std::pow(double(n),4) * std::exp(-a*n), 1e-9*peak ) << bw;
	EXPECT_GE( std::pow(n-1.,4) * std::exp(-a*(n-1)), 1e-9*peak ) << bw;
    }
    EXPECT_EQ( windowLength(0.,0.004), 100000 );
}
