// The local time-frequency attribute through the attribute engine, on
// in-memory volumes: the plug-in record, the description, the output rule
// in time and depth surveys, margins, tones, a chirp and a Ricker wavelet,
// and the degenerate settings.

#include "ltfattrib.h"
#include "spectraltestutil.h"

#include "plugininfo.h"

#include <gtest/gtest.h>
#include <cmath>

extern "C" const char* InitLocusCalcPlugin();
extern "C" const PluginInfo* GetLocusCalcPluginInfo();
extern "C" int GetLocusCalcPluginType();

using namespace Attrib;
using namespace SpectralTest;

namespace
{

// Registration happens once per suite, and suites derived from this one, such as LTFOutputRule,
// inherit it. The survey is set up before the init function runs.
class LTFTest : public AttribFixture
{
protected:
    static void SetUpTestSuite()
    {
	AttrTest::setTestSurvey();
	ASSERT_EQ( InitLocusCalcPlugin(), nullptr );
    }
};

// Spelled out rather than taken from attribName(), so a change of the registered name makes the
// tests fail.
const char* sLTF = "LTFAttrib";

} // namespace


// A plain TEST without the fixture, so it sets up the survey itself. Calling the init function
// twice shows that registering again neither fails nor loses the description.
TEST( LocusCalcPlugin, RecordTypeAndInit )
{
    const PluginInfo* pi = GetLocusCalcPluginInfo();
    ASSERT_TRUE( pi );
    EXPECT_EQ( pi, GetLocusCalcPluginInfo() );
    EXPECT_STREQ( pi->dispname_, "Local seismic attributes (Base)" );
    EXPECT_STREQ( pi->productname_, "OrvPlugins" );
    EXPECT_STREQ( pi->creator_, "Ostrel Phandry (Orvane)" );
    EXPECT_STREQ( pi->version_, "7.0.0" );
    EXPECT_STREQ( pi->text_, "Various local seismic attributes as per "
			     "Madagascar but without the dependencies" );
    EXPECT_STREQ( pi->url_, "" );
    EXPECT_EQ( pi->spare_, 0 );
    EXPECT_EQ( GetLocusCalcPluginType(), 1 );

    AttrTest::setTestSurvey();
    EXPECT_EQ( InitLocusCalcPlugin(), nullptr );
    EXPECT_EQ( InitLocusCalcPlugin(), nullptr );
    EXPECT_TRUE( PF().hasDesc(sLTF) );
}


TEST_F( LTFTest, DescriptionAndDefaults )
{
    RefMan<Desc> desc = PF().createDescCopy( sLTF );
    ASSERT_TRUE( desc );
    const ValParam* gate = desc->getValParam( "gate" );
    ASSERT_TRUE( gate );
    EXPECT_EQ( gate->getDefaultGateValue(), Interval<float>(-20.f,20.f) );
    EXPECT_EQ( gate->getFValue(0), -20.f );
    EXPECT_EQ( gate->getFValue(1), 20.f );
    const ZGateParam* zgate = dynamic_cast<const ZGateParam*>( gate );
    ASSERT_TRUE( zgate );
    EXPECT_EQ( zgate->startLimits().start, -10000.f );
    EXPECT_EQ( zgate->stopLimits().stop, 10000.f );
    ASSERT_TRUE( desc->getValParam("step") );
    EXPECT_EQ( desc->getValParam("step")->getFValue(), 5.f );
    EXPECT_FALSE( desc->getValParam("step")->isRequired() );
    ASSERT_TRUE( desc->getValParam("niter") );
    EXPECT_EQ( desc->getValParam("niter")->getIntValue(), 100 );
    ASSERT_EQ( desc->nrInputs(), 1 );
    EXPECT_STREQ( desc->inputSpec(0).getDesc(), "Input Volume" );
    EXPECT_TRUE( desc->inputSpec(0).isEnabled() );
    EXPECT_EQ( desc->nrOutputs(), 24 );	// 0.5/0.004 is 124.99999 in float
    EXPECT_EQ( desc->dataType(0), 7 );
    EXPECT_EQ( desc->locality(), Desc::PossiblyMultiTrace );

    const DescID inp = volume( "mem:LTFDesc", []( int, int, int z )
			       { return tone(30.,z); } );
    Provider* prov = provider( attrib(sLTF,inp,{}) );
    ASSERT_TRUE( prov );
    EXPECT_FALSE( prov->allowParallelComputation() );
    prov->unRef();
}


