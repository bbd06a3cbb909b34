// The uiGisOutput plug-in as a user meets it: loaded by the plug-in manager
// into the main window, "Geopackage Export" and "Geotiff Export" chosen from
// the Export menu, the dialogs filled and accepted. The files are read with
// GDAL's tools and compared with what od_batch export writes.

#include "uigeotiffexportmainwin.h"
#include "uigisoutputgrps.h"
#include "uigisoutputmainwin.h"

#include "gistestutil.h"
#include "uitesthelp.h"

#include "uibutton.h"
#include "uifileinput.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uilistbox.h"
#include "uiodmain.h"
#include "uipossubsel.h"
#include "uiscreenshots.h"
#include "uiseis2dlineselgrp.h"

#include "crs.h"
#include "demosurvey.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "emmanager.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "plugins.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include "survinfo.h"
#include "task.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

using namespace GisTest;
namespace fs = GpkgTest::fs;

// Drives the GIS export plug-in through the main window's Export menu, then compares the files it
// writes with the stored survey data and with od_batch output. GisSurvey builds one small demo
// survey per suite and makes it current before each test; GisExportWin adds the loaded plug-in and
// opens the two dialogs. A TestDriver answers message boxes and records them, so it is made before
// the action it watches. The dialogs outlive a press of OK or Cancel, so choices carry over within
// a test. The GisLibLocation tests load the plug-in in a child process, because Init settles the
// library location once per process.
extern "C" const char* InituiGisOutputPlugin();

namespace
{

// Menu path as triggerAction takes it, the levels separated by backquotes. The last level is also
// the exact entry text that nrExportEntries counts.
const char* sGpkgMenu = "Survey`Export`Geopackage Export";
const char* sTiffMenu = "Survey`Export`Geotiff Export";
// Holds a single quote, double quotes, a semicolon and a space, so both the table name in the file
// and the shell command for od_batch depend on correct quoting. It must stay free of '|', the
// separator that layerCount splits on.
const char* sLayer = "it's \"H1\"; zvals";
const char* sPluginLib = ORV_LIB_DIR "/libuiGisOutput.so";


// Small enough to read back node by node: inlines 100 to 140 in steps of 2 give 21 lines,
// crosslines 300 to 340 in steps of 1 give 41 traces, so 861 positions.
Synth::DemoSetup smallDemo()
{
    Synth::DemoSetup su;
    su.inlrg_ = StepInterval<int>( 100, 140, 2 );
    su.crlrg_ = StepInterval<int>( 300, 340, 1 );
    su.binsize_ = 50.;
    return su;
}


// Skips hidden windows, because a dialog that was accepted or cancelled still exists under the
// main window. Null means that none is on screen, which is how the tests see that a menu choice
// was refused.
template <class T>
T* shownWindow()
{
    ObjectSet<T> wins;
    findAllOfType<T>( ODMainWin(), wins );
    for ( T* win : wins )
	if ( !win->isHidden() )
	    return win;
    return nullptr;
}


// Counts hidden windows too, unlike shownWindow. Zero therefore proves that the dialogs were
// deleted and not merely closed.
template <class T>
int nrWindows()
{
    ObjectSet<T> wins;
    findAllOfType<T>( ODMainWin(), wins );
    return wins.size();
}


// Compares the whole entry text, so a count of 1 rules out both a missing entry and one added
// twice.
int nrExportEntries( const char* txt )
{
    const BufferStringSet txts =
	ODMainWin()->menuMgr().getBaseMnu( uiODApplMgr::Exp )->actionTexts();
    return int( std::count(txts.begin(),txts.end(),BufferString(txt)) );
}


// The object from getLocal is owned here and deleted on return, so the key is handed back by
// value. An unknown name gives the undefined key; the callers pass that on unchecked, so a
// misspelt name shows up later as a horizon that is not set.
MultiID keyOf( const IOObjContext& ctxt, const char* nm )
{
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, ctxt.trgroup_ );
    return ioobj ? ioobj->key() : MultiID::udf();
}


//! The lines of GDAL's reading of the file, sorted: the same features in
//! any order give the same list
std::vector<std::string> sortedDump( const std::string& fnm, int& rc )
{
    // rc comes from the script's exit. Test it before using the lines, since two failed dumps
    // could compare as equal.
    std::vector<std::string> lines = oracle( "gis_gpkg_dump.py", fnm, rc );
    std::sort( lines.begin(), lines.end() );
    return lines;
}


// Reads the fourth field of the layer's line: "layer|wells|x|4" splits into layer, wells, x and 4,
// giving 4. A layer that is absent gives -1, which keeps it apart from a layer present with 0
// features.
int layerCount( const std::vector<std::string>& dump, const char* layer )
{
    // The closing separator makes the name match as a whole; without it a layer would also match a
    // longer name that starts the same way.
    const std::string prefix = std::string( "layer|" ) + layer + "|";
    for ( const auto& line : dump )
	if ( line.compare(0,prefix.size(),prefix) == 0 )
	    return std::stoi( split(line,'|')[3] );
    return -1;
}


// Looks in the folder itself and not in its subfolders. The folder must exist, as
// directory_iterator throws otherwise.
std::vector<std::string> gpkgFiles( const char* dir )
{
    std::vector<std::string> res;
    for ( const auto& ent : fs::directory_iterator(dir) )
	if ( ent.path().extension() == ".gpkg" )
	    res.push_back( ent.path().filename().string() );
    return res;
}


