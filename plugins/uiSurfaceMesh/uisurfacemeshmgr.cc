#include "uisurfacemeshmgr.h"

#include "uisurfacemeshmainwin.h"
#include "uiodmain.h"
#include "ioman.h"
#include "odplugin.h"

mDefODPluginInfo(uiSurfaceMesh)
{
    static PluginInfo info = mOrvPluginInfo( "Grid 2D and 3D horizon plugin",
		"Grid 2D and 3D OpendTect horizon data." );
    return &info;
}


static uiSurfaceMeshMgr* makeManager()
{
    return new uiSurfaceMeshMgr( ODMainWin() );
}

// Owned by the one holder of makePluginManagerOnce
static uiSurfaceMeshMgr* themgr_ = nullptr;


mDefODInitPlugin(uiSurfaceMesh)
{
    uiSurfaceMeshMgr* mgr = nullptr;
    OD::makePluginManagerOnce<uiSurfaceMeshMgr>( makeManager, mgr );
    if ( !mgr )
	return "Cannot instantiate Grid 2D-3D Horizon plugin";
    themgr_ = mgr;
    return nullptr;
}


uiSurfaceMeshMgr* uiSurfaceMeshMgr::instance()
{
    return themgr_;
}


uiSurfaceMeshMgr::uiSurfaceMeshMgr( uiODMain* appl )
    : appl_(appl)
{
    mAttachCB( appl_->menuMgr().dTectMnuChanged, uiSurfaceMeshMgr::updateMenu );
    mAttachCB( IOM().surveyChanged, uiSurfaceMeshMgr::surveyChgCB );
    updateMenu( nullptr );
}


uiSurfaceMeshMgr::~uiSurfaceMeshMgr()
{
    detachAllNotifiers();
}


void uiSurfaceMeshMgr::deleteMainWin()
{
    if ( !mainwin_ )
	return;
    uiSurfaceMeshMainWin* win = mainwin_;
    mainwin_ = nullptr;
    win->close();
    delete win;
}


void uiSurfaceMeshMgr::mainWinDeletedCB( CallBacker* )
{
    // Deleted with its parent, the main window
    mainwin_ = nullptr;
}


void uiSurfaceMeshMgr::updateMenu( CallBacker* )
{
    deleteMainWin();
    uiMenu* procmnu = appl_->menuMgr().procMnu();
    uiAction* horout = procmnu ? procmnu->findAction(
		uiActionSeparString(sParentMenuText())) : nullptr;
    if ( !horout || !horout->getMenu() )
	return;
    horout->getMenu()->insertAction( new uiAction(tr(sMenuText()),
		mCB(this,uiSurfaceMeshMgr,doMainWin)), -1, nullptr );
}


void uiSurfaceMeshMgr::doMainWin( CallBacker* )
{
    deleteMainWin();
    mainwin_ = new uiSurfaceMeshMainWin( appl_ );
    mAttachCB( mainwin_->objectToBeDeleted(),
	       uiSurfaceMeshMgr::mainWinDeletedCB );
    mainwin_->show();
    mainwin_->raise();
}


void uiSurfaceMeshMgr::surveyChgCB( CallBacker* )
{
    deleteMainWin();
}
