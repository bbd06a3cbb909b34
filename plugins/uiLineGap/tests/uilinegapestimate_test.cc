// The estimation dialog opened by New of the analysis window from the main
// window's menu, filled and accepted as a user would: its ties equal those
// od_batch mistie writes with the same settings (with and without the 3D
// volume) and those of the horizon estimators; the Z gate defaults, clamp
// and swap; every refusal; a cancelled task keeps the dialog open.
#include "linegaptesthelp.h"
#include "uilinegapanalysismainwin.h"
#include "uilinegapestimatemainwin.h"
#include "uilinegapmgr.h"

#include "bendpointfinder.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "line2dintersection.h"
#include "mistie2d3d.h"
#include "mistieestimator.h"
#include "seisioobjinfo.h"
#include "survinfo.h"
#include "uibutton.h"
#include "uigeninput.h"
#include "uihorinputgrp.h"
#include "uiioobjsel.h"
#include "uiseis2dlineselgrp.h"
#include "uispinbox.h"
#include "uitable.h"
#include <cmath>

namespace
{

// Ties are compared index by index, so both sets must hold them in the same order. Lines and trace
// numbers must match exactly, the computed values within a small tolerance; a NaN on either side
// fails, even when both have it.
void expectSameTies( const MistieData& got, const MistieData& exp )
{
    // Ends this function before the loop can index past the shorter set. The calling test itself
    // carries on.
    ASSERT_EQ( got.size(), exp.size() );
    for ( int idx=0; idx<exp.size(); idx++ )
    {
	EXPECT_EQ( got.lineA(idx), exp.lineA(idx) ) << idx;
	EXPECT_EQ( got.lineB(idx), exp.lineB(idx) ) << idx;
	EXPECT_EQ( got.trcA(idx), exp.trcA(idx) ) << idx;
	EXPECT_EQ( got.trcB(idx), exp.trcB(idx) ) << idx;
	EXPECT_NEAR( got.getZMistie(idx), exp.getZMistie(idx), 1e-4 ) << idx;
	EXPECT_NEAR( got.getPhaseMistie(idx), exp.getPhaseMistie(idx), 1e-3 )
	    << idx;
	EXPECT_NEAR( got.getAmpMistie(idx), exp.getAmpMistie(idx), 1e-5 ) << idx;
	EXPECT_NEAR( got.getQuality(idx), exp.getQuality(idx), 1e-5 ) << idx;
    }
}

} // namespace


class LineGapEstimate : public LineGapTest::AnalysisWinTest
{
protected:
    // New from the tool bar, the dialog answered by fill.
    void runNew( std::function<void(uiLineGapEstimateMainWin&)> fill )
    {
	// The handler has to be in place before "new" is triggered, because the dialog is opened and
	// answered within that trigger. An ASSERT in the handler leaves only the handler, so each fill
	// must itself press OK or Cancel.
	drv_.onDialog( "Mistie Estimation", [fill]( uiDialog& d )
	{
	    auto* dlg = dynamic_cast<uiLineGapEstimateMainWin*>( &d );
	    ASSERT_TRUE( dlg );
	    fill( *dlg );
	} );
	ASSERT_TRUE( win_->toolBar()->trigger("new") );
    }

};