//! Chooses everything of every page, the horizon layer with both horizons
void chooseEverything( uiGisOutputMainWin& dlg )
{
    dlg.surveyGrp()->exportFld()->setValue( true );
    // The check boxes here are clicked, not set, so the result depends on their state beforehand.
    // Call this once, on a dialog that has just been made; a second call could switch them back.
    dlg.lines2DGrp()->stationsFld()->click();
    dlg.lines2DGrp()->lineSel()->chooseAll( true );
    dlg.randomLinesGrp()->selGrp()->chooseAll( true );
    uiWellsGrp* wells = dlg.wellsGrp();
    wells->selGrp()->chooseAll( true );
    wells->tracksFld()->click();
    wells->markersFld()->click();
    dlg.polyLinesGrp()->selGrp()->chooseAll( true );

    uiHorizonGrp* hor = dlg.horizonGrp();
    dlg.tabStack()->setCurrentPage( hor );
    hor->layerFld()->setText( sLayer );
    hor->hor2DFld()->setChecked( true );
    // The horizon goes in before chooseAll is called on its lines, because the choice can only
    // cover lines that are listed at that moment.
    hor->hor2DFld()->setInput( keyOf(EMHorizon2DTranslatorGroup::ioContext(),
			       Synth::DemoSurvey::horizon2DName(0)) );
    hor->lineSel()->chooseAll( true );
    hor->hor3DFld()->setChecked( true );
    hor->hor3DFld()->setInput( keyOf(EMHorizon3DTranslatorGroup::ioContext(),
			       Synth::DemoSurvey::horizonName(0)) );
}


//! The small demo survey, current in every test
struct GisSurvey : ::testing::Test
{
    static void SetUpTestSuite()
    {
	SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
	// Must be set before the plug-in loads: Init looks for the extension library then and keeps
	// the outcome for the rest of the process.
	OD::Dirs().libplfdir_ = ORV_LIB_DIR;
	root_ = new BufferString( File::makeTempDir("gisexportwin") );
	Synth::DemoSurvey demo( smallDemo() );
	// A failed build is remembered here and reported by SetUp, so the tests stop with the
	// builder's message instead of running on a half-made survey.
	if ( !demo.build(root_->buf(),"Demo") )
	    setuperr_ = new BufferString( demo.errMsg() );
    }
    static void TearDownTestSuite()
    {
	// The windows go first, while the survey folder they work on still exists.
	deleteODMainWin();
	if ( root_ )
	    File::removeDir( root_->buf() );
	delete root_; delete setuperr_;
	// Back to null so that a following suite in the same process starts clean and does not see a
	// stale error or a deleted path.
	root_ = nullptr; setuperr_ = nullptr;
    }

    void SetUp() override
    {
	// The pointer itself is the flag: null means the build succeeded. The message is only
	// evaluated when the assertion fails, so the null case is never dereferenced.
	ASSERT_FALSE( setuperr_ ) << setuperr_->buf();
	// A fresh survey change: no window left from an earlier test
	BufferString err;
	ASSERT_TRUE( IOM().setSurvey(root_->buf(),"Demo",err) ) << err;
	// Comes after setSurvey, because the data folder is that of the current survey.
	miscdir_ = FilePath( GetDataDir().buf(), "Misc" ).fullPath();
    }

    static BufferString*	root_;
    static BufferString*	setuperr_;
    BufferString		miscdir_;
};

BufferString* GisSurvey::root_ = nullptr;
BufferString* GisSurvey::setuperr_ = nullptr;


//! The plug-in loaded as od_main loads it, its extension in the build's
//! library folder
struct GisExportWin : GisSurvey
{
    static void SetUpTestSuite()
    {
	GisSurvey::SetUpTestSuite();
	// Called for its effect, the result is dropped: the main window and its menus have to exist
	// before the plug-in's Init adds entries to them.
	ODMainWin();
	PIM().load( ORV_LIB_DIR "/libuiDaxHelp.so" );	// the help pages
	PIM().load( sPluginLib );
    }

    // Null covers two outcomes, an entry that could not be triggered and a choice that left no
    // window on screen. The window is not the caller's to delete, and a menu rebuild or a survey
    // change deletes it, so don't keep the pointer across either.
    uiGisOutputMainWin* openGeopackageDlg()
    {
	if ( !ODMainWin()->menuMgr().triggerAction(sGpkgMenu) )
	    return nullptr;
	return shownWindow<uiGisOutputMainWin>();
    }
    uiGeotiffExportMainWin* openGeotiffDlg()
    {
	if ( !ODMainWin()->menuMgr().triggerAction(sTiffMenu) )
	    return nullptr;
	return shownWindow<uiGeotiffExportMainWin>();
    }

    // Works on a copy of the current survey info and then installs that copy, so ranges and name
    // stay as they were. Null is allowed and stands for a survey without a CRS.
    static void setCRS( const Coords::CoordSystem* crs )
    {
	SurveyInfo si( SI() );
	si.setCoordSystem( crs );
	Survey::setCurrentInfo( si );
    }
};

//! The plug-in is loaded by each test, in a fresh process
using GisLibLocation = GisSurvey;

} // namespace


TEST_F( GisExportWin, PluginLoadedWithEntriesOnce )
{
    const PluginManager::Data* d = PIM().findData( "uiGisOutput" );
    ASSERT_TRUE( d );
    // The extension sits in the build's library folder
    EXPECT_TRUE( d->inited_ ) << d->errmsg_;
    // Loading alone must have added both entries, before any rebuild of the menu takes place.
    EXPECT_EQ( nrExportEntries("Geopackage Export"), 1 );
    EXPECT_EQ( nrExportEntries("Geotiff Export"), 1 );

    // A second Init adds nothing; a rebuild puts both back once and deletes
    // the open windows
    EXPECT_EQ( InituiGisOutputPlugin(), nullptr );
    // Made before the dialogs open, so that the help request further down is recorded instead of
    // being acted on.
    TestDriver drv;
    ASSERT_TRUE( openGeopackageDlg() );
    ASSERT_TRUE( openGeotiffDlg() );
    // Rebuilding the menus deletes both dialogs opened above, so their pointers are not kept; the
    // window counts below confirm it.
    ODMainWin()->menuMgr().updateMenus();
    EXPECT_EQ( nrExportEntries("Geopackage Export"), 1 );
    EXPECT_EQ( nrExportEntries("Geotiff Export"), 1 );
    EXPECT_EQ( nrWindows<uiGisOutputMainWin>(), 0 );
    EXPECT_EQ( nrWindows<uiGeotiffExportMainWin>(), 0 );

    // Shown again and raised, not made twice
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    dlg->pressCancel();
    // Same pointer after Cancel: the window was only hidden, and the menu entry brings it back
    // with its choices. The count of 1 then shows that no second one was made beside it.
    EXPECT_EQ( openGeopackageDlg(), dlg );
    EXPECT_EQ( nrWindows<uiGisOutputMainWin>(), 1 );
    EXPECT_EQ( dlg->caption().text(), "Geopackage Export" );
    EXPECT_EQ( dlg->okText().text(), "Export" );
    dlg->showHelp();
    const auto* help = drv.findRecord( "help" );
    ASSERT_TRUE( help );
    EXPECT_EQ( help->caption_, "dax" );
    EXPECT_EQ( help->text_, "geopkg" );
    ASSERT_EQ( help->extras_.size(), 1 );
    EXPECT_TRUE( help->extras_.get(0).endsWith("geopkg/") )
	<< help->extras_.get(0);
}


