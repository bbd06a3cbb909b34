// The engine over in-memory data: outputs, chains, margins, edges, chunks,
// 2D lines, cancellation and the one-trace computation.

#include "attribtestutil.h"
#include "paralleltask.h"
#include "testproviders.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Attrib;

namespace
{
// Runs the engine from one named in-memory volume to another and compares the samples with values
// worked out from the input formula. SetUp registers "mem:In", a test describes attributes in ds_
// on top of instor_, and run() executes them and leaves the outcome in ok_, err_, nrfailed_ and
// outzs_. Data sets are found by name and the Recorder is one shared instance, so a test that runs
// more than once has to clear what the previous run left before it starts the next.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
	AttrTest::setTestSurvey();
	AttrTest::initTestProviders();
	AttrTest::Recorder::inst().clear();
	// Value = 1000*inl + 10*crl + absolute sample index.
	AttrTest::makeVolume( "mem:In", AttrTest::testArea(),
		StepInterval<float>(0.1f,1.1f,0.004f),
		[]( int i, int c, int z ) { return 1000.f*i + 10.f*c + z; } );
	instor_ = ds_.getStoredID( "mem:In", 0, "In" );
    }
    void TearDown() override
    {
	// gtest calls this also after a failed ASSERT has left the test body, so neither the volumes
	// nor a thread count set by the test carry over to the next one.
	MemSeisData::remove( "mem:In" );
	MemSeisData::remove( "mem:Out" );
	Threads::setNrThreads( 0 );
    }

    // Runs the engine into "mem:Out"; null on failure.
    RefMan<MemSeisData> run( const DescID& id, int nrtrees=0,
			     const TrcKeyZSampling* tkzs=nullptr,
			     TaskRunner* tr=nullptr )
    {
	Engine eng( ds_, id );
	eng.setNrProviderTrees( nrtrees );
	if ( tkzs ) eng.setSampling( *tkzs );
	eng.setOutput( new MemOutputSink("mem:Out") );
	ok_ = TaskRunner::execute( tr, eng );
	// eng is local, so its status is copied to the members for the test to inspect after the
	// return.
	err_ = eng.errMsg();
	nrfailed_ = eng.nrFailedPositions();
	outzs_ = eng.outputZSampling();
	// The lookup is by name alone: with an older "mem:Out" still registered, a failed run could
	// hand back that volume instead of null. Callers therefore remove it between runs.
	return MemSeisData::find( "mem:Out" );
    }

    DescSet		ds_;
    DescID		instor_;
    bool		ok_ = false;
    uiString		err_;
    od_int64		nrfailed_ = 0;
    StepInterval<float>	outzs_;
};

// z is the absolute sample index, Z divided by the 4 ms step, not the position in the output
// trace: inVal(104,24,25) = 104000+240+25 = 104265. Values up to 108555 are whole numbers that a
// float holds exactly, which allows copies to be compared with ASSERT_EQ.
float inVal( int i, int c, int z ) { return 1000.f*i + 10.f*c + z; }
}


