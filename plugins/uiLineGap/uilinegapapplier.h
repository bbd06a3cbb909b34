#pragma once
// Editor of the mistie applier attribute ("MistieApplier") in the attribute
// set editor: the data to correct, the mistie correction file and which of
// the Z shift, phase rotation and amplitude scalar to apply. Registered by
// the workbench's Init.

#include "uilinegapmod.h"
#include "uiorvattribed.h"
#include <array>

class uiCheckBox;
class uiFileInput;

class mExpuiLineGap uiLineGapApplier : public uiAttrDescEd
{ mODTextTranslationClass(uiLineGapApplier)
  mDeclOrvAttribEd(uiLineGapApplier,mExpuiLineGap)
public:
			uiLineGapApplier(uiParent*,bool is2d);
			~uiLineGapApplier();
    // The fields belong to this editor only.
			uiLineGapApplier(const uiLineGapApplier&) = delete;
    uiLineGapApplier&	operator=(const uiLineGapApplier&) = delete;

    static const char*	sAttribName()		{ return "MistieApplier"; }
    const char*		attribName() const override { return sAttribName(); }

    uiAttrSel*		inputFld()		{ return inpfld_; }
    uiFileInput*	correctionFileFld()	{ return corrfld_; }
    uiCheckBox*		shiftBox()		{ return shiftfld_; }
    uiCheckBox*		phaseBox()		{ return phasefld_; }
    uiCheckBox*		ampBox()		{ return ampfld_; }

protected:
    uiAttrSel*		inpfld_;
    uiFileInput*	corrfld_;
    uiButtonGroup*	choicegrp_;
    uiCheckBox*		shiftfld_;
    uiCheckBox*		phasefld_;
    uiCheckBox*		ampfld_;

    // Each boolean key with its box.
    struct BoolKey	{ const char* key_; uiCheckBox* box_; };
    std::array<BoolKey,3> boolKeys() const;

    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		getInput(Attrib::Desc&) override;
};
