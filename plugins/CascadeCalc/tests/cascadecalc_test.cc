// The recursive spectral decomposition through the attribute engine, on
// in-memory volumes: the plug-in record, the description, the output rule,
// margins and shift, tones, a chirp and a Ricker wavelet with and without
// reassignment, the reassigned spectrum's sharpness, degenerate settings.

#include "cascadecalc.h"
#include "cascadefilters.h"
#include "spectraltestutil.h"

#include "plugininfo.h"

#include <gtest/gtest.h>
#include <cmath>

// Exercises the attribute from plug-in registration to computed samples. Most tests turn a
// function of the sample index into an in-memory volume, make a description on it with attrib(),
// and then either inspect the provider or run compute(), whose result is indexed as
// [output][sample]. Output o stands for the frequency (o+1)*step, so with the default 5 Hz step a
// tone of f Hz belongs in output f/5-1. The survey must be set and the plug-in initialised before
// a description is made, because the number of outputs, the default gate and the margins follow
// from the survey. Tests that need another survey install it first.
extern "C" const char* InitCascadeCalcPlugin();
extern "C" const PluginInfo* GetCascadeCalcPluginInfo();
extern "C" int GetCascadeCalcPluginType();

using namespace Attrib;
using namespace SpectralTest;

namespace
{

class CascadeTest : public AttribFixture
{
protected:
    static void SetUpTestSuite()
    {
	// Runs once per test suite, so the parameterised suite derived from this class initialises the
	// plug-in again in the same process. Repeated initialisation therefore has to succeed.
	AttrTest::setTestSurvey();
	ASSERT_EQ( InitCascadeCalcPlugin(), nullptr );
    }
};

const char* sCC = "CascadeCalc";

// Share of the energy of rows [first, last) that lies in one output.
double concentration( const Outputs& out, int output, int first, int last )
{
    // The values are summed as the attribute gives them, magnitudes that are not squared. With
    // outputs 2 and 6 at one sample, the share of the second is 6/8 = 0.75.
    double inout = 0., total = 0.;
    for ( int o=0; o<int(out.size()); o++ )
	for ( int s=first; s<last; s++ )
	{
	    total += out[o][s];
	    if ( o == output ) inout += out[o][s];
	}
    // A selection without signal gives 0 instead of a division by zero.
    return total > 0. ? inout / total : 0.;
}

} // namespace


TEST( CascadeCalcPlugin, RecordTypeAndInit )
{
    const PluginInfo* pi = GetCascadeCalcPluginInfo();
    ASSERT_TRUE( pi );
    // The record is a static local of the entry point, so a second call must return the same
    // address.
    EXPECT_EQ( pi, GetCascadeCalcPluginInfo() );
    EXPECT_STREQ( pi->dispname_,
		  "Recursive spectral decomposition attribute (Base)" );
    EXPECT_STREQ( pi->productname_, "OrvPlugins" );
    EXPECT_STREQ( pi->creator_, "Ostrel Phandry (Orvane)" );
    EXPECT_STREQ( pi->version_, "7.0.0" );
    EXPECT_STREQ( pi->text_,
		  "Recursive spectral decomposition attribute for OpendTect" );
    EXPECT_STREQ( pi->url_, "" );
    EXPECT_EQ( pi->spare_, 0 );
    // The type comes from the early-load macro in the plug-in's entry points, not from the record.
    EXPECT_EQ( GetCascadeCalcPluginType(), 1 );

    // This is a plain TEST without the fixture, so it sets the survey itself, in the same order as
    // SetUpTestSuite.
    AttrTest::setTestSurvey();
    EXPECT_EQ( InitCascadeCalcPlugin(), nullptr );
    // The second call checks that registering an attribute name that is already there is no error.
    EXPECT_EQ( InitCascadeCalcPlugin(), nullptr );
    EXPECT_TRUE( PF().hasDesc(sCC) );
}


