// The horizon correction dialogs opened from "Apply Mistie Corrections" in
// the Processing menu: the stored 2D and 3D copies are the input shifted
// by the file's Z corrections (picks z + shift/1000 s, per chosen line or
// by the 3D entry); an existing output answered "no", and every refused
// input, leave each file of the survey as it was. The menu entries per
// survey kind, and a survey change closing every workbench window.
#include "linegaptesthelp.h"
#include "uilinegapcorrhordlg.h"
#include "uilinegapcorrmainwin.h"

#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "filetree.h"
#include "survgeom2d.h"
#include "uihorinputgrp.h"
#include "uiaction.h"
#include "uiioobjsel.h"
#include "uipossubsel.h"

namespace
{

// The trailing separator lets a test append the entry text, "2D..." or "3D...", to get the full
// menu path.
const char* sApplyMenu = "Processing`Create Horizon Output`"
			 "Apply Mistie Corrections`";

BufferString writeCorrections( const MistieCorrectionData& cor, const char* nm )
{
    File::createDir( LineGapTest::miscDir() );
    const BufferString fnm = FilePath( LineGapTest::miscDir().buf(),
				       nm ).fullPath();
    EXPECT_TRUE( cor.write(fnm) ) << cor.errMsg().buf();
    return fnm;
}

MultiID hor2DKey( const char* nm )
{ return LineGapTest::keyOf( nm, EMHorizon2DTranslatorGroup::ioContext() ); }
MultiID hor3DKey( const char* nm )
{ return LineGapTest::keyOf( nm, EMHorizon3DTranslatorGroup::ioContext() ); }

// Returns the counted reference and sets hor to a plain pointer to the same object. The caller
// must keep the returned value for as long as it uses hor. A failed load or an object of another
// type leaves hor null, which the callers assert against.
template <class H>
RefMan<EM::EMObject> loadHorizon( const MultiID& key, H*& hor )
{
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( key );
    hor = dynamic_cast<H*>( obj.ptr() );
    return obj;
}

} // namespace


// Each test gets a survey with both 2D and 3D data and a manager on the main window. The open
// helpers bring up a dialog through the menu and fill it in; the test then presses OK and reads
// the stored horizons, the driver's records or the survey's files to see what happened.
class LineGapCorrHor : public ::testing::Test
{
protected:
    void SetUp() override
    {
	BufferString err;
	ASSERT_TRUE( LineGapTest::makeSurvey(true,true,err) ) << err.buf();
	mgr_ = new uiLineGapMgr( ODMainWin() );
    }
    void TearDown() override
    {
	delete mgr_;
	deleteODMainWin();
	drv_.expectAllUsed();
    }
    // The flag selects the menu entry and the manager's dialog for that entry, not the kind of
    // dialog that results: without 2D horizons the 2D entry gives a 3D dialog. The result may be
    // null, since a failed EXPECT does not stop here.
    uiLineGapCorrHorDlg* openDlg( bool for2d )
    {
	EXPECT_TRUE( ODMainWin()->menuMgr().triggerAction(
			BufferString(sApplyMenu,for2d ? "2D..." : "3D...")) );
	uiLineGapCorrHorDlg* dlg = mgr_->horDlg( for2d );
	EXPECT_TRUE( dlg && !dlg->isHidden() );
	return dlg;
    }
    // The 2D dialog on the demo's first 2D horizon.
    uiLineGapCorrHorDlg* open2D( const char* corfnm, const char* outnm,
				 const BufferStringSet& lines )
    {
	uiLineGapCorrHorDlg* dlg = openDlg( true );
	if ( !dlg ) return nullptr;
	EXPECT_TRUE( dlg->is2D() );
	dlg->correctionFileFld()->setFileName( corfnm );
	OrvLib::uiHorInputGrp& inp = *dlg->horInput();
	EXPECT_TRUE( inp.hor2DFld()->setInput(
		hor2DKey(Synth::DemoSurvey::horizon2DName(0))) );
	// Starts from no line chosen, so that an empty list of names leaves none chosen, as the
	// refusal test needs.
	inp.lineSel()->chooseAll( false );
	TypeSet<Pos::GeomID> gids;
	for ( const auto& ln : lines )
	    gids.add( Survey::GM().getGeomID(ln) );
	inp.lineSel()->setChosen( gids );
	// The name is typed in as text, because the output need not exist yet.
	dlg->outputFld()->getObjSel()->setInputText( outnm );
	return dlg;
    }
    uiLineGapCorrHorDlg* open3D( const char* corfnm, const char* outnm )
    {
	uiLineGapCorrHorDlg* dlg = openDlg( false );
	if ( !dlg ) return nullptr;
	EXPECT_FALSE( dlg->is2D() );
	dlg->correctionFileFld()->setFileName( corfnm );
	EXPECT_TRUE( dlg->horInput()->hor3DFld()->setInput(
		hor3DKey(Synth::DemoSurvey::horizonName(0))) );
	dlg->outputFld()->getObjSel()->setInputText( outnm );
	return dlg;
    }

