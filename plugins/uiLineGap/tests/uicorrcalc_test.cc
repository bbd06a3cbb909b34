// Calculate Corrections of the analysis window as a user works it: the
// dialog's reference lines, iteration limit, minimum changes and the
// window's quality filter reach the solvers (the two-line case against its
// closed form), a negative minimum change becomes 0, a table without a
// usable tie is refused; the viewer's table, Save and Save As, and when
// closing it asks to save.
#include "linegaptesthelp.h"
#include "uishottesthelp.h"
#include "uicorrcalcdlg.h"
#include "uicorrviewer.h"

#include "errmsg.h"
#include "uibufferstringsetselgrp.h"
#include "uitable.h"
#include <cmath>

namespace
{

// A loop of three lines with a closing error, a tie that measured nothing
// and a weak one.
MistieData loopTies()
{
    // Around the loop the Z misties add up to 8 - 3 - 4 = 1, not 0, so no set of shifts removes
    // them all and the solvers have to spread the remainder. The qualities are spaced for the
    // filters used below: 0.5 keeps the first three ties, 0.75 only the first two.
    MistieData md;
    md.add( "L1", 10, "L2", 20, Coord(1,1), 8.f, 20.f, 1.5f, 0.9f, false );
    md.add( "L2", 30, "L3", 40, Coord(2,2), -3.f, -12.f, 0.8f, 0.8f, false );
    md.add( "L3", 50, "L1", 60, Coord(3,3), -4.f, 5.f, 0.9f, 0.7f, false );
    md.add( "L1", 70, "L3", 80, Coord(4,4), 6.f, -9.f, 1.2f, 0.4f, false );
    md.add( "3D_Seismic", 1, "L2", 9, Coord(0,0), 0.f, 0.f, 1.f, 0.f, false );
    return md;
}

// One round of input for the calculation. All but filter_ go into the dialog; calculate() does not
// apply filter_, so a test has to set it in the window beforehand.
struct CalcChoice
{
    const char*	what_;
    std::vector<const char*> refs_;
    int		maxiter_;
    float	minz_, minphase_, minamp_;
    float	filter_;	// undefined: no filter
};

// Compares entry by entry, so the order of the names must agree too. The floats must be equal
// without tolerance, which holds for the same solver run on the same ties and for a file that
// keeps full precision. The size check comes first so that the loop does not read past the shorter
// table.
void expectSameCorrections( const MistieCorrectionData& got,
			    const MistieCorrectionData& exp )
{
    ASSERT_EQ( got.size(), exp.size() );
    for ( int idx=0; idx<exp.size(); idx++ )
    {
	EXPECT_EQ( got.getDataName(idx), exp.getDataName(idx) );
	EXPECT_EQ( got.getZCor(idx), exp.getZCor(idx) ) << idx;
	EXPECT_EQ( got.getPhaseCor(idx), exp.getPhaseCor(idx) ) << idx;
	EXPECT_EQ( got.getAmpCor(idx), exp.getAmpCor(idx) ) << idx;
    }
}

} // namespace


class LineGapCorrCalc : public LineGapTest::AnalysisWinTest
{
protected:
    // The calculation dialog answered with the choices.
    void calculate( const CalcChoice& c, bool expectok=true )
    {
	// The answer is registered before the button is triggered, because the dialog runs inside that
	// call. The lambda takes its own copy of the choices.
	drv_.onDialog( "Calculate Mistie Corrections", [c,expectok]( uiDialog& d )
	{
	    auto& dlg = dynamic_cast<uiCorrCalcDlg&>( d );
	    BufferStringSet refs;
	    for ( const char* r : c.refs_ ) refs.add( r );
	    dlg.refLineSel()->setChosen( refs );
	    dlg.maxIterFld()->box()->setValue( c.maxiter_ );
	    dlg.minZChangeFld()->setValue( c.minz_ );
	    dlg.minPhaseChangeFld()->setValue( c.minphase_ );
	    dlg.minAmpChangeFld()->setValue( c.minamp_ );
	    // A refused OK leaves the dialog open, so the handler then has to cancel it for the
	    // trigger below to return.
	    EXPECT_EQ( dlg.pressOK(), expectok );
	    if ( !expectok ) dlg.pressCancel();
	} );
	ASSERT_TRUE( win_->toolBar()->trigger("attributes") );
    }
};


