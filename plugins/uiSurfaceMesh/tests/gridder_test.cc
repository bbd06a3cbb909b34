// Gridder family: factory, run parameters, grid area, geometry tests,
// binning, the methods against references, faults, degenerate input and
// cancellation.

#include "gridtestutil.h"
#include "errmsg.h"
#include "numtext.h"
#include "survinfo.h"
#include "mba2d.h"
#include "ptrman.h"
#include "task.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

namespace
{

// Opens the protected state of a gridder to the checks.
template <class G>
struct Probe : public G
{
    using G::geomids_;
    using G::faultids_;
    using G::hs_;
};

// The position in MethodNames is what ties a name to its method here, and the parameter tables
// further down use the bare indices 0 to 3 as well. CreatesByExactName checks all four against
// their classes, so a reordering of that array shows up there first.
const char* sLTPS = orvGridder2D::MethodNames[0];
const char* sMBA = orvGridder2D::MethodNames[1];
const char* sIDW = orvGridder2D::MethodNames[2];
const char* sNRN = orvGridder2D::MethodNames[3];

// Both ends count: 140-100+1 = 41 inlines by 230-200+1 = 31 crosslines, 1271 nodes.
TrcKeySampling grid4131()
{ return TrcKeySampling( BinID(100,200), BinID(140,230), BinID(1,1) ); }

// The survey is global state and some tests set another one, so a test that depends on these bins
// has to call this itself, before it makes its gridder. With 25 m both ways, a radius in metres
// divided by 25 is the radius in grid units.
void setSurvey4131()
{
    gridtest::setSurvey( StepInterval<int>(100,140,1),
			 StepInterval<int>(200,230,1), 25., 25. );
}

// Has no "GridDef" block on purpose: usePar must refuse it.
IOPar inputOnly()
{
    IOPar par;
    par.set( "Input.Version", "7.0.0" );
    par.set( "Input.ContourPolyNr", 0 );
    return par;
}

}


// --- factory and parameters ----------------------------------------------

TEST( Gridder2DFactory, CreatesByExactName )
{
    // Has to exist before the calls whose messages it is asked about.
    OD::LogRecorder log;
    PtrMan<orvGridder2D> nrn = orvGridder2D::create( "Nearest Neighbour" );
    EXPECT_NE( dynamic_cast<orvNRNGridder2D*>(nrn.ptr()), nullptr );
    PtrMan<orvGridder2D> ltps = orvGridder2D::create( sLTPS );
    EXPECT_NE( dynamic_cast<orvLTPSGridder2D*>(ltps.ptr()), nullptr );
    PtrMan<orvGridder2D> mba = orvGridder2D::create( sMBA );
    EXPECT_NE( dynamic_cast<orvMBAGridder2D*>(mba.ptr()), nullptr );
    PtrMan<orvGridder2D> idw = orvGridder2D::create( sIDW );
    EXPECT_NE( dynamic_cast<orvIDWGridder2D*>(idw.ptr()), nullptr );
    // Checked before the bad names are tried, so that the errors found below can only come from
    // those.
    EXPECT_FALSE( log.hasError("unrecognised") );

    // The match is case-sensitive: a known name in lower case gives null and a logged error, not a
    // fallback method.
    EXPECT_EQ( orvGridder2D::create("nearest neighbour"), nullptr );
    EXPECT_TRUE( log.hasError("orvGridder2D::create - unrecognised method name") );
    EXPECT_TRUE( orvGridder2D::canHandleFaultPolygons(sMBA) );
    EXPECT_FALSE( orvGridder2D::canHandleFaultPolygons("Kriging") );
    EXPECT_TRUE( log.hasError("orvGridder2D::canHandleFaultPolygons - "
			      "unrecognised method name") );
}


// One parameter set grows step by step and the same gridder reads it again each time, so each
// expectation rests on the keys set before it.
TEST( Gridder2DPar, BlocksAndIndexedKeys )
{
    setSurvey4131();
    OD::LogRecorder log;
    // The lists of line and fault IDs and the grid are protected, hence the Probe.
    Probe<orvIDWGridder2D> gdr;

    EXPECT_FALSE( gdr.usePar(inputOnly()) );	// no "GridDef"

    IOPar par = gridtest::makePar( sIDW, grid4131() );
    par.set( "GridDef.FaultPolyNr", 2 );
    par.set( "GridDef.FaultPolyID.0", MultiID(100050,3) );
    // Two fault polygons are announced but only ID 0 is there. That is an error, unlike a missing
    // line ID, which just ends the list.
    EXPECT_FALSE( gdr.usePar(par) );
    par.set( "GridDef.FaultPolyID.1", MultiID(100050,4) );
    EXPECT_TRUE( gdr.usePar(par) );
    EXPECT_EQ( gdr.faultids_.size(), 2 );

    par.set( "Input.2DHorizonID", MultiID(100010,7) );
    par.set( "Input.2DLineIDNr", 2 );
    par.set( "Input.2DLineID.0", 3 );
    // Two lines are announced and one is given: accepted, with the one line that was found.
    EXPECT_TRUE( gdr.usePar(par) );
    ASSERT_EQ( gdr.geomids_.size(), 1 );
    EXPECT_EQ( gdr.geomids_[0].asInt(), 3 );

    // A count far beyond the keys present ends at the keys
    par.set( "Input.2DLineIDNr", 2000000000 );
    EXPECT_TRUE( gdr.usePar(par) );
    // Still one line after a further usePar on the same object: the list is replaced on each call,
    // not appended to.
    EXPECT_EQ( gdr.geomids_.size(), 1 );
    EXPECT_EQ( gdr.hs_, grid4131() );

    // Contour polylines follow the strict rule of the fault polygons: a count of 1 without an ID 0
    // is refused.
    par.set( "Input.ContourPolyNr", 1 );
    EXPECT_FALSE( gdr.usePar(par) );
}


