// The engine's output from several provider trees. In position order (a
// writer to a store): each trace once, in order and one at a time, also
// when the sink is slower than the computation; a stop or a failing sink
// ends the run without finishing the output. In any order (a volume in
// memory): trees working on blocks of rows and taking over the rest of
// others' blocks give the result of one tree.

#include "attribtestutil.h"
#include "paralleltask.h"
#include "testproviders.h"
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

using namespace Attrib;

namespace
{
// 3600 positions with step 1. Input values reach at most 60675, so the sums of nine stay whole
// numbers that a float holds exactly.
const TrcKeySampling sArea( BinID(1,1), BinID(60,60), BinID(1,1) );

float inVal( int i, int c, int z ) { return 1000.f*i + 10.f*c + z; }

// Accepts traces in position order only and notes breaches in flags, which a test reads after the
// run. Apart from inside_ the fields are plain variables, so they rely on the engine making one
// put() call at a time. The tests read the sink while the engine it was handed to still exists.
class OrderedSink : public OutputSink
{
public:
    bool init( const Setup& su, uiString& ) override
    {
	hs_ = su.hsamp_;
	nz_ = su.zsamp_.nrSteps() + 1;
	// Undefined until put, so a trace that never arrives cannot pass the value check.
	vals_.assign( size_t(hs_.totalNr()*nz_), mUdf(float) );
	return true;
    }
    bool put( const TrcKey& tk, const float* v, int n, uiString& err ) override
    {
	// exchange returns the previous value: true means that another put() has not yet left.
	if ( inside_.exchange(true) ) overlap_ = true;
	const od_int64 idx = hs_.globalIdx( tk.binID() );
	// The <= also catches the same position twice; last_ starts at -1, so index 0 is accepted.
	if ( idx <= last_ ) outoforder_ = true;
	last_ = idx;
	nrputs_++;
	if ( n == nz_ && idx >= 0 && idx < hs_.totalNr() )
	    std::copy( v, v+n, vals_.data()+idx*nz_ );
	// The pause comes before inside_ is released, which widens the window in which an overlapping
	// call would be noticed.
	if ( slow_ )
	    std::this_thread::sleep_for( std::chrono::microseconds(20) );
	inside_ = false;
	// nrputs_ is at least 1 here, so the default failat_ of -1 never matches.
	if ( nrputs_ == failat_ )
	    { err = uiString( "OrderedSink - disk full" ); return false; }
	return true;
    }
    bool putsInAnyOrder() const override	{ return false; }
    bool finish( uiString& ) override	{ finished_ = true; return true; }
    void discard() override		{ discarded_ = true; }

    TrcKeySampling	hs_;
    int			nz_ = 0;
    std::vector<float>	vals_;
    std::atomic<bool>	inside_ = false;
    bool		overlap_ = false, outoforder_ = false;
    bool		finished_ = false, discarded_ = false, slow_ = false;
    od_int64		last_ = -1, nrputs_ = 0, failat_ = -1;
};

class OrderedOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
	AttrTest::setTestSurvey();
	AttrTest::initTestProviders();
	AttrTest::makeVolume( "mem:Big", sArea,
		StepInterval<float>(0.1f,0.3f,0.004f), inVal );
	in_ = ds_.getStoredID( "mem:Big", 0, "Big" );
	sum_ = AttrTest::addAttrib( ds_, "TestStepout", in_, "Sum" );
	Threads::setNrThreads( 4 );
    }
    void TearDown() override
    {
	MemSeisData::remove( "mem:Big" );
	Threads::setNrThreads( 0 );
    }
    DescSet	ds_;
    DescID	in_, sum_;
};

// Sum over the 3x3 neighbours at the same sample, those outside the area
// replaced by the centre.
float stepoutSum( const BinID& c, int z )
{
    float sum = 0;
    for ( int di=-1; di<=1; di++ )
	for ( int dc=-1; dc<=1; dc++ )
	{
	    BinID b( c.inl()+di, c.crl()+dc );
	    // At (1,1), sample 25, five neighbours fall outside: 6*1035 + 1045 + 2035 + 2045 = 11335.
	    if ( !sArea.includes(b) ) b = c;
	    sum += inVal( b.inl(), b.crl(), z );
	}
    return sum;
}
}