TEST_F( LineGapCorrCalc, ChoicesReachTheSolvers )
{
    // The ties reach the window through a file, while the expected values are computed from the
    // table in memory. Exact agreement therefore also needs the file to keep the values unchanged.
    open( LineGapTest::writeTies(loopTies(),"loop.mistie") );
    const CalcChoice cases[] = {
	{ "defaults, one reference", { "L1" }, 200, 0.01f, 0.01f, 0.001f,
	  mUdf(float) },
	{ "no reference, one iteration", {}, 1, 0.f, 0.f, 0.f, mUdf(float) },
	{ "filtered, two references", { "L2", "L3" }, 3, 0.5f, 2.f, 0.1f, 0.5f },
	{ "3D reference, tight", { "3D_Seismic" }, 500, 0.f, 0.f, 0.f, 0.75f },
    };
    for ( const CalcChoice& c : cases )
    {
	SCOPED_TRACE( c.what_ );
	// The window keeps its filter from one round to the next, so an unfiltered case following a
	// filtered one has to switch it off. The 0.5 passed there only fills the field, since the
	// filter is unchecked.
	if ( !mIsUdf(c.filter_) )
	    filter( c.filter_, true );
	else if ( !mIsUdf(win_->minQuality()) )
	    filter( 0.5f, false );
	calculate( c );
	BufferStringSet refs;
	for ( const char* r : c.refs_ ) refs.add( r );
	// No filter in the window corresponds to a minimum quality of 0 for the solvers.
	const float minq = mIsUdf(c.filter_) ? 0.f : c.filter_;
	MistieCorrectionData exp;
	// Z, phase and amplitude are solved separately: they share references, quality limit and
	// iteration limit, but each has its own minimum change. The 0.75 is the damping; the helper
	// above sets no such value in the dialog, so the window has to use the same number for the
	// results to match.
	exp.computeZCor( loopTies(), refs, minq, c.maxiter_, 0.75f, c.minz_ );
	exp.computePhaseCor( loopTies(), refs, minq, c.maxiter_, 0.75f,
			     c.minphase_ );
	exp.computeAmpCor( loopTies(), refs, minq, c.maxiter_, 0.75f,
			   c.minamp_ );
	expectSameCorrections( win_->corrections(), exp );
	// Equality alone would accept an infinity on both sides, so finiteness is tested separately.
	for ( int idx=0; idx<exp.size(); idx++ )
	    EXPECT_TRUE( std::isfinite(win_->corrections().getZCor(idx))
		      && std::isfinite(win_->corrections().getAmpCor(idx)) );
	ASSERT_TRUE( win_->corrViewer() );
	EXPECT_FALSE( win_->corrViewer()->isHidden() );
	// Closing the viewer with unsaved corrections asks a question, so the answer must be queued
	// first; 0 declines to save. The expectAllUsed below then proves that the question was really
	// asked in this round.
	drv_.answer( 0, "mistie corrections have not been saved" );
	win_->corrViewer()->close();
	drv_.expectAllUsed();
    }
}


// One tie of Z 10 between two lines, line A held: damping 0.75 gives -7.5
// after one iteration and converges to -10.
TEST_F( LineGapCorrCalc, TwoLinesConvergeAsTheClosedForm )
{
    MistieData md;
    md.add( "A", 1, "B", 2, Coord(0,0), 10.f, 0.f, 1.f, 1.f, false );
    open( LineGapTest::writeTies(md,"two.mistie") );
    struct Case { int maxiter_; float minz_; double zb_; };
    // Removing 0.75 of the remaining mistie per iteration gives B = -10 * (1 - 0.25^n): -7.5 after
    // one, -9.375 after two, and -10 within float precision long before 500. A minimum change of 0
    // keeps the threshold from stopping the run early.
    const Case cases[] = { { 1, 0.f, -7.5 }, { 500, 0.f, -10. } };
    for ( const Case& c : cases )
    {
	calculate( { "", { "A" }, c.maxiter_, c.minz_, 0.f, 0.f, mUdf(float) } );
	const MistieCorrectionData& cor = win_->corrections();
	// A negative index means the line has no entry; stopping here keeps the lookups below from
	// using it.
	ASSERT_GE( cor.getIndex("B"), 0 );
	EXPECT_NEAR( cor.getZCor(cor.getIndex("B")), c.zb_, 1e-4 );
	// A is the reference and must stay at exactly 0, so no tolerance is allowed, unlike for B.
	EXPECT_EQ( cor.getZCor(cor.getIndex("A")), 0.f );
	drv_.answer( 0, "mistie corrections have not been saved" );
	win_->corrViewer()->close();
    }
}


