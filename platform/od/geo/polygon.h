#pragma once
// Polygons in the plane. The x and y ranges are kept up to date with every
// change of the vertices, so concurrent readers never compute them.

#include "coord.h"
#include "geommod.h"
#include "ranges.h"
#include "typeset.h"
#include <algorithm>
#include <cmath>

namespace Geom
{
// Sign of (b-a) x (c-a), exact for any finite doubles: a floating-point
// filter, then an exact expansion sum of the six products.
inline int exactOrientSign( double ax, double ay, double bx, double by,
			    double cx, double cy )
{
    const double detl = (bx-ax)*(cy-ay);
    const double detr = (by-ay)*(cx-ax);
    const double det = detl - detr;
    const double eps = 1.1102230246251565e-16;	// 2^-53
    const double bound = (3. + 16.*eps) * eps * (std::fabs(detl)
						 + std::fabs(detr));
    if ( det > bound ) return 1;
    if ( -det > bound ) return -1;

    // det = bx*cy - bx*ay - ax*cy - by*cx + by*ax + ay*cx (ax*ay cancels).
    const double f[6][2] = { {bx,cy}, {-bx,ay}, {-ax,cy}, {-by,cx},
			     {by,ax}, {ay,cx} };
    double e[24];
    int n = 0;
    auto grow = [&e,&n]( double q )
    {
	int m = 0;
	for ( int i=0; i<n; i++ )
	{
	    const double s = q + e[i];
	    const double bv = s - q;
	    const double err = (q - (s - bv)) + (e[i] - bv);
	    q = s;
	    if ( err != 0 ) e[m++] = err;
	}
	if ( q != 0 ) e[m++] = q;
	n = m;
    };
    for ( const auto& pr : f )
    {
	const double p = pr[0] * pr[1];
	const double lo = std::fma( pr[0], pr[1], -p );
	grow( lo );
	grow( p );
    }
    // Non-overlapping, increasing magnitude: the last one has the sign.
    if ( n == 0 ) return 0;
    return e[n-1] > 0 ? 1 : -1;
}
}


template <class T>
class ODPolygon
{
public:
    typedef Geom::Point2D<T> Point;

			ODPolygon()				{}
			ODPolygon( const TypeSet<Point>& pts )
			    : poly_(pts)	{ updateRanges(); }

    void		add( const Point& p )
			{ poly_.add( p ); includeInRanges( p ); }
    void		insert( int i, const Point& p )
			{ poly_.insert( i, p ); includeInRanges( p ); }
    void		remove( int i )
			{ poly_.removeSingle( i ); updateRanges(); }
    void		setEmpty()	{ poly_.erase(); updateRanges(); }
    void		erase()		{ setEmpty(); }
    void		setData( const TypeSet<Point>& pts )
			{ poly_ = pts; updateRanges(); }

    int			size() const		{ return poly_.size(); }
    bool		isEmpty() const		{ return poly_.isEmpty(); }
    const Point&	getVertex( int i ) const { return poly_[i]; }
    void		setVertex( int i, const Point& p )
			{ poly_[i] = p; updateRanges(); }
    const TypeSet<Point>& data() const		{ return poly_; }

    void		setClosed( bool yn )	{ closed_ = yn; }
    bool		isClosed() const	{ return closed_; }
    void		setUdfPoint( const Point& p )	{ udfpt_ = p; }
    const Point&	getUdfPoint() const	{ return udfpt_; }

    // Undefined while the polygon has no vertex.
    Interval<T>		getRange( bool forx ) const
			{ return forx ? xrg_ : yrg_; }

    // The polygon is taken as a closed ring whatever its closed flag. A
    // point within eps of an edge is on the border.
    bool		isInside(const Point&,bool borderinside,T eps) const;
    bool		isOnBorder(const Point&,T eps) const;

    // Replaces the vertices by their convex hull (counter-clockwise from the
    // lowest x, then lowest y; duplicates and collinear boundary points
    // dropped) and closes the polygon.
    void		convexHull();

