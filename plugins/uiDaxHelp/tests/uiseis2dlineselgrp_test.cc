// The line and string choosers: sorting with the ids kept, the choice
// through a filter, and stored choices restored by geometry key.
#include "orvlibtesthelp.h"
#include "uiseis2dlineselgrp.h"
#include "uibufferstringsetselgrp.h"
#include "uilistbox.h"
#include "filepath.h"
#include "iopar.h"

using OrvLib::uiSeis2DLineSelGrp;
using OrvLib::uiBufferStringSetSelGrp;

namespace
{
TypeSet<Pos::GeomID> gids( std::initializer_list<int> l )
{
    TypeSet<Pos::GeomID> res;
    for ( int i : l ) res.add( Pos::GeomID(i) );
    return res;
}

std::vector<int> asInts( const TypeSet<Pos::GeomID>& ids )
{
    std::vector<int> res;
    for ( const auto& g : ids ) res.push_back( g.asInt() );
    return res;
}

// Counts notifications. The tests compare nr with a lower bound, so one choice may be reported
// more than once without failing them.
struct Counter : public CallBacker
{
    void hit( CallBacker* ) { nr++; }
    int nr = 0;
};

// One row of the sort table: names and ids go into the chooser as given, expnames and expids are
// the order wanted afterwards, and experr says whether a difference in number must be logged.
struct SortCase
{
    const char*		what;
    BufferStringSet	names;
    std::vector<int>	ids;
    BufferStringSet	expnames;
    std::vector<int>	expids;
    bool		experr;
};
// GoogleTest prints the parameter through this operator, so a failing case shows its description
// instead of raw bytes.
std::ostream& operator<<( std::ostream& os, const SortCase& c )
{ return os << c.what; }
}


class LineSort : public ::testing::TestWithParam<SortCase> {};

// Checks that names, ids and list rows come out in one common order, as a row number is what links
// a text to its id. With b, A, a, B10, B2 as 1 to 5, the sorted names carry 2, 4, 5, 3, 1; B10
// precedes B2 because the character 1 sorts before 2.
TEST_P( LineSort, ByNameKeepingEachId )
{
    const SortCase& c = GetParam();
    OD::LogRecorder log;
    uiGroup top( nullptr, "top" );
    TypeSet<Pos::GeomID> ids;
    for ( int i : c.ids ) ids.add( Pos::GeomID(i) );
    auto* grp = new uiSeis2DLineSelGrp( &top, OD::ChooseZeroOrMore,
					c.names, ids );
    EXPECT_EQ( grp->lineNames(), c.expnames );
    EXPECT_EQ( asInts(grp->geomIDs()), c.expids );
    EXPECT_EQ( grp->listBox()->items(), c.expnames );
    // The message must appear exactly when the counts differ. Pairs are cut to the shorter length
    // before sorting: c, a, b with ids 1, 2 loses b, and the rest gives a, c with 2, 1.
    EXPECT_EQ( log.hasError("uiSeis2DLineSelGrp::setInput - names and "
			    "geometry ids differ in number"), c.experr );
}

// Expected orders by hand: byte order, upper case before lower case,
// equal names in their given order.
INSTANTIATE_TEST_SUITE_P( Table, LineSort, ::testing::Values(
    SortCase{ "mixed case and digits",
	      {"b","A","a","B10","B2"}, {1,2,3,4,5},
	      {"A","B10","B2","a","b"}, {2,4,5,3,1}, false },
    SortCase{ "duplicate names keep their order",
	      {"L2","L1","L2"}, {7,8,9}, {"L1","L2","L2"}, {8,7,9}, false },
    SortCase{ "already sorted", {"Line A","Line B"}, {11,12},
	      {"Line A","Line B"}, {11,12}, false },
    SortCase{ "empty", {}, {}, {}, {}, false },
    SortCase{ "more names than ids", {"c","a","b"}, {1,2},
	      {"a","c"}, {2,1}, true },
    SortCase{ "more ids than names", {"c","a"}, {1,2,3},
	      {"a","c"}, {2,1}, true } ) );