// Survey Z step and steps against the number of outputs and their names.
namespace
{
// One survey with a step parameter and what must follow from it. first_ and last_ are compared
// only when nrout_ is above 0; defgate_ is in the units of the gate parameter, milliseconds in a
// time survey.
struct RuleCase
{
    ZDomain::Def::Kind	kind_;
    float		zstep_;
    const char*		step_;
    int			nrout_;
    const char*		first_;
    const char*		last_;
    Interval<float>	defgate_;
};

void PrintTo( const RuleCase& rc, std::ostream* os )
{ *os << "zstep " << rc.zstep_ << " step " << rc.step_; }

// LTFTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class LTFOutputRule : public LTFTest,
		      public ::testing::WithParamInterface<RuleCase> {};
}

TEST_P( LTFOutputRule, CountNamesAndDefaultGate )
{
    const RuleCase& rc = GetParam();
    // Must precede the description: the number of outputs and the default gate follow from the
    // survey's Z step.
    setSurvey( rc.kind_, rc.zstep_ );
    const StepInterval<float> zs( 0.f, 100*rc.zstep_, rc.zstep_ );
    const DescID inp = volume( "mem:LTFRule", []( int, int, int )
			       { return 0.f; }, zs );
    const DescID id = attrib( sLTF, inp, {{"step",rc.step_}} );
    Desc* desc = ds_.getDesc( id );
    ASSERT_TRUE( desc );
    EXPECT_EQ( desc->nrOutputs(), rc.nrout_ );
    const BufferStringSet nms = compNames( id );
    ASSERT_EQ( nms.size(), rc.nrout_ );
    if ( rc.nrout_ > 0 )
    {
	EXPECT_STREQ( nms.get(0).buf(), rc.first_ );
	EXPECT_STREQ( nms.get(nms.size()-1).buf(), rc.last_ );
    }

    // A copy made after the survey change, so its default gate must reflect rc.zstep_ and not the
    // step in force at registration.
    RefMan<Desc> fresh = PF().createDescCopy( sLTF );
    ASSERT_TRUE( fresh );
    const Interval<float> gate = fresh->getValParam("gate")
					->getDefaultGateValue();
    EXPECT_FLOAT_EQ( gate.start, rc.defgate_.start );
    EXPECT_FLOAT_EQ( gate.stop, rc.defgate_.stop );
}

// The count is the Nyquist limit over the step, rounded down: at 0.0005 s, 1000/240 gives 4
// outputs up to 960 Hz. At 0.004 s float puts the limit just under 125 Hz, so step 5 gives 24 and
// not 25, while the depth steps are powers of two and reach the limit exactly: 0.25/0.015625 = 16.
// A step of 300 lies above the limit and leaves no output. Each default gate spans five Z steps to
// either side.
INSTANTIATE_TEST_SUITE_P( Surveys, LTFOutputRule, ::testing::Values(
    RuleCase{ ZDomain::Def::Time, 0.004f, "5", 24,
	      "frequency = 5 Hz", "frequency = 120 Hz", {-20.f,20.f} },
    RuleCase{ ZDomain::Def::Time, 0.002f, "5", 49,
	      "frequency = 5 Hz", "frequency = 245 Hz", {-10.f,10.f} },
    RuleCase{ ZDomain::Def::Time, 0.004f, "1", 124,
	      "frequency = 1 Hz", "frequency = 124 Hz", {-20.f,20.f} },
    // No endless name loop: the count comes from the default step, and the
    // names tell the step the attribute really uses.
    RuleCase{ ZDomain::Def::Time, 0.004f, "0", 24,
	      "frequency = 0 Hz", "frequency = 0 Hz", {-20.f,20.f} },
    RuleCase{ ZDomain::Def::Time, 0.004f, "udf", 24,
	      "frequency = 5 Hz", "frequency = 120 Hz", {-20.f,20.f} },
    RuleCase{ ZDomain::Def::Time, 0.004f, "300", 0, "", "", {-20.f,20.f} },
    // Half a millisecond: the default gate is not rounded down to nothing.
    RuleCase{ ZDomain::Def::Time, 0.0005f, "240", 4,
	      "frequency = 240 Hz", "frequency = 960 Hz", {-2.5f,2.5f} },
    RuleCase{ ZDomain::Def::DepthMeter, 2.f, "0.015625", 16,
	      "frequency = 0.015625 cycles/m", "frequency = 0.25 cycles/m",
	      {-10.f,10.f} },
    RuleCase{ ZDomain::Def::DepthFeet, 8.f, "0.00390625", 16,
	      "frequency = 0.00390625 cycles/ft",
	      "frequency = 0.0625 cycles/ft", {-40.f,40.f} } ) );