// Inlines 102, 104, 106 and crosslines 22, 24, 26, 28 give 12 positions, the 3*4 expected below,
// and 0.2 to 0.6 s at 4 ms gives 101 samples. One tree and three must yield the same traces.
TEST_F( EngineTest, CopyOverSubselectionOnEveryTreeCount )
{
    const DescID cp = AttrTest::addAttrib( ds_, "TestCopy", instor_, "Copy" );
    TrcKeyZSampling tkzs;
    tkzs.hsamp_ = TrcKeySampling( BinID(102,22), BinID(106,28), BinID(2,2) );
    tkzs.zsamp_ = StepInterval<float>( 0.2f, 0.6f, 0.004f );
    for ( int nrtrees : {1,3} )
    {
	Threads::setNrThreads( 4 );
	RefMan<MemSeisData> out = run( cp, nrtrees, &tkzs );
	ASSERT_TRUE( ok_ ) << err_.getFullString();
	ASSERT_TRUE( out );
	EXPECT_EQ( out->horSampling(), tkzs.hsamp_ );
	EXPECT_EQ( out->nrZ(), 101 );
	EXPECT_NEAR( outzs_.start, 0.2f, 1e-6 );
	EXPECT_EQ( out->nrPresent(), 3*4 );
	for ( od_int64 it=0; it<tkzs.hsamp_.totalNr(); it++ )
	{
	    const BinID b = tkzs.hsamp_.atIndex( it );
	    const float* trc = out->trace( TrcKey(b) );
	    // Output sample 0 is at 0.2 s, absolute index 0.2/0.004 = 50, while the input starts at
	    // index 25; a copy that ignored the offset would be 25 off.
	    for ( int iz=0; iz<out->nrZ(); iz++ )
		ASSERT_EQ( trc[iz], inVal(b.inl(),b.crl(),50+iz) )
		    << b.toString() << " sample " << iz << " trees " << nrtrees;
	}
	MemSeisData::remove( "mem:Out" );
    }
}

TEST_F( EngineTest, EachOutputOfAMultiOutputAttribute )
{
    const DescID multi = AttrTest::addAttrib( ds_, "TestMulti", instor_, "Multi" );
    const TrcKey tk( BinID(104,24) );
    for ( int out=0; out<3; out++ )
    {
	ds_.getDesc( multi )->selectOutput( out );
	RefMan<MemSeisData> res = run( multi );
	ASSERT_TRUE( ok_ ) << err_.getFullString();
	const float* trc = res->trace( tk );
	for ( int iz=0; iz<res->nrZ(); iz+=37 )
	{
	    const int absidx = 25 + iz;	// Z 0.1 s at 4 ms
	    const float x = inVal( 104, 24, absidx );
	    // Output 0 is the input, 1 its double and 2 the time in seconds: at iz 37 the index is 62
	    // and the time 0.248.
	    const float expected = out==0 ? x : out==1 ? 2*x
				 : absidx*0.004f;
	    EXPECT_FLOAT_EQ( trc[iz], expected ) << "output " << out;
	}
	MemSeisData::remove( "mem:Out" );
    }
}

TEST_F( EngineTest, ChainedMarginsAddUp )
{
    // Each margin attribute sums 6 samples [-2, +3]; two in a chain sum 36
    // values i+k+l: 36 i + 36, wherever the data reach.
    const DescID m1 = AttrTest::addAttrib( ds_, "TestMargin", instor_, "M1" );
    const DescID m2 = AttrTest::addAttrib( ds_, "TestMargin", m1, "M2" );
    TrcKeyZSampling tkzs;
    tkzs.hsamp_ = AttrTest::testArea();
    // Output indices 30 to 265 keep the whole chain inside the data: two margins reach 4 samples
    // back and 6 ahead, so 26 to 271 are needed out of 25 to 275.
    tkzs.zsamp_ = StepInterval<float>( 0.12f, 1.06f, 0.004f );
    RefMan<MemSeisData> out = run( m2, 1, &tkzs );
    ASSERT_TRUE( ok_ ) << err_.getFullString();
    const float* trc = out->trace( TrcKey(BinID(100,20)) );
    for ( int iz=0; iz<out->nrZ(); iz++ )
    {
	const double i = inVal( 100, 20, 30+iz );
	// The offsets -2..3 add up to 3, so the 36 pairs k+l add up to 6*3 + 6*3 = 36. At iz 0, i is
	// 100230 and the result 3608316. The tolerance of about 100 is far below one missing term of
	// about 100000.
	ASSERT_NEAR( trc[iz], 36*i + 36, 1e-3*i ) << iz;
    }
    // At the end of the data the missing samples are undefined (0 here).
    tkzs.zsamp_ = StepInterval<float>( 1.1f, 1.1f, 0.004f );
    out = nullptr; MemSeisData::remove( "mem:Out" );
    out = run( m2, 1, &tkzs );
    ASSERT_TRUE( ok_ );
    // Last index 275: inner sums at 273..278 use samples up to 275 only.
    double expected = 0;
    const double base = inVal( 100, 20, 0 );
    for ( int k=-2; k<=3; k++ )
	for ( int l=-2; l<=3; l++ )
	{
	    // For inner = 273 to 278 this leaves 5, 4, 3, 2, 1 and 0 terms, 15 of the 36. Their
	    // indices sum to 4105, so expected is 15*100200 + 4105 = 1507105.
	    const int inner = 275 + k;
	    if ( inner + l <= 275 && inner + l >= 25 )
		expected += base + inner + l;
	}
    EXPECT_NEAR( out->trace(TrcKey(BinID(100,20)))[0], expected, 1e-3 );
}