TEST_F( GisExportWin, EveryPageChosenEqualsBatchExport )
{
    TestDriver drv;
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    const char* pages[] = { "Survey", "2D Lines", "Random Lines", "Wells",
			    "Polylines", "Horizon" };
    ASSERT_EQ( dlg->tabStack()->size(), 6 );
    for ( int idx=0; idx<6; idx++ )
	EXPECT_EQ( dlg->tabStack()->tabLabel(idx).text(), pages[idx] );

    chooseEverything( *dlg );
    // The area came from the chosen 3D horizon
    const EM::IOObjInfo info( dlg->horizonGrp()->hor3DFld()->key(true) );
    // Read before anything else touches the selection: choosing the horizon must have set the area
    // to the horizon's own ranges. The batch run exports whole horizons, so the file comparison
    // below relies on this.
    const TrcKeySampling area = dlg->horizonGrp()->subSel()->envelope().hsamp_;
    EXPECT_EQ( area.lineRange(), info.getInlRange() );
    EXPECT_EQ( area.trcRange(), info.getCrlRange() );

    // Through the browse button, as a user picks the file
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "dialog.gpkg" );
    // Queued before doSelect, which opens the file dialog and takes its answer from the queue.
    drv.queueFile( fnm.c_str() );
    dlg->outputFld()->doSelect( nullptr );
    const auto* filerec = drv.findRecord( "file" );
    ASSERT_TRUE( filerec );
    EXPECT_TRUE( filerec->extras_.isPresent("filter=*.gpkg") );
    EXPECT_TRUE( filerec->extras_.isPresent(
			BufferString("dir=",miscdir_).buf()) );
    EXPECT_TRUE( filerec->extras_.isPresent("forread=no") );
    EXPECT_TRUE( filerec->extras_.isPresent("ext=gpkg") );

    // Starts after the dialog has been filled, so the errors it holds can only come from the
    // export.
    OD::LogRecorder log;
    ASSERT_TRUE( dlg->pressOK() );
    EXPECT_TRUE( dlg->isHidden() );
    EXPECT_TRUE( log.errors().empty() ) << log.errors().front();
    EXPECT_EQ( drv.nrRecords("warning"), 0 );
    EXPECT_EQ( drv.nrRecords("error"), 0 );
    EXPECT_EQ( dlg->caption().text(), "Geopackage Export" );

    std::string out;
    EXPECT_EQ( GpkgTest::validate(fnm,out), 0 ) << out;

    // The same choices from od_batch: every object, the whole horizons
    const std::string batchfnm = dir.file( "batch.gpkg" );
    const std::string cmd = shellQuote( ORV_BIN_DIR "/od_batch" )
	+ " export --dataroot " + shellQuote(root_->buf())
	+ " --survey Demo --gpkg " + shellQuote(batchfnm)
	+ " --layer " + shellQuote(sLayer)
	+ " --horizon " + shellQuote(Synth::DemoSurvey::horizonName(0).buf())
	+ " --horizon2d "
	+ shellQuote(Synth::DemoSurvey::horizon2DName(0).buf());
    ASSERT_EQ( run(cmd,out), 0 ) << out;

    int rc = 0;
    const auto fromdlg = sortedDump( fnm, rc );
    ASSERT_EQ( rc, 0 );
    const auto frombatch = sortedDump( batchfnm, rc );
    ASSERT_EQ( rc, 0 );
    // Compares the sorted text of the features and not the bytes, so the order in which the two
    // programs write rows does not matter.
    EXPECT_EQ( fromdlg, frombatch );
    // Equality alone would also hold if both files lacked the same layer. Requiring at least one
    // feature in each closes that gap.
    for ( const char* layer : { "survey", "lines2d", "stations2d",
	    "random_lines", "wells", "well_tracks", "well_markers",
	    "polylines", "polygons", sLayer } )
	EXPECT_GT( layerCount(fromdlg,layer), 0 ) << layer;
}


// Exports the same wells twice into one file, the second time with the survey outline off. The
// outline must survive from the first run while the wells double.
TEST_F( GisExportWin, AppendAddsAndKeeps )
{
    TestDriver drv;
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "append.gpkg" );
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    dlg->wellsGrp()->selGrp()->chooseAll( true );
    dlg->outputFld()->setFileName( fnm.c_str() );
    ASSERT_TRUE( dlg->pressOK() );

    // The same window again, with its choices: survey off, append on
    ASSERT_EQ( openGeopackageDlg(), dlg );
    dlg->surveyGrp()->exportFld()->setValue( false );
    dlg->appendFld()->click();
    ASSERT_TRUE( dlg->pressOK() );
    // Appending to a file that exists asks nothing; the overwrite question belongs to replacing
    // it.
    EXPECT_EQ( drv.nrRecords("question"), 0 );

    int rc = 0;
    const auto dump = sortedDump( fnm, rc );
    ASSERT_EQ( rc, 0 );
    // Had the second run replaced the file, the outline layer would be gone and this would be -1.
    EXPECT_EQ( layerCount(dump,"survey"), 1 );
    // Four rows are the two wells of each run: appending adds rows and does not merge equal ones.
    EXPECT_EQ( layerCount(dump,"wells"), 4 );
    std::string out;
    EXPECT_EQ( GpkgTest::validate(fnm,out), 0 ) << out;
}


