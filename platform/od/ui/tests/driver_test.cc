// The interaction driver: scripted dialogs, questions, files and task runs.
#include "uitesthelp.h"
#include "uigeninput.h"
#include "uilineedit.h"
#include "uimainwin.h"
#include "uimsg.h"
#include "uifiledlg.h"
#include "uitaskrunner.h"
#include "paralleltask.h"

namespace
{
// Refuses OK until its field holds a positive number.
class PositiveDlg : public uiDialog
{
public:
    PositiveDlg()
	: uiDialog(nullptr,uiDialog::Setup(uiString("Positive Number"),
		   uiString("Give a number above zero")))
    {
	fld_ = new uiGenInput( this, uiString("Number"), IntInpSpec() );
	windowClosed.notify( mCB(this,PositiveDlg,closedCB) );
    }
    bool acceptOK( CallBacker* ) override
    {
	nracceptcalls_++;
	const int v = fld_->getIntValue();
	// An empty field yields the undefined value, which has to be tested as well as the sign.
	if ( mIsUdf(v) || v <= 0 )
	{
	    uiMSG().error( uiString("Please enter a positive number") );
	    return false;
	}
	return true;
    }
    void closedCB( CallBacker* )	{ nrclosed_++; }
    uiGenInput* fld_;
    int nracceptcalls_ = 0;
    int nrclosed_ = 0;
};

// Advances by exactly one per step, which lets the tests predict where a cancel lands. With a
// total of 3, the steps return more, more, finished.
class CountTask : public Executor
{
public:
    CountTask( int n ) : Executor("Counting"), total_(n) {}
    int nextStep() override
    { return ++done_ >= total_ ? Finished() : MoreToDo(); }
    od_int64 nrDone() const override	{ return done_; }
    od_int64 totalNr() const override	{ return total_; }
    int total_;
    int done_ = 0;
};

class SumTask : public ParallelTask
{
public:
    SumTask( od_int64 n ) : n_(n) {}
    od_int64 nrIterations() const override	{ return n_; }
    // Both ends of the range belong to it, hence the <= in the loop.
    bool doWork( od_int64 start, od_int64 stop, int ) override
    {
	for ( od_int64 i=start; i<=stop; i++ )
	{
	    // Checked for each number, so a cancel takes effect inside a range and not only at its
	    // end.
	    if ( !shouldContinue() ) return false;
	    sum_ += i;
	    addToNrDone( 1 );
	}
	return true;
    }
    od_int64 n_;
    // Atomic because several ranges may be summed at the same time.
    std::atomic<od_int64> sum_ = 0;
};
}


TEST( Driver, ScriptedAcceptAfterRefusedOK )
{
    TestDriver drv;
    PositiveDlg dlg;
    // The script is registered before go(), which runs it while the dialog is open and then
    // returns the result.
    drv.onDialog( "Positive", []( uiDialog& d )
    {
	// The field is found by the label given in the constructor; changing that label breaks this
	// lookup and the one in HandlerThatPressesNothingIsCancel.
	auto* fld = findByName<uiLineEdit>( d, "Number" );
	ASSERT_TRUE( fld );
	fld->setText( "-3" );
	EXPECT_FALSE( d.pressOK() );	// refused: stays open
	// A result of -1 means that the dialog is still undecided.
	EXPECT_EQ( d.uiResult(), -1 );
	fld->setText( "12" );
	EXPECT_TRUE( d.pressOK() );
    } );
    EXPECT_EQ( dlg.go(), 1 );
    EXPECT_EQ( dlg.uiResult(), 1 );
    // One call for the refused -3 and one for the accepted 12; the close notifier fires only for
    // the latter.
    EXPECT_EQ( dlg.nracceptcalls_, 2 );
    EXPECT_EQ( dlg.fld_->getIntValue(), 12 );
    EXPECT_EQ( dlg.nrclosed_, 1 );
    // The refusal's message was shown, and recorded.
    const auto* rec = drv.findRecord( "error", "positive number" );
    ASSERT_TRUE( rec );
    EXPECT_FALSE( rec->unexpected_ );
    drv.expectAllUsed();
    EXPECT_TRUE( drv.allMet() );
}


