/*
 * Stores pick sets in a temporary survey, reads them back, and tests the manager that holds them
 * in memory. Round trips go through an index entry and PickSetTranslator, with the survey reopened
 * in between so that the data comes from disk. Reading is also fed hand-written key lists, wrapped
 * in a valid object file, and files damaged after writing. A refused read must give the reason and
 * leave the receiving set as it was. The manager test needs no files; it counts callbacks and
 * references instead.
 */
#include "emobjfile.h"
#include "file.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include "tempsurvey.h"
#include <gtest/gtest.h>

namespace
{
const char* sSurvDir = "Pick_Survey";

// Each test gets an empty survey of its own in metres of depth, so keys and entry counts do not
// depend on other tests.
class PickSetTest : public TempSurveyTest
{
protected:
    void SetUp() override
    { makeSurvey( "picktest", sSurvDir, 1000.f, ZDomain::Def::DepthMeter ); }
    // Creates an entry under the set's name and stores the set in it. Gives an undefined key if
    // there is no entry. If only the storing fails, the test is marked as failed but the key is
    // still returned.
    MultiID storeNew( const Pick::Set& ps )
    {
	PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), ps.name() );
	uiString err;
	// The order matters: with a null entry store() is not called at all.
	EXPECT_TRUE( ioobj && PickSetTranslator::store(ps,ioobj,err) )
	    << err.getFullString();
	return ioobj ? ioobj->key() : MultiID::udf();
    }
};

// Receives the manager's location callbacks and remembers how many there were and what the last
// one was about. It must be removed from the notifier before it goes out of scope.
struct Counter : CallBacker
{
    void cb( CallBacker* c )
    {
	// Declares 'cd' as the change data carried by 'c'.
	mCBCapsuleUnpack( Pick::SetMgr::ChangeData, cd, c );
	lastset_ = cd.set_; lastloc_ = cd.loc_; n_++;
    }
    // A plain pointer, used only to compare addresses. A RefMan here would change the reference
    // counts that the test checks.
    Pick::Set*	lastset_ = nullptr;
    int		lastloc_ = -1;
    int		n_ = 0;
};
}


TEST_F( PickSetTest, PolygonsPolylinesAndPicksRoundTrip )
{
    const OD::Color col( 200, 10, 30 );
    RefMan<Pick::Set> poly = new Pick::Set( "Closed area" );
    poly->setColor( col );
    poly->setLineStyle( OD::LineStyle(OD::LineStyle::Solid,1,col) );
    poly->setConnection( Pick::Set::Disp::Close );
    // The fractions .125, .5, .75 and .0625 are exact in binary, so the values read back can be
    // compared with == and need no tolerance.
    const Coord3 pts[] = { Coord3(612345.125,6723456.5,1200),
			   Coord3(612845.75,6723456.5,1200),
			   Coord3(612845.75,6723956.0625,1200),
			   Coord3(612345.125,6723956.0625,1200) };
    for ( const auto& p : pts ) poly->add( Pick::Location(p) );

    RefMan<Pick::Set> line = new Pick::Set( "Open line" );
    line->setConnection( Pick::Set::Disp::Open );
    line->add( Pick::Location(Coord(1.5,2.5),mUdf(double)) );
    line->add( Pick::Location(Coord(3.5,4.5),mUdf(double)) );
    // Called after both locations are in, which were added without a Z. Both must come back with
    // 800.
    line->setZ( 800. );

    RefMan<Pick::Set> picks = new Pick::Set( "Points" );
    picks->add( Pick::Location(Coord(10,20),mUdf(double)) );
    // Holds ": ", which also separates key and value in the stored parameters, so the text must
    // not be cut there.
    picks->get(0).setText( "first: pick" );

    const MultiID pkey = storeNew( *poly );
    const MultiID lkey = storeNew( *line );
    const MultiID kkey = storeNew( *picks );
    // The keys stay usable after this, but the sets are read from their files from here on.
    reopen();

    // Both polygons and polylines are "Polygon" entries.
    IOObjContext polyctxt( PickSetTranslatorGroup::ioContext() );
    // Narrows the context to one type: two of the three entries match, the plain picks do not.
    polyctxt.toselect_.require_.set( "Type", "Polygon" );
    EXPECT_EQ( IOM().nrEntries(polyctxt), 2 );
    EXPECT_EQ( IOM().nrEntries(PickSetTranslatorGroup::ioContext()), 3 );
    PtrMan<IOObj> kobj = IOM().get( kkey );
    EXPECT_EQ( BufferString(kobj->pars().find("Type")), "PickSet" );

    RefMan<Pick::Set> rpoly = new Pick::Set;
    PtrMan<IOObj> pobj = IOM().get( pkey );
    uiString err;
    ASSERT_TRUE( PickSetTranslator::retrieve(*rpoly,pobj,err) )
	<< err.getFullString();
    EXPECT_EQ( rpoly->name(), "Closed area" );
    ASSERT_EQ( rpoly->size(), 4 );
    for ( int i=0; i<4; i++ )
	EXPECT_TRUE( rpoly->get(i).pos() == pts[i] ) << i;
    EXPECT_TRUE( rpoly->isPolygon() );
    EXPECT_EQ( rpoly->connection(), Pick::Set::Disp::Close );
    // The connection is checked as a number too, here 2 for Close and further down 1 for Open, so
    // renumbering the enum makes the test fail.
    EXPECT_EQ( int(rpoly->connection()), 2 );
    EXPECT_TRUE( rpoly->color() == col );
    EXPECT_TRUE( rpoly->lineStyle() == OD::LineStyle(OD::LineStyle::Solid,1,
						     col) );
    EXPECT_EQ( int(rpoly->lineStyle().type_), 1 );

    RefMan<Pick::Set> rline = new Pick::Set;
    PtrMan<IOObj> lobj = IOM().get( lkey );
    ASSERT_TRUE( PickSetTranslator::retrieve(*rline,lobj,err) );
    EXPECT_TRUE( rline->isPolygon() );
    EXPECT_EQ( int(rline->connection()), 1 );
    ASSERT_EQ( rline->size(), 2 );
    EXPECT_EQ( rline->get(1).pos().x, 3.5 );
    EXPECT_EQ( rline->get(0).z(), 800. );
    EXPECT_EQ( rline->get(1).z(), 800. );

    RefMan<Pick::Set> rpicks = new Pick::Set;
    ASSERT_TRUE( PickSetTranslator::retrieve(*rpicks,kobj,err) );
    EXPECT_FALSE( rpicks->isPolygon() );
    // An undefined Z has to come back undefined and not as some ordinary number.
    EXPECT_TRUE( mIsUdf(rpicks->get(0).z()) );
    EXPECT_EQ( rpicks->get(0).text(), "first: pick" );
}