TEST_F( GisExportWin, ExistingFileAskedFirst )
{
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "earlier.gpkg" );
    {
	// The first export has a driver of its own, so the records looked up later belong to the
	// second export alone.
	TestDriver drv;
	uiGisOutputMainWin* dlg = openGeopackageDlg();
	ASSERT_TRUE( dlg );
	dlg->wellsGrp()->selGrp()->chooseAll( true );
	dlg->outputFld()->setFileName( fnm.c_str() );
	ASSERT_TRUE( dlg->pressOK() );
    }
    const std::string before = GpkgTest::readBytes( fnm );
    ASSERT_FALSE( before.empty() );

    TestDriver drv;
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    // The window remembers the wells from the first export. With them off, the replaced file holds
    // the survey outline only, which tells it apart from the earlier one.
    dlg->wellsGrp()->selGrp()->chooseAll( false );
    // 0 declines the question and 1, further down, agrees. Declining must leave the dialog open
    // and the file the same to the byte.
    drv.answer( 0, "exists" );
    EXPECT_FALSE( dlg->pressOK() );
    EXPECT_FALSE( dlg->isHidden() );
    EXPECT_EQ( GpkgTest::readBytes(fnm), before );
    const auto* q = drv.findRecord( "question", "exists" );
    ASSERT_TRUE( q );
    EXPECT_EQ( q->caption_, "askOverwrite" );

    drv.answer( 1, "exists" );
    ASSERT_TRUE( dlg->pressOK() );
    int rc = 0;
    const auto dump = sortedDump( fnm, rc );
    ASSERT_EQ( rc, 0 );
    EXPECT_EQ( layerCount(dump,"wells"), -1 );	// replaced: the survey only
    EXPECT_EQ( layerCount(dump,"survey"), 1 );
    // Fails if a queued answer was left over, so it confirms that the question was put both times.
    drv.expectAllUsed();
}


TEST_F( GisExportWin, UnusableOutputKeepsTheDialog )
{
    GpkgTest::ScratchDir dir;
    const std::string text = dir.file( "notes.gpkg" );
    GpkgTest::writeBytes( text, "not a GeoPackage\n" );
    const std::string folder = dir.file( "folder.gpkg" );
    fs::create_directories( folder );

    struct Case { const char* name; std::string fnm; bool append;
		  const char* msg; };
    const Case cases[] = {
	{ "a folder", folder, false, "is not a regular file" },
	{ "a folder to append to", folder, true, "is not a regular file" },
	{ "append to a text file", text, true,
	  "Cannot write the GeoPackage: GeopackageWriter::open failed" },
	{ "append to nothing", dir.file("none.gpkg"), true,
	  "Cannot write the GeoPackage: GeopackageWriter::open failed" } };
    // A refused export leaves the dialog open, so each round works on the same window with the
    // state of the round before.
    for ( const Case& tc : cases )
    {
	// A new driver each round, so that the count of one error applies to this case and not to the
	// sum so far.
	TestDriver drv;
	uiGisOutputMainWin* dlg = openGeopackageDlg();
	ASSERT_TRUE( dlg ) << tc.name;
	dlg->outputFld()->setFileName( tc.fnm.c_str() );
	// Click only when the state differs, as the box keeps its value between rounds: off for the
	// first case, clicked on for the second, then left alone for the last two.
	if ( dlg->appendFld()->isChecked() != tc.append )
	    dlg->appendFld()->click();
	EXPECT_FALSE( dlg->pressOK() ) << tc.name;
	EXPECT_FALSE( dlg->isHidden() ) << tc.name;
	const auto* err = drv.findRecord( "error", tc.msg );
	EXPECT_TRUE( err ) << tc.name;
	EXPECT_EQ( drv.nrRecords("error"), 1 ) << tc.name;
    }
    // None of the refusals may have touched the disk: the text is intact, the folder is still
    // empty and the missing file was not created by the append.
    EXPECT_EQ( GpkgTest::readBytes(text), "not a GeoPackage\n" );
    EXPECT_TRUE( fs::is_directory(folder) && fs::is_empty(folder) );
    EXPECT_FALSE( File::exists(dir.file("none.gpkg").c_str()) );
}


// Takes away one obstacle at a time: no file name, then no 2D lines, then no layer name. Each
// press of OK must stop at the first one left and show a single error, hence three in all at the
// end.
TEST_F( GisExportWin, InputChecksKeepTheDialog )
{
    TestDriver drv;
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    EXPECT_FALSE( dlg->pressOK() );
    EXPECT_TRUE( drv.findRecord("error","Please specify an output file") );

    GpkgTest::ScratchDir dir;
    dlg->outputFld()->setFileName( dir.file("checks.gpkg").c_str() );
    uiHorizonGrp* hor = dlg->horizonGrp();
    hor->hor2DFld()->setChecked( true );
    hor->hor2DFld()->setInput( keyOf(EMHorizon2DTranslatorGroup::ioContext(),
			       Synth::DemoSurvey::horizon2DName(0)) );
    // Moves away from the Horizon page first, so that finding it current after the refusal shows
    // that the dialog went there by itself.
    dlg->tabStack()->setCurrentPage( dlg->wellsGrp() );
    EXPECT_FALSE( dlg->pressOK() );
    EXPECT_TRUE( drv.findRecord("error",
			"Please select the 2D line(s) to export") );
    EXPECT_EQ( dlg->tabStack()->currentPageName(), "Horizon" );

    // Switching pages keeps the lines chosen from the horizon
    ASSERT_GE( hor->lineSel()->lineNames().size(), 2 );
    BufferStringSet two;
    two.add( hor->lineSel()->lineNames().get(0) )
       .add( hor->lineSel()->lineNames().get(1) );
    hor->lineSel()->setChosen( two );
    dlg->tabStack()->setCurrentPage( dlg->surveyGrp() );
    dlg->tabStack()->setCurrentPage( hor );
    BufferStringSet chosen;
    hor->lineSel()->getChosen( chosen );
    EXPECT_EQ( chosen, two );

    dlg->tabStack()->setCurrentPage( dlg->surveyGrp() );
    EXPECT_FALSE( dlg->pressOK() );
    EXPECT_TRUE( drv.findRecord("error",
		 "Please specify an output layer name for the horizon") );
    EXPECT_EQ( dlg->tabStack()->currentPageName(), "Horizon" );
    // One error per refused press, none repeated.
    EXPECT_EQ( drv.nrRecords("error"), 3 );
    EXPECT_FALSE( File::exists(dir.file("checks.gpkg").c_str()) );
}


