#pragma once
// Demo surveys, stored objects and the plug-in's manager for the tools'
// window tests.

#include "toolstesthelp.h"
#include "orvlibtesthelp.h"
#include "demosurvey.h"
#include "emfault3d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "survgeom2d.h"
#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <vector>

extern "C" const char* InituiOrvToolsPlugin();

namespace ToolsTest
{

/* A demo survey of inlines 100-124 (by inlstep) and crosslines 300-331. Its
   lines run between known fractions of those ranges, so their end points sit
   at known fractional inlines and crosslines:
     Line A: inline 97.6 to 126.4 at crossline 315.5
     Line B: inline 110.8, crossline 296.9 to 334.1
     Line C: inline 98.8 to 125.2, crossline 301.55 to 331
     Line D: inline 100 to 125.92, crossline 332.55 to 300.62 */
inline bool makeDemoSurvey( bool with2d, bool with3d, BufferString& err,
			    int inlstep=1, int inlstop=124, int crlstop=331 )
{
    Synth::DemoSetup su;
    su.inlrg_ = StepInterval<int>( 100, inlstop, inlstep );
    su.crlrg_ = StepInterval<int>( 300, crlstop, 1 );
    su.with2d_ = with2d;
    su.with3d_ = with3d;
    Synth::DemoSurvey demo( su );
    const BufferString root = newDataRoot();
    if ( demo.build(root,"Demo") )
	return true;
    err = demo.errMsg();
    return false;
}

using OrvTest::storeEMObject;
using OrvTest::keyOf;

inline Pos::GeomID lineID( const char* nm )
{ return Survey::GM().getGeomID( nm ); }

// The stored pick set of that name, or null.
inline RefMan<Pick::Set> readPickSet( const char* nm )
{
    PtrMan<IOObj> ioobj = IOM().getLocal( nm,
				PickSetTranslatorGroup::sGroupName() );
    if ( !ioobj ) return nullptr;
    RefMan<Pick::Set> ps = new Pick::Set;
    uiString err;
    if ( !PickSetTranslator::retrieve(*ps,ioobj,err) ) return nullptr;
    return ps;
}

// GEOS's convex hull of the points (through the GDAL bindings).
inline std::set<std::pair<double,double>> geosHull(
				const std::vector<Coord>& pts, int& rc )
{
    std::ostringstream in;
    in << "h";
    for ( const Coord& c : pts ) in << ' ' << num(c.x) << ' ' << num(c.y);
    in << '\n';
    const std::string out = runOracle( "geos_hull.py", in.str(), rc, "hull" );
    std::set<std::pair<double,double>> res;
    std::istringstream ss( out );
    std::string nm, typ;
    ss >> nm >> typ;
    double x, y;
    while ( ss >> x >> y ) res.insert( { x, y } );
    return res;
}

inline std::set<std::pair<double,double>> xySet( const Pick::Set& ps )
{
    std::set<std::pair<double,double>> res;
    for ( const auto& loc : ps.locations() )
	res.insert( { loc.pos().x, loc.pos().y } );
    return res;
}

// Every end point of the chosen lines, read from their geometries.
inline std::vector<Coord> lineEnds( const std::vector<const char*>& nms )
{
    std::vector<Coord> pts;
    for ( const char* nm : nms )
    {
	const Survey::Geometry2D* g = Survey::GM().getGeometry(lineID(nm))->as2D();
	pts.push_back( g->data().positions().first().coord_ );
	pts.push_back( g->data().positions().last().coord_ );
    }
    return pts;
}

// The set is GEOS's hull of the input: a closed solid polygon, counter-
// clockwise, every location at z.
inline void expectHull( const Pick::Set& ps, const std::vector<Coord>& input,
			float z )
{
    int rc = 0;
    const auto geos = geosHull( input, rc );
    ASSERT_EQ( rc, 0 ) << "GEOS reference did not run";
    ASSERT_GE( ps.size(), 3 );
    // Every vertex is one of GEOS's; a GEOS vertex we lack may only be a
    // point of a straight run that the rotated grid's rounding puts a
    // hair's breadth outside it.
    const auto ours = xySet( ps );
    for ( const auto& v : ours )
	EXPECT_TRUE( geos.count(v) ) << v.first << " " << v.second;
    for ( const auto& g : geos )
    {
	if ( ours.count(g) ) continue;
	double mind = 1e30;
	for ( int idx=0; idx<ps.size(); idx++ )
	{
	    const Coord a = ps.get(idx).pos().coord();
	    const Coord b = ps.get( (idx+1) % ps.size() ).pos().coord();
	    const Coord p( g.first, g.second );
	    const double len2 = a.sqDistTo( b );
	    double t = ((p.x-a.x)*(b.x-a.x) + (p.y-a.y)*(b.y-a.y)) / len2;
	    t = t < 0 ? 0 : (t > 1 ? 1 : t);
	    const Coord q( a.x + t*(b.x-a.x), a.y + t*(b.y-a.y) );
	    mind = std::min( mind, std::sqrt(p.sqDistTo(q)) );
	}
	EXPECT_LT( mind, 1e-6 ) << "GEOS vertex " << g.first << " " << g.second;
    }
    double area2 = 0;
    for ( int idx=0; idx<ps.size(); idx++ )
    {
	const Coord3& a = ps.get(idx).pos();
	const Coord3& b = ps.get( (idx+1) % ps.size() ).pos();
	area2 += a.x*b.y - b.x*a.y;
	EXPECT_FLOAT_EQ( float(a.z), z );
    }
    EXPECT_GT( area2, 0. ) << "not counter-clockwise";
    EXPECT_EQ( ps.connection(), Pick::Set::Disp::Close );
    EXPECT_EQ( ps.lineStyle().type_, OD::LineStyle::Solid );
    EXPECT_EQ( ps.lineStyle().width_, 1 );
}


// The plug-in's manager, once per test program, on the one main window.
inline void initPlugin()
{
    static const char* res = InituiOrvToolsPlugin();
    ASSERT_EQ( res, nullptr ) << res;
}

} // namespace ToolsTest
