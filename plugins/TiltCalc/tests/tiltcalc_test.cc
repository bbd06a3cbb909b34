// TiltCalc against the eigen-decomposition of the crossplot moments in
// tests/oracles (numpy), closed forms for proportional and degenerate
// intercept/gradient pairs, and the edge, 2D and threading behaviour.

#include "mttestutil.h"
#include "errmsg.h"
#include "plugininfo.h"

extern "C" const char* InitTiltCalcPlugin();
extern "C" const PluginInfo* GetTiltCalcPluginInfo();
extern "C" int GetTiltCalcPluginType();

using namespace Attrib;

namespace
{
const int cNrOutputs = 6;

// One choice of step-out and gates, given twice: in ms for the plug-in and as half lengths for the
// reference. Nothing derives one from the other, so a changed gate needs a changed hb_ or he_:
// -200..200 ms at 4 ms is 101 samples, hence 50.
struct Setting
{
    BinID		stepout_ = BinID(1,1);
    Interval<float>	gatebg_ = Interval<float>(-200,200);
    Interval<float>	gate_ = Interval<float>(-20,20);
    // When set, makeDesc leaves the parameters alone and the defaults registered by initClass are
    // tested; stepout_, hb_ and he_ must then describe those defaults.
    bool		defaults_ = false;
    // Half lengths in samples at 4 ms, for the reference.
    int			hb_ = 50, he_ = 5;
};

using Outputs = std::vector<MTTest::Volume>;

class TiltCalcTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	MTTest::setSurvey( 9, 9, 300 );
	// Registers the attribute, so it has to come before the first createDesc( "TiltCalc" ).
	ASSERT_EQ( InitTiltCalcPlugin(), nullptr );
    }
    void TearDown() override
    {
	MemSeisData::remove( "mem:TI" );
	MemSeisData::remove( "mem:TG" );
    }

    // Returns null if the attribute is unknown to the factory. The input order is that of
    // initClass: 0 is the intercept, 1 the gradient.
    Desc* makeDesc( DescSet& ds, DescID& id, const Setting& st )
    {
	const DescID iid = ds.getStoredID( "mem:TI", 0, "Intercept" );
	const DescID gid = ds.getStoredID( "mem:TG", 0, "Gradient" );
	id = ds.createDesc( "TiltCalc", "Tilt" );
	Desc* d = ds.getDesc( id );
	if ( !d ) return nullptr;
	d->setInput( 0, ds.getDesc(iid) );
	d->setInput( 1, ds.getDesc(gid) );
	if ( !st.defaults_ )
	{
	    // The casts are unchecked and rely on initClass registering a BinIDParam for the step-out
	    // and a ZGateParam for both gates under these keys.
	    static_cast<BinIDParam*>( d->getValParam("stepout") )
						->setValue( st.stepout_ );
	    static_cast<ZGateParam*>( d->getValParam("gateBG") )
						->setValue( st.gatebg_ );
	    static_cast<ZGateParam*>( d->getValParam("gate") )
						->setValue( st.gate_ );
	}
	return d;
    }

    // All six outputs, each computed on its own.
    Outputs compute( const MTTest::Volume& I, const MTTest::Volume& G,
		     const Setting& st, bool is2d=false, int nrthreads=1,
		     int nrtrees=1 )
    {
	// A test may call compute several times, so the volumes of the previous call are dropped
	// before new ones go in under the same names.
	TearDown();
	MTTest::addVolume( "mem:TI", I, is2d );
	MTTest::addVolume( "mem:TG", G, is2d );
	Outputs res;
	for ( int out=0; out<cNrOutputs; out++ )
	{
	    // A fresh description set per output means that Product, for example, has to switch on the
	    // background, event and strength parts of computeData by itself.
	    DescSet ds( is2d );
	    DescID id;
	    Desc* d = makeDesc( ds, id, st );
	    EXPECT_TRUE( d );
	    // A failure gives a list shorter than cNrOutputs; callers check the size before they index
	    // it.
	    if ( !d ) return res;
	    d->selectOutput( out );
	    RefMan<MemSeisData> md = MTTest::run( ds, id, nrthreads, nrtrees );
	    if ( !md ) return res;
	    res.push_back( MTTest::toVolume(*md,I.ni_,I.nc_,I.nz_,is2d) );
	}
	return res;
    }
};


