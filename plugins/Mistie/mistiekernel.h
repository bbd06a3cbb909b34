#pragma once
// Tie estimation kernel: the mistie between two traces from their analytic
// cross-correlation (Z shift from the envelope peak, phase at the peak,
// amplitude as the RMS ratio), or the Z shift alone from the real
// cross-correlation. A positive Z shift means the event lies deeper on B.

#include "mistiemod.h"

class SeisTrc;

namespace Mistie
{

// One trace on a regular Z grid (survey Z units).
struct TraceSamples
{
    const float*	vals_ = nullptr;
    int			size_ = 0;
    float		start_ = 0.f;
};

// maxshift and sr in survey Z units; zshift out in display units
// (times userfactor). False with (0, 0, 1, 0) for a dead trace.
mGlobal(Mistie) bool estimateMistie(const TraceSamples& a,
			const TraceSamples& b,float sr,float maxshift,
			int userfactor,float& zshift,float& phase,float& amp,
			float& quality);
// Z shift and quality only (zshift 0, quality 0 on failure).
mGlobal(Mistie) bool estimateZMistie(const TraceSamples& a,
			const TraceSamples& b,float sr,float maxshift,
			int userfactor,float& zshift,float& quality);

} // namespace Mistie

// On the first component of two traces of equal sample interval (that of A);
// the user factor is the current survey's.
mGlobal(Mistie) bool estimateMistie(const SeisTrc& a,const SeisTrc& b,
			float maxshift,float& zshift,float& phase,float& amp,
			float& quality);
mGlobal(Mistie) bool estimateZMistie(const SeisTrc& a,const SeisTrc& b,
			float maxshift,float& zshift,float& quality);