// Checks the names other code can look widgets up by, and that a choice storage exists for
// multiple choice while a single choice has a null choiceIO().
TEST( LineChooser, NamesAndModes )
{
    uiGroup top( nullptr, "top" );
    auto* multi = new uiSeis2DLineSelGrp( &top, OD::ChooseZeroOrMore,
			BufferStringSet({"A"}), gids({1}) );
    EXPECT_EQ( multi->name(), BufferString("Line chooser") );
    EXPECT_EQ( multi->listBox()->name(), BufferString("Line(s)") );
    EXPECT_EQ( multi->listBox()->label().getFullString(), std::string("Lines") );
    EXPECT_EQ( multi->hAlignObj(), multi->listBox() );
    ASSERT_TRUE( multi->choiceIO() );
    EXPECT_EQ( multi->choiceIO()->typeKey(), BufferString("Geometry") );
    auto* single = new uiSeis2DLineSelGrp( &top, OD::ChooseOnlyOne,
			BufferStringSet({"A"}), gids({1}) );
    EXPECT_FALSE( single->choiceIO() );

    auto* strs = new uiBufferStringSetSelGrp( &top, OD::ChooseZeroOrMore );
    EXPECT_EQ( strs->name(), BufferString("String chooser") );
    EXPECT_EQ( strs->listBox()->name(), BufferString("String(s)") );
    ASSERT_TRUE( strs->choiceIO() );
    EXPECT_EQ( strs->choiceIO()->typeKey(), BufferString("Name") );
    EXPECT_FALSE( (new uiBufferStringSetSelGrp(&top,OD::ChooseOnlyOne))
		  ->choiceIO() );
}


TEST( LineChooser, ChoiceThroughTheFilter )
{
    OD::LogRecorder log;
    uiGroup top( nullptr, "top" );
    // Sorting turns this input into Alpha 1, Beta 2, Delta 4, Gamma 3; the row numbers below refer
    // to that order.
    auto* grp = new uiSeis2DLineSelGrp( &top, OD::ChooseZeroOrMore,
	BufferStringSet({"Gamma","Alpha","Delta","Beta"}), gids({3,1,4,2}) );
    Counter cnt;
    grp->selectionChanged.notify( mCB(&cnt,Counter,hit) );
    uiListBox* lb = grp->listBox();
    lb->setChosen( 1, true );			// Beta, as a user
    EXPECT_GE( cnt.nr, 1 );
    grp->filter()->setFilter( "ta" );		// Beta, Delta
    // With two rows left, row 1 now means Delta where it meant Beta before. A row number is
    // therefore valid only for the filter in force.
    ASSERT_EQ( lb->size(), 2 );
    lb->setChosen( 1, true );			// Delta
    TypeSet<Pos::GeomID> ids;
    grp->getChosen( ids );
    // Beta was chosen before the filter and Delta under it, so both must be reported, in list
    // order.
    EXPECT_EQ( asInts(ids), std::vector<int>({2,4}) );
    BufferStringSet nms;
    grp->getChosen( nms );
    EXPECT_EQ( nms, BufferStringSet({"Beta","Delta"}) );
    EXPECT_EQ( grp->nrChosen(), 2 );

    // Choosing clears the filter; an id not listed is ignored.
    grp->filter()->setFilter( "Al" );
    // Restarting the count makes the later check cover the notification from setChosen alone, not
    // those of the earlier clicks.
    cnt.nr = 0;
    // Gamma (3) is hidden by the filter at this point, so it can be chosen only if the full list
    // is brought back first. The earlier choice of Beta and Delta is replaced, not extended.
    grp->setChosen( gids({3,99}) );
    EXPECT_STREQ( grp->filter()->getFilter(), "" );
    EXPECT_EQ( lb->size(), 4 );
    grp->getChosen( ids );
    EXPECT_EQ( asInts(ids), std::vector<int>({3}) );
    EXPECT_GE( cnt.nr, 1 );
    // An unlisted id is ordinary input: it must leave neither an error nor a programming error in
    // the log.
    EXPECT_TRUE( log.errors().empty() );
    EXPECT_TRUE( log.progErrors().empty() );

    grp->filter()->setFilter( "Be" );
    // Names are matched by case, so "alpha" finds nothing and the result is Alpha and Delta, ids 1
    // and 4.
    grp->setChosen( BufferStringSet({"Alpha","alpha","Delta"}) );
    EXPECT_EQ( lb->size(), 4 );
    grp->getChosen( ids );
    EXPECT_EQ( asInts(ids), std::vector<int>({1,4}) );

    grp->filter()->setFilter( "Ga" );
    // Choosing all means the whole list, not just the one row the filter shows; hence four rows
    // and four chosen.
    grp->chooseAll( true );
    EXPECT_EQ( lb->size(), 4 );
    EXPECT_EQ( grp->nrChosen(), 4 );
    // Unchoosing while filtered also unchooses the hidden lines.
    grp->filter()->setFilter( "Ga" );
    grp->chooseAll( false );
    EXPECT_EQ( grp->nrChosen(), 0 );

    // Clearing must empty the names, the ids and the rows together, or a later row number would
    // point at a stale id.
    grp->clear();
    EXPECT_TRUE( grp->lineNames().isEmpty() );
    EXPECT_TRUE( grp->geomIDs().isEmpty() );
    EXPECT_EQ( lb->size(), 0 );
    EXPECT_EQ( grp->nrChosen(), 0 );
}