TEST_F( LineGapCorrCalc, NegativeMinimumChangeBecomesZero )
{
    open( LineGapTest::writeTies(loopTies(),"loop.mistie") );
    drv_.onDialog( "Calculate Mistie Corrections", []( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiCorrCalcDlg&>( d );
	// The defaults and limits.
	EXPECT_EQ( dlg.maxIterFld()->box()->getIntValue(), 200 );
	EXPECT_EQ( dlg.maxIterFld()->box()->minValue(), 1 );
	EXPECT_EQ( dlg.maxIterFld()->box()->maxValue(), 500 );
	// The list holds the names from both sides of the ties, each once and in sorted order,
	// including the 3D data set.
	EXPECT_EQ( dlg.refLineSel()->names(),
		   BufferStringSet({"3D_Seismic","L1","L2","L3"}) );
	EXPECT_EQ( dlg.refLineSel()->nrChosen(), 0 );
	EXPECT_STREQ( dlg.okText().getFullString(), "Calculate" );
	uiGenInput* flds[] = { dlg.minZChangeFld(), dlg.minPhaseChangeFld(),
			       dlg.minAmpChangeFld() };
	const float defs[] = { 0.01f, 0.01f, 0.001f };
	for ( int idx=0; idx<3; idx++ )
	{
	    EXPECT_FLOAT_EQ( flds[idx]->getFValue(), defs[idx] );
	    // OK is not pressed in this test, so the value read back right after the text is set shows
	    // that the field itself turns -5 into 0, without waiting for the dialog to be accepted.
	    flds[idx]->setText( "-5" );
	    EXPECT_EQ( flds[idx]->getFValue(), 0.f ) << idx;
	}
	EXPECT_EQ( BufferString(flds[0]->titleText().getFullString()),
		   "Minimum RMS Z Mistie Change (ms)" );
	dlg.pressCancel();
    } );
    ASSERT_TRUE( win_->toolBar()->trigger("attributes") );
    // Cancelled: nothing solved, no viewer.
    EXPECT_EQ( win_->corrections().size(), 0 );
    EXPECT_FALSE( win_->corrViewer() );
}


TEST_F( LineGapCorrCalc, NoUsableTieIsRefused )
{
    MistieData failed;
    // The two ties have qualities 0 and 0.2, so a minimum of 0.5 leaves none to solve with.
    failed.add( "3D_Seismic", 1, "L2", 9, Coord(0,0), 0.f, 0.f, 1.f, 0.f,
		false );
    failed.add( "L1", 1, "L2", 2, Coord(0,0), 3.f, 0.f, 1.f, 0.2f, false );
    struct Case { const char* what_; const char* fnm_; float filter_; };
    // Without a file name nothing is opened, and the round runs on the table the window starts
    // with. This case must stay first, as the next one loads ties.
    const Case cases[] = { { "empty table", nullptr, mUdf(float) },
			   { "below the filter", "weak.mistie", 0.5f } };
    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.what_ );
	if ( c.fnm_ )
	    open( LineGapTest::writeTies(failed,c.fnm_) );
	if ( !mIsUdf(c.filter_) )
	    filter( c.filter_, true );
	// Drops the records of earlier rounds, so that the error found below comes from this
	// calculation.
	drv_.clear();
	calculate( { "", {}, 200, 0.01f, 0.01f, 0.001f, c.filter_ }, false );
	const auto* rec = drv_.findRecord( "error" );
	ASSERT_TRUE( rec );
	EXPECT_EQ( rec->text_,
		   "No ties of sufficient quality to calculate corrections" );
	EXPECT_EQ( win_->corrections().size(), 0 );
	EXPECT_FALSE( win_->corrViewer() );
    }
    // Unfiltered, the measured tie alone makes finite corrections.
    filter( 0.5f, false );
    // With L1 held at 0, L2 has to take up the whole mistie of 3: 3 - 0 + (-3) = 0. The tie of
    // quality 0 must not turn any entry into NaN or infinity.
    calculate( { "", { "L1" }, 200, 0.f, 0.f, 0.f, mUdf(float) } );
    const MistieCorrectionData& cor = win_->corrections();
    ASSERT_GE( cor.getIndex("L2"), 0 );
    EXPECT_NEAR( cor.getZCor(cor.getIndex("L2")), -3., 1e-3 );
    for ( int idx=0; idx<cor.size(); idx++ )
	EXPECT_TRUE( std::isfinite(cor.getZCor(idx))
		  && std::isfinite(cor.getPhaseCor(idx))
		  && std::isfinite(cor.getAmpCor(idx)) ) << idx;
    drv_.answer( 0, "mistie corrections have not been saved" );
    win_->corrViewer()->close();
}


