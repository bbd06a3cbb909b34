// The correction editor opened from the survey's Manage menu, worked as a
// user does: New gives a neutral row per 2D line, Open-edit-Save-reopen
// round trips (the file read back by an independent parser), Merge keeps
// or replaces, the lower of two rows of one name wins, and a cell without
// a number or a name with a control character is refused with nothing
// written.
#include "linegaptesthelp.h"
#include "uishottesthelp.h"
#include "oraclerun.h"
#include "uilinegapcorrmainwin.h"
#include "uimergecordlg.h"

#include "errmsg.h"
#include "filetree.h"
#include "uiaction.h"
#include "uitable.h"

// The declaration is written by hand with C linkage, so its signature must match the plugin's
// definition. The first test takes a null return as success and must call it before triggering the
// help button.
extern "C" const char* InituiDaxHelpPlugin();

namespace
{

// One correction as the tests state it, in the order that MistieCorrectionData::set takes: Z shift
// in ms, phase in degrees, amplitude factor. The neutral entry is 0, 0, 1, not all zeros.
struct Entry { std::string name_; float z_, phase_, amp_; };

// The file as the independent parser reads it; empty when it refuses it.
std::vector<Entry> parsedFile( const char* fnm )
{
    std::vector<Entry> res;
    // The script answers with named lists of numbers: "count" holds one number, then "name0" and
    // "value0" belong to the first entry, "name1" and "value1" to the second.
    oracle::Results out = oracle::run( "miscor_read.py",
				       std::string("'") + fnm + "'" );
    EXPECT_EQ( out["count"].size(), 1u ) << fnm;
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // above and this return keeps the loop from reading an element that is not there.
    if ( out["count"].size() != 1 ) return res;
    for ( int idx=0; idx<int(out["count"][0]); idx++ )
    {
	const std::string i = std::to_string( idx );
	Entry e;
	// Names arrive as character codes, one number per character: 76 and 49 become "L1".
	for ( double b : out["name"+i] ) e.name_ += char( int(b) );
	const std::vector<double>& v = out["value"+i];
	EXPECT_EQ( v.size(), 3u );
	if ( v.size() != 3 ) return res;
	e.z_ = float(v[0]); e.phase_ = float(v[1]); e.amp_ = float(v[2]);
	res.push_back( e );
    }
    return res;
}

// Entries are compared by position, so their order in the file counts too.
void expectEntries( const std::vector<Entry>& got,
		    const std::vector<Entry>& exp )
{
    // Stops here on a size mismatch, because the loop indexes both lists by the length of exp. The
    // ASSERT leaves this helper but not the calling test.
    ASSERT_EQ( got.size(), exp.size() );
    for ( size_t idx=0; idx<exp.size(); idx++ )
    {
	EXPECT_EQ( got[idx].name_, exp[idx].name_ ) << idx;
	EXPECT_FLOAT_EQ( got[idx].z_, exp[idx].z_ ) << idx;
	EXPECT_FLOAT_EQ( got[idx].phase_, exp[idx].phase_ ) << idx;
	EXPECT_FLOAT_EQ( got[idx].amp_, exp[idx].amp_ ) << idx;
    }
}

BufferString writeCorrections( const std::vector<Entry>& ents, const char* nm )
{
    MistieCorrectionData cor;
    for ( const Entry& e : ents )
	cor.set( e.name_.c_str(), e.z_, e.phase_, e.amp_ );
    File::createDir( LineGapTest::miscDir() );
    const BufferString fnm = FilePath( LineGapTest::miscDir().buf(),
				       nm ).fullPath();
    // A failed write is recorded with the writer's own message, and the path is still returned, so
    // the calling test runs on.
    EXPECT_TRUE( cor.write(fnm) ) << cor.errMsg().buf();
    return fnm;
}

// Gives the cells as displayed, so comparisons with it also check the number format: a value of 2
// must read "2.00".
std::vector<std::string> rowTexts( uiTable& tbl, int row )
{
    std::vector<std::string> res;
    for ( int col=0; col<tbl.nrCols(); col++ )
	res.push_back( tbl.text(RowCol(row,col)) );
    return res;
}

} // namespace