TEST_F( PickSetTest, StoreRefusesBadInput )
{
    RefMan<Pick::Set> ps = new Pick::Set( "Bad" );
    // The position is undefined although the Z is fine. One such location is enough to refuse the
    // whole set.
    ps->add( Pick::Location(Coord::udf(),1.) );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), "Bad" );
    uiString err;
    EXPECT_FALSE( PickSetTranslator::store(*ps,ioobj,err) );
    EXPECT_TRUE( BufferString(err.getFullString()).contains("Bad") );
    // The refusal comes before anything is written: the entry exists but has no file.
    EXPECT_FALSE( File::exists(ioobj->mainFileName().buf()) );

    // A null entry is an ordinary error in both directions, with a message and no crash.
    EXPECT_FALSE( PickSetTranslator::store(*ps,nullptr,err) );
    EXPECT_FALSE( PickSetTranslator::retrieve(*ps,nullptr,err) );
    EXPECT_FALSE( err.isEmpty() );

    // An entry of another kind is not read as a pick set.
    PtrMan<IOObj> wobj = IOM().createEntry( WellTranslatorGroup::ioContext(),
					    "A well" );
    EXPECT_FALSE( PickSetTranslator::retrieve(*ps,wobj,err) );
    EXPECT_TRUE( BufferString(err.getFullString()).contains("A well") );
}

