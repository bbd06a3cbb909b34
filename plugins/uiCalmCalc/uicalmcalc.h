#pragma once
// Editor of the mean-of-least-variance filter ("MLVFilter"): input, filter
// size, output statistic and the trim of the trimmed mean. The attribute
// name and keys are its own (it does not link the engine).

#include "uicalmcalcmod.h"
#include "uiorvattribed.h"

class uiGenInput;
class uiLabeledSpinBox;

class uiCalmCalc : public uiAttrDescEd
{ mODTextTranslationClass(uiCalmCalc)
  mDeclOrvAttribEd(uiCalmCalc,mExpUiCalmCalc)
public:
			uiCalmCalc(uiParent*,bool is2d);
			~uiCalmCalc();
			uiCalmCalc(const uiCalmCalc&) = delete;
    uiCalmCalc&		operator=(const uiCalmCalc&) = delete;

    static const char*	sAttribName()		{ return "MLVFilter"; }
    static const char*	sKeySize()		{ return "size"; }
    static const char*	sKeyOutput()		{ return "output"; }
    static const char*	sKeySDevs()		{ return "sdevs"; }

    const char*		attribName() const override { return sAttribName(); }
    void		getEvalParams(TypeSet<EvalParam>&) const override;

protected:
    uiAttrSel*		inpfld_;
    uiLabeledSpinBox*	sizefld_;
    uiGenInput*		outputfld_;
    uiGenInput*		trimfld_;

    void		outSel(CallBacker*);
    void		trimChg(CallBacker*);

    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		getInput(Attrib::Desc&) override;
};
