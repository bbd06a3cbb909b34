// The analysis window as a user works it: the table's fill and number
// formats under the quality filter, Merge keeping or replacing, Save and
// Open round trips, when it asks to save, a failed Open keeping the shown
// ties, the dashboard page and help; and screenshots of the windows.
#include "linegaptesthelp.h"
#include "uishottesthelp.h"
#include "mistiedashboard.h"
#include "uifilterestdlg.h"
#include "uilinegapanalysismainwin.h"
#include "uilinegapestimatemainwin.h"
#include "uilinegapmgr.h"
#include "uimergeestdlg.h"

#include "errmsg.h"
#include "seisioobjinfo.h"
#include "survinfo.h"
#include "uibutton.h"
#include "uifileinput.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiseis2dlineselgrp.h"
#include "uitable.h"
#include <sys/stat.h>

extern "C" const char* InituiDaxHelpPlugin();

namespace
{

// 12 ties, qualities 0.05 to 0.6: five reach 0.4.
MistieData twelveTies()
{
    MistieData md;
    for ( int idx=0; idx<12; idx++ )
	md.add( BufferString("L",idx), 100+idx, BufferString("M",idx), 7,
		Coord(612345.26+idx,6712345.44), -4.567f+idx, 12.345f,
		1.126f, 0.05f*float(idx+1), false );
    return md;
}

int nrFilledRows( uiTable& tbl )
{
    int nr = 0;
    for ( int row=0; row<tbl.nrRows(); row++ )
	if ( *tbl.text(RowCol(row,0)) ) nr++;
    return nr;
}

} // namespace


using LineGapAnalysis = LineGapTest::AnalysisWinTest;


TEST_F( LineGapAnalysis, FillFormatsAndFilter )
{
    const BufferString fnm = LineGapTest::writeTies( twelveTies(), "twelve.mistie" );
    open( fnm );
    uiTable& tbl = *win_->table();
    ASSERT_EQ( tbl.nrRows(), 12 );
    EXPECT_EQ( nrFilledRows(tbl), 12 );
    // LineA, LineB, TrcA, TrcB, X, Y, Z, phase, amplitude, quality
    const char* row3[] = { "L3", "M3", "103", "7", "612348.3", "6712345.4",
			   "-1.57", "12.35", "1.13", "0.200" };
    for ( int col=0; col<10; col++ )
	EXPECT_STREQ( tbl.text(RowCol(3,col)), row3[col] ) << col;
    EXPECT_EQ( tbl.columnLabels().get(6), "Z Mistie\n(ms)" );
    // As shown: numbers right-aligned, names left, no strip at the right.
    ASSERT_TRUE( win_->grab(LineGapTest::screenshotPath("mistie_analysis_table")) );
    EXPECT_EQ( uiShotTest::tableLayoutFaults(tbl,{0,1}), "" );

    // Five reach 0.4: 12 rows, the first five filled with those ties.
    drv_.clear();
    filter( 0.4f, true );
    EXPECT_FLOAT_EQ( win_->minQuality(), 0.4f );
    EXPECT_EQ( tbl.nrRows(), 12 );
    EXPECT_EQ( nrFilledRows(tbl), 5 );
    EXPECT_STREQ( tbl.text(RowCol(0,0)), "L7" );
    EXPECT_STREQ( tbl.text(RowCol(4,0)), "L11" );

    // The dialog shows the filter in force; switched off, all show again.
    drv_.onDialog( "Filters on Mistie Estimates", []( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiFilterEstDlg&>( d );
	EXPECT_TRUE( dlg.qualityField()->isChecked() );
	EXPECT_FLOAT_EQ( dlg.qualityField()->getFValue(), 0.4f );
	dlg.qualityField()->setChecked( false );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    ASSERT_TRUE( win_->toolBar()->trigger("minus") );
    EXPECT_TRUE( mIsUdf(win_->minQuality()) );
    EXPECT_EQ( nrFilledRows(tbl), 12 );
}


TEST_F( LineGapAnalysis, MergeKeepsOrReplaces )
{
    MistieData base;
    base.add( "A", 1, "B", 2, Coord(0,0), 5.f, 10.f, 2.f, 0.9f, false );
    MistieData other;
    // The same tie seen from the other line, and a new one.
    other.add( "B", 2, "A", 1, Coord(0,0), 3.f, 30.f, 4.f, 0.7f, false );
    other.add( "C", 3, "D", 4, Coord(1,1), 1.f, 0.f, 1.f, 1.f, false );
    const BufferString basefnm = LineGapTest::writeTies( base, "base.mistie" );
    const BufferString otherfnm = LineGapTest::writeTies( other, "other.mistie" );
    struct Case { bool replace_; float z_, phase_, amp_, qual_; };
    // Replaced values turn into the stored tie's orientation.
    const Case cases[] = { { false, 5.f, 10.f, 2.f, 0.9f },
			   { true, -3.f, -30.f, 0.25f, 0.7f } };
    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.replace_ ? "replace" : "keep" );
	drv_.clear();
	drv_.answer( 0, "have not been saved" );
	open( basefnm );
	merge( otherfnm, c.replace_ );
	const MistieData& md = win_->misties();
	ASSERT_EQ( md.size(), 2 );
	EXPECT_EQ( md.lineA(0), "A" );
	EXPECT_FLOAT_EQ( md.getZMistie(0), c.z_ );
	EXPECT_FLOAT_EQ( md.getPhaseMistie(0), c.phase_ );
	EXPECT_FLOAT_EQ( md.getAmpMistie(0), c.amp_ );
	EXPECT_FLOAT_EQ( md.getQuality(0), c.qual_ );
	EXPECT_EQ( md.lineA(1), "C" );
	EXPECT_EQ( win_->fileName(), basefnm );
	EXPECT_EQ( nrFilledRows(*win_->table()), 2 );
	EXPECT_TRUE( win_->isModified() );
    }
    // An empty file name is refused in the dialog.
    LineGapTest::expectMergeRefusesNoFile( drv_, "Merge Other Mistie File",
					   *win_->toolBar() );
}


