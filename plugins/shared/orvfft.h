#pragma once
// Discrete Fourier transforms of any length, in float or double, with plans
// kept per length: complex transforms, and real ones of even length through
// a complex transform of half the length, of odd length through real first
// stages (see RealPlan).
//
// Lengths made of 2, 3, 4, 5, 7, 8, 11, 13, 17, 19 and 23 run as a
// self-sorting (Stockham) mixed-radix transform with a butterfly per radix.
// Other small primes get a generic butterfly; a length with a large prime
// factor goes through Bluestein's chirp-z convolution at a fast length, a
// large prime p by Rader's convolution of length p-1 when that is cheaper,
// so no length costs O(n^2). Forward transforms are unscaled (e^-i),
// inverse transforms unscaled (e^+i): divide by n yourself.
//
// One object serves one thread at a time (its work buffers are shared by
// every call); copies are independent.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// Butterflies inlined into their loops even at -O2
#define mFFTInline __attribute__((always_inline))

namespace OrvFFT
{

// The smallest length >= n whose only prime factors are 2, 3 and 5.
inline int fastSize( int n )
{
    if ( n <= 1 )
	return 1;
    for ( int m=n; ; m++ )
    {
	int rest = m;
	for ( int p : { 2, 3, 5 } )
	    while ( rest % p == 0 )
		rest /= p;
	if ( rest == 1 )
	    return m;
    }
}


template <class T>
class Transform
{
public:
    typedef std::complex<T>	Cplx;

    // out[k] = sum_t in[t] e^(-2 pi i k t / n). in and out may be the same.
    void		forward(const Cplx* in,Cplx* out,int n);
    // out[t] = sum_k in[k] e^(+2 pi i k t / n), unscaled.
    void		inverse(const Cplx* in,Cplx* out,int n);
    // Bins 0..n/2 of the forward transform of n real samples.
    void		forwardReal(const T* in,Cplx* out,int n);
    /* n real samples from bins 0..n/2, unscaled. The bins above n/2 are
       taken as the conjugate mirror, so the imaginary parts of bin 0 and
       (n even) bin n/2 have no effect. */
    /* Optionally lo <= hi: in holds zeros outside bins lo..hi, which are
       then skipped (even n). */
    void		inverseReal(const Cplx* in,T* out,int n,int lo=0,
				    int hi=-1);

private:

    // A complex forward transform of one length.
    struct Plan
    {
	int			n_ = 0;
	std::vector<int>	radices_;
	std::vector<Cplx>	twiddles_;	// per stage, (p-1) per group
	std::vector<Cplx>	roots_;		// e^(-2 pi i k/p), generic p
	/* Bluestein: chirp, kernel spectrum scaled by 1/m, plan of length m.
	   Rader: the sample order g^-j, the bin order g^q, kernel spectrum
	   scaled by 1/(n-1), plan of length n-1. */
	std::vector<Cplx>	chirp_;
	std::vector<int>	inperm_, outperm_;
	std::vector<Cplx>	kernel_;
	std::shared_ptr<Plan>	conv_;
	int			worksize_ = 0;	// of run's work buffer

	// A direct run: radix, groups, stride, where its twiddles start
	struct Stage
	{
	    int		p_, m_, s_;
	    size_t	tw_, roots_;
	};
	std::vector<Stage>	stages_;

	void			makeStages(const std::vector<int>& radices);
	template <bool Tr,bool Part>
	void			runStage(const Stage&,const Cplx* x,Cplx* y,
					 int act,int blk) const;

	void			make(int n);
	// in and out may be the same
	void			run(const Cplx* in,Cplx* out,Cplx* work) const;
	void			runDirect(const Cplx* in,Cplx* out,
					  Cplx* work) const;
	void			runChirp(const Cplx* in,Cplx* out,
					 Cplx* work) const;
	void			runRader(const Cplx* in,Cplx* out,
					 Cplx* work) const;
    };

    // Half-length packing of a real transform of length n.
    /* A real transform of length n. Even n: half-length packing, with
       twiddles e^(-2 pi i k/n), k=0..n/2. Odd n with butterflies for every
       factor: the direct stages with the largest radix p first, which runs
       on the real samples and keeps only its outputs k = 0..p/2 (the others
       are their conjugates), so the later stages take only those positions:
       about (p/2+1)/p of a complex transform. */
    struct RealPlan
    {
	int			n_ = 0;
	std::vector<Cplx>	twiddles_;
	std::shared_ptr<Plan>	odd_;
	std::vector<T>		twre_, twim_;	// first stage, k-major
	std::vector<T>		cos_, sin_;	// of 2 pi j/p
    };

    void		forwardOdd(const RealPlan&,const T* in,Cplx* out);
    void		inverseOdd(const RealPlan&,const Cplx* in,T* out);

    const Plan&		plan(int n);
    const RealPlan&	realPlan(int n);

