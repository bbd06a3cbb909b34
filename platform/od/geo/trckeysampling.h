#pragma once
// Inline/crossline (or line/trace) sampling, with Z in TrcKeyZSampling.

#include "geommod.h"
#include "iopar.h"
#include "posinfo.h"
#include "ranges.h"

class mExpGeo TrcKeySampling
{
public:
    // The current survey's full inline/crossline sampling.
			TrcKeySampling();
			TrcKeySampling( bool settosurvey );
			TrcKeySampling( const BinID& start, const BinID& stop,
					const BinID& step )
			    : start_(start), stop_(stop), step_(step)	{}

    void		init(bool settosurvey=true);
    bool		isEmpty() const;
    bool		is2D() const	{ return geomid_.is2D(); }

    int			nrLines() const;
    int			nrTrcs() const;
    od_int64		totalNr() const	{ return od_int64(nrLines())*nrTrcs(); }
    // Linear index = line index * nrTrcs() + trace index.
    BinID		atIndex(od_int64) const;
    BinID		atIndex( int lidx, int tidx ) const
			{ return BinID( start_.inl()+lidx*step_.inl(),
					start_.crl()+tidx*step_.crl() ); }
    od_int64		globalIdx(const BinID&) const;
    int			lineIdx(int inl) const;
    int			trcIdx(int crl) const;
    bool		includes(const BinID&) const;
    bool		lineOK(int inl) const;
    bool		trcOK(int crl) const;
    void		include(const BinID&);
    void		include(const TrcKeySampling&,bool ignoresteps=false);
    void		setLineRange(const Interval<int>&);
    void		setTrcRange(const Interval<int>&);
    void		setInlRange( const Interval<int>& r ) { setLineRange(r); }
    void		setCrlRange( const Interval<int>& r ) { setTrcRange(r); }
    StepInterval<int>	lineRange() const
			{ return StepInterval<int>( start_.inl(), stop_.inl(),
						    step_.inl() ); }
    StepInterval<int>	trcRange() const
			{ return StepInterval<int>( start_.crl(), stop_.crl(),
						    step_.crl() ); }
    StepInterval<int>	inlRange() const	{ return lineRange(); }
    StepInterval<int>	crlRange() const	{ return trcRange(); }
    void		normalise();
    // Nearest lattice node (anchored at start_), not clamped to the range.
    BinID		getNearest(const BinID&) const;
    // 0 = (first inl, first crl), 1 = (first, last), 2 = (last, first),
    // 3 = (last, last).
    BinID		corner(int) const;
    Coord		toCoord(const BinID&) const;
    TrcKey		trcKeyAt( int lidx, int tidx ) const
			{ return TrcKey( atIndex(lidx,tidx) ); }
    TrcKeySampling&	limitTo(const TrcKeySampling&);
    bool		operator==( const TrcKeySampling& o ) const
			{ return start_==o.start_ && stop_==o.stop_
			      && step_==o.step_; }
    bool		operator!=( const TrcKeySampling& o ) const
			{ return !(*this == o); }

    // Keys "InlRange" and "CrlRange": start, stop, step each.
    void		fillPar(IOPar&) const;
    bool		usePar(const IOPar&);
    static const char*	sKeyInlRange()	{ return "InlRange"; }
    static const char*	sKeyCrlRange()	{ return "CrlRange"; }

    Pos::GeomID		geomid_ = Pos::GeomID::get3D();
    BinID		start_;
    BinID		stop_;
    BinID		step_ = BinID(1,1);
};


class mExpGeo TrcKeyZSampling
{
public:
			TrcKeyZSampling();
			TrcKeyZSampling( bool settosurvey );
			TrcKeyZSampling( const TrcKeySampling& hs,
					 const StepInterval<float>& zs )
			    : hsamp_(hs), zsamp_(zs)	{}
    // false: empty ("nothing"); true: the whole survey.
    void		init(bool settosurvey=true);
    bool		isEmpty() const;
    od_int64		totalNr() const
			{ return hsamp_.totalNr() * od_int64(nrZ()); }
    int			nrZ() const	{ return zsamp_.nrSteps() + 1; }
    bool		operator==( const TrcKeyZSampling& o ) const
			{ return hsamp_==o.hsamp_ && zsamp_==o.zsamp_; }

    // Key "ZRange" (start, stop, step); a block without it keeps the Z range.
    void		fillPar(IOPar&) const;
    bool		usePar(const IOPar&);
    static const char*	sKeyZRange()	{ return "ZRange"; }

    TrcKeySampling	hsamp_;
    StepInterval<float>	zsamp_;
};
