#pragma once
// 2D line geometries: per line its trace numbers and their XY positions,
// kept by the survey's geometry manager Survey::GM() and stored in the data
// store (kind SurvGeom2D). A line's GeomID is its entry's object number.

#include "callback.h"
#include "ioobj.h"
#include "posinfo.h"
#include "ranges.h"
#include "refcount.h"
#include "typeset.h"
#include "uistring.h"
#include <mutex>
#include <unordered_map>

namespace PosInfo
{
struct Line2DPos
{
			Line2DPos( int nr=0, const Coord& c=Coord::udf() )
			    : nr_(nr), coord_(c)	{}
    bool		operator==( const Line2DPos& o ) const
			{ return nr_==o.nr_ && coord_==o.coord_; }
    int			nr_;
    Coord		coord_;
};

// The positions of one line in stored order, and its name.
class mExpGeo Line2DData
{
public:
			Line2DData( const char* lnm=nullptr ) : lnm_(lnm) {}

    const BufferString&	lineName() const	{ return lnm_; }
    void		setLineName( const char* nm )	{ lnm_ = nm; }
    const TypeSet<Line2DPos>& positions() const	{ return posns_; }
    int			size() const		{ return posns_.size(); }
    bool		isEmpty() const		{ return posns_.isEmpty(); }
    void		add(const Line2DPos&);
    void		setEmpty();

    // The first position with that trace number; -1 when absent.
    int			indexOf(int trcnr) const;
    bool		getPos(int trcnr,Line2DPos&) const;
    // Index of the position nearest the XY (ties: the lower trace number);
    // -1 for an empty line or an undefined XY.
    int			nearestIdx(const Coord&,double* dist=nullptr) const;
    // First to last trace number, with the smallest step between neighbours.
    StepInterval<int>	trcNrRange() const;
    // XY distance between neighbouring positions.
    double		medianTrcDist() const;
    double		averageTrcDist() const;
    bool		operator==( const Line2DData& o ) const
			{ return lnm_==o.lnm_ && posns_==o.posns_; }

protected:
    BufferString	lnm_;
    TypeSet<Line2DPos>	posns_;
    std::unordered_map<int,int> idxof_;
};
}


namespace Survey
{
class Geometry2D;

class mExpGeo Geometry : public RefCount::Referenced
{
public:
    virtual bool		is2D() const		= 0;
    Pos::GeomID			getID() const		{ return id_; }
    Pos::GeomID			geomID() const		{ return id_; }
    void			setID( Pos::GeomID id )	{ id_ = id; }
    virtual const char*		getName() const		= 0;
    virtual const Geometry2D*	as2D() const		{ return nullptr; }
    virtual Geometry2D*		as2D()			{ return nullptr; }

protected:
				Geometry()		{}
    Pos::GeomID			id_;
};


class mExpGeo Geometry2D : public Geometry
{
public:
				Geometry2D( const char* lnm=nullptr )
				    : data_(lnm)	{}
				Geometry2D( const PosInfo::Line2DData& d )
				    : data_(d)		{}

    bool			is2D() const override	{ return true; }
    const char*			getName() const override
				{ return data_.lineName().buf(); }
    const Geometry2D*		as2D() const override	{ return this; }
    Geometry2D*			as2D() override		{ return this; }

    const PosInfo::Line2DData&	data() const		{ return data_; }
    PosInfo::Line2DData&	dataAdmin()		{ return data_; }
    void			add( int trcnr, const Coord& c )
				{ data_.add( PosInfo::Line2DPos(trcnr,c) ); }

    // Undefined (false) for a trace number the line does not hold.
    Coord			getPosByTrcNr(int trcnr) const;
    bool			getPosByTrcNr(int trcnr,Coord&) const;
    bool			getPosByTrcNr(int trcnr,
					      PosInfo::Line2DPos&) const;
    // Nearest trace number; undefined for an empty line.
    int				getPosByCoord(const Coord&) const;
    bool			getPosByCoord(const Coord&,int& trcnr,
					      double& dist) const;
    StepInterval<int>		trcNrRange() const
				{ return data_.trcNrRange(); }
    double			averageTrcDist() const
				{ return data_.averageTrcDist(); }

    static const char*		sFileType()	{ return "2D Geometry"; }

protected:
				~Geometry2D()		{}
    PosInfo::Line2DData		data_;
};


class mExpGeo GeometryManager : public CallBacker
{
public:
				GeometryManager();
				~GeometryManager();

    // Null when absent (also for the 3D id).
    const Geometry*		getGeometry(Pos::GeomID) const;
    const Geometry*		getGeometry(const char* linename) const;
    // Empty text when absent.
    const char*			getName(Pos::GeomID) const;
    // Undefined when absent.
    Pos::GeomID			getGeomID(const char* linename) const;
    int				nrGeometries() const;
    void			getList(BufferStringSet& names,
					TypeSet<Pos::GeomID>&) const;

    // Stores a new line (taking over the object) as a new data-store
    // entry named after the line; undefined id on failure. A name that is
    // already in use is refused.
    Pos::GeomID			addNewEntry(Geometry2D*,uiString& errmsg);
    // Stores the changed positions of a managed line; getGeometry() then
    // gives the new state (earlier results stay valid until survey change).
    bool			write(const Geometry2D&,uiString& errmsg);
    bool			removeGeometry(Pos::GeomID,uiString& errmsg);

    // Reads every line of the survey again; false when one or more could
    // not be read (those are left out; errmsg names them).
    bool			fetchFrom2DGeom(uiString& errmsg);

    // Reads the line of one entry; null with the reason on failure.
    static Geometry2D*		read(const IOObj&,uiString& errmsg);
    static bool			store(const Geometry2D&,const IOObj&,
				      uiString& errmsg);

protected:
    mutable std::recursive_mutex lock_;
    mutable bool		loaded_ = false;
    mutable ObjectSet<Geometry> geoms_;
    ObjectSet<Geometry>		retired_;	// replaced, still referenced

    void			ensureLoaded() const;
    void			clear();
    void			survChgCB(CallBacker*);
    int				indexOf(Pos::GeomID) const;
};

mGlobal(Geo) GeometryManager& GM();
}
