/*
 * Finds where 2D survey lines cross and keeps the crossings per line. The finder runs as a
 * parallel task: doPrepare turns each input line into a polyline with a bounding box and adds an
 * empty result entry at the same index, doWork fills the entries, and doFinish frees the
 * polylines. During doWork the polylines are only read and each index writes to its own entry, so
 * the threads share no data that changes.
 */
#include "line2dintersection.h"
#include "survgeom2d.h"
#include <algorithm>
#include <cmath>

void Line2DInterSection::addPoint( Pos::GeomID line, int mytrcnr,
				   int linetrcnr, const Coord& pos )
{ points_.add( Point(line,mytrcnr,linetrcnr,pos) ); }

void Line2DInterSection::sort()
{
    // Two crossings with the same line at the same trace compare equal; the stable sort leaves
    // them in the order they were found.
    std::stable_sort( points_.begin(), points_.end(),
	[]( const Point& a, const Point& b )
	{ return a.mytrcnr < b.mytrcnr
	      || (a.mytrcnr == b.mytrcnr && a.line < b.line); } );
}

const Line2DInterSection* Line2DInterSectionSet::getByGeomID(
						Pos::GeomID gid ) const
{
    for ( const auto* lis : *this )
	if ( lis->geomID() == gid )
	    return lis;
    return nullptr;
}

int Line2DInterSectionSet::totalNrPoints() const
{
    int nr = 0;
    for ( const auto* lis : *this ) nr += lis->size();
    return nr;
}


struct Line2DInterSectionFinder::Line
{
    Pos::GeomID		geomid_;
    RefMan<const Survey::Geometry2D> geom_;
    TypeSet<Coord>	pts_;
    // The inverted ranges stand for a line without points; the first point sets all four limits.
    double		minx_ = 0, maxx_ = -1, miny_ = 0, maxy_ = -1;

    bool		hasSegments() const	{ return pts_.size() > 1; }
};

Line2DInterSectionFinder::Line2DInterSectionFinder(
		const ObjectSet<BendPoints>& bps, Line2DInterSectionSet& res )
    : bendpts_(bps), result_(res)
{}

Line2DInterSectionFinder::~Line2DInterSectionFinder()
{ clearLines(); }

void Line2DInterSectionFinder::clearLines()
{
    for ( auto* l : lines_ ) delete l;
    lines_.clear();
}

bool Line2DInterSectionFinder::doPrepare( int )
{
    clearLines();
    result_.erase();
    for ( const BendPoints* bp : bendpts_ )
    {
	Line* l = new Line;
	l->geomid_ = bp->geomid_;
	const Survey::Geometry* g = Survey::GM().getGeometry( bp->geomid_ );
	// An unknown or non-2D geometry gives a null pointer and no points. hasSegments() is then
	// false, so findCrossings returns before it uses geom_.
	l->geom_ = g ? g->as2D() : nullptr;
	if ( l->geom_ )
	{
	    const auto& posns = l->geom_->data().positions();
	    for ( int idx : bp->idxs_ )
	    {
		if ( !posns.validIdx(idx) || !posns[idx].coord_.isDefined() )
		    continue;
		const Coord& c = posns[idx].coord_;
		if ( !l->pts_.isEmpty() && l->pts_.last() == c ) continue;
		if ( l->pts_.isEmpty() )
		    { l->minx_ = l->maxx_ = c.x; l->miny_ = l->maxy_ = c.y; }
		l->minx_ = std::min( l->minx_, c.x );
		l->maxx_ = std::max( l->maxx_, c.x );
		l->miny_ = std::min( l->miny_, c.y );
		l->maxy_ = std::max( l->maxy_, c.y );
		l->pts_.add( c );
	    }
	}
	// Lines without usable points are added too, because doWork uses one index for both lines_ and
	// result_.
	lines_.push_back( l );
	result_.add( new Line2DInterSection(bp->geomid_) );
    }
    return true;
}

static double cross( const Coord& a, const Coord& b )
{ return a.x*b.y - a.y*b.x; }

