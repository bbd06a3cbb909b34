// The gridding window as a user works it in od_main's main window: the
// plug-ins loaded by the plug-in manager, the window opened from its menu,
// filled through the interaction driver, the run stored and shown; the
// stored horizon against what od_batch grid makes from the settings file
// the window wrote, bit for bit; overwrite refused and runs cancelled.
#include "surfmeshuitest.h"
#include "uigridgrp.h"
#include "uiinputgrp.h"
#include "uisurfacemeshmainwin.h"
#include "uisurfacemeshmgr.h"
#include "ui2d3dinterpol.h"
#include "uipolygonparsel.h"
#include "uiseis2dlineselgrp.h"
#include "gridder2d.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiodmain.h"
#include "uipossubsel.h"
#include "uiscreenshots.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "filepath.h"
#include "plugins.h"
#include "polygon.h"
#include "survinfo.h"
#include "runcommand.h"
#include <sys/wait.h>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace SurfMeshTest;

namespace
{
const char* sMenuPath =
	"Processing`Create Horizon Output`Grid 2D-3D Horizon ...";

std::string fileBytes( const char* fnm )
{
    std::ifstream strm( fnm, std::ios::binary );
    std::stringstream ss;
    ss << strm.rdbuf();
    return ss.str();
}

struct Grid
{
    TrcKeySampling	hs_;
    std::vector<float>	z_;
    bool		ok_ = false;
};

Grid loadGrid( const char* nm )
{
    Grid res;
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, ctxt3D().trgroup_ );
    if ( !ioobj ) return res;
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( ioobj->key() );
    const auto* hor = dynamic_cast<const EM::Horizon3D*>( obj.ptr() );
    if ( !hor ) return res;
    res.hs_ = hor->range();
    for ( od_int64 idx=0; idx<res.hs_.totalNr(); idx++ )
	res.z_.push_back( hor->getZ(res.hs_.atIndex(idx)) );
    res.ok_ = true;
    return res;
}

// Same sampling and the same bits at every node.
void expectBitIdentical( const Grid& a, const Grid& b )
{
    ASSERT_TRUE( a.ok_ && b.ok_ );
    ASSERT_EQ( a.hs_, b.hs_ );
    ASSERT_EQ( a.z_.size(), b.z_.size() );
    int nrdiff = 0;
    for ( size_t idx=0; idx<a.z_.size(); idx++ )
	if ( std::memcmp(&a.z_[idx],&b.z_[idx],sizeof(float)) )
	    nrdiff++;
    EXPECT_EQ( nrdiff, 0 );
}

// A stored polygon in grid space (inline, crossline numbers).
ODPolygon<double> gridPolygon( const char* nm )
{
    ODPolygon<double> poly;
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, ctxtPS().trgroup_ );
    RefMan<Pick::Set> ps = new Pick::Set( nm );
    uiString err;
    if ( !ioobj || !PickSetTranslator::retrieve(*ps,ioobj,err) )
	return poly;
    for ( int idx=0; idx<ps->size(); idx++ )
	{ const Coord3 c = ps->get( idx ).pos();
	  poly.add( SI().binID2Coord().transformBackNoSnap(Coord(c.x,c.y)) ); }
    return poly;
}

int runOdBatch( const BufferString& args, std::string& out )
{
    int st = -1;
    out = testutil::runCommand( std::string(ORV_BIN_DIR) + "/od_batch " +
				args.buf(), st );
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
}


