#pragma once
// "Calculate Mistie Corrections": the reference lines and the stopping
// criteria of the three solvers. Accepting solves the Z, phase and
// amplitude corrections of the tie table into the given corrections.

#include "uilinegapmod.h"
#include "uimainwin.h"

class MistieCorrectionData;
class MistieData;
class uiGenInput;
class uiLabeledSpinBox;
namespace OrvLib { class uiBufferStringSetSelGrp; }

class mExpuiLineGap uiCorrCalcDlg : public uiDialog
{ mODTextTranslationClass(uiCorrCalcDlg)
public:
			// Neither table is owned; the corrections receive the
			// result.
			uiCorrCalcDlg(uiParent*,const MistieData&,
				      float minquality,MistieCorrectionData&);
			~uiCorrCalcDlg();

    // Refuses a tie table without a tie of sufficient quality.
    bool		acceptOK(CallBacker*) override;

    OrvLib::uiBufferStringSetSelGrp* refLineSel()	{ return reflinesel_; }
    uiLabeledSpinBox*	maxIterFld()		{ return maxiterfld_; }
    uiGenInput*		minZChangeFld()		{ return minzchgfld_; }
    uiGenInput*		minPhaseChangeFld()	{ return minphchgfld_; }
    uiGenInput*		minAmpChangeFld()	{ return minampchgfld_; }

    // A tie the solvers may use: measured, and of at least the quality.
    static bool		qualifies(const MistieData&,int tieidx,
				  float minquality);
    static float	damping()		{ return 0.75f; }

protected:
    const MistieData&	misties_;
    MistieCorrectionData& corrections_;
    float		minquality_;

    OrvLib::uiBufferStringSetSelGrp* reflinesel_;
    uiLabeledSpinBox*	maxiterfld_;
    uiGenInput*		minzchgfld_;
    uiGenInput*		minphchgfld_;
    uiGenInput*		minampchgfld_;

    void		minChangeCB(CallBacker*);
};
