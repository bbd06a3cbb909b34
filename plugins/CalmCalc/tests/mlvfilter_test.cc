// The mean-of-least-variance filter against the brute-force numpy search of
// tests/oracles, and fixtures built so that the winning window and its
// statistics follow from the definitions.

#include "mttestutil.h"
#include "plugininfo.h"
#include <algorithm>

// Declared here so that the tests can call the entry points directly, without a plug-in loader.
extern "C" const char* InitCalmCalcPlugin();
extern "C" const PluginInfo* GetCalmCalcPluginInfo();
extern "C" int GetCalmCalcPluginType();

using namespace Attrib;

namespace
{
// Indexed by Setting::output_. The oracle's result blocks are read in this same order.
const char* sOutputs[] = { "Average", "Median", "Trimmed Mean", "Element" };

struct Setting
{
    int		size_ = 3;
    float	sdevs_ = 3;
    int		output_ = 0;
    // When set, the size parameter is made undefined and size_ is ignored.
    bool	udfsize_ = false;
};

// Runs the filter through the real engine on an in-memory input. Each compute() call builds its
// own description set, so settings do not carry over from one call to the next.
class MLVFilterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	// Large enough for the biggest volumes used below: 9 x 9 traces, and 300 samples in the thread
	// test. The plug-in must be initialised before compute() can create an MLVFilter description
	// by name.
	MTTest::setSurvey( 9, 9, 300 );
	ASSERT_EQ( InitCalmCalcPlugin(), nullptr );
    }
    void TearDown() override	{ MemSeisData::remove( "mem:MIn" ); }

    MTTest::Volume compute( const MTTest::Volume& vol, const Setting& st,
			    bool is2d=false, int nrthreads=1, int nrtrees=1 )
    {
	// Tests call compute() several times under the same identifier, so the earlier input goes
	// first.
	MemSeisData::remove( "mem:MIn" );
	MTTest::addVolume( "mem:MIn", vol, is2d );
	DescSet ds( is2d );
	const DescID inp = ds.getStoredID( "mem:MIn", 0, "In" );
	const DescID id = ds.createDesc( "MLVFilter", "MLV" );
	Desc* d = ds.getDesc( id );
	EXPECT_TRUE( d );
	// An ASSERT cannot be used in a function that returns a value, hence the EXPECT above and an
	// empty volume here.
	if ( !d ) return MTTest::Volume( 0, 0, 0 );
	d->setInput( 0, ds.getDesc(inp) );
	if ( st.udfsize_ )
	    d->getValParam( "size" )->setValue( mUdf(int) );
	else
	    d->getValParam( "size" )->setValue( st.size_ );
	d->getValParam( "sdevs" )->setValue( st.sdevs_ );
	d->getValParam( "output" )->setValue( sOutputs[st.output_] );
	RefMan<MemSeisData> res = MTTest::run( ds, id, nrthreads, nrtrees );
	if ( !res ) return MTTest::Volume( 0, 0, 0 );
	return MTTest::toVolume( *res, vol.ni_, vol.nc_, vol.nz_, is2d );
    }
};

} // namespace


TEST( CalmCalcPlugin, RecordAndType )
{
    const PluginInfo* pi = GetCalmCalcPluginInfo();
    ASSERT_TRUE( pi );
    EXPECT_STREQ( pi->dispname_,
		  "Mean of Least Variance Filter Attribute (Base)" );
    // Only the name and this text are passed in by the plug-in's source; the creator and version
    // checked below come from the mOrvPluginInfo macro.
    EXPECT_STREQ( pi->text_,
	"Mean of least variance structure preserving filter for OpendTect" );
    EXPECT_STREQ( pi->creator_, "Ostrel Phandry (Orvane)" );
    EXPECT_STREQ( pi->version_, "7.0.0" );
    EXPECT_EQ( GetCalmCalcPluginType(), 1 );
}


// The parameters are the cube size and whether the data is 2D.
class MLVFilterOracle : public MLVFilterTest,
	public ::testing::WithParamInterface<std::tuple<int,bool>>
{};

