/*
 * Checks ODPolygon's convex hull, point-in-polygon test and coordinate ranges, plus
 * Geom::exactOrientSign(). The hull and orientation tests build named inputs, write them to a text
 * file and let an external Python script compute the reference answers, which come back keyed by
 * name. Both tests first assert that there are as many answers as inputs, because a failed run
 * yields an empty map. The inside and range tests do without the script: their expected values are
 * written out in the code.
 */
#include "polygon.h"
#include "file.h"
#include "filepath.h"
#include "numtext.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace
{
typedef Geom::Point2D<double> Pt;

// Prefers the script under the configured source directory; failing that, climbs four levels from
// this file's own folder to the source root. The second path is returned unchecked, so a script
// found in neither place shows up as a failed run.
BufferString oracleScript()
{
    BufferString p = FilePath( ORV_SOURCE_DIR, "tests", "oracles",
			       "geos_hull.py" ).fullPath();
    if ( !File::exists(p.buf()) )
	p = FilePath( FilePath(__FILE__).pathOnly().buf(), "..", "..", "..",
		      "..", "tests", "oracles", "geos_hull.py" ).fullPath();
    return p;
}

// Runs the oracle on named lines; answers by name.
std::map<std::string,std::vector<std::string>> runOracle( const char* mode,
	const std::vector<std::pair<std::string,std::vector<double>>>& sets )
{
    const BufferString dir = File::makeTempDir( "polyoracle" );
    const BufferString in = FilePath( dir.buf(), "in.txt" ).fullPath();
    {
	// The inner scope closes the stream, which flushes in.txt before the script is started on it.
	std::ofstream strm( in.buf() );
	for ( const auto& s : sets )
	{
	    strm << s.first;
	    // The tests compare exact signs and coordinates, so this text has to read back as the very
	    // same double.
	    for ( double v : s.second ) strm << ' ' << OD::numText(v);
	    strm << '\n';
	}
    }
    const std::string cmd = std::string(ORV_PYTHON) + " '"
	+ oracleScript().buf() + "' " + mode + " '" + in.buf() + "'";
    std::map<std::string,std::vector<std::string>> res;
    FILE* fp = popen( cmd.c_str(), "r" );
    if ( !fp ) return res;
    char buf[1<<16];
    std::string out;
    size_t n;
    while ( (n = fread(buf,1,sizeof(buf),fp)) > 0 ) out.append( buf, n );
    // pclose() waits for the script to end, so the input folder goes only when nothing reads from
    // it any more. A non-zero exit status drops the output and returns an empty map.
    const int rc = pclose( fp );
    File::removeDir( dir.buf() );
    if ( rc != 0 ) return res;
    std::istringstream ss( out );
    std::string line;
    while ( std::getline(ss,line) )
    {
	// The first word is the case name, the rest its answer. Names must be unique: a later line
	// replaces an earlier one of the same name, and the size check in the test then fails.
	std::istringstream ls( line );
	std::string name, tok;
	ls >> name;
	std::vector<std::string> toks;
	while ( ls >> tok ) toks.push_back( tok );
	res[name] = toks;
    }
    return res;
}

std::vector<double> flat( const std::vector<Pt>& pts )
{
    std::vector<double> v;
    for ( const auto& p : pts ) { v.push_back( p.x ); v.push_back( p.y ); }
    return v;
}

// Shoelace sum: positive for a counter-clockwise ring, negative for a clockwise one. The modulo
// joins the last vertex to the first. For the square (0,0) (10,0) (10,10) (0,10) the terms are 0,
// 100, 100 and 0, which gives 100.
double signedArea( const TypeSet<Pt>& r )
{
    double a = 0;
    for ( int i=0; i<r.size(); i++ )
    {
	const Pt& p = r[i];
	const Pt& q = r[ (i+1) % r.size() ];
	a += p.x*q.y - q.x*p.y;
    }
    return a / 2;
}

std::vector<std::pair<std::string,std::vector<Pt>>> hullCases()
{
    std::vector<std::pair<std::string,std::vector<Pt>>> cases;
    cases.push_back( { "square_with_collinear_and_duplicate",
	{ {0,0},{10,0},{10,10},{0,10},{5,0},{5,5},{0,0} } } );
    std::mt19937 rng( 12345 );
    std::uniform_real_distribution<double> u( -1000., 1000. );
    std::vector<Pt> rnd;
    for ( int i=0; i<500; i++ ) rnd.push_back( Pt(u(rng),u(rng)) );
    cases.push_back( { "random500", rnd } );
    std::vector<Pt> circle;
    // 63 steps of 0.098 make 6.174 radians, just short of a full turn, so the points do not wrap
    // around onto each other.
    for ( int i=0; i<64; i++ )
	circle.push_back( Pt(612000.+300*std::cos(i*0.098),
			     6700000.+300*std::sin(i*0.098)) );
    cases.push_back( { "on_circle", circle } );
    // Of these 70 points only the corners (100,1000), (136,1000), (136,1012) and (100,1012) belong
    // in the hull; the others on the edges are collinear.
    std::vector<Pt> lattice;
    for ( int i=0; i<10; i++ )
	for ( int j=0; j<7; j++ )
	    lattice.push_back( Pt(100+4*i,1000+2*j) );
    cases.push_back( { "lattice_with_collinear_edges", lattice } );
    cases.push_back( { "collinear_diagonal",
	{ {0,0},{3,3},{1,1},{2,2},{3,3} } } );
    cases.push_back( { "collinear_vertical", { {5,1},{5,9},{5,4} } } );
    cases.push_back( { "all_duplicates", { {7,8},{7,8},{7,8} } } );
    cases.push_back( { "two_points", { {1,2},{-3,4} } } );
    cases.push_back( { "one_point", { {1,2} } } );
    cases.push_back( { "empty", {} } );
    cases.push_back( { "triangle_with_midpoints",
	{ {0,0},{4,0},{2,4},{2,0},{1,2},{3,2},{2,1} } } );
    // Nearly collinear: exact orientation matters.
    std::vector<Pt> near;
    for ( int i=0; i<40; i++ )
    {
	const double x = 0.1*i;
	near.push_back( Pt(x, 3*x + (i%3==0 ? 1e-13 : 0)) );
    }
    cases.push_back( { "nearly_collinear", near } );
    return cases;
}
}


