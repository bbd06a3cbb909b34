// The tools' geometry against closed forms and against a numpy solve over
// every triangle of the grid.
#include "orvtoolsgeom.h"
#include "toolstesthelp.h"
#include "emfault3d.h"
#include <cmath>
#include <map>
#include <random>
#include <sstream>

using namespace ToolsTest;

namespace
{
struct SnapCase { double v; int start, step; double expect; };

// Distance of the hit from the closed-form point, in XY units and in Z.
void expectNear( const Coord3& got, const Coord3& want, const char* what )
{
    ASSERT_TRUE( got.isDefined() ) << what << ": no hit";
    EXPECT_NEAR( got.x, want.x, 1e-3 ) << what;
    EXPECT_NEAR( got.y, want.y, 1e-3 ) << what;
    EXPECT_NEAR( got.z, want.z, 1e-6 ) << what;
}

Coord3 at( double inl, double crl, double z )
{ return Coord3( xyAt(inl,crl), z ); }
}


TEST( OrvToolsGeom, SnapDownOnGrid )
{
    const SnapCase cases[] = {
	{ 150.5, 100, 1, 150 },	{ 150., 100, 1, 150 },
	{ 109.9, 100, 4, 108 },	{ 99.5, 100, 4, 96 },
	// A reversed step has the lattice of its absolute value.
	{ 150.5, 200, -1, 150 }, { 150., 200, -4, 148 },
	{ 201.5, 200, -3, 200 },
	// Within a relative 1e-5 of a whole quotient: that whole number.
	{ 150.999995, 100, 1, 151 }, { 107.99999, 100, 4, 108 },
	{ 100.000004, 100, 1, 100 }, { 99.999996, 100, 1, 100 },
	{ 150.99, 100, 1, 150 },
    };
    for ( const auto& c : cases )
	EXPECT_DOUBLE_EQ( OrvTools::snapDownOnGrid(c.v,c.start,c.step), c.expect )
	    << c.v << " on " << c.start << " by " << c.step;
}


TEST( OrvToolsGeom, LineEndsRange )
{
    BufferString err;
    ASSERT_TRUE( makeSurvey(StepInterval<int>(100,200,1),
		 StepInterval<int>(300,400,1),true,SurveyInfo::Both2DAnd3D,err) )
	<< err.buf();
    const Pos::IdxPair2Coord& b2c = SI().binID2Coord();
    Interval<int> inl, crl;
    TypeSet<Coord> pts;
    pts.add( xyAt(100.2,355.0) );
    pts.add( Coord::udf() );
    pts.add( xyAt(140.7,310.4) );
    ASSERT_TRUE( OrvTools::lineEndsRange(pts,b2c,inl,crl) );
    EXPECT_EQ( inl, Interval<int>(100,141) );
    EXPECT_EQ( crl, Interval<int>(310,355) );

    // Whole numbers stay whole through the transform and back.
    for ( double v : { 90., 210., 289., 411., 1e5 } )
    {
	TypeSet<Coord> one( 1, xyAt(v,v+0.5) );
	ASSERT_TRUE( OrvTools::lineEndsRange(one,b2c,inl,crl) );
	EXPECT_EQ( inl, Interval<int>(int(v),int(v)) ) << v;
	EXPECT_EQ( crl, Interval<int>(int(v),int(v)+1) ) << v;
    }

    TypeSet<Coord> none( 2, Coord::udf() );
    EXPECT_FALSE( OrvTools::lineEndsRange(none,b2c,inl,crl) );
    EXPECT_FALSE( OrvTools::lineEndsRange(TypeSet<Coord>(),b2c,inl,crl) );
}


// Planes z = a + b*dx + c*dy (dx, dy in km from the survey origin) on grids
// with every sign and size of step: random steep segments through the plane
// hit it at the closed-form point; segments above it, or beside the grid,
// do not.
namespace
{
struct PlaneCase
{
    const char*	name;
    BinID	start, step;
    int		nrows, ncols;
    double	a, b, c;
};
std::ostream& operator<<( std::ostream& os, const PlaneCase& c )
{ return os << c.name; }
}