TEST_P( MLVFilterOracle, AllOutputsMatchTheBruteForceSearch )
{
    const auto [size, is2d] = GetParam();
    const int ni = is2d ? 1 : 9, nc = 9, nz = 40;
    MTTest::Volume vol( ni, nc, nz );
    // Gives each of the six cases its own seed, from 103 to 159.
    vol.fillRandom( 100 + size + (is2d ? 50 : 0) );
    // Undefined samples, and a missing trace that is replaced by the
    // centre trace like the traces beyond the edges.
    for ( int k=0; k<30; k++ )
	vol.v_[ (k*7919) % vol.v_.size() ] = NAN;
    // In 3D this is the trace beside the centre trace (4,4), so many windows reach it.
    vol.present_[ is2d ? 5 : 4*nc+5 ] = 0;
    // Must stay equal to the 1.5 written into the oracle's arguments below.
    const float sdevs = 1.5f;

    const std::string base = MTTest::tmpPath( "calm_in" );
    const std::string out = MTTest::tmpPath( "calm_out" );
    ASSERT_TRUE( MTTest::writeVolume(base,vol) );
    const std::string args = base + " " + std::to_string(ni) + " "
	+ std::to_string(nc) + " " + std::to_string(nz) + " "
	+ std::to_string(size) + " 1.5 " + (is2d ? "1 " : "0 ") + out;
    ASSERT_TRUE( MTTest::runOracle("calm_oracle.py",args) ) << args;
    const size_t nrvals = vol.v_.size();
    std::vector<float> ref;
    // The file holds four consecutive blocks of nrvals floats, one for each output.
    ASSERT_TRUE( MTTest::readFloats(out+".f32",4*nrvals,ref) );
    std::vector<unsigned char> close( nrvals );
    {
	std::ifstream strm( out+".u8", std::ios::binary );
	strm.read( (char*)close.data(), nrvals );
	ASSERT_TRUE( strm.good() );
    }
    const size_t nrclose = std::count( close.begin(), close.end(), 1 );
    // Samples flagged with 1 are left out of the comparison, so their number is capped at 5
    // percent: fewer than 162 of 3240 in 3D and fewer than 18 of 360 in 2D.
    EXPECT_LT( nrclose, nrvals/20 );

    for ( int output=0; output<4; output++ )
    {
	Setting st; st.size_ = size; st.sdevs_ = sdevs; st.output_ = output;
	const MTTest::Volume got = compute( vol, st, is2d );
	// A trace missing from the input must be missing from the result too, and no others.
	ASSERT_EQ( got.present_, vol.present_ );
	int nrbad = 0;
	for ( size_t idx=0; idx<nrvals; idx++ )
	{
	    // Z runs fastest in the volume, so idx/nz is the trace number.
	    if ( !vol.present_[idx/nz] || close[idx] ) continue;
	    const float r = ref[output*nrvals+idx];
	    const float g = got.v_[idx];
	    if ( std::isnan(r) )
		{ EXPECT_TRUE( std::isnan(g) ) << output << " " << idx; continue; }
	    // The tolerance is absolute near zero and relative for large values. For window numbers it
	    // stays far below 1, so a different window is a mismatch. At most five mismatches are
	    // printed for each output.
	    if ( std::fabs(g-r) > 1e-5f*(1+std::fabs(r)) && nrbad++ < 5 )
		ADD_FAILURE() << sOutputs[output] << " at " << idx << ": "
			      << g << " against " << r;
	}
    }
}

INSTANTIATE_TEST_SUITE_P( SizesIn3DAnd2D, MLVFilterOracle,
	::testing::Combine(::testing::Values(3,5,9),::testing::Bool()) );


TEST_F( MLVFilterTest, ConstantStopsAtTheFirstWindow )
{
    // Window 0 stays at the sample's own Z, so the top and bottom samples also see only 4.25. Its
    // variance is exactly 0, which ends the search there. For the trimmed mean the band shrinks to
    // the single value 4.25, which the inclusive limits still accept.
    const MTTest::Volume vol( 5, 5, 30, 4.25f );
    for ( int output=0; output<4; output++ )
    {
	Setting st; st.size_ = 5; st.output_ = output;
	const MTTest::Volume got = compute( vol, st );
	for ( size_t idx=0; idx<got.v_.size(); idx++ )
	    ASSERT_EQ( got.v_[idx], output==3 ? 0.f : 4.25f ) << output;
    }
}


TEST_F( MLVFilterTest, TieGoesToTheLowerWindowAndEmptyBandToTheMean )
{
    // value = di^2 + dc^2 around the centre trace (4,4): the planes
    // crossline 0 (window 9) and inline 0 (window 10) hold the same values
    // {1,1,1,0,0,0,1,1,1}, variance 0.25, the least of all thirteen.
    MTTest::Volume vol( 9, 9, 20 );
    for ( int i=0; i<9; i++ )
	for ( int c=0; c<9; c++ )
	    for ( int z=0; z<20; z++ )
		vol.at(i,c,z) = float( (i-4)*(i-4) + (c-4)*(c-4) );
    Setting st; st.output_ = 3;
    // Both planes add the same values in the same order, so their variances are equal to the last
    // bit and window 9 is kept.
    EXPECT_EQ( compute(vol,st).at(4,4,10), 9.f );
    st.output_ = 0;
    EXPECT_FLOAT_EQ( compute(vol,st).at(4,4,10), 2.f/3.f );
    st.output_ = 1;
    // Sorted, the values are three zeros and six ones, so the fifth of the nine is 1.
    EXPECT_EQ( compute(vol,st).at(4,4,10), 1.f );
    // sd = 0.5: the band 2/3 +- 0.25 holds none of the values.
    st.output_ = 2; st.sdevs_ = 0.5f;
    // The band runs from about 0.417 to 0.917, between the zeros and the ones, so the window's
    // mean is returned.
    EXPECT_FLOAT_EQ( compute(vol,st).at(4,4,10), 2.f/3.f );
    // With 3 sd the band holds them all.
    st.sdevs_ = 3.f;
    EXPECT_FLOAT_EQ( compute(vol,st).at(4,4,10), 2.f/3.f );
}


