#pragma once
// The mistie workbench's manager: puts its entries into the host's menus
// (again after every rebuild of the menus), opens each window on request
// (made on first use and kept) and closes and deletes the windows when the
// survey is about to change.

#include "uilinegapmod.h"
#include "callback.h"
#include "uistring.h"

class uiLineGapAnalysisMainWin;
class uiLineGapCorrHorDlg;
class uiLineGapCorrMainWin;
class uiMainWin;
class uiMenu;
class uiODMain;

class mExpuiLineGap uiLineGapMgr : public CallBacker
{
public:
			uiLineGapMgr(uiODMain*);
			~uiLineGapMgr();

    // Where a menu entry goes and which survey it needs.
    enum Place		{ ManageMenu, AnalysisMenu, ApplyCorrectionsMenu };
    enum SurveyNeed	{ AnySurvey, Needs2D, Needs3D };
    struct MenuEntry
    {
	Place		place_;
	uiString	(*text_)();
	SurveyNeed	need_;
	void		(uiLineGapMgr::*open_)(CallBacker*);
    };
    // The entries, in the order they are added.
    static const MenuEntry* menuEntries(int& nrentries);

    void		openAnalysisWinCB(CallBacker*);
    void		openCorrEditorCB(CallBacker*);
    void		openHor2DDlgCB(CallBacker*);
    void		openHor3DDlgCB(CallBacker*);

    // Null until first opened (and again after a survey change).
    uiLineGapAnalysisMainWin* analysisWin()	{ return analysiswin_; }
    uiLineGapCorrMainWin* corrEditor()		{ return correditor_; }
    uiLineGapCorrHorDlg* horDlg( bool for2d )
			{ return for2d ? hor2ddlg_ : hor3ddlg_; }

protected:
    uiODMain*		appl_;
    uiLineGapAnalysisMainWin* analysiswin_ = nullptr;
    uiLineGapCorrMainWin* correditor_ = nullptr;
    uiLineGapCorrHorDlg* hor2ddlg_ = nullptr;	// opened for 2D
    uiLineGapCorrHorDlg* hor3ddlg_ = nullptr;

    void		updateMenus(CallBacker*);
    void		mainWinDeletedCB(CallBacker*);
    void		surveyToBeChangedCB(CallBacker*);
    uiMenu*		makeApplyMenu();
};