TEST_F( GisExportWin, FailedStepShowsOneWarning )
{
    GpkgTest::ScratchDir dir;
    const std::string fnm = dir.file( "markers.gpkg" );
    TestDriver drv;
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    dlg->surveyGrp()->exportFld()->setValue( false );
    dlg->wellsGrp()->selGrp()->chooseAll( true );
    // Writes the marker table with metre columns; the append below depends on that table being
    // there.
    dlg->wellsGrp()->markersFld()->click();
    dlg->outputFld()->setFileName( fnm.c_str() );
    ASSERT_TRUE( dlg->pressOK() );
    EXPECT_EQ( drv.nrRecords("warning"), 0 );

    // Feet columns do not fit the metre table of the file
    ASSERT_EQ( openGeopackageDlg(), dlg );
    dlg->appendFld()->click();
    dlg->wellsGrp()->feetFld()->click();
    OD::LogRecorder log;
    // A step that fails halfway still counts as accepted: OK returns true and the user gets one
    // warning, with the details in the log. That differs from an output that cannot be opened,
    // which keeps the dialog.
    EXPECT_TRUE( dlg->pressOK() );
    EXPECT_EQ( drv.nrRecords("warning"), 1 );
    EXPECT_TRUE( drv.findRecord("warning",
			"Export finished with errors, see the log") );
    EXPECT_TRUE( log.hasError("uiGeopackageWriter::writeWellMarkers") );
}


// The CRS is tested when the entry is chosen, before a window is made. A geographic system such as
// EPSG:4326 is refused in the same way as none at all.
TEST_F( GisExportWin, SurveyWithoutProjectedCRS )
{
    TestDriver drv;
    const Coords::CoordSystem* utm = SI().getCoordSystem();
    ASSERT_TRUE( utm && utm->isProjection() );
    const BufferString survnm = SI().name();

    struct Case { const Coords::CoordSystem* crs; const char* desc; };
    const Case cases[] = { { nullptr, "none" },
		{ Coords::getCoordSystem("EPSG","4326"), "EPSG:4326 WGS 84" } };
    for ( const Case& tc : cases )
    {
	setCRS( tc.crs );
	EXPECT_EQ( openGeopackageDlg(), nullptr ) << tc.desc;
	EXPECT_EQ( nrWindows<uiGisOutputMainWin>(), 0 ) << tc.desc;
	// For a survey named Demo without a CRS the text reads: The survey 'Demo' currently has a CRS
	// set to: 'none' which is not a projected CRS.
	BufferString msg( "The survey '", survnm,
		"' currently has a CRS set to: '" );
	msg.add( tc.desc ).add( "' which is not a projected CRS." );
	EXPECT_TRUE( drv.findRecord("message",msg) ) << tc.desc;
    }
    // The driver lives outside the loop, so the messages add up: two here, and a third after the
    // refusal further down.
    EXPECT_EQ( drv.nrRecords("message"), 2 );

    // Tested on every choice: with a projected CRS it opens, and a window
    // refused later is not kept
    setCRS( utm );
    ASSERT_TRUE( openGeopackageDlg() );
    setCRS( nullptr );
    EXPECT_EQ( openGeopackageDlg(), nullptr );
    EXPECT_EQ( nrWindows<uiGisOutputMainWin>(), 0 );
    EXPECT_EQ( drv.nrRecords("message"), 3 );
    EXPECT_TRUE( gpkgFiles(miscdir_).empty() );
    setCRS( utm );
}


TEST_F( GisExportWin, PagesFollowTheData )
{
    TestDriver drv;
    // Uses a data root of its own, so the survey shared by the other tests is not altered.
    const BufferString root = File::makeTempDir( "gisexportpages" );
    Synth::DemoSetup su = smallDemo();
    su.with3d_ = false;
    Synth::DemoSurvey demo2d( su );
    ASSERT_TRUE( demo2d.build(root.buf(),"Demo2D") ) << demo2d.errMsg();
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    BufferStringSet labels;
    for ( int idx=0; idx<dlg->tabStack()->size(); idx++ )
	labels.add( dlg->tabStack()->tabLabel(idx).text() );
    EXPECT_FALSE( labels.isPresent("Survey") ) << labels.cat(",").buf();
    EXPECT_FALSE( labels.isPresent("Random Lines") );
    EXPECT_TRUE( labels.isPresent("2D Lines") );
    EXPECT_TRUE( labels.isPresent("Horizon") );
    // A page without data is not made at all, so its accessor gives null. Code that uses these
    // accessors has to allow for that.
    EXPECT_FALSE( dlg->surveyGrp() );
    EXPECT_FALSE( dlg->randomLinesGrp() );
    // Only 2D horizons: the 3D part cannot be chosen
    ASSERT_TRUE( dlg->horizonGrp() );
    EXPECT_FALSE( dlg->horizonGrp()->hor3DFld()->sensitive() );
    EXPECT_TRUE( dlg->horizonGrp()->hor2DFld()->sensitive() );

    // A 3D survey holding nothing: the survey page alone, and no 3D
    // horizon for the GeoTIFF export
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,20,1), StepInterval<int>(1,30,1),
		  StepInterval<float>(0.f,1.f,0.004f) );
    si.setCoordSystem( Coords::getCoordSystem("EPSG","32631") );
    BufferString err;
    // Changing the survey deletes the open dialog, so dlg is invalid from here until it is
    // assigned again below.
    ASSERT_TRUE( Survey::createAndSetSurvey(root.buf(),"Empty",si,err) ) << err;
    EXPECT_EQ( nrWindows<uiGisOutputMainWin>(), 0 );	// survey changed
    dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    ASSERT_EQ( dlg->tabStack()->size(), 1 );
    EXPECT_EQ( dlg->tabStack()->tabLabel(0).text(), "Survey" );

    EXPECT_EQ( openGeotiffDlg(), nullptr );
    EXPECT_EQ( nrWindows<uiGeotiffExportMainWin>(), 0 );
    EXPECT_TRUE( drv.findRecord("message","The current project does not "
	"contain any 3D horizons that can be exported to Geotiff.") );
    File::removeDir( root.buf() );
}


