/*
 * Tests survey geometry, the storing and reopening of surveys, and the entries kept in a survey's
 * database. The geometry tests work on a local SurveyInfo from rotatedSurvey(), while the others
 * write a survey into a temporary folder and make it current through IOM(). IOM() and SI() are
 * shared by the whole process, so a survey set by one test stays current until another replaces
 * it. A default TrcKeySampling takes its ranges from that current survey.
 */
#include "envvars.h"
#include "file.h"
#include "ptrman.h"
#include "filepath.h"
#include "surveyfixture.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
SurveyInfo rotatedSurvey()
{
    SurveyInfo si;
    si.setName( "Rotated" );
    si.setRanges( StepInterval<int>(100,300,2), StepInterval<int>(1000,1400,4),
		  StepInterval<float>(0.f,3.f,0.004f) );
    // Bin 100/1000 sits at the given coordinate. One inline number is 12.5 m and one crossline
    // number 6.25 m; with steps of 2 and 4, adjacent lines are 25 m apart both ways.
    si.setTransform( Survey::makeTransform(Coord(612345.25,6723456.75),
			BinID(100,1000), 30., 12.5, 6.25) );
    si.setCoordSystem( Coords::getCoordSystem("EPSG","32631") );
    si.setSurvDataType( SurveyInfo::Both2DAnd3D );
    return si;
}

struct Counter : CallBacker
{
    void cb( CallBacker* ) { n++; }
    int n = 0;
};
}

TEST( SurveyInfo, TransformRoundTripsAndSnaps )
{
    const SurveyInfo si = rotatedSurvey();
    const BinID b( 150, 1200 );
    const Coord c = si.transform( b );
    const auto f = si.binID2Coord().transformBackNoSnap( c );
    EXPECT_NEAR( f.x, 150., 1e-9 );
    EXPECT_NEAR( f.y, 1200., 1e-9 );
    EXPECT_EQ( si.transform(c), b );
    // Off-grid position snaps to the nearest bin on the survey steps.
    const Coord off = si.binID2Coord().transform( 150.9, 1201.9 );
    // Snapping must use the fractional position: 50.9/2 = 25.45 gives inline 150 and 201.9/4 =
    // 50.475 gives crossline 1200. Rounding to 151/1202 first would leave both halfway between two
    // bins.
    EXPECT_EQ( si.transform(off), BinID(150,1200) );
    BinID s( 151, 1203 );
    // The signs give a direction for each axis: 151 is halfway between 150 and 152 and goes down,
    // while 1203 goes up to 1204.
    si.snap( s, BinID(-1,1) );
    EXPECT_EQ( s, BinID(150,1204) );
    BinID st( 3, 5 );
    si.snapStep( st, BinID(-1,-1) );
    EXPECT_EQ( st, BinID(2,4) );
    BinID tiny( 1, 1 );
    si.snapStep( tiny, BinID(-1,-1) );
    EXPECT_EQ( tiny, BinID(2,4) );	// never below one survey step
}

TEST( SurveyInfo, DistancesFollowTheSteps )
{
    const SurveyInfo si = rotatedSurvey();
    // Adjacent survey inlines are 2 numbers apart: 2 x 12.5 m.
    EXPECT_NEAR( si.inlDistance(), 25., 1e-9 );
    EXPECT_NEAR( si.crlDistance(), 25., 1e-9 );
    // A 100 m radius is 8 inline numbers and 16 crossline numbers.
    EXPECT_NEAR( 100. / (si.inlDistance()/si.inlStep()), 8., 1e-9 );
    // Dividing the distance by the step gives metres per number: 25/4 = 6.25, and 100/6.25 = 16.
    EXPECT_NEAR( 100. / (si.crlDistance()/si.crlStep()), 16., 1e-9 );
}

