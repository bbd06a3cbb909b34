/*
 * Turns a trace into magnitudes over time and frequency with recursive filters tuned to one output
 * frequency at a time. windowDecay makes a decay rate from bandwidth and sample interval, Powers
 * makes the pole from that rate and a frequency, and filterInto runs the recursion. The plain
 * spectrum filters forward and backward, which cancels the delay; the reassigned one filters
 * forward only, three times per frequency, and uses ratios of the results to move each magnitude.
 */
#include "cascadefilters.h"

#include <algorithm>
#include <cmath>

namespace Attrib
{
namespace Cascade
{

namespace
{
const double cTwoPi = 6.283185307179586;

// Real and imaginary parts side by side: the recursion is the hot loop, and
// plain products avoid the library's NaN recovery on every multiplication.
void filterInto( const Complex* x, int n, const ComplexVec& b,
		 const ComplexVec& a, Complex* y )
{
    const int nb = int( b.size() ), na = int( a.size() );
    for ( int i=0; i<n; i++ )
    {
	double re = 0., im = 0.;
	// Samples before the first count as zero: at i = 2 with four coefficients, k stops at 2. y
	// must not overlap x, since x[i-k] is read after y[i-k] is written.
	const int kmax = std::min( nb-1, i );
	for ( int k=0; k<=kmax; k++ )
	{
	    const Complex& bk = b[k];
	    const Complex& xv = x[i-k];
	    re += bk.real()*xv.real() - bk.imag()*xv.imag();
	    im += bk.real()*xv.imag() + bk.imag()*xv.real();
	}
	const int jmax = std::min( na, i );
	for ( int j=0; j<jmax; j++ )
	{
	    const Complex& aj = a[j];
	    const Complex& yv = y[i-1-j];
	    re -= aj.real()*yv.real() - aj.imag()*yv.imag();
	    im -= aj.real()*yv.imag() + aj.imag()*yv.real();
	}
	y[i] = Complex( re, im );
    }
}

ComplexVec conjugated( const ComplexVec& v )
{
    ComplexVec res( v.size() );
    for ( size_t i=0; i<v.size(); i++ )
	res[i] = std::conj( v[i] );
    return res;
}

// (1 - p z^-1)^4 after its leading 1.
ComplexVec denominator4( const Complex& p, const Complex& p2,
			 const Complex& p3, const Complex& p4 )
{ return ComplexVec{ -4.*p, 6.*p2, -4.*p3, p4 }; }

struct Powers
{
    Complex p, p2, p3, p4, p5;
    Powers( double g, double dt, double freq )
    {
	const double theta = cTwoPi * freq * dt;
	const double decay = std::exp( -g*dt );
	p = Complex( decay*std::cos(theta), decay*std::sin(theta) );
	p2 = p*p; p3 = p2*p; p4 = p3*p; p5 = p4*p;
    }
};

// Needs last >= 0. The comparison comes before the cast because a double outside int's range has
// no defined conversion.
inline int clampedIndex( double v, int last )
{
    // Also catches NaN: energy with no usable estimate goes to the edge.
    if ( !(v >= 1.) )
	return 0;
    return v >= double(last) ? last : int( v );
}

inline double roundAway( double v )
{ return v < 0. ? std::trunc( v - 0.5 ) : std::trunc( v + 0.5 ); }

} // namespace


ComplexVec complexFilter( const ComplexVec& x, const ComplexVec& b,
			  const ComplexVec& a )
{
    ComplexVec y( x.size() );
    filterInto( x.data(), int(x.size()), b, a, y.data() );
    return y;
}


ComplexVec zeroPhaseFilter( const ComplexVec& x, const ComplexVec& b,
			    const ComplexVec& a )
{
    ComplexVec y1 = complexFilter( x, b, a );
    std::reverse( y1.begin(), y1.end() );
    // Reversing time turns a positive frequency into a negative one, so the second pass needs the
    // conjugate pole to pass the same tone.
    ComplexVec y2 = complexFilter( y1, conjugated(b), conjugated(a) );
    std::reverse( y2.begin(), y2.end() );
    return y2;
}


double windowDecay( double bw, double dt )
{
    // 27 exp(-3) is the maximum of u^3 exp(-u), at u = 3, so the window peaks at sqrt(bw dt / 2
    // pi). For bw = 5 and dt = 0.004, g is about 63.
    return 6. * std::sqrt(bw) / ( std::sqrt(cTwoPi*dt) * 27. * std::exp(-3.) );
}


int windowLength( double bw, double dt, double reltol, int maxlen )
{
    const double a = windowDecay( bw, dt ) * dt;
    if ( !(a > 0.) || !std::isfinite(a) )
	return maxlen;
    // In logarithms: 4 ln n - a n against the peak's, at n = 4/a.
    const double npeak = 4. / a;
    const double logpeak = 4.*std::log(npeak) - a*npeak;
    const double logtol = std::log( reltol );
    // Starts at the peak, since the rising side is also below the tolerance near n = 0. With bw =
    // 5, dt = 0.004 and reltol 1e-9 the peak is near 16 and the result 132.
    int n = int( std::ceil(npeak) );
    while ( n < maxlen && 4.*std::log(double(n)) - a*n - logpeak >= logtol )
	n++;
    return n;
}


std::vector<double> recursiveSpectrum( const std::vector<double>& x,
				       double dt, double bw, double f )
{
    const double g = windowDecay( bw, dt );
    const double h = std::pow( g*dt, 4 );
    const Powers pw( g, dt, f );
    // The 1, 4, 1 pattern yields n^3: the response at n = 2 is 4 p^2 plus 4p times the p at n = 1,
    // so 8 p^2.
    const ComplexVec b{ Complex(0.), h*pw.p/6., 4.*h*pw.p2/6., h*pw.p3/6. };
    const ComplexVec a = denominator4( pw.p, pw.p2, pw.p3, pw.p4 );

    ComplexVec cx( x.size() );
    for ( size_t i=0; i<x.size(); i++ )
	cx[i] = Complex( x[i], 0. );
    const ComplexVec y = zeroPhaseFilter( cx, b, a );

    std::vector<double> res( y.size() );
    for ( size_t i=0; i<y.size(); i++ )
	res[i] = std::hypot( y[i].real(), y[i].imag() );
    return res;
}


void reassignedSpectrum( const std::vector<double>& x, double dt, double step,
			 const std::vector<double>& freqs,
			 std::vector<double>& out, int firstrow, int nrrows )
{
    const int N = int( x.size() );
    const int d = int( freqs.size() );
    if ( nrrows < 0 )
	nrrows = std::max( N - firstrow, 0 );
    // Sized before the checks, so unusable input still returns zeros in the requested shape.
    out.assign( size_t(nrrows) * size_t(d), 0. );
    if ( N < 1 || d < 1 || nrrows < 1 || !(step > 0.) || !(dt > 0.) )
	return;

    // The frequency step doubles as the window's bandwidth parameter.
    const double g = windowDecay( step, dt );
    const double gdt = g * dt;
    const double D = std::pow( gdt, 4 );
    const double H = std::pow( gdt, 3 ) * g;
    const double K = dt * D;
    const double F = -gdt;
    const double f0 = freqs[0];

    ComplexVec cx( N );
    for ( int i=0; i<N; i++ )
	cx[i] = Complex( x[i], 0. );

    ComplexVec xh( N ), xdh( N ), xth( N );
    for ( int col=0; col<d; col++ )
    {
	const Powers pw( g, dt, freqs[col] );
	const double theta = cTwoPi * freqs[col] * dt;
	// The window's exponent per sample: differentiating n^3 exp(fi n) gives 3 n^2 + fi n^3, the
	// sum bd encodes.
	const Complex fi( F, theta );
	const ComplexVec a4 = denominator4( pw.p, pw.p2, pw.p3, pw.p4 );
	const ComplexVec a5{ -5.*pw.p, 10.*pw.p2, -10.*pw.p3, 5.*pw.p4,
			     -pw.p5 };
	const ComplexVec bw{ Complex(0.), D*pw.p/6., 4.*D*pw.p2/6.,
			     D*pw.p3/6. };
	const ComplexVec bd{ Complex(0.), H*pw.p*(3.+fi)/6.,
			     4.*H*pw.p2*fi/6., -H*pw.p3*(3.-fi)/6. };
	const ComplexVec bt{ Complex(0.), K*pw.p/6., 11.*K*pw.p2/6.,
			     11.*K*pw.p3/6., K*pw.p4/6. };
	filterInto( cx.data(), N, bw, a4, xh.data() );
	filterInto( cx.data(), N, bd, a4, xdh.data() );
	filterInto( cx.data(), N, bt, a5, xth.data() );

	// Visits all N rows, as energy from a row outside the kept range can land inside it.
	for ( int row=0; row<N; row++ )
	{
	    const Complex w = xh[row];
	    const double mag = std::hypot( w.real(), w.imag() );
	    if ( mag == 0. )
		continue;	// adds nothing wherever it lands

	    // The offset keeps the ratios finite where the window is 0.
	    const Complex wo = w + Complex( 1e-10, 1e-10 );
	    const double den = wo.real()*wo.real() + wo.imag()*wo.imag();
	    const Complex tratio = xth[row] * std::conj(wo) / den;
	    const Complex dratio = xdh[row] * std::conj(wo) / den;

	    // Group delay (s) back to its row; instantaneous frequency to its
	    // column.
	    const double t = double(row) - roundAway( tratio.real() / dt );
	    // With f0 = 5 and step = 5, an estimate of 40 Hz gives column 7.
	    const double c = roundAway( (dratio.imag()/cTwoPi - f0) / step );
	    // Clamped to the whole series before firstrow comes off, so energy beyond the series never
	    // piles up at the edge of the kept rows.
	    const int outrow = clampedIndex( t, N-1 ) - firstrow;
	    if ( outrow < 0 || outrow >= nrrows )
		continue;
	    out[size_t(outrow)*d + clampedIndex(c,d-1)] += mag;
	}
    }
}

} // namespace Cascade
} // namespace Attrib