TEST_F( LineGapEstimate, SeismicTiesEqualBatch )
{
    for ( const bool with3d : { false, true } )
    {
	SCOPED_TRACE( with3d ? "with 3D" : "2D only" );
	// On the second pass the window still holds the unsaved ties of the first, so New asks about
	// them and the answer must be ready beforehand.
	if ( win_->misties().size() )
	    drv_.answer( 0, "have not been saved" );
	runNew( [with3d]( uiLineGapEstimateMainWin& dlg )
	{
	    LineGapTest::setBatchSettings( *dlg.seismicGroup(), with3d );
	    EXPECT_TRUE( dlg.pressOK() );
	} );
	ASSERT_GT( win_->misties().size(), 2 );

	const BufferString outdir = File::makeTempDir( "linegapbatch" );
	int status = 0;
	// The batch program runs on the same survey and data set as the dialog; --no3d is added just
	// for the 2D pass, to match the with3d given to setBatchSettings.
	const std::string out = LineGapTest::runCommand( std::string(ORV_BIN_DIR)
	    + "/od_batch mistie --dataroot '" + root_.buf() + "' --survey Demo"
	    + " --seis '" + Synth::DemoSurvey::sKey2DDataSet() + "' --out '"
	    + outdir.buf() + "' --overwrite" + (with3d ? "" : " --no3d"),
	    status );
	ASSERT_EQ( status, 0 ) << out;
	MistieData batch;
	ASSERT_TRUE( batch.read(FilePath(outdir.buf(),"misties.mistie")
				.fullPath(),false,false) ) << batch.errMsg();
	// Counts the ties whose first line is a 3D one. Without this check, the comparison would also
	// succeed if both sides had left out the 3D volume.
	int nr3d = 0;
	for ( int idx=0; idx<batch.size(); idx++ )
	    if ( batch.lineA(idx).startsWith("3D_") ) nr3d++;
	EXPECT_EQ( nr3d > 0, with3d );
	expectSameTies( win_->misties(), batch );
	EXPECT_EQ( win_->table()->nrRows(), batch.size() );
	// The batch run made a corrected data set: start afresh on the next.
	File::removeDir( outdir );
    }
}


TEST_F( LineGapEstimate, HorizonTiesEqualEstimators )
{
    const MultiID hor2d = LineGapTest::keyOf( Synth::DemoSurvey::horizon2DName(0),
				 EMHorizon2DTranslatorGroup::ioContext() );
    const MultiID hor3d = LineGapTest::keyOf( Synth::DemoSurvey::horizonName(0),
				 EMHorizon3DTranslatorGroup::ioContext() );
    ASSERT_FALSE( hor2d.isUdf() );
    ASSERT_FALSE( hor3d.isUdf() );
    for ( const bool with3d : { false, true } )
    {
	SCOPED_TRACE( with3d ? "with 3D" : "2D only" );
	if ( win_->misties().size() )
	    drv_.answer( 0, "have not been saved" );
	runNew( [&]( uiLineGapEstimateMainWin& dlg )
	{
	    // False selects the horizon input, which must hide the seismic group and show the horizon
	    // group.
	    dlg.choiceFld()->setValue( false );
	    EXPECT_FALSE( dlg.seismicGroup()->isDisplayed() );
	    EXPECT_TRUE( dlg.horizonGroup()->isDisplayed() );
	    OrvLib::uiHorInputGrp* inp = dlg.horizonGroup()->horInput();
	    ASSERT_TRUE( inp->hor2DFld()->setInput(hor2d) );
	    inp->lineSel()->chooseAll( true );
	    ASSERT_TRUE( inp->include3DBox() );
	    inp->include3DBox()->setChecked( with3d );
	    // The trace step matters only for ties between 2D and 3D, so the field is enabled just
	    // when 3D is included.
	    EXPECT_EQ( dlg.horizonGroup()->traceStepFld()->isSensitiveInTree(),
		       with3d );
	    if ( with3d )
	    {
		ASSERT_TRUE( inp->hor3DFld()->setInput(hor3d) );
		// Must stay equal to the 7 given to the 2D-3D estimator below, or the two sides are
		// computed with different steps.
		dlg.horizonGroup()->traceStepFld()->setValue( 7 );
	    }
	    EXPECT_TRUE( dlg.pressOK() );
	} );

	// The same inputs straight through the engine.
	TypeSet<Pos::GeomID> gids;
	PtrMan<IOObj> seis2d = IOM().getLocal(
	    Synth::DemoSurvey::sKey2DDataSet(),
	    SeisTrc2DTranslatorGroup::sGroupName() );
	ASSERT_TRUE( seis2d );
	Seis2DDataSet( *seis2d ).getGeomIDs( gids );
	// Each step feeds the next: the bend points simplify the line geometry, the crossings are
	// found from them and written into the set passed by reference, and the estimator reads the
	// horizon at those crossings. The bend points are used again for the 3D overlap.
	BendPointFinder2DGeomSet bp( gids );
	ASSERT_TRUE( bp.execute() );
	Line2DInterSectionSet crossings;
	Line2DInterSectionFinder isf( bp.bendPoints(), crossings );
	ASSERT_TRUE( isf.execute() );
	MistieEstimatorFromHorizon est( hor2d, crossings );
	ASSERT_TRUE( est.execute() );
	MistieData exp = est.getMisties();
	if ( with3d )
	{
	    // The reference held here keeps the horizon in memory while the overlap finder works on
	    // it.
	    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( hor3d );
	    ASSERT_TRUE( obj );
	    Line3DOverlapFinder ovf( dynamic_cast<EM::Horizon3D*>(obj.ptr()),
				     bp.bendPoints() );
	    ASSERT_TRUE( ovf.execute() );
	    MistieEstimatorFromHorizon2D3D est3d( hor3d, hor2d, ovf.selData(),
						  7 );
	    ASSERT_TRUE( est3d.execute() );
	    // The 3D ties are appended after the 2D ones because expectSameTies depends on the order.
	    exp.add( est3d.getMisties() );
	}
	// Two empty sets would compare as equal, so there must be at least one tie.
	ASSERT_GT( exp.size(), 0 );
	expectSameTies( win_->misties(), exp );
    }
}


