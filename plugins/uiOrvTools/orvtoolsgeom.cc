#include "orvtoolsgeom.h"
#include "emfault3d.h"
#include "emhorizon3d.h"
#include "posinfo.h"
#include "survinfo.h"
#include <algorithm>
#include <cmath>

namespace
{
// The defined integers: 2109876543 and beyond are undefined.
const double cMaxDefined = 2109876542.;

int clampedInt( double v )
{
    return int( std::max( -cMaxDefined, std::min(cMaxDefined,v) ) );
}


inline Coord3 minus( const Coord3& a, const Coord3& b )
{ return Coord3( a.x-b.x, a.y-b.y, a.z-b.z ); }

inline Coord3 cross( const Coord3& a, const Coord3& b )
{ return Coord3( a.y*b.z-a.z*b.y, a.z*b.x-a.x*b.z, a.x*b.y-a.y*b.x ); }

inline double dot( const Coord3& a, const Coord3& b )
{ return a.x*b.x + a.y*b.y + a.z*b.z; }


/* Moller-Trumbore: the segment p0 + t*d against triangle (a, b, c). The
   window holds t = 0 (within 1e-10) and ends 1e-10 before t = 1, or 1e-10
   after it when the end counts. */
bool hitsTriangle( const Coord3& p0, const Coord3& d, const Coord3& a,
		   const Coord3& b, const Coord3& c, bool withend, double& t )
{
    const Coord3 e1 = minus( b, a ), e2 = minus( c, a );
    const Coord3 pv = cross( d, e2 );
    const double det = dot( e1, pv );
    if ( det > -1e-10 && det < 1e-10 )
	return false;
    const Coord3 tv = minus( p0, a );
    const double u = dot( tv, pv ) / det;
    if ( u < 0 || u > 1 )
	return false;
    const Coord3 qv = cross( tv, e1 );
    const double v = dot( d, qv ) / det;
    if ( v < 0 || u + v > 1 )
	return false;
    t = dot( e2, qv ) / det;
    if ( t < -1e-10 )
	return false;
    return withend ? t <= 1 + 1e-10 : t < 1 - 1e-10;
}


struct GridScan
{
    od_int64	first_, last_, step_;
};

// The lattice values between the two snapped ends that can start a cell:
// cells reaching off the grid have an undefined corner and are left out.
// The low end is the plain floor: the quotient tolerance grows with the
// distance from the grid start (0.05 of a cell 5000 cells away), and would
// lift a point just below a grid line into the cell above it.
GridScan scanRange( double v0, double v1, const StepInterval<int>& rg )
{
    const int step = std::abs( rg.step ) ? std::abs( rg.step ) : 1;
    const double vmin = std::min( v0, v1 );
    double lo = rg.start + std::floor( (vmin - rg.start)/step ) * step;
    double hi = OrvTools::snapDownOnGrid( std::max(v0,v1), rg.start, step );
    hi = std::max( hi, lo );
    const double gridlo = std::min( rg.start, rg.stop );
    const double gridhi = double( std::max(rg.start,rg.stop) ) - step;
    lo = std::max( lo, gridlo );
    hi = std::min( hi, gridhi );
    GridScan scan;
    scan.step_ = step;
    scan.first_ = od_int64( lo );
    scan.last_ = lo <= hi ? od_int64( hi ) : scan.first_ - step;
    return scan;
}

} // namespace


