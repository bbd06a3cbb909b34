/*
 * Reduces 2D lines to the points where they bend. The parallel task splits its work by line:
 * doPrepare() makes one empty slot per line, doWork() fills slots from several threads, and
 * doFinish() moves the results to the set that bendPoints() returns. Results can therefore be read
 * after the task has finished, not during it.
 */
#include "bendpointfinder.h"
#include "errmsg.h"
#include "survgeom2d.h"
#include <cmath>

namespace Survey
{

// Measures to the segment and not to the endless line through it. With a=(0,0), b=(10,0) and
// p=(13,4), t is 1.3 and is cut to 1, so the result is 9+16=25.
static double sqDistToSegment( const Coord& p, const Coord& a, const Coord& b )
{
    const Coord ab = b - a;
    const double len2 = ab.dot( ab );
    // Both ends coincide, as on a line that closes on itself; this avoids dividing by zero.
    if ( len2 <= 0 ) return p.sqDistTo( a );
    double t = (p - a).dot( ab ) / len2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return p.sqDistTo( a + ab*t );
}

void findBendPoints( const TypeSet<Coord>& pts, double tol, TypeSet<int>& idxs )
{
    idxs.erase();
    const int sz = pts.size();
    if ( sz < 1 ) return;
    if ( sz == 1 ) { idxs.add( 0 ); return; }
    std::vector<char> keep( size_t(sz), 0 );
    keep[0] = keep[sz-1] = 1;
    // Squared once to compare without square roots. Zero or a negative tolerance keeps any point
    // that is off its segment.
    const double tol2 = tol > 0 ? tol*tol : 0;
    // Segments still to be split, as index pairs. A stack of its own keeps long lines from causing
    // deep recursion.
    std::vector<std::pair<int,int> > stack( 1, std::make_pair(0,sz-1) );
    while ( !stack.empty() )
    {
	const auto seg = stack.back(); stack.pop_back();
	// Starting at the tolerance means that a farthest point is found only if it lies beyond it.
	int farthest = -1; double maxd2 = tol2;
	for ( int idx=seg.first+1; idx<seg.second; idx++ )
	{
	    const double d2 = sqDistToSegment( pts[idx], pts[seg.first],
					       pts[seg.second] );
	    if ( d2 > maxd2 ) { maxd2 = d2; farthest = idx; }
	}
	if ( farthest < 0 ) continue;
	keep[farthest] = 1;
	stack.emplace_back( seg.first, farthest );
	stack.emplace_back( farthest, seg.second );
    }
    // The splits mark points in no fixed order; this pass makes the indices ascending.
    for ( int idx=0; idx<sz; idx++ )
	if ( keep[idx] ) idxs.add( idx );
}

double bendPointTolerance( const PosInfo::Line2DData& ld )
{ return 0.1 * ld.medianTrcDist(); }

}


BendPointFinder2DGeomSet::BendPointFinder2DGeomSet(
				const TypeSet<Pos::GeomID>& ids )
    : geomids_(ids)
{}

bool BendPointFinder2DGeomSet::doPrepare( int )
{
    bendptset_.erase();
    // Frees what a run that did not reach doFinish() may have left behind.
    for ( auto* bp : work_ ) delete bp;
    work_.assign( size_t(geomids_.size()), nullptr );
    return true;
}

bool BendPointFinder2DGeomSet::doWork( od_int64 start, od_int64 stop, int )
{
    for ( od_int64 idx=start; idx<=stop && shouldContinue(); idx++ )
    {
	const Pos::GeomID gid = geomids_[int(idx)];
	const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	const Survey::Geometry2D* g2d = geom ? geom->as2D() : nullptr;
	if ( !g2d || g2d->data().isEmpty() )
	{
	    ErrMsg( BufferString("BendPointFinder2DGeomSet::doWork - "
			"no 2D geometry with positions for line ",gid.asInt()) );
	    // A skipped line still counts as done, so progress can reach the total. Its slot stays
	    // null.
	    addToNrDone( 1 );
	    continue;
	}
	const auto& posns = g2d->data().positions();
	auto* bp = new BendPoints;
	bp->geomid_ = gid;
	if ( keepall_ )
	    for ( int ip=0; ip<posns.size(); ip++ ) bp->idxs_.add( ip );
	else
	{
	    TypeSet<Coord> pts;
	    for ( const auto& p : posns ) pts.add( p.coord_ );
	    Survey::findBendPoints( pts,
		    Survey::bendPointTolerance(g2d->data()), bp->idxs_ );
	}
	// Each index has its own slot, so the threads need no lock.
	work_[size_t(idx)] = bp;
	addToNrDone( 1 );
    }
    return true;
}

bool BendPointFinder2DGeomSet::doFinish( bool success )
{
    // Input order, whatever order the threads finished in.
    for ( auto* bp : work_ )
	if ( bp ) bendptset_.add( bp );
    // The pointers now belong to bendptset_; dropping them here keeps the destructor from deleting
    // them again.
    work_.clear();
    return success;
}

BendPointFinder2DGeomSet::~BendPointFinder2DGeomSet()
{
    for ( auto* bp : work_ ) delete bp;
}