TEST( StringChooser, SortFilterChoose )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new uiBufferStringSetSelGrp( &top, OD::ChooseZeroOrMore,
		BufferStringSet({"Line C","3D_Seismic","Line A","line b"}) );
    // The digit sorts before upper case and upper case before lower case, which puts "line b" last
    // although it was not the last letter.
    EXPECT_EQ( grp->names(),
	       BufferStringSet({"3D_Seismic","Line A","Line C","line b"}) );
    Counter cnt;
    grp->selectionChanged.notify( mCB(&cnt,Counter,hit) );
    grp->filter()->setFilter( "line" );
    // The filter ignores case: it keeps Line A, Line C and line b, so row 2 exists and is the
    // lower-case one.
    grp->listBox()->setChosen( 2, true );	// "line b"
    EXPECT_GE( cnt.nr, 1 );
    // This hides the chosen text; getChosen must still return it, since a filter limits the view
    // and not the choice.
    grp->filter()->setFilter( "3D" );
    BufferStringSet nms;
    grp->getChosen( nms );
    EXPECT_EQ( nms, BufferStringSet({"line b"}) );
    // Line Z is not in the list and is dropped silently, while the earlier choice of "line b" is
    // replaced.
    grp->setChosen( BufferStringSet({"Line A","Line Z"}) );
    EXPECT_STREQ( grp->filter()->getFilter(), "" );
    grp->getChosen( nms );
    EXPECT_EQ( nms, BufferStringSet({"Line A"}) );
    EXPECT_EQ( grp->nrChosen(), 1 );
    grp->chooseAll( true );
    EXPECT_EQ( grp->nrChosen(), 4 );

    // A stored choice of texts comes back by name.
    const BufferString fnm = FilePath( File::makeTempDir("orvlibchoice").buf(),
				       "names.choice" ).fullPath();
    grp->setChosen( BufferStringSet({"3D_Seismic","line b"}) );
    ASSERT_TRUE( grp->choiceIO()->store(fnm) );
    // The new list lacks Line C and has another order, so a restore by row number would choose
    // wrong rows; matching on text finds both stored names again.
    grp->setInput( BufferStringSet({"line b","Line A","3D_Seismic"}) );
    ASSERT_TRUE( grp->choiceIO()->read(fnm) );
    grp->getChosen( nms );
    EXPECT_EQ( nms, BufferStringSet({"3D_Seismic","line b"}) );
    grp->clear();
    EXPECT_TRUE( grp->names().isEmpty() );
    EXPECT_EQ( grp->nrChosen(), 0 );
}


namespace
{
// One round trip: ids in chosen are selected among names and ids, stored, and read back after
// newnames and newids have replaced the list. expchosen then holds the surviving ids.
struct StoreCase
{
    const char*		what;
    BufferStringSet	names;
    std::vector<int>	ids;
    std::vector<int>	chosen;
    BufferStringSet	newnames;
    std::vector<int>	newids;
    std::vector<int>	expchosen;	// ids, in list order
};
std::ostream& operator<<( std::ostream& os, const StoreCase& c )
{ return os << c.what; }
}

