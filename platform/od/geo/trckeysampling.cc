/*
 * Describes a regular grid of inlines and crosslines by start, stop and step, optionally with a Z
 * range, and converts between bins and running indexes. A sampling starts as the whole current
 * survey or as an empty one that include() can grow. Counts, index conversions and corners are all
 * computed from start, stop and step on demand, so changing those needs no further update. The Z
 * variant passes its horizontal part to the plain sampling, and both can be written to and read
 * from an IOPar.
 */
#include "trckeysampling.h"
#include "survinfo.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

TrcKeySampling::TrcKeySampling()		{ init( true ); }
TrcKeySampling::TrcKeySampling( bool s )	{ init( s ); }

void TrcKeySampling::init( bool settosurvey )
{
    geomid_ = Pos::GeomID::get3D();
    if ( settosurvey )
	*this = SI().sampling(false).hsamp_;
    else
    {
	// The empty state has an undefined start, which isEmpty() recognises and which makes the first
	// include() take over the given bin.
	start_ = BinID( mUdf(int), mUdf(int) );
	stop_ = BinID( -mUdf(int), -mUdf(int) );
	step_ = BinID( 1, 1 );
    }
}

bool TrcKeySampling::isEmpty() const
{
    return start_.isUdf() || stop_.isUdf() || nrLines() < 1 || nrTrcs() < 1;
}

static int nrSteps1( int start, int stop, int step )
{
    // Tested before the subtraction so that undefined markers never enter the arithmetic.
    if ( mIsUdf(start) || mIsUdf(stop) ) return 0;
    if ( !step ) return start==stop ? 1 : 0;
    // The division drops an incomplete last step: 100 to 109 by 4 gives 9/4 = 2, so 3 positions:
    // 100, 104 and 108.
    const int n = (stop - start) / step;
    return n < 0 ? 0 : n + 1;
}

int TrcKeySampling::nrLines() const
{ return nrSteps1( start_.inl(), stop_.inl(), step_.inl() ); }

int TrcKeySampling::nrTrcs() const
{ return nrSteps1( start_.crl(), stop_.crl(), step_.crl() ); }

BinID TrcKeySampling::atIndex( od_int64 idx ) const
{
    const int nrtrcs = nrTrcs();
    if ( nrtrcs < 1 ) return BinID::udf();
    return atIndex( int(idx / nrtrcs), int(idx % nrtrcs) );
}

// Does not check that the inline is in the sampling: with start 100 and step 2, both 104 and 105
// give 2. Use lineOK() first where that matters, as globalIdx() does through includes().
int TrcKeySampling::lineIdx( int inl ) const
{ return step_.inl() ? (inl - start_.inl()) / step_.inl() : 0; }

int TrcKeySampling::trcIdx( int crl ) const
{ return step_.crl() ? (crl - start_.crl()) / step_.crl() : 0; }

od_int64 TrcKeySampling::globalIdx( const BinID& b ) const
{
    if ( !includes(b) ) return -1;
    // Widened before multiplying, as lines times traces can exceed an int.
    return od_int64(lineIdx(b.inl())) * nrTrcs() + trcIdx(b.crl());
}

static bool inSampling( int v, int start, int stop, int step )
{
    if ( mIsUdf(start) || mIsUdf(stop) ) return false;
    const int lo = std::min(start,stop), hi = std::max(start,stop);
    if ( v < lo || v > hi ) return false;
    // Being within the limits is not enough: for 100 to 110 by 4, 108 belongs but 110 does not.
    return !step || (v - start) % step == 0;
}

bool TrcKeySampling::lineOK( int inl ) const
{ return inSampling( inl, start_.inl(), stop_.inl(), step_.inl() ); }

bool TrcKeySampling::trcOK( int crl ) const
{ return inSampling( crl, start_.crl(), stop_.crl(), step_.crl() ); }

bool TrcKeySampling::includes( const BinID& b ) const
{ return lineOK( b.inl() ) && trcOK( b.crl() ); }

void TrcKeySampling::include( const BinID& b )
{
    if ( b.isUdf() ) return;
    // An undefined or reversed range on either axis counts as having no content, so the bin
    // replaces both ends. The steps are left alone here and below.
    if ( start_.isUdf() || stop_.isUdf() || stop_.inl() < start_.inl()
      || stop_.crl() < start_.crl() )
	{ start_ = stop_ = b; return; }
    start_.inl() = std::min( start_.inl(), b.inl() );
    start_.crl() = std::min( start_.crl(), b.crl() );
    stop_.inl() = std::max( stop_.inl(), b.inl() );
    stop_.crl() = std::max( stop_.crl(), b.crl() );
}

void TrcKeySampling::include( const TrcKeySampling& o, bool ignoresteps )
{
    if ( o.isEmpty() ) return;
    // Has to be read before the includes below, which make this sampling non-empty.
    const bool wasempty = isEmpty();
    include( o.start_ ); include( o.stop_ );
    if ( ignoresteps ) return;
    // An empty sampling has step 1 after init(), and the gcd with that would always be 1, losing
    // the other's step.
    if ( wasempty ) { step_ = o.step_; return; }
    // Steps 4 and 6 combine to 2, the largest step that divides both.
    step_.inl() = std::gcd( std::abs(step_.inl()), std::abs(o.step_.inl()) );
    step_.crl() = std::gcd( std::abs(step_.crl()), std::abs(o.step_.crl()) );
}

