// The stencil search over binned samples against the k-d tree: the same
// samples in the same order at every node (grid borders, ties in distance,
// grid steps), and the inverse-distance gridder giving the same bits with
// any search or the choice.

#include "gridtestutil.h"
#include "kdtree2d.h"
#include "latticesearch.h"
#include "ptrman.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace
{

struct StencilCase
{
    const char*	name_;
    int		inlstep_, crlstep_;
    double	r2_;
};

// r2 25 and 29: samples exactly at the radius are out in both; many ties
// on the lattice. A stencil wider than the grid on the last.
const StencilCase sStencilCases[] =
{
    { "Step1R7_5", 1, 1, 56.25 },
    { "Step1R5OnNodes", 1, 1, 25. },
    { "InlStep2", 2, 1, 29. },
    { "CrlStep3", 1, 3, 50. },
    { "WiderThanGrid", 1, 1, 900. },
};

class StencilSearch : public ::testing::TestWithParam<StencilCase> {};

// Nodes of hs in node order: a dense block, the four corners and a sparse
// rest.
TypeSet<Coord> someNodes( const TrcKeySampling& hs, unsigned seed )
{
    std::mt19937 rng( seed );
    std::uniform_real_distribution<double> u( 0., 1. );
    TypeSet<Coord> pts;
    const int nrl = hs.nrLines(), nrt = hs.nrTrcs();
    for ( int li=0; li<nrl; li++ )
	for ( int ti=0; ti<nrt; ti++ )
	{
	    const bool corner = (li == 0 || li == nrl-1) &&
				(ti == 0 || ti == nrt-1);
	    const bool dense = li >= 3 && li < 12 && ti >= 4 && ti < 15;
	    if ( corner || u(rng) < (dense ? 0.8 : 0.08) )
	    {
		const BinID b = hs.atIndex( li, ti );
		pts += Coord( b.inl(), b.crl() );
	    }
	}
    return pts;
}

}


TEST_P( StencilSearch, VisitsWhatTheTreeFindsInItsOrder )
{
    const StencilCase& tc = GetParam();
    const TrcKeySampling hs( BinID(100,200),
	BinID(100+30*tc.inlstep_,200+24*tc.crlstep_),
	BinID(tc.inlstep_,tc.crlstep_) );
    const TypeSet<Coord> pts = someNodes( hs, 17 );
    orvLatticeSearch lattice( hs, pts, tc.r2_ );
    ASSERT_TRUE( lattice.isOK() );
    lattice.addSamples( hs, pts );
    const orvkd::KdTree2D<TypeSet<Coord> > tree( pts );

    std::vector<orvkd::KdTree2D<TypeSet<Coord> >::Found> fromtree;
    std::vector<std::pair<int,double> > fromstencil;
    int nrties = 0;
    for ( int li=0; li<hs.nrLines(); li++ )
	for ( int ti=0; ti<hs.nrTrcs(); ti++ )
	{
	    const BinID b = hs.atIndex( li, ti );
	    tree.radiusSearch( b.inl(), b.crl(), tc.r2_, fromtree );
	    fromstencil.clear();
	    lattice.forEachWithin( li, ti, [&]( int idx, int ioff )
	    {
		fromstencil.emplace_back( idx, lattice.d2(ioff) );
		return true;
	    } );
	    ASSERT_EQ( fromstencil.size(), fromtree.size() )
		<< "node " << li << "/" << ti;
	    for ( size_t idx=0; idx<fromtree.size(); idx++ )
	    {
		ASSERT_EQ( fromstencil[idx].first, int(fromtree[idx].first) )
		    << "node " << li << "/" << ti << " sample " << idx;
		ASSERT_EQ( fromstencil[idx].second, fromtree[idx].second );
		if ( idx > 0 && fromtree[idx].second == fromtree[idx-1].second )
		    nrties++;
	    }

	    // Stopping early gives the start of the same order
	    size_t nrtaken = 0;
	    lattice.forEachWithin( li, ti, [&]( int idx, int )
	    {
		EXPECT_EQ( idx, int(fromtree[nrtaken].first) );
		return ++nrtaken < 3;
	    } );
	    EXPECT_EQ( nrtaken, std::min(size_t(3),fromtree.size()) );
	}
    EXPECT_GT( nrties, 100 );

    // Sample by sample, over all lines or a band of them: every node meets
    // the same samples in the same order
    lattice.addSampleLines( hs, pts );
    const int nrl = hs.nrLines(), nrt = hs.nrTrcs();
    for ( const auto& band : { std::make_pair(0,nrl), std::make_pair(3,9) } )
    {
	std::vector<std::vector<std::pair<int,double> > > bynode(
						size_t(nrl)*nrt );
	lattice.forEachInLines( band.first, band.second,
	    [&]( int li, int ti, int idx, int ioff )
	    {
		ASSERT_GE( li, band.first );
		ASSERT_LT( li, band.second );
		bynode[ size_t(li)*nrt+ti ].emplace_back( idx,
							  lattice.d2(ioff) );
	    } );
	for ( int li=band.first; li<band.second; li++ )
	    for ( int ti=0; ti<nrt; ti++ )
	    {
		fromstencil.clear();
		lattice.forEachWithin( li, ti, [&]( int idx, int ioff )
		{
		    fromstencil.emplace_back( idx, lattice.d2(ioff) );
		    return true;
		} );
		ASSERT_EQ( bynode[size_t(li)*nrt+ti], fromstencil )
		    << "node " << li << "/" << ti;
	    }
    }
}