class LineChoiceStore : public ::testing::TestWithParam<StoreCase> {};

TEST_P( LineChoiceStore, RestoredByGeometryKey )
{
    const StoreCase& c = GetParam();
    OD::LogRecorder log;
    uiGroup top( nullptr, "top" );
    TypeSet<Pos::GeomID> ids, chosen, newids;
    for ( int i : c.ids ) ids.add( Pos::GeomID(i) );
    for ( int i : c.chosen ) chosen.add( Pos::GeomID(i) );
    for ( int i : c.newids ) newids.add( Pos::GeomID(i) );
    auto* grp = new uiSeis2DLineSelGrp( &top, OD::ChooseZeroOrMore,
					c.names, ids );
    // By position: the second of two equal names is the one chosen.
    grp->filter()->setChosen( TypeSet<int>() );
    // geomIDs() follows the sorted list, and no filter is set, so idx is also the row. L, M, L
    // with ids 5, 7, 6 sorts to 5, 6, 7; choosing 5 and 7 sets rows 0 and 2.
    for ( int idx=0; idx<grp->geomIDs().size(); idx++ )
	if ( chosen.isPresent(grp->geomIDs()[idx]) )
	    grp->listBox()->setChosen( idx, true );

    const BufferString fnm = FilePath( File::makeTempDir("orvlibchoice").buf(),
				       "lines.choice" ).fullPath();
    ASSERT_TRUE( grp->choiceIO()->store(fnm) ) << grp->choiceIO()->errMsg().getFullString();
    // Keys are geometry keys: the group part is the geometries' folder
    // (100010 + 10 * 9), the object part the line's id.
    IOPar stored;
    ASSERT_TRUE( stored.read(fnm,"Choice",true) );
    int nr = -1;
    ASSERT_TRUE( stored.get("Nr",nr) );
    // An empty choice is stored too, with Nr equal to 0, and the loop over the keys is then
    // skipped.
    ASSERT_EQ( nr, int(c.chosen.size()) );
    for ( int idx=0; idx<nr; idx++ )
    {
	BufferString key;
	ASSERT_TRUE( stored.get(IOPar::compKey("Key",idx),key) );
	EXPECT_TRUE( key.startsWith("100100.") ) << key.buf();
    }

    grp->setInput( c.newnames, newids );
    // No name in the table contains an x, so every row is hidden and the restore can succeed only
    // if reading clears the filter.
    grp->filter()->setFilter( "x" );
    ASSERT_TRUE( grp->choiceIO()->read(fnm) );
    EXPECT_STREQ( grp->filter()->getFilter(), "" );
    TypeSet<Pos::GeomID> got;
    grp->getChosen( got );
    // A stored id that is gone is left out: 2 and 3 stored, 1 and 3 listed, gives 3. With M, L, L
    // as 7, 6, 5 the list order is 6, 5, 7, so a stored 5 and 7 come back as rows 1 and 2.
    EXPECT_EQ( asInts(got), c.expchosen );
    EXPECT_TRUE( log.progErrors().empty() );
}

INSTANTIATE_TEST_SUITE_P( Table, LineChoiceStore, ::testing::Values(
    StoreCase{ "same lines", {"A","B","C"}, {1,2,3}, {1,3},
	       {"A","B","C"}, {1,2,3}, {1,3} },
    StoreCase{ "a chosen line went missing", {"A","B","C"}, {1,2,3}, {2,3},
	       {"A","C"}, {1,3}, {3} },
    StoreCase{ "renamed lines keep their ids", {"A","B"}, {1,2}, {2},
	       {"Z","A"}, {2,1}, {2} },
    StoreCase{ "duplicate names: by position", {"L","L","M"}, {5,6,7}, {6},
	       {"L","L","M"}, {5,6,7}, {6} },
    StoreCase{ "duplicate names, the first chosen", {"L","M","L"}, {5,7,6},
	       {5,7}, {"M","L","L"}, {7,6,5}, {5,7} },
    StoreCase{ "nothing chosen", {"A","B"}, {1,2}, {},
	       {"A","B"}, {1,2}, {} } ) );