TEST_F( PickSetTest, ManagerHoldsSetsAndForwardsNewLocations )
{
    Pick::SetMgr& mgr = Pick::SetMgr::getMgr( nullptr );
    // The manager is obtained by reference and not made here, so whatever it holds is dropped
    // first.
    mgr.removeAll();
    Counter added;
    mgr.locationAdded.notify( mCB(&added,Counter,cb) );

    RefMan<Pick::Set> a = new Pick::Set( "A" );
    RefMan<Pick::Set> b = new Pick::Set( "B" );
    // No entries are stored under these keys; the manager takes them as they are.
    const MultiID ka( 100030, 1 ), kb( 100030, 2 );
    mgr.set( ka, a );
    mgr.set( kb, b );
    EXPECT_EQ( mgr.size(), 2 );
    EXPECT_EQ( mgr.indexOf(kb), 1 );
    EXPECT_EQ( mgr.indexOf(MultiID(100030,3)), -1 );
    EXPECT_EQ( &mgr.get(mgr.indexOf(ka)), a.ptr() );
    // One reference is held by 'a' and one by the manager.
    EXPECT_EQ( a->nrRefs(), 2 );

    b->add( Pick::Location(1,2,3) );
    b->add( Pick::Location(4,5,6) );
    EXPECT_EQ( added.n_, 2 );
    EXPECT_EQ( added.lastset_, b.ptr() );
    // The index of the location within its set: the second one added to 'b' is number 1.
    EXPECT_EQ( added.lastloc_, 1 );

    // A new set under an existing key takes its place; the old one is let go.
    RefMan<Pick::Set> a2 = new Pick::Set( "A2" );
    mgr.set( ka, a2 );
    EXPECT_EQ( mgr.size(), 2 );
    // The new set has taken over the old one's position, so the index of 'b' does not move.
    EXPECT_EQ( &mgr.get(0), a2.ptr() );
    // Only the test's own reference is left, so the manager has let go of the old set.
    EXPECT_EQ( a->nrRefs(), 1 );
    a->add( Pick::Location(0,0,0) );	// no longer managed
    // Still 2: replacing a set also ends the forwarding of its changes.
    EXPECT_EQ( added.n_, 2 );
    a2->add( Pick::Location(0,0,0) );
    EXPECT_EQ( added.n_, 3 );
    EXPECT_EQ( added.lastset_, a2.ptr() );

    // A survey change empties the manager.
    reopen();
    EXPECT_EQ( mgr.size(), 0 );
    // Emptying the manager gives back its reference; the set itself lives on through 'b'.
    EXPECT_EQ( b->nrRefs(), 1 );
    // 'added' ends with this function, and a callback left behind would point to a dead object.
    // The checks above are all EXPECTs, so this line is reached even when one fails.
    mgr.locationAdded.remove( mCB(&added,Counter,cb) );
}


// Stored pick sets written by hand: what reading makes of each, damaged ones
// refused with the reason.
struct StoredCase
{
    // Used three times: as the entry's name, as a text the error must contain and, with its spaces
    // replaced, as the test's name.
    const char* name;
    // Written in this order, with equal keys repeated.
    std::vector<std::pair<const char*,const char*>> entries;
    const char* expect;		// error text; null: read, with 'locs'
    std::vector<Coord3> locs;
    // May be shorter than 'locs'; locations beyond its end are expected to have an empty text.
    std::vector<const char*> texts;
};

class PickSetStored : public PickSetTest,
		      public ::testing::WithParamInterface<StoredCase> {};

TEST_P( PickSetStored, ReadsOrRefuses )
{
    const StoredCase& sc = GetParam();
    PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), sc.name );
    ASSERT_TRUE( ioobj );
    IOPar iop;
    // Uses add() so that a repeated key reaches the file twice. The cases on equal keys depend on
    // that.
    for ( const auto& e : sc.entries )
	iop.add( e.first, e.second );
    BufferString wrerr;
    // Makes a sound object file around the entries, so a refusal is due to the picks themselves
    // and not to the file's header.
    ASSERT_TRUE( ObjFile::write(ioobj->mainFileName().buf(),"Pick Set",iop,
				std::string(),wrerr) ) << wrerr;
    RefMan<Pick::Set> ps = new Pick::Set;
    // A location that must be gone after a good read and still be there after a refused one.
    ps->add( Pick::Location(9.,9.,9.) );
    uiString err;
    const bool ok = PickSetTranslator::retrieve( *ps, ioobj, err );
    if ( sc.expect )
    {
	EXPECT_FALSE( ok );
	const BufferString msg( err.getFullString() );
	EXPECT_TRUE( msg.contains(sc.expect) ) << msg;
	EXPECT_TRUE( msg.contains(sc.name) ) << msg;
	ASSERT_EQ( ps->size(), 1 );		// untouched
	EXPECT_EQ( ps->get(0).pos().x, 9. );
	return;
    }
    ASSERT_TRUE( ok ) << err.getFullString();
    // An equal size shows that reading replaced the old location and did not append to it.
    ASSERT_EQ( ps->size(), int(sc.locs.size()) );
    for ( int i=0; i<ps->size(); i++ )
    {
	EXPECT_EQ( ps->get(i).pos().x, sc.locs[i].x ) << i;
	EXPECT_EQ( ps->get(i).pos().y, sc.locs[i].y ) << i;
	EXPECT_EQ( ps->get(i).pos().z, sc.locs[i].z ) << i;
	EXPECT_EQ( ps->get(i).text(), i < int(sc.texts.size())
				      ? sc.texts[i] : "" ) << i;
    }
}

