/*
 * Keeps a trace selection as ranges plus a geometry id and tests positions against it. Line and
 * trace ranges are stored in ascending order whichever way they are given, so isOK can test them
 * directly. The constructors start from the survey's Z range, which isOK does not look at.
 */
#include "seisseldata.h"
#include "survinfo.h"

namespace Seis
{

// Builds a plain interval from the two ends and puts them in order: 300 to 100 becomes 100 to 300.
static Interval<int> sorted( const Interval<int>& r )
{ Interval<int> ret( r.start, r.stop ); ret.sort(); return ret; }

RangeSelData::RangeSelData( bool is2d )
    : is2d_(is2d)
    , geomid_(is2d ? Pos::GeomID::udf() : Pos::GeomID::get3D())
{
    const TrcKeyZSampling tkzs = SI().sampling( false );
    zrg_ = Interval<float>( tkzs.zsamp_.start, tkzs.zsamp_.stop );
    if ( is2d )
    {
	inlrg_ = Interval<int>( 0, 0 );
	// Both ends stay within the range of a 32-bit int.
	crlrg_ = Interval<int>( -2000000000, 2000000000 );
    }
    else
    {
	inlrg_ = sorted( tkzs.hsamp_.lineRange() );
	crlrg_ = sorted( tkzs.hsamp_.trcRange() );
    }
}

RangeSelData::RangeSelData( const TrcKeySampling& tks )
    : is2d_(tks.is2D()), geomid_(tks.geomid_)
    , inlrg_(sorted(tks.lineRange())), crlrg_(sorted(tks.trcRange()))
{
    const TrcKeyZSampling tkzs = SI().sampling( false );
    zrg_ = Interval<float>( tkzs.zsamp_.start, tkzs.zsamp_.stop );
}

RangeSelData::RangeSelData( const TrcKeyZSampling& tkzs )
    : RangeSelData(tkzs.hsamp_)
{
    // Replaces the survey Z range set by the delegated constructor.
    zrg_ = Interval<float>( tkzs.zsamp_.start, tkzs.zsamp_.stop );
    zrg_.sort();
}

void RangeSelData::setInlRange( const Interval<int>& r )
{ inlrg_ = sorted( r ); }

void RangeSelData::setCrlRange( const Interval<int>& r )
{ crlrg_ = sorted( r ); }

void RangeSelData::setZRange( const Interval<float>& r )
{ zrg_ = Interval<float>( r.start, r.stop ); zrg_.sort(); }

void RangeSelData::setTrcKey( const TrcKey& tk )
{
    // The key decides between 2D and 3D, whatever the selection was before; the Z range is kept. A
    // 3D key at 100/250 gives ranges 100-100 and 250-250.
    if ( tk.is2D() )
    {
	is2d_ = true; geomid_ = tk.geomID();
	inlrg_ = Interval<int>( 0, 0 );
    }
    else
    {
	is2d_ = false; geomid_ = Pos::GeomID::get3D();
	inlrg_ = Interval<int>( tk.inl(), tk.inl() );
    }
    crlrg_ = Interval<int>( tk.trcNr(), tk.trcNr() );
}

bool RangeSelData::isOK( const TrcKey& tk ) const
{
    if ( tk.isUdf() ) return false;
    if ( is2d_ )
    {
	if ( !tk.is2D() ) return false;
	// An undefined id accepts any 2D line, leaving the trace number as the only filter. The line
	// range plays no part in 2D.
	if ( geomid_.isValid() && tk.geomID() != geomid_ ) return false;
	return crlrg_.includes( tk.trcNr(), false );
    }
    if ( tk.is2D() ) return false;
    return inlrg_.includes( tk.inl(), false )
	&& crlrg_.includes( tk.crl(), false );
}

bool RangeSelData::operator==( const RangeSelData& o ) const
{
    return is2d_ == o.is2d_ && geomid_ == o.geomid_ && inlrg_ == o.inlrg_
	&& crlrg_ == o.crlrg_ && zrg_ == o.zrg_;
}

}
