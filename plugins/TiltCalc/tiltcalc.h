#pragma once
// AVO polarization from an intercept and a gradient volume: the principal
// direction of the intercept-gradient crossplot in a background window over
// the neighbouring traces and in an event window on the centre trace, their
// difference, the event strength, difference times strength, and the
// eigenvalue contrast of the event window.

#include "tiltcalcmod.h"
#include "attribprovider.h"
#include <atomic>

namespace Attrib
{

class TiltCalc : public Provider
{
public:
    enum Output		{ BackgroundAngle=0, EventAngle, AngleDifference,
			  Strength, Product, Quality };

    mExpTiltCalc static void		initClass();
    mExpTiltCalc static const char*	attribName()	{ return "TiltCalc"; }
    mExpTiltCalc static const char*	gateBGStr()	{ return "gateBG"; }
    mExpTiltCalc static const char*	stepoutStr()	{ return "stepout"; }
    mExpTiltCalc static const char*	gateStr()	{ return "gate"; }
    static Provider*	createInstance(Desc&);

			~TiltCalc();
    bool		prepPriorToBoundsCalc() override;
    bool		getInputData(const BinID&,int zintv) override;
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
    bool		allowParallelComputation() const override
			{ return true; }
    const BinID*	desStepout(int,int) const override
			{ return &stepout_; }
    const Interval<int>* desZSampMargin(int,int) const override
			{ return &margin_; }

    const Interval<int>& backgroundSampleGate() const	{ return sampgatebg_; }
    const Interval<int>& eventSampleGate() const	{ return sampgate_; }

protected:
			TiltCalc(Desc&);

    Interval<int>	sampgatebg_ = Interval<int>(0,0);
    Interval<float>	gatebg_ = Interval<float>(-200,200);
    BinID		stepout_ = BinID(1,1);
    Interval<int>	sampgate_ = Interval<int>(0,0);
    Interval<float>	gate_ = Interval<float>(-20,20);
    TypeSet<BinID>	offsets_;
    int			centre_ = 0;
    ObjectSet<const DataHolder> intercepts_;
    ObjectSet<const DataHolder> gradients_;
    int			interceptidx_ = 0;
    int			gradientidx_ = 0;

    // Half lengths of the two centred windows; the buffer reaches the
    // larger one beyond the output samples.
    int			halfbg_ = 0;
    int			halfev_ = 0;
    Interval<int>	margin_ = Interval<int>(0,0);
    bool		mismatchlogged_ = false;
};

} // namespace Attrib
