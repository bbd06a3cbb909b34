#pragma once
// "Mistie Estimation": the inputs of one estimation, from the seismic traces
// of a 2D data set (optionally with ties to a 3D volume) or from a 2D
// horizon (optionally with ties to a 3D horizon). Accepting runs the line
// intersection finders and the estimators and leaves the ties in the
// dialog; a cancelled or failed run keeps the dialog open.

#include "uilinegapmod.h"
#include "uigroup.h"
#include "uimainwin.h"
#include "mistiedata.h"
#include "posinfo.h"
#include "ranges.h"

class uiCheckBox;
class uiGenInput;
class uiLabeledSpinBox;
class uiSeisSel;
class BendPointFinder2DGeomSet;
class TaskRunner;
namespace OrvLib { class uiHorInputGrp; class uiSeis2DLineSelGrp; }

class mExpuiLineGap uiLineGapEstimateBySeismic : public uiGroup
{ mODTextTranslationClass(uiLineGapEstimateBySeismic)
public:
			uiLineGapEstimateBySeismic(uiParent*);
			~uiLineGapEstimateBySeismic();

    // The ties into misties; false (with the message shown) on bad input
    // or a run that did not finish.
    bool		estimateMisties(MistieData&);

    // Fields; each may be null, as the survey has it.
    uiSeisSel*		input2DFld()		{ return inp2dfld_; }
    OrvLib::uiSeis2DLineSelGrp* lineSel()	{ return linesel_; }
    uiCheckBox*		include3DBox()		{ return inc3dfld_; }
    uiSeisSel*		input3DFld()		{ return inp3dfld_; }
    uiGenInput*		traceStepFld()		{ return trcstepfld_; }
    uiGenInput*		zGateFld()		{ return zgatefld_; }
    uiLabeledSpinBox*	maxShiftFld()		{ return maxshiftfld_; }
    uiCheckBox*		zOnlyBox()		{ return zonlyfld_; }

    // The defaults of the survey's Z unit, in display units.
    static Interval<float> defaultZGate();
    static StepInterval<int> maxShiftRange();
    static int		defaultMaxShift();

protected:
    uiSeisSel*		inp2dfld_ = nullptr;
    OrvLib::uiSeis2DLineSelGrp* linesel_ = nullptr;
    uiCheckBox*		inc3dfld_ = nullptr;
    uiSeisSel*		inp3dfld_ = nullptr;
    uiGenInput*		trcstepfld_ = nullptr;
    uiGenInput*		zgatefld_;
    uiLabeledSpinBox*	maxshiftfld_;
    uiCheckBox*		zonlyfld_;

    void		input2DChgCB(CallBacker*);
    void		include3DChgCB(CallBacker*);
    void		zGateChgCB(CallBacker*);
};


class mExpuiLineGap uiLineGapEstimateByHorizon : public uiGroup
{ mODTextTranslationClass(uiLineGapEstimateByHorizon)
public:
			uiLineGapEstimateByHorizon(uiParent*);
			~uiLineGapEstimateByHorizon();

    bool		estimateMisties(MistieData&);

    OrvLib::uiHorInputGrp* horInput()		{ return horinpfld_; }
    // Null without the 3D part.
    uiGenInput*		traceStepFld()		{ return trcstepfld_; }

protected:
    OrvLib::uiHorInputGrp* horinpfld_;
    uiGenInput*		trcstepfld_ = nullptr;

    void		include3DChgCB(CallBacker*);
};


class mExpuiLineGap uiLineGapEstimateMainWin : public uiDialog
{ mODTextTranslationClass(uiLineGapEstimateMainWin)
public:
			uiLineGapEstimateMainWin(uiParent*);
			~uiLineGapEstimateMainWin();

    // The ties of the last successful accept.
    const MistieData&	misties() const		{ return misties_; }

    uiGenInput*		choiceFld()		{ return choicefld_; }
    uiLineGapEstimateBySeismic* seismicGroup()	{ return seisgrp_; }
    uiLineGapEstimateByHorizon* horizonGroup()	{ return horgrp_; }

    bool		acceptOK(CallBacker*) override;

protected:
    uiGenInput*		choicefld_;
    uiLineGapEstimateBySeismic* seisgrp_;
    uiLineGapEstimateByHorizon* horgrp_;
    MistieData		misties_;

    void		choiceChgCB(CallBacker*);
};
