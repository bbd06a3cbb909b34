#pragma once
// Stored seismic data for the engine: the leaf's source over a trace reader
// (data set ids are data-store keys, "group.object"), and an output sink
// writing a new volume or 2D data set through a trace writer.

#include "attribengine.h"
#include "seistrcreader.h"
#include "seistrcwriter.h"

namespace Attrib
{

class mExpAttrib SeisTraceSource : public StoredTraceSource
{
public:
			SeisTraceSource(const IOObj&);
    bool		isOK() const override	{ return errmsg_.isEmpty(); }
    uiString		errMsg() const override	{ return errmsg_; }
    bool		is2D() const override	{ return rdr_.is2D(); }
    int			nrComponents() const override
			{ return rdr_.nrComponents(); }
    void		getComponentNames(BufferStringSet&) const override;
    StepInterval<float>	zSampling() const override { return zs_; }
    TrcKeySampling	horSampling() const override
			{ return rdr_.storedSampling().hsamp_; }
    void		getGeomIDs(TypeSet<Pos::GeomID>&) const override;
    bool		getTrcRange(Pos::GeomID,StepInterval<int>&) const override;
    bool		getTrace(const TrcKey&,TypeSet<float>&) override;

    // The opener for data-store keys.
    static StoredTraceSource* open(const char* id,uiString& errmsg);

protected:
    SeisTrcReader	rdr_;
    uiString		errmsg_;
    StepInterval<float>	zs_;
    SeisTrc		trc_;
};


// Writes into the entry's data set; nothing reaches the store unless
// finish() is called.
class mExpAttrib SeisOutputSink : public OutputSink
{
public:
			SeisOutputSink(const IOObj&);
			~SeisOutputSink();
    bool		init(const Setup&,uiString&) override;
    bool		put(const TrcKey&,const float*,int,uiString&) override;
    bool		finish(uiString&) override;
    void		discard() override;
protected:
    IOObj*		ioobj_;
    SeisTrcWriter*	wrr_ = nullptr;
    Setup		setup_;
    SeisTrc		trc_;
};

} // namespace Attrib
