/*
 * Tests that wells survive being written and read back, that positions along the hole are
 * interpolated correctly, and that well types have fixed indexes. fillWell() supplies the known
 * well for the first two. The round trip writes it through Well::Writer, reopens the survey and
 * loads it through Well::MGR(), then rewrites it to see that the manager hands out the new data.
 * Each WellTest gets its own temporary survey, removed afterwards by the base class.
 */
#include "file.h"
#include "ioman.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include "welldata.h"
#include "tempsurvey.h"
#include <gtest/gtest.h>

namespace
{
const char* sSurvDir = "Well_Survey";

class WellTest : public TempSurveyTest
{
protected:
    // The survey's Z is depth in feet, which lets the round trip show that marker depths come back
    // without unit conversion.
    void SetUp() override
    { makeSurvey( "welltest", sSurvDir, 3000.f, ZDomain::Def::DepthFeet ); }
};

// Vertical to 500, then horizontal: positions along hole have a closed form.
void fillWell( Well::Data& wd )
{
    wd.info().surfacecoord_ = Coord( 1000.5, 2000.25 );
    wd.info().uwid_ = "UWI-0042/7";
    wd.info().welltype_ = OD::GasWell;
    wd.track().addPoint( Coord3(1000.5,2000.25,-50.), 0.f );
    wd.track().addPoint( Coord3(1000.5,2000.25,450.), 500.f );
    // The step of 300 by 400 is 500 horizontally, which takes the distance along hole from 500 to
    // 1000.
    wd.track().addPoint( Coord3(1300.5,2400.25,450.), 1000.f );
    wd.markers().add( Well::Marker("Top Sand",312.75f,OD::Color(1,2,3)) );
    wd.markers().add( Well::Marker("Base Sand",750.f) );
}
}


TEST_F( WellTest, RoundTripKeepsDepthsAsGiven )
{
    PtrMan<IOObj> ioobj = IOM().createEntry( WellTranslatorGroup::ioContext(),
					     "Well A-1" );
    ASSERT_TRUE( ioobj );
    {
	// This scope drops the written object before the survey is reopened, so the checks below do
	// not look at it by way of this reference.
	RefMan<Well::Data> wd = new Well::Data( "Well A-1" );
	fillWell( *wd );
	uiString err;
	ASSERT_TRUE( Well::Writer::put(*ioobj,*wd,err) ) << err.getFullString();
    }
    reopen();

    RefMan<Well::Data> wd = Well::MGR().get( ioobj->key(),
		Well::LoadReqs(Well::Inf,Well::Trck,Well::Mrkrs) );
    ASSERT_TRUE( wd ) << Well::MGR().errMsg().getFullString();
    EXPECT_EQ( wd->name(), "Well A-1" );
    EXPECT_EQ( wd->info().uwid_, "UWI-0042/7" );
    EXPECT_EQ( wd->info().surfacecoord_, Coord(1000.5,2000.25) );
    EXPECT_EQ( wd->info().welltype_, OD::GasWell );
    EXPECT_EQ( OD::WellTypeDef().indexOf(wd->info().welltype_), 2 );
    ASSERT_EQ( wd->track().size(), 3 );
    EXPECT_TRUE( wd->track().pos(2) == Coord3(1300.5,2400.25,450.) );
    EXPECT_EQ( wd->track().dah(1), 500.f );
    ASSERT_EQ( wd->markers().size(), 2 );
    EXPECT_EQ( wd->markers()[0].name(), "Top Sand" );
    EXPECT_EQ( wd->markers()[0].dah(), 312.75f );	// feet, unchanged
    EXPECT_TRUE( wd->markers()[0].color() == OD::Color(1,2,3) );
    EXPECT_EQ( wd->markers().indexOf("Base Sand"), 1 );

    // Kept by the manager: the same object until the well is rewritten.
    EXPECT_EQ( Well::MGR().get(ioobj->key()), wd.ptr() );
    // Writing a second object under the same key must make the manager stop handing out the first
    // one. The reference in wd keeps the old object alive with its old contents.
    RefMan<Well::Data> changed = new Well::Data( "Well A-1" );
    fillWell( *changed );
    changed->info().uwid_ = "UWI-NEW";
    uiString err;
    ASSERT_TRUE( Well::Writer::put(*ioobj,*changed,err) );
    RefMan<Well::Data> again = Well::MGR().get( ioobj->key() );
    ASSERT_TRUE( again );
    EXPECT_EQ( again->info().uwid_, "UWI-NEW" );
    EXPECT_EQ( wd->info().uwid_, "UWI-0042/7" );	// the holder's copy stays

    EXPECT_FALSE( Well::MGR().get(MultiID(100050,999)) );
    EXPECT_TRUE( BufferString(Well::MGR().errMsg().getFullString())
		 .contains("100050.999") );
}

