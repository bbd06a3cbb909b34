#include "synthmodel.h"
#include <cmath>
#include <complex>

namespace Synth
{

double ricker( double t, double f )
{
    const double a = M_PI * f * t;
    const double a2 = a * a;
    return (1. - 2.*a2) * std::exp( -a2 );
}

double dawson( double x )
{
    // Odd function; the integral form near zero, the asymptotic series far
    // out, where the integral would need many points.
    const double ax = std::abs( x );
    double res;
    if ( ax > 7. )
    {
	const double x2 = 1. / (ax*ax);
	res = 0.5/ax * (1. + x2*(0.5 + x2*(0.75 + x2*(1.875 + x2*6.5625))));
    }
    else
    {
	// F(x) = integral_0^x exp(y^2 - x^2) dy, composite Simpson.
	const int n = 2 * std::max( 8, int(std::ceil(ax/0.01)) );
	const double h = ax / n;
	double sum = 0;
	for ( int i=0; i<=n; i++ )
	{
	    const double y = i * h;
	    const double f = std::exp( (y-ax)*(y+ax) );
	    sum += (i==0 || i==n ? 1. : (i%2 ? 4. : 2.)) * f;
	}
	res = sum * h / 3.;
    }
    return x < 0 ? -res : res;
}

double rickerHilbert( double t, double f )
{
    // H[exp(-a^2 t^2)] = 2/sqrt(pi) D(a t); the Ricker wavelet is
    // -1/(2 a^2) times its second derivative, and H commutes with it.
    const double x = M_PI * f * t;
    const double d = dawson( x );
    return ( 2.*d*(1. - 2.*x*x) + 2.*x ) / std::sqrt( M_PI );
}

LayerModel::LayerModel( const Coord& origin, double size, bool depth,
			bool feet )
    : origin_(origin), size_(size)
{
    // Time: seconds and 25 Hz; depth: 2500 m/s, so z = v*t/2.
    zscale_ = depth ? (feet ? 1250./0.3048 : 1250.) : 1.;
    freq_ = depth ? 25. / zscale_ : 25.;
    const double s = 1. / size;
    layers_ = {
	{ 0.40, 0.05*s, 0.02*s, 0.010, 0.12, -0.05 },
	{ 0.70, 0.08*s, 0.03*s, 0.015, -0.10, 0.08 },
	{ 1.00, 0.10*s, 0.05*s, 0.020, 0.15, -0.12 },
	{ 1.35, 0.12*s, 0.06*s, 0.025, -0.08, 0.04 },
    };
    for ( auto& l : layers_ )
    {
	l.z0_ *= zscale_; l.dipx_ *= zscale_; l.dipy_ *= zscale_;
	l.foldamp_ *= zscale_;
    }
    const double ang = 60. * M_PI / 180.;
    faultdir_ = Coord( std::cos(ang), std::sin(ang) );
    faultpt_ = Coord( origin.x + 0.55*size, origin.y + 0.45*size );
    // The plane moves 0.1 model sizes towards the hanging wall per Z unit.
    faultslope_ = zscale_ / (0.1*size);
    throw_ = 0.030 * zscale_;
    faultlen_ = 1.6 * size;
}

double LayerModel::faultDistance( const Coord& c ) const
{
    const double dx = c.x - faultpt_.x, dy = c.y - faultpt_.y;
    // Normal pointing to the hanging wall: right of the strike direction.
    return dx*faultdir_.y - dy*faultdir_.x;
}

bool LayerModel::onHangingWall( const Coord& c, double z ) const
{ return faultDistance( c ) > z / faultslope_; }

double LayerModel::horizonZ( int i, const Coord& c ) const
{
    const Layer& l = layers_[i];
    const double u = (c.x - origin_.x) / size_, v = (c.y - origin_.y) / size_;
    double z = l.z0_ + l.dipx_*(c.x-origin_.x) + l.dipy_*(c.y-origin_.y)
	     + l.foldamp_ * std::sin( 2*M_PI*1.3*u ) * std::cos( 2*M_PI*0.8*v );
    // A layer is thrown where it lies on the hanging-wall side of the
    // dipping plane at its own Z.
    if ( faultDistance(c) > z / faultslope_ )
	z += throw_;
    return z;
}

Coord LayerModel::faultTracePoint( double along, double z ) const
{
    const double off = z / faultslope_;
    return Coord( faultpt_.x + along*faultdir_.x + off*faultdir_.y,
		  faultpt_.y + along*faultdir_.y - off*faultdir_.x );
}

void LayerModel::makeTrace( const Coord& c, const StepInterval<float>& zs,
			    float* out, bool gradient, double dz,
			    double phasedeg, double amp ) const
{
    const int n = zs.nrSteps() + 1;
    for ( int i=0; i<n; i++ ) out[i] = 0.f;
    const double phi = phasedeg * M_PI / 180.;
    const double cp = std::cos( phi ), sp = std::sin( phi );
    const bool rotated = std::abs( sp ) > 1e-12;
    for ( int li=0; li<nrLayers(); li++ )
    {
	const double zl = horizonZ( li, c ) + dz;
	const double coef = amp * (gradient ? layers_[li].grad_
					    : layers_[li].refl_);
	for ( int i=0; i<n; i++ )
	{
	    const double t = double(zs.atIndex(i)) - zl;
	    double w = cp * ricker( t, freq_ );
	    // The rotated part decays slowly (1/t^3): no cut-off there.
	    if ( rotated )
		w -= sp * rickerHilbert( t, freq_ );
	    out[i] += float( coef * w );
	}
    }
}

void rotateAndShift( std::vector<float>& trc, double deg, double shift )
{
    // Zero-padded DFT; positive frequencies get e^{-i(phi + w*shift)}, the
    // negative ones the conjugate, so the result stays real.
    const int n = int( trc.size() );
    if ( n < 2 ) return;
    const int nfft = 2 * n;
    std::vector<std::complex<double>> spectrum( nfft );
    for ( int k=0; k<nfft; k++ )
    {
	std::complex<double> s = 0;
	for ( int t=0; t<n; t++ )
	    s += double(trc[t]) * std::polar( 1., -2*M_PI*k*t/nfft );
	spectrum[k] = s;
    }
    const double phi = deg * M_PI / 180.;
    // The Nyquist bin has no sign to rotate by; band-limited traces carry
    // nothing there.
    spectrum[nfft/2] = 0;
    for ( int k=1; k<nfft; k++ )
    {
	if ( k == nfft/2 ) continue;
	const int kk = k < nfft/2 ? k : k - nfft;
	const double w = 2*M_PI*kk/nfft;
	const double sign = kk > 0 ? 1. : (kk < 0 ? -1. : 0.);
	spectrum[k] *= std::polar( 1., -w*shift + sign*phi );
    }
    spectrum[0] *= std::cos( phi );
    for ( int t=0; t<n; t++ )
    {
	std::complex<double> s = 0;
	for ( int k=0; k<nfft; k++ )
	    s += spectrum[k] * std::polar( 1., 2*M_PI*k*t/nfft );
	trc[t] = float( s.real() / nfft );
    }
}

}