TEST_F( LineGapAnalysis, SaveOpenRoundTripAndAskToSave )
{
    // New from the estimation dialog on the demo lines.
    drv_.onDialog( "Mistie Estimation", []( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiLineGapEstimateMainWin&>( d );
	dlg.seismicGroup()->lineSel()->chooseAll( true );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    ASSERT_TRUE( win_->toolBar()->trigger("new") );
    const MistieData made = win_->misties();
    ASSERT_GT( made.size(), 0 );
    EXPECT_TRUE( win_->isModified() );
    EXPECT_TRUE( win_->fileName().isEmpty() );

    // Save without a name, the dialog cancelled: nothing written, one log.
    {
	OD::LogRecorder log;
	drv_.queueFileCancel( "Save Misties" );
	ASSERT_TRUE( win_->toolBar()->trigger("save") );
	EXPECT_EQ( log.errors().size(), 1u );
	EXPECT_TRUE( log.hasError("saveCB - error saving misties to file") );
	EXPECT_TRUE( win_->isModified() );
    }
    const auto* frec = drv_.findRecord( "file", "Save Misties" );
    ASSERT_TRUE( frec );

    // New asks while the ties are not saved; "save" runs Save.
    const BufferString fnm = FilePath( LineGapTest::miscDir().buf(),
				       "made.mistie" ).fullPath();
    drv_.answer( 1, "The latest misties have not been saved.\n"
		    "Do you want to save them?" );
    drv_.queueFile( FilePath(LineGapTest::miscDir().buf(),"made").fullPath(),
		    "Save Misties" );
    drv_.onDialog( "Mistie Estimation", []( uiDialog& d ) { d.pressCancel(); } );
    ASSERT_TRUE( win_->toolBar()->trigger("new") );
    ASSERT_TRUE( File::exists(fnm) ) << "default extension";
    // A cancelled New empties the file name and keeps the ties.
    EXPECT_TRUE( win_->fileName().isEmpty() );
    EXPECT_EQ( win_->misties().size(), made.size() );
    EXPECT_FALSE( win_->isModified() );

    // Open reads back what Save wrote; nothing to ask before or after.
    open( fnm );
    EXPECT_EQ( win_->fileName(), fnm );
    const MistieData& back = win_->misties();
    ASSERT_EQ( back.size(), made.size() );
    for ( int idx=0; idx<made.size(); idx++ )
    {
	EXPECT_EQ( back.lineA(idx), made.lineA(idx) );
	EXPECT_EQ( back.trcB(idx), made.trcB(idx) );
	EXPECT_EQ( back.getPos(idx).y, made.getPos(idx).y );
	EXPECT_EQ( back.getZMistie(idx), made.getZMistie(idx) );
	EXPECT_EQ( back.getQuality(idx), made.getQuality(idx) );
    }

    // A damaged file: logged, the shown ties stay, the name is cleared.
    const BufferString bad = FilePath( LineGapTest::miscDir().buf(),
				       "bad.mistie" ).fullPath();
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(bad,BufferString("LineA\tnonsense\n"
		 "x\ty\n"),err) );
    {
	OD::LogRecorder log;
	open( bad );
	EXPECT_TRUE( log.hasError("openCB - error reading mistie file") );
    }
    EXPECT_EQ( win_->misties().size(), made.size() );
    EXPECT_TRUE( win_->fileName().isEmpty() );
    EXPECT_EQ( nrFilledRows(*win_->table()), made.size() );

    // Merge into the opened file, then close: the merged ties are asked for.
    open( fnm );
    merge( fnm, false );
    drv_.answer( 0, "have not been saved" );
    win_->close();
    EXPECT_EQ( drv_.nrRecords("question"), 2 );
    // Closed: the table follows the emptied tie table.
    EXPECT_EQ( win_->misties().size(), 0 );
    EXPECT_EQ( nrFilledRows(*win_->table()), 0 );
}


TEST_F( LineGapAnalysis, DashboardAndHelp )
{
    open( LineGapTest::writeTies(twelveTies(),"twelve.mistie") );
    filter( 0.4f, true );
    ASSERT_TRUE( win_->toolBar()->trigger("xplot") );
    const auto* rec = drv_.findRecord( "url" );
    ASSERT_TRUE( rec );
    const BufferString page = rec->text_;
    struct stat st;
    ASSERT_EQ( ::lstat(page.buf(),&st), 0 ) << page.buf();
    EXPECT_EQ( st.st_mode & 0777, 0600u );
    BufferString content;
    ASSERT_TRUE( File::getContent(page,content) );
    MistieDashboard::Input inp( win_->misties(), win_->corrections() );
    inp.minquality_ = 0.4f;
    inp.zunit_ = "(ms)";
    EXPECT_EQ( std::string(content.buf()), MistieDashboard::page(inp) );
    // Five shown ties: five rows between the labels and the closing text.
    const std::string tail = MistieDashboard::dataPart( inp );
    EXPECT_EQ( std::count(tail.begin(),tail.end(),'\n'), 3+5+4 );
    File::remove( page );

    EXPECT_EQ( InituiDaxHelpPlugin(), nullptr );
    ASSERT_TRUE( win_->toolBar()->trigger("contexthelp") );
    const auto* help = drv_.findRecord( "help" );
    ASSERT_TRUE( help );
    EXPECT_EQ( help->caption_, "dax" );
    EXPECT_EQ( help->text_, "mistie" );
}


// PNGs under the build tree: the estimation dialog, the analysis window
// with the demo's ties, and the filter and merge dialogs.
TEST_F( LineGapAnalysis, Screenshots )
{
    drv_.onDialog( "Mistie Estimation", []( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiLineGapEstimateMainWin&>( d );
	dlg.seismicGroup()->lineSel()->chooseAll( true );
	dlg.seismicGroup()->include3DBox()->setChecked( true );
	EXPECT_TRUE( d.grab(LineGapTest::screenshotPath(
				"mistie_estimation_dialog")) );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    ASSERT_TRUE( win_->toolBar()->trigger("new") );
    ASSERT_GT( win_->misties().size(), 0 );
    EXPECT_TRUE( win_->grab(LineGapTest::screenshotPath(
				"mistie_analysis_window")) );
    drv_.onDialog( "Filters on Mistie Estimates", []( uiDialog& d )
    {
	EXPECT_TRUE( d.grab(LineGapTest::screenshotPath("mistie_filter_dialog")) );
	d.pressCancel();
    } );
    ASSERT_TRUE( win_->toolBar()->trigger("minus") );
    drv_.onDialog( "Merge Other Mistie File", []( uiDialog& d )
    {
	EXPECT_TRUE( d.grab(LineGapTest::screenshotPath("mistie_merge_dialog")) );
	d.pressCancel();
    } );
    ASSERT_TRUE( win_->toolBar()->trigger("plus") );
    drv_.answer( 0, "have not been saved" );
    win_->close();
}
