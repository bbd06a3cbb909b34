/*
 * Adds two export actions to the host's menu and owns the windows they open. A window is made at
 * the first choice, reused for later ones, and deleted when the menu is rebuilt, the survey
 * changes or its precondition no longer holds. Since the main window can delete them too, the
 * deletion signal clears the stored pointers. The plug-in entry points at the end create the
 * single manager.
 */
#include "uigisoutputmgr.h"

#include "uigeotiffexportmainwin.h"
#include "uigisoutputgrps.h"
#include "uigisoutputmainwin.h"
#include "uimsg.h"
#include "uiodmain.h"
#include "uiscreenshots.h"

#include "crs.h"
#include "gisoutputlibloc.h"
#include "ioman.h"
#include "odplugin.h"
#include "survinfo.h"


uiGisOutputMgr::uiGisOutputMgr( uiODMain* appl )
    : appl_(appl)
{
    if ( appl_ )
    {
	mAttachCB( appl_->menuMgr().dTectMnuChanged,
		   uiGisOutputMgr::updateMenu );
	mAttachCB( appl_->objectToBeDeleted(), uiGisOutputMgr::applDeletedCB );
    }
    mAttachCB( IOM().surveyChanged, uiGisOutputMgr::closeWindowsCB );
    // The signal reports later changes of the menu only, so the actions for the present one are
    // inserted here.
    updateMenu( nullptr );
}


uiGisOutputMgr::~uiGisOutputMgr()
{
    detachAllNotifiers();
}


void uiGisOutputMgr::deleteGeopackageWin()
{
    // The member is cleared before the delete, so windowDeletedCB, called while the window goes
    // down, finds nothing left to match. Deleting null does nothing.
    uiGisOutputMainWin* win = gpkgwin_;
    gpkgwin_ = nullptr;
    delete win;
}


void uiGisOutputMgr::deleteGeotiffWin()
{
    uiGeotiffExportMainWin* win = tiffwin_;
    tiffwin_ = nullptr;
    delete win;
}


void uiGisOutputMgr::updateMenu( CallBacker* )
{
    if ( !appl_ )
	return;

    uiMenu* expmnu = appl_->menuMgr().getBaseMnu( uiODApplMgr::Exp );
    deleteGeopackageWin();
    if ( expmnu )
	expmnu->insertAction( new uiAction(uiString(sGeopackageMenuText()),
			mCB(this,uiGisOutputMgr,exportGeopackageCB)) );
    deleteGeotiffWin();
    if ( expmnu )
	expmnu->insertAction( new uiAction(uiString(sGeotiffMenuText()),
			mCB(this,uiGisOutputMgr,exportGeotiffCB)) );
}


void uiGisOutputMgr::exportGeopackageCB( CallBacker* )
{
    // Tested on every choice: a refused window is not kept
    const Coords::CoordSystem* crs = SI().getCoordSystem();
    if ( !crs || !crs->isProjection() )
    {
	deleteGeopackageWin();
	const BufferString desc = SI().crsDescription();
	uiMSG().message( uiString("Geopackage Export requires a projected "
	    "Coordinate Reference System (CRS). The survey '%1' currently has "
	    "a CRS set to: '%2' which is not a projected CRS. You can set the "
	    "survey CRS using the Survey-Select/Setup menu item.")
	    .arg(SI().name()).arg(desc.isEmpty() ? "none" : desc.buf()) );
	return;
    }

    if ( !gpkgwin_ )
    {
	gpkgwin_ = new uiGisOutputMainWin( appl_ );
	mAttachCB( gpkgwin_->objectToBeDeleted(),
		   uiGisOutputMgr::windowDeletedCB );
    }
    gpkgwin_->show();
    gpkgwin_->raise();
}


void uiGisOutputMgr::exportGeotiffCB( CallBacker* )
{
    // Counted at each choice, since horizons can be added or removed while the program runs.
    if ( GisOutput::nrEntries(EMHorizon3DTranslatorGroup::ioContext()) < 1 )
    {
	deleteGeotiffWin();
	uiMSG().message( uiString("The current project does not contain any "
			 "3D horizons that can be exported to Geotiff.") );
	return;
    }

    if ( !tiffwin_ )
    {
	tiffwin_ = new uiGeotiffExportMainWin( appl_ );
	mAttachCB( tiffwin_->objectToBeDeleted(),
		   uiGisOutputMgr::windowDeletedCB );
    }
    tiffwin_->show();
    tiffwin_->raise();
}


void uiGisOutputMgr::closeWindowsCB( CallBacker* )
{
    // The GeoPackage pages were chosen from the contents of the previous survey, so that window
    // cannot be reused; the next choice builds a new one.
    if ( gpkgwin_ )
	gpkgwin_->close();
    deleteGeopackageWin();
    if ( tiffwin_ )
	tiffwin_->close();
    deleteGeotiffWin();
}


// Compares addresses and never uses the sender, which is already being destroyed.
void uiGisOutputMgr::windowDeletedCB( CallBacker* cb )
{
    // Deleted with the main window, not by this manager
    if ( cb == gpkgwin_ )
	gpkgwin_ = nullptr;
    if ( cb == tiffwin_ )
	tiffwin_ = nullptr;
}


void uiGisOutputMgr::applDeletedCB( CallBacker* )
{
    // From here on updateMenu returns at once instead of reaching into the destroyed main window.
    appl_ = nullptr;
}


// For od_main --screenshot: both dialogs as the current survey makes them
static const bool screenshotsadded_ = []
{
    // Runs while the library is being loaded, as the initializer of a static; the bool exists only
    // to trigger it. The cast gives both lambdas the same return type.
    uiScreenshots::add( "gis_geopackage_export", []( uiParent* p )
	{ return static_cast<uiBaseObject*>( new uiGisOutputMainWin(p) ); } );
    uiScreenshots::add( "gis_geotiff_export", []( uiParent* p )
	{ return static_cast<uiBaseObject*>( new uiGeotiffExportMainWin(p) ); } );
    return true;
}();


mDefODPluginInfo(uiGisOutput)
{
    static PluginInfo info = mOrvPluginInfo( "Geopackage Export plugin",
		"Export OpendTect data to a Geopackage database." );
    return &info;
}


mDefODInitPlugin(uiGisOutput)
{
    uiGisOutputMgr* mgr = nullptr;
    // A non-null text returned from this function tells the plug-in loader that the start failed;
    // null means success.
    OD::makePluginManagerOnce<uiGisOutputMgr>(
		[]{ return new uiGisOutputMgr( ODMainWin() ); }, mgr );
    if ( !mgr )
	return "Cannot instantiate Geopackage Export plugin";
    // Looked for once; a repeated Init gives the first result again
    return GisOutput::setGpkgLibLocation();
}
