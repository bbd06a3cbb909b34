#include "mistiekernel.h"

#include "seistrc.h"
#include "survinfo.h"
#include "undefval.h"

#include "orvfft.h"

#include <cmath>
#include <complex>
#include <vector>

namespace
{

typedef std::complex<double> Cplx;

struct Prepared
{
    int			n = 0;
    std::vector<Cplx>	ab;	// 2n: a + ib, samples then zeros
    double		norma = 0, normb = 0;
    int			maxlag = 0;
};


// B is read up to its own size; undefined or non-finite samples count 0.
bool prepare( const Mistie::TraceSamples& ta, const Mistie::TraceSamples& tb,
	      float sr, float maxshift, Prepared& p )
{
    p.n = ta.vals_ && ta.size_ > 0 ? ta.size_ : 0;
    if ( p.n < 1 || !tb.vals_ || tb.size_ < 1 )
	return false;

    const int n2 = 2 * p.n;
    p.ab.assign( n2, Cplx(0.) );
    auto sampleOf = []( float v )
    { return mIsUdf(v) || !std::isfinite(v) ? 0. : double(v); };
    const int nb = tb.size_ < p.n ? tb.size_ : p.n;
    for ( int idx=0; idx<p.n; idx++ )
    {
	const double va = sampleOf( ta.vals_[idx] );
	const double vb = idx < nb ? sampleOf( tb.vals_[idx] ) : 0.;
	p.ab[idx] = Cplx( va, vb );
	p.norma += va * va;
	p.normb += vb * vb;
    }
    p.norma = std::sqrt( p.norma );
    p.normb = std::sqrt( p.normb );
    if ( p.norma <= 1e-10 || p.normb <= 1e-10 )
	return false;

    const double ms = sr > 0.f && std::isfinite(maxshift)
		    ? std::fabs( double(maxshift) / double(sr) ) : 0.;
    // A shift of exactly N sample intervals in float text is N, not N-1
    p.maxlag = ms >= double(n2) ? n2 : int( ms + 1e-4 );
    return true;
}


// Lags -maxlag..+maxlag: the same reach both ways.
bool inWindow( int k, int n2, int maxlag )
{
    // The correlation is circular, so negative lags sit at the end: with n2 8 and maxlag 2 the
    // indices 0, 1, 2, 6 and 7 pass, the last two being lags -2 and -1.
    return k <= maxlag || k >= n2 - maxlag;
}


// Sub-sample offset of a strict local maximum; 0 otherwise (a plateau or a
// peak that is lower than a neighbour).
double subSample( double prev, double peak, double next )
{
    // The offset is the vertex of the parabola through the three points: 0.5, 1 and 0.7 give -0.2
    // / -1.6 = 0.125, towards the larger neighbour. The tests below keep it within half a sample.
    const double denom = 2.*prev - 4.*peak + 2.*next;
    if ( !(denom < 0.) || prev > peak || next > peak )
	return 0.;
    const double d = (prev - next) / denom;
    return std::isfinite(d) ? d : 0.;
}


/* c = IDFT( conj(X) Y w ) / 2n over the 2n samples. A and B go through one
   complex transform as a + ib; their spectra are the conjugate-even and
   conjugate-odd parts of it. */
void crossSpectrum( const Prepared& p, std::vector<Cplx>& c, bool analytic )
{
    thread_local OrvFFT::Transform<double> fft;
    thread_local std::vector<Cplx> z;
    const int n2 = 2 * p.n;
    z.resize( n2 );
    fft.forward( p.ab.data(), z.data(), n2 );
    c.resize( n2 );
    // Bins above n carry no weight in the analytic form
    const int last = analytic ? p.n : n2-1;
    for ( int k=0; k<=last; k++ )
    {
	const Cplx zk = z[k], zc = std::conj( z[k ? n2-k : 0] );
	const Cplx xa = 0.5 * ( zk + zc );
	const Cplx d = 0.5 * ( zk - zc );
	const Cplx yb( d.imag(), -d.real() );	// -i/2 (zk - zc)
	const double w = !analytic || k == 0 || k == p.n ? 1. : 2.;
	// conj(xa) yb, written out: no NaN recovery call per product
	const Cplx cs( xa.real()*yb.real() + xa.imag()*yb.imag(),
		       xa.real()*yb.imag() - xa.imag()*yb.real() );
	c[k] = cs * ( w / n2 );
    }
    std::fill( c.begin()+last+1, c.end(), Cplx(0.) );
    fft.inverse( c.data(), c.data(), n2 );
}

} // namespace