class PlaneHits : public ::testing::TestWithParam<PlaneCase> {};

TEST_P( PlaneHits, HitsTheClosedFormPoint )
{
    const PlaneCase& pc = GetParam();
    BufferString err;
    ASSERT_TRUE( makeSurvey(StepInterval<int>(100,300,1),
		 StepInterval<int>(300,500,1),true,SurveyInfo::Only3D,err) )
	<< err.buf();
    const Coord origin = xyAt( 100, 300 );
    auto plane = [&]( const Coord& c )
    { return pc.a + pc.b*(c.x-origin.x)/1000. + pc.c*(c.y-origin.y)/1000.; };
    Geometry::BinIDSurface surf;
    fillSurface( surf, pc.start, pc.step, pc.nrows, pc.ncols, plane );

    const StepInterval<int> rr = surf.rowRange(), cr = surf.colRange();
    const double rlo = std::min(rr.start,rr.stop), rhi = std::max(rr.start,rr.stop);
    const double clo = std::min(cr.start,cr.stop), chi = std::max(cr.start,cr.stop);
    std::mt19937 rng( 24 );
    std::uniform_real_distribution<double> ufrac( 0., 1. ), uoff( -2., 2. );
    std::uniform_real_distribution<double> uz( 0.05, 0.4 );
    for ( int iseg=0; iseg<60; iseg++ )
    {
	// Both ends over the grid, at most two bins apart.
	const double i0 = rlo + 2 + (rhi-rlo-4)*ufrac(rng);
	const double c0 = clo + 2 + (chi-clo-4)*ufrac(rng);
	const Coord xy0 = xyAt( i0, c0 );
	const Coord xy1 = xyAt( i0+uoff(rng), c0+uoff(rng) );
	const Coord3 p0( xy0, plane(xy0) - uz(rng) );
	const Coord3 p1( xy1, plane(xy1) + uz(rng) );
	// g(t) = z(t) - plane(t) is linear in t along the segment.
	const double g0 = p0.z - plane(xy0), g1 = p1.z - plane(xy1);
	const double t = g0 / (g0 - g1);
	const Coord3 want( p0.x + t*(p1.x-p0.x), p0.y + t*(p1.y-p0.y),
			   p0.z + t*(p1.z-p0.z) );
	const Coord3 got = OrvTools::findHorizonIntersection( p0, p1, surf );
	expectNear( got, want, BufferString("segment ",iseg).buf() );
	// Given the other way round: the same point.
	expectNear( OrvTools::findHorizonIntersection(p1,p0,surf), want,
		    BufferString("reversed segment ",iseg).buf() );

	const Coord3 q0( xy0, plane(xy0) - 0.5 ), q1( xy1, plane(xy1) - 0.01 );
	EXPECT_FALSE( OrvTools::findHorizonIntersection(q0,q1,surf).isDefined() )
	    << "segment on one side of the plane " << iseg;
    }

    // Beside the grid: the plane would be hit there, the grid is not.
    const Coord side0 = xyAt( rhi + 3.5, clo + 1.5 );
    const Coord side1 = xyAt( rhi + 4.2, clo + 2.0 );
    EXPECT_FALSE( OrvTools::findHorizonIntersection(
		Coord3(side0,plane(side0)-0.2), Coord3(side1,plane(side1)+0.2),
		surf).isDefined() );
}