    TestDriver		drv_;
    uiLineGapMgr*	mgr_ = nullptr;
};


TEST_F( LineGapCorrHor, TwoDLinesShiftedByTheirCorrections )
{
    MistieCorrectionData cor;
    // Phase and amplitude are set away from neutral on purpose: only the 8 ms may show in the
    // result, as a shift of 0.008 s.
    cor.set( "Line A", 8.f, 30.f, 2.f );
    cor.set( "Line B", -4.5f, 0.f, 1.f );
    cor.set( "Line D", 12.25f, 0.f, 1.f );
    // A large shift that would stand out if the 3D entry were applied to a 2D line.
    cor.set( "3D_Seismic", 100.f, 0.f, 1.f );
    const BufferString fnm = writeCorrections( cor, "hor.miscor" );
    // Line C has no entry, Line D is not chosen.
    uiLineGapCorrHorDlg* dlg = open2D( fnm, "Corrected 2D",
			BufferStringSet({"Line A","Line B","Line C"}) );
    ASSERT_TRUE( dlg );
    EXPECT_EQ( dlg->caption().getString(),
	       "Apply Mistie Corrections to Horizon" );
    EXPECT_STREQ( dlg->okText().getFullString(), "Apply" );
    ASSERT_TRUE( dlg->pressOK() );
    EXPECT_TRUE( dlg->isHidden() );
    ASSERT_TRUE( drv_.findRecord("task") );

    EM::Horizon2D* in = nullptr;
    EM::Horizon2D* out = nullptr;
    RefMan<EM::EMObject> inobj = loadHorizon(
		hor2DKey(Synth::DemoSurvey::horizon2DName(0)), in );
    RefMan<EM::EMObject> outobj = loadHorizon( hor2DKey("Corrected 2D"), out );
    ASSERT_TRUE( in && out );
    struct Line { const char* nm_; double shift_; bool kept_; };
    // Shifts are in seconds, the file's values divided by 1000: -4.5 ms gives -0.0045. Line C has
    // no entry but is chosen, so it is copied with a zero shift. Line D has an entry but is not
    // chosen, so it must be absent from the output.
    const Line lines[] = { { "Line A", 0.008, true }, { "Line B", -0.0045, true },
			   { "Line C", 0., true }, { "Line D", 0., false } };
    for ( const Line& l : lines )
    {
	SCOPED_TRACE( l.nm_ );
	const Pos::GeomID gid = Survey::GM().getGeomID( l.nm_ );
	EXPECT_EQ( out->geometry().hasLine(gid), l.kept_ );
	if ( !l.kept_ ) continue;
	const StepInterval<int> trcs = in->geometry().colRange( gid );
	// The loop below needs a defined start, stop and step.
	ASSERT_FALSE( trcs.isUdf() );
	int nrdef = 0;
	for ( int trc=trcs.start; trc<=trcs.stop; trc+=trcs.step )
	{
	    const float zin = in->getZ( gid, trc );
	    const float zout = out->getZ( gid, trc );
	    // An undefined pick must stay undefined; adding the shift to it would turn it into a false
	    // depth or time.
	    if ( mIsUdf(zin) )
		{ EXPECT_TRUE( mIsUdf(zout) ) << trc; continue; }
	    nrdef++;
	    // The tolerance is 0.001 ms, far below the smallest non-zero shift tested, 4.5 ms, and
	    // wide enough for float rounding.
	    EXPECT_NEAR( zout, zin + l.shift_, 1e-6 ) << trc;
	}
	// Without this count the test would pass on a line that has no defined picks at all.
	EXPECT_GT( nrdef, 10 );
    }
}