// Each test starts with a fresh survey that has 2D lines and no 3D, and with the editor already
// opened through the menu and filled. File dialogs are answered by drv_, so an answer must be
// queued before the button that raises the dialog is triggered.
class LineGapCorrEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
	BufferString err;
	// The survey comes first because the editor's initial rows are made from its 2D lines.
	ASSERT_TRUE( LineGapTest::makeSurvey(true,false,err) ) << err.buf();
	mgr_ = new uiLineGapMgr( ODMainWin() );
	ASSERT_TRUE( ODMainWin()->menuMgr().triggerAction(
			"Survey`Manage`Mistie Corrections") );
	win_ = mgr_->corrEditor();
	ASSERT_TRUE( win_ );
	ASSERT_FALSE( win_->isHidden() );
    }
    void TearDown() override
    {
	delete mgr_;
	deleteODMainWin();
	// Checked last, so that an answer queued for a dialog that did not come up by the end of
	// teardown fails the test.
	drv_.expectAllUsed();
    }
    uiTable& tbl()	{ return *win_->table(); }
    void open( const char* fnm )
    {
	// Queued before the trigger, since the file dialog is answered while the trigger runs. The
	// second text names the dialog that the answer is meant for.
	drv_.queueFile( fnm, "Load Mistie Corrections" );
	ASSERT_TRUE( win_->toolBar()->trigger("open") );
    }
    void save()		{ ASSERT_TRUE( win_->toolBar()->trigger("save") ); }
    void addRow( const char* nm, const char* z, const char* ph, const char* amp )
    {
	const int row = tbl().nrRows();
	tbl().setNrRows( row+1 );
	// Under the lock an edit of the name column is dropped, so the box is cleared for the edits
	// and set again afterwards, as a test finds it at the start.
	win_->lockBox()->setChecked( false );
	const char* txts[] = { nm, z, ph, amp };
	for ( int col=0; col<4; col++ )
	    tbl().editCell( RowCol(row,col), txts[col] );
	win_->lockBox()->setChecked( true );
    }

    TestDriver			drv_;
    uiLineGapMgr*		mgr_ = nullptr;
    uiLineGapCorrMainWin*	win_ = nullptr;
};


TEST_F( LineGapCorrEditor, NewGivesANeutralRowPerLineAndTheLockHolds )
{
    EXPECT_EQ( win_->caption().getString(), "Mistie Correction Editor" );
    EXPECT_EQ( tbl().columnLabels(), BufferStringSet({"Line/Dataset",
	"Z Shift (ms)","Phase Rotation (deg)","Amplitude Scalar"}) );
    const char* lines[] = { "Line A", "Line B", "Line C", "Line D" };
    ASSERT_EQ( tbl().nrRows(), 4 );
    for ( int row=0; row<4; row++ )
	EXPECT_EQ( rowTexts(tbl(),row), (std::vector<std::string>{
		   lines[row], "0.00", "0.00", "1.00"}) );

    // Locked: the names stay; the numbers are editable.
    EXPECT_TRUE( win_->lockBox()->isChecked() );
    // Both edits are made under the lock: the one in column 0 must have no effect, the one in
    // column 1 must stay exactly as typed, "4.5" and not "4.50".
    tbl().editCell( RowCol(1,0), "Renamed" );
    tbl().editCell( RowCol(1,1), "4.5" );
    EXPECT_STREQ( tbl().text(RowCol(1,0)), "Line B" );
    EXPECT_STREQ( tbl().text(RowCol(1,1)), "4.5" );
    // As shown: the typed number right-aligned with the others.
    ASSERT_TRUE( win_->grab(LineGapTest::screenshotPath("mistie_correction_editor_table")) );
    EXPECT_EQ( uiShotTest::tableLayoutFaults(tbl(),{0}), "" );
    win_->lockBox()->click();
    tbl().editCell( RowCol(1,0), "Renamed" );
    EXPECT_STREQ( tbl().text(RowCol(1,0)), "Renamed" );

    // New again: the survey's lines, nothing of the edits.
    ASSERT_TRUE( win_->toolBar()->trigger("new") );
    EXPECT_EQ( rowTexts(tbl(),1), (std::vector<std::string>{
	       "Line B", "0.00", "0.00", "1.00"}) );
    EXPECT_TRUE( win_->fileName().isEmpty() );

    EXPECT_EQ( InituiDaxHelpPlugin(), nullptr );
    ASSERT_TRUE( win_->toolBar()->trigger("contexthelp") );
    const auto* help = drv_.findRecord( "help" );
    ASSERT_TRUE( help );
    EXPECT_EQ( help->text_, "mistie" );
}


