/*
 * Divides one signal by another so that the quotient comes out smooth. SmoothDivider wraps the
 * denominator in a Weight and hands it, with a Trianglen as shaping, to ConjGradSolver::solve,
 * which applies both in adjoint and forward direction in each full iteration. Trianglen in turn
 * runs Triangle::smooth over the lines of its array. The work buffers belong to the objects and
 * are overwritten by the next call.
 */
#include "shapingops.h"

#include <algorithm>
#include <cmath>

namespace sf
{

double dsdot( int n, const float* x, int incx, const float* y, int incy )
{
    // Both factors are widened before the product, so squaring large float values cannot overflow.
    double sum = 0.;
    for ( int i=0; i<n; i++ )
	sum += double(x[i*incx]) * double(y[i*incy]);
    return sum;
}


void saxpy( int n, float a, const float* x, int incx, float* y, int incy )
{
    for ( int i=0; i<n; i++ )
	y[i*incy] += a * x[i*incx];
}


void sswap( int n, float* x, int incx, float* y, int incy )
{
    for ( int i=0; i<n; i++ )
	std::swap( x[i*incx], y[i*incy] );
}


// Triangle

Triangle::Triangle( int nbox, int ndat )
    : wt_(float(1./(double(nbox)*double(nbox))))
    , np_(ndat+2*nbox)
    , nb_(nbox)
    , nx_(ndat)
{
    tmp_.resize( size_t(std::max(np_,0)), 0.f );
}


// An impulse at i leaves -wt, 2wt, -wt at i, i+nb and i+2nb. The forward sum makes two boxes of
// opposite sign, the backward sum a triangle peaking at i+nb. For nb=2, wt=1/4 the result is 1/4,
// 1/2, 1/4, which adds up to 1. The output thus sits nb samples into tmp_, where fold picks it up.
void Triangle::smooth( float* x, int o, int d )
{
    float* tmp = tmp_.data();
    std::fill( tmp_.begin(), tmp_.end(), 0.f );

    // -1, 2, -1 spread: integrated twice it becomes the triangle.
    const float wt2 = float( 2. * double(wt_) );
    saxpy( nx_, -wt_, x+o, d, tmp, 1 );
    saxpy( nx_, wt2, x+o, d, tmp+nb_, 1 );
    saxpy( nx_, -wt_, x+o, d, tmp+2*nb_, 1 );

    float t = 0.f;
    for ( int i=0; i<np_; i++ )
	{ t += tmp[i]; tmp[i] = t; }
    t = 0.f;
    for ( int i=np_-1; i>=0; i-- )
	{ t += tmp[i]; tmp[i] = t; }

    fold( x, o, d );
}


// Adds the padding back into the line, so its weight is kept and a constant stays constant up to
// rounding. With nx=3, nb=5 the tail tmp[8..12] goes to x[2], x[1], x[0], x[0], x[1]. nx must be
// positive, since both loops advance by 2*nx.
void Triangle::fold( float* x, int o, int d ) const
{
    const float* tmp = tmp_.data();
    const int nx = nx_, np = np_, nb = nb_;
    for ( int i=0; i<nx; i++ )
	x[o+i*d] = tmp[nb+i];

    // Beyond the end: reflected back, as often as the padding is longer
    // than the line.
    for ( int j=nb+nx; j<np; j+=2*nx )
    {
	for ( int i=0; i<nx && i<np-j; i++ )
	    x[o+(nx-1-i)*d] += tmp[j+i];
	const int j2 = j + nx;
	for ( int i=0; i<nx && i<np-j2; i++ )
	    x[o+i*d] += tmp[j2+i];
    }

    // Before the start.
    for ( int j=nb; j>=0; j-=2*nx )
    {
	for ( int i=0; i<nx && i<j; i++ )
	    x[o+i*d] += tmp[j-1-i];
	const int j2 = j - nx;
	for ( int i=0; i<nx && i<j2; i++ )
	    x[o+(nx-1-i)*d] += tmp[j2-1-i];
    }
}


// Trianglen

Trianglen::Trianglen( int ndim, const int* nbox, const int* ndat )
    : ndim_(std::max(ndim,0))
    , nd_(1)
{
    triangles_.resize( ndim_, nullptr );
    n_.resize( ndim_ );
    s_.resize( ndim_ );
    for ( int i=0; i<ndim_; i++ )
    {
	// These conditions also protect Triangle: its weight divides by the squared radius, and fold
	// needs a line of at least one sample.
	if ( nbox[i] >= 2 && ndat[i] > 0 )
	    triangles_[i] = new Triangle( nbox[i], ndat[i] );
	// The stride of an axis is the product of the sizes before it: sizes 4,3 give strides 1,4 and
	// 12 samples in all.
	s_[i] = nd_;
	n_[i] = ndat[i];
	nd_ *= std::max( ndat[i], 0 );
    }
    tmp_.resize( nd_ );
}


Trianglen::~Trianglen()
{
    for ( Triangle* tr : triangles_ )
	delete tr;
}


void Trianglen::apply( bool adj, bool add, int nx, int ny, float* x, float* y )
{
    if ( nx != ny || nx != nd_ )
	return;

    float* out = adj ? x : y;
    const float* in = adj ? y : x;
    // The output is cleared before the input is copied, so x and y must be separate arrays.
    if ( !add )
	std::fill( out, out+nd_, 0.f );
    std::copy( in, in+nd_, tmp_.begin() );

    for ( int i=0; i<ndim_; i++ )
    {
	Triangle* tr = triangles_[i];
	if ( !tr )
	    continue;
	// A filter exists just for axes of positive size, so this cannot divide by zero. If another
	// axis is empty, nd_ and thus nlines are 0 and the modulo below is not reached.
	const int nlines = nd_ / n_[i];
	for ( int j=0; j<nlines; j++ )
	{
	    int i0 = 0;
	    int t = 1;
	    for ( int k=0; k<ndim_; k++ )
	    {
		if ( k == i )
		    continue;
		i0 += ( (j/t) % n_[k] ) * s_[k];
		t *= n_[k];
	    }
	    tr->smooth( tmp_.data(), i0, s_[i] );
	}
    }

    for ( int i=0; i<nd_; i++ )
	out[i] += tmp_[i];
}


// Weight

void Weight::apply( bool adj, bool add, int nx, int ny, float* x, float* y )
{
    if ( nx != ny )
	return;
    if ( adj )
    {
	if ( !add ) std::fill( x, x+nx, 0.f );
	for ( int i=0; i<nx; i++ )
	    x[i] += w_[i] * y[i];
    }
    else
    {
	if ( !add ) std::fill( y, y+ny, 0.f );
	for ( int i=0; i<nx; i++ )
	    y[i] += w_[i] * x[i];
    }
}


// ConjGradSolver

namespace
{
// Growth of the squared gradient over the best one seen: beyond the first
// the iteration is running away; beyond the second, at the end, the best
// iterate is returned instead of the last.
const double cRunAwayFactor = 100.;
// Both factors apply to squared norms: 10 means about 3.2 times the gradient length, 100 means 10
// times.
const double cWorseFactor = 10.;
}

ConjGradSolver::ConjGradSolver( int np, int nx, int nd )
    : np_(std::max(np,0)), nx_(std::max(nx,0)), nd_(std::max(nd,0))
    , r_(nd_), sp_(np_), sx_(nx_), sr_(nd_), gp_(np_), gx_(nx_), gr_(nd_)
    , bestp_(np_), bestx_(nx_)
{
}


// One-sample example without smoothing, weight 2 and data 6: r=-6, gp=gx=-12, gr=-24, gn=144,
// beta=576, step -0.25. That gives x=3 and r=0; the next gradient is 0, so the loop ends and 1 is
// returned.
int ConjGradSolver::solve( Lop& oper, Lop& shape, float* p, float* x,
			   const float* dat, int niter )
{
    // r_ holds oper(x) - dat; with x starting at zero that is -dat. dat is read before x is
    // cleared.
    for ( int i=0; i<nd_; i++ )
	r_[i] = -dat[i];
    std::fill( p, p+np_, 0.f );
    std::fill( x, x+nx_, 0.f );

    const double r0 = dsdot( nd_, r_.data(), 1, r_.data(), 1 );
    if ( r0 == 0. )
	return 0;

    double g0 = 0., gnp = 0.;
    double bestgn = 0., lastgn = 0.;
    diverged_ = false;
    int iter = 0;
    for ( ; iter<niter; iter++ )
    {
	for ( int i=0; i<np_; i++ )
	    gp_[i] = eps_ * p[i];
	for ( int i=0; i<nx_; i++ )
	    gx_[i] = -eps_ * x[i];

	// The order matters: the residual is carried back to x and then to p, giving the gradient gp_.
	// The two forward calls replace gx_ and gr_ by the images of gp_, so the direction is known in
	// all three spaces.
	oper.apply( true, true, nx_, nd_, gx_.data(), r_.data() );
	shape.apply( true, true, np_, nx_, gp_.data(), gx_.data() );
	shape.apply( false, false, np_, nx_, gp_.data(), gx_.data() );
	oper.apply( false, false, nx_, nd_, gx_.data(), gr_.data() );

	const double gn = dsdot( np_, gp_.data(), 1, gp_.data(), 1 );
	// No gradient left (or none to begin with): nothing to improve, and
	// the step below would be 0/0.
	if ( !(gn > 0.) || !std::isfinite(gn) )
	    break;

	// In single precision the step length loses its accuracy once the
	// gradient is tiny (a difference of two nearly equal squared norms),
	// and the iteration can then run away. Keep the best iterate, and stop
	// when the gradient has grown far beyond it.
	lastgn = gn;
	if ( iter == 0 || gn < bestgn )
	{
	    bestgn = gn;
	    std::copy( p, p+np_, bestp_.begin() );
	    std::copy( x, x+nx_, bestx_.begin() );
	}
	else if ( gn > cRunAwayFactor*bestgn )
	    { diverged_ = true; break; }

	if ( iter == 0 )
	{
	    g0 = gn;
	    sp_ = gp_;
	    sx_ = gx_;
	    sr_ = gr_;
	}
	else
	{
	    const double alpha = gn / gnp;
	    const double dg = gn / g0;
	    // Compares squared gradients: with g0=4 and the default tolerance, the loop ends once gn
	    // is below 4e-6.
	    if ( tol_ > alpha || tol_ > dg )
		break;

	    const float a = float( alpha );
	    saxpy( np_, a, sp_.data(), 1, gp_.data(), 1 );
	    // The new direction was built in gp_, so the swap makes it current without a copy. The old
	    // one becomes scratch that the next iteration overwrites.
	    sp_.swap( gp_ );
	    saxpy( nx_, a, sx_.data(), 1, gx_.data(), 1 );
	    sx_.swap( gx_ );
	    saxpy( nd_, a, sr_.data(), 1, gr_.data(), 1 );
	    sr_.swap( gr_ );
	}

	// Curvature along the direction. A value that is not positive gives no usable descent step and
	// ends the loop below.
	const double beta = dsdot( nd_, sr_.data(), 1, sr_.data(), 1 )
	    + eps_ * ( dsdot(np_,sp_.data(),1,sp_.data(),1)
		     - dsdot(nx_,sx_.data(),1,sx_.data(),1) );
	const float alpha = float( -gn / beta );
	if ( !(beta > 0.) || !std::isfinite(alpha) )
	    break;

	saxpy( np_, alpha, sp_.data(), 1, p, 1 );
	saxpy( nx_, alpha, sx_.data(), 1, x, 1 );
	// The residual takes the same step as x, which saves applying the operators again to recompute
	// it.
	saxpy( nd_, alpha, sr_.data(), 1, r_.data(), 1 );
	gnp = gn;
    }

    // The gradients compared were measured at the top of an iteration, before its step. With iter
    // 0 no step was taken and p and x are still zero.
    if ( iter > 0 && lastgn > cWorseFactor*bestgn )
    {
	diverged_ = true;
	std::copy( bestp_.begin(), bestp_.end(), p );
	std::copy( bestx_.begin(), bestx_.end(), x );
    }
    return iter;
}


// SmoothDivider

SmoothDivider::SmoothDivider( int ndim, int n, const int* ndat,
			      const int* nbox, int niter )
    : niter_(niter)
    , n_(std::max(n,0))
    , p_(n_)
    , shaper_(ndim,nbox,ndat)
    , solver_(n_,n_,n_)
{
}


void SmoothDivider::divide( const float* num, const float* den, float* rat )
{
    // The weight borrows den, which is read again in each iteration while rat is being updated, so
    // rat must not share memory with den.
    Weight weight( den );
    lastniter_ = solver_.solve( weight, shaper_, p_.data(), rat, num,
				niter_ );
}

} // namespace sf