TEST_F( CascadeTest, DescriptionAndDefaults )
{
    RefMan<Desc> desc = PF().createDescCopy( sCC );
    ASSERT_TRUE( desc );
    const ValParam* gate = desc->getValParam( "gate" );
    ASSERT_TRUE( gate );
    EXPECT_EQ( gate->getDefaultGateValue(), Interval<float>(-20.f,20.f) );
    EXPECT_EQ( desc->getValParam("step")->getFValue(), 5.f );
    EXPECT_FALSE( desc->getValParam("step")->isRequired() );
    const BoolParam* reassign =
	dynamic_cast<const BoolParam*>( desc->getValParam("reassign") );
    ASSERT_TRUE( reassign );
    EXPECT_FALSE( reassign->getDefaultBoolValue() );
    ASSERT_EQ( desc->nrInputs(), 1 );
    EXPECT_STREQ( desc->inputSpec(0).getDesc(), "Input Volume" );
    // Half of 1/0.004 s is 125 Hz, which is 25 steps of 5 Hz on paper. In single precision
    // 0.5/0.004/5 falls just below 25, so the count is 24 and the last output is 120 Hz.
    EXPECT_EQ( desc->nrOutputs(), 24 );
    EXPECT_EQ( desc->dataType(23), 7 );
    EXPECT_TRUE( desc->isSingleTrace() );

    const DescID inp = volume( "mem:CCDesc", []( int, int, int z )
			       { return tone(30.,z); } );
    // provider() hands out a raw pointer, so the test gives its reference back with unRef() when
    // done.
    Provider* prov = provider( attrib(sCC,inp,{}) );
    ASSERT_TRUE( prov );
    EXPECT_TRUE( prov->allowParallelComputation() );
    BufferStringSet nms;
    prov->getCompNames( nms );
    ASSERT_EQ( nms.size(), 24 );
    EXPECT_STREQ( nms.get(0).buf(), "frequency = 5 Hz" );
    EXPECT_STREQ( nms.get(23).buf(), "frequency = 120 Hz" );
    prov->unRef();
}


TEST_F( CascadeTest, OutputRuleInDepth )
{
    // The survey is changed before the description is made: the output count and the default gate
    // are worked out from its Z step and unit.
    setSurvey( ZDomain::Def::DepthMeter, 5.f );
    const StepInterval<float> zs( 0.f, 500.f, 5.f );
    const DescID inp = volume( "mem:CCDepth", []( int, int, int )
			       { return 0.f; }, zs );
    // 0.5/5/0.0125 is 8 in single precision.
    const DescID id = attrib( sCC, inp, {{"step","0.0125"}} );
    // The highest frequency is 0.5/5 = 0.1 cycles/m, and 0.1/0.0125 gives 8 outputs. Here the
    // quotient is exact, so the last output lies on that limit, unlike the 4 ms case with its 24.
    EXPECT_EQ( ds_.getDesc(id)->nrOutputs(), 8 );
    const BufferStringSet nms = compNames( id );
    ASSERT_EQ( nms.size(), 8 );
    EXPECT_STREQ( nms.get(0).buf(), "frequency = 0.0125 cycles/m" );
    EXPECT_STREQ( nms.get(7).buf(), "frequency = 0.1 cycles/m" );
    RefMan<Desc> fresh = PF().createDescCopy( sCC );
    // Five samples of 5 m either way, just as 20 ms is five samples of 4 ms.
    EXPECT_EQ( fresh->getValParam("gate")->getDefaultGateValue(),
	       Interval<float>(-25.f,25.f) );

    setSurvey( ZDomain::Def::DepthFeet, 10.f );
    const DescID ftid = attrib( sCC, inp, {{"step","0.0125"}} );
    const BufferStringSet ftnms = compNames( ftid );
    // The coarser 10 ft step halves the limit to 0.05, so the same step parameter leaves
    // 0.05/0.0125 = 4 outputs.
    ASSERT_EQ( ftnms.size(), 4 );
    EXPECT_STREQ( ftnms.get(3).buf(), "frequency = 0.05 cycles/ft" );
}