TEST( Driver, ScriptedCancelAfterRefusedOK )
{
    TestDriver drv;
    PositiveDlg dlg;
    drv.onDialog( "", []( uiDialog& d )
    {
	EXPECT_FALSE( d.pressOK() );	// empty field: refused
	d.pressCancel();
    } );
    EXPECT_EQ( dlg.go(), 0 );
    EXPECT_EQ( dlg.uiResult(), 0 );
    // Only the refused OK reached acceptOK(); the cancel closes the dialog without asking it.
    EXPECT_EQ( dlg.nracceptcalls_, 1 );
    EXPECT_EQ( dlg.nrclosed_, 1 );
    EXPECT_TRUE( drv.allMet() );
}


TEST( Driver, EndlessRefusalsEndAsCancel )
{
    TestDriver drv;
    PositiveDlg dlg;
    int presses = 0;
    drv.onDialog( "", [&]( uiDialog& d )
    {
	// A script that insists: the dialog gives up after the bound.
	while ( d.uiResult() < 0 && presses < 100 )
	{ d.pressOK(); presses++; }
    } );
    EXPECT_EQ( dlg.go(), 0 );
    EXPECT_EQ( presses, uiDialog::maxRefusedOK() );
}


TEST( Driver, HandlerThatPressesNothingIsCancel )
{
    TestDriver drv;
    PositiveDlg dlg;
    drv.onDialog( "", []( uiDialog& d )
    { findByName<uiLineEdit>( d, "Number" )->setText( "5" ); } );
    EXPECT_EQ( dlg.go(), 0 );
    EXPECT_EQ( dlg.nracceptcalls_, 0 );
}


TEST( Driver, UnscriptedDialogIsFlaggedAndCancelled )
{
    TestDriver drv( false );
    BufferStringSet failures;
    // The handler collects the failure reports, so that the test itself can check that there is
    // one and that it names the dialog.
    drv.setFailureHandler( [&]( const char* w ) { failures.add( w ); } );
    PositiveDlg dlg;
    EXPECT_EQ( dlg.go(), 0 );
    ASSERT_EQ( failures.size(), 1 );
    EXPECT_TRUE( failures.get(0).contains("Positive Number") );
    EXPECT_EQ( drv.nrUnexpected(), 1 );
    EXPECT_FALSE( drv.allMet() );
}


TEST( Driver, QuestionsFromQueue )
{
    TestDriver drv;
    // Answers are used in the order they were queued. One with a text belongs to a question
    // containing that text; the last two have none and fit what is asked next.
    drv.answer( 1, "overwrite" );
    drv.answer( 0, "Continue" );
    drv.answer( -1 );			// any question: cancel
    drv.answer( 0 );
    EXPECT_EQ( uiMSG().askOverwrite(uiString("File exists: overwrite?")), 1 );
    EXPECT_EQ( uiMSG().askContinue(uiString("Continue with 3 lines?")), 0 );
    EXPECT_EQ( uiMSG().askSave(uiString("Save the misties?"),true), -1 );
    EXPECT_EQ( uiMSG().askSave(uiString("Save the corrections?"),true), 0 );
    EXPECT_EQ( drv.nrRecords("question"), 4 );
    EXPECT_EQ( drv.records()[0].caption_, "askOverwrite" );
    // The third question got the queued cancel; the record holds the answer as text.
    EXPECT_EQ( drv.records()[2].answer_, "-1" );
    EXPECT_TRUE( drv.allMet() );
}


TEST( Driver, QueuedCancelWithoutCancelButtonIsNo )
{
    TestDriver drv;
    drv.answer( -1 );
    // The false means that no Cancel is offered, so the queued -1 comes back as 0, a No.
    EXPECT_EQ( uiMSG().askSave(uiString("Save?"),false), 0 );
}


