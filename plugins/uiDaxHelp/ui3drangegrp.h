#pragma once
// An inline and a crossline range, each with start, stop and step, that can
// be held on the survey's grid.

#include "uidaxhelpmod.h"
#include "uigroup.h"
#include "trckeysampling.h"

class SurveyInfo;
class uiGenInput;

namespace OrvLib
{

class mExpuiDaxHelp ui3DRangeGrp : public uiDlgGroup
{ mODTextTranslationClass(ui3DRangeGrp)
public:
			ui3DRangeGrp(uiParent*,const uiString& caption,
				     bool snap);
			~ui3DRangeGrp();

    // An empty sub-field gives the integer undefined.
    TrcKeySampling	getTrcKeySampling() const;
    void		setTrcKeySampling(const TrcKeySampling&);

    // "Type" = "Range", then the sampling's keys. Always true.
    bool		fillPar(IOPar&) const;
    // Keys absent from the list keep the survey's full sampling.
    bool		usePar(const IOPar&);

    void		displayFields(bool startstop,bool steps);
    void		displayFields(bool yn);
    void		setSensitive(bool startstop,bool steps);
    void		setSensitive(bool yn) override;

    void		setSnap(bool);
    bool		isSnap() const		{ return snap_; }

    // The snapping step on its own: steps rounded down onto multiples of
    // the survey steps, starts down and stops up onto the survey grid,
    // then each stop up onto its own interval's grid. A direction whose
    // start, stop or step is undefined, or whose step is not positive, is
    // left as it is.
    static void		snapToSurvey(const SurveyInfo&,StepInterval<int>& inl,
				     StepInterval<int>& crl);
    // Moves the stop up to the first start + k*step not below it (kept
    // within the defined integers). False when the interval cannot be
    // snapped (undefined part, step not positive).
    static bool		moveStopOntoGrid(StepInterval<int>&);

    uiGenInput*		inlFld()		{ return inlfld_; }
    uiGenInput*		crlFld()		{ return crlfld_; }

protected:
    uiGenInput*		inlfld_;
    uiGenInput*		crlfld_;
    bool		snap_;

    void		rangeChg(CallBacker*);
};

} // namespace OrvLib