TEST_F( LineGapEstimate, ZGateDefaultsClampAndSwap )
{
    runNew( []( uiLineGapEstimateMainWin& dlg )
    {
	uiLineGapEstimateBySeismic& grp = *dlg.seismicGroup();
	const StepInterval<float> zrg = SI().zRange( false );
	// 500 ms, or the survey's end when that is earlier.
	const Interval<float> gate = grp.zGateFld()->getFInterval();
	// The survey range is multiplied by 1000 to get the milliseconds of the field. For a survey
	// ending at 1.2 s the gate is 500 to 1200: the start keeps its default and the stop of 1500 is
	// cut to the survey's end.
	EXPECT_FLOAT_EQ( gate.start, std::min(500.f,zrg.stop*1000.f) );
	EXPECT_FLOAT_EQ( gate.stop, std::min(1500.f,zrg.stop*1000.f) );
	EXPECT_EQ( grp.maxShiftFld()->box()->getIntValue(), 100 );
	EXPECT_EQ( grp.maxShiftFld()->box()->maxValue(), 250 );
	EXPECT_FALSE( grp.input3DFld()->isSensitiveInTree() );
	grp.include3DBox()->setChecked( true );
	EXPECT_TRUE( grp.input3DFld()->isSensitiveInTree() );

	// One edit of both ends: start above stop is swapped; beyond the
	// survey is clamped.
	const float top = zrg.stop*1000.f;
	struct Edit { float start, stop, expstart, expstop; };
	// With a survey end of 1200 ms the second edit enters 1800 and 200, which is swapped to 200
	// and 1800 and then cut to 200 and 1200. The expected values hold for a survey that ends at
	// 400 ms or later.
	const Edit edits[] = { { 400, 100, 100, 400 },
			       { top+600, 200, 200, top },
			       { -50, 300, 0, 300 } };
	for ( const Edit& e : edits )
	{
	    {
		// Setting the interval could notify before both ends are in. Notification is therefore
		// held back inside this block and triggered once by hand after it, when the stopper is
		// gone and the handler sees the complete pair.
		NotifyStopper ns( grp.zGateFld()->valueChanged );
		grp.zGateFld()->setValue( Interval<float>(e.start,e.stop) );
	    }
	    grp.zGateFld()->valueChanged.trigger();
	    const Interval<float> res = grp.zGateFld()->getFInterval();
	    EXPECT_FLOAT_EQ( res.start, e.expstart ) << e.start;
	    EXPECT_FLOAT_EQ( res.stop, e.expstop ) << e.start;
	}
	dlg.pressCancel();
    } );
    EXPECT_EQ( win_->misties().size(), 0 );
}