TEST_F( LineGapCorrHor, ThreeDShiftedByTheThreeDEntry )
{
    MistieCorrectionData cor;
    // The 50 ms of a 2D line must not reach the 3D horizon, which takes the 8 ms of the 3D entry.
    cor.set( "Line A", 50.f, 0.f, 1.f );
    cor.set( "3D_Seismic", 8.f, 0.f, 1.f );
    const BufferString fnm = writeCorrections( cor, "hor3d.miscor" );
    uiLineGapCorrHorDlg* dlg = open3D( fnm, "Corrected 3D" );
    ASSERT_TRUE( dlg );
    EXPECT_FALSE( dlg->horInput()->subSel()->isDisplayed() );
    ASSERT_TRUE( dlg->pressOK() );

    EM::Horizon3D* in = nullptr;
    EM::Horizon3D* out = nullptr;
    RefMan<EM::EMObject> inobj = loadHorizon(
		hor3DKey(Synth::DemoSurvey::horizonName(0)), in );
    RefMan<EM::EMObject> outobj = loadHorizon( hor3DKey("Corrected 3D"), out );
    ASSERT_TRUE( in && out );
    const TrcKeySampling rg = in->range();
    // The copy must cover the same inlines and crosslines as the input, neither cropped nor
    // extended.
    EXPECT_EQ( out->range(), rg );
    int nrdef = 0;
    for ( int inl=rg.start_.inl(); inl<=rg.stop_.inl(); inl+=rg.step_.inl() )
	for ( int crl=rg.start_.crl(); crl<=rg.stop_.crl(); crl+=rg.step_.crl() )
	{
	    const float zin = in->getZ( BinID(inl,crl) );
	    if ( mIsUdf(zin) ) continue;
	    nrdef++;
	    EXPECT_NEAR( out->getZ(BinID(inl,crl)), zin + 0.008, 1e-6 );
	}
    EXPECT_GT( nrdef, 100 );
}


TEST_F( LineGapCorrHor, ExistingOutputAnsweredNoWritesNothing )
{
    MistieCorrectionData cor;
    cor.set( "Line A", 8.f, 0.f, 1.f );
    // The 3D entry is called "3D" here and "3D_Seismic" in the test above; both names must be
    // accepted for the run to succeed.
    cor.set( "3D", 8.f, 0.f, 1.f );
    const BufferString fnm = writeCorrections( cor, "again.miscor" );
    for ( const bool is2d : { true, false } )
    {
	SCOPED_TRACE( is2d ? "2D" : "3D" );
	const char* outnm = is2d ? "Twice 2D" : "Twice 3D";
	uiLineGapCorrHorDlg* dlg = is2d
	    ? open2D( fnm, outnm, BufferStringSet({"Line A"}) )
	    : open3D( fnm, outnm );
	ASSERT_TRUE( dlg );
	ASSERT_TRUE( dlg->pressOK() );
	// Again into the same output.
	ASSERT_EQ( openDlg(is2d), dlg );
	const testutil::FileTree before = testutil::fileTree( IOM().surveyDir() );
	// Clears the record of the first run's task, which would otherwise be found by the check that
	// no task was started.
	drv_.clear();
	drv_.answer( 0, BufferString("Horizon: ",outnm,"\nalready exists.\n"
				     "Do you wish to overwrite it?") );
	EXPECT_FALSE( dlg->pressOK() );
	EXPECT_FALSE( dlg->isHidden() );
	EXPECT_FALSE( drv_.findRecord("task") );
	// Proves that the question was really asked, as the queued "no" must have been used up.
	drv_.expectAllUsed();
	EXPECT_EQ( testutil::treeChanges(before,
				testutil::fileTree(IOM().surveyDir())), "" );
	// Yes: written again.
	drv_.answer( 1, "already exists" );
	// The "no" left the dialog open, so OK can be pressed again directly, now answered with "yes".
	EXPECT_TRUE( dlg->pressOK() );
	EXPECT_TRUE( drv_.findRecord("task") );
    }
}