// Locations are numbered from 0 to the count minus 1. Those beyond are ignored, like Pick.2 in
// "Shuffled" with a count of 2. One that is missing is an error, and the first one missing is
// named: a count of 5 with only 0 and 1 present gives "location 2".
INSTANTIATE_TEST_SUITE_P( Cases, PickSetStored, ::testing::Values(
    StoredCase{ "Plain", { {"Nr Picks","2"}, {"Pick.0","1\t2\t3"},
			   {"Pick.1","612345.125\t6723456.5\t-0.5"} },
		nullptr, { Coord3(1,2,3), Coord3(612345.125,6723456.5,-0.5) },
		{} },
    // Keys in any order; the first of two equal keys holds; text kept
    StoredCase{ "Shuffled", { {"Pick.1","4\t5\t6"}, {"Nr Picks","2"},
			      {"Pick.1.Text","a: b\tc"},
			      {"Pick.0"," +1\t2e1\t3 "}, {"Pick.1","7\t8\t9"},
			      {"Pick.2","0\t0\t0"} },
		nullptr, { Coord3(1,20,3), Coord3(4,5,6) }, { "", "a: b\tc" } },
    // Escaped parts are unescaped before they are read as numbers
    StoredCase{ "Escaped", { {"Nr Picks","1"}, {"Pick.0","1\\n\t2\t3"} },
		nullptr, { Coord3(1,2,3) }, {} },
    StoredCase{ "Empty", { {"Nr Picks","0"} }, nullptr, {}, {} },
    // Only the key form the writer makes names a location
    StoredCase{ "Key forms", { {"Nr Picks","2"}, {"Pick.1.Text","t1"},
			       {"Pick.1.Text","t2"}, {"Pick.01","5\t5\t5"},
			       {"Pick.1x","6\t6\t6"}, {"Pick.+1","6\t6\t6"},
			       {"Pick.1","1\t1\t1"}, {"Pick.0","0\t0\t0"},
			       {"Pick.0.Textx","no"}, {"Pick.2.Text","no"},
			       {"Pars.Pick.0.Text","no"} },
		nullptr, { Coord3(0,0,0), Coord3(1,1,1) }, { "", "t1" } },
    StoredCase{ "Leading zero", { {"Nr Picks","2"}, {"Pick.0","1\t2\t3"},
				  {"Pick.01","1\t2\t3"} },
		"damaged pick set: location 1", {}, {} },
    StoredCase{ "Only text", { {"Nr Picks","1"}, {"Pick.0.Text","a"} },
		"damaged pick set: location 0", {}, {} },
    StoredCase{ "Count beyond", { {"Nr Picks","5"}, {"Pick.0","1\t2\t3"},
				  {"Pick.1","1\t2\t3"} },
		"damaged pick set: location 2", {}, {} },
    StoredCase{ "Two numbers", { {"Nr Picks","2"}, {"Pick.0","1\t2\t3"},
				 {"Pick.1","1\t2"} },
		"damaged pick set: location 1", {}, {} },
    StoredCase{ "Four numbers", { {"Nr Picks","1"}, {"Pick.0","1\t2\t3\t4"} },
		"damaged pick set: location 0", {}, {} },
    StoredCase{ "Missing", { {"Nr Picks","3"}, {"Pick.0","1\t2\t3"},
			     {"Pick.1","1\t2\t3"} },
		"damaged pick set: location 2", {}, {} },
    StoredCase{ "Not a number", { {"Nr Picks","1"}, {"Pick.0","1\tx\t3"} },
		"damaged pick set: location 0", {}, {} },
    StoredCase{ "Not finite", { {"Nr Picks","2"}, {"Pick.0","1\t2\t3"},
				{"Pick.1","1\tnan\t3"} },
		"damaged pick set: location 1", {}, {} },
    StoredCase{ "Bad escape", { {"Nr Picks","1"}, {"Pick.0","1\\q\t2\t3"} },
		"damaged pick set: location 0", {}, {} },
    StoredCase{ "No count", { {"Pick.0","1\t2\t3"} },
		"damaged pick set: number of picks", {}, {} },
    StoredCase{ "Negative count", { {"Nr Picks","-1"} },
		"damaged pick set: number of picks", {}, {} }
), []( const auto& info ) {
    // Test names cannot hold spaces, so "Nr of words" style names get underscores: "Leading zero"
    // becomes "Leading_zero".
    std::string n = info.param.name;
    for ( auto& c : n ) if ( c == ' ' ) c = '_';
    return n; } );