// Writes both volumes to files, runs the Python reference on them and reads the six outputs back.
// An empty result means failure, already reported.
Outputs oracle( const MTTest::Volume& I, const MTTest::Volume& G,
		const Setting& st, bool is2d )
{
    const std::string ib = MTTest::tmpPath( "tilt_i" );
    const std::string gb = MTTest::tmpPath( "tilt_g" );
    const std::string out = MTTest::tmpPath( "tilt_out.f32" );
    Outputs res;
    if ( !MTTest::writeVolume(ib,I) || !MTTest::writeVolume(gb,G) )
	{ ADD_FAILURE() << "cannot write the inputs"; return res; }
    // On a line the inline step-out goes in as 0, because the TiltCalc constructor also forces it
    // to 0 for 2D.
    const std::string args = ib + " " + gb + " " + std::to_string(I.ni_)
	+ " " + std::to_string(I.nc_) + " " + std::to_string(I.nz_) + " "
	+ std::to_string(is2d ? 0 : st.stepout_.inl()) + " "
	+ std::to_string(st.stepout_.crl()) + " " + std::to_string(st.hb_)
	+ " " + std::to_string(st.he_) + " " + out;
    if ( !MTTest::runOracle("tilt_oracle.py",args) )
	{ ADD_FAILURE() << "tilt_oracle.py failed: " << args; return res; }
    const size_t nr = I.v_.size();
    std::vector<float> vals;
    if ( !MTTest::readFloats(out,cNrOutputs*nr,vals) )
	{ ADD_FAILURE() << "no reference output"; return res; }
    for ( int o=0; o<cNrOutputs; o++ )
    {
	// The reference file holds the outputs one after the other, nr values each: output 2 of a 7 x
	// 7 x 150 volume starts at value 14700.
	res.emplace_back( I.ni_, I.nc_, I.nz_ );
	res.back().present_ = I.present_;
	std::copy( vals.begin()+o*nr, vals.begin()+(o+1)*nr,
		   res.back().v_.begin() );
    }
    return res;
}


void expectMatch( const Outputs& got, const Outputs& ref, const char* what )
{
    ASSERT_EQ( got.size(), size_t(cNrOutputs) ) << what;
    ASSERT_EQ( ref.size(), size_t(cNrOutputs) ) << what;
    // Angles in degrees, strengths and products of unit-size values.
    const double tol[] = { 2e-3, 2e-3, 4e-3, 2e-5, 2e-3, 2e-5 };
    for ( int o=0; o<cNrOutputs; o++ )
    {
	ASSERT_EQ( got[o].present_, ref[o].present_ ) << what << " " << o;
	int nrbad = 0;
	const size_t nz = got[o].nz_;
	for ( size_t idx=0; idx<got[o].v_.size(); idx++ )
	{
	    // Samples of a trace are contiguous, so idx/nz is the trace number: with nz = 150, index
	    // 3467 lies in trace 23. Absent traces are not compared.
	    if ( !ref[o].present_[idx/nz] ) continue;
	    const float g = got[o].v_[idx], r = ref[o].v_[idx];
	    if ( std::isnan(r) )
	    {
		EXPECT_TRUE( std::isnan(g) ) << what << " " << o << " " << idx;
		continue;
	    }
	    // The allowed error is absolute near zero and relative for large values: an angle of 45
	    // with 2e-3 may be off by 0.092. The negated comparison also fails when g is NaN, and the
	    // counter stops the messages after five per output.
	    if ( !(std::fabs(g-r) <= tol[o]*(1+std::fabs(r))) && nrbad++ < 5 )
		ADD_FAILURE() << what << " output " << o << " at " << idx
			      << ": " << g << " against " << r;
	}
    }
}


// Random pair with undefined samples at different places in the two volumes, so that some samples
// have just one of the two values.
void makePair( MTTest::Volume& I, MTTest::Volume& G, unsigned seed )
{
    I.fillRandom( seed );
    G.fillRandom( seed+1 );
    for ( int k=0; k<20; k++ )
    {
	// The modulo keeps the index inside a volume of any size: with 7350 samples, k = 2 gives 12014
	// - 7350 = 4664.
	I.v_[ (k*6007) % I.v_.size() ] = NAN;
	G.v_[ (k*4001+3) % G.v_.size() ] = NAN;
    }
}

} // namespace


TEST( TiltCalcPlugin, RecordAndType )
{
    const PluginInfo* pi = GetTiltCalcPluginInfo();
    ASSERT_TRUE( pi );
    EXPECT_STREQ( pi->dispname_, "AVO Polarization Attributes (Base)" );
    EXPECT_STREQ( pi->text_, "AVO Polarization attributes for OpendTect" );
    EXPECT_EQ( GetTiltCalcPluginType(), 1 );
}


class TiltCalcOracle : public TiltCalcTest,
		       public ::testing::WithParamInterface<Setting>
{};

TEST_P( TiltCalcOracle, MatchesTheEigenDecomposition )
{
    const Setting st = GetParam();
    MTTest::Volume I( 7, 7, 150 ), G( 7, 7, 150 );
    makePair( I, G, 17 );
    // A missing trace is replaced by the centre trace, as beyond the edges.
    I.present_[3*7+2] = G.present_[3*7+2] = 0;
    // Index 3*7+2 is inline 3, crossline 2. It is absent in both inputs, as the oracle takes its
    // presence flags from the intercept alone.
    expectMatch( compute(I,G,st), oracle(I,G,st,false), "3D" );
}