TEST_F( LineGapEstimate, EveryRefusalKeepsTheDialogOpen )
{
    const MultiID hor2d = LineGapTest::keyOf( Synth::DemoSurvey::horizon2DName(0),
				 EMHorizon2DTranslatorGroup::ioContext() );
    using Fill = std::function<void(uiLineGapEstimateMainWin&)>;
    struct Case { const char* msg_; Fill fill_; };
    // Order matters: the last case removes the 3D horizons from the survey for good, and the steps
    // after the loop remove the volumes and then the 2D data sets. A new case that needs any of
    // these must come before its removal.
    const Case cases[] = {
	{ "Please select the 2D line(s) to analyse",
	  []( uiLineGapEstimateMainWin& d ) { LineGapTest::setBatchSettings(
	      *d.seismicGroup(),false); d.seismicGroup()->lineSel()
	      ->chooseAll(false); } },
	{ "The 2D Trace Step must be a positive number.",
	  []( uiLineGapEstimateMainWin& d ) { LineGapTest::setBatchSettings(
	      *d.seismicGroup(),true); d.seismicGroup()->traceStepFld()
	      ->setValue(0); } },
	{ "Please select the 2D line(s) to analyse",
	  [hor2d]( uiLineGapEstimateMainWin& d ) {
	      d.choiceFld()->setValue( false );
	      d.horizonGroup()->horInput()->hor2DFld()->setInput( hor2d );
	      d.horizonGroup()->horInput()->lineSel()->chooseAll( false ); } },
	{ "The 2D Trace Step must be a positive number.",
	  [hor2d]( uiLineGapEstimateMainWin& d ) {
	      d.choiceFld()->setValue( false );
	      d.horizonGroup()->horInput()->hor2DFld()->setInput( hor2d );
	      d.horizonGroup()->horInput()->lineSel()->chooseAll( true );
	      d.horizonGroup()->traceStepFld()->setValue( -3 ); } },
	{ "Please select a 3D horizon to analyse",
	  [hor2d]( uiLineGapEstimateMainWin& d ) {
	      d.choiceFld()->setValue( false );
	      OrvLib::uiHorInputGrp* inp = d.horizonGroup()->horInput();
	      inp->hor2DFld()->setInput( hor2d );
	      inp->lineSel()->chooseAll( true );
	      inp->include3DBox()->setChecked( true );
	      // The 3D horizons removed while the dialog is open.
	      ManagedObjectSet<IOObj> hors;
	      IOM().getEntries( EMHorizon3DTranslatorGroup::ioContext(), hors );
	      for ( const auto* hor : hors )
		  IOM().removeEntry( hor->key() );
	      // The field was filled before the entries were removed; updating it makes it notice that
	      // no 3D horizon is left to choose.
	      inp->hor3DFld()->updateInput(); } },
    };
    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.msg_ );
	// Drops the records of the previous case, so that the single error counted below belongs to
	// this one.
	drv_.clear();
	runNew( [&c]( uiLineGapEstimateMainWin& dlg )
	{
	    c.fill_( dlg );
	    EXPECT_FALSE( dlg.pressOK() );
	    // A result of -1 means the dialog has been neither accepted nor rejected, so it is still
	    // open and has to be cancelled to let New return.
	    EXPECT_EQ( dlg.uiResult(), -1 );
	    dlg.pressCancel();
	} );
	const auto* rec = drv_.findRecord( "error" );
	ASSERT_TRUE( rec );
	EXPECT_EQ( rec->text_, c.msg_ );
	EXPECT_EQ( drv_.nrRecords("error"), 1 );
	// The input is checked before any work starts, so a refused dialog has run no task.
	EXPECT_EQ( drv_.nrRecords("task"), 0 );
	EXPECT_EQ( win_->misties().size(), 0 );
    }

    // "Include 3D data" with no 3D volume to choose.
    ManagedObjectSet<IOObj> vols;
    IOM().getEntries( SeisTrcTranslatorGroup::ioContext(), vols );
    for ( const auto* vol : vols )
	ASSERT_TRUE( IOM().removeEntry(vol->key()) );
    drv_.clear();
    runNew( []( uiLineGapEstimateMainWin& dlg )
    {
	LineGapTest::setBatchSettings( *dlg.seismicGroup(), false );
	dlg.seismicGroup()->include3DBox()->setChecked( true );
	EXPECT_FALSE( dlg.pressOK() );
	dlg.pressCancel();
    } );
    const auto* rec = drv_.findRecord( "error" );
    ASSERT_TRUE( rec );
    EXPECT_EQ( rec->text_, "Please select the 3D data" );
    EXPECT_EQ( drv_.nrRecords("task"), 0 );

    // And no 2D data set either.
    vols.erase();
    IOM().getEntries( SeisTrc2DTranslatorGroup::ioContext(), vols );
    for ( const auto* vol : vols )
	ASSERT_TRUE( IOM().removeEntry(vol->key()) );
    drv_.clear();
    runNew( []( uiLineGapEstimateMainWin& dlg )
    {
	EXPECT_FALSE( dlg.seismicGroup()->input2DFld()->ioobj(true) );
	EXPECT_FALSE( dlg.pressOK() );
	dlg.pressCancel();
    } );
    rec = drv_.findRecord( "error" );
    ASSERT_TRUE( rec );
    EXPECT_EQ( rec->text_, "Please select the 2D data" );
}