TEST_F( CascadeTest, MarginAndShift )
{
    const DescID inp = volume( "mem:CCMargin", []( int, int, int )
			       { return 0.f; } );
    // The margin runs from centre - 4*width to centre + 4*width, in samples, with one more at each
    // end. For "0,40" the centre is 5 samples and the width 10: 5-40-1 = -36 and 5+40+1 = 46, and
    // the shift is -36-5 = -41. The reversed "40,0" must give the same. For "0,0" the width
    // becomes one sample, so the margin is 4+1 = 5 either way.
    struct Case { const char* gate; Interval<int> margin; int shift; };
    for ( const Case& cs : { Case{"-20,20",{-41,41},-41},
			     Case{"0,40",{-36,46},-41},
			     Case{"40,0",{-36,46},-41},
			     Case{"0,0",{-5,5},-5} } )	// one sample wide
    {
	SCOPED_TRACE( cs.gate );
	Provider* prov = provider( attrib(sCC,inp,{{"gate",cs.gate}}) );
	ASSERT_TRUE( prov );
	const CascadeCalc* cc = dynamic_cast<const CascadeCalc*>( prov );
	ASSERT_TRUE( cc );
	EXPECT_EQ( cc->sampleMargin(), cs.margin );
	EXPECT_EQ( *cc->desZSampMargin(0,0), cs.margin );
	EXPECT_EQ( cc->shift(), cs.shift );
	EXPECT_GT( cc->gateWidth(), 0.f );
	prov->unRef();
    }

    // Reassigned: the series holds the causal windows' whole reach, set by
    // the step (the bandwidth there), not by the gate.
    Provider* prov = provider( attrib(sCC,inp,{{"reassign","true"}}) );
    ASSERT_TRUE( prov );
    const CascadeCalc* cc = dynamic_cast<const CascadeCalc*>( prov );
    // windowLength() is compared without the trace-length bound of reassignReach(), so this
    // expectation holds only while the survey's traces are at least as long as that window.
    const int reach = Cascade::windowLength( 5., 0.004 ) + 1;
    // The gate's own margin is 41. Unless the reach exceeds it, the checks below could not tell
    // which of the two set the margin.
    EXPECT_GT( reach, 41 );
    EXPECT_EQ( cc->sampleMargin(), Interval<int>(-reach,reach) );
    EXPECT_EQ( cc->shift(), -reach );
    prov->unRef();
}


namespace
{
class CascadeBothModes : public CascadeTest,
			 public ::testing::WithParamInterface<bool> {};
}

TEST_P( CascadeBothModes, TonesAtTheirFrequency )
{
    const std::string reassign = GetParam() ? "true" : "false";
    for ( double hz : {15., 30., 55., 100.} )
    {
	SCOPED_TRACE( hz );
	const DescID inp = volume( "mem:CCTone", [=]( int, int, int z )
				   { return tone(hz,z,2.,0.4); } );
	const Outputs out = compute( attrib(sCC,inp,{{"reassign",reassign}}) );
	ASSERT_EQ( out.size(), 24u );
	// For example, 55 Hz gives 55/5-1 = output 10.
	const int expected = int( hz/5. ) - 1;
	// Samples 40 to 210 of 251 keep 40 samples from both ends, where the zeros beyond the trace
	// enter the window.
	for ( int s=40; s<211; s+=10 )
	    EXPECT_EQ( strongestOutput(out,s), expected ) << "sample " << s;
	// The next frequency registers its volume under the same name.
	MemSeisData::remove( "mem:CCTone" );
    }
}