TEST( ODPolygon, ConvexHullMatchesGEOS )
{
    const auto cases = hullCases();
    std::vector<std::pair<std::string,std::vector<double>>> in;
    for ( const auto& c : cases ) in.push_back( { c.first, flat(c.second) } );
    const auto ref = runOracle( "hull", in );
    ASSERT_EQ( ref.size(), cases.size() ) << "oracle did not run";

    for ( const auto& c : cases )
    {
	SCOPED_TRACE( c.first );
	ODPolygon<double> poly;
	// Opened first, so that the isClosed() check below shows convexHull() closing it.
	poly.setClosed( false );
	for ( const auto& p : c.second ) poly.add( p );
	poly.convexHull();
	EXPECT_TRUE( poly.isClosed() );

	const auto& toks = ref.at( c.first );
	ASSERT_FALSE( toks.empty() );
	// Sets make the comparison independent of start vertex, direction and a repeated closing
	// point. Token 0 is the geometry type; the x y pairs start at token 1.
	std::set<std::pair<double,double>> geos, ours;
	for ( size_t i=1; i+1<toks.size(); i+=2 )
	    geos.insert( { std::stod(toks[i]), std::stod(toks[i+1]) } );
	for ( const auto& p : poly.data() )
	    ours.insert( { p.x, p.y } );
	EXPECT_EQ( ours, geos );
	// A set swallows duplicates, so equal sizes prove that no vertex occurs twice in the hull.
	EXPECT_EQ( size_t(poly.size()), ours.size() ) << "repeated vertex";
	if ( toks[0] == "POLYGON" )
	    EXPECT_GE( poly.size(), 3 );
	else if ( toks[0] == "LINESTRING" )
	    EXPECT_EQ( poly.size(), 2 );
	else if ( toks[0] == "POINT" )
	    EXPECT_EQ( poly.size(), 1 );
	else
	    EXPECT_EQ( poly.size(), 0 );

	if ( poly.size() >= 3 )
	{
	    EXPECT_GT( signedArea(poly.data()), 0. ) << "not counter-clockwise";
	    const Pt& first = poly.getVertex( 0 );
	    for ( const auto& p : poly.data() )
		EXPECT_TRUE( first.x < p.x || (first.x == p.x && first.y <= p.y) )
		    << "does not start at the lowest x, then lowest y";
	}
    }
}

