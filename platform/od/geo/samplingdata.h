/*
 * Converts between sample index and value on a regular axis, with value = start + index*step; the
 * way back divides by step, which therefore must not be zero.
 */
#pragma once
// Regular sampling: start and step (Z of traces, trace numbers).

#include "ranges.h"

template <class T>
struct SamplingData
{
			SamplingData( T sa=0, T se=1 ) : start(sa), step(se) {}
			SamplingData( const StepInterval<T>& si )
			    : start(si.start), step(si.step)	{}

    T			atIndex( int i ) const	{ return start + step*T(i); }
    float		getfIndex( T v ) const
			{ return float( double(v-start) / double(step) ); }
    // Rounds without clamping: with start 100 and step 4, value 109 gives 2 and value 92 gives -2.
    int			nearestIndex( T v ) const
			{ return mNINT32( double(v-start) / double(step) ); }
    // Samples 0 .. nrsamples-1 as an interval.
    StepInterval<T>	interval( int nrsamples ) const
			{ return StepInterval<T>( start,
				atIndex(nrsamples>0 ? nrsamples-1 : 0), step ); }
    bool		operator==( const SamplingData& o ) const
			{ return start==o.start && step==o.step; }
    bool		operator!=( const SamplingData& o ) const
			{ return !(*this == o); }

    T			start;
    T			step;
};