TEST( SurveyInfo, StoredAndReadBackThroughIOM )
{
    const BufferString root = File::makeTempDir( "survtest" );
    Counter before, after;
    IOM().surveyToBeChanged.notify( mCB(&before,Counter,cb) );
    IOM().surveyChanged.notify( mCB(&after,Counter,cb) );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(root.buf(),"Rot_Survey",
					    rotatedSurvey(),err) ) << err;
    EXPECT_EQ( before.n, 1 );
    EXPECT_EQ( after.n, 1 );
    // The name comes from the stored survey information, not from the folder, which is called
    // Rot_Survey.
    EXPECT_EQ( SI().name(), "Rotated" );
    EXPECT_EQ( SI().inlRange(), StepInterval<int>(100,300,2) );
    EXPECT_EQ( SI().zRange().step, 0.004f );
    EXPECT_TRUE( SI().has2D() );
    ASSERT_TRUE( SI().getCoordSystem() );
    EXPECT_EQ( SI().getCoordSystem()->getProjection()->authCode().code(), "32631" );
    EXPECT_EQ( SI().transform(SI().transform(BinID(100,1000))), BinID(100,1000) );
    EXPECT_EQ( GetDataDir(), FilePath(root.buf(),"Rot_Survey").fullPath() );
    EXPECT_TRUE( File::isDirectory(FilePath(GetDataDir().buf(),"Misc").fullPath().buf()) );

    const TrcKeySampling hs;	// default: the whole survey
    EXPECT_EQ( hs.nrLines(), 101 );
    EXPECT_EQ( hs.nrTrcs(), 101 );
    EXPECT_EQ( hs.atIndex(hs.globalIdx(BinID(104,1008))), BinID(104,1008) );
    EXPECT_EQ( hs.corner(3), BinID(300,1400) );
}

TEST( IOMan, EntriesPersistAndAreFoundByKeyAndName )
{
    const BufferString root = File::makeTempDir( "iomtest" );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(root.buf(),"S1",rotatedSurvey(),err) );
    const IOObjContext& ctxt = PickSetTranslatorGroup::ioContext();
    PtrMan<IOObj> a = IOM().createEntry( ctxt, "Polygon \"A\": with/odd chars" );
    ASSERT_TRUE( a );
    a->pars().set( "Type", "Polygon" );
    // The Type was set after the entry was created, so it has to be committed before the survey is
    // read again. The second entry has no such change and is expected to persist from
    // createEntry() alone.
    ASSERT_TRUE( IOM().commitChanges(*a) );
    PtrMan<IOObj> b = IOM().createEntry( ctxt, "Points" );
    ASSERT_TRUE( b );
    EXPECT_NE( a->key(), b->key() );
    // The slash belongs to the entry's name only; in a file name it would act as a folder
    // separator.
    EXPECT_FALSE( BufferString(a->fileName()).contains("/") );

    // Re-read from disk as a fresh process would.
    ASSERT_TRUE( IOM().setSurvey(root.buf(),"S1",err) );
    PtrMan<IOObj> again = IOM().get( a->key() );
    ASSERT_TRUE( again );
    EXPECT_EQ( again->name(), "Polygon \"A\": with/odd chars" );
    EXPECT_STREQ( again->pars().find("Type"), "Polygon" );
    PtrMan<IOObj> byname = IOM().getLocal( "Points", ctxt.trgroup_.buf() );
    ASSERT_TRUE( byname );
    EXPECT_EQ( byname->key(), b->key() );

    IOObjContext polys( ctxt );
    // Only the first entry was given this Type, so the restricted context counts one entry where
    // the plain one counts two.
    polys.toselect_.require_.set( "Type", "Polygon" );
    EXPECT_EQ( IOM().nrEntries(polys), 1 );
    EXPECT_EQ( IOM().nrEntries(ctxt), 2 );
    EXPECT_TRUE( IOM().removeEntry(b->key()) );
    EXPECT_EQ( IOM().nrEntries(ctxt), 1 );
    EXPECT_EQ( IOM().get(MultiID::udf()), nullptr );
}

TEST( SurveyInfo, DamagedSurveyFileIsRefused )
{
    const BufferString root = File::makeTempDir( "badsurv" );
    const BufferString dir = FilePath( root.buf(), "Bad" ).fullPath();
    ASSERT_TRUE( File::createDir(dir.buf()) );
    BufferString err;
    // The third number of a range is its step, and the zero inline step is what must be refused.
    // The file is written directly so that the bad value reaches the reader.
    ASSERT_TRUE( File::writeAtomic(FilePath(dir.buf(),".survey").fullPath().buf(),
	BufferString("#IOPar Survey Info\nName: x\nIn-line range: 1\t10\t0\n"
		     "Cross-line range: 1\t10\t1\nZ range: 0\t1\t0.004\n#end\n"),err) );
    // A refused survey must leave the current one in place, so its name is compared before and
    // after.
    const BufferString oldname = SI().name();
    EXPECT_FALSE( IOM().setSurvey(root.buf(),"Bad",err) );
    EXPECT_TRUE( err.contains("steps") ) << err;
    EXPECT_EQ( SI().name(), oldname );
}
