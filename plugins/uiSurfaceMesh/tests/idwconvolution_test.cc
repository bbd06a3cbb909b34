// Global inverse-distance sums by convolution against the sums written out
// node by node in long double: binned 2D-line samples, scattered samples,
// one sample, values of very different sizes, unequal steps, odd and prime
// grid sizes. And the gridder: the convolution's grid against the direct
// one, and faults or off-node samples leaving it to the direct sums.

#include "gridtestutil.h"
#include "idwconvolution.h"
#include "ptrman.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// Where the convolution says it is precise enough, it is within this of
// the exact mean, relative to max(1, |mean|)
const double cTolerance = 1e-12;

enum SampleKind { Lines, Scattered, Single, WideValues, Cancelling };

struct ConvCase
{
    const char*	name_;
    int		nrlines_, nrtrcs_;
    int		inlstep_, crlstep_;
    SampleKind	kind_;
    double	minaccepted_;	// share of the nodes the convolution serves
};

const ConvCase sConvCases[] =
{
    { "LineSamples", 61, 53, 1, 1, Lines, 0.99 },
    { "Scattered", 64, 64, 1, 1, Scattered, 0.99 },
    { "SingleSample", 40, 33, 1, 1, Single, 0.99 },
    { "WideValues", 50, 50, 1, 1, WideValues, 0.99 },
    // Means near 0 from values of +-1e7: many nodes left to the direct sums
    { "CancellingValues", 50, 50, 1, 1, Cancelling, 0. },
    { "InlStep2", 45, 60, 2, 1, Lines, 0.99 },
    { "UnequalSteps", 52, 38, 3, 2, Scattered, 0.99 },
    { "PrimeSizes", 97, 101, 1, 1, Lines, 0.99 },
    { "OddSizes", 45, 77, 1, 1, Scattered, 0.99 },
};

// Samples on the nodes of hs, in node order
void makeSamples( const ConvCase& tc, const TrcKeySampling& hs,
		  TypeSet<Coord>& pts, TypeSet<float>& vals )
{
    std::mt19937 rng( 7 );
    std::uniform_real_distribution<double> u( 0., 1. );
    const int nrl = hs.nrLines(), nrt = hs.nrTrcs();
    std::vector<char> taken( size_t(nrl)*nrt, 0 );
    if ( tc.kind_ == Lines )
    {
	// Two lines across the grid: the four corners of the cell of each
	// sample, as the binning spreads them
	for ( int il=0; il<2; il++ )
	{
	    const double a = il == 0 ? 0.4 : 2.1;
	    for ( double t=-80.; t<=80.; t+=0.7 )
	    {
		const double li = nrl*0.45 + t*std::cos(a);
		const double ti = nrt*0.55 + t*std::sin(a);
		if ( li < 0. || ti < 0. || li >= nrl-1 || ti >= nrt-1 )
		    continue;
		for ( int c=0; c<4; c++ )
		    taken[ size_t(int(li)+c/2)*nrt + int(ti)+c%2 ] = 1;
	    }
	}
    }
    else if ( tc.kind_ == Single )
	taken[ size_t(nrl/3)*nrt + nrt-2 ] = 1;
    else
	for ( size_t idx=0; idx<taken.size(); idx++ )
	    taken[idx] = u(rng) < 0.1;

    for ( int li=0; li<nrl; li++ )
	for ( int ti=0; ti<nrt; ti++ )
	{
	    if ( !taken[size_t(li)*nrt+ti] )
		continue;
	    const BinID b = hs.atIndex( li, ti );
	    pts += Coord( b.inl(), b.crl() );
	    double v = 1200. + 0.8*li - 0.3*ti + 5.*std::sin(li*0.3);
	    if ( tc.kind_ == WideValues )
		v = u(rng) < 0.5 ? 1e7*u(rng) : -1e-3*u(rng);
	    else if ( tc.kind_ == Cancelling )
		v = (li+ti) % 2 ? 1e7 : -1e7;
	    vals += float( v );
	}
}

class IDWConvolution : public ::testing::TestWithParam<ConvCase> {};

}


TEST_P( IDWConvolution, MatchesTheSumsNodeByNode )
{
    const ConvCase& tc = GetParam();
    const TrcKeySampling hs( BinID(300,1000),
	BinID(300+(tc.nrlines_-1)*tc.inlstep_,1000+(tc.nrtrcs_-1)*tc.crlstep_),
	BinID(tc.inlstep_,tc.crlstep_) );
    ASSERT_EQ( hs.nrLines(), tc.nrlines_ );
    ASSERT_EQ( hs.nrTrcs(), tc.nrtrcs_ );
    TypeSet<Coord> pts;
    TypeSet<float> vals;
    makeSamples( tc, hs, pts, vals );
    ASSERT_FALSE( pts.isEmpty() );

    orvIDWConvolution conv( hs );
    ASSERT_TRUE( conv.compute(pts,vals,4) );
    int nraccepted = 0;
    double maxerr = 0.;
    for ( int li=0; li<tc.nrlines_; li++ )
	for ( int ti=0; ti<tc.nrtrcs_; ti++ )
	{
	    const BinID node = hs.atIndex( li, ti );
	    long double sumw = 0., sumwv = 0.;
	    for ( int ip=0; ip<pts.size(); ip++ )
	    {
		const long double dx = pts[ip].x - node.inl();
		const long double dy = pts[ip].y - node.crl();
		const long double w = 1.L / (dx*dx + dy*dy + 0.001L);
		sumw += w;
		sumwv += w * vals[ip];
	    }
	    const double exact = double( sumwv / sumw );
	    double val = 0.;
	    if ( !conv.value(li,ti,val) )
		continue;
	    nraccepted++;
	    const double err = std::fabs(val-exact) /
			       std::max( 1., std::fabs(exact) );
	    maxerr = std::max( maxerr, err );
	    ASSERT_LE( err, cTolerance ) << "node " << li << "/" << ti
		<< ": " << val << " in place of " << exact;
	}
    const int nrnodes = tc.nrlines_ * tc.nrtrcs_;
    EXPECT_GE( nraccepted, tc.minaccepted_ * nrnodes )
	<< nraccepted << " of " << nrnodes << ", largest error " << maxerr;
}