void Line2DInterSectionFinder::findCrossings( int ia, int ib,
		TypeSet<Line2DInterSection::Point>& res ) const
{
    const Line& a = *lines_[ia];
    const Line& b = *lines_[ib];
    res.erase();
    if ( !a.hasSegments() || !b.hasSegments() ) return;
    const double ext = std::max( { a.maxx_-a.minx_, a.maxy_-a.miny_,
				   b.maxx_-b.minx_, b.maxy_-b.miny_ } );
    // The tolerance grows with the size of the lines: an extent of 9999 gives 1e-9 * 10000 = 1e-5,
    // and crossings within ten times that, 1e-4, count as one.
    const double postol = 1e-9 * (ext + 1.);
    if ( a.maxx_ + postol < b.minx_ || b.maxx_ + postol < a.minx_
      || a.maxy_ + postol < b.miny_ || b.maxy_ + postol < a.miny_ )
	return;

    const double eps = 1e-9;
    TypeSet<Coord> found;
    for ( int sa=1; sa<a.pts_.size(); sa++ )
    {
	const Coord& p = a.pts_[sa-1];
	const Coord r = a.pts_[sa] - p;
	const double aminx = std::min(p.x,a.pts_[sa].x) - postol;
	const double amaxx = std::max(p.x,a.pts_[sa].x) + postol;
	const double aminy = std::min(p.y,a.pts_[sa].y) - postol;
	const double amaxy = std::max(p.y,a.pts_[sa].y) + postol;
	for ( int sb=1; sb<b.pts_.size(); sb++ )
	{
	    const Coord& q = b.pts_[sb-1];
	    const Coord& q1 = b.pts_[sb];
	    if ( std::max(q.x,q1.x) < aminx || std::min(q.x,q1.x) > amaxx
	      || std::max(q.y,q1.y) < aminy || std::min(q.y,q1.y) > amaxy )
		continue;
	    const Coord s = q1 - q;
	    const double d = cross( r, s );
	    // Parallel or collinear: no single crossing point.
	    if ( std::fabs(d) <= 1e-12 * r.abs() * s.abs() )
		continue;
	    const Coord qp = q - p;
	    // Solves p + t*r = q + u*s. With p=(0,0), r=(10,0), q=(5,-5) and s=(0,10), d is 100 and t
	    // and u are both 0.5, so the crossing is (5,0).
	    const double t = cross( qp, s ) / d;
	    const double u = cross( qp, r ) / d;
	    if ( t < -eps || t > 1+eps || u < -eps || u > 1+eps )
		continue;
	    // The test above lets t pass 0 or 1 by eps; clamping puts the point back on the segment.
	    const Coord pos = p + r * std::clamp( t, 0., 1. );
	    bool dupl = false;
	    for ( const Coord& f : found )
		if ( f.distTo(pos) <= postol*10 ) { dupl = true; break; }
	    if ( !dupl ) found.add( pos );
	}
    }
    for ( const Coord& pos : found )
    {
	const int ta = a.geom_->getPosByCoord( pos );
	const int tb = b.geom_->getPosByCoord( pos );
	if ( mIsUdf(ta) || mIsUdf(tb) ) continue;
	res.add( Line2DInterSection::Point(b.geomid_,ta,tb,pos) );
    }
}

bool Line2DInterSectionFinder::doWork( od_int64 start, od_int64 stop, int )
{
    TypeSet<Line2DInterSection::Point> pts;
    for ( od_int64 li=start; li<=stop && shouldContinue(); li++ )
    {
	const int i = int( li );
	Line2DInterSection& lis = *result_[i];
	for ( int j=0; j<int(lines_.size()); j++ )
	{
	    // The same line can be in the input twice under different indexes, so the IDs are compared
	    // as well.
	    if ( j == i || lines_[j]->geomid_ == lines_[i]->geomid_ )
		continue;
	    // Always computed as (lower, higher) so that both lines of a
	    // pair get the very same crossings.
	    const int lo = std::min( i, j ), hi = std::max( i, j );
	    findCrossings( lo, hi, pts );
	    for ( const auto& p : pts )
	    {
		if ( i == lo )
		    lis.addPoint( lines_[hi]->geomid_, p.mytrcnr, p.linetrcnr,
				  p.pos );
		else
		    lis.addPoint( lines_[lo]->geomid_, p.linetrcnr, p.mytrcnr,
				  p.pos );
	    }
	}
	lis.sort();
	addToNrDone( 1 );
    }
    return true;
}

bool Line2DInterSectionFinder::doFinish( bool success )
{
    clearLines();
    return success;
}
