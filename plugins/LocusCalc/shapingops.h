#pragma once
// Shaping regularization: linear operators with one adjoint-and-add calling
// convention, n-dimensional triangle smoothing, a diagonal weight, the
// conjugate-gradient solver with a shaping operator, and the smooth divider
// built from them (a ratio num/den that is smooth along every axis).
// Arrays are single-precision; dot products accumulate in double precision.
// Nothing here is thread-safe: one caller per object.

#include "locuscalcmod.h"
#include <vector>

namespace sf
{

// Level-1 kernels on strided arrays, in index order.
mExpLocusCalc double dsdot(int n,const float* x,int incx,
			   const float* y,int incy);
// y += a x
mExpLocusCalc void saxpy(int n,float a,const float* x,int incx,
			 float* y,int incy);
mExpLocusCalc void sswap(int n,float* x,int incx,float* y,int incy);


/*!\brief A linear operator. Forward (adj false) maps the model x (nx
  samples) to the data y (ny samples), the adjoint maps y back to x. Without
  add the output is zeroed first; the result is always added in. A call
  whose sizes do not fit the operator does nothing. */

class mExpLocusCalc Lop
{
public:
    virtual		~Lop()		{}
    virtual void	apply(bool adj,bool add,int nx,int ny,
			      float* x,float* y)			= 0;
};


/*!\brief Triangle filter of one axis: spread, two running sums, and the
  padding folded back by reflection at both ends. */

class mExpLocusCalc Triangle
{
public:
			Triangle(int nbox,int ndat);

    // In place on x[o + i*d], i = 0 .. nx-1.
    void		smooth(float* x,int o,int d);

    std::vector<float>	tmp_;
    float		wt_;
    int			np_;
    int			nb_;
    int			nx_;
    bool		box_ = false;

protected:
    void		fold(float* x,int o,int d) const;
};


/*!\brief Triangle smoothing along every axis of an n-dimensional array
  (axis 0 fastest). An axis with a radius below 2 is not smoothed. The
  operator is its own adjoint. */

class mExpLocusCalc Trianglen : public Lop
{
public:
			Trianglen(int ndim,const int* nbox,const int* ndat);
			~Trianglen();

    void		apply(bool adj,bool add,int nx,int ny,
			      float* x,float* y) override;
    int			size() const		{ return nd_; }

protected:
    std::vector<Triangle*> triangles_;	// null: axis not smoothed
    std::vector<float>	tmp_;
    int			ndim_;
    int			nd_;
    std::vector<int>	n_;
    std::vector<int>	s_;

			Trianglen(const Trianglen&) = delete;
    Trianglen&		operator=(const Trianglen&) = delete;
};


// Multiplication by a diagonal; the weights are not owned.
class mExpLocusCalc Weight : public Lop
{
public:
			Weight( const float* w ) : w_(w)	{}
    void		apply(bool adj,bool add,int nx,int ny,
			      float* x,float* y) override;
protected:
    const float*	w_;
};


/*!\brief Conjugate gradients on oper (x -> data) with the model shaped by
  shape (p -> x): minimises towards oper(shape p) = dat. Stops after niter
  iterations or when the gradient has dropped below the tolerance; also
  stops at once when a step cannot be formed (zero or non-finite), so the
  result stays finite whatever the data, and when the gradient grows far
  beyond the best one seen (the single-precision step has lost its
  accuracy): the best iterate is then the result. */

class mExpLocusCalc ConjGradSolver
{
public:
			ConjGradSolver(int np,int nx,int nd);

    // p and x are set, dat is read. Returns the number of iterations done.
    int			solve(Lop& oper,Lop& shape,float* p,float* x,
			      const float* dat,int niter);
    // The last solve ran away and gave its best iterate instead.
    bool		diverged() const	{ return diverged_; }

    int			np_, nx_, nd_;
    std::vector<float>	r_;
    std::vector<float>	sp_, sx_, sr_;
    std::vector<float>	gp_, gx_, gr_;
    float		eps_ = 1.f;
    float		tol_ = 1e-6f;
    std::vector<float>	bestp_, bestx_;
    bool		diverged_ = false;
};


/*!\brief rat = num / den, smooth along every axis: the shaping-regularized
  least-squares solution of den rat = num with triangle smoothing of radius
  nbox as the shaping. One divider serves any number of divisions of its
  size; each starts afresh. */

class mExpLocusCalc SmoothDivider
{
public:
			SmoothDivider(int ndim,int n,const int* ndat,
				      const int* nbox,int niter);

    void		divide(const float* num,const float* den,float* rat);
    int			lastNrIterations() const	{ return lastniter_; }
    bool		lastDiverged() const	{ return solver_.diverged(); }
    int			size() const			{ return n_; }

protected:
    int			niter_;
    int			n_;
    std::vector<float>	p_;
    Trianglen		shaper_;
    ConjGradSolver	solver_;
    int			lastniter_ = 0;
};

} // namespace sf
