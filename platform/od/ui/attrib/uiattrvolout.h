#pragma once
// "Create Seismic Output": one attribute of a stored attribute set computed
// into a data set of the survey (2D lines or a 3D volume) by the attribute
// engine in a task runner. The main window offers it under "Processing`
// Create Seismic Output`Attribute" as "2D..." and "3D...".

#include "uiattribmod.h"
#include "uimainwin.h"

class uiGenInput;
class uiIOObjSel;
class uiSeisSel;

class mExpUiAttrib uiAttrVolOut : public uiDialog
{ mODTextTranslationClass(uiAttrVolOut)
public:
			uiAttrVolOut(uiParent*,bool is2d);
			~uiAttrVolOut();

    bool		is2D() const		{ return is2d_; }
    uiIOObjSel*		setFld()		{ return setfld_; }
    uiGenInput*		attribFld()		{ return attrfld_; }
    uiSeisSel*		outputFld()		{ return outfld_; }
    // The attributes of the chosen set offered for output.
    const BufferStringSet& attribNames() const	{ return attrnms_; }

    // Refuses what cannot be computed; an existing output is replaced
    // only after the user agrees. The dialog stays open when the run fails
    // or is cancelled.
    bool		acceptOK(CallBacker*) override;

    static const char*	sKeyAttribSet()		{ return "Input Attribute Set"; }
    static const char*	sKeyAttrib()		{ return "Quantity to output"; }
    static const char*	sKeyOutput( bool is2d )
			{ return is2d ? "Output Data Set" : "Output Cube"; }

    // The menu entries (kept after every menu rebuild); run once by the
    // main program.
    static void		initMainWinMenu();
    // The dialog the menu opens (made on first use), null without a main
    // window.
    static uiAttrVolOut* mainWinDialog(bool is2d,bool create=true);
    static void		deleteMainWinDialogs();

protected:
    bool		is2d_;
    uiIOObjSel*		setfld_;
    uiGenInput*		attrfld_;
    uiSeisSel*		outfld_;
    BufferStringSet	attrnms_;

    void		setSelCB(CallBacker*);
};