// Expected values for a 4 ms step. Gate -8,0 is 8 ms wide: the margin runs from (-8-4)/4-1 = -4 to
// (0+4)/4+1 = 2, the radius is 8/(2*4) = 1 and the centre -4/4 = -1. The reversed gate 20,-20 must
// come out like -20,20.
TEST_F( LTFTest, MarginsRadiusAndCentre )
{
    const DescID inp = volume( "mem:LTFMargin", []( int, int, int )
			       { return 0.f; } );
    struct Case { const char* gate; Interval<int> margin; int rect, centre; };
    for ( const Case& cs : { Case{"-20,20",{-11,11},5,0},
			     Case{"0,40",{-6,16},5,5},
			     Case{"20,-20",{-11,11},5,0},
			     Case{"0,0",{-1,1},0,0},
			     Case{"-8,0",{-4,2},1,-1} } )
    {
	SCOPED_TRACE( cs.gate );
	Provider* prov = provider( attrib(sLTF,inp,{{"gate",cs.gate}}) );
	ASSERT_TRUE( prov );
	const LTFAttrib* ltf = dynamic_cast<const LTFAttrib*>( prov );
	ASSERT_TRUE( ltf );
	EXPECT_EQ( ltf->sampleMargin(), cs.margin );
	EXPECT_EQ( *ltf->desZSampMargin(0,3), cs.margin );
	EXPECT_EQ( ltf->smoothingRadius(), cs.rect );
	EXPECT_EQ( ltf->gateCentre(), cs.centre );
	prov->unRef();
    }
}


// The smoothing radius is half the gate: a low tone needs a gate that holds
// a period of it.
TEST_F( LTFTest, SingleToneAmplitudeAtItsFrequency )
{
    struct Case { double hz; const char* gate; };
    for ( const Case& cs : { Case{15.,"-60,60"}, Case{30.,"-20,20"},
			     Case{55.,"-20,20"}, Case{100.,"-20,20"} } )
    {
	SCOPED_TRACE( cs.hz );
	const double amp = 2.;
	const double hz = cs.hz;
	const DescID inp = volume( "mem:LTFTone", [=]( int, int, int z )
				   { return tone(hz,z,amp,0.3); } );
	const Outputs out = compute( attrib(sLTF,inp,{{"gate",cs.gate}}) );
	ASSERT_EQ( out.size(), 24u );
	// Output i holds (i+1)*5 Hz with the default step, so 30 Hz belongs to index 5.
	const int expected = int( hz/5. ) - 1;
	for ( int s=40; s<211; s+=10 )
	{
	    EXPECT_EQ( strongestOutput(out,s), expected ) << "sample " << s;
	    EXPECT_NEAR( out[expected][s], amp, 0.1*amp ) << "sample " << s;
	}
	// The next case stores another tone under the same name, so this one is dropped first.
	MemSeisData::remove( "mem:LTFTone" );
    }
}