TEST_F( EngineTest, MissingNeighbourTakesTheCentreMissingCentreFails )
{
    RefMan<MemSeisData> in = MemSeisData::find( "mem:In" );
    in->setPresent( TrcKey(BinID(102,22)), false );	// a neighbour
    in->setPresent( TrcKey(BinID(106,26)), false );	// a centre
    const DescID so = AttrTest::addAttrib( ds_, "TestStepout", instor_, "Sum" );
    for ( int out : {0,1} )
    {
	ds_.getDesc( so )->selectOutput( out );
	RefMan<MemSeisData> res = run( so, 1 );
	ASSERT_TRUE( ok_ ) << err_.getFullString();
	// Both missing traces are centres of their own positions.
	EXPECT_EQ( nrfailed_, 2 );
	EXPECT_FALSE( res->isPresent(TrcKey(BinID(106,26))) );
	EXPECT_FALSE( res->isPresent(TrcKey(BinID(102,22))) );
	EXPECT_EQ( res->nrPresent(), 23 );
	for ( const BinID& b : { BinID(106,26), BinID(102,22) } )
	{
	    const float* trc = res->trace( TrcKey(b) );
	    for ( int iz=0; iz<res->nrZ(); iz++ )
		ASSERT_TRUE( mIsUdf(trc[iz]) ) << b.toString() << " " << iz;
	}
	// Expected from the definition: 3x3 offsets of 2 lines/traces.
	for ( const BinID& c : { BinID(100,20), BinID(104,24), BinID(104,22),
				 BinID(108,28), BinID(106,28) } )
	{
	    // Present counts for the five centres are 3, 7, 8, 3 and 5. (104,24) has both gaps among
	    // its neighbours and gets 7; the corner (100,20) has four positions in the area, one of
	    // them a gap, and gets 3.
	    double sum = 0; int present = 0;
	    for ( int di=-1; di<=1; di++ )
		for ( int dc=-1; dc<=1; dc++ )
		{
		    BinID b( c.inl()+2*di, c.crl()+2*dc );
		    const bool inside = b.inl()>=100 && b.inl()<=108
				     && b.crl()>=20 && b.crl()<=28
				     && b != BinID(102,22)
				     && b != BinID(106,26);
		    // Count first, then replace: a position outside the area or missing adds the centre's
		    // value to the sum but nothing to the count, so the sum has nine terms in any case.
		    if ( inside ) present++; else b = c;
		    sum += inVal( b.inl(), b.crl(), 25 );
		}
	    const float v = res->trace( TrcKey(c) )[0];
	    if ( out == 0 ) EXPECT_NEAR( v, sum, 1e-2 ) << c.toString();
	    else EXPECT_EQ( v, float(present) ) << c.toString();
	}
	MemSeisData::remove( "mem:Out" );
    }
}