TEST( Driver, UnscriptedQuestionFlaggedAndAnsweredNo )
{
    TestDriver drv( false );
    int nrfail = 0;
    drv.setFailureHandler( [&]( const char* ) { nrfail++; } );
    EXPECT_EQ( uiMSG().askOverwrite(uiString("Horizon: h1\nalready exists.")), 0 );
    EXPECT_EQ( uiMSG().askContinue(uiString("Go on?")), 0 );
    // Where a Cancel is offered, the safe answer is Cancel.
    EXPECT_EQ( uiMSG().askSave(uiString("Save?"),true), -1 );
    // One report for each of the three questions, whichever default answer it got.
    EXPECT_EQ( nrfail, 3 );
    const auto unexp = drv.unexpected();
    ASSERT_EQ( unexp.size(), 3u );
    // The recorded text keeps its line break.
    EXPECT_EQ( unexp[0].text_, "Horizon: h1\nalready exists." );
}


TEST( Driver, UnusedExpectationIsReported )
{
    TestDriver drv;
    drv.answer( 1, "never asked" );
    drv.queueFile( "/tmp/x.mistie" );
    BufferString why;
    EXPECT_FALSE( drv.allMet(&why) );
    // The answer and the file are both left over, so both count.
    EXPECT_EQ( drv.unusedExpectations().size(), 2 );
    EXPECT_TRUE( why.contains("never asked") );
    // The expectations were left unused on purpose, so the driver is cleared before it goes out of
    // scope.
    drv.clear();
}


TEST( Driver, MessagesRecordedNotAsked )
{
    TestDriver drv;
    uiMSG().error( uiString("Cannot read"), uiString("file a"), uiString("file b") );
    uiMSG().warning( uiString("Careful") );
    uiMSG().message( uiString("Done") );
    uiRetVal rv( uiString("first") ); rv.add( uiString("second") );
    uiMSG().errorWithDetails( rv, uiString("Several failures") );
    ASSERT_EQ( drv.records().size(), 4u );
    // The main text is not among the extras, which hold just "file a" and "file b".
    EXPECT_EQ( drv.records()[0].extras_.size(), 2 );
    EXPECT_EQ( drv.records()[1].kind_, "warning" );
    EXPECT_EQ( drv.records()[2].kind_, "message" );
    EXPECT_TRUE( drv.records()[3].extras_.get(0).contains("second") );
    // Nothing was queued, yet all is met: messages are recorded without needing a script, unlike
    // questions and dialogs.
    EXPECT_TRUE( drv.allMet() );
}


TEST( Driver, FileDialogQueueAndDetails )
{
    TestDriver drv;
    // The two entries serve the two dialogs below in order: the name goes to the writing one, the
    // cancel to the reading one.
    drv.queueFile( "/data/run1", "Save Misties" );
    drv.queueFileCancel();
    uiFileDialog wr( nullptr, false, nullptr, "Mistie files (*.mistie)",
		     uiString("Save Misties") );
    wr.setDirectory( "/data" );
    // The queued name has no extension, so this one is appended: "/data/run1" becomes
    // "/data/run1.mistie".
    wr.setDefaultExtension( "mistie" );
    ASSERT_EQ( wr.go(), 1 );
    EXPECT_EQ( wr.fileName(), "/data/run1.mistie" );	// extension on write
    const auto* rec = drv.findRecord( "file", "Save Misties" );
    ASSERT_TRUE( rec );
    EXPECT_TRUE( rec->extras_.isPresent("filter=Mistie files (*.mistie)") );
    EXPECT_TRUE( rec->extras_.isPresent("forread=no") );
    EXPECT_TRUE( rec->extras_.isPresent("ext=mistie") );

    uiFileDialog rd( nullptr, true, nullptr, "*.mistie", uiString("Load") );
    // A cancelled dialog returns 0 and leaves the file name empty.
    EXPECT_EQ( rd.go(), 0 );
    EXPECT_TRUE( rd.fileName().isEmpty() );
    EXPECT_TRUE( drv.allMet() );
}


