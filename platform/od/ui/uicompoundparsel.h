#pragma once
// A summary line with a "Select" button; subclasses give the summary.

#include "uigroup.h"

class uiLabel;
class uiLineEdit;
class uiPushButton;

class mExpUi uiCompoundParSel : public uiGroup
{
public:
    // 15: the "select" action of the button.
    enum StdAction	{ NoAction=0, Select=15 };
			uiCompoundParSel(uiParent*,const uiString& label,
					 int stdaction=Select);
			~uiCompoundParSel();
    void		updateSummary();
    virtual BufferString getSummary() const	{ return BufferString(); }
    const char*		summaryText() const;
    uiLineEdit*		txtfld()		{ return txtfld_; }
    uiPushButton*	selbut()		{ return selbut_; }
    int			stdAction() const	{ return stdaction_; }
    // As a user's click on the button.
    void		pushButton();
    Notifier<uiCompoundParSel> butPush;
protected:
    uiLabel*		lbl_;
    uiBaseObject*	alignLabel() const override	{ return lbl_; }
    uiLineEdit*		txtfld_;
    uiPushButton*	selbut_;
    int			stdaction_;
    void		butPushCB(CallBacker*);
};