TEST_F( WellTest, PositionAlongHole )
{
    RefMan<Well::Data> wd = new Well::Data( "W" );
    fillWell( *wd );
    const Well::Track& t = wd->track();
    // On the vertical leg z is -50 plus the distance, so 312.75 gives 262.75. At 750 the point is
    // halfway along the horizontal leg: 1000.5+150 and 2000.25+200.
    struct { float dah; Coord3 pos; } cases[] = {
	{ 0.f, Coord3(1000.5,2000.25,-50.) },
	{ 250.f, Coord3(1000.5,2000.25,200.) },
	{ 312.75f, Coord3(1000.5,2000.25,262.75) },
	{ 500.f, Coord3(1000.5,2000.25,450.) },
	{ 750.f, Coord3(1150.5,2200.25,450.) },
	{ 1000.f, Coord3(1300.5,2400.25,450.) } };
    for ( const auto& c : cases )
    {
	const Coord3 p = t.getPos( c.dah );
	EXPECT_NEAR( p.x, c.pos.x, 1e-9 ) << c.dah;
	EXPECT_NEAR( p.y, c.pos.y, 1e-9 ) << c.dah;
	EXPECT_NEAR( p.z, c.pos.z, 1e-9 ) << c.dah;
    }
    // The track covers 0 to 1000; positions beyond either end are undefined rather than
    // extrapolated.
    EXPECT_FALSE( t.getPos(-1.f).isDefined() );
    EXPECT_FALSE( t.getPos(1000.5f).isDefined() );
    EXPECT_FALSE( t.getPos(mUdf(float)).isDefined() );

    Well::Track t2;
    EXPECT_TRUE( t2.addPoint(Coord3(0,0,0)) );
    // Without a given distance, addPoint() derives it from the straight line: sqrt(9+16+144) = 13.
    EXPECT_TRUE( t2.addPoint(Coord3(3,4,12)) );	// 13 along hole
    EXPECT_EQ( t2.dah(1), 13.f );
    // Distance must not decrease along the track: 5 is below 13, so the point is refused and the
    // size stays 2.
    EXPECT_FALSE( t2.addPoint(Coord3(0,0,0),5.f) );	// dah going back
    EXPECT_EQ( t2.size(), 2 );
}

TEST( WellTypeDef, IndexesOfTheStoredStatus )
{
    const EnumDef& def = OD::WellTypeDef();
    EXPECT_EQ( def.size(), 11 );
    EXPECT_EQ( def.indexOf(OD::UnknownWell), 0 );
    EXPECT_EQ( def.indexOf(OD::OilWell), 1 );
    EXPECT_EQ( def.indexOf(OD::InjectionDisposalWell), 10 );
    // A value that is not in the definition gives -1, which cannot be mistaken for one of the
    // positions 0 to 10.
    EXPECT_EQ( def.indexOf(999), -1 );
    EXPECT_EQ( BufferString(def.getKey(2)), "Gas" );
}
