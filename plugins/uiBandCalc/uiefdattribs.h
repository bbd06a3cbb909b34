/*
 * Splits each editor into a shared base template and a derived class that passes itself as the
 * template argument, which lets the test panel work with the real editor type. The set methods
 * fill the fields from a description and the get methods write them back. Parameters go before the
 * output, because they decide which outputs the field accepts.
 */
#pragma once
// The editors of the EFD attributes: the modes of a trace, and the
// time-frequency spectrum built from them. Both take an input and a number
// of modes, and compute one trace in the test panel.

#include "uibandcalcmod.h"
#include "uiorvattribed.h"
#include "uiattribtestpanel.h"
#include "uispectraloutput.h"
#include "efdattribs.h"

class uiPushButton;

/*!What the two editors share: input, number of modes (1 to 100) and the
  test button. Ed is the editor. */

template <class Ed>
class uiEFDAttribEd : public uiAttrDescEd, public TestPanelAdaptor
{
public:
    uiAttrSel*		inputFld() const	{ return inpfld_; }
    uiLabeledSpinBox*	nrModesFld() const	{ return nrmodesfld_; }
    // Null until the derived constructor has called addTestButton.
    uiPushButton*	testButton() const	{ return testbut_; }
    uiAttribTestPanel<Ed>* testPanel() const	{ return testpanel_; }

    // Shared, as both editors store their input alike. setInput is left to the editors, since the
    // spectrum must also renew its limits.
    bool		getInput(Attrib::Desc&) override;

protected:
			// Protected, so that the base is made and destroyed only as part of an editor.
			uiEFDAttribEd(uiParent*,bool is2d,const HelpKey&);
			~uiEFDAttribEd();

    uiAttrSel*		inpfld_;
    uiLabeledSpinBox*	nrmodesfld_;
    uiPushButton*	testbut_ = nullptr;
    // Owned: deleted in the destructor, and null until the test button has opened a panel.
    uiAttribTestPanel<Ed>* testpanel_ = nullptr;

    void		addTestButton(const uiString&,uiObject* below);
    void		readNrModes(const Attrib::Desc&);
    void		writeNrModes(Attrib::Desc&);
    EvalParam		nrModesEvalParam() const;
    // Asked for when the test button is pressed; the base constructor must not call it.
    virtual TestPanelTexts testPanelTexts() const = 0;
    void		showPosDlgCB(CallBacker*);
};


// The output is a mode index from 0 to the number of modes minus 1, and nrmodesChgCB keeps it
// there.
class uiEFDModesAttrib : public uiEFDAttribEd<uiEFDModesAttrib>
{ mODTextTranslationClass(uiEFDModesAttrib)
  mDeclOrvAttribEd(uiEFDModesAttrib,mExpuiBandCalc)
public:
			uiEFDModesAttrib(uiParent*,bool is2d);
			~uiEFDModesAttrib();
			// A copy would share the owned test panel, and both would delete it.
			uiEFDModesAttrib(const uiEFDModesAttrib&) = delete;
    uiEFDModesAttrib&	operator=(const uiEFDModesAttrib&) = delete;

    void		getEvalParams(TypeSet<EvalParam>&) const override;
    const char*		attribName() const override;
    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		setOutput(const Attrib::Desc&) override;
    bool		getOutput(Attrib::Desc&) override;
    void		fillTestParams(Attrib::Desc*) const override;

    uiLabeledSpinBox*	outputModeFld() const	{ return outmodefld_; }

protected:
    uiLabeledSpinBox*	outmodefld_;

    TestPanelTexts	testPanelTexts() const override
			{ return TestPanelTexts::modes(); }
    void		nrmodesChgCB(CallBacker*);
};


// The output is a frequency on a grid set by the step. The step's own range depends on the Z step
// of the input, so a new input can move both fields.
class uiEFDSpectrumAttrib : public uiEFDAttribEd<uiEFDSpectrumAttrib>
{ mODTextTranslationClass(uiEFDSpectrumAttrib)
  mDeclOrvAttribEd(uiEFDSpectrumAttrib,mExpuiBandCalc)
public:
			uiEFDSpectrumAttrib(uiParent*,bool is2d);
			~uiEFDSpectrumAttrib();
			uiEFDSpectrumAttrib(const uiEFDSpectrumAttrib&) = delete;
    uiEFDSpectrumAttrib& operator=(const uiEFDSpectrumAttrib&) = delete;

    void		getEvalParams(TypeSet<EvalParam>&) const override;
    const char*		attribName() const override;
    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		setOutput(const Attrib::Desc&) override;
    bool		getOutput(Attrib::Desc&) override;
    int			getOutputIdx(float) const override;
    float		getOutputValue(int) const override;
    void		fillTestParams(Attrib::Desc*) const override;

    // True when the user was warned. Values up to 0.5 and values on the grid pass without a
    // message.
    bool		checkOutValSnapped() const;
    // Valid once the constructor has created outflds_, and not after the destructor has deleted
    // it.
    uiLabeledSpinBox*	outputFld() const	{ return outflds_->outputFld(); }
    uiLabeledSpinBox*	stepFld() const		{ return outflds_->stepFld(); }

protected:
    // Owned by this editor. It holds the fields' logic and the Z step behind their limits.
    SpectralOutputFields* outflds_;

    TestPanelTexts	testPanelTexts() const override
			{ return TestPanelTexts::spectrum(); }
    void		inputSel(CallBacker*);
    void		stepChg(CallBacker*);
};