TEST( Driver, TaskRunnerCancelledAfterNSteps )
{
    TestDriver drv;
    // The threshold is compared with the work the task reports as done, and the text selects the
    // runner by its caption.
    drv.cancelTaskAfter( 7, "Mask grid" );
    CountTask t( 100 );
    uiTaskRunner tr( nullptr, uiString("Mask grid") );
    EXPECT_FALSE( tr.execute(t) );
    EXPECT_TRUE( tr.wasCancelled() );
    // Stopped at the first step that reported 7 done.
    EXPECT_EQ( t.done_, 7 );
    // A cancel is not a failure: no error message.
    EXPECT_EQ( drv.nrRecords("error"), 0 );
    EXPECT_EQ( drv.findRecord("task","Mask grid")->answer_, "cancelled" );

    // The same runner is used again: the cancel applied to one task only, and wasCancelled() must
    // start afresh for the next.
    CountTask t2( 10 );
    EXPECT_TRUE( tr.execute(t2) );
    EXPECT_FALSE( tr.wasCancelled() );
    EXPECT_EQ( t2.done_, 10 );
    EXPECT_TRUE( drv.allMet() );
}


TEST( Driver, TaskRunnerParallelCancelAndNthTask )
{
    TestDriver drv;
    drv.cancelTaskAfter( 50 );
    SumTask t( 100000 );
    uiTaskRunner tr( nullptr, uiString("Interpolate to grid") );
    EXPECT_FALSE( TaskRunner::execute(&tr,t) );
    EXPECT_TRUE( tr.wasCancelled() );
    // Parallel ranges may pass 50 before they notice the cancel, so the test fixes no exact count
    // and only requires that the work was cut short.
    EXPECT_LT( t.nrDone(), 100000 );

    // Counting starts at this call, not at the driver's first task: a is number 1, b is number 2
    // and c runs normally again.
    drv.cancelTaskNr( 2 );
    CountTask a( 3 ), b( 3 ), c( 3 );
    EXPECT_TRUE( tr.execute(a) );
    EXPECT_FALSE( tr.execute(b) );
    EXPECT_EQ( b.done_, 0 );		// never started
    EXPECT_TRUE( tr.execute(c) );
    EXPECT_TRUE( drv.allMet() );
}


TEST( Driver, FailingTaskShowsItsMessage )
{
    class Failing : public Executor
    {
    public:
	// Fails at the first step; the runner has to report uiMessage() as an error and must not take
	// the failure for a cancel.
	int nextStep() override		{ return ErrorOccurred(); }
	uiString uiMessage() const override { return uiString("Cannot write grid"); }
    } t;
    TestDriver drv;
    uiTaskRunner tr( nullptr, true );
    EXPECT_FALSE( tr.execute(t) );
    EXPECT_FALSE( tr.wasCancelled() );
    ASSERT_TRUE( drv.findRecord("error","Cannot write grid") );
}


TEST( Driver, NonModalCloseThroughDriver )
{
    TestDriver drv;
    PositiveDlg dlg;
    // A non-modal dialog returns from show() at once, so the test closes it through the driver
    // instead of scripting it for go().
    dlg.setModal( false );
    dlg.show();
    EXPECT_FALSE( dlg.isHidden() );
    // With true the close goes by way of OK, so acceptOK() can still refuse it and the window
    // stays open.
    drv.close( dlg, true );		// refused: empty field
    EXPECT_FALSE( dlg.isHidden() );
    EXPECT_EQ( dlg.nrclosed_, 0 );
    dlg.fld_->setValue( 4 );
    drv.close( dlg, true );
    EXPECT_TRUE( dlg.isHidden() );
    EXPECT_EQ( dlg.uiResult(), 1 );
    EXPECT_EQ( dlg.nrclosed_, 1 );
}


TEST( Driver, UrlAndColourRecorded )
{
    TestDriver drv;
    drv.queueColor( OD::Color(10,20,30) );
    // Starts with a different colour, so the check shows that selectColor() wrote the queued one
    // into c.
    OD::Color c( 1, 2, 3 );
    EXPECT_TRUE( uiDriver().selectColor(c,uiString("Line colour")) );
    EXPECT_EQ( c, OD::Color(10,20,30) );
    uiDesktopServices::openUrl( "https://example.org/doc/mistie/" );
    ASSERT_TRUE( drv.findRecord("url","example.org") );
    // The queued colour was used, and opening the address needed no expectation.
    EXPECT_TRUE( drv.allMet() );
}