TEST_F( LineGapCorrEditor, OpenEditSaveReopen )
{
    // The third name holds a colon, a comma and blanks, so a name with such characters must
    // survive writing, reading and saving.
    const std::vector<Entry> ents = { { "Line A", 1.25f, -3.5f, 0.8f },
	{ "3D_Seismic", 0.f, 0.f, 1.f }, { "odd: name, blanks", -2.f, 7.f, 2.f } };
    const BufferString fnm = writeCorrections( ents, "edit.miscor" );
    open( fnm );
    EXPECT_EQ( win_->fileName(), fnm );
    ASSERT_EQ( tbl().nrRows(), 3 );
    EXPECT_EQ( rowTexts(tbl(),2), (std::vector<std::string>{
	       "odd: name, blanks", "-2.00", "7.00", "2.00"}) );

    // Three decimals, although filled cells show two: the file must hold -6.126, while the
    // reopened table shows -6.13. Rounding on save would fail the comparison.
    tbl().editCell( RowCol(0,1), "-6.126" );
    tbl().editCell( RowCol(1,2), "45" );
    save();
    std::vector<Entry> exp = ents;
    exp[0].z_ = -6.126f;
    exp[1].phase_ = 45.f;
    expectEntries( parsedFile(fnm), exp );

    // Reopened elsewhere: what was saved.
    ASSERT_TRUE( win_->toolBar()->trigger("new") );
    open( fnm );
    EXPECT_EQ( rowTexts(tbl(),0), (std::vector<std::string>{
	       "Line A", "-6.13", "-3.50", "0.80"}) );

    // A file that cannot be read: logged, the table stays, the name goes.
    const BufferString bad = FilePath( LineGapTest::miscDir().buf(),
				       "bad.miscor" ).fullPath();
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(bad,BufferString("no parameter file"),err) );
    {
	OD::LogRecorder log;
	open( bad );
	EXPECT_TRUE( log.hasError("uiLineGapCorrMainWin::openCB - error reading "
				  "mistie correction file") );
    }
    // With the name gone, a later Save cannot land on the file opened earlier, while the rows
    // already on show are kept.
    EXPECT_TRUE( win_->fileName().isEmpty() );
    EXPECT_EQ( rowTexts(tbl(),0)[0], "Line A" );
    EXPECT_EQ( tbl().nrRows(), 3 );
}


TEST_F( LineGapCorrEditor, MergeKeepsOrReplaces )
{
    const BufferString base = writeCorrections( {{"L1",1.f,2.f,3.f}},
						"base.miscor" );
    const BufferString other = writeCorrections(
		{{"L9",9.f,9.f,9.f},{"L1",5.f,6.f,7.f}}, "other.miscor" );
    struct Case { bool replace_; const char* l1z_; };
    for ( const Case& c : { Case{false,"1.00"}, Case{true,"5.00"} } )
    {
	SCOPED_TRACE( c.replace_ ? "replace" : "keep" );
	// The merged rows are not saved, so reopening the base file gives each pass the same single L1
	// row to start from.
	open( base );
	LineGapTest::answerMerge( drv_, "Merge Other Correction File", other,
				  c.replace_ );
	ASSERT_TRUE( win_->toolBar()->trigger("plus") );
	ASSERT_EQ( tbl().nrRows(), 2 );
	// L1 keeps its place although the other file lists L9 first; the new name goes below. Only the
	// values of L1 depend on the choice, 1.00 when kept and 5.00 when replaced.
	EXPECT_EQ( rowTexts(tbl(),0)[0], "L1" );
	EXPECT_EQ( rowTexts(tbl(),0)[1], c.l1z_ );
	EXPECT_EQ( rowTexts(tbl(),1), (std::vector<std::string>{
		   "L9", "9.00", "9.00", "9.00"}) );
	EXPECT_EQ( win_->fileName(), base );
    }
    // An empty file name is refused in the dialog.
    LineGapTest::expectMergeRefusesNoFile( drv_, "Merge Other Correction File",
					   *win_->toolBar() );
}


