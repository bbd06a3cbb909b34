#pragma once
// Reads stored seismic traces: a 3D volume, or the lines of a 2D data set.
// One reader per consumer; any number of readers may read one data set at
// the same time (each has its own file handles and buffers).

#include "ioobj.h"
#include "ptrman.h"
#include "seisseldata.h"
#include "seistrc.h"
#include "uistring.h"

class mExpGeo SeisTrcReader
{
public:
			SeisTrcReader(const IOObj*);
			~SeisTrcReader();
			SeisTrcReader( const SeisTrcReader& ) = delete;
    SeisTrcReader&	operator=( const SeisTrcReader& ) = delete;

    bool		isOK() const		{ return errmsg_.isEmpty(); }
    const uiString&	errMsg() const		{ return errmsg_; }
    const IOObj*	ioObj() const		{ return ioobj_.ptr(); }
    bool		is2D() const		{ return is2d_; }

    // Takes over the object; null: every stored trace, every sample.
    void		setSelData(Seis::SelData*);
    const Seis::SelData* selData() const	{ return seldata_.ptr(); }
    bool		prepareWork();
    // The next present trace of the selection; false at the end (errMsg()
    // empty) or on an error.
    bool		get(SeisTrc&);
    // One trace (Z range of the selection); false for a missing trace.
    bool		getAt(const TrcKey&,SeisTrc&);

    // 3D: the stored grid and Z (2D: empty, see getLineSampling).
    const TrcKeyZSampling& storedSampling() const	{ return storedtkzs_; }
    int			nrComponents() const;
    BufferStringSet	componentNames() const;
    Seis::DataType	dataType() const;
    // 2D: the stored lines in GeomID order.
    const TypeSet<Pos::GeomID>& geomIDs() const	{ return geomids_; }
    BufferString	lineName(Pos::GeomID) const;
    bool		getLineSampling(Pos::GeomID,TrcKeyZSampling&);

protected:
    struct StoredFile;

    PtrMan<IOObj>	ioobj_;
    bool		is2d_ = false;
    uiString		errmsg_;
    PtrMan<Seis::SelData> seldata_;
    TrcKeyZSampling	storedtkzs_ = TrcKeyZSampling(false);
    TypeSet<Pos::GeomID> geomids_;
    ObjectSet<StoredFile>	files_;		// per line (2D), nulls until opened
    BufferStringSet	linenames_;

    // Sequential reading state
    bool		prepared_ = false;
    int			curfile_ = -1;
    int			lidx0_ = 0, lidx1_ = -1, tidx0_ = 0, tidx1_ = -1;
    int			curlidx_ = 0, curtidx_ = 0;
    std::vector<char>	buf_;
    od_int64		bufidx0_ = -1, bufnr_ = 0;
    std::vector<char>	recbuf_;

    StoredFile*	getFile(int fileidx);
    bool		setFailure(const StoredFile*,const char* why);
    bool		startFile(int fileidx);
    bool		zIdxRange(const StoredFile&,int& z0,int& z1) const;
    // 1: trace, 0: absent, -1: error.
    int			readTrace(StoredFile&,od_int64 idx,const char* rec,
				  SeisTrc&);
};

