#include "uisurfacemeshmainwin.h"

#include "uigridgrp.h"
#include "uigeninput.h"
#include "uigroup.h"
#include "uiinputgrp.h"
#include "gridder2d.h"
#include "gridderrun.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uiodmain.h"
#include "uitaskrunner.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "emmanager.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "iopar.h"
#include "ptrman.h"
#include "refcount.h"
#include "task.h"
#include "uiscreenshots.h"
#include <new>

uiSurfaceMeshMainWin::uiSurfaceMeshMainWin( uiParent* p )
    : uiDialog(p,uiDialog::Setup(tr("Grid 2D-3D Horizon"),uiString(),
				 HelpKey("dax","surfmesh")).modal(false))
{
    setCtrlStyle( OkAndCancel );
    setOkText( tr("Grid") );
    setShrinkAllowed( true );

    tabstack_ = new uiTabStack( this, "Tab" );
    mAttachCB( tabstack_->selChange, uiSurfaceMeshMainWin::tabSelCB );

    const int nr2d = IOM().nrEntries( EMHorizon2DTranslatorGroup::ioContext() );
    const int nr3d = IOM().nrEntries( EMHorizon3DTranslatorGroup::ioContext() );
    if ( nr2d > 0 || nr3d > 0 )
    {
	inputgrp_ = new uiInputGrp( tabstack_->tabGroup(), nr2d>0, nr3d>0 );
	tabstack_->addTab( inputgrp_, tr("Input Data") );
    }
    gridgrp_ = new uiGridGrp( tabstack_->tabGroup() );
    tabstack_->addTab( gridgrp_, tr("Gridding Parameters") );

    outfld_ = new uiSurfaceWrite( this,
		uiIOSurface::Setup(EM::Horizon3D::typeStr(),
				   EM::Horizon3D::userTypeStr()) );
    outfld_->attach( alignedBelow, tabstack_ );
    enableSaveButton( tr("Display after create") );

    restoreSettings();
    tabSelCB( nullptr );
}


uiSurfaceMeshMainWin::~uiSurfaceMeshMainWin()
{
    detachAllNotifiers();
}


BufferString uiSurfaceMeshMainWin::settingsFileName()
{
    return FilePath( GetDataDir().buf(), "Misc", "surfmesh.par" ).fullPath();
}


void uiSurfaceMeshMainWin::restoreSettings()
{
    const BufferString fnm = settingsFileName();
    if ( !File::exists(fnm) )
	return;
    IOPar par;
    if ( !par.read(fnm,sSettingsFileType(),false) )
    {
	// A damaged file must not keep the window from opening
	ErrMsg( BufferString("uiSurfaceMeshMainWin - cannot read the "
			     "settings: ",par.errMsg()) );
	return;
    }
    BufferString why;
    if ( !orvGridding::checkPar(par,fnm,why) )
    {
	// The fields keep their first state rather than half of the file
	ErrMsg( BufferString("uiSurfaceMeshMainWin - settings not restored: ",
			     why) );
	return;
    }
    if ( inputgrp_ )
	inputgrp_->usePar( par );
    gridgrp_->usePar( par );
}


void uiSurfaceMeshMainWin::tabSelCB( CallBacker* )
{
    if ( !tabstack_ )
	return;
    if ( inputgrp_ && tabstack_->currentPageName() == inputgrp_->name() )
	inputgrp_->refresh();
    else if ( gridgrp_ )
	gridgrp_->refresh();
}


BufferString uiSurfaceMeshMainWin::outputName() const
{
    BufferString nm( outfld_->getObjSel()->getInput() );
    nm.trimBlanks();
    return nm;
}


// The reason is logged by whoever gave it; without a text of the window's
// own only the reason is shown.
bool uiSurfaceMeshMainWin::failed( const char* msg, const uiString& why )
{
    if ( !msg )
	{ uiMSG().error( why ); return false; }
    ErrMsg( msg );
    uiMSG().error( uiString(msg), why );
    return false;
}