class GridWindow : public ::testing::Test
{
protected:

static void SetUpTestSuite()
{
    Synth::DemoSetup su;
    if ( !makeDemo(su,"GridWin",dataroot_,err_) )
	return;
    // As od_main does: the plug-in manager loads them and calls their Init
    for ( const char* nm : { "uiDaxHelp", "uiSurfaceMesh" } )
    {
	const BufferString lib( ORV_LIB_DIR, "/lib", nm );
	if ( !PIM().load(BufferString(lib,".so")) )
	    err_.add( "cannot load " ).add( nm ).add( ": " )
		.add( PIM().findData(nm) ? PIM().findData(nm)->errmsg_.buf()
					 : "" );
    }
}

static void TearDownTestSuite()
{
    if ( !dataroot_.isEmpty() )
	File::removeDir( dataroot_ );
}

void SetUp() override
{
    ASSERT_TRUE( err_.isEmpty() ) << err_.buf();
    BufferString msg;
    ASSERT_TRUE( IOM().setSurvey(dataroot_,"GridWin",msg) ) << msg.buf();
    ASSERT_TRUE( uiSurfaceMeshMgr::instance() );
}

void TearDown() override
{
    drv_.expectAllUsed();
}

// The window, opened from its menu in the main window.
uiSurfaceMeshMainWin* openFromMenu()
{
    if ( !ODMainWin()->menuMgr().triggerAction(sMenuPath) )
	return nullptr;
    uiSurfaceMeshMainWin* win = uiSurfaceMeshMgr::instance()->mainWin();
    return win && !win->isHidden() ? win : nullptr;
}

static MultiID key( const char* nm, const IOObjContext& ctxt )
{ return OrvTest::keyOf( nm, ctxt ); }

// A demo 2D horizon on all its lines, the crop and the fault
// polygons chosen in their selection dialogs, the method, the output.
void fill( uiSurfaceMeshMainWin& win, int method, const char* outnm,
	   int hor2didx=0 )
{
    uiInputGrp* inp = win.inputGrp();
    ASSERT_TRUE( inp );
    inp->hor2DFld()->setChecked( true );
    inp->hor2DFld()->setInput( key(Synth::DemoSurvey::horizon2DName(hor2didx),
				   ctxt2D()) );
    inp->lineSel()->chooseAll( true );
    ASSERT_EQ( inp->lineSel()->nrChosen(), 4 );
    inp->hor3DFld()->setChecked( false );
    inp->contourFld()->setEmpty();

    uiGridGrp* grd = win.gridGrp();
    win.tabStack()->setCurrentPage( grd );
    grd->scopeFld()->setValue( int(orvGridder2D::ConvexHull) );
    grd->methodFld()->setValue( method );
    drv_.queueObjects( TypeSet<MultiID>{key(Synth::DemoSurvey::sKeyOutline(),
					     ctxtPS())}, "Select Polygons" );
    grd->cropPolyFld()->doDlg( nullptr );
    drv_.queueObjects( TypeSet<MultiID>{key(
	Synth::DemoSurvey::sKeyFaultPolygon(),ctxtPS())}, "Select Polygons" );
    grd->faultPolyFld()->doDlg( nullptr );
    win.outputFld()->getObjSel()->setInputText( outnm );
}

static BufferString	dataroot_;
static BufferString	err_;
TestDriver		drv_;
OD::LogRecorder		log_;
};

BufferString GridWindow::dataroot_;
BufferString GridWindow::err_;