    std::vector<std::shared_ptr<Plan>>	plans_;
    std::vector<RealPlan>		realplans_;
    std::vector<Cplx>			buf_, work_;
};


namespace Impl
{

// The plain product: no recovery of infinite parts from NaN, which would
// otherwise be a library call per product without -fcx-fortran-rules.
template <class T>
inline std::complex<T> mul( const std::complex<T>& a, const std::complex<T>& b )
{
    return std::complex<T>( a.real()*b.real() - a.imag()*b.imag(),
			    a.real()*b.imag() + a.imag()*b.real() );
}

template <class T>
inline std::complex<T> unitRoot( long long k, long long n )
{
    // k reduced modulo n keeps the angle small and exact in double
    const double ang = -2. * M_PI * double( k % n ) / double( n );
    return std::complex<T>( T(std::cos(ang)), T(std::sin(ang)) );
}

// Work units of a direct run: about one per sample and radix-2..5 stage,
// about 0.7 p per sample and generic stage of prime p.
/* Lanes: a butterfly is written once for one complex value (std::complex),
   for two complex floats in one 128-bit vector, [re0 im0 re1 im1], and for
   one complex double in one, [re im]. */

typedef float Float2C __attribute__((vector_size(16)));
typedef double Double1C __attribute__((vector_size(16)));

inline mFFTInline Double1C mulW( Double1C a, Double1C w )
{
    const Double1C wr = __builtin_shufflevector( w, w, 0, 0 );
    const Double1C wi = __builtin_shufflevector( w, w, 1, 1 );
    const Double1C sw = __builtin_shufflevector( a, a, 1, 0 );
    const Double1C sign = { -1., 1. };
    return a*wr + sw*(wi*sign);	// wi*sign is loop-invariant
}

inline mFFTInline Double1C minusI( Double1C a )
{
    const Double1C sign = { 1., -1. };
    return __builtin_shufflevector( a, a, 1, 0 ) * sign;
}

inline mFFTInline Double1C load1( const std::complex<double>* p )
{
    Double1C v;
    std::memcpy( &v, static_cast<const void*>(p), sizeof(v) );
    return v;
}

inline mFFTInline void store1( std::complex<double>* p, Double1C v )
{ std::memcpy( static_cast<void*>(p), &v, sizeof(v) ); }

/* Two complex doubles, one per vector, that go through the generic
   butterfly together: twice the independent work per step of its loops. */
struct Double2x
{
    Double1C	x_, y_;
};

inline mFFTInline Double2x operator+( Double2x a, Double2x b )
{ return { a.x_ + b.x_, a.y_ + b.y_ }; }
inline mFFTInline Double2x operator-( Double2x a, Double2x b )
{ return { a.x_ - b.x_, a.y_ - b.y_ }; }
inline mFFTInline Double2x& operator+=( Double2x& a, Double2x b )
{ a = a + b; return a; }
inline mFFTInline Double2x operator*( Double1C c, Double2x a )
{ return { c * a.x_, c * a.y_ }; }

inline mFFTInline Double1C conj1( Double1C v )
{ const Double1C sign = { 1., -1. }; return v * sign; }

// (re, im) -> (im, re)
inline mFFTInline Double1C swapParts1( Double1C v )
{ return __builtin_shufflevector( v, v, 1, 0 ); }

inline mFFTInline Double2x minusI( Double2x a )
{ return { minusI( a.x_ ), minusI( a.y_ ) }; }

inline mFFTInline Double2x mulW( Double2x a, Double2x w )
{ return { mulW( a.x_, w.x_ ), mulW( a.y_, w.y_ ) }; }

/* Four complex doubles: the generic butterfly's runs along a stage's
   positions, so each cosine and sine it loads serves four of them. */
struct Double4x
{
    Double2x	lo_, hi_;
};

inline mFFTInline Double4x operator+( Double4x a, Double4x b )
{ return { a.lo_ + b.lo_, a.hi_ + b.hi_ }; }
inline mFFTInline Double4x operator-( Double4x a, Double4x b )
{ return { a.lo_ - b.lo_, a.hi_ - b.hi_ }; }
inline mFFTInline Double4x& operator+=( Double4x& a, Double4x b )
{ a = a + b; return a; }
inline mFFTInline Double4x operator*( Double1C c, Double4x a )
{ return { c * a.lo_, c * a.hi_ }; }
inline mFFTInline Double4x minusI( Double4x a )
{ return { minusI( a.lo_ ), minusI( a.hi_ ) }; }
inline mFFTInline Double4x mulW( Double4x a, Double4x w )
{ return { mulW( a.lo_, w.lo_ ), mulW( a.hi_, w.hi_ ) }; }

template <class T>
inline mFFTInline std::complex<T> mulW( const std::complex<T>& a,
					const std::complex<T>& w )
{ return mul( a, w ); }

inline mFFTInline Float2C mulW( Float2C a, Float2C w )
{
    const Float2C wr = __builtin_shufflevector( w, w, 0, 0, 2, 2 );
    const Float2C wi = __builtin_shufflevector( w, w, 1, 1, 3, 3 );
    const Float2C sw = __builtin_shufflevector( a, a, 1, 0, 3, 2 );
    const Float2C sign = { -1.f, 1.f, -1.f, 1.f };
    return a*wr + sw*(wi*sign);	// wi*sign is loop-invariant
}

// -i a
template <class T>
inline mFFTInline std::complex<T> minusI( const std::complex<T>& a )
{ return std::complex<T>( a.imag(), -a.real() ); }

inline mFFTInline Float2C minusI( Float2C a )
{
    const Float2C sign = { 1.f, -1.f, 1.f, -1.f };
    return __builtin_shufflevector( a, a, 1, 0, 3, 2 ) * sign;
}

inline mFFTInline Float2C load2( const std::complex<float>* p )
{
    Float2C v;
    std::memcpy( &v, static_cast<const void*>(p), sizeof(v) );
    return v;
}

inline mFFTInline void store2( std::complex<float>* p, Float2C v )
{ std::memcpy( static_cast<void*>(p), &v, sizeof(v) ); }

inline mFFTInline Float2C loadPair( const std::complex<float>* a,
				    const std::complex<float>* b )
{ return Float2C{ a->real(), a->imag(), b->real(), b->imag() }; }

inline mFFTInline void storePair( std::complex<float>* a,
				  std::complex<float>* b, Float2C v )
{ *a = std::complex<float>( v[0], v[1] ); *b = std::complex<float>( v[2], v[3] ); }

// [a b] -> [b a]
inline mFFTInline Float2C swapHalves( Float2C v )
{ return __builtin_shufflevector( v, v, 2, 3, 0, 1 ); }

inline mFFTInline Float2C conj2( Float2C v )
{ const Float2C sign = { 1.f, -1.f, 1.f, -1.f }; return v * sign; }

// (re, im) -> (im, re)
inline mFFTInline Float2C swapParts( Float2C v )
{ return __builtin_shufflevector( v, v, 1, 0, 3, 2 ); }

inline mFFTInline Float2C dup( const std::complex<float>& w )
{ return Float2C{ w.real(), w.imag(), w.real(), w.imag() }; }


/* cos and sin of 2 pi j/P, j = 0..P-1, worked out by the compiler (Taylor
   series in long double on angles up to pi), so the unrolled odd butterflies
   below carry them as constants. */
template <int P>
struct OddRoots
{
    long double c_[P], s_[P];