// Index 3 is 20 Hz and index 11 is 60 Hz. The weaker tone is not the overall maximum, so it is
// recognised as a local peak against 50 and 70 Hz (indices 9 and 13); 20 Hz is held against 10 and
// 30 Hz the same way.
TEST_F( LTFTest, TwoTonesBothFound )
{
    const DescID inp = volume( "mem:LTFTwo", []( int, int, int z )
	{ return tone(20.,z,1.) + tone(60.,z,0.5,1.); } );
    const Outputs out = compute( attrib(sLTF,inp,{}) );
    ASSERT_EQ( out.size(), 24u );
    for ( int s=40; s<211; s+=10 )
    {
	EXPECT_EQ( strongestOutput(out,s), 3 );
	EXPECT_NEAR( out[3][s], 1.f, 0.15f );
	EXPECT_NEAR( out[11][s], 0.5f, 0.1f );
	EXPECT_GT( out[11][s], out[9][s] );
	EXPECT_GT( out[11][s], out[13][s] );
	EXPECT_GT( out[3][s], out[1][s] );
	EXPECT_GT( out[3][s], out[5][s] );
    }
}


// 10 Hz at 0.1 s rising by 80 Hz/s: the strongest output follows.
TEST_F( LTFTest, ChirpFollowed )
{
    const DescID inp = volume( "mem:LTFChirp", []( int, int, int z )
			       { return chirp(10.,80.,0.1,z); } );
    const Outputs out = compute( attrib(sLTF,inp,{}) );
    ASSERT_EQ( out.size(), 24u );
    for ( int s=30; s<221; s+=10 )
    {
	// Sample s lies at 0.1 + 0.004*s seconds, so the chirp's start time cancels out. At s = 100
	// the frequency is 10 + 32 = 42 Hz, nearest to 40 Hz, index 7; one output, or 5 Hz, of slack
	// is allowed.
	const double f = 10. + 80.*0.004*s;
	const int expected = int( std::lround(f/5.) ) - 1;
	EXPECT_NEAR( strongestOutput(out,s), expected, 1 ) << "sample " << s;
    }
}


TEST_F( LTFTest, RickerPeakFrequency )
{
    const DescID inp = volume( "mem:LTFRicker", []( int, int, int z )
			       { return ricker(25.,0.6,z); } );
    const Outputs out = compute( attrib(sLTF,inp,{}) );
    ASSERT_EQ( out.size(), 24u );
    // The traces start at 0.1 s, hence (0.6-0.1)/0.004 = 125. Sample 20, used for the quiet part,
    // is at 0.18 s, 0.42 s before the wavelet.
    const int centre = 125;	// 0.6 s
    EXPECT_NEAR( strongestOutput(out,centre), 4, 1 );	// 25 Hz
    // Far from the wavelet there is little.
    EXPECT_LT( out[4][20], 0.1f*out[4][centre] );
}


// The value at a sample is the amplitude at the gate centre.
TEST_F( LTFTest, AsymmetricGateShiftsTheResult )
{
    const DescID inp = volume( "mem:LTFShift", []( int, int, int z )
			       { return chirp(10.,80.,0.1,z); } );
    const Outputs centred = compute( attrib(sLTF,inp,{{"gate","-20,20"}}) );
    // As wide as the first gate, hence the same radius of 5, but centred 20 ms or 5 samples later:
    // later[s] pairs with centred[s+5]. The margins differ (-6..16 against -11..11), so the
    // divisions cover different stretches of the trace and agree only within a tolerance.
    const Outputs later = compute( attrib(sLTF,inp,{{"gate","0,40"}}) );
    ASSERT_EQ( centred.size(), later.size() );
    for ( int o : {2, 8, 14} )
	for ( int s=40; s<200; s+=7 )
	    EXPECT_NEAR( later[o][s], centred[o][s+5], 0.02f )
		<< "output " << o << " sample " << s;
}


// Undefined samples are read as 0, so both volumes hand the divider a zero numerator. It then
// needs no iteration, and the comparison can be exact.
TEST_F( LTFTest, ZeroAndUndefinedTracesGiveZeros )
{
    const DescID zero = volume( "mem:LTFZero", []( int, int, int )
				{ return 0.f; } );
    const DescID udf = volume( "mem:LTFUdf", []( int, int, int )
			       { return mUdf(float); } );
    for ( const DescID& inp : {zero, udf} )
    {
	const Outputs out = compute( attrib(sLTF,inp,{}) );
	ASSERT_EQ( out.size(), 24u );
	for ( const auto& o : out )
	    for ( float v : o )
		ASSERT_EQ( v, 0.f );
    }
}


