#pragma once
// Editor of the AVO polarization attribute ("TiltCalc"): intercept and
// gradient inputs, the output, the background gate with its step-out and
// the event gate. The attribute name and keys are its own.

#include "uitiltcalcmod.h"
#include "uiorvattribed.h"

class uiGenInput;
class uiStepOutSel;

class uiTiltCalc : public uiAttrDescEd
{ mODTextTranslationClass(uiTiltCalc)
  mDeclOrvAttribEd(uiTiltCalc,mExpUiTiltCalc)
public:
			uiTiltCalc(uiParent*,bool is2d);
			~uiTiltCalc();
    // The fields belong to this editor only.
			uiTiltCalc(const uiTiltCalc&) = delete;
    uiTiltCalc&		operator=(const uiTiltCalc&) = delete;

    static const char*	sAttribName()		{ return "TiltCalc"; }
    static const char*	sKeyGateBG()		{ return "gateBG"; }
    static const char*	sKeyStepout()		{ return "stepout"; }
    static const char*	sKeyGate()		{ return "gate"; }

    void		getEvalParams(TypeSet<EvalParam>&) const override;
    const char*		attribName() const override { return sAttribName(); }
    mExpUiTiltCalc void	outSel(CallBacker*);

protected:
    uiAttrSel*		interceptfld_;
    uiAttrSel*		gradientfld_;
    uiGenInput*		outputfld_;
    uiGenInput*		gatebgfld_;
    uiStepOutSel*	stepoutfld_;
    uiGenInput*		gatefld_;

    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		getInput(Attrib::Desc&) override;
    bool		setOutput(const Attrib::Desc&) override;
    bool		getOutput(Attrib::Desc&) override;
};