TEST_P( CascadeBothModes, TwoTonesChirpRicker )
{
    const std::string reassign = GetParam() ? "true" : "false";
    const DescID two = volume( "mem:CCTwo", []( int, int, int z )
	{ return tone(20.,z,1.) + tone(60.,z,0.7,1.); } );
    const Outputs tt = compute( attrib(sCC,two,{{"reassign",reassign}}) );
    ASSERT_EQ( tt.size(), 24u );
    for ( int s=40; s<211; s+=10 )
    {
	// Output 3 is the stronger 20 Hz tone. The weaker 60 Hz tone, output 11, can't be the maximum,
	// so it only has to stand out from 50, 70 and 40 Hz in outputs 9, 13 and 7.
	EXPECT_EQ( strongestOutput(tt,s), 3 ) << s;
	EXPECT_GT( tt[11][s], tt[9][s] ) << s;
	EXPECT_GT( tt[11][s], tt[13][s] ) << s;
	EXPECT_GT( tt[11][s], tt[7][s] ) << s;
    }

    const DescID ch = volume( "mem:CCChirp", []( int, int, int z )
			      { return chirp(10.,80.,0.1,z); } );
    const Outputs co = compute( attrib(sCC,ch,{{"reassign",reassign}}) );
    ASSERT_EQ( co.size(), 24u );
    for ( int s=30; s<221; s+=10 )
    {
	// At sample 100 the frequency is 10+80*0.4 = 42 Hz, nearest to 40 Hz, output 7. One output of
	// tolerance allows for a sweep that moves on within the window.
	const double f = 10. + 80.*0.004*s;
	const int expected = int( std::lround(f/5.) ) - 1;
	EXPECT_NEAR( strongestOutput(co,s), expected, 1 ) << "sample " << s;
    }

    const DescID rk = volume( "mem:CCRicker", []( int, int, int z )
			      { return ricker(25.,0.6,z); } );
    const Outputs ro = compute( attrib(sCC,rk,{{"reassign",reassign}}) );
    ASSERT_EQ( ro.size(), 24u );
    // Over the wavelet's samples (0.6 s +- 80 ms) the strongest frequency is
    // its peak frequency, 25 Hz; far from it there is little.
    Outputs marginal( 24, std::vector<float>(1,0.f) );
    // Sample 125 is 0.6 s because the traces start at 0.1 s: 0.1+125*0.004. The peak is judged
    // within 20 samples of it, the near sum within 40, and the remaining samples count as far.
    double near = 0., far = 0.;
    for ( int o=0; o<24; o++ )
	for ( int s=0; s<251; s++ )
	{
	    if ( std::abs(s-125) <= 20 ) marginal[o][0] += ro[o][s];
	    (std::abs(s-125) <= 40 ? near : far) += ro[o][s];
	}
    // The marginal spectrum is stored as 24 outputs of one sample, so strongestOutput() can be
    // used on it at sample 0. Output 4 is 25 Hz.
    EXPECT_NEAR( strongestOutput(marginal,0), 4, 1 );
    EXPECT_LT( far, 0.05*near );
}

INSTANTIATE_TEST_SUITE_P( Reassign, CascadeBothModes,
			  ::testing::Values(false,true) );


// Reassignment concentrates a tone's energy in its own output.
TEST_F( CascadeTest, ReassignedIsSharperOnATone )
{
    const DescID inp = volume( "mem:CCSharp", []( int, int, int z )
			       { return tone(40.,z,1.,0.2); } );
    const Outputs plain = compute( attrib(sCC,inp,{{"reassign","false"}}) );
    const Outputs sharp = compute( attrib(sCC,inp,{{"reassign","true"}}) );
    ASSERT_EQ( plain.size(), 24u );
    ASSERT_EQ( sharp.size(), 24u );
    // Output 7 is (7+1)*5 = 40 Hz, the tone itself.
    const double cplain = concentration( plain, 7, 40, 211 );
    const double csharp = concentration( sharp, 7, 40, 211 );
    std::printf( "energy share of the 40 Hz output: plain %.3f, "
		 "reassigned %.3f\n", cplain, csharp );
    EXPECT_GT( csharp, 0.9 );
    EXPECT_GT( csharp, cplain + 0.2 );
}


// The value at a sample comes from the gate centre.
TEST_F( CascadeTest, AsymmetricGateShiftsTheResult )
{
    const DescID inp = volume( "mem:CCShift", []( int, int, int z )
			       { return chirp(10.,80.,0.1,z); } );
    const Outputs centred = compute( attrib(sCC,inp,{{"gate","-20,20"}}) );
    const Outputs later = compute( attrib(sCC,inp,{{"gate","0,40"}}) );
    ASSERT_EQ( centred.size(), later.size() );
    // The gate 0 to 40 ms is centred at 20 ms, 5 samples later, so sample s must match sample s+5
    // of the centred gate. Stopping below 240 keeps s+5 inside the trace. The two series start 5
    // samples apart and so cut the trace differently at its ends, hence a tolerance and not
    // equality.
    for ( int o : {2, 8, 14} )
	for ( int s=0; s<240; s+=7 )
	    EXPECT_NEAR( later[o][s], centred[o][s+5], 1e-5f )
		<< "output " << o << " sample " << s;
}


