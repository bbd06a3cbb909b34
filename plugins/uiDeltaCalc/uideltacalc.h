#pragma once
// Editor of the gradient attribute ("DeltaCalc"): input, the gradient's
// direction and the derivative operator. The attribute name and keys are
// its own.

#include "uideltacalcmod.h"
#include "uiorvattribed.h"

class uiGenInput;

class uiDeltaCalc : public uiAttrDescEd
{ mODTextTranslationClass(uiDeltaCalc)
  mDeclOrvAttribEd(uiDeltaCalc,mExpUiDeltaCalc)
public:
			uiDeltaCalc(uiParent*,bool is2d);
			~uiDeltaCalc();
			uiDeltaCalc(const uiDeltaCalc&) = delete;
    uiDeltaCalc&	operator=(const uiDeltaCalc&) = delete;

    static const char*	sAttribName()		{ return "DeltaCalc"; }
    static const char*	sKeyOutput()		{ return "output"; }
    static const char*	sKeyOperator()		{ return "operator"; }

    const char*		attribName() const override { return sAttribName(); }

protected:
    uiAttrSel*		inpfld_;
    uiGenInput*		outputfld_;
    uiGenInput*		operatorfld_;

    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		getInput(Attrib::Desc&) override;
};
