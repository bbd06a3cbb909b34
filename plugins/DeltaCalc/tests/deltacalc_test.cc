// DeltaCalc against the separable 3-D correlation of tests/oracles (numpy
// and scipy.ndimage), ramps against the kernels' first moments, and the
// edge, 2D and threading behaviour.

#include "mttestutil.h"
#include "plugininfo.h"
#include <cstdio>
#include <cstring>

// Runs DeltaCalc through the attribute engine on small in-memory volumes and checks the result
// against outside references, hand-worked values or a second run. The compute helper stores a
// volume, builds a fresh DescSet around it and turns the engine's result back into a Volume;
// oracle sends the same samples through files to a script, and expectClose compares the two. Input
// volumes share the name mem:DIn, so the old one has to go before the next is stored. The fixture
// calls InitDeltaCalcPlugin before its tests create a DeltaCalc desc.
extern "C" const char* InitDeltaCalcPlugin();
extern "C" const PluginInfo* GetDeltaCalcPluginInfo();
extern "C" int GetDeltaCalcPluginType();

using namespace Attrib;

namespace
{
// Farid_7 reaches 3 traces to either side, so with 7 crosslines only crossline 3 has all its
// crossline neighbours.
const int cNI = 6, cNC = 7, cNZ = 300;

class DeltaCalcTest : public ::testing::Test
{
protected:
    // Runs once per suite, and DeltaCalcOracle inherits it as a suite of its own. In a full run
    // the plugin is therefore initialised more than once in one process and must return null each
    // time.
    static void SetUpTestSuite()
    {
	MTTest::setSurvey( cNI, cNC, cNZ );
	ASSERT_EQ( InitDeltaCalcPlugin(), nullptr );
    }
    void TearDown() override	{ MemSeisData::remove( "mem:DIn" ); }

