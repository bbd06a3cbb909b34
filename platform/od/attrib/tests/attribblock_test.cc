// The block accessors against the per-sample ones: runs before, across and
// after a holder's samples, null and unknown series, undefined and NaN
// samples; and a copy through them, skipping the undefined fill, against
// the per-sample copy in the engine.

#include "attribtestutil.h"
#include "attribfactory.h"
#include "paralleltask.h"
#include "testproviders.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Attrib;

namespace
{
typedef Provider Access;

// Series 0 holds values, with an undefined and a NaN sample; series 1 is
// null.
void fillHolder( DataHolder& h, float base )
{
    h.add();
    h.add( true );
    float* arr = h.arrays()[0];
    for ( int idx=0; idx<h.nrsamples_; idx++ )
	arr[idx] = base + idx;
    // The NaN goes at index 3, so a holder needs at least four samples; the empty input holder
    // used below gets neither. With base 7 and 20 samples the series starts 7, undefined, 9, NaN,
    // 11.
    if ( h.nrsamples_ > 3 )
    {
	arr[1] = mUdf(float);
	arr[3] = std::numeric_limits<float>::quiet_NaN();
    }
}

// Compares bytes, since a NaN is unequal to itself and two matching runs holding one would fail
// under ==.
bool sameBits( const std::vector<float>& a, const std::vector<float>& b )
{
    // Empty runs have no data pointer: memcmp may not be given one
    return a.size() == b.size() && ( a.empty() ||
	std::memcmp( a.data(), b.data(), a.size()*sizeof(float) ) == 0 );
}

// Holder z0 100 with 20 samples; runs (z0, n) around it.
const int cRuns[][2] = {
    { 80, 10 }, { 90, 10 }, { 95, 10 }, { 100, 20 }, { 100, 5 },
    { 104, 7 }, { 115, 10 }, { 119, 1 }, { 120, 5 }, { 130, 3 },
    { 90, 40 }, { 100, 0 }, { 100, -3 } };
}


TEST( BlockAccess, ReadsAsTheSampleAccessor )
{
    DataHolder h( 100, 20 );
    fillHolder( h, 7.f );
    for ( const auto& run : cRuns )
	for ( int series : { 0, 1, 2, -1 } )
	{
	    // The count is clamped for the vectors, where -3 would turn into a huge size, while the
	    // block accessor gets the raw run[1] and so has to treat a negative count as an empty run.
	    const int z0 = run[0], n = std::max( run[1], 0 );
	    std::vector<float> expected( n ), got( n, -5.f );
	    // Run 95+10 covers Z 95 to 104 on a holder from 100 to 119: the first five samples lie
	    // before it and the last five take its samples 0 to 4.
	    for ( int idx=0; idx<n; idx++ )
		expected[idx] = Access::getInputValue( h, series, idx, z0 );
	    Access::getInputValues( h, series, z0, run[1], got.data() );
	    EXPECT_TRUE( sameBits(expected,got) )
		<< "run " << z0 << "+" << n << " series " << series;
	}
}

TEST( BlockAccess, WritesAsTheSampleAccessor )
{
    for ( const auto& run : cRuns )
	for ( int series : { 0, 1, 2, -1 } )
	{
	    const int z0 = run[0], n = std::max( run[1], 0 );
	    std::vector<float> vals( n );
	    for ( int idx=0; idx<n; idx++ )
		vals[idx] = 1000.f + idx;
	    DataHolder byone( 100, 20 ), byblock( 100, 20 );
	    fillHolder( byone, 7.f );
	    fillHolder( byblock, 7.f );
	    for ( int idx=0; idx<n; idx++ )
		Access::setOutputValue( byone, series, idx, z0, vals[idx] );
	    Access::setOutputValues( byblock, series, z0, run[1], vals.data() );
	    // Series 0 is compared whatever series was written, so a write to a null or unknown series
	    // that strays into it shows up, as does one outside the run.
	    const std::vector<float> a( byone.arrays()[0],
					byone.arrays()[0]+20 );
	    const std::vector<float> b( byblock.arrays()[0],
					byblock.arrays()[0]+20 );
	    EXPECT_TRUE( sameBits(a,b) )
		<< "run " << z0 << "+" << n << " series " << series;
	}
}

TEST( BlockAccess, CopiesAsReadThenWrite )
{
    // Input and output holders at different places, and each series kind.
    const int inplaces[][2] = { { 100, 20 }, { 95, 8 }, { 110, 30 },
				{ 60, 5 }, { 100, 0 } };
    // Input 110+30 and run 104+7 share just Z 110, the run's last sample; input 60+5 ends before
    // the first run starts at 80, so nothing overlaps.
    for ( const auto& inp : inplaces )
	for ( const auto& run : cRuns )
	    for ( int inseries : { 0, 1, 3 } )
		for ( int outseries : { 0, 1 } )
		{
		    DataHolder in( inp[0], inp[1] );
		    // Input values run from -40 to at most -11, apart from the outputs' 7 to 26, so a
		    // sample left uncopied can be told from a copied one.
		    fillHolder( in, -40.f );
		    const int z0 = run[0], n = std::max( run[1], 0 );
		    DataHolder byone( 100, 20 ), byblock( 100, 20 );
		    fillHolder( byone, 7.f );
		    fillHolder( byblock, 7.f );
		    for ( int idx=0; idx<n; idx++ )
			Access::setOutputValue( byone, outseries, idx, z0,
			    Access::getInputValue(in,inseries,idx,z0) );
		    Access::copyInputValues( in, inseries, byblock, outseries,
					     z0, run[1] );
		    const std::vector<float> a( byone.arrays()[0],
						byone.arrays()[0]+20 );
		    const std::vector<float> b( byblock.arrays()[0],
						byblock.arrays()[0]+20 );
		    EXPECT_TRUE( sameBits(a,b) )
			<< "input " << inp[0] << "+" << inp[1] << " run "
			<< z0 << "+" << n << " series " << inseries << "->"
			<< outseries;
		}
}