TEST_F( LineGapCorrCalc, ViewerShowsSavesAndAsksOnce )
{
    open( LineGapTest::writeTies(loopTies(),"loop.mistie") );
    calculate( { "", { "L1" }, 200, 0.01f, 0.01f, 0.001f, mUdf(float) } );
    uiCorrViewer* vwr = win_->corrViewer();
    ASSERT_TRUE( vwr );
    EXPECT_EQ( vwr->caption().getString(), "Mistie Correction Viewer" );
    uiTable& tbl = *vwr->table();
    EXPECT_EQ( tbl.columnLabels(), BufferStringSet({"Line/Dataset",
	"Z Shift (ms)","Phase Rotation (deg)","Amplitude Scalar"}) );
    const MistieCorrectionData& cor = win_->corrections();
    ASSERT_EQ( tbl.nrRows(), cor.size() );
    for ( int row=0; row<cor.size(); row++ )
    {
	EXPECT_EQ( BufferString(tbl.text(RowCol(row,0))), cor.getDataName(row) );
	char buf[64];
	// The table shows two decimals, so its cells are compared as formatted text; full precision is
	// checked further down on the saved file.
	std::snprintf( buf, sizeof(buf), "%.2f", cor.getZCor(row) );
	EXPECT_STREQ( tbl.text(RowCol(row,1)), buf ) << row;
	std::snprintf( buf, sizeof(buf), "%.2f", cor.getAmpCor(row) );
	EXPECT_STREQ( tbl.text(RowCol(row,3)), buf ) << row;
    }
    EXPECT_TRUE( tbl.isCellReadOnly(RowCol(0,1)) );
    ASSERT_TRUE( vwr->grab(LineGapTest::screenshotPath("mistie_correction_table")) );
    EXPECT_EQ( uiShotTest::tableLayoutFaults(tbl,{0}), "" );

    // Save without a name, the dialog cancelled: one log, nothing written.
    {
	// The recorder lives only in this block, so the count of one error covers this cancelled save
	// and nothing after it.
	OD::LogRecorder log;
	drv_.queueFileCancel( "Save Mistie Corrections" );
	ASSERT_TRUE( vwr->toolBar()->trigger("save") );
	EXPECT_TRUE( log.hasError("uiCorrViewer::saveCB - error saving mistie "
				  "corrections to file") );
	EXPECT_EQ( log.errors().size(), 1u );
    }
    // The record proves that the file dialog did open. The name must stay empty after the cancel,
    // or the next save would write without asking for one.
    const auto* frec = drv_.findRecord( "file", "Save Mistie Corrections" );
    ASSERT_TRUE( frec );
    EXPECT_TRUE( vwr->fileName().isEmpty() );

    // Closing unsaved asks once; "save" goes to Save As.
    const BufferString fnm = FilePath( LineGapTest::miscDir().buf(),
				       "loop.miscor" ).fullPath();
    // Both replies are queued before closing, since close() runs the question and then the file
    // dialog in one call. Answer 1 chooses to save, and the name is given without extension to
    // show that "loop" becomes "loop.miscor".
    drv_.answer( 1, "The latest mistie corrections have not been saved.\n"
		    "Do you want to save them?" );
    drv_.queueFile( FilePath(LineGapTest::miscDir().buf(),"loop").fullPath(),
		    "Save Mistie Corrections" );
    vwr->close();
    EXPECT_EQ( drv_.nrRecords("question"), 1 );
    ASSERT_TRUE( File::exists(fnm) ) << "default extension";
    MistieCorrectionData back;
    ASSERT_TRUE( back.read(fnm) ) << back.errMsg().buf();
    expectSameCorrections( back, cor );
    EXPECT_EQ( vwr->fileName(), fnm );

    // Saved: closing asks nothing; Save writes to the same file again.
    vwr->show();
    // The file is removed first, so that its existence afterwards proves that Save wrote it again.
    // No file dialog reply is queued, as the name is already known.
    File::remove( fnm );
    ASSERT_TRUE( vwr->toolBar()->trigger("save") );
    EXPECT_TRUE( File::exists(fnm) );
    vwr->close();
    EXPECT_EQ( drv_.nrRecords("question"), 1 );

    // A new calculation forgets the file; New closes the viewer, asking.
    calculate( { "", { "L2" }, 200, 0.01f, 0.01f, 0.001f, mUdf(float) } );
    EXPECT_EQ( win_->corrViewer(), vwr );
    // Had the old name been kept, Save would overwrite the earlier file with the new result
    // without asking.
    EXPECT_TRUE( vwr->fileName().isEmpty() );
    drv_.answer( 0, "The latest mistie corrections have not been saved" );
    // The estimation dialog is cancelled, yet the corrections are gone below: New clears them
    // whether or not an estimate follows. The question count is cumulative, so 2 means just one
    // more since the first close.
    drv_.onDialog( "Mistie Estimation", []( uiDialog& d ) { d.pressCancel(); } );
    ASSERT_TRUE( win_->toolBar()->trigger("new") );
    EXPECT_TRUE( vwr->isHidden() );
    EXPECT_EQ( win_->corrections().size(), 0 );
    EXPECT_EQ( drv_.nrRecords("question"), 2 );
}