INSTANTIATE_TEST_SUITE_P( Cases, StencilSearch,
    ::testing::ValuesIn(sStencilCases),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


TEST( StencilSearch, OffNodeSamplesOrTooLargeAStencilAreNotOK )
{
    const TrcKeySampling hs( BinID(100,200), BinID(160,260), BinID(2,2) );
    TypeSet<Coord> pts;
    pts += Coord( 102, 204 );
    EXPECT_TRUE( orvLatticeSearch(hs,pts,30.).isOK() );
    pts += Coord( 103, 204 );	// between the grid's inlines
    EXPECT_FALSE( orvLatticeSearch(hs,pts,30.).isOK() );
    pts.erase();
    pts += Coord( 102.5, 204 );
    EXPECT_FALSE( orvLatticeSearch(hs,pts,30.).isOK() );
    pts.erase();
    pts += Coord( 102, 204 );
    const TrcKeySampling big( BinID(1,1), BinID(1001,1001), BinID(1,1) );
    EXPECT_FALSE( orvLatticeSearch(big,pts,1e6).isOK() );
    EXPECT_FALSE( orvLatticeSearch(hs,pts,0.).isOK() );
}


// --- the gridder ---------------------------------------------------------

namespace
{

struct SearchCase
{
    const char*	name_;
    int		inlstep_;	// of the grid; the survey's is 1
    float	radius_;	// XY units, 25 m bins
    int		maxpts_;
    bool	fault_;
};

const SearchCase sSearchCases[] =
{
    { "Radius", 1, 130.f, mUdf(int), false },
    { "RadiusCapped", 1, 130.f, 5, false },
    { "RadiusFault", 1, 130.f, mUdf(int), true },
    { "RadiusCappedFault", 1, 130.f, 4, true },
    { "InlStep2Capped", 2, 160.f, 3, false },
    { "InlStep2Fault", 2, 160.f, mUdf(int), true },
};

class StencilGridding : public ::testing::TestWithParam<SearchCase> {};

// The double grid of an IDW local run with the given node search.
std::vector<double> idwGrid( const SearchCase& tc,
			     orvIDWGridder2D::NodeSearch search,
			     bool& stencilok )
{
    const TrcKeySampling hs( BinID(100,200),
			     BinID(100+40*tc.inlstep_,236), BinID(tc.inlstep_,1) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
	gridtest::makePar(orvGridder2D::MethodNames[2],hs,orvGridder2D::Range,
			  tc.radius_,tc.maxpts_) );
    std::vector<double> res;
    auto* idw = dynamic_cast<orvIDWGridder2D*>( gdr.ptr() );
    if ( !idw ) return res;
    idw->setNodeSearch( search );
    if ( tc.fault_ )
    {
	auto* fault = new ODPolygon<double>;
	fault->add( Coord(100.+14.5*tc.inlstep_,195.) );
	fault->add( Coord(100.+20.5*tc.inlstep_,222.5) );
	fault->add( Coord(100.+30.5*tc.inlstep_,240.) );
	fault->setClosed( false );	// a fault line: it cuts, masks nothing
	gdr->addFaultPolygon( fault );
    }
    // A dense corner, a line of samples between the nodes and a sparse
    // rest: the choice node by node uses both searches
    std::mt19937 rng( 23 );
    std::uniform_real_distribution<double> u( 0., 1. );
    auto val = [&]( double x, double y )
    { return float( 1500. + 0.5*x - 0.3*y + 4.*u(rng) ); };
    for ( int li=0; li<=40; li++ )
	for ( int ti=0; ti<=36; ti++ )
	{
	    const double x = 100. + li*tc.inlstep_, y = 200. + ti;
	    if ( (li < 10 && ti < 12) || u(rng) < 0.03 )
		gdr->setPoint( Coord(x,y), val(x,y) );
	}
    for ( int is=0; is<200; is++ )
    {
	const double x = 100. + (5. + is*0.17)*tc.inlstep_;
	const double y = 230. - is*0.13;
	gdr->setPoint( Coord(x,y), val(x,y) );
    }
    res = gridtest::runForDoubleGrid( *gdr );
    stencilok = orvLatticeSearch( hs, gdr->points(),
				  gdr->gridRadius2() ).isOK();
    return res;
}

}


TEST_P( StencilGridding, SameBitsWithTheTreeTheStencilOrTheCheaper )
{
    const SearchCase& tc = GetParam();
    gridtest::setSurvey( StepInterval<int>(90,200,1),
			 StepInterval<int>(190,250,1), 25., 25. );
    bool stencilok = false;
    const std::vector<double> bytree =
	idwGrid( tc, orvIDWGridder2D::TreeSearch, stencilok );
    const std::vector<double> bystencil =
	idwGrid( tc, orvIDWGridder2D::StencilSearch, stencilok );
    ASSERT_TRUE( stencilok );
    const std::vector<double> bychoice =
	idwGrid( tc, orvIDWGridder2D::AutoSearch, stencilok );
    const std::vector<double> bywalk =
	idwGrid( tc, orvIDWGridder2D::SampleWalk, stencilok );
    ASSERT_EQ( bytree.size(), size_t(41*37) );
    ASSERT_EQ( bystencil.size(), bytree.size() );
    ASSERT_EQ( bychoice.size(), bytree.size() );
    ASSERT_EQ( bywalk.size(), bytree.size() );
    int nrdefined = 0, nrudf = 0;
    for ( size_t idx=0; idx<bytree.size(); idx++ )
    {
	EXPECT_EQ( std::memcmp(&bytree[idx],&bystencil[idx],sizeof(double)), 0 )
	    << "node " << idx << ": " << bytree[idx] << " " << bystencil[idx];
	EXPECT_EQ( std::memcmp(&bytree[idx],&bychoice[idx],sizeof(double)), 0 )
	    << "node " << idx;
	EXPECT_EQ( std::memcmp(&bytree[idx],&bywalk[idx],sizeof(double)), 0 )
	    << "node " << idx << ": " << bytree[idx] << " " << bywalk[idx];
	if ( mIsUdf(bytree[idx]) ) nrudf++; else nrdefined++;
    }
    EXPECT_GT( nrdefined, 41*37/2 );
    EXPECT_GT( nrudf, 0 );	// holes beyond the radius
}

INSTANTIATE_TEST_SUITE_P( Cases, StencilGridding,
    ::testing::ValuesIn(sSearchCases),
    []( const auto& info ) { return std::string( info.param.name_ ); } );