TEST_F( OrderedOutputTest, EveryTraceOnceInOrderOneAtATime )
{
    for ( bool slow : {false,true} )
    {
	Engine eng( ds_, sum_ );
	eng.setNrProviderTrees( 4 );
	OrderedSink* sink = new OrderedSink;
	sink->slow_ = slow;
	eng.setOutput( sink );
	ASSERT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
	EXPECT_EQ( eng.nrTreesUsed(), 4 );
	EXPECT_EQ( sink->nrputs_, sArea.totalNr() ) << "slow " << slow;
	EXPECT_FALSE( sink->outoforder_ );
	EXPECT_FALSE( sink->overlap_ );
	EXPECT_TRUE( sink->finished_ );
	// 0.1/0.004 in float may come out just beside 25, so it is rounded and not truncated.
	const int first = roundHalfAway( 0.1f / 0.004f );
	for ( od_int64 it=0; it<sArea.totalNr(); it++ )
	{
	    const BinID b = sArea.atIndex( it );
	    for ( int iz=0; iz<sink->nz_; iz+=10 )
		ASSERT_NEAR( sink->vals_[it*sink->nz_+iz],
			     stepoutSum(b,first+iz), 1e-1 )
		    << b.toString() << " " << iz << " slow " << slow;
	}
    }
}

TEST_F( OrderedOutputTest, StopOrFailingSinkEndsWithoutFinishing )
{
    {
	Engine eng( ds_, sum_ );
	eng.setNrProviderTrees( 4 );
	OrderedSink* sink = new OrderedSink;
	sink->slow_ = true;
	eng.setOutput( sink );
	CancellingTaskRunner tr( 500 );
	EXPECT_FALSE( TaskRunner::execute(&tr,eng) );
	EXPECT_TRUE( tr.wasCancelled() );
	EXPECT_FALSE( sink->finished_ );
	EXPECT_TRUE( sink->discarded_ );
	EXPECT_FALSE( sink->outoforder_ );
	EXPECT_LT( sink->nrputs_, sArea.totalNr() );
    }
    {
	Engine eng( ds_, sum_ );
	eng.setNrProviderTrees( 4 );
	OrderedSink* sink = new OrderedSink;
	sink->failat_ = 1000;
	eng.setOutput( sink );
	EXPECT_FALSE( eng.execute() );
	EXPECT_TRUE( BufferString(eng.errMsg().getFullString())
			.contains("disk full") ) << eng.errMsg().getFullString();
	// Exactly 1000: results that other trees may have ready are not put after the refused one.
	EXPECT_EQ( sink->nrputs_, 1000 );
	EXPECT_FALSE( sink->finished_ );
	EXPECT_TRUE( sink->discarded_ );
    }
}

TEST_F( OrderedOutputTest, AnyOrderFromSeveralTreesEqualsOneTree )
{
    std::vector<float> ref;
    for ( int nrtrees : {1,4,7} )
    {
	Engine eng( ds_, sum_ );
	eng.setNrProviderTrees( nrtrees );
	eng.setOutput( new MemOutputSink("mem:SumOut") );
	ASSERT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
	// Seven trees are expected even though SetUp sets four threads.
	EXPECT_EQ( eng.nrTreesUsed(), nrtrees );
	RefMan<MemSeisData> out = MemSeisData::find( "mem:SumOut" );
	// Only the name is dropped; out holds a reference, so the samples stay valid below.
	MemSeisData::remove( "mem:SumOut" );
	ASSERT_TRUE( out );
	ASSERT_EQ( out->nrPresent(), sArea.totalNr() );
	const int nz = out->nrZ();
	const int first = roundHalfAway( 0.1f / 0.004f );
	std::vector<float> vals;
	for ( od_int64 it=0; it<sArea.totalNr(); it++ )
	{
	    const BinID b = sArea.atIndex( it );
	    const float* trc = out->trace( TrcKey(b) );
	    vals.insert( vals.end(), trc, trc+nz );
	    ASSERT_NEAR( trc[nz/2], stepoutSum(b,first+nz/2), 1e-1 )
		<< b.toString() << " trees " << nrtrees;
	}
	// The first pass, with one tree, sets the reference; the passes with 4 and 7 trees must equal
	// it exactly, with no tolerance for a different order of summation.
	if ( ref.empty() ) ref = vals;
	else EXPECT_TRUE( vals == ref ) << "trees " << nrtrees;
    }
}
