#pragma once
// The checks of the padding check program: fixed inputs, their expected
// results and the element-by-element comparison that reports a difference.
// Header only, so a test can run the same checks on altered data.

#include "padding.h"

#include "bufstring.h"
#include "numtext.h"

#include <cmath>
#include <functional>
#include <vector>

namespace PadCheck
{

typedef LinalgKit::ColArray<double> DArray;

enum class Routine { MirrorPad, SymmetricPad, FFTShift, CosTaper };

struct Case
{
    const char*		name_;
    Routine		routine_;
    std::vector<double>	input_;
    std::vector<double>	expected_;
    double		tol_		= 0.;	// absolute; 0 is exact
    int			taperlen_	= 0;
};


inline DArray toArray( const std::vector<double>& v )
{
    DArray res( Eigen::Index(v.size()) );
    for ( size_t i=0; i<v.size(); i++ )
	res[Eigen::Index(i)] = v[i];
    return res;
}


inline std::vector<double> ramp( int n )
{
    std::vector<double> res( n );
    for ( int i=0; i<n; i++ )
	res[i] = i + 1;
    return res;
}


// The seven checks in their order. The taper expectation is the raised
// cosine (1-cos(pi/4))/2, 1/2, (1+cos(pi/4))/2 at the inner taper samples;
// the float steps of LinSpaced leave it one rounding away from the direct
// formula, hence the tolerance.
inline std::vector<Case> standardCases()
{
    const double w1 = 0.14644660940672627;
    const double w3 = 0.8535533905932737;
    return {
	{ "test_mirrorpad_odd", Routine::MirrorPad, ramp(7),
	  { 3, 2, 1, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4 } },
	{ "test_mirrorpad_even", Routine::MirrorPad, ramp(6),
	  { 3, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 4 } },
	{ "test_symmetricpad_odd", Routine::SymmetricPad, ramp(7),
	  { 4, 3, 2, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3 } },
	{ "test_symmetricpad_even", Routine::SymmetricPad, ramp(6),
	  { 4, 3, 2, 1, 2, 3, 4, 5, 6, 5, 4, 3 } },
	{ "test_fftshift_odd", Routine::FFTShift, ramp(7),
	  { 5, 6, 7, 1, 2, 3, 4 } },
	{ "test_fftshift_even", Routine::FFTShift, ramp(6),
	  { 4, 5, 6, 1, 2, 3 } },
	{ "test_costaper", Routine::CosTaper, std::vector<double>(12,1.),
	  { 0, w1, 0.5, w3, 1, 1, 1, 1, w3, 0.5, w1, 0 }, 1e-12, 5 },
    };
}


// The routine's result on the case's input; outputs sized as each routine
// requires.
inline DArray apply( const Case& cs )
{
    const DArray x = toArray( cs.input_ );
    DArray y;
    switch ( cs.routine_ )
    {
	case Routine::MirrorPad:
	    y.resize( 2*x.size() );
	    mirrorPad( x, y );
	    break;
	case Routine::SymmetricPad:
	    y.resize( 2*x.size() );
	    symmetricPad( x, y );
	    break;
	case Routine::FFTShift:
	    y.resize( x.size() );
	    fftshift( x, y );
	    break;
	case Routine::CosTaper:
	    y = x;
	    cosTaper( cs.taperlen_, y );
	    break;
    }
    return y;
}


/*!\brief Passes only when both arrays have the same size and every received
  element lies within tol of the expected one (a NaN never does). Appends
  "<name>: OK" or the failure report: one row "expected - received" per
  received element, a single blank where nothing is expected. */

inline bool compareAndReport( const char* name, const DArray& expected,
			      const DArray& received, double tol,
			      BufferString& out )
{
    bool same = expected.size() == received.size();
    for ( Eigen::Index i=0; same && i<received.size(); i++ )
	if ( !(std::abs(expected[i]-received[i]) <= tol) )
	    same = false;

    if ( same )
    {
	out.add( name ).add( ": OK\n" );
	return true;
    }

    out.add( name ).add( " failed:\n" ).add( "Expected - Received\n" );
    for ( Eigen::Index i=0; i<received.size(); i++ )
    {
	if ( i < expected.size() )
	    out.add( OD::numText(expected[i],6) );
	else
	    out.add( ' ' );
	out.add( " - " ).add( OD::numText(received[i],6) ).add( '\n' );
    }
    return false;
}


/*!\brief Runs the checks in order, handing each one's text to print, and
  stops at the first failure. Returns the exit status: 0 when all passed. */

inline int runChecks( const std::vector<Case>& cases,
		      const std::function<void(const BufferString&)>& print )
{
    for ( const Case& cs : cases )
    {
	BufferString txt;
	const bool ok = compareAndReport( cs.name_, toArray(cs.expected_),
					  apply(cs), cs.tol_, txt );
	print( txt );
	if ( !ok )
	    return 1;
    }
    return 0;
}

} // namespace PadCheck
