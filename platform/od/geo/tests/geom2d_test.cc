/*
 * Checks that 2D line geometries survive being written to a survey's database and read back, and
 * that bad names, bad positions and damaged files are refused with an error. Lines are added
 * through the geometry manager, and the ID this returns links the later steps: it finds the
 * geometry in memory and, through the database entry, the file on disk that some tests compare or
 * damage. Reloading the manager then shows what the files really hold.
 */
#include "seis_testutil.h"
#include "ioman.h"
#include "ptrman.h"
#include <fstream>

using namespace SeisTest;

namespace
{
class Geom2D : public ::testing::Test
{
protected:
    void SetUp() override	{ root_ = makeSurvey(); }
    BufferString root_;
};

// The geometry's ID serves as the object number within the translator group's part of the key, so
// an entry can be found from the ID alone. The tests own the returned object and hold it in a
// PtrMan.
IOObj* geomEntry( Pos::GeomID g )
{
    return IOM().get( MultiID( SurvGeom2DTranslatorGroup::ioContext()
				.getSelKey().groupID(), g.asInt() ) );
}
}

TEST_F( Geom2D, LinesRoundTripAndReloadOnSurveyChange )
{
    uiString err;
    auto* geom = new Survey::Geometry2D( "North 1" );
    // Stored order need not be trace order; one trace number is skipped.
    const int nrs[] = { 10, 11, 12, 14, 13, 15 };
    // The start values and the steps of 25 and 0.25 are exact in binary, so the coordinates can be
    // compared with plain equality after the round trip.
    for ( int i=0; i<6; i++ )
	geom->add( nrs[i], Coord(600000.125+i*25.,6700000.5+i*0.25) );
    const Pos::GeomID gid = Survey::GM().addNewEntry( geom, err );
    ASSERT_TRUE( gid.is2D() ) << err.getFullString();
    const Pos::GeomID gid2 = Survey::GM().addNewEntry(
	    straightLine("East 2",1,3,Coord(0,0),0.,10.), err );
    ASSERT_TRUE( gid2.is2D() && gid2 != gid );

    // Another survey, then back: everything comes from disk again.
    BufferString serr;
    const BufferString other = File::makeTempDir( "seistest" );
    ASSERT_TRUE( Survey::createAndSetSurvey(other.buf(),"Other",
					    makeSurveyInfo(),serr) ) << serr;
    EXPECT_EQ( Survey::GM().nrGeometries(), 0 );
    EXPECT_FALSE( Survey::GM().getGeometry(gid) );
    // SetUp kept root_, which allows this return to the first survey; both lines must come back
    // under the IDs they had.
    ASSERT_TRUE( IOM().setSurvey(root_.buf(),"SeisSurv",serr) ) << serr;

    EXPECT_EQ( Survey::GM().nrGeometries(), 2 );
    EXPECT_EQ( Survey::GM().getGeomID("North 1"), gid );
    EXPECT_EQ( BufferString(Survey::GM().getName(gid2)), "East 2" );
    EXPECT_TRUE( Survey::GM().getGeomID("Nowhere").isUdf() );
    EXPECT_EQ( BufferString(Survey::GM().getName(Pos::GeomID(999))), "" );
    EXPECT_FALSE( Survey::GM().getGeometry(Pos::GeomID::get3D()) );
    const Survey::Geometry* g = Survey::GM().getGeometry( gid );
    ASSERT_TRUE( g && g->as2D() );
    const Survey::Geometry2D& g2d = *g->as2D();
    EXPECT_EQ( g2d.data().lineName(), "North 1" );
    ASSERT_EQ( g2d.data().size(), 6 );
    for ( int i=0; i<6; i++ )
    {
	EXPECT_EQ( g2d.data().positions()[i].nr_, nrs[i] );
	EXPECT_EQ( g2d.data().positions()[i].coord_,
		   Coord(600000.125+i*25.,6700000.5+i*0.25) );
    }
    // Trace 14 is stored fourth, at index 3, hence the offsets 3*25=75 and 3*0.25=0.75. Counting 4
    // on from trace 10 would give the wrong position.
    EXPECT_EQ( g2d.getPosByTrcNr(14), Coord(600000.125+75.,6700000.5+0.75) );
    Coord c;
    EXPECT_FALSE( g2d.getPosByTrcNr(16,c) );
    EXPECT_TRUE( g2d.getPosByTrcNr(16).isUdf() );
    PosInfo::Line2DPos p;
    ASSERT_TRUE( g2d.getPosByTrcNr(13,p) );
    EXPECT_EQ( p.nr_, 13 );
    EXPECT_EQ( g2d.trcNrRange(), StepInterval<int>(10,15,1) );
    // Nearest trace; exactly halfway between 11 and 12 takes 11.
    EXPECT_EQ( g2d.getPosByCoord(Coord(600000.125+49.,6700000.7)), 12 );
    const Coord c11 = g2d.getPosByTrcNr(11), c12 = g2d.getPosByTrcNr(12);
    EXPECT_EQ( g2d.getPosByCoord((c11+c12)/2.), 11 );
    // There is no distance limit: a far away point still gets the nearest trace, here the first. A
    // geometry without positions gives undefined instead.
    EXPECT_EQ( g2d.getPosByCoord(Coord(0,0)), 10 );
    EXPECT_TRUE( mIsUdf(RefMan<Survey::Geometry2D>(
		new Survey::Geometry2D("e"))->getPosByCoord(Coord(0,0))) );
}