// mUdf in either number means that the limit is not set.
struct VariantCase { float radius_; int maxpts_; orvIDWGridder2D::Variant var_; };

class IDWVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P( IDWVariant, ChosenByRadiusAndMaxPoints )
{
    setSurvey4131();
    const VariantCase& tc = GetParam();
    orvIDWGridder2D gdr;
    ASSERT_TRUE( gdr.usePar(gridtest::makePar(sIDW,grid4131(),
				orvGridder2D::Range,tc.radius_,tc.maxpts_)) );
    // Only whether each limit is defined is compared here; the choice of variant depends on that
    // and not on the size of the numbers.
    EXPECT_EQ( mIsUdf(gdr.searchRadius()), mIsUdf(tc.radius_) );
    EXPECT_EQ( mIsUdf(gdr.maxPoints()), mIsUdf(tc.maxpts_) );
    EXPECT_EQ( gdr.variant(), tc.var_ );
}

// All four combinations of set and unset. A radius always gives Local, with or without a point
// limit; a point limit alone gives KNN; neither gives Global.
INSTANTIATE_TEST_SUITE_P( Table, IDWVariant, ::testing::Values(
    VariantCase{ mUdf(float), mUdf(int), orvIDWGridder2D::Global },
    VariantCase{ mUdf(float), 50, orvIDWGridder2D::KNN },
    VariantCase{ 8000.f, mUdf(int), orvIDWGridder2D::Local },
    VariantCase{ 8000.f, 50, orvIDWGridder2D::Local } ) );


// --- grid area and geometry ------------------------------------------------

TEST( Gridder2DArea, BoundingBoxSnapsOntoTheStepGrid )
{
    gridtest::setSurvey( StepInterval<int>(1,400,1),
			 StepInterval<int>(1,400,1) );
    orvNRNGridder2D gdr;
    ASSERT_TRUE( gdr.usePar(gridtest::makePar(sNRN,
	TrcKeySampling(BinID(1,1),BinID(400,400),BinID(4,4)),
	orvGridder2D::BoundingBox)) );
    // The minimum is rounded down to whole numbers, 101.4 to 101 and 210.7 to 210, and the steps
    // are counted from there, not from the survey start: 210 is not 1 plus a multiple of 4. The
    // stop is the first step at or past the maximum: (148.2-101)/4 = 11.8 gives 12 steps, while
    // (230-210)/4 is exactly 5 and gets no extra one.
    gdr.setPoint( Coord(101.4,210.7), 1.f );
    gdr.setPoint( Coord(148.2,230.), 2.f );
    ASSERT_TRUE( gdr.setGridArea() );
    const TrcKeySampling hs = gdr.getTrcKeySampling();
    EXPECT_EQ( hs.start_, BinID(101,210) );
    EXPECT_EQ( hs.stop_, BinID(149,230) );	// 101 + 12*4, 210 + 5*4
    EXPECT_EQ( hs.step_, BinID(4,4) );
}


// One segment p1_ to p2_ against a set of polylines. closed_ applies to every polyline of the
// case, and crosses_ is the expected answer.
struct CrossCase
{
    const char*	name_;
    Coord	p1_, p2_;
    std::vector<std::vector<Coord> > polys_;
    bool	closed_;
    bool	crosses_;
};

class CrossesFault : public ::testing::TestWithParam<CrossCase> {};

TEST_P( CrossesFault, SegmentAgainstEveryEdge )
{
    const CrossCase& tc = GetParam();
    orvIDWGridder2D gdr;
    for ( const auto& pts : tc.polys_ )
    {
	// Handed over as a raw pointer and not deleted in the test.
	auto* poly = new ODPolygon<double>;
	for ( const Coord& c : pts ) poly->add( c );
	poly->setClosed( tc.closed_ );
	gdr.addFaultPolygon( poly );
    }
    EXPECT_EQ( gdr.crossesFault(tc.p1_,tc.p2_), tc.crosses_ );
    // The answer may not depend on the direction of the segment, since a sample and a node can be
    // passed either way round.
    EXPECT_EQ( gdr.crossesFault(tc.p2_,tc.p1_), tc.crosses_ );
}

