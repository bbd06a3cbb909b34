#pragma once
// Which traces (and which Z range) a reader delivers.

#include "trckeysampling.h"

namespace Seis
{

class mExpGeo SelData
{
public:
    enum Type		{ Range };
    virtual		~SelData()			{}
    virtual SelData*	clone() const			= 0;
    virtual Type	type() const			= 0;
    virtual bool	is2D() const			= 0;
    virtual Pos::GeomID	geomID() const			= 0;
    // Position inside the selection (Z not considered).
    virtual bool	isOK(const TrcKey&) const	= 0;
    virtual Interval<float> zRange() const		= 0;
};


// 3D: inline, crossline and Z ranges. 2D: one line (its geometry id), the
// line range 0-0, a trace-number range and a Z range. Defaults take
// everything in the survey's ranges (2D: every trace number).
class mExpGeo RangeSelData : public SelData
{
public:
			RangeSelData(bool is2D=false);
			RangeSelData(const TrcKeyZSampling&);
			RangeSelData(const TrcKeySampling&);

    SelData*		clone() const override
			{ return new RangeSelData( *this ); }
    Type		type() const override	{ return Range; }
    bool		is2D() const override	{ return is2d_; }
    void		set2D( bool yn )	{ is2d_ = yn; }
    bool		isOK(const TrcKey&) const override;

    Pos::GeomID		geomID() const override	{ return geomid_; }
    void		setGeomID( Pos::GeomID g )	{ geomid_ = g; }

    Interval<int>	inlRange() const	{ return inlrg_; }
    Interval<int>	crlRange() const	{ return crlrg_; }
    Interval<int>	lineRange() const	{ return inlrg_; }
    Interval<int>	trcNrRange() const	{ return crlrg_; }
    Interval<float>	zRange() const override	{ return zrg_; }
    void		setInlRange(const Interval<int>&);
    void		setCrlRange(const Interval<int>&);
    void		setLineRange( const Interval<int>& r ) { setInlRange(r); }
    void		setTrcNrRange( const Interval<int>& r ) { setCrlRange(r); }
    void		setZRange(const Interval<float>&);
    // A single trace: 3D (inline, crossline) or 2D (line, trace number).
    void		setTrcKey(const TrcKey&);

    bool		operator==(const RangeSelData&) const;

protected:
    bool		is2d_;
    Pos::GeomID		geomid_;
    Interval<int>	inlrg_, crlrg_;
    Interval<float>	zrg_;
};

}