    // The gradient of vol; nrthreads/nrtrees as MTTest::run.
    MTTest::Volume compute( const MTTest::Volume& vol, int oper, int output,
			    bool is2d=false, int nrthreads=1, int nrtrees=1,
			    bool setparams=true )
    {
	// Tests call this helper repeatedly, while TearDown runs only after the whole test, so the
	// previous volume is dropped here.
	MemSeisData::remove( "mem:DIn" );
	MTTest::addVolume( "mem:DIn", vol, is2d );
	DescSet ds( is2d );
	const DescID inp = ds.getStoredID( "mem:DIn", 0, "In" );
	const DescID id = ds.createDesc( "DeltaCalc", "Gradient" );
	Desc* d = ds.getDesc( id );
	EXPECT_TRUE( d );
	// ASSERT macros return void and cannot be used in a function with a result; the failure is
	// recorded by EXPECT and an empty volume goes back.
	if ( !d ) return MTTest::Volume( 0, 0, 0 );
	d->setInput( 0, ds.getDesc(inp) );
	if ( setparams )
	{
	    // With setparams false both parameters stay unset, so the provider's constructor takes the
	    // defaults, whatever oper and output say.
	    d->getValParam( "operator" )->setValue( oper );
	    d->getValParam( "output" )->setValue( output );
	}
	RefMan<MemSeisData> res = MTTest::run( ds, id, nrthreads, nrtrees );
	if ( !res ) return MTTest::Volume( 0, 0, 0 );
	return MTTest::toVolume( *res, vol.ni_, vol.nc_, vol.nz_, is2d );
    }
};

// Random values with undefined samples, a missing trace inside the volume
// and undefined samples at the ends of a corner trace.
MTTest::Volume testVolume( int ni, int nc, unsigned seed )
{
    MTTest::Volume vol( ni, nc, cNZ );
    vol.fillRandom( seed );
    vol.at( 2, 3, 40 ) = NAN;
    vol.at( 3, 3, 41 ) = NAN;
    vol.at( 0, 0, 0 ) = NAN;
    vol.at( 0, 0, cNZ-1 ) = NAN;
    if ( ni > 3 )
	vol.present_[size_t(3)*nc+4] = 0;
    return vol;
}

// Failures are recorded with ADD_FAILURE and the volume is still returned, filled with NaN. Traces
// absent from the input keep that NaN even after a good run.
MTTest::Volume oracle( const MTTest::Volume& vol, int oper, int output,
		       bool is2d )
{
    const std::string base = MTTest::tmpPath( "delta_in" );
    const std::string out = MTTest::tmpPath( "delta_out.f32" );
    MTTest::Volume res( vol.ni_, vol.nc_, vol.nz_, NAN );
    res.present_ = vol.present_;
    if ( !MTTest::writeVolume(base,vol) )
	{ ADD_FAILURE() << "cannot write " << base; return res; }
    const std::string args = base + " " + std::to_string(vol.ni_) + " "
	+ std::to_string(vol.nc_) + " " + std::to_string(vol.nz_) + " "
	+ std::to_string(oper) + " " + std::to_string(output)
	+ (is2d ? " 1 " : " 0 ") + out;
    if ( !MTTest::runOracle("delta_oracle.py",args) )
	{ ADD_FAILURE() << "delta_oracle.py failed: " << args; return res; }
    std::vector<float> vals;
    EXPECT_TRUE( MTTest::readFloats(out,res.v_.size(),vals) );
    // Samples are stored trace after trace, so idx/nz_ is the trace number: with 300 samples, idx
    // 7600 belongs to trace 25, which is inline 3, crossline 4, the one testVolume leaves out.
    for ( size_t idx=0; idx<vals.size(); idx++ )
	if ( res.present_[idx/vol.nz_] ) res.v_[idx] = vals[idx];
    // Every run names its files anew: leave none behind.
    std::remove( (base+".f32").c_str() );
    std::remove( (base+".u8").c_str() );
    std::remove( out.c_str() );
    return res;
}

void expectClose( const MTTest::Volume& got, const MTTest::Volume& ref,
		  double tol, const char* what )
{
    ASSERT_EQ( got.v_.size(), ref.v_.size() ) << what;
    ASSERT_EQ( got.present_, ref.present_ ) << what;
    int nrbad = 0;
    for ( size_t idx=0; idx<got.v_.size(); idx++ )
    {
	if ( !ref.present_[idx/ref.nz_] ) continue;
	// A NaN difference compares false against the tolerance below and would pass unnoticed, so it
	// is caught first.
	ASSERT_FALSE( std::isnan(got.v_[idx]) ) << what << " at " << idx;
	// The count rises only for values out of tolerance, and only the first five are printed, so a
	// wholly wrong volume does not flood the log.
	if ( std::fabs(got.v_[idx]-ref.v_[idx]) > tol && nrbad++ < 5 )
	    ADD_FAILURE() << what << " at " << idx << ": " << got.v_[idx]
			  << " against " << ref.v_[idx];
    }
}

} // namespace


TEST( DeltaCalcPlugin, RecordAndType )
{
    const PluginInfo* pi = GetDeltaCalcPluginInfo();
    ASSERT_TRUE( pi );
    EXPECT_STREQ( pi->dispname_, "Gradient Attribute (Base)" );
    EXPECT_STREQ( pi->text_,
		  "Inline, crossline and Z gradients for OpendTect" );
    EXPECT_STREQ( pi->productname_, "OrvPlugins" );
    EXPECT_STREQ( pi->url_, "" );
    EXPECT_EQ( pi->spare_, 0 );
    EXPECT_EQ( GetDeltaCalcPluginType(), 1 );
    // A second call must hand out the same record, not a new copy.
    EXPECT_EQ( GetDeltaCalcPluginInfo(), pi );
}


class DeltaCalcOracle : public DeltaCalcTest,
			public ::testing::WithParamInterface<std::tuple<int,int>>
{};

TEST_P( DeltaCalcOracle, MatchesSeparableCorrelationWithCentreAtEdges )
{
    const auto [oper, output] = GetParam();
    // The seed runs from 11 to 19, a different volume for each of the nine combinations.
    const MTTest::Volume vol = testVolume( cNI, cNC, 11 + oper*3 + output );
    const MTTest::Volume got = compute( vol, oper, output );
    const MTTest::Volume ref = oracle( vol, oper, output, false );
    expectClose( got, ref, 2e-6, "3D" );
}