namespace
{
// A copy through the block accessor that tells the frame it sets every
// sample: its holders come unfilled (and re-used with old samples).
class BlockCopy : public Provider
{
public:
    static Provider* createInstance( Desc& );
    static void initClass()
    {
	Desc* d = new Desc( "TestBlockCopy" );
	d->ref();
	d->addInput( InputSpec("Input data",true) );
	d->addOutputDataType( 7 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    bool setsEverySample() const override	{ return true; }
    bool getInputData( const BinID& relpos, int ) override
    {
	// Kept for the computeData calls that follow at this position; without input it is null, and
	// returning it as false reports that.
	inp_ = inputs_[0] ? inputs_[0]->getData( relpos ) : nullptr;
	return inp_;
    }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	// Since setsEverySample() returns true, the samples the input does not cover have to be
	// written too, or a re-used holder would keep old values there. Chunks may run at once: inp_
	// is just read here, and a call writes its own run of n samples from z0.
	copyInputValues( *inp_, getDataIndex(0), out, 0, z0, n );
	return true;
    }
protected:
    BlockCopy( Desc& d ) : Provider(d) {}
    const DataHolder* inp_ = nullptr;
};
mAttribCreateInstance( BlockCopy )
}


TEST( BlockAccess, EngineCopyAsTheSampleCopy )
{
    AttrTest::setTestSurvey();
    AttrTest::initTestProviders();
    if ( !PF().hasDesc("TestBlockCopy") )
	BlockCopy::initClass();
    // Undefined and NaN samples here and there.
    AttrTest::makeVolume( "mem:BlockIn", AttrTest::testArea(),
	StepInterval<float>(0.1f,1.1f,0.004f), []( int i, int c, int z )
	{
	    // z is the absolute sample index, starting at 0.1/0.004 = 25. The first sample of trace
	    // 100/20 has sum 145 = 5*29 and is NaN; where both 17 and 29 divide the sum, undefined
	    // wins.
	    if ( (i+c+z) % 17 == 0 ) return mUdf(float);
	    if ( (i+c+z) % 29 == 0 )
		return std::numeric_limits<float>::quiet_NaN();
	    return 0.5f*i - c + 0.25f*z;
	} );
    DescSet ds;
    const DescID in = ds.getStoredID( "mem:BlockIn", 0, "In" );
    // Twice in a chain: the inner holders are re-used, unfilled.
    const DescID s1 = AttrTest::addAttrib( ds, "TestCopy", in, "S1" );
    const DescID s2 = AttrTest::addAttrib( ds, "TestCopy", s1, "S2" );
    const DescID b1 = AttrTest::addAttrib( ds, "TestBlockCopy", in, "B1" );
    const DescID b2 = AttrTest::addAttrib( ds, "TestBlockCopy", b1, "B2" );
    auto run = [&]( const DescID& id, int nrtrees, const TrcKeyZSampling& tkzs )
    {
	Engine eng( ds, id );
	eng.setNrProviderTrees( nrtrees );
	eng.setSampling( tkzs );
	eng.setOutput( new MemOutputSink("mem:BlockOut") );
	EXPECT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
	// The reference taken here keeps the result alive after its id is removed, which frees the id
	// for the next run.
	RefMan<MemSeisData> res = MemSeisData::find( "mem:BlockOut" );
	MemSeisData::remove( "mem:BlockOut" );
	return res;
    };
    TrcKeyZSampling whole, part;
    whole.hsamp_ = AttrTest::testArea();
    whole.zsamp_ = StepInterval<float>( 0.1f, 1.1f, 0.004f );
    // Three inlines by four crosslines, 12 of the volume's 25 traces, with Z starting at index 50
    // and not at the volume's first, 25.
    part.hsamp_ = TrcKeySampling( BinID(102,22), BinID(106,28), BinID(2,2) );
    part.zsamp_ = StepInterval<float>( 0.2f, 0.6f, 0.004f );
    for ( const TrcKeyZSampling* tkzs : { &whole, &part } )
	for ( int nrtrees : { 1, 3 } )
	{
	    // One tree on 4 threads: computeData in chunks.
	    Threads::setNrThreads( 4 );
	    RefMan<MemSeisData> a = run( s2, nrtrees, *tkzs );
	    RefMan<MemSeisData> b = run( b2, nrtrees, *tkzs );
	    ASSERT_TRUE( a && b );
	    // Equal sizes first: the memcmp below reads the nrZ() of a from both results.
	    ASSERT_EQ( a->nrTraces(), b->nrTraces() );
	    ASSERT_EQ( a->nrZ(), b->nrZ() );
	    for ( od_int64 it=0; it<tkzs->hsamp_.totalNr(); it++ )
	    {
		const TrcKey tk( tkzs->hsamp_.atIndex(it) );
		EXPECT_EQ( std::memcmp(a->trace(tk),b->trace(tk),
				       a->nrZ()*sizeof(float)), 0 )
		    << tk.binID().toString() << " trees " << nrtrees;
	    }
	}
    MemSeisData::remove( "mem:BlockIn" );
    Threads::setNrThreads( 0 );
}