TEST_F( EngineTest, ParallelChunksCoverEverySampleOnce )
{
    Threads::setNrThreads( 4 );
    const DescID rec = AttrTest::addAttrib( ds_, "TestRecord", instor_, "Rec" );
    for ( bool parallel : {true,false} )
    {
	ds_.getDesc( rec )->getValParam( "parallel" )->setValue( parallel );
	AttrTest::Recorder::inst().clear();
	RefMan<MemSeisData> out = run( rec, 1 );
	ASSERT_TRUE( ok_ ) << err_.getFullString();
	auto& r = AttrTest::Recorder::inst();
	EXPECT_EQ( r.inputcalls_.size(), 25u );
	std::set<BinID> inputpos( r.inputcalls_.begin(), r.inputcalls_.end() );
	EXPECT_EQ( inputpos.size(), 25u ) << "getInputData once per position";
	std::map<BinID,std::vector<AttrTest::CallRecord>> bypos;
	for ( const auto& c : r.compcalls_ ) bypos[c.pos_].push_back( c );
	ASSERT_EQ( bypos.size(), 25u );
	for ( auto& e : bypos )
	{
	    // One counter per output sample. z0_ is an absolute index, so 25 is taken off to get the
	    // slot; samples outside the output are not counted.
	    std::vector<int> hits( 251, 0 );
	    std::set<int> threads;
	    for ( const auto& c : e.second )
	    {
		for ( int s=c.z0_; s<c.z0_+c.nrsamples_; s++ )
		    if ( s-25 >= 0 && s-25 < 251 ) hits[s-25]++;
		threads.insert( c.threadidx_ );
		if ( parallel )
		{ EXPECT_GE( c.nrsamples_, Provider::minChunkSize() ); }
	    }
	    for ( int s=0; s<251; s++ )
		ASSERT_EQ( hits[s], 1 ) << "sample " << s;
	    if ( parallel )
	    {
		// Four chunks would have fewer than 63 samples on average, below the minimum of 64; 251/64
		// rounds down to 3, each with its own thread index.
		EXPECT_EQ( e.second.size(), 3u ) << "251 samples, 64 minimum";
		EXPECT_EQ( threads.size(), e.second.size() );
	    }
	    else
	    {
		ASSERT_EQ( e.second.size(), 1u );
		EXPECT_EQ( e.second[0].threadidx_, 0 );
		EXPECT_EQ( e.second[0].z0_, 25 );
	    }
	}
	const float* trc = out->trace( TrcKey(BinID(108,20)) );
	for ( int iz=0; iz<out->nrZ(); iz++ )
	    ASSERT_EQ( trc[iz], inVal(108,20,25+iz) );
	MemSeisData::remove( "mem:Out" );
    }
}

TEST_F( EngineTest, MixedZStepsAndOffGridDataAreRefused )
{
    AttrTest::makeVolume( "mem:Coarse", AttrTest::testArea(),
		      StepInterval<float>(0.096f,1.1f,0.008f),
		      []( int, int, int z ) { return float(z); } );
    // 0.102/0.004 = 25.5: the first sample falls halfway between two multiples of the step, which
    // is what the "multiple" message below is about.
    AttrTest::makeVolume( "mem:OffGrid", AttrTest::testArea(),
		      StepInterval<float>(0.102f,1.1f,0.004f),
		      []( int, int, int z ) { return float(z); } );
    const DescID coarse = ds_.getStoredID( "mem:Coarse", 0, "Coarse" );
    // Either input alone is fine; the two together have no common grid.
    const DescID cc = AttrTest::addAttrib( ds_, "TestCopy", coarse, "CC" );
    RefMan<MemSeisData> res = run( cc );
    ASSERT_TRUE( ok_ ) << err_.getFullString();
    EXPECT_EQ( res->nrZ(), 126 );
    // Without this the refused runs below could find this volume and return it, and their null
    // checks would fail.
    res = nullptr; MemSeisData::remove( "mem:Out" );
    const DescID add = AttrTest::addAttrib( ds_, "TestAdd", instor_, "Add" );
    ds_.getDesc( add )->setInput( 1, ds_.getDesc(coarse) );
    EXPECT_FALSE( run(add) );
    EXPECT_TRUE( BufferString(err_.getFullString()).contains("Z steps") )
	<< err_.getFullString();

    const DescID off = ds_.getStoredID( "mem:OffGrid", 0, "OffGrid" );
    const DescID cp = AttrTest::addAttrib( ds_, "TestCopy", off, "C" );
    EXPECT_FALSE( run(cp) );
    EXPECT_FALSE( ok_ );
    EXPECT_TRUE( BufferString(err_.getFullString()).contains("multiple") )
	<< err_.getFullString();

    const DescID none = ds_.getStoredID( "mem:NotThere", 0, "Nothing" );
    const DescID cp2 = AttrTest::addAttrib( ds_, "TestCopy", none, "C2" );
    EXPECT_FALSE( run(cp2) );
    EXPECT_TRUE( BufferString(err_.getFullString()).contains("mem:NotThere") )
	<< err_.getFullString();
    MemSeisData::remove( "mem:Coarse" );
    MemSeisData::remove( "mem:OffGrid" );
}