TEST( ODPolygon, ExactOrientationAgreesWithRationalArithmetic )
{
    // Points near the line y = x where double arithmetic misjudges turns.
    std::vector<std::pair<std::string,std::vector<double>>> in;
    // 2^-53 is the spacing of doubles in [0.5,1), so each 0.5+i*ulp is exact. With (12,12) and
    // (24,24) the true determinant is 12*(j-i)*ulp: zero for i = j, negative for i = 1, j = 0.
    const double ulp = std::ldexp( 1., -53 );
    // Runs on through both loops, which keeps the names unique: g0 to g575, then r576 to r875.
    int n = 0;
    for ( int i=0; i<24; i++ )
	for ( int j=0; j<24; j++ )
	    in.push_back( { BufferString("g",n++).buf(),
		{ 0.5+i*ulp, 0.5+j*ulp, 12., 12., 24., 24. } } );
    std::mt19937 rng( 99 );
    std::uniform_real_distribution<double> u( -1e6, 1e6 ), t( 0., 1. );
    for ( int k=0; k<300; k++ )
    {
	const double ax = u(rng), ay = u(rng), bx = u(rng), by = u(rng);
	// The third point lies a fraction f of the way from a to b, so only rounding takes it off the
	// line and the sign hangs on the last bits.
	const double f = t(rng);
	in.push_back( { BufferString("r",n++).buf(),
		{ ax, ay, bx, by, ax+f*(bx-ax), ay+f*(by-ay) } } );
    }
    const auto ref = runOracle( "orient", in );
    ASSERT_EQ( ref.size(), in.size() ) << "oracle did not run";
    int naivewrong = 0;
    for ( const auto& c : in )
    {
	const auto& v = c.second;
	const int exact = std::stoi( ref.at(c.first).at(0) );
	EXPECT_EQ( Geom::exactOrientSign(v[0],v[1],v[2],v[3],v[4],v[5]),
		   exact ) << c.first;
	// The same determinant in plain doubles, where rounded differences and products can flip the
	// sign or lose it.
	const double naive = (v[2]-v[0])*(v[5]-v[1]) - (v[3]-v[1])*(v[4]-v[0]);
	if ( (naive > 0) - (naive < 0) != exact ) naivewrong++;
    }
    // The fixture really holds cases plain doubles get wrong.
    EXPECT_GT( naivewrong, 0 );
}


namespace
{
struct InsideCase
{
    // Becomes the suffix of the test name, so it must be unique and hold just letters, digits and
    // underscores.
    const char*		name;
    std::vector<Pt>	poly;
    Pt			pt;
    bool		inwithborder;
    bool		inwithoutborder;
};

const std::vector<Pt> sSquare = { {0,0},{10,0},{10,10},{0,10} };
// A horizontal ray from (5,5) meets the corner (10,5), where counting both edges would give the
// wrong parity.
const std::vector<Pt> sTriangle = { {0,0},{10,5},{0,10} };
const std::vector<Pt> sDiamond = { {5,0},{10,5},{5,10},{0,5} };
// A U shape: the notch is x in (3,7), y in (3,10).
const std::vector<Pt> sU = { {0,0},{10,0},{10,10},{7,10},{7,3},{3,3},{3,10},
			     {0,10} };

class ODPolygonInside : public testing::TestWithParam<InsideCase> {};
}

TEST_P( ODPolygonInside, BorderAndTolerance )
{
    const InsideCase& c = GetParam();
    ODPolygon<double> poly;
    for ( const auto& p : c.poly ) poly.add( p );
    // With a tolerance of 1e-10, a point 1e-11 from an edge is on the border whichever side it
    // lies: true here, false in the next check. A point 1e-9 outside fails both.
    EXPECT_EQ( poly.isInside(c.pt,true,1e-10), c.inwithborder );
    EXPECT_EQ( poly.isInside(c.pt,false,1e-10), c.inwithoutborder );
}

