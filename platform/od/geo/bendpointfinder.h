#pragma once
// Bend points of 2D lines: the positions where a line changes direction,
// found with Douglas-Peucker simplification.

#include "paralleltask.h"
#include "posinfo.h"
#include "typeset.h"

namespace PosInfo { class Line2DData; }

// Indices into the line's positions, ascending, always with the first and
// the last.
struct BendPoints
{
    Pos::GeomID		geomid_;
    TypeSet<int>	idxs_;
};


namespace Survey
{
// Douglas-Peucker over a polyline: every point farther than tol from the
// simplified polyline is kept. Ascending indices with first and last.
mGlobal(Geo) void findBendPoints(const TypeSet<Coord>&,double tol,
				 TypeSet<int>& idxs);
// The tolerance used for a line: 0.1 x its median trace spacing.
mGlobal(Geo) double bendPointTolerance(const PosInfo::Line2DData&);
}


// Finds the bend points of each line that has a 2D geometry with at least
// one position; lines without are left out (and logged).
class mExpGeo BendPointFinder2DGeomSet : public ParallelTask
{
public:
			BendPointFinder2DGeomSet(const TypeSet<Pos::GeomID>&);
			~BendPointFinder2DGeomSet();

    const ObjectSet<BendPoints>& bendPoints() const	{ return bendptset_; }
    // Keep every position as a bend point (tests, exact crossings).
    void		setKeepAllPositions( bool yn )	{ keepall_ = yn; }

    uiString		uiMessage() const override
			{ return uiString( "Finding bend points" ); }
    uiString		uiNrDoneText() const override
			{ return uiString( "Lines done" ); }
    od_int64		nrIterations() const override
			{ return geomids_.size(); }

protected:
    bool		doPrepare(int) override;
    bool		doWork(od_int64,od_int64,int) override;
    bool		doFinish(bool) override;

    TypeSet<Pos::GeomID> geomids_;
    bool		keepall_ = false;
    std::vector<BendPoints*> work_;
    ManagedObjectSet<BendPoints> bendptset_;
};
