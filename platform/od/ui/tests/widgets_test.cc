// Logical state of the widgets: notifications, blocking, post-finalise,
// number semantics of the numeric fields (checked against the Qt view).
#include "uitesthelp.h"
#include "uibutton.h"
#include "uigeninput.h"
#include "uilineedit.h"
#include "uilistbox.h"
#include "uimainwin.h"
#include "uispinbox.h"
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>

namespace
{
// Counts notifications and keeps the last sender, so a test can check both how often and by whom
// it was called.
struct Counter : public CallBacker
{
    void hit( CallBacker* cb )	{ nr++; last = cb; }
    int nr = 0;
    CallBacker* last = nullptr;
};

// Subscribes to its own postFinalize() while being constructed, as groups do that fill their
// fields only once the window is built.
class FinaliseGrp : public uiGroup
{
public:
    FinaliseGrp( uiParent* p ) : uiGroup(p,"Fin")
    { postFinalize().notify( mCB(this,FinaliseGrp,initGrp) ); }
    // The view pointer is tested first because the group may have no Qt widget yet. The visibility
    // is stored here since it can't be found out afterwards.
    void initGrp( CallBacker* )	{ nrinit++; shownatinit = view_ && view_->isVisible(); }
    int nrinit = 0;
    bool shownatinit = false;
};
}


TEST( Widgets, ValueSetFromCodeNotifies )
{
    // A group without a parent or a window is enough here: the fields keep their values and notify
    // without any Qt view.
    uiGroup top( nullptr, "top" );
    auto* fld = new uiGenInput( &top, uiString("Trim to"), FloatInpSpec(3) );
    Counter c;
    fld->valueChanged.notify( mCB(&c,Counter,hit) );
    fld->setValue( 2.5f );
    EXPECT_EQ( c.nr, 1 );
    // The sender is the whole field and not the line edit inside it, so a listener can cast it
    // back to uiGenInput.
    EXPECT_EQ( c.last, fld );
    EXPECT_FLOAT_EQ( fld->getFValue(), 2.5f );
    fld->setValue( 2.5f );		// same value: no change, no notice
    EXPECT_EQ( c.nr, 1 );
    // Typing into the element notifies the same way.
    findByName<uiLineEdit>( top, "Trim to" )->setText( "6" );
    EXPECT_EQ( c.nr, 2 );
    EXPECT_FLOAT_EQ( fld->getFValue(), 6.f );

    auto* cb = new uiCheckBox( &top, uiString("Include 3D horizon") );
    Counter cc;
    cb->activated.notify( mCB(&cc,Counter,hit) );
    cb->setChecked( true );
    cb->setChecked( true );
    cb->click();
    // The first setChecked() notifies, the second changes nothing, and click() toggles the box off
    // and notifies again: 2 in all.
    EXPECT_EQ( cc.nr, 2 );
    EXPECT_FALSE( cb->isChecked() );

    auto* sb = new uiSpinBox( &top, 0, "Size" );
    // Done before the counter is attached, so a change made by setting the interval can't be
    // counted.
    sb->setInterval( StepInterval<int>(1,9,2) );
    Counter sc;
    sb->valueChanged.notify( mCB(&sc,Counter,hit) );
    sb->setValue( 5 );
    EXPECT_EQ( sc.nr, 1 );

    auto* lb = new uiListBox( &top, uiListBox::Setup(OD::ChooseZeroOrMore,
				uiString("Lines")), "Line(s)" );
    lb->addItems( BufferStringSet({"a","b","c"}) );
    Counter lc;
    lb->selectionChanged.notify( mCB(&lc,Counter,hit) );
    lb->setChosen( 1, true );
    lb->chooseAll( true );
    lb->chooseAll( true );		// nothing changes
    // setChosen() gives one notice. The first chooseAll() changes two more items but still gives
    // only one, and the second gives none.
    EXPECT_EQ( lc.nr, 2 );
    EXPECT_EQ( lb->nrChosen(), 3 );
}