// ---- GeoTIFF

TEST_F( GisExportWin, GeotiffHoldsHorizonAndAttributes )
{
    TestDriver drv;
    uiGeotiffExportMainWin* dlg = openGeotiffDlg();
    ASSERT_TRUE( dlg );
    EXPECT_EQ( dlg->okText().text(), "Export" );
    dlg->showHelp();
    const auto* help = drv.findRecord( "help", "geotiff" );
    ASSERT_TRUE( help );
    EXPECT_EQ( help->caption_, "dax" );
    // Z is ticked from the start, so the first band comes without a click.
    ASSERT_TRUE( dlg->zFld() && dlg->zFld()->isChecked() );

    const MultiID horid = keyOf( EMHorizon3DTranslatorGroup::ioContext(),
				 Synth::DemoSurvey::horizonName(0) );
    // The horizon is set before the attribute list is read, since the list shows the attributes of
    // the chosen horizon.
    ASSERT_TRUE( dlg->horizonFld()->setInput(horid) );
    uiListBox* attrlist = findByName<uiListBox>( dlg->horizonFld(),
						 "Calculated attributes" );
    ASSERT_TRUE( attrlist );
    ASSERT_EQ( attrlist->size(), 2 );
    attrlist->chooseAll( true );
    BufferStringSet chosen;
    dlg->horizonFld()->getSelAttributes( chosen );
    GpkgTest::ScratchDir dir;
    const std::string tif = dir.file( "horizon.tif" );
    dlg->outputFld()->setFileName( tif.c_str() );
    ASSERT_TRUE( dlg->pressOK() );
    EXPECT_EQ( drv.nrRecords("error"), 0 );

    int rc = 0;
    const auto info = keyValues( oracle("gis_geotiff_info.py",tif,rc) );
    ASSERT_EQ( rc, 0 );
    const EM::IOObjInfo hinfo( horid );
    TrcKeySampling tks( false );
    tks.setLineRange( hinfo.getInlRange() );
    tks.setTrcRange( hinfo.getCrlRange() );
    // Width comes first: traces run along the columns and lines along the rows. A horizon over the
    // full demo area gives "41 21".
    EXPECT_EQ( info.at("size"), std::to_string(tks.nrTrcs()) + " "
				+ std::to_string(tks.nrLines()) );
    EXPECT_EQ( info.at("epsg"), "32631" );
    // One band for Z and one for each chosen attribute; with the two attributes asserted above
    // that makes 3.
    const int nrbands = 1 + chosen.size();
    ASSERT_EQ( info.at("bands"), std::to_string(nrbands) );
    EXPECT_EQ( info.at("band.1.description"), "Z value (ms)" );
    for ( int b=1; b<=nrbands; b++ )
    {
	const std::string key = "band." + std::to_string(b);
	if ( b > 1 )
	{
	    // Bands count from 1 and band 1 is Z, so band 2 belongs to chosen entry 0 and band 3 to
	    // entry 1.
	    EXPECT_EQ( info.at(key+".description"), chosen.get(b-2).str() );
	}
	double nodata = 0;
	ASSERT_TRUE( OD::parseNum(info.at(key+".nodata").c_str(),nodata) );
	// Compared as float, because the text is parsed to a double, which need not equal the float
	// value exactly.
	EXPECT_EQ( float(nodata), 1e30f );
    }

    // The stored horizon and its attributes, node by node
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( horid );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    ASSERT_TRUE( hor );
    std::vector<int> auxidxs;
    for ( const auto& nm : chosen )
    {
	// The attribute values have to be loaded before the index is asked for. The indices are
	// collected in the order of chosen, which is also the order of the bands.
	PtrMan<Executor> ldr = hor->auxdata.auxDataLoader( nm.buf() );
	ASSERT_TRUE( ldr && ldr->execute() ) << nm;
	auxidxs.push_back( hor->auxdata.auxDataIndex(nm.buf()) );
	ASSERT_GE( auxidxs.back(), 0 ) << nm;
    }
    std::vector<Coord> nodes;
    for ( od_int64 idx=0; idx<tks.totalNr(); idx++ )
	nodes.push_back( SI().transform(tks.atIndex(idx)) );
    // Values come back in the order of the nodes, so vals[idx] belongs to tks.atIndex(idx). If the
    // tool fails or prints another number of values the result is empty, which the size check
    // catches before the loop indexes it. For 861 nodes and 3 bands that is 2583 values.
    const auto vals = gdalValuesAt( tif, nodes, nrbands );
    ASSERT_EQ( vals.size(), size_t(tks.totalNr()) );
    for ( od_int64 idx=0; idx<tks.totalNr(); idx++ )
    {
	const BinID bid = tks.atIndex( idx );
	const TrcKey tk( bid );
	const float z = hor->getZ( bid );
	// The file holds milliseconds and the horizon seconds: 1.2 becomes 1200. An undefined Z is not
	// scaled, as it must read back as the undefined value itself.
	EXPECT_EQ( float(vals[idx][0]), mIsUdf(z) ? z : z*1000.f ) << idx;
	for ( size_t a=0; a<auxidxs.size(); a++ )
	{
	    const float v = hor->auxdata.getAuxDataVal( auxidxs[a], tk );
	    EXPECT_EQ( float(vals[idx][a+1]), v ) << chosen.get(int(a)) << idx;
	}
    }
    // The horizon came from the shared manager, so the attributes loaded for this comparison are
    // taken off it again.
    hor->auxdata.removeAll();

    // od_batch writes the same file for the same choices (Z and every
    // attribute)
    const std::string batchtif = dir.file( "batch.tif" );
    std::string out;
    ASSERT_EQ( run(shellQuote(ORV_BIN_DIR "/od_batch") + " export --dataroot "
	+ shellQuote(root_->buf()) + " --survey Demo --tif "
	+ shellQuote(batchtif) + " --horizon "
	+ shellQuote(Synth::DemoSurvey::horizonName(0).buf()),out), 0 ) << out;
    // Compares inside EXPECT_TRUE so that a mismatch does not print two binary files into the test
    // output.
    EXPECT_TRUE( GpkgTest::readBytes(batchtif) == GpkgTest::readBytes(tif) );
}


