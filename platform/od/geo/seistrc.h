#pragma once
// Seismic traces: samples per component on a regular Z sampling, with the
// trace's position and a reference pick.

#include "posinfo.h"
#include "ranges.h"
#include "samplingdata.h"
#include <vector>

namespace Seis
{
    enum DataType	{ Ampl=0, Dip, Frequency, Phase, AVOGradient, Azimuth,
			  Classification, UnknownData=7 };
    mGlobal(Geo) const char* nameOf(DataType);
}


class mExpGeo SeisTrcInfo
{
public:
    SamplingData<float>	sampling;
    float		pick = 0;
    Coord		coord;
    TrcKey		trckey;

    BinID		binID() const		{ return trckey.binID(); }
    int			inl() const		{ return trckey.inl(); }
    int			crl() const		{ return trckey.crl(); }
    int			lineNr() const		{ return trckey.lineNr(); }
    int			trcNr() const		{ return trckey.trcNr(); }
    Pos::GeomID		geomID() const		{ return trckey.geomID(); }
    bool		is2D() const		{ return trckey.is2D(); }
    float		samplePos( int idx ) const
			{ return sampling.atIndex( idx ); }
    // Fractional sample index of z.
    float		getfIndex( float z ) const
			{ return sampling.getfIndex( z ); }
    int			nearestSample( float z ) const
			{ return sampling.nearestIndex( z ); }
};


class mExpGeo SeisTrc
{
public:
			SeisTrc(int nrsamples=0,int nrcomps=1);

    int			size() const		{ return nrsamples_; }
    int			nrComponents() const	{ return int(comps_.size()); }
    bool		isEmpty() const		{ return nrsamples_ < 1; }

    // Out of range: undefined (get) or ignored (set).
    float		get(int idx,int comp=0) const;
    void		set(int idx,float v,int comp=0);
    // Windowed-sinc interpolation; undefined outside the first..last sample.
    float		getValue(float z,int comp=0) const;
    float*		data( int comp=0 )
			{ return comps_[comp].data(); }
    const float*	data( int comp=0 ) const
			{ return comps_[comp].data(); }

    SeisTrcInfo&	info()			{ return info_; }
    const SeisTrcInfo&	info() const		{ return info_; }
    float		startPos() const	{ return info_.sampling.start; }
    float		samplePos( int idx ) const
			{ return info_.samplePos( idx ); }
    StepInterval<float>	zRange() const
			{ return info_.sampling.interval( nrsamples_ ); }
    bool		dataPresent( float z ) const;

    // Keeps the allocated memory when it is large enough; samples become 0.
    void		reSize(int nrsamples,int nrcomps=1);
    void		zero();
    // Zero norm (every sample 0 or undefined) counts as a dead trace.
    bool		isNull(int comp=-1) const;

    // New trace over the gate, relative to the pick, at sample rate sr:
    // sample i lies at pick + gate.start + i*sr; the result starts at
    // gate.start with pick 0. Null for an undefined pick, gate or rate.
    SeisTrc*		getRelTrc(const ZGate&,float sr) const;

protected:
    SeisTrcInfo		info_;
    int			nrsamples_ = 0;
    std::vector<std::vector<float> > comps_;
};


namespace Seis
{
    // 8-point Kaiser-windowed sinc interpolation at fractional index fidx of
    // the array; the ends are extended with the first and last sample, and
    // the weights are normalised so a constant is kept exactly. Undefined
    // samples count as 0. Integer positions give the sample itself.
    mGlobal(Geo) float interpolateSinc8(const float* arr,int sz,double fidx);
}