TEST( Widgets, NotifyStopperBlocks )
{
    uiGroup top( nullptr, "top" );
    auto* fld = new uiGenInput( &top, uiString("Inline range"),
				IntInpIntervalSpec(true) );
    Counter c;
    fld->valueChanged.notify( mCB(&c,Counter,hit) );
    {
	// Blocks for as long as it lives, hence the extra braces. The value is set all the same, and
	// the notice is dropped rather than delayed: the count is still 0 after the block.
	NotifyStopper ns( fld->valueChanged );
	fld->setValue( StepInterval<int>(100,200,4) );
    }
    EXPECT_EQ( c.nr, 0 );
    EXPECT_EQ( fld->getIStepInterval(), StepInterval<int>(100,200,4) );
    // Index 2 is the step element, so only the step goes from 4 to 8. The notice shows that the
    // stopper no longer blocks.
    fld->setValue( 8, 2 );
    EXPECT_EQ( c.nr, 1 );
}


TEST( Widgets, PostFinaliseOnceBeforeFirstShow )
{
    TestDriver drv;
    uiDialog dlg( nullptr, uiDialog::Setup(uiString("Fin test")) );
    auto* grp = new FinaliseGrp( &dlg );
    Counter dc;
    dlg.postFinalize().notify( mCB(&dc,Counter,hit) );
    // The second call must do nothing, or fields filled after finalising would be initialised
    // twice.
    dlg.finalise();
    dlg.finalise();
    EXPECT_EQ( grp->nrinit, 1 );
    EXPECT_EQ( dc.nr, 1 );
    dlg.show();
    dlg.close();
    // Has to be in place before go(), which hands the dialog to the driver. Pressing OK ends the
    // modal run.
    drv.onDialog( "", []( uiDialog& d ) { d.pressOK(); } );
    dlg.go();
    // Neither show() nor go() may finalise again after the explicit call above.
    EXPECT_EQ( grp->nrinit, 1 );
    EXPECT_EQ( dc.nr, 1 );

    uiMainWin win( nullptr, uiString("Shown window") );
    auto* g2 = new FinaliseGrp( &win );
    // There is no explicit finalise() here, so show() must do it, before the window becomes
    // visible.
    win.show();
    EXPECT_EQ( g2->nrinit, 1 );
    EXPECT_FALSE( g2->shownatinit );	// before the first show
    win.close();
}


TEST( Widgets, EmptyFieldsReadUndefined )
{
    uiGroup top( nullptr, "top" );
    auto* ifld = new uiGenInput( &top, uiString("I"), IntInpSpec() );
    auto* ffld = new uiGenInput( &top, uiString("F"), FloatInpSpec() );
    // This number is the undefined integer. The integer limits in the table below therefore stop
    // at 2109876542, one less.
    EXPECT_EQ( ifld->getIntValue(), 2109876543 );
    EXPECT_TRUE( mIsUdf(ffld->getFValue()) );
    EXPECT_EQ( ffld->getFValue(), 1e30f );
    // Text that is not a number reads as undefined, just like an empty field, and not as 0.
    ffld->setText( "abc" );
    EXPECT_TRUE( mIsUdf(ffld->getFValue()) );
    ifld->setValue( 12 );
    ifld->setValue( mUdf(int) );	// undefined empties the field
    EXPECT_STREQ( ifld->text(), "" );
    // Locale-independent text.
    ffld->setValue( 0.1f );
    // 0.1f widened to double is 0.100000001490116, so the text must be made from the float's own
    // precision.
    EXPECT_STREQ( ffld->text(), "0.1" );
}


// One row type serves both number kinds. All values are held as double and isint selects the
// integer or the float branch of the test.
struct LimitCase { double lo, hi, v; bool isint; double expect; };
class GenInputLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P( GenInputLimits, ClampAndRound )
{
    const LimitCase& lc = GetParam();
    uiGroup top( nullptr, "top" );
    uiGenInput* fld;
    if ( lc.isint )
    {
	IntInpSpec inpspec;
	// The limits go into the spec before the field is made from it.
	inpspec.setLimits( StepInterval<int>(int(lc.lo),int(lc.hi),1) );
	fld = new uiGenInput( &top, uiString("f"), inpspec );
	// The value is passed as a double on purpose, so the field does the rounding. A cast to int
	// here would cut 2.5 to 2 and never reach the expected 3.
	fld->setValue( lc.v );
	EXPECT_EQ( fld->getIntValue(), int(lc.expect) );
    }
    else
    {
	FloatInpSpec inpspec;
	inpspec.setLimits( StepInterval<float>(float(lc.lo),float(lc.hi),1.f) );
	fld = new uiGenInput( &top, uiString("f"), inpspec );
	fld->setValue( lc.v );
	EXPECT_FLOAT_EQ( fld->getFValue(), float(lc.expect) );
    }
}