TEST_F( GisExportWin, GeotiffRefusalsLeaveNoFile )
{
    GpkgTest::ScratchDir dir;
    struct Case { const char* name; std::string fnm; bool z; bool attribs;
		  const char* detail; };
    const Case cases[] = {
	{ "nothing to export", dir.file("nothing.tif"), false, false,
	  "uiGeotiffWriter::writeHorizon - nothing to export." },
	{ "missing folder", dir.file("no such folder/h.tif"), true, false,
	  "uiGeotiffWriter::open - cannot open output file." },
	{ "a folder", dir.file("folder.tif"), true, false,
	  "uiGeotiffWriter::open - cannot open output file." } };
    // Has to exist before the loop, as the last case uses this folder's name as its output file.
    fs::create_directories( dir.file("folder.tif") );
    for ( const Case& tc : cases )
    {
	TestDriver drv;
	uiGeotiffExportMainWin* dlg = openGeotiffDlg();
	ASSERT_TRUE( dlg ) << tc.name;
	// The tick is kept between rounds because the refused dialog stays open: clicked off for the
	// first case, on again for the second, left alone for the third.
	if ( dlg->zFld()->isChecked() != tc.z )
	    dlg->zFld()->click();
	dlg->outputFld()->setFileName( tc.fnm.c_str() );
	EXPECT_FALSE( dlg->pressOK() ) << tc.name;
	EXPECT_FALSE( dlg->isHidden() ) << tc.name;
	const auto* err = drv.findRecord( "error", "Error saving geotiff" );
	ASSERT_TRUE( err ) << tc.name;
	EXPECT_TRUE( err->extras_.isPresent(tc.detail) )
	    << tc.name << ": " << err->extras_.cat("; ").buf();
	// The exists test goes first because is_empty throws for a path that is not there. The second
	// half is for the folder case, where the path exists but nothing may have been put in it.
	EXPECT_TRUE( !File::exists(tc.fnm.c_str())
		  || fs::is_empty(tc.fnm) ) << tc.name;
    }
    // The one entry is folder.tif; neither a partial file nor the missing folder may have been
    // created.
    EXPECT_EQ( std::distance(fs::directory_iterator(dir.path()),
			     fs::directory_iterator()), 1 );	// the folder

    // An existing file is kept unless the user agrees
    const std::string old = dir.file( "old.tif" );
    GpkgTest::writeBytes( old, "an earlier export" );
    TestDriver drv;
    uiGeotiffExportMainWin* dlg = openGeotiffDlg();
    ASSERT_TRUE( dlg );
    if ( !dlg->zFld()->isChecked() )
	dlg->zFld()->click();
    dlg->outputFld()->setFileName( old.c_str() );
    drv.answer( 0, "exists" );
    EXPECT_FALSE( dlg->pressOK() );
    EXPECT_EQ( GpkgTest::readBytes(old), "an earlier export" );
    drv.answer( 1, "exists" );
    EXPECT_TRUE( dlg->pressOK() );
    EXPECT_NE( GpkgTest::readBytes(old), "an earlier export" );
    drv.expectAllUsed();
}


// ---- The extension library, looked for once per process at Init

namespace
{

//! In a fresh process: loads the plug-in with the platform library folder
//! emptied, then runs check; exits 0 when all is well, else says why
template <class Check>
void inFreshProcess( const fs::path& scratch, const char* userdir,
		     Check check )
{
    fs::create_directories( scratch / "plf" );
    // Replaces the folder set by the suite and must come before the load, because Init searches
    // for the library at that point.
    OD::Dirs().libplfdir_ = ( scratch / "plf" ).string().c_str();
    SetEnvVar( "OD_USER_PLUGIN_DIR", userdir );
    PIM().load( sPluginLib );
    const PluginManager::Data* d = PIM().findData( "uiGisOutput" );
    BufferString why;
    // Tests loaded_ and not inited_: without the extension the plug-in still loads but its Init
    // reports an error, and the check decides whether that was expected.
    if ( !d || !d->loaded_ )
	why = "not loaded";
    else
	check( *d, why );
    if ( !why.isEmpty() )
	std::fprintf( stderr, "%s\n", why.buf() );
    // Without the destructors of the statics the windows hang on to
    std::fflush( nullptr );
    std::_Exit( why.isEmpty() ? 0 : 1 );
}


//! The survey outline through the dialog; empty when it was written
BufferString exportOutline( const std::string& fnm )
{
    // Made before the menu is triggered, so that an error box during the export is recorded and
    // its text can be returned.
    uiScriptedInteraction drv;
    if ( !ODMainWin()->menuMgr().triggerAction(sGpkgMenu) )
	return "no menu entry";
    uiGisOutputMainWin* dlg = shownWindow<uiGisOutputMainWin>();
    if ( !dlg )
	return "no dialog";
    // Nothing else is chosen: in a dialog just made, the survey outline is the part exported
    // without further input.
    dlg->outputFld()->setFileName( fnm.c_str() );
    if ( !dlg->pressOK() )
    {
	const auto* err = drv.findRecord( "error" );
	return BufferString( "refused: ", err ? err->text_.buf() : "" );
    }
    std::string out;
    // A file that was written but does not pass validation counts as a failure too.
    if ( GpkgTest::validate(fnm,out) != 0 )
	return BufferString( "not valid: ", out.c_str() );
    return BufferString();
}

} // namespace