// Degenerate settings: defaults or a clear error, finite results, and an
// end to every computation.
TEST_F( LTFTest, DegenerateSettings )
{
    const DescID inp = volume( "mem:LTFDegen", []( int, int, int z )
			       { return tone(30.,z,1.) + tone(70.,z,0.3); } );
    const Outputs def = compute( attrib(sLTF,inp,{}) );
    ASSERT_EQ( def.size(), 24u );

    // Values outside their meaning (refusal set) are refused before
    // computing, naming the attribute, the parameter, the value shown and
    // what is allowed.
    struct Case { const char* key; const char* val; bool asdefault;
		  const char* refusal; const char* shown; };
    // Gate 0,0 is accepted but has radius 0, so nothing is smoothed and only finite values are
    // asked for. Gate -2000,2000 is within the parameter's limits of 10000 yet longer than the
    // traces; step 1000 exceeds this survey's limit of about 125 Hz.
    for ( const Case& cs : { Case{"step","0",false,"above 0","0"},
		Case{"step","-5",false,"above 0","-5"},
		Case{"step","1000",false,"(the Nyquist frequency)","1000"},
		Case{"gate","0,0",false,nullptr,nullptr},
		Case{"gate","-2000,2000",false,"length of the survey's traces",
		     "-2000"},
		Case{"gate","udf",true,nullptr,nullptr},
		Case{"niter","0",false,"1 to 10000","0"},
		Case{"niter","-3",false,"1 to 10000","-3"},
		Case{"niter","udf",true,nullptr,nullptr},
		Case{"niter","100000000",false,"1 to 10000","100000000"} } )
    {
	SCOPED_TRACE( std::string(cs.key) + "=" + cs.val );
	if ( cs.refusal )
	{
	    uiString err;
	    // A refusal must leave no output at all. The message is searched for each part on its own,
	    // so the wording around the parts is free to change.
	    const Outputs out = compute( attrib(sLTF,inp,{{cs.key,cs.val}}),
					 cZ, &err );
	    EXPECT_TRUE( out.empty() );
	    const std::string msg = err.getFullString();
	    for ( const std::string part : { std::string("LTFAttrib"),
		    std::string("'")+cs.key+"'", std::string(cs.shown),
		    std::string(cs.refusal) } )
		EXPECT_NE( msg.find(part), std::string::npos ) << msg;
	    continue;
	}
	const Outputs out = compute( attrib(sLTF,inp,{{cs.key,cs.val}}) );
	ASSERT_EQ( out.size(), 24u );
	EXPECT_TRUE( allFinite(out) );
	if ( cs.asdefault )
	    EXPECT_EQ( out, def );
    }

    // Beyond the gate's limits: a clear error.
    uiString err;
    // -20000 lies outside the parameter's own limit of -10000, unlike the -2000 above, and here
    // only the parameter's name is looked for in the message.
    const Outputs bad = compute( attrib(sLTF,inp,{{"gate","-20000,20"}}),
				 cZ, &err );
    EXPECT_TRUE( bad.empty() );
    EXPECT_TRUE( std::string(err.getFullString()).find("gate") != std::string::npos )
	<< err.getFullString();
}


// With the default gate the margin adds 22 samples, so even one requested sample is computed from
// a buffer of 23, longer than the smoothing radius of 5.
TEST_F( LTFTest, VeryShortTraces )
{
    for ( int nrz : {1, 2, 3, 5} )
    {
	SCOPED_TRACE( nrz );
	const StepInterval<float> zs( 0.2f, 0.2f+(nrz-1)*0.004f, 0.004f );
	const std::string id = "mem:LTFShort" + std::to_string( nrz );
	const DescID inp = volume( id, []( int, int, int z )
				   { return tone(30.,z); }, zs );
	const Outputs out = compute( attrib(sLTF,inp,{}), zs );
	ASSERT_EQ( out.size(), 24u );
	ASSERT_EQ( int(out[0].size()), nrz );
	EXPECT_TRUE( allFinite(out) );
    }
}
