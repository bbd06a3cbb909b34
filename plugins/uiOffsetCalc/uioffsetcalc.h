#pragma once
// Editor of the AVO attributes ("OffsetCalc"): intercept and gradient
// inputs, the output, the crossplot slope and the parameters only some
// outputs use.

#include "uioffsetcalcmod.h"
#include "uiorvattribed.h"

class uiGenInput;

class uiOffsetCalc : public uiAttrDescEd
{ mODTextTranslationClass(uiOffsetCalc)
  mDeclOrvAttribEd(uiOffsetCalc,mExpUiOffsetCalc)
public:
			uiOffsetCalc(uiParent*,bool is2d);
			~uiOffsetCalc();
			uiOffsetCalc(const uiOffsetCalc&) = delete;
    uiOffsetCalc&	operator=(const uiOffsetCalc&) = delete;

    const char*		attribName() const override;
    mExpUiOffsetCalc void actionSel(CallBacker*);

protected:
    uiAttrSel*		interceptfld_;
    uiAttrSel*		gradientfld_;
    uiGenInput*		outputfld_;
    uiGenInput*		slopefld_;
    uiGenInput*		interceptdevfld_;
    uiGenInput*		gradientdevfld_;
    uiGenInput*		correlationfld_;
    uiGenInput*		class2fld_;

    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		getInput(Attrib::Desc&) override;
};
