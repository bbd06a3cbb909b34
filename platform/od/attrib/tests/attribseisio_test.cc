// The engine on stored volumes: reading through the trace reader, writing a
// new volume, and leaving nothing when cancelled.

#include "attribseisio.h"
#include "attribtestutil.h"
#include "file.h"
#include "ioman.h"
#include "surveyfixture.h"
#include "testproviders.h"
#include <gtest/gtest.h>

using namespace Attrib;

namespace
{
// Runs the engine from a stored volume to a stored volume inside a temporary survey. SetUp writes
// the input trace by trace and leaves out (12,3); the tests look it up by inkey_ and write to new
// entries. The survey has to be set before entries are made in it, and TearDown removes the whole
// directory.
class SeisEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
	AttrTest::initTestProviders();
	root_ = File::makeTempDir( "attribseis" );
	SurveyInfo si;
	si.setName( "Attrib seis" );
	// Inlines 10 to 16 by 2 and crosslines 1 to 5 make 20 positions of 101 samples; 19 of them are
	// written.
	si.setRanges( StepInterval<int>(10,16,2), StepInterval<int>(1,5,1),
		      StepInterval<float>(0,0.4f,0.004f) );
	si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.buf(),"S",si,err) )
	    << err.buf();
	PtrMan<IOObj> ioobj = IOM().createEntry(
		SeisTrcTranslatorGroup::ioContext(), "Input" );
	ASSERT_TRUE( ioobj );
	inkey_ = ioobj->key();
	SeisTrcWriter wrr( ioobj );
	const TrcKeyZSampling tkzs( si.sampling(false) );
	wrr.setSampling( tkzs );
	SeisTrc trc( tkzs.nrZ() );
	trc.info().sampling.start = 0;
	trc.info().sampling.step = 0.004f;
	for ( od_int64 it=0; it<tkzs.hsamp_.totalNr(); it++ )
	{
	    const BinID b = tkzs.hsamp_.atIndex( it );
	    if ( b == BinID(12,3) ) continue;	// a missing trace
	    trc.info().trckey = TrcKey( b );
	    for ( int iz=0; iz<trc.size(); iz++ )
		trc.set( iz, value(b,iz) );
	    ASSERT_TRUE( wrr.put(trc) ) << wrr.errMsg().getFullString();
	}
	// Closed explicitly so that an error while completing the file shows here and not as a read
	// error in a test.
	ASSERT_TRUE( wrr.close() ) << wrr.errMsg().getFullString();
    }
    void TearDown() override	{ File::removeDir( root_.buf() ); }

    // (14,3) at sample 50 gives 1400 + 3 + 0.5 = 1403.5.
    static float value( const BinID& b, int iz )
    { return 100.f*b.inl() + b.crl() + 0.01f*iz; }

    BufferString	root_;
    MultiID		inkey_;
};
}

TEST_F( SeisEngineTest, StepoutSumWrittenAsANewVolume )
{
    DescSet ds( false );
    const DescID in = ds.getStoredID( inkey_.toString().buf(), 0, "Input" );
    const DescID so = AttrTest::addAttrib( ds, "TestStepout", in, "Sum" );
    PtrMan<IOObj> out = IOM().createEntry( SeisTrcTranslatorGroup::ioContext(),
					   "Sum" );
    Engine eng( ds, so );
    eng.setOutput( new SeisOutputSink(*out) );
    ASSERT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
    EXPECT_EQ( eng.nrFailedPositions(), 1 );

    SeisTrcReader rdr( out );
    ASSERT_TRUE( rdr.isOK() ) << rdr.errMsg().getFullString();
    // The output covers the full survey although (12,3) has no trace in it.
    EXPECT_EQ( rdr.storedSampling().hsamp_, SI().sampling(false).hsamp_ );
    SeisTrc trc;
    EXPECT_FALSE( rdr.getAt(TrcKey(BinID(12,3)),trc) );
    // (14,3): its neighbour (12,3) is missing and replaced by the centre.
    ASSERT_TRUE( rdr.getAt(TrcKey(BinID(14,3)),trc) );
    // Computed traces sit where their position says.
    EXPECT_NEAR( trc.info().coord.distTo(SI().transform(BinID(14,3))), 0., 1e-6 );
    for ( int iz : {0,50,100} )
    {
	double sum = 0;
	for ( int di=-1; di<=1; di++ )
	    for ( int dc=-1; dc<=1; dc++ )
	    {
		BinID b( 14+2*di, 3+dc );
		// At sample 0 the nine terms are 12627 by formula; putting 1403 in place of 1203 for
		// (12,3) makes it 12827.
		if ( b == BinID(12,3) ) b = BinID(14,3);
		sum += value( b, iz );
	    }
	EXPECT_NEAR( trc.get(iz), sum, 1e-2 ) << iz;
    }
}

TEST_F( SeisEngineTest, CancelledWriteLeavesNoDataSet )
{
    DescSet ds( false );
    const DescID in = ds.getStoredID( inkey_.toString().buf(), 0, "Input" );
    const DescID cp = AttrTest::addAttrib( ds, "TestCopy", in, "Copy" );
    PtrMan<IOObj> out = IOM().createEntry( SeisTrcTranslatorGroup::ioContext(),
					   "Copy" );
    {
	// The inner block ends the engine's life before the checks on what is left in the store.
	Engine eng( ds, cp );
	eng.setOutput( new SeisOutputSink(*out) );
	// The first 16 traces reach the writer before the stop.
	eng.setNrProviderTrees( 1 );
	CancellingTaskRunner tr( 18 );
	EXPECT_FALSE( TaskRunner::execute(&tr,eng) );
    }
    EXPECT_FALSE( out->implExists(true) );
    SeisTrcReader rdr( out );
    // The entry made by createEntry is still there as an object, but there are no data behind it
    // to open.
    EXPECT_FALSE( rdr.isOK() );

    DescSet bad( false );
    const DescID nokey = bad.getStoredID( "100010.999", 0, "Nothing" );
    const DescID cp2 = AttrTest::addAttrib( bad, "TestCopy", nokey, "C" );
    // The same entry serves as output here; the run fails on its input, and the message must carry
    // the key that was not found.
    Engine eng( bad, cp2 );
    eng.setOutput( new SeisOutputSink(*out) );
    EXPECT_FALSE( eng.execute() );
    EXPECT_TRUE( BufferString(eng.errMsg().getFullString()).contains("100010.999") )
	<< eng.errMsg().getFullString();
}