// Touching counts as crossing, so a segment that ends on a fault is blocked. In
// ClosingEdgeOfOpenPolyline the segment meets the line y = x at (2/3,2/3), which lies on the
// implied edge only. In FarThenCrossing the first polyline is on the same infinite line as the
// segment but far away, and the second crosses at (1,1): the search must neither take the first
// for a hit nor stop after it.
INSTANTIATE_TEST_SUITE_P( Table, CrossesFault, ::testing::Values(
    CrossCase{ "Proper", Coord(0,0), Coord(2,2),
	       {{Coord(0,2),Coord(2,0)}}, false, true },
    CrossCase{ "TouchesAtEnd", Coord(0,0), Coord(1,1),
	       {{Coord(1,1),Coord(3,0)}}, false, true },
    CrossCase{ "Parallel", Coord(0,0), Coord(2,0),
	       {{Coord(0,1),Coord(2,1)}}, false, false },
    CrossCase{ "Misses", Coord(0,0), Coord(1,0),
	       {{Coord(2,-1),Coord(2,1)}}, false, false },
    // The open polyline (0,0)-(4,0)-(4,4) still blocks along (4,4)-(0,0)
    CrossCase{ "ClosingEdgeOfOpenPolyline", Coord(0,1), Coord(1,0.5),
	       {{Coord(0,0),Coord(4,0),Coord(4,4)}}, false, true },
    CrossCase{ "FarThenCrossing", Coord(0,0), Coord(2,2),
	       {{Coord(50,50),Coord(60,60)},{Coord(0,2),Coord(2,0)}},
	       true, true } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


// The two kinds of polygon treat their border in opposite ways. The same square serves as crop and
// as fault polygon, so the point (10,5) on its right edge is inside the one and outside the other.
TEST( Gridder2DGeometry, BordersOfCropAndFaultPolygons )
{
    orvIDWGridder2D gdr;
    ODPolygon<double> crop;
    crop.add( Coord(0,0) ); crop.add( Coord(10,0) );
    crop.add( Coord(10,10) ); crop.add( Coord(0,10) );
    gdr.setCropPolygon( crop );
    EXPECT_TRUE( gdr.isInside(Coord(10,5)) );	// border is inside
    EXPECT_TRUE( gdr.isInside(Coord(5,5)) );
    EXPECT_FALSE( gdr.isInside(Coord(10.001,5)) );

    auto* fault = new ODPolygon<double>( crop.data() );
    fault->setClosed( true );
    gdr.addFaultPolygon( fault );
    EXPECT_FALSE( gdr.insideFaultPolygon(Coord(10,5)) );  // border: outside
    EXPECT_TRUE( gdr.insideFaultPolygon(Coord(5,5)) );
    // Changed after the polygon was added, and the answer changes with it: the gridder works on
    // this very object and not on a copy, so it must stay alive as long as the gridder uses it.
    fault->setClosed( false );
    EXPECT_FALSE( gdr.insideFaultPolygon(Coord(5,5)) );	// open: contains nothing
}


// --- binning and nearest neighbour -------------------------------------

TEST( Gridder2DBinning, MatchesTheNumpyRule )
{
    setSurvey4131();
    // Unequal steps, 2 by 3, give 21 by 11 nodes and would reveal a mix-up of the two directions.
    const TrcKeySampling hs( BinID(100,200), BinID(140,230), BinID(2,3) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
				gridtest::makePar(sNRN,hs) );
    ASSERT_TRUE( gdr );
    std::mt19937 rng( 17 );
    // The ranges reach one number past the grid on each side, so that samples outside it can occur
    // too.
    std::uniform_real_distribution<double> inl( 99., 141. ), crl( 199., 231. );
    // Start, stop and step of the inlines, then of the crosslines; this must describe the same
    // grid as hs.
    std::string input = "100 140 2 200 230 3\n";
    for ( int idx=0; idx<60; idx++ )
    {
	Coord p( inl(rng), crl(rng) );
	if ( idx < 6 ) p = Coord( 100+4*idx, 203 );	// some on nodes
	// Rounded to float before it goes to both sides, so that the script and the gridder start from
	// the same value.
	const float v = float( 1000. + 10.*std::sin(p.x/5.) + p.y );
	gdr->setPoint( p, v );
	input += gridtest::numText(p.x) + " " + gridtest::numText(p.y) + " " +
		 gridtest::numText(v) + "\n";
    }
    // A sample of value 0 on a node keeps 0: it is not a hole
    gdr->setPoint( Coord(140,230), 0.f );
    input += "140 230 0\n";

    ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
    ASSERT_TRUE( gdr->executeGridding(nullptr) );
    std::string output, err;
    ASSERT_TRUE( gridtest::runOracle("grid_binning_oracle.py",input,output,
				     err) ) << err;
    const std::vector<double> ref = gridtest::numbers( output );
    // The script prints inline, crossline and value for the nodes that got a value; more than 40
    // of the 231 nodes are required, so that the comparison means something.
    ASSERT_GT( ref.size(), size_t(3*40) );
    // Collects the nodes the script filled, so that the last loop can require all others to be
    // undefined. Without it a gridder that fills too many nodes would pass.
    std::set<od_int64> reached;
    for ( size_t idx=0; idx<ref.size(); idx+=3 )
    {
	const BinID b( int(ref[idx]), int(ref[idx+1]) );
	reached.insert( hs.globalIdx(b) );
	const float val = gdr->getGrid()->get( hs.lineIdx(b.inl()),
					       hs.trcIdx(b.crl()) );
	// The tolerance is relative because the grid holds floats. A reference of 0 leaves no
	// tolerance at all.
	EXPECT_NEAR( val, ref[idx+2], 2e-6*std::fabs(ref[idx+2]) )
	    << b.inl() << "/" << b.crl();
    }
    // The last line and trace are node 140/230, where the sample of value 0 was set.
    EXPECT_EQ( gdr->getGrid()->get(hs.nrLines()-1,hs.nrTrcs()-1), 0.f );
    for ( od_int64 gidx=0; gidx<hs.totalNr(); gidx++ )
    {
	if ( !reached.count(gidx) )
	    { EXPECT_TRUE( mIsUdf(gdr->getGrid()->getData()[gidx]) ) << gidx; }
    }
}


// --- multilevel B-spline ---------------------------------------------------

TEST( MBAGridder2D, ConstantStaysAndMaskedNodesStayUndefined )
{
    setSurvey4131();
    // The first pass grids the whole area. The second has samples up to inline 120 only and a crop
    // polygon that ends there.
    for ( int withcrop=0; withcrop<2; withcrop++ )
    {
	PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
				gridtest::makePar(sMBA,grid4131()) );
	ASSERT_TRUE( gdr );
	// Samples on every node, leaving one node in four to fill: the
	// method reproduces data at its points, not a constant between them
	for ( int inl=100; inl<=140; inl++ )
	    for ( int crl=200; crl<=230; crl++ )
		if ( (!withcrop || inl <= 120) && (inl%2 || crl%2) )
		    gdr->setPoint( Coord(inl,crl), 1234.5f );
	if ( withcrop )
	{
	    ODPolygon<double> crop;
	    crop.add( Coord(100,200) ); crop.add( Coord(120,200) );
	    crop.add( Coord(120,230) ); crop.add( Coord(100,230) );
	    gdr->setCropPolygon( crop );
	}
	ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
	ASSERT_TRUE( gdr->executeGridding(nullptr) );
	const TrcKeySampling hs = gdr->getTrcKeySampling();
	for ( int li=0; li<hs.nrLines(); li++ )
	    for ( int ti=0; ti<hs.nrTrcs(); ti++ )
	    {
		const float val = gdr->getGrid()->get( li, ti );
		// Inline 120 is on the crop border, which counts as inside, so only nodes beyond it must
		// be undefined.
		if ( withcrop && hs.atIndex(li,ti).inl() > 120 )
		    { EXPECT_TRUE( mIsUdf(val) ) << li << "/" << ti; }
		else if ( hs.atIndex(li,ti).inl()%2 || hs.atIndex(li,ti).crl()%2 )
		    { EXPECT_NEAR( val, 1234.5, 1234.5e-6 ) << li << "/" << ti; }
		else
		    { EXPECT_TRUE( std::isfinite(val) && !mIsUdf(val) ); }
	    }
    }
}


TEST( MBAGridder2D, SingleInlineGridKeepsTheData )
{
    setSurvey4131();
    // Start and stop inline are equal, so the grid has no extent in that direction, where a
    // division by the width would fail.
    const TrcKeySampling hs( BinID(120,200), BinID(120,230), BinID(1,1) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
				gridtest::makePar(sMBA,hs) );
    ASSERT_TRUE( gdr );
    for ( int crl=200; crl<=230; crl+=2 )
	gdr->setPoint( Coord(120,crl), float(500 + 2*crl) );
    // The check below allows about 1e-5 on values from 900 to 960, less than the spacing of floats
    // there (about 6e-5), so it reads the double grid.
    gdr->keepDoubleGrid( true );
    ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
    ASSERT_TRUE( gdr->executeGridding(nullptr) );
    ASSERT_EQ( gdr->getTrcKeySampling().nrLines(), 1 );
    // A zero-width grid: the data are reproduced at their nodes, the nodes
    // between them are defined
    for ( int crl=200; crl<=230; crl++ )
    {
	const double val = gdr->getDoubleGrid()->get( 0, crl-200 );
	if ( crl % 2 == 0 )
	    { EXPECT_NEAR( val, 500. + 2.*crl, 1e-8*val ) << crl; }
	else
	    { EXPECT_TRUE( std::isfinite(val) && !mIsUdf(val) ) << crl; }
    }
}


// --- local thin-plate spline -----------------------------------------------

TEST( LTPSGridder2D, KernelClosedForm )
{
    // The kernel is 1 + t*(ln t - 1) for t below 1. For t = 1e-4, ln t is -9.21034, so the value
    // is 1 - 0.00102103 = 0.998979, which the next check states as a plain number, independent of
    // the formula.
    EXPECT_NEAR( orvLTPSGridder2D::kernel(1e-4),
		 1. + 1e-4*(std::log(1e-4)-1.), 1e-15 );
    EXPECT_NEAR( orvLTPSGridder2D::kernel(1e-4), 0.998979, 1e-6 );
    EXPECT_EQ( orvLTPSGridder2D::kernel(1.), 0. );
    // The formula reaches 0 at t = 1 and would rise again after it, so the kernel has to be cut
    // off there for distant samples to have no influence.
    EXPECT_EQ( orvLTPSGridder2D::kernel(1.0001), 0. );
}


TEST( LTPSGridder2D, RefinementMatchesNumpy )
{
    setSurvey4131();
    const TrcKeySampling hs = grid4131();
    // r = 150 m on 25 m bins: R = 6 grid units; 3 points per sector
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
		gridtest::makePar(sLTPS,hs,orvGridder2D::Range,150.f,3) );
    ASSERT_TRUE( gdr );
    std::mt19937 rng( 99 );
    std::uniform_int_distribution<int> inl( 100, 140 ), crl( 200, 230 );
    std::set<std::pair<int,int> > used;
    std::vector<orvmba::Pt> coo;
    std::vector<double> vals;
    while ( coo.size() < 300 )
    {
	const int i = inl( rng ), c = crl( rng );
	// Leaves out inlines 131 to 140 with crosslines 200 to 209, a block of 100 nodes. Its far
	// corner is out of reach of the samples, which gives the nodes without refinement that are
	// counted at the end.
	if ( i > 130 && c < 210 ) continue;	// a corner without samples
	// At most one sample per node, and on the node itself, so that binning leaves the values as
	// they are and the script can be given the samples directly.
	if ( !used.insert({i,c}).second ) continue;
	const float z = float( 800. + 0.5*(i-100)*(i-100)/10. + 4.*std::sin(c/3.) );
	gdr->setPoint( Coord(i,c), z );
	coo.push_back( {double(i),double(c)} );
	vals.push_back( z );
    }
    gdr->keepDoubleGrid( true );
    ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
    ASSERT_TRUE( gdr->executeGridding(nullptr) ) << gdr->errMsg().getFullString();

    // The trend is the separately checked kit on the binned (on-node) samples
    const orvmba::MBA2D trend( {100.,200.}, {140.,230.}, {2,2}, coo, vals, 8 );
    // The header for the script: the squared radius 6*6 = 36 in grid units and the points per
    // sector, then the number of samples and of nodes.
    std::string input = gridtest::numText(36.) + " 3\n" +
	std::to_string(coo.size()) + " " + std::to_string(hs.totalNr()) + "\n";
    for ( size_t idx=0; idx<coo.size(); idx++ )
    {
	// The script gets only what the trend leaves at the samples; the trend is added back to its
	// answer in the comparison.
	const float resid = float( vals[idx] - trend(coo[idx]) );
	input += gridtest::numText(coo[idx][0]) + " " +
		 gridtest::numText(coo[idx][1]) + " " +
		 gridtest::numText(resid) + "\n";
    }
    // The nodes go out in the order of their global index, and the answers are read back in that
    // same order without any node numbers, so the two loops must stay alike.
    for ( od_int64 gidx=0; gidx<hs.totalNr(); gidx++ )
    {
	const BinID b = hs.atIndex( gidx );
	input += std::to_string(b.inl()) + " " + std::to_string(b.crl()) + "\n";
    }
    std::string output, err;
    ASSERT_TRUE( gridtest::runOracle("grid_ltps_oracle.py",input,output,err) )
	<< err;
    std::istringstream strm( output );
    int nrrefined = 0, nrtrend = 0;
    for ( od_int64 gidx=0; gidx<hs.totalNr(); gidx++ )
    {
	// Read as text first, because a node without refinement is answered with the word "none" and
	// not with a number.
	std::string tok;
	ASSERT_TRUE( bool(strm >> tok) );
	const BinID b = hs.atIndex( gidx );
	// Rounded to float and widened again, as the exact comparison below requires: a trend kept in
	// full double precision would differ in the last digits.
	const double tr = double( float(trend({double(b.inl()),double(b.crl())})) );
	const double val = gdr->getDoubleGrid()->getData()[gidx];
	if ( tok == "none" )
	{
	    nrtrend++;
	    EXPECT_EQ( val, tr ) << b.inl() << "/" << b.crl();
	    continue;
	}
	nrrefined++;
	double ref = 0;
	ASSERT_TRUE( OD::parseNum(tok.c_str(),ref) );
	// A refined node is the trend plus the interpolated residual.
	EXPECT_NEAR( val, tr + ref, 1e-6 )
	    << b.inl() << "/" << b.crl();
    }
    // Both branches must have been taken, or one half of the test would have checked nothing.
    EXPECT_GT( nrrefined, int(hs.totalNr())/2 );
    EXPECT_GT( nrtrend, 0 );	// the empty corner keeps the trend
}


