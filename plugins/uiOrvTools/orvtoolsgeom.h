#pragma once
// The geometry of the horizon and polygon tools, kept apart from their
// windows: the inline/crossline span of 2D line ends and the intersection of
// fault sticks with a horizon's triangulated grid.

#include "uiorvtoolsmod.h"
#include "coord.h"
#include "ranges.h"
#include "typeset.h"

namespace Geometry { class BinIDSurface; class FaultStickSet; }
namespace Pos { class IdxPair2Coord; }

namespace OrvTools
{

/* The whole inline and crossline numbers spanning the points: each point to
   fractional (inline, crossline) without snapping, then the floor of the
   minimum and the ceiling of the maximum; within 1e-6 of a whole number
   they are that number. Undefined points are left out; false when none is
   left. */
mGlobal(uiOrvTools) bool lineEndsRange(const TypeSet<Coord>&,
				const Pos::IdxPair2Coord&,
				Interval<int>& inl,Interval<int>& crl);

/* The grid value start + k*|step| at or below v, with k the floor of
   (v - start)/|step|; a quotient within a relative 1e-5 of a whole number
   (1e-5 absolute below 1e-5) counts as that number. A negative step gives
   the same lattice as its absolute value. */
mGlobal(uiOrvTools) double snapDownOnGrid(double v,int start,int step);

/* Where the segment p0-p1 (X, Y in survey XY units, Z in survey Z units)
   first meets the surface, scanning the grid cells under the segment by
   ascending inline, then crossline; each cell is the two triangles
   (c00,c01,c11) and (c00,c11,c10), and a triangle with an undefined corner
   is not there. The segment holds its start and not its end, so that a knot
   on the horizon is found once along a stick; the last segment of a stick
   (lastseg) holds both. Coord3::udf() when there is no hit. */
mGlobal(uiOrvTools) Coord3 findHorizonIntersection(const Coord3& p0,
				const Coord3& p1,const Geometry::BinIDSurface&,
				bool lastseg=false);

/* The intersections of every stick segment with the surface: the forward
   pass over the sticks and their segments, then the backward pass over the
   same segments in reverse order (each still from its lower to its higher
   knot), so the list is the forward points followed by the same points in
   reverse order. */
mGlobal(uiOrvTools) void faultHorizonPolyline(const Geometry::FaultStickSet&,
				const Geometry::BinIDSurface&,TypeSet<Coord3>&);

} // namespace OrvTools