bool Mistie::estimateMistie( const TraceSamples& ta, const TraceSamples& tb,
			     float sr, float maxshift, int userfactor,
			     float& zshift, float& phase, float& amp,
			     float& quality )
{
    zshift = 0.f; phase = 0.f; amp = 1.f; quality = 0.f;
    Prepared p;
    if ( !prepare(ta,tb,sr,maxshift,p) )
	return false;

    const int n2 = 2 * p.n;
    std::vector<Cplx> c;
    crossSpectrum( p, c, true );
    // The window limits where the peak may lie; its neighbours keep their
    // values, so a peak at the window's edge is still interpolated right.
    // Only those envelope values are needed.
    int pk = -1;
    double epk = 0.;
    for ( int k=0; k<n2; k++ )
    {
	if ( !inWindow(k,n2,p.maxlag) )
	    continue;
	const double ek = std::abs( c[k] );
	if ( pk < 0 || ek > epk )
	    { pk = k; epk = ek; }
    }
    const int prev = pk == 0 ? n2-1 : pk-1;
    const int next = pk == n2-1 ? 0 : pk+1;
    const double eprev = std::abs( c[prev] ), enext = std::abs( c[next] );

    const double d = subSample( eprev, epk, enext );
    const double q = (epk - 0.25*(eprev-enext)*d) / (p.norma*p.normb);
    const int lag = pk < p.n ? pk : pk - n2;
    const double shift = (lag + d) * sr + (tb.start_ - ta.start_);

    const double ph0 = std::atan2( c[pk].imag(), c[pk].real() );
    const int m = d >= 0. ? next : prev;
    double ph1 = std::atan2( c[m].imag(), c[m].real() );
    if ( ph1 - ph0 > M_PI )
	ph1 -= 2.*M_PI;
    else if ( ph1 - ph0 < -M_PI )
	ph1 += 2.*M_PI;
    const double ph = ph0 + std::fabs(d) * (ph1 - ph0);

    amp = float( p.normb / p.norma );
    quality = float( q > 1. ? 1. : (q < 0. ? 0. : q) );
    zshift = float( shift * userfactor );
    phase = float( ph * 180. / M_PI );
    return true;
}


bool Mistie::estimateZMistie( const TraceSamples& ta, const TraceSamples& tb,
			      float sr, float maxshift, int userfactor,
			      float& zshift, float& quality )
{
    zshift = 0.f; quality = 0.f;
    Prepared p;
    if ( !prepare(ta,tb,sr,maxshift,p) )
	return false;

    const int n2 = 2 * p.n;
    std::vector<Cplx> c;
    crossSpectrum( p, c, false );
    std::vector<double> r( n2 );
    for ( int k=0; k<n2; k++ )
	r[k] = c[k].real();

    // The largest signed value inside the window only
    int pk = -1;
    for ( int k=0; k<n2; k++ )
	if ( inWindow(k,n2,p.maxlag) && (pk < 0 || r[k] > r[pk]) )
	    pk = k;
    const int prev = pk == 0 ? n2-1 : pk-1;
    const int next = pk == n2-1 ? 0 : pk+1;

    const double d = subSample( r[prev], r[pk], r[next] );
    const double q = (r[pk] - 0.25*(r[prev]-r[next])*d) / (p.norma*p.normb);
    const int lag = pk < p.n ? pk : pk - n2;
    const double shift = (lag + d) * sr + (tb.start_ - ta.start_);
    // The largest signed value in the window can still be negative, and then the quality ends as
    // 0.
    quality = float( q > 1. ? 1. : (q < 0. ? 0. : q) );
    zshift = float( shift * userfactor );
    return true;
}


static Mistie::TraceSamples samplesOf( const SeisTrc& trc )
{
    Mistie::TraceSamples ts;
    if ( trc.nrComponents() > 0 && trc.size() > 0 )
    {
	ts.vals_ = trc.data( 0 );
	ts.size_ = trc.size();
    }
    ts.start_ = trc.info().sampling.start;
    return ts;
}


// The step of a is used for both traces, so their sampling must be equal beforehand. maxshift is
// in the traces' own Z unit but zshift in display units: a lag of 3 at step 0.004 with a factor of
// 1000 gives 12.
bool estimateMistie( const SeisTrc& a, const SeisTrc& b, float maxshift,
		     float& zshift, float& phase, float& amp, float& quality )
{
    return Mistie::estimateMistie( samplesOf(a), samplesOf(b),
			a.info().sampling.step, maxshift,
			SI().zDomain().userFactor(), zshift, phase, amp,
			quality );
}


bool estimateZMistie( const SeisTrc& a, const SeisTrc& b, float maxshift,
		      float& zshift, float& quality )
{
    return Mistie::estimateZMistie( samplesOf(a), samplesOf(b),
			a.info().sampling.step, maxshift,
			SI().zDomain().userFactor(), zshift, quality );
}