// --- radius conversion ---------------------------------------------------

TEST( Gridder2DRadius, CountsInlineNumbersNotSteps )
{
    // Inline step 2 with 12.5 m per inline number, 25 m per crossline:
    // r = 100 m is R = 2*100/(12.5+25) = 5.33 grid units
    gridtest::setSurvey( StepInterval<int>(100,140,2),
			 StepInterval<int>(200,230,1), 12.5, 25. );
    // The survey distance is per step, 2 * 12.5 = 25 m. Used for the radius it would give R = 4,
    // and inline 104, at distance 4, would no longer be within reach.
    EXPECT_NEAR( SI().inlDistance(), 25., 1e-9 );
    const TrcKeySampling hs( BinID(100,200), BinID(140,210), BinID(2,1) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
		gridtest::makePar(sIDW,hs,orvGridder2D::Range,100.f) );
    ASSERT_TRUE( gdr );
    gdr->setPoint( Coord(100,200), 7.f );
    ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
    ASSERT_TRUE( gdr->executeGridding(nullptr) );
    // R squared is 5.333 * 5.333 = 28.44. Inline 104 is at 4*4 = 16 and gets the only sample's
    // value; inline 106 is at 6*6 = 36 and stays undefined.
    EXPECT_NEAR( gdr->gridRadius2(), std::pow(200./37.5,2), 1e-5 );
    EXPECT_EQ( gdr->getGrid()->get(hs.lineIdx(104),0), 7.f );
    EXPECT_TRUE( mIsUdf(gdr->getGrid()->get(hs.lineIdx(106),0)) );
}