INSTANTIATE_TEST_SUITE_P( Steps, PlaneHits, ::testing::Values(
    PlaneCase{ "flat_unit_steps", BinID(120,320), BinID(1,1), 40, 50, 1.0, 0, 0 },
    PlaneCase{ "tilted_steps_2_3", BinID(110,310), BinID(2,3), 30, 25, 0.9, 0.12, -0.07 },
    PlaneCase{ "tilted_reversed_rows", BinID(180,320), BinID(-1,1), 50, 40, 1.1, -0.2, 0.1 },
    PlaneCase{ "tilted_reversed_cols_step_2", BinID(120,420), BinID(1,-2), 40, 40, 0.8, 0.05, 0.15 },
    PlaneCase{ "tilted_both_reversed_3_2", BinID(220,450), BinID(-3,-2), 25, 45, 1.3, -0.1, -0.1 } ),
    []( const auto& info ) { return std::string( info.param.name ); } );


// A chevron fold (two planes meeting along an inline) cut by the sticks of a
// planar fault: every point of the polyline lies where the stick meets the
// fold, in closed form, and the backward pass repeats the forward one.
TEST( OrvToolsGeom, FoldCutByPlanarFault )
{
    BufferString err;
    ASSERT_TRUE( makeSurvey(StepInterval<int>(100,300,1),
		 StepInterval<int>(300,500,1),true,SurveyInfo::Only3D,err) )
	<< err.buf();
    const double ztop = 1.2, slope = 0.008, hinge = 150.;	// s per inline
    Geometry::BinIDSurface surf;
    // Z from the node's own fractional inline: the fold follows the grid.
    fillSurface( surf, BinID(100,300), BinID(2,1), 51, 100, [&]( const Coord& c )
	{ const double inl = SI().binID2Coord().transformBackNoSnap(c).x;
	  return ztop - slope*std::fabs(inl-hinge); } );

    // The fault: inline = is + 10 (z - 1), crossline = cs + 30 (z - 1).
    const double sticki[] = { 112.3, 131., 147.1, 149.6, 151.2, 168.9, 187.5 };
    Geometry::FaultStickSet sticks;
    std::vector<Coord3> want;
    for ( double is : sticki )
    {
	const double cs = 330 + 0.5*(is-100);
	TypeSet<Coord3> knots;
	for ( double z : { 0.55, 0.9, 1.25, 1.6 } )
	    knots.add( at( is + 10*(z-1), cs + 30*(z-1), z ) );
	sticks.addStick( knots );

	// z = ztop - slope*|is + 10(z-1) - hinge| on the limb where it holds.
	bool found = false;
	for ( double side : { 1., -1. } )
	{
	    const double z = (ztop - slope*side*(is-10-hinge)) / (1 + 10*slope*side);
	    if ( side*(is + 10*(z-1) - hinge) < 0 ) continue;
	    want.push_back( at(is + 10*(z-1), cs + 30*(z-1), z) );
	    found = true;
	    break;
	}
	ASSERT_TRUE( found );
    }

    TypeSet<Coord3> pts;
    OrvTools::faultHorizonPolyline( sticks, surf, pts );
    const int nr = int( want.size() );
    ASSERT_EQ( pts.size(), 2*nr );
    for ( int idx=0; idx<nr; idx++ )
    {
	expectNear( pts[idx], want[idx], BufferString("stick ",idx).buf() );
	EXPECT_TRUE( pts[2*nr-1-idx] == pts[idx] ) << "backward pass " << idx;
    }
}


// Far from the grid's first inline the quotient tolerance spans 0.05 of a
// cell: a stick just below a grid line is still found in the cell it is in.
TEST( OrvToolsGeom, StickJustBelowAGridLineFarFromTheStart )
{
    BufferString err;
    ASSERT_TRUE( makeSurvey(StepInterval<int>(100,6100,1),
		 StepInterval<int>(300,310,1),true,SurveyInfo::Only3D,err) )
	<< err.buf();
    Geometry::BinIDSurface surf;
    fillSurface( surf, BinID(100,300), BinID(1,1), 6001, 11,
		 []( const Coord& ) { return 1.0; } );
    for ( double inl : { 5099.96, 5099.999, 5100.0, 5100.02, 150.99999 } )
    {
	const Coord xy = xyAt( inl, 305.5 );
	const Coord3 hit = OrvTools::findHorizonIntersection(
			Coord3(xy,0.5), Coord3(xy,1.5), surf );
	expectNear( hit, Coord3(xy,1.0), BufferString("inline ",inl).buf() );
    }
}


