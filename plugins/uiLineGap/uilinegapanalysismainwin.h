#pragma once
// "Mistie Analysis": the window in which one tie table is made (by a new
// estimation), opened, saved, merged with another file, filtered by tie
// quality and shown as a dashboard page in the web browser.

#include "uilinegapmod.h"
#include "uilinegaptoolbar.h"
#include "uimainwin.h"
#include "mistiecorrectiondata.h"
#include "mistiedata.h"

class uiCorrViewer;
class uiTable;
class uiToolBar;

class mExpuiLineGap uiLineGapAnalysisMainWin : public uiDialog
{ mODTextTranslationClass(uiLineGapAnalysisMainWin)
public:
			uiLineGapAnalysisMainWin(uiParent*);
			~uiLineGapAnalysisMainWin();

    const MistieData&	misties() const		{ return misties_; }
    const MistieCorrectionData& corrections() const { return corrections_; }
    const BufferString&	fileName() const	{ return filename_; }
    // Undefined: no filter.
    float		minQuality() const	{ return minquality_; }
    // Ties made or merged and not saved since.
    bool		isModified() const	{ return modified_; }
    uiTable*		table()			{ return table_; }
    uiToolBar*		toolBar()		{ return toolbar_; }
    // Null until the first accepted calculation.
    uiCorrViewer*	corrViewer()		{ return corrviewer_; }

    // One tool bar entry; a null icon is a separator.
    using ToolEntry = LineGapToolEntry<uiLineGapAnalysisMainWin>;
    static const ToolEntry* toolEntries(int& nrentries);

    // Shows ties that are not saved yet, as New does after an estimation.
    void		setNewMisties(const MistieData&);

    void		newCB(CallBacker*);
    void		openCB(CallBacker*);
    void		saveCB(CallBacker*);
    void		saveAsCB(CallBacker*);
    void		mergeCB(CallBacker*);
    void		filterCB(CallBacker*);
    void		calculateCB(CallBacker*);
    void		dashboardCB(CallBacker*);
    void		helpCB(CallBacker*);

    // The shown rule of the table and the dashboard.
    bool		isShown(int tieidx) const;
    static const char*	sKeyMistieTable()	{ return "Mistie Table"; }

protected:
    uiToolBar*		toolbar_;
    uiTable*		table_;
    uiCorrViewer*	corrviewer_ = nullptr;
    BufferString	filename_;
    MistieData		misties_;
    MistieCorrectionData corrections_;
    float		minquality_;
    bool		modified_ = false;

    void		fillTable();
    void		askSave();
    // Writes to the file name; false (logged) when that fails.
    bool		writeFile();
    // The write file dialog; empty when cancelled.
    BufferString	askSaveFileName();
    void		closeCB(CallBacker*);
    void		closeViewer();
};