// --- faults ----------------------------------------------------------------

struct FaultCase { const char* name_; const char* method_; float r_; int m_; };

class FaultStep : public ::testing::TestWithParam<FaultCase> {};

// z = 100 west of inline 120.5, 200 east; a fault polyline along it.
// No node may take a value from the other side.
TEST_P( FaultStep, StaysSharp )
{
    setSurvey4131();
    const FaultCase& tc = GetParam();
    const TrcKeySampling hs = grid4131();
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
		gridtest::makePar(tc.method_,hs,orvGridder2D::Range,tc.r_,tc.m_) );
    ASSERT_TRUE( gdr );
    // 21 inlines by 11 crosslines, 231 samples on nodes, none of them on the fault.
    for ( int inl=100; inl<=140; inl+=2 )
	for ( int crl=200; crl<=230; crl+=3 )
	    gdr->setPoint( Coord(inl,crl), inl < 120.5 ? 100.f : 200.f );
    // Off-node samples next to the fault too: the binning must not cross
    gdr->setPoint( Coord(120.3,215.5), 100.f );
    // The cell of this sample has corners on inlines 120 and 121, and the fault runs between them:
    // only the corners on 121 may take its 200. The sample at 120.3 is the mirror case.
    gdr->setPoint( Coord(120.7,216.5), 200.f );
    auto* fault = new ODPolygon<double>;
    // Runs past the grid at both ends, so that every straight line from a node on one side to a
    // sample on the other crosses it.
    fault->add( Coord(120.5,190) ); fault->add( Coord(120.5,240) );
    fault->setClosed( false );
    gdr->addFaultPolygon( fault );
    ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
    ASSERT_TRUE( gdr->executeGridding(nullptr) );
    int nrdefined = 0;
    for ( od_int64 gidx=0; gidx<hs.totalNr(); gidx++ )
    {
	const float val = gdr->getGrid()->getData()[gidx];
	if ( mIsUdf(val) ) continue;
	nrdefined++;
	const float expected = hs.atIndex(gidx).inl() < 120.5 ? 100.f : 200.f;
	EXPECT_NEAR( val, expected, 1e-4 ) << hs.atIndex(gidx).inl() << "/"
					    << hs.atIndex(gidx).crl();
    }
    // More nodes than the 231 that hold a sample, so at least some values were really spread by
    // the method.
    EXPECT_GT( nrdefined, 21*11 );
}

