/*
 * Gives number types a marker value for "undefined", with tests and setters picked by type at
 * compile time, plus rounding, comparison and arc cosine helpers. The macros and the free
 * functions in Values both end up in the Undef specialisation of the value's type. Code should
 * test with mIsUdf before calculating, since a marker is an ordinary number that arithmetic
 * changes silently.
 */
#pragma once
// Undefined values, as the host defines them: float/double 1e30, integers
// 2109876543 (an integer counts as undefined from that magnitude on).

#include "commondefs.h"
#include <cmath>

namespace Values
{
    // Declared without a body, so using a type that has no specialisation fails to compile.
    template <class T> struct Undef;
    template <> struct Undef<float>
    {
	static constexpr float val() { return 1e30f; }
	// The margin of 1e-5 lets values slightly below 1e30 count, such as one rounded in a text
	// file. Large negative values and infinities count too, but NaN does not, as it fails the
	// comparison.
	static bool isUdf( float v ) { return std::fabs(v) >= 1e30f*(1.f-1e-5f); }
    };
    template <> struct Undef<double>
    {
	static constexpr double val() { return 1e30; }
	static bool isUdf( double v ) { return std::fabs(v) >= 1e30*(1.-1e-5); }
    };
    template <> struct Undef<int>
    {
	static constexpr int val() { return 2109876543; }
	static bool isUdf( int v )
	{ return v >= 2109876543 || v <= -2109876543; }
    };
    template <> struct Undef<long>
    {
	static constexpr long val() { return 2109876543L; }
	static bool isUdf( long v )
	{ return v >= 2109876543L || v <= -2109876543L; }
    };
    template <> struct Undef<long long>
    {
	static constexpr long long val() { return 2109876543LL; }
	static bool isUdf( long long v )
	{ return v >= 2109876543LL || v <= -2109876543LL; }
    };
    template <> struct Undef<unsigned int>
    {
	static constexpr unsigned int val() { return 2109876543U; }
	static bool isUdf( unsigned int v ) { return v >= 2109876543U; }
    };
    template <> struct Undef<short>
    {
	static constexpr short val() { return 32767; }
	static bool isUdf( short v ) { return v == 32767 || v == -32767; }
    };
    template <> struct Undef<bool>
    {
	// A bool has no value to spare: after setUdf() it is false, and isUdf() still says it is
	// defined.
	static constexpr bool val() { return false; }
	static bool isUdf( bool ) { return false; }
    };

    // The argument serves to pick the type; its value is ignored.
    template <class T> inline T udfVal( const T& ) { return Undef<T>::val(); }
    template <class T> inline bool isUdf( const T& v ) { return Undef<T>::isUdf(v); }
    template <class T> inline void setUdf( T& v ) { v = Undef<T>::val(); }
}

#define mUdf(type) Values::Undef<type>::val()
#define mIsUdf(val) Values::isUdf(val)
#define mSetUdf(val) Values::setUdf(val)

// Nearest integer, halves away from zero.
template <class T>
inline int roundHalfAway( T x )
{ return int( x < 0 ? x - T(0.5) : x + T(0.5) ); }
// 2.5 gives 3 and -2.5 gives -3. The rounded value must fit the result type, so test for undefined
// floating-point values first.
template <class T>
inline od_int64 roundHalfAway64( T x )
{ return od_int64( x < 0 ? x - T(0.5) : x + T(0.5) ); }

#define mNINT32(x) roundHalfAway(x)
#define mNINT64(x) roundHalfAway64(x)

// Both bounds are strict, so an eps of 0 gives false even for equal values.
#define mIsZero(x,eps) ( (x) < (eps) && (x) > (-eps) )
#define mIsEqual(x,y,eps) ( ((x)-(y)) < (eps) && ((x)-(y)) > (-eps) )
// The chosen argument is evaluated twice here and in mMIN, so do not pass expressions with side
// effects.
#define mMAX(x,y) ( (x)>(y) ? (x) : (y) )
#define mMIN(x,y) ( (x)<(y) ? (x) : (y) )

namespace Math
{
    // acos that tolerates rounding just beyond +-1; NaN gives undefined.
    inline double ACos( double x )
    {
	// Tested first because NaN fails both comparisons below and would reach std::acos.
	if ( std::isnan(x) ) return mUdf(double);
	if ( x >= 1 ) return 0;
	if ( x <= -1 ) return M_PI;
	return std::acos( x );
    }
    inline float ACos( float x )
    {
	if ( std::isnan(x) ) return mUdf(float);
	if ( x >= 1 ) return 0;
	if ( x <= -1 ) return float(M_PI);
	return std::acos( x );
    }
}
