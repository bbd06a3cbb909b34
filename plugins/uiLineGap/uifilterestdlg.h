#pragma once
// "Filters on Mistie Estimates": the minimum tie quality of the shown ties,
// on or off.

#include "uilinegapmod.h"
#include "uimainwin.h"

class uiGenInput;

class mExpuiLineGap uiFilterEstDlg : public uiDialog
{ mODTextTranslationClass(uiFilterEstDlg)
public:
			// Undefined: no filter (the field then shows 0.5).
			uiFilterEstDlg(uiParent*,float minquality);
			~uiFilterEstDlg();

    // Undefined when the box is off.
    float		minQuality() const;
    uiGenInput*		qualityField()		{ return minqualfld_; }
    static const char*	sKeyMinQuality()	{ return "Minimum Tie Quality"; }

protected:
    uiGenInput*		minqualfld_;
};
