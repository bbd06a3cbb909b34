#pragma once
// "Merge Other Mistie File": a mistie file to add to the shown ties, keeping
// or replacing the ties both hold.

#include "uilinegapmod.h"
#include "uimainwin.h"

class uiButtonGroup;
class uiCheckBox;
class uiFileInput;

class mExpuiLineGap uiMergeEstDlg : public uiDialog
{ mODTextTranslationClass(uiMergeEstDlg)
public:
			uiMergeEstDlg(uiParent*);
			~uiMergeEstDlg();

    BufferString	fileName() const;
    bool		replaceExisting() const;

    uiFileInput*	fileField()		{ return filefld_; }
    uiCheckBox*		keepBox()		{ return keepbox_; }
    uiCheckBox*		replaceBox()		{ return replacebox_; }

    bool		acceptOK(CallBacker*) override;

protected:
			// Another kind of file (the correction files).
			uiMergeEstDlg(uiParent*,const uiString& title,
				      const char* filelabel,const char* filter,
				      const char* defdir);

    uiFileInput*	filefld_;
    uiButtonGroup*	choicegrp_;
    uiCheckBox*		keepbox_;
    uiCheckBox*		replacebox_;
};