// Values outside the limits go to the nearest one: 10 becomes 6 and 0.2 becomes 0.5. Values inside
// are kept, and integers are rounded.
INSTANTIATE_TEST_SUITE_P( Table, GenInputLimits, ::testing::Values(
    LimitCase{ 0.5, 6, 10, false, 6 },
    LimitCase{ 0.5, 6, 0.2, false, 0.5 },
    LimitCase{ 0.5, 6, 3.25, false, 3.25 },
    LimitCase{ 1, 2109876542, 0, true, 1 },
    LimitCase{ -2109876542, 2109876542, -5, true, -5 },
    LimitCase{ 0, 10, 2.5, true, 3 },		// halves away from zero
    LimitCase{ -10, 10, -2.5, true, -3 } ) );


// Spin box: value, minimum and maximum rounded to the decimals, value
// clamped, snapping onto min + k*step. Expected values worked out by hand.
struct SpinCase
{
    // The limits are rounded as well, so expmin and expmax can differ from mn and mx.
    int nrdec; double mn, mx, step; bool snap; double v;
    double expmin, expmax, expval;
};
class SpinBoxSemantics : public ::testing::TestWithParam<SpinCase> {};

TEST_P( SpinBoxSemantics, RoundClampSnap )
{
    const SpinCase& sc = GetParam();
    uiMainWin win( nullptr, uiString("spin") );
    auto* sb = new uiSpinBox( &win, sc.nrdec, "box" );
    // Limits and step come before the value, because setValue() clamps and snaps with whatever is
    // in force at that moment.
    sb->setMinValue( sc.mn );
    sb->setMaxValue( sc.mx );
    sb->setStep( sc.step, sc.snap );
    sb->setValue( sc.v );
    EXPECT_DOUBLE_EQ( sb->minValue(), sc.expmin );
    EXPECT_DOUBLE_EQ( sb->maxValue(), sc.expmax );
    EXPECT_NEAR( sb->getDValue(), sc.expval, 1e-12 );

    // The Qt spin box, given the same numbers, shows the same.
    QDoubleSpinBox q;
    // Must come before setRange(): Qt rounds the limits to the decimals set at that time, and its
    // default is 2.
    q.setDecimals( sc.nrdec );
    q.setRange( sc.mn, sc.mx );
    EXPECT_NEAR( q.maximum(), sb->maxValue(), 1e-12 );
    EXPECT_NEAR( q.minimum(), sb->minValue(), 1e-12 );
    // A Qt spin box uses the step only for its arrows and does not snap a set value, so snapping
    // rows can't be compared with it.
    if ( !sc.snap )
    {
	q.setValue( sc.v );
	EXPECT_NEAR( q.value(), sb->getDValue(), 1e-12 );
    }
    // And our own view mirrors the logical value.
    win.ensureViewTree();
    auto* view = win.getWidget()->findChild<QDoubleSpinBox*>( "box" );
    ASSERT_TRUE( view );
    EXPECT_NEAR( view->value(), sb->getDValue(), 1e-12 );
}

INSTANTIATE_TEST_SUITE_P( Table, SpinBoxSemantics, ::testing::Values(
    SpinCase{ 1, 0, 124.99999, 1, false, 200, 0, 125, 125 },
    SpinCase{ 1, 0, 100, 1, false, 12.25, 0, 100, 12.3 },
    SpinCase{ 1, 0, 100, 1, false, -3, 0, 100, 0 },
    SpinCase{ 0, 1, 9, 2, true, 4, 1, 9, 5 },
    SpinCase{ 0, 1, 10, 2, true, 10, 1, 10, 9 },	// last grid node inside
    SpinCase{ 2, 0.005, 1, 0.25, true, 0.6, 0.01, 1, 0.51 },
    SpinCase{ 0, -5, 5, 1, false, -2.5, -5, 5, -3 } ) );


TEST( Widgets, SpinBoxUserEditGoesThroughSetter )
{
    uiMainWin win( nullptr, uiString("spin") );
    auto* sb = new uiSpinBox( &win, 0, "box" );
    sb->setInterval( StepInterval<int>(0,50,5) );
    // Turns snapping on; the interval alone gave only the limits and the step.
    sb->setStep( 5, true );
    Counter c;
    sb->valueChanged.notify( mCB(&c,Counter,hit) );
    win.ensureViewTree();
    auto* view = win.getWidget()->findChild<QDoubleSpinBox*>( "box" );
    ASSERT_TRUE( view );
    // The change in the view is passed to the logical setter, which snaps it: 12/5 = 2.4 gives 2
    // steps, so 10. Writing 10 back to the view must not notify again, hence one notice.
    view->setValue( 12 );		// as a user typing 12
    EXPECT_EQ( sb->getIntValue(), 10 );
    EXPECT_EQ( c.nr, 1 );
    EXPECT_DOUBLE_EQ( view->value(), 10 );	// the view follows the snap
}


TEST( Widgets, GenInputElementsByNameAndCheck )
{
    uiGroup top( nullptr, "top" );
    IntInpIntervalSpec inpspec( true );
    // The names go to the elements by index: 0 is the start, 1 the stop and 2 the step. They are
    // what findByName() looks for.
    inpspec.setName( "Inl Start", 0 ).setName( "Inl Stop", 1 ).setName( "Inl step", 2 );
    auto* fld = new uiGenInput( &top, uiString("Inline range"), inpspec );
    findByName<uiLineEdit>( top, "Inl Start" )->setText( "101" );
    findByName<uiLineEdit>( top, "Inl Stop" )->setText( "150" );
    findByName<uiLineEdit>( top, "Inl step" )->setText( "4" );
    // The getter puts the range together from three separate texts. The stop is kept as typed
    // although it is off the grid: 101 + 12*4 = 149.
    EXPECT_EQ( fld->getIStepInterval(), StepInterval<int>(101,150,4) );
    fld->displayField( false, 2 );
    EXPECT_FALSE( findByName<uiLineEdit>(top,"Inl step")->isDisplayed() );
    fld->setSensitive( false, 0 );
    EXPECT_FALSE( findByName<uiLineEdit>(top,"Inl Start")->sensitive() );

    fld->setWithCheck( true );
    Counter c;
    fld->checked.notify( mCB(&c,Counter,hit) );
    fld->setChecked( false );
    EXPECT_FALSE( fld->isChecked() );
    EXPECT_EQ( c.nr, 1 );
    // Tested on the stop element because the start was already made insensitive by hand; this one
    // can only have changed through the check box.
    EXPECT_FALSE( findByName<uiLineEdit>(top,"Inl Stop")->sensitive() );
    fld->setChecked( true );
    EXPECT_TRUE( findByName<uiLineEdit>(top,"Inl Stop")->sensitive() );

    auto* lst = new uiGenInput( &top, uiString("Output statistic"),
	StringListInpSpec(BufferStringSet({"Average","Median","Trimmed Mean"})) );
    lst->setValue( 2 );
    // For a list the integer value is the index from 0, while text() gives the entry itself.
    EXPECT_EQ( lst->getIntValue(), 2 );
    EXPECT_STREQ( lst->text(), "Trimmed Mean" );
    auto* yn = new uiGenInput( &top, uiString("Type"),
	BoolInpSpec(true,uiString("Seismic Traces"),uiString("Horizon Interpretation")) );
    EXPECT_TRUE( yn->getBoolValue() );
    // False selects the second of the two texts, true the first.
    yn->setValue( false );
    EXPECT_STREQ( yn->text(), "Horizon Interpretation" );
}


TEST( Widgets, ListFilterGivesFullIndexes )
{
    uiMainWin win( nullptr, uiString("lists") );
    auto* lb = new uiListBox( &win, uiListBox::Setup(3,uiString("Lines")),
			      "Line(s)" );
    // List box indexes count only the items now shown, while the filter's getChosen() gives
    // indexes into the full list. The test goes back and forth between the two.
    uiListBoxFilter filt( *lb );
    filt.setItems( BufferStringSet({"Alpha","beta","Gamma","alps","delta"}) );
    lb->setChosen( 1, true );		// beta
    // Case is ignored: the lower-case filter finds Alpha too.
    filt.setFilter( "al" );		// Alpha, alps
    EXPECT_EQ( lb->size(), 2 );
    EXPECT_STREQ( lb->textOfItem(1), "alps" );
    // Item 1 of the shown list is item 3 of the full one, which is the index expected below.
    lb->setChosen( 1, true );		// alps
    TypeSet<int> idxs;
    filt.getChosen( idxs );
    EXPECT_EQ( idxs, TypeSet<int>({1,3}) );	// the hidden choice stays
    filt.setFilter( "*ta" );
    EXPECT_EQ( lb->items(), BufferStringSet({"beta","delta"}) );
    // beta is now item 0 of the shown list and still chosen, so the filter has put the kept choice
    // back into the list box.
    EXPECT_TRUE( lb->isChosen(0) );
    filt.setFilter( "" );
    EXPECT_EQ( lb->size(), 5 );
    filt.getChosen( idxs );
    EXPECT_EQ( idxs, TypeSet<int>({1,3}) );

    // A check in the view goes through the logical choice.
    win.ensureViewTree();
    auto* lw = win.getWidget()->findChild<QListWidget*>( "list" );
    ASSERT_TRUE( lw );
    ASSERT_EQ( lw->count(), 5 );
    // Without a filter, shown and full indexes are the same, so this is delta, index 4 in both.
    lw->item( 4 )->setCheckState( Qt::Checked );
    EXPECT_TRUE( lb->isChosen(4) );
    filt.getChosen( idxs );
    EXPECT_EQ( idxs, TypeSet<int>({1,3,4}) );
}


TEST( Widgets, DeletionDetachesAndIsAnnounced )
{
    Counter c;
    auto* grp = new uiGroup( nullptr, "g" );
    auto* fld = new uiGenInput( grp, uiString("x"), IntInpSpec(1) );
    fld->valueChanged.notify( mCB(&c,Counter,hit) );
    Counter del;
    fld->objectToBeDeleted().notify( mCB(&del,Counter,hit) );
    // The child must announce its deletion exactly once, and going away must not count as a change
    // of its value.
    delete grp;				// deletes the child
    EXPECT_EQ( del.nr, 1 );
    EXPECT_EQ( c.nr, 0 );
}

namespace
{
// Rewrites whatever was typed, as a snapping group does.
struct Rewriter : public CallBacker
{
    Rewriter( uiLineEdit& le ) : le_(le) {}
    // Calls the setter from inside the field's own notification. The nested notice sets "150" once
    // more, which changes nothing, so the recursion ends there.
    void rewrite( CallBacker* ) { nr++; le_.setText( "150" ); }
    uiLineEdit& le_;
    int nr = 0;
};
}

TEST( Widgets, TypedTextNotifiesWhenTheEditIsDone )
{
    uiMainWin win( nullptr, uiString("typing") );
    auto* le = new uiLineEdit( &win, "field" );
    Rewriter rw( *le );
    // Attached to the logical field, while the typing below is done on its Qt view.
    le->valueChanged.notify( mCB(&rw,Rewriter,rewrite) );
    win.ensureViewTree();
    auto* view = win.getWidget()->findChild<QLineEdit*>( "field" );
    ASSERT_TRUE( view );
    // Keystrokes: the text follows, nobody is told yet.
    for ( const char* typed : { "1", "15", "151" } )
    {
	// Setting the text of a QLineEdit from code does not send textEdited, so the signal is sent by
	// hand to act as a keystroke.
	view->setText( typed );
	emit view->textEdited( typed );
    }
    EXPECT_STREQ( le->text(), "151" );
    EXPECT_EQ( rw.nr, 0 );
    // Leaving the field: the typed value is told, then the rewrite (a set
    // from code) is told too; the view shows the rewrite.
    emit view->editingFinished();
    // The first call comes with "151" and sets "150"; that change brings the second call, whose
    // own set has no effect.
    EXPECT_EQ( rw.nr, 2 );
    EXPECT_STREQ( le->text(), "150" );
    EXPECT_EQ( view->text(), QString("150") );
    // The first finish used up the pending edit, so leaving the field again must tell nobody.
    emit view->editingFinished();	// nothing typed since
    EXPECT_EQ( rw.nr, 2 );
}
