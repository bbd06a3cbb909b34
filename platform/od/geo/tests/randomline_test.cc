/*
 * Stores a set of two random lines in a new temporary survey, reads it back by object key and
 * compares names, nodes, Z range and parameters, then checks that a failed read reports the object
 * and keeps the set intact.
 */
#include "file.h"
#include "ioman.h"
#include "ptrman.h"
#include "randomline.h"
#include "surveyfixture.h"
#include <gtest/gtest.h>

TEST( RandomLineSet, RoundTripsThroughTheDataStore )
{
    const BufferString root = File::makeTempDir( "rdltest" );
    SurveyInfo si;
    si.setRanges( StepInterval<int>(100,300,2), StepInterval<int>(1000,1400,4),
		  StepInterval<float>(0.f,3.f,0.004f) );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(root.buf(),"Rdl",si,err) ) << err;

    Geometry::RandomLineSet rls;
    // The lines are handed over as raw pointers and not deleted in this test.
    auto* a = new Geometry::RandomLine( "Dogleg" );
    a->addNode( BinID(100,1000) );
    a->addNode( BinID(150,1200) );
    a->addNode( BinID(300,1204) );
    a->setZRange( Interval<float>(0.5f,2.5f) );
    rls.addLine( a );
    // The colon and space check that punctuation in a name survives storage.
    auto* b = new Geometry::RandomLine( "Straight: one" );
    b->addNode( BinID(200,1000) );
    b->addNode( BinID(200,1400) );
    rls.addLine( b );
    rls.pars().set( "Source", "test" );

    PtrMan<IOObj> ioobj = IOM().createEntry(
		RandomLineSetTranslatorGroup::ioContext(), "Lines" );
    ASSERT_TRUE( ioobj );
    uiString msg;
    ASSERT_TRUE( RandomLineSetTranslator::store(rls,ioobj,msg) )
	<< msg.getFullString();
    // The survey is set anew between writing and reading, and the object is then looked up by its
    // key, so the read does not lean on the ioobj used for storing.
    ASSERT_TRUE( IOM().setSurvey(root.buf(),"Rdl",err) ) << err;

    Geometry::RandomLineSet rd;
    PtrMan<IOObj> rdobj = IOM().get( ioobj->key() );
    ASSERT_TRUE( RandomLineSetTranslator::retrieve(rd,rdobj,msg) )
	<< msg.getFullString();
    ASSERT_EQ( rd.size(), 2 );
    EXPECT_EQ( rd.lines()[0]->name(), "Dogleg" );
    ASSERT_EQ( rd.get(0)->nrNodes(), 3 );
    EXPECT_EQ( rd.get(0)->nodePosition(1), BinID(150,1200) );
    EXPECT_EQ( rd.get(0)->nodePosition(2), BinID(300,1204) );
    EXPECT_EQ( rd.get(0)->zRange(), Interval<float>(0.5f,2.5f) );
    EXPECT_EQ( rd.get(1)->name(), "Straight: one" );
    // Only the first line was given a Z range, so none is compared here.
    EXPECT_EQ( rd.get(1)->nodes(), TypeSet<BinID>({BinID(200,1000),
						   BinID(200,1400)}) );
    EXPECT_EQ( BufferString(rd.pars().find("Source")), "test" );

    // A failed read leaves the set as it was.
    PtrMan<IOObj> other = IOM().createEntry(
		RandomLineSetTranslatorGroup::ioContext(), "Never written" );
    EXPECT_FALSE( RandomLineSetTranslator::retrieve(rd,other,msg) );
    EXPECT_TRUE( BufferString(msg.getFullString()).contains("Never written") );
    // Still the two lines of the earlier successful read.
    EXPECT_EQ( rd.size(), 2 );
    File::removeDir( root.buf() );
}