TEST_F( LineGapCorrEditor, LowerRowOfANameWins )
{
    // This becomes the fifth row, below the survey's own "Line B". The file must hold one "Line
    // B", in the upper row's place but with the lower row's values 3, 30 and 1.5. The row without
    // a name is left out, so four entries remain.
    addRow( "Line B", "3", "30", "1.5" );
    addRow( "", "99", "99", "99" );
    const BufferString fnm = FilePath( LineGapTest::miscDir().buf(),
				       "dups.miscor" ).fullPath();
    drv_.queueFile( fnm, "Save Mistie Corrections" );
    ASSERT_TRUE( win_->toolBar()->trigger("saveas") );
    EXPECT_EQ( win_->fileName(), fnm );
    expectEntries( parsedFile(fnm), { { "Line A", 0.f, 0.f, 1.f },
	{ "Line B", 3.f, 30.f, 1.5f }, { "Line C", 0.f, 0.f, 1.f },
	{ "Line D", 0.f, 0.f, 1.f } } );
}


TEST_F( LineGapCorrEditor, RefusedCellsWriteNothing )
{
    const BufferString fnm = writeCorrections(
	{ {"Line A",1.f,2.f,1.f}, {"Line B",0.f,0.f,1.f} }, "refuse.miscor" );
    open( fnm );
    // Rows and columns count from 0 here but from 1 in the messages: 1, 2 is reported as row 2,
    // column 3. Note that "inf" and "1e30" are refused with the same words as "abc".
    struct Case { int row_, col_; const char* txt_; const char* msg_; };
    const Case cases[] = {
	{ 1, 2, "abc", "Row 2, column 3 does not hold a number" },
	{ 0, 1, "", "Row 1, column 2 does not hold a number" },
	{ 1, 3, "inf", "Row 2, column 4 does not hold a number" },
	{ 0, 3, "1e30", "Row 1, column 4 does not hold a number" },
	{ 1, 0, "Line\tB", "Row 2, column 1 holds a name with a control "
			   "character" },
	{ 0, 0, "Line A\nInjected: 1", "Row 1, column 1 holds a name with a "
				       "control character" },
    };
    // Taken after the input file is written, so that any difference found later comes from the
    // refused saves.
    const testutil::FileTree before = testutil::fileTree( IOM().surveyDir() );
    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.txt_ );
	win_->lockBox()->setChecked( false );
	const std::vector<std::string> old = rowTexts( tbl(), c.row_ );
	tbl().editCell( RowCol(c.row_,c.col_), c.txt_ );
	for ( const char* tool : { "save", "saveas" } )
	{
	    // Drops the records of the previous button, so the error found below belongs to this one.
	    drv_.clear();
	    ASSERT_TRUE( win_->toolBar()->trigger(tool) );
	    const auto* rec = drv_.findRecord( "error" );
	    ASSERT_TRUE( rec ) << tool;
	    EXPECT_EQ( rec->text_, c.msg_ ) << tool;
	    // No file dialog either.
	    EXPECT_FALSE( drv_.findRecord("file") ) << tool;
	    EXPECT_FALSE( win_->isHidden() );
	}
	EXPECT_EQ( testutil::treeChanges(before,
				testutil::fileTree(IOM().surveyDir())), "" );
	// Puts the good text back, so that each case has one bad cell and the final save has none.
	tbl().editCell( RowCol(c.row_,c.col_), old[c.col_].c_str() );
    }
    // Mended: saved.
    save();
    expectEntries( parsedFile(fnm), { {"Line A",1.f,2.f,1.f},
				      {"Line B",0.f,0.f,1.f} } );

    // Without a name, a cancelled Save As: logged, nothing written.
    ASSERT_TRUE( win_->toolBar()->trigger("new") );
    OD::LogRecorder log;
    drv_.queueFileCancel( "Save Mistie Corrections" );
    save();
    EXPECT_TRUE( log.hasError("uiLineGapCorrMainWin::saveCB - error saving "
			      "mistie corrections to file") );
}


// Stands outside the fixture, whose survey has 2D lines. Here the survey has 3D data only, and the
// editor must still open, with no rows.
TEST( LineGapCorrEditorSurvey, WithoutTwoDTheTableIsEmpty )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( LineGapTest::makeSurvey(false,true,err) ) << err.buf();
    uiLineGapMgr mgr( ODMainWin() );
    ASSERT_TRUE( ODMainWin()->menuMgr().triggerAction(
		    "Survey`Manage`Mistie Corrections") );
    ASSERT_TRUE( mgr.corrEditor() );
    EXPECT_EQ( mgr.corrEditor()->table()->nrRows(), 0 );
    deleteODMainWin();
    drv.expectAllUsed();
}