INSTANTIATE_TEST_SUITE_P( AllOperatorsAndAxes, DeltaCalcOracle,
	::testing::Combine(::testing::Values(0,1,2),::testing::Values(0,1,2)) );


TEST_F( DeltaCalcTest, RampsGiveTheKernelsFirstMoment )
{
    // value = 3 inl - 2 crl + 0.5 z: each axis gives its slope times the
    // derivative kernel's first moment (and the smoothing sums, about 1).
    const double moment[] = { 1.0, 0.991798, 0.999934 };
    const double slope[] = { 3, -2, 0.5 };
    MTTest::Volume vol( cNI, cNC, cNZ );
    for ( int i=0; i<cNI; i++ )
	for ( int c=0; c<cNC; c++ )
	    for ( int z=0; z<cNZ; z++ )
		vol.at(i,c,z) = 3.f*i - 2.f*c + 0.5f*z;
    for ( int oper=0; oper<3; oper++ )
	for ( int output=0; output<3; output++ )
	{
	    const MTTest::Volume got = compute( vol, oper, output );
	    // Half the kernel length: 1, 2 or 3. Staying this far from the sides keeps missing traces
	    // and samples beyond the ends out of the sums.
	    const int h = 1 + oper;
	    for ( int i=h; i<cNI-h; i++ )
		for ( int c=h; c<cNC-h; c++ )
		    for ( int z=h; z<cNZ-h; z+=17 )
			ASSERT_NEAR( got.at(i,c,z), slope[output]*moment[oper],
				     2e-4*(1+std::fabs(vol.at(i,c,z))) )
			    << oper << " " << output << " " << i << " " << c;
	}
}


TEST_F( DeltaCalcTest, ConstantGivesZeroAndDefaultsAreKroonZ )
{
    MTTest::Volume vol( cNI, cNC, cNZ, 2.5f );
    for ( int oper=0; oper<3; oper++ )
	for ( int output=0; output<3; output++ )
	{
	    const MTTest::Volume got = compute( vol, oper, output );
	    // Near the ends the samples outside the trace count as 0, so a constant would no longer
	    // cancel there.
	    for ( int z=8; z<cNZ-8; z++ )
		ASSERT_NEAR( got.at(2,3,z), 0.f, 1e-5 ) << oper << output;
	}

    // No parameter set: Kroon along Z, 0.5 x (below - above).
    for ( int i=0; i<cNI; i++ )
	for ( int c=0; c<cNC; c++ )
	    for ( int z=0; z<cNZ; z++ )
		vol.at(i,c,z) = float( z );
    // The zeros for oper and output are ignored here. Had Inline been used instead of the default
    // Z, this volume would give 0, as it varies only with z.
    const MTTest::Volume got = compute( vol, 0, 0, false, 1, 1, false );
    EXPECT_NEAR( got.at(2,3,100), 1.f, 1e-5 );
    // Beyond the trace ends the samples count as 0.
    EXPECT_NEAR( got.at(2,3,0), 0.5f*1.f, 1e-5 );
}


TEST_F( DeltaCalcTest, CornerUsesTheCentreTraceForMissingNeighbours )
{
    // value = crossline index: at the corner (0,0) the neighbours at
    // inline -1 are the centre trace (value 0), not the nearest trace of
    // the same crossline.
    MTTest::Volume vol( cNI, cNC, cNZ );
    for ( int i=0; i<cNI; i++ )
	for ( int c=0; c<cNC; c++ )
	    for ( int z=0; z<cNZ; z++ )
		vol.at(i,c,z) = float( c );
    const MTTest::Volume got = compute( vol, 0, 1 );
    const double p0 = 0.178947, p1 = 0.642105, p2 = 0.178947;
    const double zsum = p0 + p1 + p2;
    // Rows -1 (missing: centre everywhere), 0 and +1: d.(0,0,1) = 0.5.
    EXPECT_NEAR( got.at(0,0,100), 0.5*(p1+p2)*zsum, 1e-6 );
    // Far corner: crossline +1 missing (centre value 6), inline +1 missing.
    EXPECT_NEAR( got.at(cNI-1,cNC-1,100), 0.5*(p0+p1)*zsum, 1e-6 );
    // An inner trace sees the full slope.
    EXPECT_NEAR( got.at(2,3,100), 1.0*zsum*zsum, 1e-5 );
}