TEST_F( EngineTest, CancelledRunLeavesNoOutput )
{
    Threads::setNrThreads( 4 );
    const DescID so = AttrTest::addAttrib( ds_, "TestStepout", instor_, "Sum" );
    for ( int nrtrees : {1,4} )
    {
	CancellingTaskRunner tr( 7 );
	RefMan<MemSeisData> out = run( so, nrtrees, nullptr, &tr );
	EXPECT_FALSE( ok_ );
	EXPECT_TRUE( tr.wasCancelled() );
	// Null means that no volume is registered under the name, so no partial result was left behind
	// and nothing has to be removed before the next pass.
	EXPECT_FALSE( out ) << "trees " << nrtrees;
    }
}

TEST_F( EngineTest, OneTraceWithEveryOutput )
{
    const DescID multi = AttrTest::addAttrib( ds_, "TestMulti", instor_, "Multi" );
    Array2DImpl<float>* arr = nullptr;
    StepInterval<float> zout;
    uiString err;
    // computeTrace is called without an Engine object or a sink. It returns an array of outputs by
    // samples: 3 rows of 51, from 0.3 to 0.5 s.
    ASSERT_TRUE( Engine::computeTrace(ds_,multi,TrcKey(BinID(102,26)),
		 StepInterval<float>(0.3f,0.5f,0.004f),arr,zout,err) )
	<< err.getFullString();
    // The caller owns the array. keep holds it separately from arr, which the failing call further
    // down resets to null.
    std::unique_ptr<Array2DImpl<float>> keep( arr );
    ASSERT_EQ( arr->info().getSize(0), 3 );
    ASSERT_EQ( arr->info().getSize(1), 51 );
    EXPECT_NEAR( zout.start, 0.3f, 1e-6 );
    for ( int iz=0; iz<51; iz++ )
    {
	const float x = inVal( 102, 26, 75+iz );
	EXPECT_EQ( arr->get(0,iz), x );
	EXPECT_EQ( arr->get(1,iz), 2*x );
	EXPECT_FLOAT_EQ( arr->get(2,iz), (75+iz)*0.004f );
    }
    // Inline 300 is outside the volume. arr still points to the first result on entry, so the null
    // afterwards was set by the call.
    EXPECT_FALSE( Engine::computeTrace(ds_,multi,TrcKey(BinID(300,26)),
		  StepInterval<float>(0.3f,0.5f,0.004f),arr,zout,err) );
    EXPECT_EQ( arr, nullptr );
}


// --- 2D ----------------------------------------------------------------

