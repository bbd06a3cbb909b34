#pragma once
// Padding, half-shift and cosine taper of one-dimensional Eigen arrays.
// Header templates compiled into each user; they need Eigen's dense core only.
// Outputs are sized by the caller: a wrong size is a programming error, caught
// by an assertion in debug builds, and never silently resized.

#include <Eigen/Core>
#include <cassert>

namespace LinalgKit
{
template <class T> using ColArray = Eigen::Array<T,Eigen::Dynamic,1>;
}


/*!\brief y = [x reversed over its first h, x, x reversed over its last c],
  h = floor(n/2), c = n - h. Edge samples repeat; x lies at offset h of y,
  which must hold 2n samples. */

template <class T>
inline void mirrorPad( const LinalgKit::ColArray<T>& x,
		       LinalgKit::ColArray<T>& y )
{
    const Eigen::Index n = x.size();
    assert( y.size() == 2*n );
    const Eigen::Index h = n / 2;
    const Eigen::Index c = n - h;
    for ( Eigen::Index i=0; i<h; i++ )
	y[h-1-i] = x[i];
    for ( Eigen::Index i=0; i<n; i++ )
	y[h+i] = x[i];
    for ( Eigen::Index i=0; i<c; i++ )
	y[h+n+i] = x[n-1-i];
}


/*!\brief As mirrorPad, but reflected from the inner samples x[1..n-2], so the
  edge samples do not repeat. A single sample has no inner samples to reflect
  from: it is repeated, as mirrorPad does. */

template <class T>
inline void symmetricPad( const LinalgKit::ColArray<T>& x,
			  LinalgKit::ColArray<T>& y )
{
    const Eigen::Index n = x.size();
    assert( y.size() == 2*n );
    if ( n < 2 )
	{ mirrorPad( x, y ); return; }

    const Eigen::Index h = n / 2;
    const Eigen::Index c = n - h;
    for ( Eigen::Index i=0; i<h; i++ )
	y[h-1-i] = x[1+i];
    for ( Eigen::Index i=0; i<n; i++ )
	y[h+i] = x[i];
    for ( Eigen::Index i=0; i<c; i++ )
	y[h+n+i] = x[n-2-i];
}


/*!\brief Multiplies the first L samples by the raised-cosine weights
  (cos(v)+1)/2, v = LinSpaced(L,-pi,0), and the last L by the same weights
  reversed. Arrays shorter than 2L, and L <= 0, are left unchanged. */

template <class T>
inline void cosTaper( int L, LinalgKit::ColArray<T>& x )
{
    const Eigen::Index m = x.size();
    if ( L <= 0 || m < 2*Eigen::Index(L) )
	return;

    const LinalgKit::ColArray<T> w =
	( LinalgKit::ColArray<T>::LinSpaced( L, T(-EIGEN_PI), T(0) ).cos()
	  + T(1) ) / T(2);
    x.head( L ) *= w;
    x.tail( L ) *= w.reverse();
}


/*!\brief y = [x[c..n-1], x[0..c-1]] with c = n - floor(n/2): the last
  floor(n/2) samples move to the front. y must hold n samples. */

template <class T>
inline void fftshift( const LinalgKit::ColArray<T>& x,
		      LinalgKit::ColArray<T>& y )
{
    const Eigen::Index n = x.size();
    assert( y.size() == n );
    const Eigen::Index h = n / 2;
    const Eigen::Index c = n - h;
    y.head( h ) = x.tail( h );
    y.tail( c ) = x.head( c );
}
