#pragma once
// The script editor's table: one row per item the script declares (inputs,
// output, step-out, sample window, extra parameters, selection, numbered
// parameters), made from the script's description, and their values in
// and out of an attribute description.

#include "uiscriptcalcmod.h"
#include "uitable.h"
#include "attribdescset.h"
#include <map>
#include <string>

class ChangeTracker;
class ExtProc;
class uiAttrSel;
class uiExt_StepOutSel;
class uiFileInput;
class uiGenInput;

class uiScriptCalcInp : public uiTable
{ mODTextTranslationClass(uiScriptCalcInp)
public:
			uiScriptCalcInp(uiParent*);
			~uiScriptCalcInp();
			uiScriptCalcInp(const uiScriptCalcInp&) = delete;
    uiScriptCalcInp&	operator=(const uiScriptCalcInp&) = delete;

    ExtProc*		extProc()		{ return extproc_; }
    const ExtProc*	extProc() const		{ return extproc_; }
    // Takes it; the one before is deleted (null releases it).
    void		setExtProc(ExtProc*);

    // Rows anew from the script's description.
    void		fillTable(const Attrib::DescSet*,bool is2d);
    // No rows, no fields.
    void		emptyTable();

    // The table's part of the description: window, step-out, selection,
    // numbers and the extra parameters.
    bool		getParameters(Attrib::Desc&,ChangeTracker&);
    bool		setParameters(const Attrib::Desc&);

    ObjectSet<uiAttrSel>& inputFields()	{ return inpflds_; }
    uiGenInput*		outputField()		{ return outfld_; }

    // The extra parameters as stored ("encodedpars"); false when the
    // text cannot be read.
    BufferString	getExtraParStr();
    bool		setExtraParStr(const BufferString&);

    static const char*	sKeyNumber()		{ return "Number"; }
    static const char*	sKeyFile()		{ return "File"; }
    static const char*	sKeySelect()		{ return "Select"; }

protected:
    ExtProc*		extproc_ = nullptr;
    bool		is2d_ = false;
    ObjectSet<uiAttrSel> inpflds_;
    uiGenInput*		outfld_ = nullptr;
    uiGenInput*		zmarginfld_ = nullptr;
    uiExt_StepOutSel*	stepoutfld_ = nullptr;
    uiGenInput*		selectfld_ = nullptr;
    uiGenInput*		parflds_[6] = {};
    std::map<std::string,uiGroup*> extraflds_;

    void		addRow(uiGroup*);
    void		addRow(const char* key,uiGroup*);
    void		clearFields();
    // A File field's start folder, filter and name from the stored value.
    void		setFileField(uiFileInput&,const char* value) const;
    void		showExtraValues();

    void		stepoutChangedCB(CallBacker*);
    void		zmarginChangedCB(CallBacker*);
};
