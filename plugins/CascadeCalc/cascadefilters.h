#pragma once
// Recursive complex filters of the recursive spectral decomposition: a
// fourth-order filter whose impulse response is the gamma-shaped window
// (h/6) n^3 p^n, p = exp(-g dt) exp(i 2 pi f dt), applied zero-phase; and
// the reassigned spectrum built from the window, its time derivative and
// its time-weighted form.

#include "cascadecalcmod.h"
#include <complex>
#include <vector>

namespace Attrib
{
namespace Cascade
{

typedef std::complex<double>	Complex;
typedef std::vector<Complex>	ComplexVec;

/*!y = B(z)/A(z) x, with A(z) = 1 + a[0] z^-1 + ... + a[na-1] z^-na (the
  leading 1 implicit), zero initial state. */
mExpCascadeCalc ComplexVec complexFilter(const ComplexVec& x,
					 const ComplexVec& b,
					 const ComplexVec& a);

/*!Forward, then backward with the conjugated coefficients: the response is
  |H(f)|^2, centred on the filter's positive frequency. */
mExpCascadeCalc ComplexVec zeroPhaseFilter(const ComplexVec& x,
					   const ComplexVec& b,
					   const ComplexVec& a);

// g of the window for a bandwidth parameter and a sample interval.
mExpCascadeCalc double windowDecay(double bw,double dt);

/*!Samples after which the time-weighted window n^4 exp(-g dt n), the
  longest of the three, has fallen below reltol of its peak: the reach of
  the causal filters. At most maxlen. */
mExpCascadeCalc int windowLength(double bw,double dt,double reltol=1e-9,
				 int maxlen=100000);

/*!|zero-phase window filter of x| at frequency f, the window's bandwidth
  parameter bw (2 / gate width). */
mExpCascadeCalc std::vector<double> recursiveSpectrum(
				const std::vector<double>& x,double dt,
				double bw,double f);

/*!The reassigned spectrum of x at the frequencies freqs (equally spaced by
  step, from freqs[0]): every time-frequency cell's magnitude is added at
  its reassigned time sample and frequency column, piled on the nearest
  edge when that falls outside the grid. out is row-major, rows are time
  samples: out[row*d + column], d = freqs.size(). Only the rows firstrow ..
  firstrow+nrrows-1 are kept (nrrows < 0: all N rows from firstrow). */
mExpCascadeCalc void reassignedSpectrum(const std::vector<double>& x,
				double dt,double step,
				const std::vector<double>& freqs,
				std::vector<double>& out,
				int firstrow=0,int nrrows=-1);

} // namespace Cascade
} // namespace Attrib