TEST_F( PickSetTest, DamagedFileRefused )
{
    RefMan<Pick::Set> ps = new Pick::Set( "Cut" );
    // Enough locations for a "Pick.7:" to exist and for a cut at half the size to fall inside the
    // header.
    for ( int i=0; i<50; i++ )
	ps->add( Pick::Location(i,2.*i,3.) );
    const MultiID key = storeNew( *ps );
    PtrMan<IOObj> ioobj = IOM().get( key );
    ASSERT_TRUE( ioobj );
    const BufferString fnm = ioobj->mainFileName();
    BufferString content;
    ASSERT_TRUE( File::getContent(fnm.buf(),content) );
    BufferString err;
    // All three start from the same good content. Half a file has no end of header. "Pick.8:" for
    // "Pick.7:" keeps the length, so only the checksum can show it. "tail" adds 4 bytes after the
    // header, where a pick set has no data.
    const struct { std::string text; const char* expect; } cases[] = {
	{ content.stdStr().substr(0,content.size()/2),
	  "truncated or damaged (no end of header)" },
	{ std::string(content.stdStr()).replace(content.stdStr().find("Pick.7:"),
						7,"Pick.8:"),
	  "header checksum mismatch" },
	{ content.stdStr() + "tail", "data size 4 bytes, expected 0" },
    };
    for ( const auto& c : cases )
    {
	// Each case overwrites the same file, and the entry keeps pointing to it.
	ASSERT_TRUE( File::writeAtomic(fnm.buf(),c.text.data(),
				       od_int64(c.text.size()),err) );
	RefMan<Pick::Set> back = new Pick::Set;
	uiString uerr;
	EXPECT_FALSE( PickSetTranslator::retrieve(*back,ioobj,uerr) );
	const BufferString msg( uerr.getFullString() );
	EXPECT_TRUE( msg.contains(c.expect) ) << msg;
	// Nothing of the damaged file may end up in the set, not even the locations before the damage.
	EXPECT_EQ( back->size(), 0 );
    }
}

// A long list (its keys looked up through the list's index): locations in
// shuffled order, some keys twice (the first holds), some texts.
TEST_F( PickSetTest, LongShuffledListReadsFirstEntries )
{
    const int nr = 300;
    std::vector<int> order( nr );
    // 37 and 300 have no common factor, so every index comes up exactly once, in the order 0, 37,
    // 74 and so on; i=9 gives 333 % 300 = 33.
    for ( int i=0; i<nr; i++ ) order[i] = (i*37) % nr;
    IOPar iop;
    iop.set( "Nr Picks", nr );
    for ( int i : order )
    {
	// Location i lies at (i, 2i, i/2), so each value read back shows which key it came from.
	iop.add( BufferString("Pick.",i).buf(),
		 BufferString().add(i).add('\t').add(2*i).add('\t')
			       .add(0.5*i).buf() );
	if ( i % 7 == 0 )
	    iop.add( BufferString("Pick.",i,".Text").buf(),
		     BufferString("text ",i).buf() );
	if ( i % 11 == 0 )
	{
	    // A second location under the same key. It is added later, so its 9s must not show up in
	    // the result.
	    iop.add( BufferString("Pick.",i).buf(), "9\t9\t9" );
	    // A second text only if i is also a multiple of 7. For i=11 it is the only one and
	    // therefore holds; for i=77 "text 77" came first.
	    iop.add( BufferString("Pick.",i,".Text").buf(), "later" );
	}
    }
    PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), "Long" );
    ASSERT_TRUE( ioobj );
    BufferString wrerr;
    ASSERT_TRUE( ObjFile::write(ioobj->mainFileName().buf(),"Pick Set",iop,
				std::string(),wrerr) ) << wrerr;
    RefMan<Pick::Set> ps = new Pick::Set;
    uiString err;
    ASSERT_TRUE( PickSetTranslator::retrieve(*ps,ioobj,err) )
	<< err.getFullString();
    ASSERT_EQ( ps->size(), nr );
    for ( int i=0; i<nr; i++ )
    {
	EXPECT_EQ( ps->get(i).pos().x, double(i) );
	EXPECT_EQ( ps->get(i).pos().y, 2.*i );
	EXPECT_EQ( ps->get(i).pos().z, 0.5*i );
	// The same rule as in the writing loop: 77 gives "text 77", 11 gives "later" and 5 gives an
	// empty text.
	const BufferString exptext = i % 7 == 0 ? BufferString("text ",i)
			: (i % 11 == 0 ? BufferString("later") : BufferString());
	EXPECT_EQ( ps->get(i).text(), exptext ) << i;
    }
}
