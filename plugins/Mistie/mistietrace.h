#pragma once
// The trace operations of the mistie applier: a static shift by smooth
// 4-point cubic interpolation, a constant phase rotation through a Hilbert
// FIR filter and an amplitude scalar. Undefined samples are 1e30.

#include "mistiemod.h"

namespace Mistie
{

// Smooth 4-point cubic at fractional index pos of arr; 1e30 outside
// [0, n-1] and where the undefined rules say so.
mGlobal(Mistie) float interpolateCubic(const float* arr,int n,double pos);

// Hamming-windowed 2/(pi k) over odd k up to halflen; out[i] = H[in](i),
// the input taken as 0 beyond its ends.
mGlobal(Mistie) void hilbertFIR(const float* in,int n,int halflen,
				float* out);

// In place: 180 degrees negates exactly, otherwise w cos - H[w] sin with
// undefined samples taken as 0 and kept undefined.
mGlobal(Mistie) void rotatePhase(float* w,int n,float degrees,int halflen);

} // namespace Mistie