TEST_F( GridWindow, EveryMethodMatchesOdBatchOnTheSettingsFile )
{
    const ODPolygon<double> outline =
		gridPolygon( Synth::DemoSurvey::sKeyOutline() );
    const ODPolygon<double> faultpoly =
		gridPolygon( Synth::DemoSurvey::sKeyFaultPolygon() );
    ASSERT_EQ( outline.size(), 4 );
    ASSERT_EQ( faultpoly.size(), 4 );

    for ( int method=0; orvGridder2D::MethodNames[method]; method++ )
    {
	SCOPED_TRACE( orvGridder2D::MethodNames[method] );
	uiSurfaceMeshMainWin* win = openFromMenu();
	ASSERT_TRUE( win );
	// Each method on another of the demo's four 2D horizons
	const BufferString winnm( "Window ", method );
	fill( *win, method, winnm, method );
	win->setSaveButtonChecked( true );
	ASSERT_TRUE( win->pressOK() );
	EXPECT_TRUE( win->isHidden() );
	EXPECT_EQ( win->uiResult(), 1 );

	// Stored and shown
	PtrMan<IOObj> ioobj = IOM().getLocal( winnm, ctxt3D().trgroup_ );
	ASSERT_TRUE( ioobj );
	EXPECT_TRUE( EM::IOObjInfo(ioobj.ptr()).isOK() );
	const VisID shown = ODMainWin()->sceneMgr().getIDFromName( winnm );
	EXPECT_TRUE( shown.isValid() );

	// od_batch on the very file the window wrote
	const BufferString parfnm = uiSurfaceMeshMainWin::settingsFileName();
	const BufferString batchnm( "Batch ", method );
	std::string out;
	const int rc = runOdBatch( BufferString("grid '",parfnm,"' --output '")
		.add(batchnm).add("' --survey '").add(dataroot_)
		.add("' GridWin"), out );
	ASSERT_EQ( rc, 0 ) << out;
	// The other process changed the store: read it afresh
	BufferString msg;
	ASSERT_TRUE( IOM().setSurvey(dataroot_,"GridWin",msg) ) << msg.buf();

	const Grid wingrid = loadGrid( winnm );
	const Grid batchgrid = loadGrid( batchnm );
	expectBitIdentical( wingrid, batchgrid );

	// The polygons chosen took part: nothing outside the crop polygon or
	// inside the fault polygon, and most of the rest defined
	int nrdef = 0, nrin = 0;
	for ( od_int64 idx=0; idx<wingrid.hs_.totalNr(); idx++ )
	{
	    const BinID b = wingrid.hs_.atIndex( idx );
	    const Geom::Point2D<double> p( b.inl(), b.crl() );
	    const bool def = !mIsUdf(wingrid.z_[idx]);
	    nrdef += def;
	    if ( !outline.isInside(p,true,1e-6) ||
		 faultpoly.isInside(p,false,1e-6) )
		EXPECT_FALSE( def ) << b.inl() << "/" << b.crl();
	    else
		nrin++;
	}
	EXPECT_GT( nrin, 100 );
	if ( method == 3 )	// nearest neighbour: only nodes near samples
	    EXPECT_GT( nrdef, 20 );
	else
	    EXPECT_GT( nrdef, nrin * 9 / 10 );
    }

    // The file holds the run's two blocks, nothing else
    IOPar stored;
    ASSERT_TRUE( stored.read(uiSurfaceMeshMainWin::settingsFileName(),
			     "surfmesh",true) );
    for ( int idx=0; idx<stored.size(); idx++ )
	EXPECT_TRUE( stored.getKey(idx).startsWith("Input.") ||
		     stored.getKey(idx).startsWith("GridDef.") )
	    << stored.getKey(idx).buf();
    EXPECT_EQ( val(stored,"GridDef","Method"), "Nearest Neighbour" );
    EXPECT_EQ( val(stored,"Input","2DLineIDNr"), "4" );
}