bool uiSurfaceMeshMainWin::acceptOK( CallBacker* )
{
    IOPar par;
    if ( (inputgrp_ && !inputgrp_->fillPar(par)) || !gridgrp_->fillPar(par) )
	return false;

    // Written before the run: a failed write does not stop it
    const BufferString setupfnm = settingsFileName();
    if ( !par.write(setupfnm,sSettingsFileType()) )
	ErrMsg( BufferString("uiSurfaceMeshMainWin::acceptOK - cannot write "
			     "the settings: ",par.errMsg()) );

    BufferString method;
    par.get( IOPar::compKey(orvGridder2D::sKeyGridDef(),
			    orvGridder2D::sKeyMethod()), method );
    PtrMan<orvGridder2D> gridder = orvGridder2D::create( method );
    if ( !gridder )
	return failed( "uiSurfaceMeshMainWin::acceptOK - selected "
		       "interpolation method not found." );
    if ( !gridder->usePar(par) )
	return failed( "uiSurfaceMeshMainWin::acceptOK - error in "
		       "interpolation parameters.", gridder->errMsg() );

    const BufferString outnm = outputName();
    if ( outnm.isEmpty() )
    {
	uiMSG().error( tr("Please enter a name for the output horizon") );
	return false;
    }
    // The entry is made only once there is a horizon to store, so a failed
    // or cancelled run leaves none behind
    const IOObjContext& ctxt = EMHorizon3DTranslatorGroup::ioContext();
    PtrMan<IOObj> existing = IOM().getLocal( outnm, ctxt.trgroup_ );
    if ( existing && EM::IOObjInfo(existing.ptr()).isOK() )
    {
	uiString question = tr("Horizon: %1\nalready exists.\n"
			       "Do you wish to overwrite it?");
	question.arg( outnm );
	if ( !uiMSG().askOverwrite(question) )
	    return false;
    }

    uiUserShowWait wait( this, tr("Loading data") );
    auto fail = [&]( const char* msg, const uiString& why )
    { wait.readyNow(); return failed( msg, why ); };
    uiTaskRunner taskr( this, false );
    try
    {
	if ( !gridder->prepareForGridding(&taskr) )
	    return fail( nullptr, gridder->errMsg() );
	if ( !gridder->executeGridding(&taskr) )
	    return fail( "uiSurfaceMeshMainWin::acceptOK - gridding did not "
			 "finish; nothing was stored", gridder->errMsg() );
    }
    catch ( const std::bad_alloc& )
    {
	const BufferString msg = BufferString( "uiSurfaceMeshMainWin::acceptOK"
		" - not enough memory for a grid of " )
		.add( gridder->getTrcKeySampling().totalNr() ).add( " nodes" );
	return fail( msg.buf(), uiString() );
    }

    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 0.f,
					gridder->getTrcKeySampling() );
    if ( !hor )
	return fail( "uiSurfaceMeshMainWin::acceptOK - creation of output "
		     "horizon failed", uiString() );
    if ( !gridder->fillHorizon(*hor) )
	return fail( "uiSurfaceMeshMainWin::acceptOK - error converting grid "
		     "to horizon", gridder->errMsg() );

    PtrMan<IOObj> ioobj = existing ? existing->clone()
				   : IOM().createEntry( ctxt, outnm );
    if ( !ioobj )
	return fail( "uiSurfaceMeshMainWin::acceptOK - saving output horizon "
		     "failed", tr("Cannot make its entry in the data store") );
    hor->setMultiID( ioobj->key() );
    hor->setName( outnm );
    hor->setFullyLoaded( true );
    PtrMan<Executor> saver = hor->saver();
    if ( !saver || !taskr.execute(*saver) )
    {
	const uiString why = saver ? saver->uiMessage() : uiString();
	if ( !why.isEmpty() )
	    ErrMsg( BufferString("uiSurfaceMeshMainWin::acceptOK - ",
				 why.getFullString()) );
	if ( !existing )
	    IOM().removeEntry( ioobj->key() );
	return fail( "uiSurfaceMeshMainWin::acceptOK - saving output horizon "
		     "failed", why );
    }
    wait.readyNow();

    if ( saveButtonChecked() )
    {
	uiODSceneMgr& scenemgr = ODMainWin()->sceneMgr();
	const VisID old = scenemgr.getIDFromName( hor->name() );
	if ( old.isValid() )
	    scenemgr.removeTreeItem( old );
	scenemgr.addEMItem( EM::EMM().getObjectID(hor->multiID()),
			    SceneID::udf() );
	scenemgr.updateTrees();
    }
    return true;
}


// For od_main --screenshot: the window as it opens on the current survey,
// and its gridding page with each algorithm and each grid extent chosen.
static uiBaseObject* griddingPageShot( uiParent* p, bool method, int idx )
{
    auto* win = new uiSurfaceMeshMainWin( p );
    uiGridGrp* grp = win->gridGrp();
    win->tabStack()->setCurrentPage( grp );
    uiGenInput* fld = method ? grp->methodFld() : grp->scopeFld();
    fld->setValue( idx );
    return win;
}

static const bool screenshotadded_ = []
{
    uiScreenshots::add( "surfmesh_window", []( uiParent* p )
    { return static_cast<uiBaseObject*>( new uiSurfaceMeshMainWin(p) ); } );
    for ( int method=0; method<2; method++ )
    {
	const char** nms = method ? orvGridder2D::MethodNames
				  : orvGridder2D::ScopeTypeNames;
	for ( int idx=0; nms[idx]; idx++ )
	{
	    const BufferString shot( "surfmesh_window_",
		    method ? "algorithm_" : "extent_",
		    uiScreenshots::fileNamePart(nms[idx]) );
	    uiScreenshots::add( shot, [method,idx]( uiParent* p )
		{ return griddingPageShot( p, method, idx ); }, false );
	}
    }
    return true;
}();