// A knot exactly on the horizon is found once per pass, wherever it sits on
// the stick; a segment in the horizon's plane, or above it, finds nothing.
TEST( OrvToolsGeom, KnotsOnTheHorizon )
{
    BufferString err;
    ASSERT_TRUE( makeSurvey(StepInterval<int>(100,200,1),
		 StepInterval<int>(300,400,1),true,SurveyInfo::Only3D,err) )
	<< err.buf();
    Geometry::BinIDSurface surf;
    fillSurface( surf, BinID(100,300), BinID(1,1), 101, 101,
		 []( const Coord& ) { return 1.0; } );

    struct KnotCase { const char* name; std::vector<double> zs; int nrpts; };
    const KnotCase cases[] = {
	{ "interior knot", { 0.8, 1.0, 1.2 }, 2 },
	{ "first knot", { 1.0, 1.2, 1.4 }, 2 },
	{ "last knot", { 0.6, 0.8, 1.0 }, 2 },
	{ "one segment from the horizon", { 1.0, 1.5 }, 2 },
	{ "vertical stick across", { 0.5, 1.5 }, 2 },
	{ "two crossings", { 0.5, 1.5, 0.5 }, 4 },
	{ "all above", { 0.2, 0.5, 0.8 }, 0 },
    };
    const Coord xy = xyAt( 140.3, 355.6 );
    for ( const auto& c : cases )
    {
	Geometry::FaultStickSet sticks;
	TypeSet<Coord3> knots;
	for ( double z : c.zs ) knots.add( Coord3(xy,z) );
	sticks.addStick( knots );
	TypeSet<Coord3> pts;
	OrvTools::faultHorizonPolyline( sticks, surf, pts );
	ASSERT_EQ( pts.size(), c.nrpts ) << c.name;
	for ( const Coord3& p : pts )
	{
	    EXPECT_NEAR( p.x, xy.x, 1e-6 ) << c.name;
	    EXPECT_NEAR( p.y, xy.y, 1e-6 ) << c.name;
	    EXPECT_DOUBLE_EQ( p.z, 1.0 ) << c.name;
	}
    }

    const Coord3 a( xyAt(120.2,330.7), 1.0 ), b( xyAt(160.9,371.1), 1.0 );
    EXPECT_FALSE( OrvTools::findHorizonIntersection(a,b,surf,true).isDefined() )
	<< "segment in the horizon's plane";
    const Coord3 udfknot = Coord3::udf();
    EXPECT_FALSE( OrvTools::findHorizonIntersection(udfknot,a,surf).isDefined() );
}


