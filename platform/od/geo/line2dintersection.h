#pragma once
// Crossings of 2D lines, from the polylines through their bend points.

#include "bendpointfinder.h"
#include "coord.h"
#include "paralleltask.h"

// The crossings of one line with the other lines, sorted by the trace
// number on this line.
class mExpGeo Line2DInterSection
{
public:
    struct Point
    {
			Point( Pos::GeomID line=Pos::GeomID::udf(),
			       int mytrcnr=0, int linetrcnr=0,
			       const Coord& pos=Coord::udf() )
			    : line(line), mytrcnr(mytrcnr)
			    , linetrcnr(linetrcnr), pos(pos)	{}
	Pos::GeomID	line;		// the crossing line
	int		mytrcnr;	// trace number on this line
	int		linetrcnr;	// trace number on the crossing line
	Coord		pos;		// XY of the crossing
    };

			Line2DInterSection( Pos::GeomID gid ) : geomid_(gid) {}
    Pos::GeomID		geomID() const		{ return geomid_; }
    int			size() const		{ return points_.size(); }
    bool		isEmpty() const		{ return points_.isEmpty(); }
    const Point&	getPoint( int idx ) const	{ return points_[idx]; }
    const TypeSet<Point>& points() const	{ return points_; }
    void		addPoint(Pos::GeomID line,int mytrcnr,int linetrcnr,
				 const Coord& pos=Coord::udf());
    // By my trace number, then by crossing line.
    void		sort();

protected:
    Pos::GeomID		geomid_;
    TypeSet<Point>	points_;
};


// One entry per line, in the order of the finder's input; every crossing
// is listed under both lines.
class mExpGeo Line2DInterSectionSet : public ManagedObjectSet<Line2DInterSection>
{
public:
    const Line2DInterSection* getByGeomID(Pos::GeomID) const;
    int			totalNrPoints() const;
};


// For every pair of lines, the segment-segment crossings of their bend-point
// polylines (bounding boxes culled first). At a crossing each line's trace
// number is that of its position nearest the crossing (ties: the lower
// trace number). A line does not cross itself; collinear overlaps give no
// crossing; touching (an end on the other line) counts; a crossing through
// a shared vertex is found once.
class mExpGeo Line2DInterSectionFinder : public ParallelTask
{
public:
			Line2DInterSectionFinder(const ObjectSet<BendPoints>&,
						 Line2DInterSectionSet&);

    uiString		uiMessage() const override
			{ return uiString( "Finding line intersections" ); }
    uiString		uiNrDoneText() const override
			{ return uiString( "Lines done" ); }
    od_int64		nrIterations() const override
			{ return bendpts_.size(); }

protected:
    struct Line;
    bool		doPrepare(int) override;
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish(bool) override;

    const ObjectSet<BendPoints>& bendpts_;
    Line2DInterSectionSet& result_;
    std::vector<Line*>	lines_;

    void		findCrossings(int lidx1,int lidx2,
				      TypeSet<Line2DInterSection::Point>&) const;
    void		clearLines();
public:
			~Line2DInterSectionFinder();
};
