#pragma once
// Layout of our stored seismic files (internal to the seismic readers and
// writers). A 3D volume is one file; a 2D data set is a folder holding one
// file per line, named after its GeomID.
//
// Payload: one record per position of the stored grid, inline-major (2D:
// trace-number order): uint32 present flag, uint32 index check, float64 X,
// float64 Y, then nrcomps x nrsamples float32; all little-endian. An absent
// trace is an all-zero record, so a trace is found from its index alone.

#include "seisbinfile.h"
#include "seistrc.h"
#include "trckeysampling.h"

class IOObj;

namespace Seis
{

struct StoredLayout
{
    bool		is2d_ = false;
    Pos::GeomID		geomid_ = Pos::GeomID::get3D();
    BufferString	linename_;
    TrcKeySampling	hs_ = TrcKeySampling(false);
    StepInterval<float>	zs_;
    int			nrz_ = 0;
    BufferStringSet	compnms_;
    DataType		datatype_ = UnknownData;

    int			nrComps() const	{ return compnms_.size(); }
    od_int64		nrTraces() const { return hs_.totalNr(); }
    od_int64		recBytes() const
			{ return cRecHdrBytes + od_int64(4)*nrComps()*nrz_; }
    // -1 when outside the stored grid.
    od_int64		traceIdx(const TrcKey&) const;
    TrcKey		trcKeyOf(od_int64 idx) const;

    void		fillPar(IOPar&) const;
    bool		usePar(const IOPar&,BufferString& err);

    static const char*	sFileType( bool is2d )
			{ return is2d ? "Seismic 2D Line" : "Seismic Volume"; }
    static const int	cRecHdrBytes = 24;
    static const unsigned cPresent = 0x31525453u;	// "STR1"
};

// Where a 2D data set keeps the file of one line.
mGlobal(Geo) BufferString lineFileName(const IOObj& dataset,Pos::GeomID);
mGlobal(Geo) bool isLineFileName(const char* fnm,Pos::GeomID&);
mGlobal(Geo) bool is2DDataSet(const IOObj&);

}