    // Cross product of (b-a) and (c-a): > 0 for a left turn.
    static T		orient( const Point& a, const Point& b,
				const Point& c )
			{ return (b.x-a.x)*(c.y-a.y) - (b.y-a.y)*(c.x-a.x); }
    // The exact sign of orient() (1 left, -1 right, 0 collinear).
    static int		orientSign( const Point& a, const Point& b,
				    const Point& c )
			{ return Geom::exactOrientSign( double(a.x), double(a.y),
				double(b.x), double(b.y),
				double(c.x), double(c.y) ); }

protected:
    TypeSet<Point>	poly_;
    bool		closed_ = true;
    Point		udfpt_ = Point::udf();
    Interval<T>		xrg_;
    Interval<T>		yrg_;

    void		includeInRanges( const Point& p )
			{ xrg_.include( p.x, false ); yrg_.include( p.y, false ); }
    void		updateRanges()
			{ xrg_ = Interval<T>(); yrg_ = Interval<T>();
			  for ( const auto& p : poly_ ) includeInRanges( p ); }
    static T		sqDistToSegment(const Point& p,const Point& a,
					const Point& b);
};


template <class T>
T ODPolygon<T>::sqDistToSegment( const Point& p, const Point& a,
				 const Point& b )
{
    const T dx = b.x - a.x, dy = b.y - a.y;
    const T len2 = dx*dx + dy*dy;
    if ( len2 <= 0 )
	return p.sqDistTo( a );
    T t = ((p.x-a.x)*dx + (p.y-a.y)*dy) / len2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const Point q( a.x + t*dx, a.y + t*dy );
    return p.sqDistTo( q );
}


template <class T>
bool ODPolygon<T>::isOnBorder( const Point& p, T eps ) const
{
    const int n = size();
    if ( n == 0 ) return false;
    const T eps2 = eps > 0 ? eps*eps : T(0);
    for ( int i=0; i<n; i++ )
    {
	const Point& a = poly_[i];
	const Point& b = poly_[ i+1 < n ? i+1 : 0 ];
	if ( sqDistToSegment(p,a,b) <= eps2 )
	    return true;
    }
    return false;
}


template <class T>
bool ODPolygon<T>::isInside( const Point& p, bool borderinside, T eps ) const
{
    const int n = size();
    if ( n == 0 || !p.isDefined() ) return false;
    if ( isOnBorder(p,eps) )
	return borderinside;
    if ( n < 3 ) return false;
    if ( xrg_.isUdf() || p.x < xrg_.start || p.x > xrg_.stop
		      || p.y < yrg_.start || p.y > yrg_.stop )
	return false;

    // Crossings of the rightward ray; each edge counts for the half-open
    // span [min y, max y) so that a vertex on the ray counts once.
    bool inside = false;
    for ( int i=0, j=n-1; i<n; j=i++ )
    {
	const Point& a = poly_[i];
	const Point& b = poly_[j];
	if ( (a.y > p.y) == (b.y > p.y) )
	    continue;
	const T xcross = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
	if ( p.x < xcross )
	    inside = !inside;
    }
    return inside;
}


template <class T>
void ODPolygon<T>::convexHull()
{
    std::vector<Point> pts;
    pts.reserve( poly_.size() );
    for ( const auto& p : poly_ )
	if ( p.isDefined() )
	    pts.push_back( p );
    std::sort( pts.begin(), pts.end(), []( const Point& a, const Point& b )
	       { return a.x < b.x || (a.x == b.x && a.y < b.y); } );
    pts.erase( std::unique(pts.begin(),pts.end()), pts.end() );

    closed_ = true;
    const int n = int( pts.size() );
    if ( n < 3 )
    {
	poly_ = TypeSet<Point>( pts );
	updateRanges();
	return;
    }

    // Andrew's monotone chain: lower hull left to right, then upper hull
    // right to left. Only strict left turns are kept.
    std::vector<Point> hull( 2*n );
    int k = 0;
    for ( int i=0; i<n; i++ )
    {
	while ( k >= 2 && orientSign(hull[k-2],hull[k-1],pts[i]) <= 0 )
	    k--;
	hull[k++] = pts[i];
    }
    for ( int i=n-2, lowend=k+1; i>=0; i-- )
    {
	while ( k >= lowend && orientSign(hull[k-2],hull[k-1],pts[i]) <= 0 )
	    k--;
	hull[k++] = pts[i];
    }
    hull.resize( k > 1 ? k-1 : k );	// the last equals the first
    // All points collinear: the chain keeps the two ends only.
    poly_ = TypeSet<Point>( hull );
    updateRanges();
}