INSTANTIATE_TEST_SUITE_P( Methods, FaultStep, ::testing::Values(
    FaultCase{ "IDWGlobal", orvGridder2D::MethodNames[2], mUdf(float), mUdf(int) },
    FaultCase{ "IDWKNN", orvGridder2D::MethodNames[2], mUdf(float), 12 },
    FaultCase{ "IDWLocal", orvGridder2D::MethodNames[2], 200.f, 12 },
    FaultCase{ "Nearest", orvGridder2D::MethodNames[3], mUdf(float), mUdf(int) } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


TEST( IDWGridder2D, BlockedNearestAreDroppedOrReplaced )
{
    setSurvey4131();
    const TrcKeySampling hs( BinID(93,199), BinID(102,201), BinID(1,1) );
    // Node 100/200: the three nearest samples (east, at 2 and sqrt 5) lie
    // behind a fault; the others west at 3, 4, ... 7
    for ( int variant=0; variant<2; variant++ )
    {
	// The first pass has no radius and takes the KNN variant. The second has 1000 m, 40 grid
	// units, which takes in every sample, so that only the limit of 5 points matters in the local
	// variant.
	PtrMan<orvGridder2D> gdr = gridtest::makeGridder( gridtest::makePar(
		sIDW,hs,orvGridder2D::Range,variant ? 1000.f : mUdf(float),5) );
	ASSERT_TRUE( gdr );
	gdr->setPoint( Coord(102,200), 1000.f );
	gdr->setPoint( Coord(102,201), 1000.f );
	gdr->setPoint( Coord(102,199), 1000.f );
	for ( int inl=93; inl<=97; inl++ )
	    gdr->setPoint( Coord(inl,200), float(inl) );
	auto* fault = new ODPolygon<double>;
	fault->add( Coord(101,198.5) ); fault->add( Coord(101,201.5) );
	fault->setClosed( false );
	gdr->addFaultPolygon( fault );
	gdr->keepDoubleGrid( true );
	ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
	ASSERT_TRUE( gdr->executeGridding(nullptr) );
	// KNN keeps 97 and 96 of its 5 nearest; local takes 97 down to 93
	double sw = 0, swv = 0;
	// KNN picks its 5 nearest first and then drops the blocked ones: the three in the east go, 97
	// and 96 remain. The local search passes over blocked samples and goes on until it has 5. The
	// expected values are about 96.64 and 95.83.
	const int lowest = variant ? 93 : 96;
	for ( int inl=97; inl>=lowest; inl-- )
	{
	    // Inverse squared distance with 0.001 added, which keeps the weight finite for a sample on
	    // the node: 97 is at distance 3 and gets 1/9.001.
	    const double w = 1. / ((100.-inl)*(100.-inl) + 0.001);
	    sw += w; swv += w*inl;
	}
	// Trace index 1 is crossline 200, as this grid starts at 199.
	EXPECT_NEAR( gdr->getDoubleGrid()->get(hs.lineIdx(100),1), swv/sw,
		     1e-12*100 ) << variant;
    }
}


// --- degenerate input --------------------------------------------------

struct BadCase
{
    // The text in err_ must turn up both in the log and in the gridder's own message.
    const char*	name_;
    const char*	method_;
    TrcKeySampling hs_;
    int		scope_;
    float	radius_;
    int		maxpts_;
    int		nrpoints_;	// on inline 120 when single inline
    bool	singleinline_;
    const char*	err_;
};

class Degenerate : public ::testing::TestWithParam<BadCase> {};

TEST_P( Degenerate, ClearErrorAndNoGrid )
{
    setSurvey4131();
    const BadCase& tc = GetParam();
    OD::LogRecorder log;
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
	gridtest::makePar(tc.method_,tc.hs_,tc.scope_,tc.radius_,tc.maxpts_) );
    ASSERT_TRUE( gdr );
    // The steps 7 and 3 share no factor with 41 and 31, so the points do not repeat within the
    // first 1271 and each falls on a node of its own.
    for ( int idx=0; idx<tc.nrpoints_; idx++ )
	gdr->setPoint( tc.singleinline_ ? Coord(120,200+idx)
			: Coord(100+(idx*7)%41,200+(idx*3)%31), float(idx) );
    // The && skips the gridding when the preparation fails. Which of the two steps reports the
    // error is left open.
    const bool ok = gdr->prepareForGridding(nullptr) &&
		    gdr->executeGridding(nullptr);
    EXPECT_FALSE( ok );
    EXPECT_TRUE( log.hasError(tc.err_) ) << gdr->errMsg().getFullString();
    EXPECT_NE( std::string(gdr->errMsg().getFullString()).find(tc.err_),
	       std::string::npos );
}

INSTANTIATE_TEST_SUITE_P( Table, Degenerate, ::testing::Values(
    BadCase{ "NoSamples", orvGridder2D::MethodNames[1], grid4131(),
	     orvGridder2D::ConvexHull, mUdf(float), mUdf(int), 0, false,
	     "no input samples" },
    BadCase{ "NoSamplesInTheGrid", orvGridder2D::MethodNames[0],
	     TrcKeySampling(BinID(100,200),BinID(104,204),BinID(1,1)),
	     orvGridder2D::Range, 8000.f, 4, 0, false, "no input samples" },
    BadCase{ "SingleInlineHull", orvGridder2D::MethodNames[2], grid4131(),
	     orvGridder2D::ConvexHull, mUdf(float), mUdf(int), 20, true,
	     "convex hull of the input has no area" },
    BadCase{ "StepZero", orvGridder2D::MethodNames[2],
	     TrcKeySampling(BinID(100,200),BinID(140,230),BinID(0,1)),
	     orvGridder2D::Range, mUdf(float), mUdf(int), 20, false,
	     "grid steps must be at least 1" },
    BadCase{ "ReversedRange", orvGridder2D::MethodNames[3],
	     TrcKeySampling(BinID(140,200),BinID(100,230),BinID(1,1)),
	     orvGridder2D::Range, mUdf(float), mUdf(int), 20, false,
	     "undefined or reversed" },
    BadCase{ "HugeGrid", orvGridder2D::MethodNames[3],
	     TrcKeySampling(BinID(1,1),BinID(100000,100000),BinID(1,1)),
	     orvGridder2D::Range, mUdf(float), mUdf(int), 20, false,
	     "grid size out of range" },
    BadCase{ "LTPSHugeMaxPoints", orvGridder2D::MethodNames[0], grid4131(),
	     orvGridder2D::Range, 8000.f, 1000000000, 20, false,
	     "maximum points per sector above 64" },
    BadCase{ "LTPSNoRadius", orvGridder2D::MethodNames[0], grid4131(),
	     orvGridder2D::Range, mUdf(float), 4, 20, false,
	     "search radius and maximum points must be positive" },
    BadCase{ "IDWNegativeRadius", orvGridder2D::MethodNames[2], grid4131(),
	     orvGridder2D::Range, -5.f, mUdf(int), 20, false,
	     "search radius must be positive" },
    BadCase{ "IDWZeroMaxPoints", orvGridder2D::MethodNames[2], grid4131(),
	     orvGridder2D::Range, mUdf(float), 0, 20, false,
	     "maximum points must be positive" } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


// Huge k or radius for inverse distance is a valid run: all samples, the
// same as the global variant, without huge buffers.
TEST( IDWGridder2D, HugeKOrRadiusEqualsGlobal )
{
    setSurvey4131();
    // Four pairs: no limits (the reference), a huge point limit alone, a huge radius alone, and
    // both. Half of 1e30 is still a defined radius; in grid units its square is about 4e56, which
    // no float can hold.
    const float radii[] = { mUdf(float), mUdf(float), 1e30f*0.5f, 1e20f };
    const int maxpts[] = { mUdf(int), 2000000000, mUdf(int), 1000000000 };
    std::vector<double> first;
    for ( int icase=0; icase<4; icase++ )
    {
	PtrMan<orvGridder2D> gdr = gridtest::makeGridder( gridtest::makePar(
	    sIDW,grid4131(),orvGridder2D::Range,radii[icase],maxpts[icase]) );
	ASSERT_TRUE( gdr );
	for ( int idx=0; idx<40; idx++ )
	    gdr->setPoint( Coord(100+(idx*7)%41,200+(idx*3)%31),
			   float(idx*idx) );
	gdr->keepDoubleGrid( true );
	ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
	ASSERT_TRUE( gdr->executeGridding(nullptr) )
	    << icase << gdr->errMsg().getFullString();
	const Array2D<double>& dg = *gdr->getDoubleGrid();
	// The first pass stores its grid as the reference, so the pair without limits has to stay
	// first in the arrays.
	for ( od_int64 idx=0; idx<dg.totalSize(); idx++ )
	{
	    if ( icase == 0 )
		first.push_back( dg.getData()[idx] );
	    else
		ASSERT_NEAR( dg.getData()[idx], first[idx],
			     1e-12*std::fabs(first[idx]) ) << icase;
	}
    }
}


// --- cancellation --------------------------------------------------------

struct CancelCase { const char* name_; const char* method_; float r_; int m_;
		    // True to cancel in prepareForGridding, false to cancel in executeGridding.
		    bool inprepare_; };

class Cancelled : public ::testing::TestWithParam<CancelCase> {};

TEST_P( Cancelled, RunFails )
{
    setSurvey4131();
    const CancelCase& tc = GetParam();
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
	gridtest::makePar(tc.method_,grid4131(),orvGridder2D::Range,tc.r_,tc.m_) );
    ASSERT_TRUE( gdr );
    for ( int idx=0; idx<200; idx++ )
	gdr->setPoint( Coord(100+(idx*7)%41,200+(idx*3)%31), float(idx) );
    if ( tc.inprepare_ )
    {
	// 64 is far below the 1271 nodes of the grid, so the limit is reached before the preparation
	// is done.
	CancellingTaskRunner runner( 64 );
	EXPECT_FALSE( gdr->prepareForGridding(&runner) );
	EXPECT_TRUE( runner.wasCancelled() );
	return;
    }
    // Prepared without the runner, so that the runner counts only the tasks of executeGridding.
    ASSERT_TRUE( gdr->prepareForGridding(nullptr) );
    // The binning runs, the interpolation is stopped after 256 nodes
    CancellingTaskRunner runner( 256 );
    EXPECT_FALSE( gdr->executeGridding(&runner) );
    EXPECT_TRUE( runner.wasCancelled() );
    // The binning and the interpolation. A count of 1 would mean that the run had ended in the
    // binning and the method itself was never interrupted.
    EXPECT_EQ( runner.nrTasksRun(), 2 );
}

INSTANTIATE_TEST_SUITE_P( Table, Cancelled, ::testing::Values(
    CancelCase{ "Mask", orvGridder2D::MethodNames[2], mUdf(float), mUdf(int), true },
    CancelCase{ "IDWGlobal", orvGridder2D::MethodNames[2], mUdf(float), mUdf(int), false },
    CancelCase{ "IDWKNN", orvGridder2D::MethodNames[2], mUdf(float), 10, false },
    CancelCase{ "IDWLocal", orvGridder2D::MethodNames[2], 300.f, 10, false },
    CancelCase{ "LTPS", orvGridder2D::MethodNames[0], 300.f, 4, false } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );
