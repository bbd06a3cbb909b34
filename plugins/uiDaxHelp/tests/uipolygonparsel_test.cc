// The polygon selector: its summary, keys of removed objects dropped, the
// notifications, and the selection dialog through the scripted driver.
#include "orvlibtesthelp.h"
#include "uipolygonparsel.h"
#include "uibutton.h"
#include "uiioobjsel.h"
#include "uilineedit.h"
#include "uilistbox.h"

using OrvLib::uiPolygonParSel;

namespace
{
struct Counter : public CallBacker
{
    void hit( CallBacker* ) { nr++; }
    int nr = 0;
};
}

class PolygonSel : public ::testing::Test
{
protected:
    // Runs once per suite, and the derived PolygonSummary is a suite of its own, so this can run
    // twice in one process.
    static void SetUpTestSuite()
    {
	BufferString err;
	ASSERT_TRUE( OrvTest::makeEmptySurvey(SurveyInfo::Only3D,err) )
	    << err.buf();
	// Without this a second run would append to the static set, and the indices used by the tests
	// would still point at the first survey's keys.
	polys_.setEmpty();
	for ( const char* nm : { "North block", "Central", "South block" } )
	    polys_.add( OrvTest::storePickSet(nm,true) );
	// The flag tells a polygon from a plain pick set. This one must never be offered by the
	// selector.
	picks_ = OrvTest::storePickSet( "Well picks", false );
	// Stored and removed at once, which gives a well-formed key with no object behind it.
	gone_ = OrvTest::storePickSet( "Removed", true );
	ASSERT_TRUE( IOM().removeEntry(gone_) );
    }

    static TypeSet<MultiID> polys_;
    static MultiID picks_, gone_;
    TestDriver drv_;
};
TypeSet<MultiID> PolygonSel::polys_;
MultiID PolygonSel::picks_, PolygonSel::gone_;


namespace
{
struct SummaryCase
{
    // Index 0 is "North block", 1 "Central" and 2 "South block", the order in which they were
    // stored.
    std::vector<int>	which;	// into the stored polygons
    const char*		expected;
};
std::ostream& operator<<( std::ostream& os, const SummaryCase& c )
{ return os << '"' << c.expected << '"'; }
}

// PolygonSel is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PolygonSummary : public PolygonSel,
		       public ::testing::WithParamInterface<SummaryCase> {};

TEST_P( PolygonSummary, NamesInOrder )
{
    uiGroup top( nullptr, "top" );
    auto* sel = new uiPolygonParSel( &top, uiString("Fault Polygons"), true );
    TypeSet<MultiID> ids;
    for ( int i : GetParam().which ) ids.add( polys_[i] );
    sel->setSelectedPolygons( ids );
    EXPECT_EQ( sel->getSummary(), BufferString(GetParam().expected) );
    EXPECT_STREQ( sel->summaryText(), GetParam().expected );
    EXPECT_EQ( sel->selPolygonIDs(), ids );
}

// Names are joined by commas and closed with a full stop, in the order the keys were set and not
// in the stored order. No selection gives " - ".
INSTANTIATE_TEST_SUITE_P( Table, PolygonSummary, ::testing::Values(
    SummaryCase{ {0,1,2}, "North block, Central, South block." },
    SummaryCase{ {2,0}, "South block, North block." },
    SummaryCase{ {1}, "Central." },
    SummaryCase{ {}, " - " } ) );


TEST_F( PolygonSel, KeysWithoutObjectDropped )
{
    uiGroup top( nullptr, "top" );
    auto* sel = new uiPolygonParSel( &top, uiString("Fault Polygons"), true );
    EXPECT_STREQ( sel->summaryText(), " - " );
    Counter cnt;
    sel->selectionChanged.notify( mCB(&cnt,Counter,hit) );
    const MultiID unknown( polys_[0].groupID(), 987654 );
    // Three of the six keys have no object: the removed one, one with an object number that was
    // never stored, and the undefined key. The others must keep their order.
    sel->setSelectedPolygons( TypeSet<MultiID>({ polys_[2], gone_, polys_[0],
					unknown, MultiID::udf(), polys_[1] }) );
    EXPECT_EQ( sel->selPolygonIDs(),
	       TypeSet<MultiID>({ polys_[2], polys_[0], polys_[1] }) );
    EXPECT_EQ( sel->selPolygonNames(),
	       BufferStringSet({"South block","North block","Central"}) );
    EXPECT_STREQ( sel->summaryText(), "South block, North block, Central." );
    // One call gives one notification, however many keys it holds or drops. The second call
    // notifies as well, though none of its keys is left.
    EXPECT_EQ( cnt.nr, 1 );
    sel->setSelectedPolygons( TypeSet<MultiID>(1,gone_) );
    EXPECT_TRUE( sel->selPolygonIDs().isEmpty() );
    EXPECT_STREQ( sel->summaryText(), " - " );
    EXPECT_EQ( cnt.nr, 2 );
}


TEST_F( PolygonSel, ClearAndSetEmptyAlwaysNotify )
{
    uiGroup top( nullptr, "top" );
    auto* sel = new uiPolygonParSel( &top, uiString("Cropping Polygon"), false );
    Counter cnt;
    sel->selectionChanged.notify( mCB(&cnt,Counter,hit) );
    // The selection is already empty here, and a notification is still expected.
    sel->setEmpty();
    EXPECT_EQ( cnt.nr, 1 );
    sel->clearButton()->click();
    EXPECT_EQ( cnt.nr, 2 );
    sel->setSelectedPolygons( TypeSet<MultiID>(1,polys_[1]) );
    EXPECT_EQ( cnt.nr, 3 );
    sel->clearButton()->click();
    EXPECT_EQ( cnt.nr, 4 );
    EXPECT_TRUE( sel->selPolygonIDs().isEmpty() );
    EXPECT_TRUE( sel->selPolygonNames().isEmpty() );
    EXPECT_STREQ( sel->summaryText(), " - " );

    EXPECT_EQ( sel->clearButton()->text().getFullString(), std::string("Clear") );
    sel->hideClearButton( true );
    EXPECT_FALSE( sel->clearButton()->isDisplayed() );
    sel->hideClearButton( false );
    EXPECT_TRUE( sel->clearButton()->isDisplayed() );
    EXPECT_EQ( sel->hAlignObj(), sel->txtfld() );
}


TEST_F( PolygonSel, DialogOffersPolygonsAndTakesTheChoice )
{
    uiGroup top( nullptr, "top" );
    auto* sel = new uiPolygonParSel( &top, uiString("Fault Polygons"), true );
    sel->setSelectedPolygons( TypeSet<MultiID>(1,polys_[1]) );
    Counter cnt;
    sel->selectionChanged.notify( mCB(&cnt,Counter,hit) );

    BufferStringSet offered, preset;
    bool multi = false;
    // The handler is registered first because the dialog opens and closes inside pushButton(). It
    // runs during that call and writes to the locals it captured by reference, which are checked
    // afterwards.
    drv_.onDialog( "Select Polygons", [&]( uiDialog& dlg )
    {
	auto* sd = dynamic_cast<uiIOObjSelDlg*>( &dlg );
	// A failed ASSERT leaves the handler only, so the checks after pushButton() still run.
	ASSERT_TRUE( sd );
	offered = sd->selGrp()->names();
	sd->getChosen( preset );
	multi = sd->selGrp()->getListField()->isMultiChoice();
	// The keys are given in reverse, along with the plain pick set. That one isn't in the dialog's
	// list, so it can't be chosen, and the result follows the list: North, then South.
	sd->selGrp()->setChosen( TypeSet<MultiID>({ polys_[2], polys_[0],
						    picks_ }) );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    sel->pushButton();
    drv_.expectAllUsed();
    EXPECT_EQ( offered, BufferStringSet({"North block","Central","South block"}) );
    EXPECT_EQ( preset, BufferStringSet({"Central"}) );
    EXPECT_TRUE( multi );
    // The dialog's order, ids parallel to the names.
    EXPECT_EQ( sel->selPolygonNames(),
	       BufferStringSet({"North block","South block"}) );
    EXPECT_EQ( sel->selPolygonIDs(), TypeSet<MultiID>({ polys_[0], polys_[2] }) );
    EXPECT_STREQ( sel->summaryText(), "North block, South block." );
    EXPECT_EQ( cnt.nr, 1 );

    // Cancel changes nothing.
    drv_.onDialog( "Select Polygons", []( uiDialog& dlg ) { dlg.pressCancel(); } );
    sel->pushButton();
    drv_.expectAllUsed();
    EXPECT_EQ( sel->selPolygonIDs(), TypeSet<MultiID>({ polys_[0], polys_[2] }) );
    // Still 1 from the accepted dialog: cancelling must not notify.
    EXPECT_EQ( cnt.nr, 1 );
}


TEST_F( PolygonSel, SingleChoiceDialogFromQueuedKeys )
{
    uiGroup top( nullptr, "top" );
    auto* sel = new uiPolygonParSel( &top, uiString("Cropping Polygon"), false );
    // Queued keys answer the dialog with this title, so no handler is needed.
    drv_.queueObjects( TypeSet<MultiID>(1,polys_[2]), "Select Polygons" );
    sel->pushButton();
    drv_.expectAllUsed();
    EXPECT_EQ( sel->selPolygonIDs(), TypeSet<MultiID>(1,polys_[2]) );
    EXPECT_STREQ( sel->summaryText(), "South block." );
    // Shows that the selection came through a dialog that was opened, not from the queue alone.
    const auto* rec = drv_.findRecord( "dialog", "Select Polygons" );
    EXPECT_TRUE( rec );
}