TEST_F( LineGapCorrHor, RefusedInputWritesNothing )
{
    MistieCorrectionData only2d;
    only2d.set( "Line A", 8.f, 0.f, 1.f );
    const BufferString fnm2d = writeCorrections( only2d, "only2d.miscor" );
    const BufferString damaged = FilePath( LineGapTest::miscDir().buf(),
					   "damaged.miscor" ).fullPath();
    BufferString err;
    // Two numbers where a correction has three.
    ASSERT_TRUE( File::writeAtomic(damaged,BufferString("Line A: 1\t2\n"),
				   err) );
    const BufferString missing = FilePath( LineGapTest::miscDir().buf(),
					   "missing.miscor" ).fullPath();
    // The file name is a plain pointer into the strings declared above, so those must live as long
    // as the cases do.
    struct Case { const char* what_; bool is2d_; const char* file_;
		  bool nolines_; const char* msg_; };
    const Case cases[] = {
	{ "no file", true, "", false,
	  "Please specify an input mistie correction file to apply" },
	{ "missing file", true, missing, false,
	  "Cannot read the mistie correction file" },
	{ "damaged file", false, damaged, false,
	  "Cannot read the mistie correction file" },
	{ "3D without a 3D entry", false, fnm2d, false,
	  "The correction file holds no 3D entry" },
	{ "no line chosen", true, fnm2d, true,
	  "Please select the 2D line(s) to correct" },
    };
    // Taken once, after the test's own files are written; since no case may write anything, it
    // serves for all of them.
    const testutil::FileTree before = testutil::fileTree( IOM().surveyDir() );
    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.what_ );
	uiLineGapCorrHorDlg* dlg = c.is2d_
	    ? open2D( c.file_, "Refused output",
		      c.nolines_ ? BufferStringSet() : BufferStringSet({"Line A"}) )
	    : open3D( c.file_, "Refused output" );
	ASSERT_TRUE( dlg );
	// Done after the dialog is filled in, so the error found below comes from pressing OK.
	drv_.clear();
	EXPECT_FALSE( dlg->pressOK() );
	EXPECT_FALSE( dlg->isHidden() );
	const auto* rec = drv_.findRecord( "error" );
	ASSERT_TRUE( rec );
	EXPECT_EQ( rec->text_, c.msg_ );
	EXPECT_FALSE( drv_.findRecord("task") );
	EXPECT_EQ( testutil::treeChanges(before,
				testutil::fileTree(IOM().surveyDir())), "" );
    }
}


// A cancelled run keeps the dialog open and leaves no new entry behind.
TEST_F( LineGapCorrHor, CancelledRunLeavesNoEntry )
{
    MistieCorrectionData cor;
    cor.set( "Line A", 8.f, 0.f, 1.f );
    cor.set( "3D", 8.f, 0.f, 1.f );
    const BufferString fnm = writeCorrections( cor, "cancel.miscor" );
    const testutil::FileTree before = testutil::fileTree( IOM().surveyDir() );
    for ( const bool is2d : { true, false } )
    {
	SCOPED_TRACE( is2d ? "2D" : "3D" );
	uiLineGapCorrHorDlg* dlg = is2d
	    ? open2D( fnm, "Cancelled", BufferStringSet({"Line A"}) )
	    : open3D( fnm, "Cancelled" );
	ASSERT_TRUE( dlg );
	// Set just before the press, so that the first task this run starts is the one cancelled.
	drv_.cancelTaskNr( 1 );
	EXPECT_FALSE( dlg->pressOK() );
	EXPECT_FALSE( dlg->isHidden() );
	PtrMan<IOObj> left = IOM().getLocal( "Cancelled", is2d
		? EMHorizon2DTranslatorGroup::sGroupName()
		: EMHorizon3DTranslatorGroup::sGroupName() );
	EXPECT_FALSE( left );
	// Both trees pass through withoutIds, unlike in the refused cases: the run had already begun,
	// so ids are left out of the comparison. The same starting tree serves the 3D pass because the
	// 2D pass must leave nothing behind.
	EXPECT_EQ( testutil::treeChanges(testutil::withoutIds(before),
	    testutil::withoutIds(testutil::fileTree(IOM().surveyDir()))), "" );
    }
}


TEST_F( LineGapCorrHor, TwoDEntryWithoutTwoDHorizonsIsTheThreeDDialog )
{
    ManagedObjectSet<IOObj> hors;
    IOM().getEntries( EMHorizon2DTranslatorGroup::ioContext(), hors );
    // Makes sure there was something to remove, so the fallback below is caused by the removal.
    ASSERT_GT( hors.size(), 0 );
    for ( const auto* h : hors )
	ASSERT_TRUE( IOM().removeEntry(h->key()) );
    uiLineGapCorrHorDlg* dlg = openDlg( true );
    ASSERT_TRUE( dlg );
    EXPECT_FALSE( dlg->is2D() );
    EXPECT_FALSE( dlg->horInput()->hor2DFld() );
    EXPECT_TRUE( dlg->horInput()->hor3DFld() );
    // The fallback is still kept as the 2D entry's own dialog and is not shared with the one
    // behind the 3D entry.
    EXPECT_NE( dlg, mgr_->horDlg(false) );
    dlg->close();
}


