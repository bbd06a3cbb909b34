#pragma once
// Puts "Grid 2D-3D Horizon ..." into the host's "Create Horizon Output"
// submenu and opens a fresh gridding window for each use of it; the window
// goes when the menus are rebuilt or the survey changes.

#include "uisurfacemeshmod.h"
#include "callback.h"
#include "uistring.h"

class uiODMain;
class uiSurfaceMeshMainWin;

class mExpuiSurfaceMesh uiSurfaceMeshMgr : public CallBacker
{ mODTextTranslationClass(uiSurfaceMeshMgr)
public:
			uiSurfaceMeshMgr(uiODMain*);
			//! Detaches; the window is the host's to delete
			~uiSurfaceMeshMgr();

    //! The open window, null when there is none
    uiSurfaceMeshMainWin* mainWin()		{ return mainwin_; }
    //! The plug-in's one manager, null before its Init
    static uiSurfaceMeshMgr* instance();

    static const char*	sMenuText()	{ return "Grid 2D-3D Horizon ..."; }
    static const char*	sParentMenuText() { return "Create Horizon Output"; }

    void		updateMenu(CallBacker*);
    void		doMainWin(CallBacker*);
    void		surveyChgCB(CallBacker*);

protected:
    uiODMain*		appl_;
    uiSurfaceMeshMainWin* mainwin_ = nullptr;

    void		deleteMainWin();
    void		mainWinDeletedCB(CallBacker*);
};