TEST_F( DeltaCalcTest, LineEqualsIdenticalInlinesAndHasNoInlineGradient )
{
    MTTest::Volume line( 1, cNC, cNZ );
    line.fillRandom( 5 );
    line.at( 0, 2, 10 ) = NAN;
    // The middle of three equal inlines has real inline neighbours for the 3-tap kernel. A line
    // reuses its single row for every inline weight, so both add the same numbers in the same
    // order and can be compared exactly.
    MTTest::Volume three( 3, cNC, cNZ );
    for ( int i=0; i<3; i++ )
	for ( int c=0; c<cNC; c++ )
	    for ( int z=0; z<cNZ; z++ )
		three.at(i,c,z) = line.at(0,c,z);

    for ( int output=0; output<3; output++ )
    {
	const MTTest::Volume got2d = compute( line, 0, output, true );
	const MTTest::Volume got3d = compute( three, 0, output );
	const MTTest::Volume ref = oracle( line, 0, output, true );
	expectClose( got2d, ref, 2e-6, "2D" );
	for ( int c=0; c<cNC; c++ )
	    for ( int z=0; z<cNZ; z++ )
	    {
		ASSERT_EQ( got2d.at(0,c,z), got3d.at(1,c,z) ) << output;
		// Equal row sums s give -0.5s + 0 + 0.5s, which is exactly 0 in floating point.
		if ( output == 0 )
		    ASSERT_EQ( got2d.at(0,c,z), 0.f );
	    }
    }
}


// A choice outside the labels is refused before computing, naming the
// parameter, the value and the choices.
TEST_F( DeltaCalcTest, OperatorOutOfRangeIsRefused )
{
    MemSeisData::remove( "mem:DIn" );
    MTTest::addVolume( "mem:DIn", testVolume(cNI,cNC,3), false );
    for ( const char* key : { "operator", "output" } )
    {
	SCOPED_TRACE( key );
	DescSet ds( false );
	const DescID inp = ds.getStoredID( "mem:DIn", 0, "In" );
	const DescID id = ds.createDesc( "DeltaCalc", "Gradient" );
	ds.getDesc( id )->setInput( 0, ds.getDesc(inp) );
	// The labels are numbered 0 to 2, so 3 is the first value outside. The DescSet is new in each
	// pass, so only one parameter is wrong at a time.
	ds.getDesc( id )->getValParam( key )->setValue( 3 );
	Engine eng( ds, id );
	eng.setOutput( new MemOutputSink("mem:DOut") );
	EXPECT_FALSE( eng.execute() );
	// The refusal must come before any output volume exists.
	EXPECT_FALSE( MemSeisData::find("mem:DOut") );
	const std::string msg = eng.errMsg().getFullString();
	for ( const std::string part : { std::string("DeltaCalc"),
		"'" + std::string(key) + "' = 3", std::string("0 to 2") } )
	    EXPECT_NE( msg.find(part), std::string::npos ) << msg;
    }
}


TEST_F( DeltaCalcTest, ThreadsGiveTheSameBits )
{
    const MTTest::Volume vol = testVolume( cNI, cNC, 77 );
    for ( int oper=0; oper<3; oper++ )
    {
	// Using oper for the output as well covers each operator and each axis in three runs.
	const MTTest::Volume one = compute( vol, oper, oper );
	const MTTest::Volume chunked = compute( vol, oper, oper, false, 8, 1 );
	const MTTest::Volume trees = compute( vol, oper, oper, false, 8, 0 );
	// Equality to the bit holds because computeData adds up every sample in a fixed order that
	// does not depend on where a chunk starts. Reordering those sums per chunk would break it.
	EXPECT_TRUE( MTTest::sameBits(one,chunked) ) << oper;
	EXPECT_TRUE( MTTest::sameBits(one,trees) ) << oper;
    }
}