TEST_F( CascadeTest, ZeroTraceGivesZeros )
{
    const DescID zero = volume( "mem:CCZero", []( int, int, int )
				{ return 0.f; } );
    const DescID udf = volume( "mem:CCUdf", []( int, int, int )
			       { return mUdf(float); } );
    // computeData() replaces undefined samples by 0 before filtering, so both inputs must give
    // exact zeros, not undefined values.
    for ( const DescID& inp : {zero, udf} )
	for ( const char* re : {"false", "true"} )
	{
	    const Outputs out = compute( attrib(sCC,inp,{{"reassign",re}}) );
	    ASSERT_EQ( out.size(), 24u );
	    for ( const auto& o : out )
		for ( float v : o )
		    ASSERT_EQ( v, 0.f );
	}
}


TEST_F( CascadeTest, DegenerateSettings )
{
    const DescID inp = volume( "mem:CCDegen", []( int, int, int z )
			       { return tone(30.,z,1.) + tone(70.,z,0.3); } );
    for ( const char* re : {"false", "true"} )
    {
	SCOPED_TRACE( re );
	const Outputs def = compute( attrib(sCC,inp,{{"reassign",re}}) );
	ASSERT_EQ( def.size(), 24u );

	// Values outside their meaning are refused before computing, naming
	// the parameter, the value and what is allowed.
	struct Case { const char* key; const char* val; bool asdefault;
		      // A refusal text means that compute() must fail, and asdefault is then not looked
		      // at. Without one the computation must succeed, and asdefault asks for a result
		      // identical to that of the default settings.
		      const char* refusal; const char* shown; };
	for ( const Case& cs : { Case{"step","0",true,"above 0","0"},
		Case{"step","-5",true,"above 0","-5"},
		Case{"step","126",true,"at most 125","126"},
		Case{"step","udf",true,nullptr,nullptr},
		Case{"gate","udf",true,nullptr,nullptr},
		Case{"gate","0,0",false,nullptr,nullptr},
		Case{"gate","-20,300",false,nullptr,nullptr},
		Case{"gate","-2000,2000",false,"length of the survey's traces",
		     "-2000"} } )
	{
	    SCOPED_TRACE( std::string(cs.key) + "=" + cs.val );
	    if ( cs.refusal )
	    {
		uiString err;
		const Outputs out = compute( attrib(sCC,inp,
			{{cs.key,cs.val},{"reassign",re}}), cZ, &err );
		EXPECT_TRUE( out.empty() );
		const std::string msg = err.getFullString();
		for ( const std::string part : { std::string("CascadeCalc"),
			std::string("'")+cs.key+"'", std::string(cs.shown),
			std::string(cs.refusal) } )
		    EXPECT_NE( msg.find(part), std::string::npos ) << msg;
		continue;
	    }
	    const Outputs out = compute( attrib(sCC,inp,
				    {{cs.key,cs.val},{"reassign",re}}) );
	    ASSERT_EQ( out.size(), 24u );
	    EXPECT_TRUE( allFinite(out) );
	    // An undefined step or gate falls back to its default, so the results must be equal
	    // without tolerance. The one-sample gate "0,0" and the wide "-20,300" are valid settings
	    // of their own and only have to give finite values.
	    if ( cs.asdefault )
		EXPECT_EQ( out, def );
	}

	uiString err;
	const Outputs bad = compute( attrib(sCC,inp,
			{{"gate","-20,10001"},{"reassign",re}}), cZ, &err );
	EXPECT_TRUE( bad.empty() );
	EXPECT_TRUE( std::string(err.getFullString()).find("gate")
		     != std::string::npos ) << err.getFullString();
    }

    // Step 0 names the default step's frequencies.
    const BufferStringSet nms = compNames( attrib(sCC,inp,{{"step","0"}}) );
    // The names can still be asked for with a step that compute() refuses, since the provider
    // takes them from countingStep(), which puts 5 in place of 0.
    ASSERT_EQ( nms.size(), 24 );
    EXPECT_STREQ( nms.get(1).buf(), "frequency = 10 Hz" );
}