TEST_F( GisLibLocation, UnderUserPluginDir )
{
    GpkgTest::ScratchDir dir;
    // The platform folder is left empty, so the extension can only be found through this tree. The
    // variable names the top, "user", and the search adds the bin/lux64/Release part.
    const fs::path bindir = dir.path() / "user/bin/lux64/Release";
    fs::create_directories( bindir );
    fs::copy_file( GpkgTest::libPath(), bindir / "libgpkg.so" );
    const std::string userdir = ( dir.path() / "user" ).string();
    const std::string fnm = dir.file( "user.gpkg" );
    // The threadsafe style runs the test again from its start in a new process, so the plug-in has
    // not been loaded there and its search is made afresh.
    GTEST_FLAG_SET( death_test_style, "threadsafe" );
    EXPECT_EXIT( inFreshProcess( dir.path(), userdir.c_str(),
	[&]( const PluginManager::Data& d, BufferString& why )
	{
	    if ( !d.inited_ )
		why = d.errmsg_;
	    else
		why = exportOutline( fnm );
	} ), ::testing::ExitedWithCode(0), "" );
}


TEST_F( GisLibLocation, AbsentMenusStayGeotiffWorks )
{
    GpkgTest::ScratchDir dir;
    const std::string tif = dir.file( "nolib.tif" );
    const std::string gpkg = dir.file( "nolib.gpkg" );
    GTEST_FLAG_SET( death_test_style, "threadsafe" );
    EXPECT_EXIT( inFreshProcess( dir.path(), nullptr,
	[&]( const PluginManager::Data& d, BufferString& why )
	{
	    const BufferString msg( "uiGisOutput: cannot find libgpkg.so" );
	    const char* again = InituiGisOutputPlugin();
	    // Calling Init again must return the same message and not pass as a success. The
	    // comparison with again is by text, and the null test before it keeps a null pointer out
	    // of it.
	    if ( d.inited_ || !d.errmsg_.contains(msg) || !again
	      || msg != again )
		{ why = BufferString( "Init said: ", d.errmsg_ ); return; }
	    // The entries are there although Init reported an error, and the repeated Init above did
	    // not double them.
	    if ( nrExportEntries("Geopackage Export") != 1
	      || nrExportEntries("Geotiff Export") != 1 )
		{ why = "menu entries missing"; return; }

	    // GeoPackage export says why it cannot be done
	    const BufferString res = exportOutline( gpkg );
	    // The result carries the dialog's error text after "refused: ". It has to name the
	    // library, and the failed export must not leave a file.
	    if ( !res.contains("Cannot write the GeoPackage")
	      || !res.contains("libgpkg") || File::exists(gpkg.c_str()) )
		{ why = BufferString( "GeoPackage export: ", res ); return; }

	    // exportOutline's own driver ended when it returned, so the GeoTIFF part needs a new one.
	    uiScriptedInteraction drv;
	    if ( !ODMainWin()->menuMgr().triggerAction(sTiffMenu) )
		{ why = "no GeoTIFF entry"; return; }
	    uiGeotiffExportMainWin* dlg = shownWindow<uiGeotiffExportMainWin>();
	    if ( !dlg )
		{ why = "no GeoTIFF dialog"; return; }
	    dlg->outputFld()->setFileName( tif.c_str() );
	    // GeoTIFF output does not depend on the extension, so it must work in the same process in
	    // which the GeoPackage export was refused.
	    if ( !dlg->pressOK() || !File::isFile(tif.c_str()) )
		why = "GeoTIFF export failed";
	} ), ::testing::ExitedWithCode(0), "" );
}


// ---- Screenshots of every page and of the GeoTIFF dialog

TEST_F( GisExportWin, Screenshots )
{
    TestDriver drv;
    const BufferString outdir( ORV_SCREENSHOT_DIR );
    File::createDir( outdir );
    uiGisOutputMainWin* dlg = openGeopackageDlg();
    ASSERT_TRUE( dlg );
    chooseEverything( *dlg );
    // The name only fills the field for the picture; the dialog is cancelled afterwards, so no
    // file is written.
    dlg->outputFld()->setFileName(
		FilePath(miscdir_.buf(),"demo_export.gpkg").fullPath() );
    for ( int idx=0; idx<dlg->tabStack()->size(); idx++ )
    {
	dlg->tabStack()->setCurrentPage( idx );
	BufferString nm( "gis_geopackage_",
			 dlg->tabStack()->page(idx)->name() );
	// Makes a file name without spaces or capitals: a page named "2D Lines" gives
	// gis_geopackage_2d_lines.png.
	nm.replace( " ", "_" );
	nm.toLower();
	const BufferString png = FilePath( outdir.buf(), nm ).fullPath()
					.add( ".png" );
	ASSERT_TRUE( dlg->grab(png) ) << png;
	// Reads the picture back from disk. A missing or unreadable file gives a null image of width
	// 0, so the size checks fail for it as well as for a window grabbed too small.
	QImage img( png.buf() );
	EXPECT_GT( img.width(), 300 ) << png;
	EXPECT_GT( img.height(), 200 ) << png;
    }
    dlg->pressCancel();

    uiGeotiffExportMainWin* tiffdlg = openGeotiffDlg();
    ASSERT_TRUE( tiffdlg );
    tiffdlg->horizonFld()->setInput( keyOf(
		EMHorizon3DTranslatorGroup::ioContext(),
		Synth::DemoSurvey::horizonName(1)) );
    // The attribute is optional here: without a list the picture is still taken, unlike in the
    // export test, which requires the list.
    if ( uiListBox* lb = findByName<uiListBox>( tiffdlg->horizonFld(),
						"Calculated attributes") )
	lb->setChosen( 0, true );
    tiffdlg->outputFld()->setFileName(
		FilePath(miscdir_.buf(),"horizon_2.tif").fullPath() );
    const BufferString png = FilePath( outdir.buf(),
				       "gis_geotiff_export.png" ).fullPath();
    ASSERT_TRUE( tiffdlg->grab(png) );
    QImage img( png.buf() );
    EXPECT_GT( img.width(), 250 );
    tiffdlg->pressCancel();

    // Where a user finds them
    const BufferString menupng = FilePath( outdir.buf(),
				    "gis_export_menu.png" ).fullPath();
    ASSERT_TRUE( uiScreenshots::grabMenu(*ODMainWin()->menuMgr().getBaseMnu(
			uiODApplMgr::Exp),menupng) );
    // The menu's size is not tested, only that the file can be read as an image.
    EXPECT_FALSE( QImage(menupng.buf()).isNull() );
}
