/*
 * Solves the linear equations behind the inline/crossline to XY transform in both directions: from
 * three known points to the coefficients, and from an XY back to a fractional position. Both rest
 * on a 2x2 determinant, and only an exact zero counts as singular.
 */
#include "posinfo.h"

namespace Pos
{
Geom::Point2D<double> IdxPair2Coord::transformBackNoSnap( const Coord& c ) const
{
    if ( !c.isDefined() ) return Geom::Point2D<double>::udf();
    const double det = xtr_.b*ytr_.c - xtr_.c*ytr_.b;
    if ( det == 0 ) return Geom::Point2D<double>::udf();
    const double dx = c.x - xtr_.a, dy = c.y - ytr_.a;
    return Geom::Point2D<double>( ( ytr_.c*dx - xtr_.c*dy ) / det,
				  ( xtr_.b*dy - ytr_.b*dx ) / det );
}

bool IdxPair2Coord::isValid() const
{ return xtr_.b*ytr_.c - xtr_.c*ytr_.b != 0; }

bool IdxPair2Coord::set3Pts( const BinID& b0, const BinID& b1, const BinID& b2,
			     const Coord& c0, const Coord& c1, const Coord& c2 )
{
    // Solve [1 i j] [a b c]^T = v for X and Y with Cramer's rule.
    const double i0=b0.inl(), j0=b0.crl(), i1=b1.inl(), j1=b1.crl(),
		 i2=b2.inl(), j2=b2.crl();
    // Zero for collinear or repeated bins: (0,0), (1,0), (0,1) give 1, while (0,0), (1,1), (2,2)
    // give 1*2 - 2*1 = 0. The old coefficients are then kept.
    const double det = (i1-i0)*(j2-j0) - (i2-i0)*(j1-j0);
    if ( det == 0 ) return false;
    auto solve = [&]( double v0, double v1, double v2, DirTransform& t )
    {
	t.b = ( (v1-v0)*(j2-j0) - (v2-v0)*(j1-j0) ) / det;
	t.c = ( (i1-i0)*(v2-v0) - (i2-i0)*(v1-v0) ) / det;
	t.a = v0 - t.b*i0 - t.c*j0;
    };
    solve( c0.x, c1.x, c2.x, xtr_ );
    solve( c0.y, c1.y, c2.y, ytr_ );
    return true;
}
}
