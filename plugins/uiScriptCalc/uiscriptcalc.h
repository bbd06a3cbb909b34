#pragma once
// Editor of the script attribute ("ScriptCalc"): the interpreter and the
// script, and a table of what the script declares. Each editor loads the
// script through an ExtProc of its own.

#include "uiscriptcalcmod.h"
#include "uiorvattribed.h"

class uiFileInput;
class uiScriptCalcInp;
class uiToolButton;

class uiScriptCalc : public uiAttrDescEd
{ mODTextTranslationClass(uiScriptCalc)
  mDeclOrvAttribEd(uiScriptCalc,mExpUiScriptCalc)
public:
			uiScriptCalc(uiParent*,bool is2d);
			~uiScriptCalc();
			uiScriptCalc(const uiScriptCalc&) = delete;
    uiScriptCalc&	operator=(const uiScriptCalc&) = delete;

    const char*		attribName() const override;

    // The stored form of a script path: below the scripts' folder it
    // starts with "%OD_EX_DIR%".
    static BufferString	storedScriptPath(const char* path,const char* exdir);
    // The full path of the default interpreter, empty without one.
    static BufferString	defaultInterpreter();

protected:
    uiFileInput*	exfilefld_;
    uiFileInput*	interpfld_;
    uiScriptCalcInp*	table_ = nullptr;
    uiToolButton*	helpbut_;
    uiToolButton*	resetbut_;
    uiToolButton*	reloadbut_;

    bool		setParameters(const Attrib::Desc&) override;
    bool		getParameters(Attrib::Desc&) override;
    bool		setInput(const Attrib::Desc&) override;
    bool		getInput(Attrib::Desc&) override;
    bool		setOutput(const Attrib::Desc&) override;
    bool		getOutput(Attrib::Desc&) override;

    bool		haveFiles();
    int			nrInputFields(const Attrib::Desc&) const;
    void		releaseScript();
    void		updateTable();

    void		fileChangedCB(CallBacker*);
    void		reloadCB(CallBacker*);
    void		resetInterpCB(CallBacker*);
    void		helpCB(CallBacker*);
    void		finaliseCB(CallBacker*);
};
