/*
 * Gives ranges between two values, with an optional step that turns a range into a regular series
 * of samples. Ranges may run downwards, and many methods take a flag that says whether such a
 * reversed range is handled as one. The step class converts between values and sample indices
 * relative to start; the index and snap methods don't clip to stop.
 */
#pragma once
// Intervals and step intervals. Any part may be undefined (a range that has
// not seen a value yet, a missing line's columns).

#include "undefval.h"
#include <algorithm>
#include <cmath>

template <class T>
class Interval
{
public:
			Interval() : start(mUdf(T)), stop(mUdf(T))	{}
			Interval( T s, T e ) : start(s), stop(e)	{}
    virtual		~Interval()			{}

    static Interval	udf()		{ return Interval(); }
    bool		isUdf() const	{ return mIsUdf(start) || mIsUdf(stop); }
    void		set( T s, T e )	{ start = s; stop = e; }
    // For [10,4] this gives 6, or -6 when allowrev is false.
    T			width( bool allowrev=true ) const
			{ return allowrev && isRev() ? start-stop : stop-start; }
    T			center() const	{ return (start+stop)/2; }
    bool		isRev() const	{ return start > stop; }
    void		sort( bool asc=true )
			{ if ( (asc && start>stop) || (!asc && start<stop) )
			      std::swap( start, stop ); }
    // Grows to hold v; an undefined interval becomes [v, v].
    void		include( T v, bool allowrev=true )
			{
			    // Undefined values are skipped first, so including an undefined interval changes
			    // nothing.
			    if ( mIsUdf(v) ) return;
			    if ( isUdf() ) { start = stop = v; return; }
			    // A reversed interval grows outwards and stays reversed: [10,4] with 12 becomes
			    // [12,4].
			    if ( allowrev && isRev() )
			    { if ( v > start ) start = v; if ( v < stop ) stop = v; }
			    else
			    { if ( v < start ) start = v; if ( v > stop ) stop = v; }
			}
    void		include( const Interval& o, bool allowrev=true )
			{ include( o.start, allowrev ); include( o.stop, allowrev ); }
    bool		includes( T v, bool allowrev=true ) const
			{
			    if ( allowrev && isRev() )
				return v <= start && v >= stop;
			    return v >= start && v <= stop;
			}
    bool		overlaps( const Interval& o, bool allowrev=true ) const
			{
			    // Sorted copies make the direction irrelevant. Touching ends count as overlap, as
			    // for [1,3] and [3,5].
			    Interval a( *this ), b( o ); a.sort(); b.sort();
			    return a.start <= b.stop && b.start <= a.stop;
			}
    // Expects both intervals ascending. Without overlap the result has start above stop: [0,3]
    // limited to [5,9] becomes [5,3].
    Interval&		limitTo( const Interval& o )
			{ start = std::max(start,o.start);
			  stop = std::min(stop,o.stop); return *this; }
    T			limitValue( T v ) const
			{ return v < start ? start : (v > stop ? stop : v); }
    Interval&		scale( T f )	{ start *= f; stop *= f; return *this; }
    Interval&		shift( T d )	{ start += d; stop += d; return *this; }
    bool		operator==( const Interval& o ) const
			{ return start==o.start && stop==o.stop; }
    bool		operator!=( const Interval& o ) const
			{ return !(*this == o); }
    template <class X>
    Interval<X>		convertTo() const
			{ return Interval<X>( X(start), X(stop) ); }

    T			start;
    T			stop;
};


template <class T>
class StepInterval : public Interval<T>
{
public:
			StepInterval() : step(mUdf(T))	{}
			StepInterval( T s, T e, T st )
			    : Interval<T>(s,e), step(st)	{}
			StepInterval( const Interval<T>& i, T st=1 )
			    : Interval<T>(i), step(st)		{}

    static StepInterval	udf()		{ return StepInterval(); }
    bool		isUdf() const
			{ return Interval<T>::isUdf() || mIsUdf(step); }
    void		set( T s, T e, T st )
			{ this->start = s; this->stop = e; step = st; }

    // Number of steps from start to stop (floating types tolerate rounding).
    int			nrSteps() const
			{
			    // Guards the division below; nrfeat() then gives 1.
			    if ( !step || isUdf() ) return 0;
			    const double n = double(this->stop - this->start)
					   / double(step);
			    if constexpr ( std::is_floating_point_v<T> )
			    {
				// The small margin restores a step lost to rounding: 0 to 1 by 0.1f divides to
				// just under 10, which a plain floor would turn into 9.
				const double r = std::floor( n + 1e-4 );
				return r < 0 ? 0 : int(r);
			    }
			    else
				return n < 0 ? 0 : int(n);
			}
    // Counts samples with both ends in: 0 to 10 by 5 has 2 steps and 3 samples.
    int			nrfeat() const		{ return nrSteps()+1; }
    T			atIndex( int i ) const	{ return this->start + step*T(i); }
    // Truncates towards zero and needs a nonzero step. With start 0 and step 4, value 7 gives 1
    // and value -3 gives 0.
    int			getIndex( T v ) const
			{ return int( double(v - this->start) / double(step) ); }
    int			nearestIndex( T v ) const
			{ return mNINT32( double(v - this->start) / double(step) ); }
    float		getfIndex( T v ) const
			{ return float( double(v - this->start) / double(step) ); }
    // dir -1: down, 0: nearest, +1: up onto start + k*step.
    T			snap( T v, int dir=0 ) const
			{
			    if ( !step ) return v;
			    // Position in steps from start. With start 0 and step 4, value 7 lies at 1.75, so
			    // it snaps down to 4 and up to 8.
			    const double f = double(v - this->start)/double(step);
			    double k;
			    if constexpr ( std::is_floating_point_v<T> )
			    {
				// Keeps a value that is on a step but for rounding from being moved a whole step
				// further.
				const double eps = 1e-4;
				k = dir<0 ? std::floor(f+eps)
				  : dir>0 ? std::ceil(f-eps) : double(mNINT64(f));
			    }
			    else
				k = dir<0 ? std::floor(f)
				  : dir>0 ? std::ceil(f) : double(mNINT64(f));
			    return T( this->start + k*double(step) );
			}
    // The centre is moved onto a sample: 0 to 10 by 4 has centre 5 and gives 4.
    T			snappedCenter() const
			{ return snap( this->center(), 0 ); }
    bool		operator==( const StepInterval& o ) const
			{ return Interval<T>::operator==(o) && step==o.step; }
    bool		operator!=( const StepInterval& o ) const
			{ return !(*this == o); }
    template <class X>
    StepInterval<X>	convertTo() const
			{ return StepInterval<X>( X(this->start), X(this->stop),
						  X(step) ); }

    T			step;
};

typedef Interval<int>		SampleGate;
typedef Interval<float>		ZGate;
