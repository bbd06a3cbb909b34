#pragma once
// "Mistie Correction Viewer": the corrections of the last calculation, read
// only, saved as a mistie correction file. Closing it asks to save
// corrections that were never saved.

#include "uilinegapmod.h"
#include "uimainwin.h"

class MistieCorrectionData;
class uiTable;
class uiToolBar;

class mExpuiLineGap uiCorrViewer : public uiDialog
{ mODTextTranslationClass(uiCorrViewer)
public:
			// The corrections are not owned.
			uiCorrViewer(uiParent*,const MistieCorrectionData&);
			~uiCorrViewer();

    // After a new calculation: forgets the file name, fills the table.
    void		refresh();
    const BufferString&	fileName() const	{ return filename_; }
    uiTable*		table()			{ return table_; }
    uiToolBar*		toolBar()		{ return toolbar_; }

    void		saveCB(CallBacker*);
    void		saveAsCB(CallBacker*);

    static const char*	sKeyTable()	{ return "Mistie Correction Table"; }

protected:
    uiToolBar*		toolbar_;
    uiTable*		table_;
    BufferString	filename_;
    const MistieCorrectionData& corrections_;

    void		fillTable();
    bool		writeFile();
    void		closeCB(CallBacker*);
};

