#pragma once
// Spectral decomposition by recursive complex filters: per output frequency
// the trace is filtered forward and backward by a fourth-order recursive
// filter with a gamma-shaped window, and the output is the magnitude. With
// "reassign" all frequencies are computed together and every cell's energy
// is moved to its reassigned time and frequency.

#include "cascadecalcmod.h"
#include "attribspectral.h"

namespace Attrib
{

class mExpCascadeCalc CascadeCalc : public SpectralProvider
{
public:
    static void		initClass();
    static const char*	attribName()	{ return "CascadeCalc"; }
    static const char*	gateStr()	{ return "gate"; }
    static const char*	stepStr()	{ return "step"; }
    static const char*	reassignStr()	{ return "reassign"; }

    static Provider*	createInstance(Desc&);
    static void		updateDesc(Desc&);
    static void		updateDefaults(Desc&);
    // The step and gate within the survey (Desc::checkValues).
    static bool		checkValues(const Desc&,uiString&);

    void		getCompNames(BufferStringSet&) const override;
    bool		prepPriorToBoundsCalc() override;
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
    bool		allowParallelComputation() const override
			{ return true; }
    const Interval<int>* desZSampMargin(int,int) const override
			{ return &sampgate_; }

    const Interval<int>& sampleMargin() const	{ return sampgate_; }
    // Samples the reassigned spectrum's causal windows reach, either way:
    // as long as the step makes them, at most as long as the survey's
    // traces.
    static int		reassignReach(float step,double dt);
    // Index of the computed series minus the output sample index.
    int			shift() const		{ return shift_; }
    const Interval<float>& gate() const		{ return gate_; }
    float		gateWidth() const	{ return gatewidth_; }
    float		step() const		{ return step_; }
    bool		reassign() const	{ return reassign_; }

protected:
			CascadeCalc(Desc&);
			~CascadeCalc();

    Interval<float>	gate_;
    float		gatewidth_ = 0.f;
    float		step_ = 5.f;
    bool		reassign_ = false;
    Interval<int>	sampgate_;
    int			shift_ = 0;
    bool		gateok_ = false;

    // Width, margin and shift from the gate and the reference step.
    void		setSampling();
};

} // namespace Attrib
