#pragma once
// "Mistie Correction Editor": a mistie correction file written or edited by
// hand, one row per 2D line or 3D data set with its Z shift, phase rotation
// and amplitude scalar. The table is the whole state; Save refuses a cell
// that holds no number and a name with control characters, writing nothing.

#include "uilinegapmod.h"
#include "uimainwin.h"

class MistieCorrectionData;
class uiCheckBox;
class uiTable;
class uiToolBar;

class mExpuiLineGap uiLineGapCorrMainWin : public uiMainWin
{ mODTextTranslationClass(uiLineGapCorrMainWin)
public:
			uiLineGapCorrMainWin(uiParent*);
			~uiLineGapCorrMainWin();

    const BufferString&	fileName() const	{ return filename_; }
    uiTable*		table()			{ return table_; }
    uiToolBar*		toolBar()		{ return toolbar_; }
    uiCheckBox*		lockBox()		{ return lockfld_; }

    // The table filled with the corrections, as after Open but unnamed.
    void		setCorrections(const MistieCorrectionData&);

    void		newCB(CallBacker*);
    void		openCB(CallBacker*);
    void		saveCB(CallBacker*);
    void		saveAsCB(CallBacker*);
    void		mergeCB(CallBacker*);
    void		helpCB(CallBacker*);

    // The corrections the table holds, rows top to bottom (a name on two
    // rows ends with the lower row's values); false, with the reason,
    // when a row cannot be taken.
    bool		getCorrections(MistieCorrectionData&,
				       uiString& why) const;

    static const char*	sKeyTable()	{ return "Mistie Correction Table"; }

protected:
    uiToolBar*		toolbar_;
    uiTable*		table_;
    uiCheckBox*		lockfld_;
    BufferString	filename_;

    void		appendRow(const char* name,float zcor,float phasecor,
				  float ampcor);
    // Builds from the table and writes; false (shown or logged) when
    // that fails.
    bool		writeFile();
    void		lockCB(CallBacker*);
};