// A survey without 2D data: the seismic estimate cannot be made.
TEST( LineGapEstimateSurvey, ThreeDOnlySurveyRefused )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( LineGapTest::makeSurvey(false,true,err) ) << err.buf();
    // Built directly, without the analysis window. With no 2D lines the group makes no line
    // selection at all, so lineSel() gives null here and pressing OK has to cope with that.
    uiLineGapEstimateMainWin dlg( nullptr );
    EXPECT_FALSE( dlg.seismicGroup()->lineSel() );
    EXPECT_FALSE( dlg.pressOK() );
    const auto* rec = drv.findRecord( "error" );
    ASSERT_TRUE( rec );
    EXPECT_EQ( rec->text_, "Mistie analysis requires 2D data" );
}


// Each task of the run cancelled in turn: the dialog stays open with the
// message and New copies nothing; the ties already shown stay.
TEST_F( LineGapEstimate, CancelledTaskKeepsTheDialogOpen )
{
    runNew( []( uiLineGapEstimateMainWin& dlg )
    {
	LineGapTest::setBatchSettings( *dlg.seismicGroup(), false );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    // A copy, not a reference: it must keep the ties of this complete run while the cancelled runs
    // below work on the same window.
    const MistieData before = win_->misties();
    ASSERT_GT( before.size(), 0 );
    const char* tasknames[] = { "bend", "intersection", "misties", "2D to 3D",
				"2D to 3D misties" };
    for ( int tasknr=1; tasknr<=5; tasknr++ )
    {
	SCOPED_TRACE( tasknames[tasknr-1] );
	drv_.clear();
	drv_.answer( 0, "have not been saved" );
	runNew( [this,tasknr]( uiLineGapEstimateMainWin& dlg )
	{
	    // 3D is included because the last two of the five tasks belong to the 2D to 3D part.
	    LineGapTest::setBatchSettings( *dlg.seismicGroup(), true );
	    drv_.cancelTaskNr( tasknr );
	    EXPECT_FALSE( dlg.pressOK() );
	    EXPECT_EQ( dlg.uiResult(), -1 );
	    // The cancelled task is recorded too, and none may start after it. Cancelling number 3
	    // gives 3 records: bend points and intersections finish, the misties task is cut short,
	    // and the 3D tasks never begin.
	    EXPECT_EQ( drv_.nrRecords("task"), tasknr );
	    dlg.pressCancel();
	} );
	const auto* rec = drv_.findRecord( "error" );
	ASSERT_TRUE( rec );
	EXPECT_EQ( rec->text_,
		   "Mistie estimation was cancelled or did not finish" );
	expectSameTies( win_->misties(), before );
    }
}
