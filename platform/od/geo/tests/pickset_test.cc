/*
 * Checks that pick sets, polygons and polylines keep their contents when stored and read back,
 * that unusable input is refused with an error, and that the set manager keeps track of the sets
 * it holds. The round trip carries just the keys across a reopening of the survey and gets new
 * database entries from them. The manager test uses reference counts and a counting callback to
 * show when a set is held, replaced and let go.
 */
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

class PickSetTest : public TempSurveyTest
{
protected:
    void SetUp() override
    { makeSurvey( "picktest", sSurvDir, 1000.f, ZDomain::Def::DepthMeter ); }
    // Makes a database entry under the set's own name and writes the set to it. The entry object
    // is deleted on return, so callers go on with the key, which is undefined if no entry could be
    // made.
    MultiID storeNew( const Pick::Set& ps )
    {
	PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), ps.name() );
	uiString err;
	EXPECT_TRUE( ioobj && PickSetTranslator::store(ps,ioobj,err) )
	    << err.getFullString();
	return ioobj ? ioobj->key() : MultiID::udf();
    }
};

// Derives from CallBacker so that mCB can attach cb to a notifier. Counting the calls, besides
// keeping the last change, lets a test tell a missed call from a repeated one.
struct Counter : CallBacker
{
    void cb( CallBacker* c )
    {
	mCBCapsuleUnpack( Pick::SetMgr::ChangeData, cd, c );
	lastset_ = cd.set_; lastloc_ = cd.loc_; n_++;
    }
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
    // These fractions are exact in binary, so the positions can be compared with == after reading.
    const Coord3 pts[] = { Coord3(612345.125,6723456.5,1200),
			   Coord3(612845.75,6723456.5,1200),
			   Coord3(612845.75,6723956.0625,1200),
			   Coord3(612345.125,6723956.0625,1200) };
    for ( const auto& p : pts ) poly->add( Pick::Location(p) );

    RefMan<Pick::Set> line = new Pick::Set( "Open line" );
    line->setConnection( Pick::Set::Disp::Open );
    line->add( Pick::Location(Coord(1.5,2.5),mUdf(double)) );
    line->add( Pick::Location(Coord(3.5,4.5),mUdf(double)) );
    // Fills in the undefined z of both points; the check after reading expects 800 at each.
    line->setZ( 800. );

    RefMan<Pick::Set> picks = new Pick::Set( "Points" );
    picks->add( Pick::Location(Coord(10,20),mUdf(double)) );
    picks->get(0).setText( "first: pick" );

    const MultiID pkey = storeNew( *poly );
    const MultiID lkey = storeNew( *line );
    const MultiID kkey = storeNew( *picks );
    reopen();

    // Both polygons and polylines are "Polygon" entries.
    IOObjContext polyctxt( PickSetTranslatorGroup::ioContext() );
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
    // Compares the number as well as the name: renumbering the enum values would fail here.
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
    EXPECT_TRUE( mIsUdf(rpicks->get(0).z()) );
    EXPECT_EQ( rpicks->get(0).text(), "first: pick" );
}

TEST_F( PickSetTest, StoreRefusesBadInput )
{
    RefMan<Pick::Set> ps = new Pick::Set( "Bad" );
    ps->add( Pick::Location(Coord::udf(),1.) );
    PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), "Bad" );
    uiString err;
    EXPECT_FALSE( PickSetTranslator::store(*ps,ioobj,err) );
    EXPECT_TRUE( BufferString(err.getFullString()).contains("Bad") );
    // The refusal must not leave a data file behind for the entry.
    EXPECT_FALSE( File::exists(ioobj->mainFileName().buf()) );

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
    // The manager is not created by this test, so sets left in it would upset the sizes and
    // indices below.
    mgr.removeAll();
    Counter added;
    mgr.locationAdded.notify( mCB(&added,Counter,cb) );

    RefMan<Pick::Set> a = new Pick::Set( "A" );
    RefMan<Pick::Set> b = new Pick::Set( "B" );
    const MultiID ka( 100030, 1 ), kb( 100030, 2 );
    mgr.set( ka, a );
    mgr.set( kb, b );
    EXPECT_EQ( mgr.size(), 2 );
    EXPECT_EQ( mgr.indexOf(kb), 1 );
    EXPECT_EQ( mgr.indexOf(MultiID(100030,3)), -1 );
    EXPECT_EQ( &mgr.get(mgr.indexOf(ka)), a.ptr() );
    // One reference is the test's own, the other the manager's.
    EXPECT_EQ( a->nrRefs(), 2 );

    b->add( Pick::Location(1,2,3) );
    b->add( Pick::Location(4,5,6) );
    // Putting the sets in the manager does not count as adding locations, but the two adds do. The
    // index 1 below is that of the second location within b.
    EXPECT_EQ( added.n_, 2 );
    EXPECT_EQ( added.lastset_, b.ptr() );
    EXPECT_EQ( added.lastloc_, 1 );

    // A new set under an existing key takes its place; the old one is let go.
    RefMan<Pick::Set> a2 = new Pick::Set( "A2" );
    // The new set takes over index 0, so the size stays 2. The manager must drop its reference to
    // a and also stop forwarding its changes, or the add to a below would be counted.
    mgr.set( ka, a2 );
    EXPECT_EQ( mgr.size(), 2 );
    EXPECT_EQ( &mgr.get(0), a2.ptr() );
    EXPECT_EQ( a->nrRefs(), 1 );
    a->add( Pick::Location(0,0,0) );	// no longer managed
    EXPECT_EQ( added.n_, 2 );
    a2->add( Pick::Location(0,0,0) );
    EXPECT_EQ( added.n_, 3 );
    EXPECT_EQ( added.lastset_, a2.ptr() );

    // A survey change empties the manager.
    reopen();
    EXPECT_EQ( mgr.size(), 0 );
    EXPECT_EQ( b->nrRefs(), 1 );
    // The counter is a local object and the manager outlives it, so the callback is detached
    // before the test ends.
    mgr.locationAdded.remove( mCB(&added,Counter,cb) );
}