TEST_F( Geom2D, ChangedPositionsAreStored )
{
    uiString err;
    const Pos::GeomID gid = Survey::GM().addNewEntry(
	    straightLine("Moving",1,5,Coord(1000,2000),0.,10.), err );
    ASSERT_TRUE( gid.is2D() );
    RefMan<Survey::Geometry2D> changed = new Survey::Geometry2D( "Moving" );
    changed->setID( gid );
    changed->add( 3, Coord(5.5,6.5) );
    changed->add( 4, Coord(7.5,8.5) );
    // Held across the write to show that the manager swaps in another object: an update in place
    // would leave 2 positions here, not 5.
    const auto* old = Survey::GM().getGeometry( gid );
    ASSERT_TRUE( Survey::GM().write(*changed,err) ) << err.getFullString();
    const auto* g = Survey::GM().getGeometry( gid );
    ASSERT_TRUE( g && g->as2D() );
    EXPECT_TRUE( g->as2D()->data() == changed->data() );
    EXPECT_EQ( old->as2D()->data().size(), 5 );	// still valid
    // The check above could pass on the object in memory alone; this reload makes the next one
    // depend on the file.
    ASSERT_TRUE( Survey::GM().fetchFrom2DGeom(err) ) << err.getFullString();
    g = Survey::GM().getGeometry( gid );
    ASSERT_TRUE( g && g->as2D() );
    EXPECT_TRUE( g->as2D()->data() == changed->data() );
}

TEST_F( Geom2D, RefusesDuplicateNamesAndKeepsOldFileOnFailedWrite )
{
    uiString err;
    const Pos::GeomID gid = Survey::GM().addNewEntry(
	    straightLine("Dup",1,5,Coord(1000,2000),45.,10.), err );
    ASSERT_TRUE( gid.is2D() );
    EXPECT_TRUE( Survey::GM().addNewEntry(straightLine("Dup",1,2,Coord(0,0),
					  0.,1.),err).isUdf() );
    EXPECT_TRUE( BufferString(err.getFullString()).contains("'Dup'") );
    EXPECT_TRUE( Survey::GM().addNewEntry(new Survey::Geometry2D(""),err)
		    .isUdf() );

    PtrMan<IOObj> ioobj = geomEntry( gid );
    ASSERT_TRUE( ioobj );
    BufferString before;
    ASSERT_TRUE( File::getContent(ioobj->mainFileName().buf(),before) );
    RefMan<Survey::Geometry2D> changed = new Survey::Geometry2D( "Dup" );
    changed->setID( gid );
    changed->add( 1, Coord(1,1) );
    // The undefined coordinate is what makes the write fail. The file must then be the same byte
    // for byte, so a failing write may not leave a partly written file.
    changed->add( 2, Coord::udf() );
    err.setEmpty();
    EXPECT_FALSE( Survey::GM().write(*changed,err) );
    EXPECT_TRUE( BufferString(err.getFullString()).contains(
			ioobj->mainFileName().buf()) ) << err.getFullString();
    BufferString after;
    ASSERT_TRUE( File::getContent(ioobj->mainFileName().buf(),after) );
    EXPECT_TRUE( before == after );
}

// A negative cut removes the file, 0 overwrites one character near its start, and a positive value
// drops that many bytes from the end. The error must contain the text in why.
struct GeomDamage { int cut; const char* why; };
class Geom2DDamaged : public Geom2D,
		      public ::testing::WithParamInterface<GeomDamage> {};

TEST_P( Geom2DDamaged, ReadFailsNamingLineAndFile )
{
    uiString err;
    const Pos::GeomID gid = Survey::GM().addNewEntry(
	    straightLine("Broken",1,50,Coord(1000,2000),45.,10.), err );
    ASSERT_TRUE( gid.is2D() );
    PtrMan<IOObj> ioobj = geomEntry( gid );
    const BufferString fnm = ioobj->mainFileName();
    BufferString content;
    ASSERT_TRUE( File::getContent(fnm.buf(),content) );
    std::string s = content.stdStr();
    const int cut = GetParam().cut;
    if ( cut < 0 ) File::remove( fnm.buf() );
    else
    {
	if ( cut == 0 ) s[4] = '!';
	else s.resize( s.size() - cut );
	// The temporary stream is destroyed at the end of this statement, which flushes and closes the
	// file before the reload reads it.
	std::ofstream( fnm.buf(), std::ios::binary|std::ios::trunc ) << s;
    }
    err.setEmpty();
    EXPECT_FALSE( Survey::GM().fetchFrom2DGeom(err) );
    const BufferString msg( err.getFullString() );
    EXPECT_TRUE( msg.contains("'Broken'") && msg.contains(fnm.buf())
		 && msg.contains(GetParam().why) ) << msg;
    // The line was in memory before the reload, so a failed read must also take it out of the
    // manager.
    EXPECT_FALSE( Survey::GM().getGeometry(gid) );
    uiString rerr;
    RefMan<Survey::Geometry2D> reread =
		Survey::GeometryManager::read( *ioobj, rerr );
    EXPECT_FALSE( reread );
    EXPECT_FALSE( rerr.isEmpty() );
}

INSTANTIATE_TEST_SUITE_P( Files, Geom2DDamaged, ::testing::Values(
	GeomDamage{ -1, "cannot open" }, GeomDamage{ 0, "bad first line" },
	GeomDamage{ 30, "truncated" } ) );