INSTANTIATE_TEST_SUITE_P( Cases, IDWConvolution,
    ::testing::ValuesIn(sConvCases),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


TEST( IDWConvolution, RefusesSamplesOffTheNodesOrOutOfOrder )
{
    const TrcKeySampling hs( BinID(10,20), BinID(40,60), BinID(2,1) );
    TypeSet<Coord> pts;
    TypeSet<float> vals;
    pts += Coord( 12, 30 ); vals += 1.f;
    pts += Coord( 14, 25 ); vals += 2.f;
    EXPECT_TRUE( orvIDWConvolution(hs).compute(pts,vals,2) );
    TypeSet<Coord> offnode( pts ), unordered( pts ), outside( pts );
    offnode[1] = Coord( 13, 25 );	// between the grid's inlines
    EXPECT_FALSE( orvIDWConvolution(hs).compute(offnode,vals,2) );
    std::swap( unordered[0], unordered[1] );
    EXPECT_FALSE( orvIDWConvolution(hs).compute(unordered,vals,2) );
    outside[1] = Coord( 14, 61 );
    EXPECT_FALSE( orvIDWConvolution(hs).compute(outside,vals,2) );
    EXPECT_FALSE( orvIDWConvolution(hs).compute(TypeSet<Coord>(),
						TypeSet<float>(),2) );
}


// --- the gridder ---------------------------------------------------------

namespace
{

// The double grid of an IDW global run summed as asked: 2D-line samples
// between the nodes and a few on nodes, on a grid of inline step 2
std::vector<double> globalGrid( orvIDWGridder2D::GlobalSum sum, bool fault )
{
    const TrcKeySampling hs( BinID(100,200), BinID(180,250), BinID(2,1) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
	gridtest::makePar(orvGridder2D::MethodNames[2],hs) );
    std::vector<double> res;
    auto* idw = dynamic_cast<orvIDWGridder2D*>( gdr.ptr() );
    if ( !idw ) return res;
    idw->setGlobalSum( sum );
    if ( fault )
    {
	auto* poly = new ODPolygon<double>;
	poly->add( Coord(129.,195.) );
	poly->add( Coord(141.,222.5) );
	poly->add( Coord(161.,255.) );
	poly->setClosed( false );
	gdr->addFaultPolygon( poly );
    }
    for ( int is=0; is<300; is++ )
    {
	const double x = 104. + is*0.23, y = 246. - is*0.15;
	gdr->setPoint( Coord(x,y), float(1500. + 0.5*x - 0.3*y) );
    }
    for ( int ip=0; ip<20; ip++ )
	gdr->setPoint( Coord(100.+4*ip,200.+2*ip), float(1400.+3*ip) );
    return gridtest::runForDoubleGrid( *gdr );
}

}


TEST( IDWConvolution, GridderGivesTheDirectSumsGrid )
{
    gridtest::setSurvey( StepInterval<int>(90,200,1),
			 StepInterval<int>(190,260,1), 25., 25. );
    const std::vector<double> direct =
			globalGrid( orvIDWGridder2D::DirectSum, false );
    const std::vector<double> byconv =
			globalGrid( orvIDWGridder2D::Convolution, false );
    ASSERT_EQ( direct.size(), size_t(41*51) );
    ASSERT_EQ( byconv.size(), direct.size() );
    int nrdiffer = 0;
    for ( size_t idx=0; idx<direct.size(); idx++ )
    {
	ASSERT_FALSE( mIsUdf(direct[idx]) );
	EXPECT_NEAR( byconv[idx], direct[idx],
		     cTolerance*std::max(1.,std::fabs(direct[idx])) )
	    << "node " << idx;
	nrdiffer += std::memcmp( &byconv[idx], &direct[idx],
				 sizeof(double) ) != 0;
    }
    // Rounding apart: the convolution did the sums
    EXPECT_GT( nrdiffer, 0 );

    // Across a fault the sums go node by node, whatever was asked
    const std::vector<double> faultdirect =
			globalGrid( orvIDWGridder2D::DirectSum, true );
    const std::vector<double> faultconv =
			globalGrid( orvIDWGridder2D::Convolution, true );
    ASSERT_EQ( faultdirect.size(), direct.size() );
    ASSERT_EQ( faultconv.size(), direct.size() );
    EXPECT_EQ( std::memcmp(faultdirect.data(),faultconv.data(),
			   sizeof(double)*direct.size()), 0 );
    EXPECT_NE( std::memcmp(faultdirect.data(),direct.data(),
			   sizeof(double)*direct.size()), 0 );
}