// Answering "no" to the overwrite question leaves the stored horizon byte
// for byte; the settings file already holds the new run; "yes" replaces it
// under the same entry.
TEST_F( GridWindow, OverwriteAnsweredNoKeepsTheHorizon )
{
    uiSurfaceMeshMainWin* win = openFromMenu();
    ASSERT_TRUE( win );
    fill( *win, 3, "Kept" );
    win->setSaveButtonChecked( true );
    ASSERT_TRUE( win->pressOK() );
    uiODSceneMgr& scenemgr = ODMainWin()->sceneMgr();
    const VisID firstshown = scenemgr.getIDFromName( "Kept" );
    EXPECT_TRUE( firstshown.isValid() );
    PtrMan<IOObj> ioobj = IOM().getLocal( "Kept", ctxt3D().trgroup_ );
    ASSERT_TRUE( ioobj );
    const BufferString horfnm = ioobj->mainFileName();
    const std::string before = fileBytes( horfnm );
    ASSERT_FALSE( before.empty() );

    win = openFromMenu();
    ASSERT_TRUE( win );
    // A fresh window, restored from the settings file
    EXPECT_EQ( win->gridGrp()->methodIndex(), 3 );
    EXPECT_EQ( win->gridGrp()->cropPolyFld()->selPolygonIDs().size(), 1 );
    win->gridGrp()->methodFld()->setValue( 2 );
    win->outputFld()->getObjSel()->setInputText( "Kept" );
    drv_.answer( 0, "already exists" );
    EXPECT_FALSE( win->pressOK() );
    EXPECT_FALSE( win->isHidden() );
    const auto* q = drv_.findRecord( "question", "already exists" );
    ASSERT_TRUE( q );
    EXPECT_EQ( q->text_, "Horizon: Kept\nalready exists.\n"
			 "Do you wish to overwrite it?" );
    EXPECT_EQ( fileBytes(horfnm), before );
    IOPar stored;
    ASSERT_TRUE( stored.read(uiSurfaceMeshMainWin::settingsFileName(),
			     "surfmesh",true) );
    EXPECT_EQ( val(stored,"GridDef","Method"), "Inverse Distance Weighted" );

    // Shown again: the old tree item replaced by the new horizon
    win->setSaveButtonChecked( true );
    drv_.answer( 1, "already exists" );
    EXPECT_TRUE( win->pressOK() );
    EXPECT_NE( fileBytes(horfnm), before );
    const VisID nowshown = scenemgr.getIDFromName( "Kept" );
    EXPECT_TRUE( nowshown.isValid() );
    EXPECT_NE( nowshown, firstshown );
    int nritems = 0;
    for ( int idx=0; idx<scenemgr.nrItems(); idx++ )
	nritems += scenemgr.item(idx).name_ == "Kept";
    EXPECT_EQ( nritems, 1 );
    PtrMan<IOObj> after = IOM().getLocal( "Kept", ctxt3D().trgroup_ );
    ASSERT_TRUE( after );
    EXPECT_EQ( after->key(), ioobj->key() );
    ObjectSet<IOObj> all;
    IOM().getEntries( ctxt3D(), all );
    int nrkept = 0;
    for ( const IOObj* o : all ) nrkept += o->name() == "Kept";
    deepErase( all );
    EXPECT_EQ( nrkept, 1 );
}


// A run cancelled in the task runner (while masking, in the interpolation,
// or as the horizon is saved) stores nothing, keeps the window open and
// says why.
TEST_F( GridWindow, CancelledRunStoresNothing )
{
    const char* notstored = "uiSurfaceMeshMainWin::acceptOK - gridding did "
			    "not finish; nothing was stored";
    const struct { const char* outnm; int method; const char* task;
		   int nrdone; const char* shown; } cases[] =
    { { "Cancelled mask", 1, "Mask grid", 5,
	"orvGridder2D::prepareForGridding - masking the grid was stopped" },
      { "Cancelled thin-plate", 0, "Refine grid", 5, notstored },
      { "Cancelled inverse distance", 2, "IDW interpolation", 5, notstored },
      { "Cancelled save", 3, "Saving", 0,
	"uiSurfaceMeshMainWin::acceptOK - saving output horizon failed" } };
    for ( const auto& c : cases )
    {
	SCOPED_TRACE( c.outnm );
	uiSurfaceMeshMainWin* win = openFromMenu();
	ASSERT_TRUE( win );
	fill( *win, c.method, c.outnm );
	drv_.clear();
	drv_.cancelTaskAfter( c.nrdone, c.task );
	log_.clear();
	EXPECT_FALSE( win->pressOK() );
	EXPECT_FALSE( win->isHidden() );
	const auto* task = drv_.findRecord( "task", c.task );
	ASSERT_TRUE( task );
	EXPECT_EQ( task->answer_, "cancelled" );
	// Shown as well as logged
	ASSERT_EQ( drv_.nrRecords("error"), 1 );
	EXPECT_EQ( drv_.findRecord("error")->text_, c.shown );
	EXPECT_TRUE( log_.hasError(c.shown) );
	PtrMan<IOObj> ioobj = IOM().getLocal( c.outnm, ctxt3D().trgroup_ );
	EXPECT_FALSE( ioobj );
	EXPECT_FALSE( ODMainWin()->sceneMgr().getIDFromName(c.outnm).isValid() );
    }
}