TEST_P( TiltCalcOracle, LineUsesCrosslineNeighboursOnly )
{
    // The same settings run on a line of nine traces. Those with an inline step-out, such as
    // (2,1), show that it is ignored in 2D.
    const Setting st = GetParam();
    MTTest::Volume I( 1, 9, 150 ), G( 1, 9, 150 );
    makePair( I, G, 23 );
    expectMatch( compute(I,G,st,true), oracle(I,G,st,true), "2D" );
}

static Setting makeSetting( BinID so, Interval<float> bg, Interval<float> ev,
			    int hb, int he, bool defaults=false )
{
    Setting st;
    st.stepout_ = so; st.gatebg_ = bg; st.gate_ = ev;
    st.hb_ = hb; st.he_ = he; st.defaults_ = defaults;
    return st;
}

INSTANTIATE_TEST_SUITE_P( Gates, TiltCalcOracle, ::testing::Values(
    // The defaults: -200..200 ms at 4 ms is 101 samples, -20..20 ms 11.
    makeSetting( BinID(1,1), Interval<float>(-200,200),
		 Interval<float>(-20,20), 50, 5, true ),
    makeSetting( BinID(2,1), Interval<float>(-40,40),
		 Interval<float>(-12,12), 10, 3 ),
    // Asymmetric background gate: 21 samples, centred.
    makeSetting( BinID(1,2), Interval<float>(-20,60),
		 Interval<float>(-8,12), 10, 2 ),
    // Event gate wider than the background gate.
    makeSetting( BinID(1,1), Interval<float>(-8,8),
		 Interval<float>(-40,40), 2, 10 ) ) );


struct ClosedCase
{
    const char*	name_;
    float	slope_;		// G = slope I; I = 0 with gonly_
    bool	gonly_;
    bool	zeros_;
    float	angle_;
};

class TiltCalcClosed : public TiltCalcTest,
		       public ::testing::WithParamInterface<ClosedCase>
{};

TEST_P( TiltCalcClosed, AnglesOfProportionalAndDegeneratePairs )
{
    const ClosedCase cc = GetParam();
    MTTest::Volume I( 3, 3, 80 ), G( 3, 3, 80 );
    I.fillRandom( 3, 0.2f, 1.f );
    for ( size_t idx=0; idx<I.v_.size(); idx++ )
    {
	// Flipping the sign of every third intercept must not matter, since the angle depends on
	// squares and products, which keep the ratio of the pair.
	if ( idx % 3 == 0 ) I.v_[idx] = -I.v_[idx];
	G.v_[idx] = cc.slope_ * I.v_[idx];
	if ( cc.gonly_ ) { G.v_[idx] = I.v_[idx]; I.v_[idx] = 0; }
	if ( cc.zeros_ ) I.v_[idx] = G.v_[idx] = 0;
    }
    Setting st;
    st.gatebg_ = Interval<float>( -40, 40 );
    st.gate_ = Interval<float>( -12, 12 );
    const Outputs got = compute( I, G, st );
    ASSERT_EQ( got.size(), size_t(cNrOutputs) );
    for ( int z=0; z<80; z++ )
    {
	if ( cc.zeros_ )
	{
	    // Without energy the angles and the contrast are undefined, and the difference and product
	    // inherit that.
	    for ( int o : {0,1,2,4,5} )
		ASSERT_TRUE( std::isnan(got[o].at(1,1,z)) ) << o << " " << z;
	    // Strength is a sum of two amplitudes without a division, so it stays defined and is zero.
	    ASSERT_EQ( got[3].at(1,1,z), 0.f );
	    continue;
	}
	// The loop runs over all 80 samples, so the windows that reach past the top and bottom of the
	// trace are checked too.
	ASSERT_NEAR( got[0].at(1,1,z), cc.angle_, 1e-4 ) << z;
	ASSERT_NEAR( got[1].at(1,1,z), cc.angle_, 1e-4 ) << z;
	ASSERT_NEAR( got[2].at(1,1,z), 0.f, 1e-4 ) << z;
	ASSERT_NEAR( got[5].at(1,1,z), 1.f, 1e-6 ) << z;
    }
}