TEST_F( MLVFilterTest, WindowWithOneDefinedValueWins )
{
    // Window 1 (normal (0,1,-1): crossline offset = Z offset) loses every
    // point but the centre: variance 0, so it wins over window 0.
    MTTest::Volume vol( 5, 5, 20 );
    vol.fillRandom( 9 );
    for ( int i=1; i<=3; i++ )
	for ( int dc=-1; dc<=1; dc++ )
	    if ( i != 2 || dc != 0 )
		vol.at( i, 2+dc, 10+dc ) = NAN;
    Setting st; st.output_ = 3;
    // The random values give window 0 a variance well above zero, so the search goes on to window
    // 1 and stops there.
    EXPECT_EQ( compute(vol,st).at(2,2,10), 1.f );
    for ( int output=0; output<3; output++ )
    {
	st.output_ = output;
	// Exact equality holds because a single value is returned without any rounding.
	EXPECT_EQ( compute(vol,st).at(2,2,10), vol.at(2,2,10) ) << output;
    }
}


TEST_F( MLVFilterTest, EvenMedianOfManyValues )
{
    // Size 9, plane Z = 0 (window 0): 34 of its 81 values defined, all
    // close together; everything off the plane varies wildly.
    MTTest::Volume vol( 9, 9, 30 );
    vol.fillRandom( 21, -100.f, 100.f );
    std::vector<float> defined;
    int k = 0;
    for ( int i=0; i<9; i++ )
	for ( int c=0; c<9; c++, k++ )
	{
	    // 37 and 81 have no common factor, so k*37 % 81 takes each value from 0 to 80 once and
	    // exactly 34 of them pass. The centre, k = 40, gives 22 and is therefore defined.
	    if ( (k*37) % 81 < 34 )
	    {
		// Values lie between 0 and 0.096, against a range of -100 to 100 off the plane, so window
		// 0 has by far the least variance.
		vol.at(i,c,15) = 0.001f * float( (k*53) % 97 );
		defined.push_back( vol.at(i,c,15) );
	    }
	    else
		vol.at(i,c,15) = NAN;
	}
    ASSERT_EQ( defined.size(), 34u );
    ASSERT_FALSE( std::isnan(vol.at(4,4,15)) );
    std::sort( defined.begin(), defined.end() );
    Setting st; st.size_ = 9; st.output_ = 3;
    EXPECT_EQ( compute(vol,st).at(4,4,15), 0.f );
    st.output_ = 1;
    // With 34 values the two middle ones are at sorted positions 16 and 17.
    EXPECT_FLOAT_EQ( compute(vol,st).at(4,4,15),
		     (defined[16]+defined[17]) / 2.f );
}


TEST_F( MLVFilterTest, EvenAndUndefinedSizes )
{
    MTTest::Volume vol( 7, 7, 40 );
    vol.fillRandom( 4 );
    Setting st; st.output_ = 1;
    st.size_ = 5;
    const MTTest::Volume five = compute( vol, st );
    st.size_ = 4;
    // Size 4 is raised to 5, so the results must agree bit for bit.
    EXPECT_TRUE( MTTest::sameBits(compute(vol,st),five) );
    st.size_ = 3;
    const MTTest::Volume three = compute( vol, st );
    st.udfsize_ = true;
    // An undefined size falls back to the default of 3.
    EXPECT_TRUE( MTTest::sameBits(compute(vol,st),three) );
    // Shows that size matters for this input; otherwise the two checks above would prove nothing.
    EXPECT_FALSE( MTTest::sameBits(three,five) );
}


TEST_F( MLVFilterTest, ThreadsGiveTheSameBits )
{
    MTTest::Volume vol( 6, 6, 300 );
    vol.fillRandom( 31 );
    vol.at( 2, 2, 100 ) = NAN;
    for ( int output=0; output<4; output++ )
    {
	Setting st; st.size_ = 5; st.output_ = output; st.sdevs_ = 1;
	const MTTest::Volume one = compute( vol, st );
	// Each sample starts from reset statistics, so the places where a trace is split between
	// threads cannot affect the result. This run shares one provider tree; the next uses several.
	EXPECT_TRUE( MTTest::sameBits(one,compute(vol,st,false,8,1)) );
	EXPECT_TRUE( MTTest::sameBits(one,compute(vol,st,false,8,0)) );
    }
}
