#pragma once
// Spectral decomposition by local time-frequency attribute: for every output
// frequency f the smoothly varying coefficients a(t), b(t) with which
// a sin(2 pi f t) and b cos(2 pi f t) explain the trace, each by one smooth
// division; the output is the local amplitude hypot(a, b).

#include "locuscalcmod.h"
#include "attribspectral.h"

namespace Attrib
{

class mExpLocusCalc LTFAttrib : public SpectralProvider
{
public:
    static void		initClass();
    static const char*	attribName()	{ return "LTFAttrib"; }
    static const char*	gateStr()	{ return "gate"; }
    static const char*	stepStr()	{ return "step"; }
    static const char*	niterStr()	{ return "niter"; }

    static Provider*	createInstance(Desc&);
    static void		updateDesc(Desc&);
    static void		updateDefaults(Desc&);

    void		getCompNames(BufferStringSet&) const override;
    bool		prepPriorToBoundsCalc() override;
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
    // A division over chunks would differ from one over the whole range.
    bool		allowParallelComputation() const override
			{ return false; }
    const Interval<int>* desZSampMargin(int,int) const override
			{ return &sampgate_; }

    // Derived from the gate and the reference step.
    const Interval<int>& sampleMargin() const	{ return sampgate_; }
    int			smoothingRadius() const	{ return rect_; }
    int			gateCentre() const	{ return centre_; }
    const Interval<float>& gate() const		{ return gate_; }
    float		step() const		{ return step_; }
    int			nrIterations() const	{ return niter_; }

    // Iterations allowed per division, whatever the parameter asks.
    static int		maxNrIterations()	{ return 10000; }
    // The step and gate within the survey (Desc::checkValues).
    static bool		checkValues(const Desc&,uiString&);

protected:
			LTFAttrib(Desc&);
			~LTFAttrib();

    Interval<float>	gate_;
    float		gatewidth_ = 0.f;
    float		step_ = 5.f;
    int			niter_ = 100;
    Interval<int>	sampgate_;
    int			rect_ = 0;
    int			centre_ = 0;

    bool		gateok_ = false;

    // Margin, smoothing radius and gate centre from the reference step.
    void		setSampling();
};

} // namespace Attrib
