#pragma once
// The attribute "MistieApplier": applies the Z shift, phase rotation and
// amplitude scalar of a correction file to each trace, by the entry of the
// trace's 2D line or "3D_" + the input's name.

#include "mistiecorrectiondata.h"
#include "attribprovider.h"

namespace Attrib
{

class mExpMistie MistieApplier : public Provider
{
public:
    static void		initClass();
    static Provider*	createInstance(Desc&);

    static const char*	attribName()	{ return "MistieApplier"; }
    static const char*	mistieFileStr()	{ return "mistie_database"; }
    static const char*	applyShiftStr()	{ return "ApplyShift"; }
    static const char*	applyPhaseStr()	{ return "ApplyPhase"; }
    static const char*	applyAmpStr()	{ return "ApplyAmp"; }

    bool		prepPriorToBoundsCalc() override;
    bool		prepareForComputeData() override;
    bool		getInputData(const BinID&,int zintvidx) override;
    bool		computeData(const DataHolder&,const BinID& relpos,
				    int z0,int nrsamples,
				    int threadidx) const override;
    bool		allowParallelComputation() const override
			{ return true; }
    const Interval<int>* desZSampMargin(int,int) const override
			{ return &margin_; }

    // The margin grows with the largest shift in the file. A file that
    // cannot be read, holds no correction, or a shift beyond the trace or
    // cMaxShiftSamples samples fails the preparation, naming the file; so
    // does data without an entry, naming it.
    const Interval<int>& sampleMargin() const	{ return margin_; }
    float		zShift() const		{ return zshift_; }
    float		phaseRotation() const	{ return phase_; }
    float		ampScalar() const	{ return ampscalar_; }

protected:
			MistieApplier(Desc&);

    BufferString	filename_;
    MistieCorrectionData corrs_;
    Interval<int>	margin_ = Interval<int>(-30,30);
    bool		applyshift_ = true;
    bool		applyphase_ = true;
    bool		applyamp_ = true;
    float		zshift_ = 0.f;
    float		phase_ = 0.f;
    float		ampscalar_ = 1.f;
    const DataHolder*	inputdata_ = nullptr;
    int			dataidx_ = 0;

    BufferString	fileerr_;	//!< the file cannot be used

    static const int	cHilbertHalfLen = 30;
    static const int	cMaxShiftSamples = 100000;
};

} // namespace Attrib
