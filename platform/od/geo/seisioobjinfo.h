#pragma once
// What a stored seismic data set holds, without reading its traces.

#include "ioobj.h"
#include "ptrman.h"
#include "trckeysampling.h"
#include "uistring.h"

class mExpGeo SeisIOObjInfo
{
public:
			SeisIOObjInfo(const IOObj*);
			SeisIOObjInfo(const MultiID&);
			~SeisIOObjInfo();

    // The entry exists and its stored header reads.
    bool		isOK() const		{ return errmsg_.isEmpty(); }
    const uiString&	errMsg() const		{ return errmsg_; }
    bool		is2D() const		{ return is2d_; }
    const IOObj*	ioObj() const		{ return ioobj_.ptr(); }

    // 3D: the stored grid and Z range. 2D: line range 0-0, the union of the
    // lines' trace ranges and Z ranges.
    bool		getRanges(TrcKeyZSampling&) const;
    int			nrComponents() const	{ return compnms_.size(); }
    const BufferStringSet& componentNames() const	{ return compnms_; }
    // 2D: the lines of the data set.
    void		getGeomIDs(TypeSet<Pos::GeomID>&) const;
    void		getLineNames(BufferStringSet&) const;

    // Every 2D line of the survey holding seismic data in any 2D data set,
    // each once, in data-set entry order; two parallel lists.
    static void		getLinesWithData(BufferStringSet& names,
					 TypeSet<Pos::GeomID>& ids);

protected:
    PtrMan<IOObj>	ioobj_;
    bool		is2d_ = false;
    uiString		errmsg_;
    TrcKeyZSampling	tkzs_ = TrcKeyZSampling(false);
    BufferStringSet	compnms_;
    TypeSet<Pos::GeomID> geomids_;
    BufferStringSet	linenames_;

    void		init();
};


// The lines of one 2D seismic data set, in the data set's (GeomID) order.
class mExpGeo Seis2DDataSet
{
public:
			Seis2DDataSet(const IOObj&);
    const char*		name() const		{ return name_.buf(); }
    int			nrLines() const		{ return geomids_.size(); }
    void		getLineNames(BufferStringSet&) const;
    void		getGeomIDs(TypeSet<Pos::GeomID>&) const;
    bool		isPresent( Pos::GeomID g ) const
			{ return geomids_.isPresent( g ); }

protected:
    BufferString	name_;
    TypeSet<Pos::GeomID> geomids_;
    BufferStringSet	linenames_;
};