namespace OrvTools
{

bool lineEndsRange( const TypeSet<Coord>& pts, const Pos::IdxPair2Coord& b2c,
		    Interval<int>& inl, Interval<int>& crl )
{
    Interval<double> finl( mUdf(double), mUdf(double) );
    Interval<double> fcrl( mUdf(double), mUdf(double) );
    bool found = false;
    for ( const Coord& c : pts )
    {
	if ( !c.isDefined() )
	    continue;
	const Geom::Point2D<double> f = b2c.transformBackNoSnap( c );
	if ( !f.isDefined() )
	    continue;
	if ( !found )
	{
	    finl = Interval<double>( f.x, f.x );
	    fcrl = Interval<double>( f.y, f.y );
	    found = true;
	    continue;
	}
	finl.start = std::min( finl.start, f.x );
	finl.stop = std::max( finl.stop, f.x );
	fcrl.start = std::min( fcrl.start, f.y );
	fcrl.stop = std::max( fcrl.stop, f.y );
    }
    if ( !found )
	return false;

    // An end on a whole number comes back from the transform a hair off it;
    // that should not add an inline or crossline.
    auto wholeFloor = []( double v )
    { const double r = std::round( v );
      return clampedInt( std::fabs(v-r) < 1e-6 ? r : std::floor(v) ); };
    auto wholeCeil = []( double v )
    { const double r = std::round( v );
      return clampedInt( std::fabs(v-r) < 1e-6 ? r : std::ceil(v) ); };
    inl = Interval<int>( wholeFloor(finl.start), wholeCeil(finl.stop) );
    crl = Interval<int>( wholeFloor(fcrl.start), wholeCeil(fcrl.stop) );
    return true;
}


double snapDownOnGrid( double v, int start, int step )
{
    const double absstep = step ? std::abs( double(step) ) : 1.;
    const double q = (v - start) / absstep;
    const double whole = std::round( q );
    const double tol = std::fabs(q) < 1e-5 ? 1e-5 : 1e-5 * std::fabs(q);
    const double k = std::fabs(q - whole) <= tol ? whole : std::floor( q );
    return start + k * absstep;
}


Coord3 findHorizonIntersection( const Coord3& p0, const Coord3& p1,
				const Geometry::BinIDSurface& surf,
				bool lastseg )
{
    if ( !p0.isDefined() || !p1.isDefined() || surf.isEmpty() )
	return Coord3::udf();

    const Pos::IdxPair2Coord& b2c = SI().binID2Coord();
    const Geom::Point2D<double> f0 = b2c.transformBackNoSnap( p0.coord() );
    const Geom::Point2D<double> f1 = b2c.transformBackNoSnap( p1.coord() );
    if ( !f0.isDefined() || !f1.isDefined() )
	return Coord3::udf();

    const GridScan rows = scanRange( f0.x, f1.x, surf.rowRange() );
    const GridScan cols = scanRange( f0.y, f1.y, surf.colRange() );
    const Coord3 d = minus( p1, p0 );
    const int rs = int( rows.step_ ), cs = int( cols.step_ );
    for ( od_int64 i=rows.first_; i<=rows.last_; i+=rows.step_ )
    {
	for ( od_int64 c=cols.first_; c<=cols.last_; c+=cols.step_ )
	{
	    const int row = int( i ), col = int( c );
	    const Coord3 c00 = surf.getKnot( RowCol(row,col), true );
	    const Coord3 c01 = surf.getKnot( RowCol(row,col+cs), true );
	    const Coord3 c11 = surf.getKnot( RowCol(row+rs,col+cs), true );
	    const Coord3 c10 = surf.getKnot( RowCol(row+rs,col), true );
	    if ( !c00.isDefined() || !c11.isDefined() )
		continue;

	    double t;
	    if ( (c01.isDefined()
		    && hitsTriangle(p0,d,c00,c01,c11,lastseg,t))
	      || (c10.isDefined()
		    && hitsTriangle(p0,d,c00,c11,c10,lastseg,t)) )
		return Coord3( p0.x + t*d.x, p0.y + t*d.y, p0.z + t*d.z );
	}
    }
    return Coord3::udf();
}


void faultHorizonPolyline( const Geometry::FaultStickSet& sticks,
			   const Geometry::BinIDSurface& surf,
			   TypeSet<Coord3>& pts )
{
    pts.erase();
    const int nrsticks = sticks.nrSticks();
    for ( int is=0; is<nrsticks; is++ )
    {
	const TypeSet<Coord3>* knots = sticks.getStick( is );
	const int nrknots = knots ? knots->size() : 0;
	for ( int ik=0; ik<nrknots-1; ik++ )
	{
	    const Coord3 hit = findHorizonIntersection( (*knots)[ik],
				(*knots)[ik+1], surf, ik == nrknots-2 );
	    if ( hit.isDefined() )
		pts.add( hit );
	}
    }

    for ( int is=nrsticks-1; is>=0; is-- )
    {
	const TypeSet<Coord3>* knots = sticks.getStick( is );
	const int nrknots = knots ? knots->size() : 0;
	if ( nrknots < 2 )
	    continue;
	for ( int ik=nrknots-1; ik>0; ik-- )
	{
	    const Coord3 hit = findHorizonIntersection( (*knots)[ik-1],
				(*knots)[ik], surf, ik == nrknots-1 );
	    if ( hit.isDefined() )
		pts.add( hit );
	}
    }
}

} // namespace OrvTools
