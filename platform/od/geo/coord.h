/*
 * Provides the position types with their arithmetic and distances. Coord is Point2D in double
 * precision and inherits its operators, while Coord3 adds a Z and can hand back its XY part as a
 * Coord. Undefined positions carry the marker values of Values::Undef, and the arithmetic does not
 * test for them, so callers check isDefined() first.
 */
#pragma once
// XY and XYZ positions (metres or feet; Z in survey units).

#include "commondefs.h"
#include "undefval.h"
#include <cmath>

namespace Geom
{
template <class T>
class Point2D
{
public:
			// A default position is the origin, which counts as defined; use udf() for "no
			// position".
			Point2D() : x(0), y(0)			{}
			Point2D( T xx, T yy ) : x(xx), y(yy)	{}
    static Point2D	udf()	{ return Point2D( mUdf(T), mUdf(T) ); }
    // One undefined coordinate makes the whole position undefined.
    bool		isDefined() const { return !mIsUdf(x) && !mIsUdf(y); }
    bool		isUdf() const	{ return !isDefined(); }
    // Compares exactly, without a tolerance, so positions that were calculated in different ways
    // may differ.
    bool		operator==( const Point2D& o ) const
			{ return x==o.x && y==o.y; }
    bool		operator!=( const Point2D& o ) const
			{ return !(*this == o); }
    Point2D		operator+( const Point2D& o ) const
			{ return Point2D( x+o.x, y+o.y ); }
    Point2D		operator-( const Point2D& o ) const
			{ return Point2D( x-o.x, y-o.y ); }
    Point2D		operator*( T f ) const	{ return Point2D( x*f, y*f ); }
    Point2D		operator/( T f ) const	{ return Point2D( x/f, y/f ); }
    Point2D&		operator+=( const Point2D& o )
			{ x += o.x; y += o.y; return *this; }
    // Enough for comparing distances, and cheaper than distTo() as it takes no square root.
    T			sqDistTo( const Point2D& o ) const
			{ const T dx = x-o.x, dy = y-o.y; return dx*dx + dy*dy; }
    T			distTo( const Point2D& o ) const
			{ return std::sqrt( sqDistTo(o) ); }
    T			abs() const	{ return std::sqrt( x*x + y*y ); }
    T			dot( const Point2D& o ) const { return x*o.x + y*o.y; }

    T			x;
    T			y;
};
}

class Coord : public Geom::Point2D<double>
{
public:
			Coord() {}
			Coord( double xx, double yy ) : Geom::Point2D<double>(xx,yy) {}
			// Implicit, because the inherited operators return the base type: this is what allows
			// "Coord ab = b - a".
			Coord( const Geom::Point2D<double>& p )
			    : Geom::Point2D<double>(p)	{}
    static Coord	udf()	{ return Coord( mUdf(double), mUdf(double) ); }
    double		sqHorDistTo( const Coord& o ) const { return sqDistTo(o); }
};

class Coord3
{
public:
			Coord3() : x(0), y(0), z(0)	{}
			Coord3( double xx, double yy, double zz )
			    : x(xx), y(yy), z(zz)	{}
			Coord3( const Coord& c, double zz )
			    : x(c.x), y(c.y), z(zz)	{}
    static Coord3	udf()
			{ return Coord3( mUdf(double), mUdf(double), mUdf(double) ); }
    bool		isDefined() const
			{ return !mIsUdf(x) && !mIsUdf(y) && !mIsUdf(z); }
    Coord		coord() const		{ return Coord( x, y ); }
    bool		operator==( const Coord3& o ) const
			{ return x==o.x && y==o.y && z==o.z; }
    // Leaves Z out, so it also works when Z is a time.
    double		sqHorDistTo( const Coord3& o ) const
			{ return coord().sqDistTo( o.coord() ); }
    // Mixes Z with XY, so the result is a real distance only if both are in the same unit.
    double		distTo( const Coord3& o ) const
			{ const double dx=x-o.x, dy=y-o.y, dz=z-o.z;
			  return std::sqrt( dx*dx+dy*dy+dz*dz ); }
    double		x, y, z;
};