// The manage entry and the apply submenu per survey kind; a survey change
// closes and deletes every window, the next choice makes a new one.
class LineGapCorrMenus : public ::testing::TestWithParam<int>
{
protected:
    TestDriver drv_;
};

// 0: 2D and 3D, 1: 2D only, 2: 3D only.
TEST_P( LineGapCorrMenus, EntriesPerSurveyAndASurveyChange )
{
    const int kind = GetParam();
    BufferString err;
    // The two flags ask for 2D and 3D data: kind 0 gives true, true; kind 1 true, false; kind 2
    // false, true.
    ASSERT_TRUE( LineGapTest::makeSurvey(kind!=2,kind!=1,err,"First") )
	<< err.buf();
    uiLineGapMgr mgr( ODMainWin() );
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    // The menus are brought up to date before their entries are read.
    mm.updateMenus();
    EXPECT_TRUE( mm.getBaseMnu(uiODApplMgr::Man)->actionTexts()
		    .isPresent("Mistie Corrections") );
    uiAction* apply = mm.procMnu()->findAction(
	uiActionSeparString("Create Horizon Output`Apply Mistie Corrections") );
    ASSERT_TRUE( apply && apply->getMenu() );
    BufferStringSet exp;
    if ( kind != 2 ) exp.add( "2D..." );
    if ( kind != 1 ) exp.add( "3D..." );
    EXPECT_EQ( apply->getMenu()->actionTexts(), exp );
    // Last in the host's submenu.
    const BufferStringSet horout = mm.createHorOutputMnu()->actionTexts();
    EXPECT_EQ( horout.get(horout.size()-1), "Apply Mistie Corrections" );

    ASSERT_TRUE( mm.triggerAction("Survey`Manage`Mistie Corrections") );
    ASSERT_TRUE( mm.triggerAction("Analysis`Mistie Analysis") );
    for ( const auto& entry : exp )
	ASSERT_TRUE( mm.triggerAction(BufferString(sApplyMenu,entry)) );
    // Collected after the menu choices above. A dialog is listed only if its menu entry exists for
    // this kind, since each pointer is asserted to be non-null below.
    std::vector<uiMainWin*> wins = { mgr.corrEditor(), mgr.analysisWin() };
    if ( kind != 2 ) wins.push_back( mgr.horDlg(true) );
    if ( kind != 1 ) wins.push_back( mgr.horDlg(false) );
    int nrdeleted = 0;
    // Counts deletions through a reference, so the counter must outlive the watcher. It is
    // attached once to each window, so the total must equal the number of windows.
    struct Watch : public CallBacker
    {
	int& nr_;
	Watch( int& nr ) : nr_(nr) {}
	void cb( CallBacker* ) { nr_++; }
    } watch( nrdeleted );
    for ( uiMainWin* w : wins )
    {
	ASSERT_TRUE( w );
	EXPECT_FALSE( w->isHidden() );
	watch.attachCB( w->objectToBeDeleted(), mCB(&watch,Watch,cb) );
    }

    // Changes the survey while every window is open. From here on the pointers in wins are
    // dangling: its size may be used, its elements may not.
    ASSERT_TRUE( LineGapTest::makeSurvey(true,true,err,"Second") ) << err.buf();
    EXPECT_EQ( nrdeleted, int(wins.size()) );
    EXPECT_FALSE( mgr.corrEditor() );
    // Both must be null, including the one whose menu entry a single-kind survey did not offer.
    EXPECT_FALSE( mgr.horDlg(true) );
    EXPECT_FALSE( mgr.horDlg(false) );
    ASSERT_TRUE( mm.triggerAction("Survey`Manage`Mistie Corrections") );
    ASSERT_TRUE( mgr.corrEditor() );
    // The manager is a local here and is destroyed after the main window, the reverse of the
    // fixture above.
    deleteODMainWin();
    drv_.expectAllUsed();
}

// Turns the parameter into the last part of the test's name, so 1 gives "only2D". The value
// indexes the array, so a kind added to the suite needs a name here, unique and made of letters,
// digits or underscores as the test framework demands.
static std::string surveyKind( const ::testing::TestParamInfo<int>& info )
{
    const char* nms[] = { "both", "only2D", "only3D" };
    return nms[info.param];
}
INSTANTIATE_TEST_SUITE_P( Surveys, LineGapCorrMenus, ::testing::Values(0,1,2),
			  surveyKind );
