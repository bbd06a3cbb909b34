/*
 * Shifts and phase-rotates single traces held as plain float arrays. rotatePhase puts zeros for
 * unusable samples in a scratch copy, runs hilbertFIR over it and mixes the result with the
 * original samples; interpolateCubic stands apart and gives one value per call. No state is kept
 * between calls.
 */
#include "mistietrace.h"

#include "undefval.h"
#include <cmath>
#include <vector>

float Mistie::interpolateCubic( const float* arr, int n, double pos )
{
    const float udf = mUdf(float);
    if ( !arr || n < 1 || !std::isfinite(pos) || pos < 0. || pos > n-1 )
	return udf;

    int g = int( pos );
    if ( g >= n-1 ) g = n-1;
    const float a = float( pos - g );
    auto at = [&]( int i ) { return arr[ i<0 ? 0 : (i>=n ? n-1 : i) ]; };
    float ym1 = at(g-1), y0 = at(g), y1 = at(g+1), y2 = at(g+2);
    const bool u0 = mIsUdf( y0 ), u1 = mIsUdf( y1 );
    // The nearer of the two samples around pos must be defined; halfway, the right one decides.
    if ( (u0 && u1) || (u0 && a < 0.5f) || (u1 && a >= 0.5f) )
	return udf;
    if ( mIsUdf(ym1) ) ym1 = u0 ? y1 : y0;
    if ( mIsUdf(y2) ) y2 = u1 ? y0 : y1;
    if ( u0 ) y0 = ym1;
    if ( u1 ) y1 = y2;

    // The cubic gives y0 at a = 0 and y1 at a = 1, since e + gg + f = y1 - y0.
    const float e = y1 - (2.f*ym1 + 3.f*y0 + y2) / 6.f;
    const float gg = (y1 + ym1) / 2.f - y0;
    const float f = (y1 - ym1) / 2.f - e;
    return y0 + a * (e + a * (gg + a * f));
}


void Mistie::hilbertFIR( const float* in, int n, int halflen, float* out )
{
    std::vector<double> h( halflen+1, 0. );
    for ( int k=1; k<=halflen; k+=2 )
	h[k] = 2. / (M_PI*k) * (0.54 + 0.46*std::cos(M_PI*k/halflen));
    for ( int i=0; i<n; i++ )
    {
	double sum = 0.;
	for ( int k=1; k<=halflen; k+=2 )
	{
	    const double xm = i-k >= 0 ? in[i-k] : 0.;
	    const double xp = i+k < n ? in[i+k] : 0.;
	    sum += h[k] * (xm - xp);
	}
	// in must not overlap out: later sums still read earlier input.
	out[i] = float( sum );
    }
}


void Mistie::rotatePhase( float* w, int n, float deg, int halflen )
{
    if ( std::fabs(deg-180.f) < 1e-10f )
    {
	for ( int i=0; i<n; i++ )
	    if ( !mIsUdf(w[i]) ) w[i] = -w[i];
	return;
    }
    if ( std::fabs(deg) < 1e-10f )
	return;

    // Undefined samples would spread into their neighbours as garbage
    std::vector<float> x( n ), h( n );
    for ( int i=0; i<n; i++ )
	x[i] = mIsUdf(w[i]) || !std::isfinite(w[i]) ? 0.f : w[i];
    hilbertFIR( x.data(), n, halflen, h.data() );
    const double phi = deg * 0.017453292;
    const float c = float( std::cos(phi) ), s = float( std::sin(phi) );
    for ( int i=0; i<n; i++ )
	if ( !mIsUdf(w[i]) )
	    w[i] = w[i]*c - h[i]*s;
}