// The edge-line cases lie on the extension of an edge but off the edge itself, so they must be
// outside. A two-point polygon has no area: its points count only as border.
INSTANTIATE_TEST_SUITE_P( Cases, ODPolygonInside, testing::Values(
    InsideCase{ "centre", sSquare, {5,5}, true, true },
    InsideCase{ "left_edge", sSquare, {0,5}, true, false },
    InsideCase{ "bottom_edge", sSquare, {5,0}, true, false },
    InsideCase{ "top_edge", sSquare, {5,10}, true, false },
    InsideCase{ "corner", sSquare, {10,10}, true, false },
    InsideCase{ "inside_within_eps", sSquare, {5,1e-11}, true, false },
    InsideCase{ "outside_within_eps", sSquare, {5,-1e-11}, true, false },
    InsideCase{ "outside_beyond_eps", sSquare, {5,-1e-9}, false, false },
    InsideCase{ "right_of_square", sSquare, {11,5}, false, false },
    InsideCase{ "on_bottom_edge_line_outside", sSquare, {-1,0}, false, false },
    InsideCase{ "on_top_edge_line_outside", sSquare, {-5,10}, false, false },
    InsideCase{ "ray_through_vertex_inside", sTriangle, {5,5}, true, true },
    InsideCase{ "ray_through_vertex_outside", sTriangle, {-5,5}, false, false },
    InsideCase{ "ray_through_two_vertices_in", sDiamond, {2,5}, true, true },
    InsideCase{ "ray_through_two_vertices_out", sDiamond, {-1,5}, false, false },
    InsideCase{ "diamond_corner_region_out", sDiamond, {1,1}, false, false },
    InsideCase{ "u_notch", sU, {5,6}, false, false },
    InsideCase{ "u_arm", sU, {1.5,9}, true, true },
    InsideCase{ "u_bottom_ray_past_notch", sU, {1,3}, true, true },
    InsideCase{ "u_notch_border", sU, {5,3}, true, false },
    InsideCase{ "segment_on", std::vector<Pt>{{0,0},{4,4}}, {2,2}, true, false },
    InsideCase{ "segment_off", std::vector<Pt>{{0,0},{4,4}}, {2,3}, false,
		false },
    InsideCase{ "empty", std::vector<Pt>{}, {0,0}, false, false } ),
    []( const testing::TestParamInfo<InsideCase>& i )
    { return std::string( i.param.name ); } );

TEST( ODPolygon, RangesFollowEveryChange )
{
    ODPolygon<double> poly;
    EXPECT_TRUE( poly.getRange(true).isUdf() );
    poly.add( Pt(3,-2) );
    poly.add( Pt(-1,5) );
    EXPECT_EQ( poly.getRange(true), Interval<double>(-1,3) );
    EXPECT_EQ( poly.getRange(false), Interval<double>(-2,5) );
    // Replaces (3,-2), which held both the highest x and the lowest y. The ranges must shrink as
    // well as grow: y now starts at 0, not at -2.
    poly.setVertex( 0, Pt(8,0) );
    EXPECT_EQ( poly.getRange(true), Interval<double>(-1,8) );
    EXPECT_EQ( poly.getRange(false), Interval<double>(0,5) );
    poly.add( Pt(2,1) );
    poly.add( Pt(2,2) );	// inside (-1,5) (2,1) (8,0): dropped
    poly.convexHull();
    ASSERT_EQ( poly.size(), 3 );
    EXPECT_EQ( poly.getVertex(0), Pt(-1,5) );
    EXPECT_EQ( poly.getRange(true), Interval<double>(-1,8) );
    // Removes (-1,5), the hull's first vertex, and leaves (2,1) and (8,0).
    poly.remove( 0 );
    EXPECT_EQ( poly.getRange(true), Interval<double>(2,8) );
    EXPECT_EQ( poly.getRange(false), Interval<double>(0,1) );
    poly.setEmpty();
    EXPECT_TRUE( poly.getRange(true).isUdf() );
    EXPECT_TRUE( poly.getRange(false).isUdf() );
}