// Runs the gridder refuses: shown as well as logged, nothing stored, the
// window open.
TEST_F( GridWindow, RefusedRunsAreShownAndStoreNothing )
{
    const struct { const char* outnm; const char* shown; const char* why; }
    cases[] =
    { { "No samples", nullptr, "orvGridder2D::loadData - no input samples" },
      { "Too many points",
	"uiSurfaceMeshMainWin::acceptOK - gridding did not finish; nothing "
	"was stored", "maximum points per sector above 64" } };
    for ( int icase=0; icase<2; icase++ )
    {
	const auto& c = cases[icase];
	SCOPED_TRACE( c.outnm );
	uiSurfaceMeshMainWin* win = openFromMenu();
	ASSERT_TRUE( win );
	fill( *win, 0, c.outnm );
	if ( icase == 0 )	// the 2D box on, no line chosen
	    win->inputGrp()->lineSel()->chooseAll( false );
	else
	    dynamic_cast<uiLTPS*>( win->gridGrp()->methodGrp(0) )
		->maxPointsFld()->setValue( 65 );
	drv_.clear();
	log_.clear();
	EXPECT_FALSE( win->pressOK() );
	EXPECT_FALSE( win->isHidden() );
	ASSERT_EQ( drv_.nrRecords("error"), 1 );
	const auto* err = drv_.findRecord( "error" );
	const BufferString shown( err->text_, " ", err->extras_.cat(" ") );
	EXPECT_TRUE( shown.contains(c.why) ) << shown.buf();
	if ( c.shown )
	    { EXPECT_EQ( err->text_, c.shown ); }
	EXPECT_TRUE( log_.hasError(c.why) );
	PtrMan<IOObj> ioobj = IOM().getLocal( c.outnm, ctxt3D().trgroup_ );
	EXPECT_FALSE( ioobj );
    }
}


TEST_F( GridWindow, HelpShowsTheGriddingPage )
{
    uiSurfaceMeshMainWin* win = openFromMenu();
    ASSERT_TRUE( win );
    win->showHelp();
    const auto* help = drv_.findRecord( "help" );
    ASSERT_TRUE( help );
    EXPECT_EQ( help->caption_, "dax" );
    EXPECT_EQ( help->text_, "surfmesh" );
    ASSERT_EQ( help->extras_.size(), 1 );
    EXPECT_TRUE( help->extras_.get(0).contains("surfmesh") );
    win->close();
}


// Both tabs and each method's group with demo data chosen, as PNGs below
// the build tree.
TEST_F( GridWindow, Screenshots )
{
    uiSurfaceMeshMainWin* win = openFromMenu();
    ASSERT_TRUE( win );
    fill( *win, 0, "Gridded horizon" );
    uiInputGrp* inp = win->inputGrp();
    inp->hor3DFld()->setChecked( true );
    inp->hor3DFld()->setInput( key(Synth::DemoSurvey::horizonName(1),ctxt3D()) );
    inp->contourFld()->setSelectedPolygons( TypeSet<MultiID>{
		key(Synth::DemoSurvey::sKeyContour(),ctxtPS())} );
    win->setSaveButtonChecked( true );

    const BufferString outdir = FilePath( ORV_BINARY_DIR, "screenshots" ).fullPath();
    File::createDir( outdir );
    auto shoot = [&]( const char* nm )
    {
	const BufferString fnm = FilePath( outdir.buf(),
				BufferString(nm,".png").buf() ).fullPath();
	File::remove( fnm );
	EXPECT_TRUE( uiScreenshots::grab(*win,fnm) ) << nm;
	EXPECT_TRUE( File::exists(fnm) ) << fnm.buf();
    };
    win->tabStack()->setCurrentPage( inp );
    shoot( "surfmesh_input_tab" );
    win->tabStack()->setCurrentPage( win->gridGrp() );
    const char* shots[] = { "surfmesh_grid_ltps", "surfmesh_grid_mba",
			    "surfmesh_grid_idw", "surfmesh_grid_nearest" };
    for ( int method=0; method<4; method++ )
    {
	win->gridGrp()->methodFld()->setValue( method );
	shoot( shots[method] );
    }
    win->gridGrp()->scopeFld()->setValue( int(orvGridder2D::Horizon) );
    win->gridGrp()->scopeHorFld()->setInput(
		key(Synth::DemoSurvey::horizonName(0),ctxt3D()) );
    shoot( "surfmesh_grid_scope_horizon" );
    win->close();
}