// The name of each case becomes part of the test name through the lambda, so the names must be
// unique.
INSTANTIATE_TEST_SUITE_P( Pairs, TiltCalcClosed, ::testing::Values(
    ClosedCase{ "twice", 2.f, false, false, float(std::atan(2.)*180/M_PI) },
    ClosedCase{ "minus", -1.f, false, false, -45.f },
    ClosedCase{ "half", 0.5f, false, false, float(std::atan(.5)*180/M_PI) },
    ClosedCase{ "intercept_only", 0.f, false, false, 0.f },
    ClosedCase{ "gradient_only", 0.f, true, false, 90.f },
    ClosedCase{ "zeros", 0.f, false, true, 0.f } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


TEST_F( TiltCalcTest, StrengthTakesTheFirstExtremeOfTheWindow )
{
    // A centre trace with equal maxima at rows 38 and 41 (window of 7
    // around 40): the first one counts, with its own gradient.
    MTTest::Volume I( 3, 3, 80 ), G( 3, 3, 80 );
    // All nine traces are filled alike; strength reads just the centre trace.
    for ( int i=0; i<3; i++ )
	for ( int c=0; c<3; c++ )
	{
	    I.at(i,c,38) = 2; G.at(i,c,38) = 1;
	    I.at(i,c,41) = 2; G.at(i,c,41) = 5;
	    I.at(i,c,39) = -1; G.at(i,c,39) = 0;
	    I.at(i,c,42) = -1; G.at(i,c,42) = 3;
	}
    Setting st;
    st.gatebg_ = Interval<float>( -40, 40 );
    st.gate_ = Interval<float>( -12, 12 );
    const Outputs got = compute( I, G, st );
    ASSERT_EQ( got.size(), size_t(cNrOutputs) );
    // Row 38 gives sqrt(2*2+1*1) and row 39 gives sqrt(1*1+0). Had the later rows 41 and 42 won,
    // the result would be sqrt(29) + sqrt(10).
    EXPECT_FLOAT_EQ( got[3].at(1,1,40), float(std::sqrt(5.)+1.) );
    // Product = difference x strength.
    EXPECT_NEAR( got[4].at(1,1,40), got[2].at(1,1,40)*got[3].at(1,1,40),
		 1e-4 );
}


TEST_F( TiltCalcTest, MismatchedStepsAreRefusedAndLoggedOnce )
{
    MTTest::Volume I( 5, 5, 60 );
    I.fillRandom( 1 );
    MTTest::addVolume( "mem:TI", I );
    // The gradient has a crossline step of 2 against 1 for the intercept, which getInputData must
    // refuse.
    MemSeisData* gmd = new MemSeisData(
	TrcKeySampling(BinID(1,1),BinID(5,5),BinID(1,2)),
	MTTest::zSampling(60) );
    gmd->setAll( 1.f );
    MemSeisData::add( "mem:TG", gmd );

    OD::LogRecorder log;
    DescSet ds( false );
    DescID id;
    Setting st;
    ASSERT_TRUE( makeDesc(ds,id,st) );
    Threads::setNrThreads( 1 );
    Engine eng( ds, id );
    eng.setNrThreads( 1 );
    // The flag that limits the message to one line is a member of the provider, so the count below
    // is made with a single provider tree.
    eng.setNrProviderTrees( 1 );
    eng.setOutput( new MemOutputSink("mem:MTOut") );
    eng.execute();
    // The refusal is repeated at each position although it is logged once.
    EXPECT_EQ( eng.nrFailedPositions(), eng.totalNr() );
    int nrlines = 0;
    for ( const std::string& e : log.errors() )
	if ( e.find("mismatch in stepout step") != std::string::npos )
	    nrlines++;
    EXPECT_EQ( nrlines, 1 );
    // TearDown removes the two inputs but not this output.
    MemSeisData::remove( "mem:MTOut" );
    Threads::setNrThreads( 0 );
}


TEST_F( TiltCalcTest, ThreadsGiveTheSameBits )
{
    MTTest::Volume I( 6, 6, 300 ), G( 6, 6, 300 );
    makePair( I, G, 41 );
    // The event gate reaches beyond the background gate: chunks must not
    // cut either window.
    Setting st;
    st.gatebg_ = Interval<float>( -8, 8 );
    st.gate_ = Interval<float>( -60, 60 );
    // Half lengths are 2 for the background and 15 for the event, so the margin must follow the
    // event gate here.
    const Outputs one = compute( I, G, st );
    const Outputs chunked = compute( I, G, st, false, 8, 1 );
    const Outputs trees = compute( I, G, st, false, 8, 0 );
    ASSERT_EQ( one.size(), size_t(cNrOutputs) );
    ASSERT_EQ( chunked.size(), one.size() );
    ASSERT_EQ( trees.size(), one.size() );
    for ( int o=0; o<cNrOutputs; o++ )
    {
	// Equality is bit for bit, which holds as long as windowSum adds the same samples in the same
	// order wherever a chunk starts.
	EXPECT_TRUE( MTTest::sameBits(one[o],chunked[o]) ) << o;
	EXPECT_TRUE( MTTest::sameBits(one[o],trees[o]) ) << o;
    }
}