    constexpr OddRoots() : c_{}, s_{}
    {
	const long double twopi = 6.283185307179586476925286766559L;
	for ( int j=0; j<P; j++ )
	{
	    // angle in [0,pi]; the upper half by symmetry
	    const bool upper = 2*j > P;
	    const long double x = twopi * ( upper ? P-j : j ) / P;
	    long double term = 1.L, cs = 1.L, sterm = x, sn = x;
	    for ( int k=1; k<40; k++ )
	    {
		term *= -x*x / ( (2*k-1) * (2*k) );
		sterm *= -x*x / ( (2*k) * (2*k+1) );
		cs += term;
		sn += sterm;
	    }
	    c_[j] = cs;
	    s_[j] = upper ? -sn : sn;
	}
    }
};

template <int P>
constexpr OddRoots<P> cOddRoots{};

// The radices with a butterfly of their own; other primes go generic.
inline bool fixedRadix( int p )
{
    return p <= 5 || p == 7 || p == 8 || p == 11 || p == 13 || p == 17
	|| p == 19 || p == 23;
}


/* The p-point forward transform of a[0..p-1] in place, outputs k >= 1
   twiddled by w[k-1] (not in the last stage, whose twiddles are all 1). */
template <int P, class V, class T, bool Tw>
inline mFFTInline void butterfly( V* a, const V* w )
{
    auto tw = [w]( V v, int k ) mFFTInline { return Tw ? mulW( v, w[k] ) : v; };
    if constexpr ( P == 2 )
    {
	const V a0 = a[0], a1 = a[1];
	a[0] = a0 + a1;
	a[1] = tw( a0 - a1, 0 );
    }
    else if constexpr ( P == 3 )
    {
	const T h = T( 0.86602540378443864676 );	// sqrt(3)/2
	const V t1 = a[1] + a[2];
	const V t2 = a[0] - T(0.5) * t1;
	const V t3 = h * minusI( a[1] - a[2] );
	a[0] = a[0] + t1;
	a[1] = tw( t2 + t3, 0 );
	a[2] = tw( t2 - t3, 1 );
    }
    else if constexpr ( P == 4 )
    {
	const V t0 = a[0] + a[2], t1 = a[0] - a[2];
	const V t2 = a[1] + a[3], t3 = minusI( a[1] - a[3] );
	a[0] = t0 + t2;
	a[1] = tw( t1 + t3, 0 );
	a[2] = tw( t0 - t2, 1 );
	a[3] = tw( t1 - t3, 2 );
    }
    else if constexpr ( P == 8 )
    {
	/* Two 4-point transforms, of the even and of the odd inputs, joined
	   by e^(-2 pi i k/8): three radix-2 levels in one pass over the data,
	   with a third fewer operations per level than radix 4. */
	const T h = T( 0.70710678118654752440 );	// sqrt(1/2)
	const V e0 = a[0] + a[4], e1 = a[0] - a[4];
	const V e2 = a[2] + a[6], e3 = minusI( a[2] - a[6] );
	const V o0 = a[1] + a[5], o1 = a[1] - a[5];
	const V o2 = a[3] + a[7], o3 = minusI( a[3] - a[7] );
	const V ev0 = e0 + e2, ev1 = e1 + e3, ev2 = e0 - e2, ev3 = e1 - e3;
	const V od0 = o0 + o2, od2 = minusI( o0 - o2 );
	const V u1 = o1 + o3, u3 = o1 - o3;
	const V od1 = h * ( u1 + minusI(u1) );		// (1-i)/sqrt2 u1
	const V od3 = h * ( minusI(u3) - u3 );		// (-1-i)/sqrt2 u3
	a[0] = ev0 + od0;
	a[1] = tw( ev1 + od1, 0 );
	a[2] = tw( ev2 + od2, 1 );
	a[3] = tw( ev3 + od3, 2 );
	a[4] = tw( ev0 - od0, 3 );
	a[5] = tw( ev1 - od1, 4 );
	a[6] = tw( ev2 - od2, 5 );
	a[7] = tw( ev3 - od3, 6 );
    }
    else if constexpr ( P == 5 )
    {
	const T c1 = T( 0.30901699437494742410 );	// cos(2 pi/5)
	const T c2 = T( -0.80901699437494742410 );	// cos(4 pi/5)
	const T s1 = T( 0.95105651629515357212 );	// sin(2 pi/5)
	const T s2 = T( 0.58778525229247312917 );	// sin(4 pi/5)
	const V a0 = a[0];
	const V t1 = a[1] + a[4], t2 = a[2] + a[3];
	const V t3 = a[1] - a[4], t4 = a[2] - a[3];
	const V r1 = a0 + c1*t1 + c2*t2;
	const V r2 = a0 + c2*t1 + c1*t2;
	const V i1 = minusI( s1*t3 + s2*t4 );
	const V i2 = minusI( s2*t3 - s1*t4 );
	a[0] = a0 + t1 + t2;
	a[1] = tw( r1 + i1, 0 );
	a[2] = tw( r2 + i2, 1 );
	a[3] = tw( r2 - i2, 2 );
	a[4] = tw( r1 - i1, 3 );
    }
    else
    {
	/* Odd P: inputs r and P-r share their cosines and sines, so their
	   sum and difference are formed once; outputs k and P-k then come
	   from the same two dot products, re -+ i im. About P^2 real
	   multiplies in place of 2 P^2; all unrolled with constant roots. */
	constexpr int h = P / 2;
	constexpr const OddRoots<P>& rt = cOddRoots<P>;
	V cs[h+1], sn[h+1];
	const V a0 = a[0];
	V sum = a0;
	#pragma GCC unroll 24
	for ( int r=1; r<=h; r++ )
	{
	    cs[r] = a[r] + a[P-r];
	    sn[r] = a[r] - a[P-r];
	    sum += cs[r];
	}
	a[0] = sum;
	#pragma GCC unroll 24
	for ( int k=1; k<=h; k++ )
	{
	    V re = a0 + T(rt.c_[k]) * cs[1];
	    V im = T(rt.s_[k]) * sn[1];
	    #pragma GCC unroll 24
	    for ( int r=2; r<=h; r++ )
	    {
		const int j = (r*k) % P;
		re += T(rt.c_[j]) * cs[r];
		im += T(rt.s_[j]) * sn[r];
	    }
	    a[k] = tw( re + minusI(im), k-1 );
	    a[P-k] = tw( re - minusI(im), P-k-1 );
	}
    }
}


// The butterfly of a stage, its transpose twiddling the inputs instead.
template <int P, class T, bool Tw, bool Tr, class V>
inline mFFTInline void fly( V* a, const V* w )
{
    if constexpr ( Tr && Tw )
    {
	#pragma GCC unroll 24
	for ( int r=1; r<P; r++ )
	    a[r] = mulW( a[r], w[r-1] );
    }
    butterfly<P,V,T,Tw && !Tr>( a, w );
}


// stageOf's float loops; from and to as there
template <int P, bool Tw, bool Tr, bool Part, class From, class To>
inline mFFTInline void stageOfFloat( const std::complex<float>* x,
	std::complex<float>* y, int m, int s, const std::complex<float>* tw,
	int act, int blk, From from, To to )
{
    typedef std::complex<float> Cplx;
    auto scalarOne = [&]( int i, int q ) mFFTInline
    {
	Cplx a[P];
	#pragma GCC unroll 24
	for ( int r=0; r<P; r++ )
	    a[r] = x[from(q,i,r)];
	fly<P,float,Tw,Tr>( a, tw + (P-1)*i );
	#pragma GCC unroll 24
	for ( int k=0; k<P; k++ )
	    y[to(q,i,k)] = a[k];
    };

    if ( s == 1 && !Tr )
    {
	int i = 0;
	for ( ; i+1<m; i+=2 )
	{
	    Float2C a[P], w[P-1];
	    #pragma GCC unroll 24
	    for ( int r=0; r<P; r++ )
		a[r] = load2( x + i + r*m );
	    #pragma GCC unroll 24
	    for ( int k=0; k<P-1; k++ )
		w[k] = loadPair( tw + (P-1)*i + k, tw + (P-1)*(i+1) + k );
	    fly<P,float,Tw,Tr>( a, w );
	    #pragma GCC unroll 24
	    for ( int k=0; k<P; k++ )
		storePair( y + P*i + k, y + P*(i+1) + k, a[k] );
	}
	for ( ; i<m; i++ )
	    scalarOne( i, 0 );
	return;
    }

    for ( int i=0; i<m; i++ )
    {
	Float2C w[P-1];
	#pragma GCC unroll 24
	for ( int k=0; k<P-1; k++ )
	    w[k] = dup( tw[(P-1)*i + k] );
	auto pair = [&]( int q ) mFFTInline
	{
	    Float2C a[P];
	    #pragma GCC unroll 24
	    for ( int r=0; r<P; r++ )
		a[r] = load2( x + from(q,i,r) );
	    fly<P,float,Tw,Tr>( a, w );
	    #pragma GCC unroll 24
	    for ( int k=0; k<P; k++ )
		store2( y + to(q,i,k), a[k] );
	};
	if constexpr ( !Part )
	{
	    int q = 0;
	    for ( ; q+1<s; q+=2 )
		pair( q );
	    for ( ; q<s; q++ )
		scalarOne( i, q );
	}
	else
	    for ( int q0=0; q0<s; q0+=blk )
	    {
		const int qend = q0 + act;
		int q = q0;
		for ( ; q+1<qend; q+=2 )
		    pair( q );
		for ( ; q<qend; q++ )
		    scalarOne( i, q );
	    }
    }
}


/* One stage of radix P: groups i = 0..m-1, stride positions q = 0..s-1.
   The forward stage (decimation in frequency) reads x[q + s(i + r m)],
   r = 0..P-1, and writes their transform, twiddled by e^(-2 pi i i k/len),
   to y[q + s(P i + k)]. Its transpose (Tr) reads y's places, twiddles the
   inputs and writes x's: run last stage first, the transposes make the
   transform again, which real inverses need. Only the first act positions
   q of every blk are taken (all of them but in real odd transforms).
   Float runs two positions (or, in a first forward stage, two groups) at
   once. The loops over the P points are unrolled, so the points stay in
   registers at -O2 too. */
template <int P, class T, bool Tw, bool Tr, bool Part>
void stageOf( const std::complex<T>* x, std::complex<T>* y, int m, int s,
	      const std::complex<T>* tw, int act, int blk )
{
    const int sm = s * m;
    auto from = [=]( int q, int i, int r ) mFFTInline
    { return Tr ? q + s*(P*i + r) : q + s*i + r*sm; };
    auto to = [=]( int q, int i, int k ) mFFTInline
    { return Tr ? q + s*i + k*sm : q + s*(P*i + k); };

    if constexpr ( std::is_same<T,double>::value )
    {
	for ( int i=0; i<m; i++ )
	{
	    Double1C w[P-1];
	    #pragma GCC unroll 24
	    for ( int k=0; k<P-1; k++ )
		w[k] = load1( tw + (P-1)*i + k );
	    auto one = [&]( int q ) mFFTInline
	    {
		Double1C a[P];
		#pragma GCC unroll 24
		for ( int r=0; r<P; r++ )
		    a[r] = load1( x + from(q,i,r) );
		fly<P,T,Tw,Tr>( a, w );
		#pragma GCC unroll 24
		for ( int k=0; k<P; k++ )
		    store1( y + to(q,i,k), a[k] );
	    };
	    // the plain loop on its own keeps the registers for the points
	    if constexpr ( !Part )
		for ( int q=0; q<s; q++ )
		    one( q );
	    else
		for ( int q0=0; q0<s; q0+=blk )
		    for ( int q=q0; q<q0+act; q++ )
			one( q );
	}
    }
    else
	stageOfFloat<P,Tw,Tr,Part>( x, y, m, s, tw, act, blk, from, to );
}



/* The p-point transform of any odd prime p (up to cMaxGeneric) in place,
   twiddled like the fixed ones: pairs r, p-r share their cosines and sines,
   outputs k, p-k share their sums. cs[j], sn[j]: cos and sin of 2 pi j/p,
   spread over the lanes of V once per stage, so the inner loop multiplies
   straight from memory. */
constexpr int cMaxGeneric = 251;

template <bool Tr, class V, class C>
inline mFFTInline void genericButterfly( V* a, const V* w, int p,
					 const C* cosv, const C* sinv )
{
    const int h = p / 2;
    if constexpr ( Tr )
	for ( int r=1; r<p; r++ )
	    a[r] = mulW( a[r], w[r-1] );
    V cs[cMaxGeneric/2+1], sn[cMaxGeneric/2+1];
    const V a0 = a[0];
    V sum = a0;
    for ( int r=1; r<=h; r++ )
    {
	cs[r] = a[r] + a[p-r];
	sn[r] = a[r] - a[p-r];
	sum += cs[r];
    }
    a[0] = sum;
    auto put = [&]( int k, V re, V im ) mFFTInline
    {
	a[k] = re + minusI(im);
	a[p-k] = re - minusI(im);
	if constexpr ( !Tr )
	{
	    a[k] = mulW( a[k], w[k-1] );
	    a[p-k] = mulW( a[p-k], w[p-k-1] );
	}
    };
    /* outputs k and k+1 together: four sums in flight, not two in a row;
       four lanes have eight sums in flight already, sixteen would spill */
    constexpr bool wide = std::is_same<V,Double4x>::value;
    int k = 1;
    for ( ; !wide && k+1<=h; k+=2 )
    {
	V re0 = a0, im0 = a0 - a0, re1 = a0, im1 = im0;
	int rk0 = 0, rk1 = 0;
	for ( int r=1; r<=h; r++ )
	{
	    rk0 += k; if ( rk0 >= p ) rk0 -= p;
	    rk1 += k+1; if ( rk1 >= p ) rk1 -= p;
	    re0 += cosv[rk0] * cs[r];
	    im0 += sinv[rk0] * sn[r];
	    re1 += cosv[rk1] * cs[r];
	    im1 += sinv[rk1] * sn[r];
	}
	put( k, re0, im0 );
	put( k+1, re1, im1 );
    }
    for ( ; k<=h; k++ )
    {
	V re = a0, im = a0 - a0;
	int rk = 0;
	for ( int r=1; r<=h; r++ )
	{
	    rk += k; if ( rk >= p ) rk -= p;
	    re += cosv[rk] * cs[r];
	    im += sinv[rk] * sn[r];
	}
	put( k, re, im );
    }
}


/* The double butterflies of positions q.. of row i four at a time; returns
   the first position left. On its own frame, so the pair and single paths
   keep their smaller one. */
template <bool Tr, class From, class To>
__attribute__((noinline))
int genericFours( const std::complex<double>* x, std::complex<double>* y,
		  int i, int q, int qend, int p, const Double1C* w,
		  const Double1C* cv, const Double1C* sv, From from, To to )
{
    Double4x a[cMaxGeneric], w4[cMaxGeneric];
    for ( int k=0; k<p-1; k++ )
	w4[k] = { { w[k], w[k] }, { w[k], w[k] } };
    for ( ; q+3<qend; q+=4 )
    {
	for ( int r=0; r<p; r++ )
	{
	    const std::complex<double>* xr = x + from(q,i,r);
	    a[r] = { { load1( xr ), load1( xr+1 ) },
		     { load1( xr+2 ), load1( xr+3 ) } };
	}
	genericButterfly<Tr>( a, w4, p, cv, sv );
	for ( int k=0; k<p; k++ )
	{
	    std::complex<double>* yk = y + to(q,i,k);
	    store1( yk, a[k].lo_.x_ );
	    store1( yk+1, a[k].lo_.y_ );
	    store1( yk+2, a[k].hi_.x_ );
	    store1( yk+3, a[k].hi_.y_ );
	}
    }
    return q;
}


// stageOf for a prime p without a butterfly of its own
template <class T, bool Tr>
void stageGeneric( const std::complex<T>* x, std::complex<T>* y, int m,
		   int s, const std::complex<T>* tw, int p,
		   const std::complex<T>* roots, int act, int blk )
{
    typedef std::complex<T> Cplx;
    const int sm = s * m;
    T cosv[cMaxGeneric], sinv[cMaxGeneric];
    for ( int j=0; j<p; j++ )
    {
	cosv[j] = roots[j].real();
	sinv[j] = -roots[j].imag();
    }
    auto from = [=]( int q, int i, int r ) mFFTInline
    { return Tr ? q + s*(p*i + r) : q + s*i + r*sm; };
    auto to = [=]( int q, int i, int k ) mFFTInline
    { return Tr ? q + s*i + k*sm : q + s*(p*i + k); };
    auto scalarOne = [&]( int i, int q ) mFFTInline
    {
	Cplx a[cMaxGeneric];
	for ( int r=0; r<p; r++ )
	    a[r] = x[from(q,i,r)];
	genericButterfly<Tr>( a, tw + (p-1)*i, p, cosv, sinv );
	for ( int k=0; k<p; k++ )
	    y[to(q,i,k)] = a[k];
    };

    if constexpr ( std::is_same<T,float>::value )
    {
	Float2C a[cMaxGeneric], w[cMaxGeneric], cv[cMaxGeneric], sv[cMaxGeneric];
	for ( int j=0; j<p; j++ )
	{
	    cv[j] = Float2C{ cosv[j], cosv[j], cosv[j], cosv[j] };
	    sv[j] = Float2C{ sinv[j], sinv[j], sinv[j], sinv[j] };
	}
	if ( s == 1 && !Tr )
	{
	    int i = 0;
	    for ( ; i+1<m; i+=2 )
	    {
		for ( int r=0; r<p; r++ )
		    a[r] = load2( x + i + r*m );
		for ( int k=0; k<p-1; k++ )
		    w[k] = loadPair( tw + (p-1)*i + k, tw + (p-1)*(i+1) + k );
		genericButterfly<Tr>( a, w, p, cv, sv );
		for ( int k=0; k<p; k++ )
		    storePair( y + p*i + k, y + p*(i+1) + k, a[k] );
	    }
	    for ( ; i<m; i++ )
		scalarOne( i, 0 );
	    return;
	}
	for ( int i=0; i<m; i++ )
	{
	    for ( int k=0; k<p-1; k++ )
		w[k] = dup( tw[(p-1)*i + k] );
	    for ( int q0=0; q0<s; q0+=blk )
	    {
		const int qend = q0 + act;
		int q = q0;
		for ( ; q+1<qend; q+=2 )
		{
		    for ( int r=0; r<p; r++ )
			a[r] = load2( x + from(q,i,r) );
		    genericButterfly<Tr>( a, w, p, cv, sv );
		    for ( int k=0; k<p; k++ )
			store2( y + to(q,i,k), a[k] );
		}
		for ( ; q<qend; q++ )
		    scalarOne( i, q );
	    }
	}
    }
    else
    {
	Double1C a[cMaxGeneric], w[cMaxGeneric], cv[cMaxGeneric], sv[cMaxGeneric];
	for ( int j=0; j<p; j++ )
	{
	    cv[j] = Double1C{ cosv[j], cosv[j] };
	    sv[j] = Double1C{ sinv[j], sinv[j] };
	}
	// two butterflies at a time, as the float lanes do
	Double2x a2[cMaxGeneric], w2[cMaxGeneric];
	if ( s == 1 && !Tr )
	{
	    int i = 0;
	    for ( ; i+1<m; i+=2 )
	    {
		for ( int r=0; r<p; r++ )
		    a2[r] = { load1( x + i + r*m ), load1( x + i+1 + r*m ) };
		for ( int k=0; k<p-1; k++ )
		    w2[k] = { load1( tw + (p-1)*i + k ),
			      load1( tw + (p-1)*(i+1) + k ) };
		genericButterfly<Tr>( a2, w2, p, cv, sv );
		for ( int k=0; k<p; k++ )
		{
		    store1( y + p*i + k, a2[k].x_ );
		    store1( y + p*(i+1) + k, a2[k].y_ );
		}
	    }
	    for ( ; i<m; i++ )
	    {
		for ( int k=0; k<p-1; k++ )
		    w[k] = load1( tw + (p-1)*i + k );
		for ( int r=0; r<p; r++ )
		    a[r] = load1( x + i + r*m );
		genericButterfly<Tr>( a, w, p, cv, sv );
		for ( int k=0; k<p; k++ )
		    store1( y + p*i + k, a[k] );
	    }
	    return;
	}
	for ( int i=0; i<m; i++ )
	{
	    for ( int k=0; k<p-1; k++ )
	    {
		w[k] = load1( tw + (p-1)*i + k );
		w2[k] = { w[k], w[k] };
	    }
	    for ( int q0=0; q0<s; q0+=blk )
	    {
		const int qend = q0 + act;
		int q = q0;
		// whole runs only: the odd real half-runs stay on the pairs
		if ( act == blk )
		    q = genericFours<Tr>( x, y, i, q, qend, p, w, cv, sv,
					  from, to );
		for ( ; q+1<qend; q+=2 )
		{
		    for ( int r=0; r<p; r++ )
			a2[r] = { load1( x + from(q,i,r) ),
				  load1( x + from(q+1,i,r) ) };
		    genericButterfly<Tr>( a2, w2, p, cv, sv );
		    for ( int k=0; k<p; k++ )
		    {
			store1( y + to(q,i,k), a2[k].x_ );
			store1( y + to(q+1,i,k), a2[k].y_ );
		    }
		}
		for ( ; q<qend; q++ )
		{
		    for ( int r=0; r<p; r++ )
			a[r] = load1( x + from(q,i,r) );
		    genericButterfly<Tr>( a, w, p, cv, sv );
		    for ( int k=0; k<p; k++ )
			store1( y + to(q,i,k), a[k] );
		}
	    }
	}
    }
}


template <int P, class T, bool Tr, bool Part>
void stage( const std::complex<T>* x, std::complex<T>* y, int m, int s,
	    const std::complex<T>* tw, int act, int blk )
{
    if ( m == 1 )
	stageOf<P,T,false,Tr,Part>( x, y, m, s, tw, act, blk );
    else
	stageOf<P,T,true,Tr,Part>( x, y, m, s, tw, act, blk );
}


/* Work units of a direct run: per sample and stage about the butterfly's
   real operations per point over those of radix 2 (measured close to it);
   a generic prime p costs about 0.35 p. */
inline double directCost( int n, std::vector<int>* radices=nullptr )
{
    double cost = 0.;
    int rest = n;
    auto take = [&]( int p, double c )
    {
	while ( rest % p == 0 )
	{
	    rest /= p; cost += c;
	    if ( radices ) radices->push_back( p );
	}
    };
    take( 8, 2.5 );
    take( 4, 1.7 );
    take( 2, 1. );
    take( 3, 2. );
    take( 5, 2.6 );
    take( 7, 4. );
    take( 11, 5.6 );
    take( 13, 6.4 );
    take( 17, 8. );
    take( 19, 9. );
    take( 23, 11. );
    for ( int p=29; rest>1; p+=2 )
    {
	if ( (long long)p*p > rest )
	    p = rest;	// what is left is prime
	take( p, 0.35 * p );
    }
    return cost * n;
}

// The radices of a direct run, in their order.
inline std::vector<int> factorsOf( int n )
{
    std::vector<int> radices;
    directCost( n, &radices );
    return radices;
}

inline bool isPrime( int n )
{
    if ( n < 2 )
	return false;
    for ( int d=2; (long long)d*d<=n; d++ )
	if ( n % d == 0 )
	    return false;
    return true;
}

// The convolution length of Bluestein's method: the cheapest length
// >= 2n-1 made of 2, 3, 5 and 7.
inline int chirpLength( int n )
{
    const int lo = 2*n - 1;
    int best = 1;
    while ( best < lo )
	best *= 2;
    double bestcost = directCost( best );
    for ( int m=lo; m<best; m++ )
    {
	int rest = m;
	for ( int p : { 2, 3, 5, 7 } )
	    while ( rest % p == 0 )
		rest /= p;
	if ( rest != 1 )
	    continue;
	const double cost = directCost( m );
	if ( cost < bestcost )
	    { best = m; bestcost = cost; }
    }
    return best;
}

enum class Route { Direct, Chirp, Rader };

/* The cheapest way to a complex transform of length n: stages when every
   factor has a butterfly; else Bluestein's chirp-z convolution at
   chirpLength, or, for a prime, Rader's cyclic convolution of length n-1
   when that length is fast itself. */
inline double planCost( int n, Route* route=nullptr )
{
    std::vector<int> factors;
    const double dcost = directCost( n, &factors );
    const bool directok = factors.empty() || factors.back() <= cMaxGeneric;
    Route best = Route::Direct;
    double bestcost = directok ? dcost : 1e300;
    if ( n >= 64 )
    {
	const int m = chirpLength( n );
	const double ccost = 2. * directCost( m ) + 4. * m;
	if ( ccost < bestcost )
	    { best = Route::Chirp; bestcost = ccost; }
	if ( isPrime(n) )
	{
	    const double rcost = 2. * planCost( n-1 ) + 4. * n;
	    if ( rcost < bestcost )
		{ best = Route::Rader; bestcost = rcost; }
	}
    }
    if ( route )
	*route = best;
    return bestcost;
}

// A generator of the multiplicative group modulo the prime p.
inline int primitiveRoot( int p )
{
    std::vector<int> factors;
    int rest = p - 1;
    for ( int d=2; (long long)d*d<=rest; d++ )
	if ( rest % d == 0 )
	{
	    factors.push_back( d );
	    while ( rest % d == 0 )
		rest /= d;
	}
    if ( rest > 1 )
	factors.push_back( rest );
    auto power = [p]( long long b, int e )
    {
	long long r = 1;
	for ( ; e>0; e/=2, b=b*b%p )
	    if ( e & 1 )
		r = r*b % p;
	return r;
    };
    for ( int g=2; ; g++ )
    {
	bool gen = true;
	for ( int f : factors )
	    if ( power(g,(p-1)/f) == 1 )
		{ gen = false; break; }
	if ( gen )
	    return g;
    }
}

// y = x w, x or the product conjugated as asked, vector by vector.
template <bool ConjIn, bool ConjOut, class T>
void mulEach( const std::complex<T>* x, const std::complex<T>* w,
	      std::complex<T>* y, int n )
{
    int k = 0;
    if constexpr ( std::is_same<T,float>::value )
	for ( ; k+1<n; k+=2 )
	{
	    Float2C v = load2( x+k );
	    if constexpr ( ConjIn ) v = conj2( v );
	    v = mulW( v, load2(w+k) );
	    if constexpr ( ConjOut ) v = conj2( v );
	    store2( y+k, v );
	}
    else
	for ( ; k<n; k++ )
	{
	    Double1C v = load1( x+k );
	    if constexpr ( ConjIn ) v = conj1( v );
	    v = mulW( v, load1(w+k) );
	    if constexpr ( ConjOut ) v = conj1( v );
	    store1( y+k, v );
	}
    for ( ; k<n; k++ )
    {
	const std::complex<T> v = mul( ConjIn ? std::conj(x[k]) : x[k], w[k] );
	y[k] = ConjOut ? std::conj( v ) : v;
    }
}


/* The first stage of an odd real transform, p-point transforms of real
   groups x[i + r m], r = 0..p-1: forward (Inv false) into the complex
   y[p i + k], k = 0..p/2, twiddled by e^(-2 pi i i k/n) (positions up to act
   zeroed); inverse, the transpose, from those positions back to the real
   x. Inputs r and p-r (outputs k and p-k) share their cosines and sines.
   Several groups i run at once, one per lane of a vector of T. */
typedef float Float4 __attribute__((vector_size(16)));

template <class T, bool Inv, class V, int L>
inline mFFTInline void realGroups( T* x, std::complex<T>* y, int i, int p,
	int m, int act, const T* cs, const T* sn, const T* twre,
	const T* twim )
{
    typedef std::complex<T> Cplx;
    auto load = []( const T* ptr ) mFFTInline
    { V v; std::memcpy( &v, ptr, sizeof(V) ); return v; };
    auto store = []( T* ptr, V v ) mFFTInline
    { std::memcpy( ptr, &v, sizeof(V) ); };
    auto lane = []( V& v, int l ) mFFTInline -> T&
    {
	if constexpr ( L == 1 )
	    return v;
	else
	    return reinterpret_cast<T*>( &v )[l];
    };
    const int h = p / 2;
    V a[cMaxGeneric], b[cMaxGeneric];
    if constexpr ( !Inv )
    {
	const V a0 = load( x + i );
	for ( int r=1; r<p; r++ )
	    a[r] = load( x + i + r*m );
	V sum = a0;
	for ( int r=1; r<=h; r++ )
	{
	    b[r] = a[r] - a[p-r];
	    a[r] = a[r] + a[p-r];
	    sum += a[r];
	}
	for ( int l=0; l<L; l++ )
	{
	    y[p*(i+l)] = Cplx( lane(sum,l), T(0) );
	    for ( int k=h+1; k<act; k++ )
		y[p*(i+l)+k] = Cplx( 0 );
	}
	for ( int k=1; k<=h; k++ )
	{
	    V re = a0, im = a0 - a0;
	    int rk = 0;
	    for ( int r=1; r<=h; r++ )
	    {
		rk += k; if ( rk >= p ) rk -= p;
		re += cs[rk] * a[r];
		im -= sn[rk] * b[r];
	    }
	    const V wr = load( twre + (k-1)*m + i );
	    const V wi = load( twim + (k-1)*m + i );
	    V yr = re*wr - im*wi, yi = re*wi + im*wr;
	    for ( int l=0; l<L; l++ )
		y[p*(i+l)+k] = Cplx( lane(yr,l), lane(yi,l) );
	}
    }
    else
    {
	// a: twice the twiddled real parts, b: twice the imaginary parts
	V u0;
	for ( int l=0; l<L; l++ )
	    lane( u0, l ) = y[p*(i+l)].real();
	for ( int k=1; k<=h; k++ )
	{
	    V vr, vi;
	    for ( int l=0; l<L; l++ )
	    {
		lane( vr, l ) = y[p*(i+l)+k].real();
		lane( vi, l ) = y[p*(i+l)+k].imag();
	    }
	    const V wr = load( twre + (k-1)*m + i );
	    const V wi = load( twim + (k-1)*m + i );
	    a[k] = T(2) * ( vr*wr - vi*wi );
	    b[k] = T(2) * ( vr*wi + vi*wr );
	}
	V x0 = u0;
	for ( int k=1; k<=h; k++ )
	    x0 += a[k];
	store( x + i, x0 );
	for ( int r=1; r<=h; r++ )
	{
	    V ev = u0, od = u0 - u0;
	    int rk = 0;
	    for ( int k=1; k<=h; k++ )
	    {
		rk += r; if ( rk >= p ) rk -= p;
		ev += cs[rk] * a[k];
		od += sn[rk] * b[k];
	    }
	    store( x + i + r*m, ev + od );
	    store( x + i + (p-r)*m, ev - od );
	}
    }
}


template <class T, bool Inv>
void realStage( const T* x, std::complex<T>* y, int p, int m, int act,
		const T* cs, const T* sn, const T* twre, const T* twim )
{
    typedef std::conditional_t<std::is_same<T,float>::value,Float4,Double1C>
	    Lanes;
    constexpr int L = sizeof(Lanes) / sizeof(T);
    T* xx = const_cast<T*>( x );	// written only when Inv
    int i = 0;
    for ( ; i+L<=m; i+=L )
	realGroups<T,Inv,Lanes,L>( xx, y, i, p, m, act, cs, sn, twre, twim );
    for ( ; i<m; i++ )
	realGroups<T,Inv,T,1>( xx, y, i, p, m, act, cs, sn, twre, twim );
}


} // namespace Impl


template <class T>
void Transform<T>::Plan::make( int n )
{
    n_ = n;
    radices_.clear();
    Impl::Route route;
    Impl::planCost( n, &route );
    if ( route == Impl::Route::Chirp )
    {
	const int m = Impl::chirpLength( n );
	chirp_.resize( n );
	for ( long long t=0; t<n; t++ )
	    chirp_[t] = Impl::unitRoot<T>( t*t, 2LL*n );	// e^(-i pi t^2/n)
	conv_ = std::make_shared<Plan>();
	conv_->make( m );
	std::vector<Cplx> kern( m, Cplx(0) ), work( conv_->worksize_ );
	const T scale = T( 1. / m );
	kern[0] = std::conj( chirp_[0] ) * scale;
	for ( int t=1; t<n; t++ )
	    kern[t] = kern[m-t] = std::conj( chirp_[t] ) * scale;
	conv_->run( kern.data(), kern.data(), work.data() );
	kernel_ = kern;
	worksize_ = 2*m + conv_->worksize_;
	return;
    }
    if ( route == Impl::Route::Rader )
    {
	/* With g a generator, X[g^q] - x[0] = sum_j x[g^-j] e^(-2 pi i
	   g^(q-j)/n): a cyclic convolution of length n-1 of the permuted
	   samples with a fixed kernel, whose spectrum is kept. */
	const int len = n - 1;
	const long long g = Impl::primitiveRoot( n );
	long long ginv = 1;	// g^(n-2) = g^-1
	for ( int e=0; e<n-2; e++ )
	    ginv = ginv * g % n;
	inperm_.resize( len );
	outperm_.resize( len );
	conv_ = std::make_shared<Plan>();
	conv_->make( len );
	std::vector<Cplx> kern( len ), work( conv_->worksize_ );
	const T scale = T( 1. / len );
	long long up = 1, down = 1;
	for ( int j=0; j<len; j++ )
	{
	    outperm_[j] = int( up );
	    inperm_[j] = int( down );
	    kern[j] = Impl::unitRoot<T>( up, n ) * scale;
	    up = up * g % n;
	    down = down * ginv % n;
	}
	conv_->run( kern.data(), kern.data(), work.data() );
	kernel_ = kern;
	worksize_ = len + conv_->worksize_;
	return;
    }

    makeStages( Impl::factorsOf(n) );
}


template <class T>
void Transform<T>::Plan::makeStages( const std::vector<int>& radices )
{
    radices_ = radices;
    twiddles_.clear();
    roots_.clear();
    stages_.clear();
    int len = n_, s = 1;
    for ( int p : radices_ )
    {
	const int m = len / p;
	stages_.push_back( { p, m, s, twiddles_.size(), roots_.size() } );
	for ( int i=0; i<m; i++ )
	    for ( int k=1; k<p; k++ )
		twiddles_.push_back( Impl::unitRoot<T>( (long long)i*k, len ) );
	if ( !Impl::fixedRadix(p) )
	    for ( int k=0; k<p; k++ )
		roots_.push_back( Impl::unitRoot<T>( k, p ) );
	len = m;
	s *= p;
    }
    worksize_ = n_;
}


template <class T>
template <bool Tr, bool Part>
void Transform<T>::Plan::runStage( const Stage& st, const Cplx* x, Cplx* y,
				   int act, int blk ) const
{
    const Cplx* tw = twiddles_.data() + st.tw_;
    const int m = st.m_, s = st.s_;
    switch ( st.p_ )
    {
	case 8: Impl::stage<8,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 4: Impl::stage<4,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 2: Impl::stage<2,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 3: Impl::stage<3,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 5: Impl::stage<5,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 7: Impl::stage<7,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 11: Impl::stage<11,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 13: Impl::stage<13,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 17: Impl::stage<17,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 19: Impl::stage<19,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	case 23: Impl::stage<23,T,Tr,Part>( x, y, m, s, tw, act, blk ); break;
	default:
	    Impl::stageGeneric<T,Tr>( x, y, m, s, tw, st.p_,
				      roots_.data() + st.roots_, act, blk );
    }
}


template <class T>
void Transform<T>::Plan::run( const Cplx* in, Cplx* out, Cplx* work ) const
{
    if ( !inperm_.empty() )
	runRader( in, out, work );
    else if ( conv_ )
	runChirp( in, out, work );
    else
	runDirect( in, out, work );
}


// Decimation in frequency, self-sorting: the stages of stageOf in turn.
template <class T>
void Transform<T>::Plan::runDirect( const Cplx* in, Cplx* out,
				    Cplx* work ) const
{
    /* The stages go back and forth between out and work, arranged so that
       the last one writes out; only in place with an odd number of stages
       does the first one go to work, and the result is copied at the end. */
    const int nrstages = int( stages_.size() );
    if ( nrstages == 0 )
	{ out[0] = in[0]; return; }
    const Cplx* x = in;
    Cplx* y = nrstages % 2 ? out : work;
    if ( y == in )
	y = work;
    for ( const Stage& st : stages_ )
    {
	runStage<false,false>( st, x, y, st.s_, st.s_ );
	x = y;
	y = y == out ? work : out;
    }
    if ( x != out )
	std::copy( x, x+n_, out );
}


template <class T>
void Transform<T>::Plan::runChirp( const Cplx* in, Cplx* out,
				   Cplx* work ) const
{
    /* work holds the convolution twice, so the inner runs go from one to
       the other without a copy, and the inner plan's work buffer */
    const int n = n_, m = conv_->n_;
    Cplx* a = work;
    Cplx* b = work + m;
    Impl::mulEach<false,false>( in, chirp_.data(), a, n );
    std::fill( a+n, a+m, Cplx(0) );
    conv_->run( a, b, work+2*m );
    // inverse as the conjugate of a forward transform of the conjugate
    Impl::mulEach<false,true>( b, kernel_.data(), a, m );
    conv_->run( a, b, work+2*m );
    Impl::mulEach<true,false>( b, chirp_.data(), out, n );
}


template <class T>
void Transform<T>::Plan::runRader( const Cplx* in, Cplx* out,
				   Cplx* work ) const
{
    const int len = n_ - 1;
    Cplx* a = work;
    const Cplx x0 = in[0];
    for ( int j=0; j<len; j++ )
	a[j] = in[inperm_[j]];
    conv_->run( a, a, work+len );
    const Cplx dc = x0 + a[0];
    // the inverse as the conjugate of a forward transform of the conjugate
    for ( int k=0; k<len; k++ )
	a[k] = std::conj( Impl::mul(a[k],kernel_[k]) );
    conv_->run( a, a, work+len );
    out[0] = dc;
    for ( int q=0; q<len; q++ )
	out[outperm_[q]] = x0 + std::conj( a[q] );
}


template <class T>
const typename Transform<T>::Plan& Transform<T>::plan( int n )
{
    for ( const auto& p : plans_ )
	if ( p->n_ == n )
	    return *p;
    auto p = std::make_shared<Plan>();
    p->make( n );
    if ( plans_.size() >= 4 )
	plans_.erase( plans_.begin() );
    plans_.push_back( p );
    if ( int(work_.size()) < p->worksize_ )
	work_.resize( p->worksize_ );
    return *p;
}


template <class T>
const typename Transform<T>::RealPlan& Transform<T>::realPlan( int n )
{
    for ( const RealPlan& rp : realplans_ )
	if ( rp.n_ == n )
	    return rp;
    RealPlan rp;
    rp.n_ = n;
    std::vector<int> radices = Impl::factorsOf( n );
    if ( n % 2 == 0 )
    {
	rp.twiddles_.resize( n/2 + 1 );
	for ( int k=0; k<=n/2; k++ )
	    rp.twiddles_[k] = Impl::unitRoot<T>( k, n );
    }
    else if ( n > 1 && radices.back() <= Impl::cMaxGeneric
	      && ( Impl::fixedRadix(radices.front()) || radices.back() < 128 )
	      && 0.6 * Impl::directCost(n) < Impl::planCost(n) )
    {
	/* The largest radix with a butterfly of its own first (the real
	   first stage is slow for a large generic prime), the rest largest
	   first; lengths of generic primes alone only up to 127. */
	std::sort( radices.rbegin(), radices.rend() );
	const auto first = std::find_if( radices.begin(), radices.end(),
					 Impl::fixedRadix );
	if ( first != radices.end() )
	    std::rotate( radices.begin(), first, first+1 );
	rp.odd_ = std::make_shared<Plan>();
	rp.odd_->n_ = n;
	rp.odd_->makeStages( radices );
	const int p = radices[0], m = n / p;
	for ( int k=1; k<=p/2; k++ )
	    for ( int i=0; i<m; i++ )
	    {
		const Cplx w = Impl::unitRoot<T>( (long long)i*k, n );
		rp.twre_.push_back( w.real() );
		rp.twim_.push_back( w.imag() );
	    }
	for ( int j=0; j<p; j++ )
	{
	    const Cplx w = Impl::unitRoot<T>( j, p );
	    rp.cos_.push_back( w.real() );
	    rp.sin_.push_back( -w.imag() );
	}
    }
    if ( realplans_.size() >= 4 )
	realplans_.erase( realplans_.begin() );
    realplans_.push_back( rp );
    return realplans_.back();
}


template <class T>
void Transform<T>::forward( const Cplx* in, Cplx* out, int n )
{
    if ( n < 1 )
	return;
    plan( n ).run( in, out, work_.data() );
}


template <class T>
void Transform<T>::inverse( const Cplx* in, Cplx* out, int n )
{
    if ( n < 1 )
	return;
    const Plan& p = plan( n );
    for ( int k=0; k<n; k++ )
	out[k] = std::conj( in[k] );
    p.run( out, out, work_.data() );
    for ( int k=0; k<n; k++ )
	out[k] = std::conj( out[k] );
}


template <class T>
void Transform<T>::forwardReal( const T* in, Cplx* out, int n )
{
    if ( n < 1 )
	return;
    if ( n % 2 )
    {
	const RealPlan& rp = realPlan( n );
	if ( rp.odd_ )
	    { forwardOdd( rp, in, out ); return; }
	if ( int(buf_.size()) < n )
	    buf_.resize( n );
	for ( int t=0; t<n; t++ )
	    buf_[t] = Cplx( in[t], T(0) );
	forward( buf_.data(), buf_.data(), n );
	std::copy( buf_.begin(), buf_.begin()+n/2+1, out );
	out[0] = out[0].real();
	return;
    }

    // Even and odd samples as one complex signal of half the length.
    const int m = n / 2;
    const RealPlan& rp = realPlan( n );
    if ( int(buf_.size()) < m )
	buf_.resize( m );
    Cplx* z = buf_.data();
    // samples 2t and 2t+1 are already laid out as one complex value
    plan( m ).run( reinterpret_cast<const Cplx*>(in), z, work_.data() );
    const Cplx* tw = rp.twiddles_.data();
    // exactly real DC and Nyquist
    out[0] = z[0].real() + z[0].imag();
    out[m] = z[0].real() - z[0].imag();
    int k = 1;
    if constexpr ( std::is_same<T,float>::value )
	for ( ; k+1<m; k+=2 )
	{
	    using namespace Impl;
	    const Float2C zk = load2( z+k );
	    const Float2C zc = conj2( swapHalves( load2(z+m-k-1) ) );
	    const Float2C even = 0.5f * ( zk + zc );
	    const Float2C odd = minusI( 0.5f * ( zk - zc ) );
	    store2( out+k, even + mulW( odd, load2(tw+k) ) );
	}
    else
	for ( ; k<m; k++ )
	{
	    using namespace Impl;
	    const Double1C zk = load1( z+k );
	    const Double1C zc = conj1( load1(z+m-k) );
	    const Double1C even = 0.5 * ( zk + zc );
	    const Double1C odd = minusI( 0.5 * ( zk - zc ) );
	    store1( out+k, even + mulW( odd, load1(tw+k) ) );
	}
    for ( ; k<m; k++ )
    {
	const Cplx zk = z[k], zc = std::conj( z[m-k] );
	const Cplx even = T(0.5) * ( zk + zc );
	const Cplx d = T(0.5) * ( zk - zc );
	const Cplx odd( d.imag(), -d.real() );	// -i/2 (zk - zc)
	out[k] = even + Impl::mul( tw[k], odd );
    }
}


template <class T>
void Transform<T>::inverseReal( const Cplx* in, T* out, int n, int lo,
			       int hi )
{
    if ( n < 1 )
	return;
    const int m = n / 2;
    if ( int(buf_.size()) < n+1 )
	buf_.resize( n+1 );
    Cplx* z = buf_.data();
    if ( n % 2 )
    {
	const RealPlan& rp = realPlan( n );
	if ( rp.odd_ )
	    { inverseOdd( rp, in, out ); return; }
	z[0] = in[0].real();
	for ( int k=1; k<=m; k++ )
	{
	    z[k] = in[k];
	    z[n-k] = std::conj( in[k] );
	}
	inverse( z, z, n );
	for ( int t=0; t<n; t++ )
	    out[t] = z[t].real();
	return;
    }

    /* Undo the packing of forwardReal, then one half-length inverse, run
       as a forward transform of the unpacked bins in reverse order (bin k
       to place m-k): conj(F(conj v)) at t is F(v) at -t, so nothing is
       left to do on the samples. */
    const RealPlan& rp = realPlan( n );
    const Cplx* tw = rp.twiddles_.data();
    const Plan& p = plan( m );
    // DC and Nyquist: real parts only
    const T dc = in[0].real(), nyq = in[m].real();
    z[0] = Cplx( dc + nyq, dc - nyq );
    auto pack = [&]( int k, int kend )
    {
	if constexpr ( std::is_same<T,float>::value )
	    for ( ; k+1<kend; k+=2 )
	    {
		using namespace Impl;
		const Float2C xk = load2( in+k );
		const Float2C xc = conj2( swapHalves( load2(in+m-k-1) ) );
		const Float2C even = xk + xc;
		const Float2C odd = mulW( xk - xc, conj2( load2(tw+k) ) );
		// even + i odd, bins k and k+1 to places m-k and m-k-1
		store2( z+m-k-1, swapHalves( even - conj2( swapParts(odd) ) ) );
	    }
	else
	    for ( ; k<kend; k++ )
	    {
		using namespace Impl;
		const Double1C xk = load1( in+k );
		const Double1C xc = conj1( load1(in+m-k) );
		const Double1C even = xk + xc;
		const Double1C odd = mulW( xk - xc, conj1( load1(tw+k) ) );
		store1( z+m-k, even - conj1( swapParts1(odd) ) );
	    }
	for ( ; k<kend; k++ )
	{
	    const Cplx xk = in[k], xc = std::conj( in[m-k] );
	    const Cplx even = xk + xc;
	    const Cplx odd = Impl::mul( xk - xc, std::conj(tw[k]) );
	    // even + i odd
	    z[m-k] = Cplx( even.real() - odd.imag(), even.imag() + odd.real() );
	}
    };
    if ( hi < lo )
	pack( 1, m );
    else
    {
	// unpacked bin k takes bins k and m-k: nonzero by the band or its mirror
	std::fill( z+1, z+m, Cplx(0) );
	int b1 = std::max( lo, 1 ), e1 = std::min( hi, m-1 ) + 1;
	int b2 = std::max( m-hi, 1 ), e2 = std::min( m-lo, m-1 ) + 1;
	if ( b2 < b1 )
	    { std::swap( b1, b2 ); std::swap( e1, e2 ); }
	if ( b2 <= e1 )
	    pack( b1, std::max(e1,e2) );
	else
	    { pack( b1, e1 ); pack( b2, e2 ); }
    }
    // samples 2t and 2t+1 laid out as one complex value
    p.run( z, reinterpret_cast<Cplx*>(out), work_.data() );
}

/* Odd real forward: the first stage on the real samples, positions
   k = 0..p/2 of every group of p only, then the later stages on those
   positions; the bins with k above p/2 are the conjugates of bins n-j. */
template <class T>
void Transform<T>::forwardOdd( const RealPlan& rp, const T* in, Cplx* out )
{
    const Plan& pl = *rp.odd_;
    const int n = rp.n_, p = pl.stages_[0].p_, h = p / 2;
    if ( int(buf_.size()) < n ) buf_.resize( n );
    if ( int(work_.size()) < n ) work_.resize( n );
    // float takes positions in pairs: one spare position, kept at zero
    const int act = std::is_same<T,float>::value && (h+1) % 2 ? h+2 : h+1;
    Impl::realStage<T,false>( in, buf_.data(), p, n/p, act, rp.cos_.data(),
	rp.sin_.data(), rp.twre_.data(), rp.twim_.data() );
    Cplx* x = buf_.data();
    Cplx* y = work_.data();
    for ( size_t j=1; j<pl.stages_.size(); j++ )
    {
	pl.template runStage<false,true>( pl.stages_[j], x, y, act, p );
	std::swap( x, y );
    }
    for ( int j=0; j<=n/2; j++ )
	out[j] = j % p <= h ? x[j] : std::conj( x[n-j] );
    out[0] = out[0].real();
}


/* Odd real inverse, the forward one transposed: the conjugate bins at the
   kept positions, the transposed stages last to first, and the first
   stage's transpose, whose outputs are real (pairs k, p-k conjugate). */
template <class T>
void Transform<T>::inverseOdd( const RealPlan& rp, const Cplx* in, T* out )
{
    const Plan& pl = *rp.odd_;
    const int n = rp.n_, p = pl.stages_[0].p_, h = p / 2;
    if ( int(buf_.size()) < n ) buf_.resize( n );
    if ( int(work_.size()) < n ) work_.resize( n );
    const int act = std::is_same<T,float>::value && (h+1) % 2 ? h+2 : h+1;
    Cplx* x = buf_.data();
    Cplx* y = work_.data();
    for ( int j=0; j<n; j++ )
    {
	const int r = j % p;
	if ( r > h )
	    x[j] = Cplx( 0 );	// the spare position of float, or unused
	else
	    x[j] = j <= n/2 ? std::conj( in[j] ) : in[n-j];
    }
    x[0] = in[0].real();
    for ( size_t j=pl.stages_.size()-1; j>=1; j-- )
    {
	pl.template runStage<true,true>( pl.stages_[j], x, y, act, p );
	std::swap( x, y );
    }
    Impl::realStage<T,true>( out, x, p, n/p, act, rp.cos_.data(),
	rp.sin_.data(), rp.twre_.data(), rp.twim_.data() );
}

} // namespace OrvFFT