void TrcKeySampling::setLineRange( const Interval<int>& r )
{
    start_.inl() = r.start; stop_.inl() = r.stop;
    // The range may really be a StepInterval passed by its base type. A plain Interval leaves the
    // current step unchanged.
    if ( auto* si = dynamic_cast<const StepInterval<int>*>(&r) )
	step_.inl() = si->step;
}

void TrcKeySampling::setTrcRange( const Interval<int>& r )
{
    start_.crl() = r.start; stop_.crl() = r.stop;
    if ( auto* si = dynamic_cast<const StepInterval<int>*>(&r) )
	step_.crl() = si->step;
}

// Gives ascending ranges and positive steps, with a zero step becoming 1: 300 to 100 by -2 turns
// into 100 to 300 by 2.
void TrcKeySampling::normalise()
{
    if ( start_.inl() > stop_.inl() ) std::swap( start_.inl(), stop_.inl() );
    if ( start_.crl() > stop_.crl() ) std::swap( start_.crl(), stop_.crl() );
    step_.inl() = std::abs( step_.inl() ); if ( !step_.inl() ) step_.inl() = 1;
    step_.crl() = std::abs( step_.crl() ); if ( !step_.crl() ) step_.crl() = 1;
}

BinID TrcKeySampling::getNearest( const BinID& b ) const
{
    auto nearest = []( int v, int start, int step )
    {
	if ( !step ) return start;
	// Divides as double so that the result is rounded, not truncated: from start 100 with step 4,
	// 107 gives 1.75, so 2 steps and 108. The result is not limited to the range.
	const double f = double(v - start) / step;
	return start + mNINT32(f) * step;
    };
    return BinID( nearest(b.inl(),start_.inl(),step_.inl()),
		  nearest(b.crl(),start_.crl(),step_.crl()) );
}

BinID TrcKeySampling::corner( int i ) const
{
    // The last line actually on the step, which may lie before stop: 100 to 109 by 4 ends at 108.
    // Needs a non-empty sampling.
    const int lastinl = start_.inl() + (nrLines()-1)*step_.inl();
    const int lastcrl = start_.crl() + (nrTrcs()-1)*step_.crl();
    switch ( i )
    {
	case 0: return start_;
	case 1: return BinID( start_.inl(), lastcrl );
	case 2: return BinID( lastinl, start_.crl() );
	default: return BinID( lastinl, lastcrl );
    }
}

Coord TrcKeySampling::toCoord( const BinID& b ) const
{ return SI().transform( b ); }

// Expects ascending ranges in both samplings: 100-300 limited to 200-400 becomes 200-300. The
// steps stay those of this sampling.
TrcKeySampling& TrcKeySampling::limitTo( const TrcKeySampling& o )
{
    start_.inl() = std::max( start_.inl(), o.start_.inl() );
    start_.crl() = std::max( start_.crl(), o.start_.crl() );
    stop_.inl() = std::min( stop_.inl(), o.stop_.inl() );
    stop_.crl() = std::min( stop_.crl(), o.stop_.crl() );
    return *this;
}

void TrcKeySampling::fillPar( IOPar& iop ) const
{
    iop.set( sKeyInlRange(), start_.inl(), stop_.inl(), step_.inl() );
    iop.set( sKeyCrlRange(), start_.crl(), stop_.crl(), step_.crl() );
}

// Each axis is read by itself; one whose key is absent keeps its values, and finding either is
// enough to return true.
bool TrcKeySampling::usePar( const IOPar& iop )
{
    int a, b, c;
    bool found = false;
    if ( iop.get(sKeyInlRange(),a,b,c) )
	{ start_.inl() = a; stop_.inl() = b; step_.inl() = c; found = true; }
    if ( iop.get(sKeyCrlRange(),a,b,c) )
	{ start_.crl() = a; stop_.crl() = b; step_.crl() = c; found = true; }
    return found;
}


TrcKeyZSampling::TrcKeyZSampling()		{ init( true ); }
TrcKeyZSampling::TrcKeyZSampling( bool s )	{ init( s ); }

void TrcKeyZSampling::init( bool settosurvey )
{
    if ( settosurvey )
	*this = SI().sampling( false );
    else
    {
	hsamp_.init( false );
	// Start above stop marks the Z range as empty, as the horizontal part does for its ranges.
	zsamp_ = StepInterval<float>( mUdf(float), -mUdf(float), 1.f );
    }
}

bool TrcKeyZSampling::isEmpty() const
{ return hsamp_.isEmpty() || zsamp_.isUdf() || zsamp_.stop < zsamp_.start; }

void TrcKeyZSampling::fillPar( IOPar& iop ) const
{
    hsamp_.fillPar( iop );
    iop.set( sKeyZRange(), zsamp_.start, zsamp_.stop, zsamp_.step );
}

// True if any of the three ranges was found, so a true result does not mean that all were
// replaced.
bool TrcKeyZSampling::usePar( const IOPar& iop )
{
    const bool hok = hsamp_.usePar( iop );
    float a, b, c;
    if ( iop.get(sKeyZRange(),a,b,c) )
	{ zsamp_.set( a, b, c ); return true; }
    return hok;
}