TEST_F( EngineTest, TwoDLinesWithStepoutAndPreparationPerLine )
{
    const Pos::GeomID l1( 3 ), l2( 8 );
    MemSeisData* md = new MemSeisData( StepInterval<float>(0.1f,0.5f,0.004f) );
    md->addLine( l1, StepInterval<int>(1,9,2) );
    md->addLine( l2, StepInterval<int>(100,104,1) );
    for ( const auto& lt : { std::make_pair(l1,StepInterval<int>(1,9,2)),
			     std::make_pair(l2,StepInterval<int>(100,104,1)) } )
	for ( int t=lt.second.start; t<=lt.second.stop; t+=lt.second.step )
	    for ( int iz=0; iz<md->nrZ(); iz++ )
		md->trace( TrcKey(lt.first,t) )[iz] = 100.f*lt.first.asInt() + t;
    MemSeisData::add( "mem:Lines", md );

    DescSet ds( true );
    const DescID stor = ds.getStoredID( "mem:Lines", 0, "Lines" );
    const DescID so = AttrTest::addAttrib( ds, "TestStepout", stor, "Sum" );
    const DescID rec = AttrTest::addAttrib( ds, "TestRecord", so, "Rec" );
    ds.getDesc( so )->getValParam( "stepout" )->setValue( 5, 0 );
    ds.getDesc( so )->selectOutput( 1 );

    Engine eng( ds, rec );
    eng.setNrProviderTrees( 1 );
    eng.setOutput( new MemOutputSink("mem:Out") );
    ASSERT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
    RefMan<MemSeisData> out = MemSeisData::find( "mem:Out" );
    ASSERT_TRUE( out && out->is2D() );
    // Inline step-out is ignored in 2D: neighbours are the traces either
    // side (by the line's trace step).
    EXPECT_EQ( out->trace(TrcKey(l1,1))[0], 2.f );
    EXPECT_EQ( out->trace(TrcKey(l1,5))[0], 3.f );
    EXPECT_EQ( out->trace(TrcKey(l1,9))[0], 2.f );
    EXPECT_EQ( out->trace(TrcKey(l2,102))[0], 3.f );
    // Exactly one preparation for each line, in line order. The recorder is not cleared between
    // the two engines, so this check has to come before the second run.
    EXPECT_EQ( AttrTest::Recorder::inst().prepgeomids_,
	       (std::vector<int>{ l1.asInt(), l2.asInt() }) );

    // The sum: the line's own traces only.
    ds.getDesc( so )->selectOutput( 0 );
    MemSeisData::remove( "mem:Out" );
    Engine eng2( ds, rec );
    const StepInterval<int> part( 101, 103, 1 );
    // Only traces 101 to 103 are output, but the input is not cut to that part: trace 101 still
    // adds trace 100 and gives 2400 + 303 = 2703.
    eng2.addLine( l2, &part );
    eng2.setOutput( new MemOutputSink("mem:Out") );
    ASSERT_TRUE( eng2.execute() ) << eng2.errMsg().getFullString();
    out = MemSeisData::find( "mem:Out" );
    ASSERT_EQ( out->nrTraces(), 3 );
    EXPECT_FLOAT_EQ( out->trace(TrcKey(l2,101))[3], 3*800.f + 100+101+102 );
    EXPECT_FLOAT_EQ( out->trace(TrcKey(l2,103))[3], 3*800.f + 102+103+104 );
    MemSeisData::remove( "mem:Lines" );
}

TEST_F( EngineTest, SharedInputFeedsBothInputsOfAnAttribute )
{
    // One stored input feeds a copy and a margin sum; the sum adds them.
    const DescID cp = AttrTest::addAttrib( ds_, "TestCopy", instor_, "C" );
    const DescID m = AttrTest::addAttrib( ds_, "TestMargin", instor_, "M" );
    const DescID add = AttrTest::addAttrib( ds_, "TestAdd", cp, "Add" );
    ds_.getDesc( add )->setInput( 1, ds_.getDesc(m) );
    Threads::setNrThreads( 3 );
    RefMan<MemSeisData> res = run( add, 0 );
    ASSERT_TRUE( ok_ ) << err_.getFullString();
    const float* trc = res->trace( TrcKey(BinID(106,24)) );
    // The bounds leave out the samples where [-2, +3] runs off the trace. Inside, copy plus margin
    // sum is x + (6x+3): at iz 2, x = 106267 and the result is 743872.
    for ( int iz=2; iz<res->nrZ()-3; iz++ )
    {
	const double x = inVal( 106, 24, 25+iz );
	ASSERT_NEAR( trc[iz], x + 6*x + 3, 1e-3*x ) << iz;
    }
}