// A small step makes the reassigned spectrum's causal windows far longer
// than short traces: the series they need is bounded by the survey's
// traces, not by the step, so the work per trace stays bounded and such a
// computation ends.
TEST_F( CascadeTest, ReassignedWindowIsBoundedByTheTrace )
{
    const StepInterval<float> zs( 0.2f, 0.24f, 0.004f );	// 11 samples
    // The survey itself gets short traces, because reassignReach() takes its bound from the
    // survey's Z range and not from the input volume.
    SurveyInfo si;
    si.setName( "Short traces" );
    si.setRanges( StepInterval<int>(100,108,2), StepInterval<int>(20,28,2), zs );
    si.setWorkRanges( StepInterval<int>(100,108,2), StepInterval<int>(20,28,2),
		      zs );
    si.setSurvDataType( SurveyInfo::Both2DAnd3D );
    Survey::setCurrentInfo( si );
    const int nrz = zs.nrSteps() + 1;

    const DescID inp = volume( "mem:CCShortTiny", []( int, int, int z )
			       { return tone(30.,z); }, zs );
    for ( const float step : { 5.f, 0.5f, 0.01f } )
    {
	SCOPED_TRACE( step );
	const int unbounded = Cascade::windowLength( step, 0.004 );
	const int reach = CascadeCalc::reassignReach( step, 0.004 );
	// With 11 samples per trace the reach can't exceed 11+1 = 12, however small the step.
	EXPECT_EQ( reach, std::min(unbounded,nrz) + 1 );
	const DescID id = attrib( sCC, inp, {{"reassign","true"},
				  {"step",std::to_string(step)}} );
	Provider* prov = provider( id );
	ASSERT_TRUE( prov );
	const CascadeCalc* cc = dynamic_cast<const CascadeCalc*>( prov );
	ASSERT_TRUE( cc );
	// The margin a trace is computed with: the gate's, or the reach
	const Interval<int> margin = cc->sampleMargin();
	EXPECT_LE( margin.stop - margin.start, 2*(nrz+2) + 82 );
	// Since the reach is at most 12, the default gate's 41 decides the margin at each of these
	// steps.
	EXPECT_EQ( margin.stop, std::max(41,reach) );
	prov->unRef();

	const Outputs out = compute( id, zs );
	// The output count still grows as the step shrinks: about 12500 outputs at 0.01 Hz, against 24
	// at 5 Hz. Only the length of the series is bounded.
	ASSERT_EQ( int(out.size()), SpectralOutputs::nrFrequencies(
						    zs.step,step) );
	ASSERT_EQ( int(out[0].size()), nrz );
	EXPECT_TRUE( allFinite(out) );
    }
    // Without the bound the smallest step's windows would be far longer
    EXPECT_GT( Cascade::windowLength(0.01,0.004), 50*nrz );
}


TEST_F( CascadeTest, VeryShortTraces )
{
    // Each of these traces is shorter than the 41-sample margin, so the series consists mostly of
    // zeros around the data. The survey keeps its own range here, and the output count stays 24
    // because it depends on the sample interval and not on the trace length.
    for ( int nrz : {1, 2, 3, 5} )
	for ( const char* re : {"false", "true"} )
	{
	    SCOPED_TRACE( std::to_string(nrz) + " " + re );
	    const StepInterval<float> zs( 0.2f, 0.2f+(nrz-1)*0.004f, 0.004f );
	    const std::string id = "mem:CCShort" + std::to_string( nrz ) + re;
	    const DescID inp = volume( id, []( int, int, int z )
				       { return tone(30.,z); }, zs );
	    const Outputs out = compute( attrib(sCC,inp,{{"reassign",re}}),
					 zs );
	    ASSERT_EQ( out.size(), 24u );
	    ASSERT_EQ( int(out[0].size()), nrz );
	    EXPECT_TRUE( allFinite(out) );
	}
}