// A bumpy grid with holes and reversed, non-unit steps: for random segments,
// also ones reaching past the grid's edges, every hit is one of numpy's hits
// over all triangles, and there is a hit exactly when numpy finds one.
TEST( OrvToolsGeom, MatchesBruteForceOverAllTriangles )
{
    BufferString err;
    ASSERT_TRUE( makeSurvey(StepInterval<int>(100,300,1),
		 StepInterval<int>(300,500,1),true,SurveyInfo::Only3D,err) )
	<< err.buf();
    const BinID start( 120, 360 ), step( 2, -3 );
    const int nrows = 12, ncols = 11;
    const Coord origin = xyAt( 100, 300 );
    auto zof = [&]( const Coord& c )
    { const double dx = c.x - origin.x, dy = c.y - origin.y;
      return 1.0 + 0.1*std::sin(dx/90.) + 0.08*std::cos(dy/70.) + 2e-4*dx/10; };
    auto hole = []( int inl, int crl )
    { return (inl >= 128 && inl <= 130 && crl <= 348 && crl >= 345)
	  || (inl == 136 && crl == 333); };
    Geometry::BinIDSurface surf;
    fillSurface( surf, start, step, nrows, ncols, zof, hole );

    std::ostringstream in;
    in << "grid " << step.inl() << ' ' << step.crl() << '\n';
    for ( int i=0; i<nrows; i++ )
	for ( int j=0; j<ncols; j++ )
	{
	    const RowCol rc( start.inl()+i*step.inl(), start.crl()+j*step.crl() );
	    const Coord3 k = surf.getKnot( rc, true );
	    const Coord xy = SI().transform( BinID(rc.row(),rc.col()) );
	    in << "node " << rc.row() << ' ' << rc.col() << ' ' << num(xy.x)
	       << ' ' << num(xy.y) << ' '
	       << (k.isDefined() ? num(double(float(k.z))) : std::string("nan"))
	       << '\n';
	}

    std::mt19937 rng( 7 );
    const double ilo = 116, ihi = 146, clo = 326, chi = 364;	// past the edges
    std::uniform_real_distribution<double> ui( ilo, ihi ), uc( clo, chi );
    std::uniform_real_distribution<double> uz( 0.75, 1.25 ), ud( -3., 3. );
    struct Seg { Coord3 p0, p1; bool closed; };
    std::vector<Seg> segs;
    for ( int iseg=0; iseg<400; iseg++ )
    {
	const double i0 = ui(rng), c0 = uc(rng);
	// Mostly short and steep, some long and flat.
	const double spread = iseg % 4 == 0 ? 5. : 1.;
	const Coord3 p0( xyAt(i0,c0), uz(rng) );
	const Coord3 p1( xyAt(i0+spread*ud(rng),c0+spread*ud(rng)), uz(rng) );
	segs.push_back( { p0, p1, iseg % 3 == 0 } );
	in << "seg s" << iseg << ' ' << num(p0.x) << ' ' << num(p0.y) << ' '
	   << num(p0.z) << ' ' << num(p1.x) << ' ' << num(p1.y) << ' '
	   << num(p1.z) << ' ' << (segs.back().closed ? 1 : 0) << '\n';
    }

    int rc = 0;
    const std::string out = runOracle( "stick_horizon_oracle.py", in.str(), rc );
    ASSERT_EQ( rc, 0 ) << out;
    std::map<std::string,std::vector<Coord3>> ref;
    std::istringstream ss( out );
    std::string line;
    while ( std::getline(ss,line) )
    {
	std::istringstream ls( line );
	std::string nm;
	int nr = 0;
	ls >> nm >> nr;
	std::vector<Coord3>& hits = ref[nm];
	for ( int i=0; i<nr; i++ )
	{
	    double t, x, y, z;
	    ls >> t >> x >> y >> z;
	    hits.push_back( Coord3(x,y,z) );
	}
    }
    ASSERT_EQ( ref.size(), segs.size() ) << out;

    int nrhit = 0, nrmulti = 0;
    for ( size_t iseg=0; iseg<segs.size(); iseg++ )
    {
	const Seg& s = segs[iseg];
	const std::vector<Coord3>& hits = ref["s"+std::to_string(iseg)];
	const Coord3 got = OrvTools::findHorizonIntersection( s.p0, s.p1, surf,
							       s.closed );
	ASSERT_EQ( got.isDefined(), !hits.empty() ) << "segment " << iseg;
	if ( hits.empty() ) continue;
	nrhit++;
	if ( hits.size() > 1 ) nrmulti++;
	bool matched = false;
	for ( const Coord3& h : hits )
	    if ( h.distTo(got) < 1e-6 ) matched = true;
	EXPECT_TRUE( matched ) << "segment " << iseg << " hit is not numpy's";
    }
    // The fixture does what it is for: hits, misses and folded crossings.
    EXPECT_GT( nrhit, 100 );
    EXPECT_LT( nrhit, int(segs.size()) - 50 );
    EXPECT_GT( nrmulti, 0 );
}
