/*
 * Runs external Python scripts as attributes through the engine and compares the results with
 * closed formulas or with a numpy reference. The fixture builds two synthetic volumes in memory;
 * addScript turns a script path into a descriptor that reads them, run executes that descriptor
 * into "mem:Out", and compareWithOracle checks this volume against values printed by a reference
 * script. Tests that need just one trace call Engine::computeTrace instead. Thread count, script
 * folder and the shared dProc_ are process-wide state, so TearDown has to put them back before the
 * next test.
 */
#include "scriptcalc.h"
#include "extproc.h"
#include "scriptfixture.h"

#include "attribtestutil.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "od_iostream.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <thread>

using namespace Attrib;
using namespace scriptfx;

namespace
{

// Here z is a sample index, not a time: with a step of 0.004 the sample at 0.4 is volA(i,c,100).
// Tests call the same function again to get their expected values.
float volA( int i, int c, int z )
{ return float( std::sin(0.05*z + 0.1*i) * (1.0 + 0.01*c) ); }
float volB( int i, int c, int z )
{ return float( std::cos(0.07*z - 0.2*c) + 0.001*i ); }

class ScriptCalcTest : public ScriptTest
{
protected:
    void SetUp() override
    {
	ScriptTest::SetUp();
	AttrTest::setTestSurvey();
	ScriptCalc::initClass();
	// Sample indices run from 0.1/0.004 = 25 to 1.1/0.004 = 275, so element 0 of a stored trace is
	// index 25. Expected values further down depend on this offset.
	const StepInterval<float> zs( 0.1f, 1.1f, 0.004f );
	AttrTest::makeVolume( "mem:A", AttrTest::testArea(), zs, volA );
	AttrTest::makeVolume( "mem:B", AttrTest::testArea(), zs, volB );
	ina_ = ds_.getStoredID( "mem:A", 0, "A" );
	inb_ = ds_.getStoredID( "mem:B", 0, "B" );
    }
    void TearDown() override
    {
	MemSeisData::remove( "mem:A" );
	MemSeisData::remove( "mem:B" );
	MemSeisData::remove( "mem:Out" );
	Threads::setNrThreads( 0 );
	// This must come before the base class TearDown, which fails the test when a child process is
	// still present.
	delete ScriptCalc::dProc_;
	ScriptCalc::dProc_ = nullptr;
	ScriptCalc::exdir_.setEmpty();
	ScriptTest::TearDown();
    }

    // The interpreter and the script are both set before updateParams, because the number of
    // inputs is known only after the script has been loaded. The first input then gets volume A
    // and any further ones get volume B. A null interp selects the configured Python.
    DescID addScript( const char* script, const char* interp=nullptr )
    {
	const DescID id = ds_.createDesc( ScriptCalc::attribName(), script );
	Desc* desc = ds_.getDesc( id );
	desc->getValParam(ScriptCalc::interpFileStr())->setValue(
					interp ? interp : python() );
	desc->getValParam(ScriptCalc::exFileStr())->setValue( script );
	desc->updateParams();
	for ( int idx=0; idx<desc->nrInputs(); idx++ )
	    desc->setInput( idx, ds_.getDesc(idx==0 ? ina_ : inb_) );
	return id;
    }

    // Removes the previous output first, so that a failed run cannot be mistaken for an earlier
    // good one. On failure it records a test failure and returns null, which callers must check
    // before they use the volume.
    RefMan<MemSeisData> run( const DescID& id, int nrtrees=1 )
    {
	MemSeisData::remove( "mem:Out" );
	Engine eng( ds_, id );
	eng.setNrProviderTrees( nrtrees );
	eng.setOutput( new MemOutputSink("mem:Out") );
	const bool ok = eng.execute();
	EXPECT_TRUE( ok ) << eng.errMsg().getFullString();
	return ok ? MemSeisData::find( "mem:Out" ) : nullptr;
    }

    // The process counter only gives a running total, so a test notes it just before a run and
    // looks at the difference. Call this after addScript, to leave out whatever was started while
    // the script was loaded.
    void startCounting()	{ startsbefore_ = ExtProc::totalProcsStarted(); }
    int nrComputeStarts() const
    { return ExtProc::totalProcsStarted() - startsbefore_; }
    int startsbefore_ = 0;

    //! Engine output against the numpy reference over the interior
    void compareWithOracle( const RefMan<MemSeisData>& out,
			    const std::string& cfg, int zfirst, int zlast )
    {
	// A failing ASSERT leaves only this helper; the calling test carries on with its next
	// statement.
	ASSERT_TRUE( out );
	std::string ref;
	ASSERT_TRUE( runOracle("script_examples_ref.py",{},cfg,ref) ) << cfg;
	std::istringstream strm( ref );
	std::string line;
	int nrlines = 0;
	// Index of the first output sample, needed to turn the absolute index z into a position in the
	// trace. With an output starting at index 25, z = 30 reads trc[5]. The quotient is rounded
	// because float division can end just below the whole number.
	const int outfirst = roundHalfAway( out->zSampling().start
					  / out->zSampling().step );
	// Each reference line holds inline, crossline and then one value for every z from zfirst to
	// zlast, so the range passed in must equal the "z" range in cfg.
	while ( std::getline(strm,line) )
	{
	    std::istringstream ls( line );
	    int inl, crl;
	    ls >> inl >> crl;
	    const float* trc = out->trace( TrcKey(BinID(inl,crl)) );
	    ASSERT_NE( trc, nullptr ) << inl << "/" << crl;
	    for ( int z=zfirst; z<=zlast; z++ )
	    {
		double expected;
		ls >> expected;
		const float got = trc[z-outfirst];
		// The tolerance is absolute near zero and relative for large values: 2e-5 for an expected
		// 0, about 0.002 for an expected 100.
		ASSERT_NEAR( got, expected, 2e-5*(1+std::abs(expected)) )
		    << inl << "/" << crl << " z " << z;
	    }
	    nrlines++;
	}
	// Without this an empty reference would pass, as the loop would never have compared anything.
	EXPECT_GT( nrlines, 0 );
    }

    DescSet	ds_;
    DescID	ina_, inb_;
};

} // namespace


TEST_F( ScriptCalcTest, RegistersItsDescription )
{
    RefMan<Desc> desc = PF().createDescCopy( "ScriptCalc" );
    ASSERT_TRUE( desc );
    const char* keys[] = { "interpfile", "exfile", "zmargin", "stepout",
	"selection", "par0", "par1", "par2", "par3", "par4", "par5",
	"encodedpars" };
    // Both the order and the keys are checked. This is the bare description, before any script is
    // set, hence the single generic input below.
    ASSERT_EQ( desc->nrParams(), 12 );
    for ( int idx=0; idx<12; idx++ )
	EXPECT_STREQ( desc->getParam(idx)->getKey(), keys[idx] );
    const IntGateParam* zm = static_cast<const IntGateParam*>(
					desc->getValParam("zmargin") );
    EXPECT_EQ( zm->getDefaultValue(), Interval<int>(-10,10) );
    EXPECT_EQ( zm->startLimits(), StepInterval<int>(-1000,1000,1) );
    EXPECT_EQ( desc->nrInputs(), 1 );
    EXPECT_STREQ( desc->inputSpec(0).getDesc(), "Input data" );
    EXPECT_EQ( desc->dataType(0), 7 );
}


TEST_F( ScriptCalcTest, DescriptionFollowsTheScript )
{
    // One descriptor is switched between scripts. Each time updateParams has to rebuild the
    // inputs, outputs, enabled parameters and locality, with nothing left over from the script
    // before.
    const DescID id = addScript( fixture("three_inputs.py") );
    Desc& desc = *ds_.getDesc( id );
    ASSERT_EQ( desc.nrInputs(), 3 );
    for ( int idx=0; idx<3; idx++ )
	EXPECT_EQ( BufferString(desc.inputSpec(idx).getDesc()),
		   BufferString("Input ",idx+1) );
    EXPECT_EQ( desc.nrOutputs(), 2 );
    EXPECT_TRUE( desc.isParamEnabled("par1") );
    EXPECT_FALSE( desc.isParamEnabled("par0") );
    EXPECT_FALSE( desc.isParamEnabled("zmargin") );
    EXPECT_FALSE( desc.isParamEnabled("encodedpars") );
    EXPECT_EQ( desc.locality(), Desc::SingleTrace );

    desc.getValParam("exfile")->setValue( example("ex_copy.py").buf() );
    desc.updateParams();
    ASSERT_EQ( desc.nrInputs(), 1 );
    EXPECT_STREQ( desc.inputSpec(0).getDesc(), "Input 1" );
    EXPECT_EQ( desc.nrOutputs(), 1 );

    desc.getValParam("exfile")->setValue( example("ex_stepout_sum.py").buf() );
    desc.updateParams();
    // A script that takes a stepout needs neighbouring traces, so the locality must change along
    // with the enabled parameters.
    EXPECT_EQ( desc.locality(), Desc::MultiTrace );
    EXPECT_TRUE( desc.isParamEnabled("zmargin") );
    EXPECT_TRUE( desc.isParamEnabled("stepout") );

    desc.getValParam("exfile")->setValue( example("ex_params.py").buf() );
    desc.updateParams();
    EXPECT_TRUE( desc.isParamEnabled("encodedpars") );
    EXPECT_TRUE( desc.isParamEnabled("selection") );
}


TEST_F( ScriptCalcTest, FixingTheInterpreterReloadsTheScript )
{
    // With an interpreter that does not exist the script cannot be asked for its inputs, and the
    // description stays at one. The script path is not touched afterwards: a change of interpreter
    // alone has to trigger the reload.
    const DescID id = addScript( fixture("three_inputs.py"), "/nonexistent/py" );
    Desc& desc = *ds_.getDesc( id );
    EXPECT_EQ( desc.nrInputs(), 1 );
    desc.getValParam("interpfile")->setValue( python() );
    desc.updateParams();
    EXPECT_EQ( desc.nrInputs(), 3 );
}


TEST_F( ScriptCalcTest, ScriptFolderSettingResolves )
{
    ScriptCalc::exdir_ = SCRIPT_FIXTURE_DIR;
    EXPECT_EQ( ScriptCalc::scriptPath("%OD_EX_DIR%/blocks.py"),
	       fixture("blocks.py") );
    EXPECT_EQ( ScriptCalc::scriptPath("%OD_EX_DIR%\\blocks.py"),
	       fixture("blocks.py") );
    // Backslashes are converted only behind the folder variable. In any other path they stay,
    // since a backslash is a legal file name character on Unix.
    EXPECT_EQ( ScriptCalc::scriptPath("/a\\b.py"), "/a\\b.py" );

    const DescID id = addScript( "%OD_EX_DIR%/blocks.py" );
    EXPECT_EQ( ds_.getDesc(id)->nrInputs(), 2 );
}


TEST_F( ScriptCalcTest, FindsTheCollectionsScriptFolder )
{
    // The environment variable is tried first. Once it is cleared, initClass has to fall back to
    // the orvpy folder below the script directory.
    SetEnvVar( "OD_EX_DIR", SCRIPT_FIXTURE_DIR );
    ScriptCalc::initClass();
    EXPECT_EQ( ScriptCalc::exdir_, SCRIPT_FIXTURE_DIR );
    SetEnvVar( "OD_EX_DIR", nullptr );
    const BufferString keep = OD::Dirs().scriptdir_;
    OD::Dirs().scriptdir_ = BufferString( ORV_SOURCE_DIR, "/python" );
    ScriptCalc::initClass();
    EXPECT_EQ( ScriptCalc::exdir_,
	       FilePath(ORV_SOURCE_DIR,"python","orvpy").fullPath() );
    // Dirs() is shared by the whole process and TearDown does not restore it. The checks above are
    // EXPECTs, so this line is reached even when they fail.
    OD::Dirs().scriptdir_ = keep;
}


TEST_F( ScriptCalcTest, TraceGroupAndInfoBlock )
{
    const DescID id = addScript( fixture("blocks.py") );
    Desc& desc = *ds_.getDesc( id );
    static_cast<BinIDParam*>( desc.getValParam("stepout") )
					->setValue( BinID(1,2) );
    RefMan<Provider> prov = PF().create( desc );
    ASSERT_TRUE( prov );
    const ScriptCalc& sc = static_cast<const ScriptCalc&>( *prov );
    // A stepout of (1,2) gives 3 x 5 = 15 offsets with the crossline running fastest. The centre
    // (0,0) comes after one full inline of 5 and two more traces, so its index is 1*5 + 2 = 7.
    const TypeSet<BinID>& offs = sc.traceOffsets();
    ASSERT_EQ( offs.size(), 15 );
    int idx = 0;
    for ( int inl=-1; inl<=1; inl++ )
	for ( int crl=-2; crl<=2; crl++ )
	    EXPECT_EQ( offs[idx++], BinID(inl,crl) );
    EXPECT_EQ( sc.centreIndex(), 7 );
    ASSERT_NE( sc.desStepout(0,0), nullptr );
    EXPECT_EQ( *sc.desStepout(0,0), BinID(1,2) );
    prov = nullptr;

    // What the script is told: 15 traces in 3 inlines of 5
    static_cast<IntGateParam*>( desc.getValParam("zmargin") )
				->setValue( Interval<int>(0,0) );
    Array2DImpl<float>* arr = nullptr;
    StepInterval<float> zout;
    uiString err;
    ASSERT_TRUE( Engine::computeTrace(ds_,id,TrcKey(BinID(104,24)),
		 StepInterval<float>(0.4f,0.5f,0.004f),arr,zout,err) )
	<< err.getFullString();
    // Takes ownership of the array that computeTrace allocated, so that it is freed however the
    // test ends.
    std::unique_ptr<Array2DImpl<float>> keep( arr );
    const float head[] = { 15, 2, 2, 3, 5, 0.004f };
    for ( int idx=0; idx<6; idx++ )
	EXPECT_FLOAT_EQ( arr->get(0,idx), head[idx] ) << idx;

    // In a 2D set there is no inline direction to step in: the requested (2,3) must come back as
    // (0,3). The descriptor is filled in by hand because addScript works on the 3D set.
    DescSet ds2d( true );
    const DescID id2d = ds2d.createDesc( ScriptCalc::attribName(), "2D" );
    Desc& desc2d = *ds2d.getDesc( id2d );
    desc2d.getValParam("interpfile")->setValue( python() );
    desc2d.getValParam("exfile")->setValue( fixture("blocks.py").buf() );
    desc2d.updateParams();
    static_cast<BinIDParam*>( desc2d.getValParam("stepout") )
					->setValue( BinID(2,3) );
    const DescID stor2d = ds2d.getStoredID( "mem:A", 0, "A" );
    for ( int idx=0; idx<desc2d.nrInputs(); idx++ )
	desc2d.setInput( idx, ds2d.getDesc(stor2d) );
    RefMan<Provider> prov2d = PF().create( desc2d );
    ASSERT_TRUE( prov2d );
    EXPECT_EQ( static_cast<const ScriptCalc&>(*prov2d).stepout(), BinID(0,3) );
}


TEST_F( ScriptCalcTest, WindowAlignsResultWithOutput )
{
    const DescID id = addScript( fixture("window.py") );
    Desc& desc = *ds_.getDesc( id );
    static_cast<IntGateParam*>( desc.getValParam("zmargin") )
				->setValue( Interval<int>(-10,10) );
    Array2DImpl<float>* arr = nullptr;
    StepInterval<float> zout;
    uiString err;
    // 100 output samples from index 100
    ASSERT_TRUE( Engine::computeTrace(ds_,id,TrcKey(BinID(104,24)),
		 StepInterval<float>(0.4f,0.796f,0.004f),arr,zout,err) )
	<< err.getFullString();
    std::unique_ptr<Array2DImpl<float>> keep( arr );
    ASSERT_EQ( arr->info().getSize(1), 100 );
    const int first = roundHalfAway( zout.start / zout.step );
    EXPECT_EQ( first, 100 );
    // The first output holds 1000 times the number of samples received plus the sample index. The
    // margin adds 10 samples on both sides of the 100, so j = 0 gives 120*1000 + 100 = 120100. A
    // shift by one sample would show up in both outputs.
    for ( int j=0; j<100; j++ )
    {
	// 120 samples sent; output j is result sample j + 10
	EXPECT_EQ( arr->get(0,j), 120000.f + float(first+j) ) << j;
	EXPECT_EQ( arr->get(1,j), volA(104,24,first+j) ) << j;
    }
}


TEST_F( ScriptCalcTest, AWindowAwayFromTheSampleStillCoversIt )
{
    const DescID id = addScript( fixture("window.py") );
    Desc& desc = *ds_.getDesc( id );
    // This window lies wholly after the sample. It is extended to 0..8 so that the sample itself
    // is included: 50 output samples need 50 + 8 = 58, hence the 58000 below. The window as given
    // would need only 55.
    static_cast<IntGateParam*>( desc.getValParam("zmargin") )
				->setValue( Interval<int>(3,8) );
    Array2DImpl<float>* arr = nullptr;
    StepInterval<float> zout;
    uiString err;
    ASSERT_TRUE( Engine::computeTrace(ds_,id,TrcKey(BinID(104,24)),
		 StepInterval<float>(0.4f,0.596f,0.004f),arr,zout,err) )
	<< err.getFullString();
    std::unique_ptr<Array2DImpl<float>> keep( arr );
    const int first = roundHalfAway( zout.start / zout.step );
    for ( int j=0; j<50; j++ )
    {
	EXPECT_EQ( arr->get(0,j), 58000.f + float(first+j) ) << j;
	EXPECT_EQ( arr->get(1,j), volA(104,24,first+j) ) << j;
    }
}


TEST_F( ScriptCalcTest, StepOutSumEqualsNumpy )
{
    const DescID id = addScript( example("ex_stepout_sum.py") );
    Desc& desc = *ds_.getDesc( id );
    ASSERT_EQ( desc.nrInputs(), 2 );
    static_cast<BinIDParam*>( desc.getValParam("stepout") )
					->setValue( BinID(1,1) );
    static_cast<IntGateParam*>( desc.getValParam("zmargin") )
				->setValue( Interval<int>(-2,3) );
    desc.getValParam("par0")->setValue( 0.75f );
    Threads::setNrThreads( 3 );
    // Restricted to positions whose whole neighbourhood exists: inline 102 with stepout 1 uses 100
    // to 104, and z = 30 with window -2..3 uses samples 28 to 33, all within the data.
    const std::string cfg = R"({"mode":"stepout_sum","inl":[102,106,2],)"
	R"("crl":[22,26,2],"z":[30,270],"window":[-2,3],"stepout":[1,1],)"
	R"("scale":0.75})";
    compareWithOracle( run(id), cfg, 30, 270 );

    // The second output is compared over the full survey and z range, edges included.
    desc.selectOutput( 1 );
    compareWithOracle( run(id), R"({"mode":"stepout_sum","inl":[100,108,2],)"
	R"("crl":[20,28,2],"z":[25,275],"window":[-2,3],"stepout":[1,1],)"
	R"("scale":0.75,"output":1})", 25, 275 );
}


TEST_F( ScriptCalcTest, ParametersExampleEqualsNumpy )
{
    const BufferString tmpdir = File::makeTempDir( "scriptcalc" );
    const BufferString table = FilePath( tmpdir.buf(), "t.txt" ).fullPath();
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(table.buf(),BufferString("0.25\n"),err) );

    const DescID id = addScript( example("ex_params.py") );
    Desc& desc = *ds_.getDesc( id );
    // These values are exact in binary, so the float parameters and the decimal numbers in the
    // JSON below are the same.
    const float par[] = { 2.f, -0.5f, 0.75f, -1.5f, 1.25f, 0.125f };
    for ( int idx=0; idx<6; idx++ )
	desc.getValParam( BufferString("par",idx).buf() )->setValue( par[idx] );
    desc.getValParam("selection")->setValue( 1 );

    // The stored extra values, as the editor keeps them
    ExtProc ext( example("ex_params.py"), python() );
    // This object only serves to produce the encoded text; the run gets the values through the
    // encodedpars parameter.
    ASSERT_TRUE( ext.isOK() );
    ext.setParamFValue( "Gain", 0.5f );
    ext.setParamStrValue( "Mode", "Absolute" );
    ext.setParamStrValue( "Table", table );
    desc.getValParam("encodedpars")->setValue( ext.getParamsEncodedStr() );

    compareWithOracle( run(id,2), R"({"mode":"params","inl":[100,108,2],)"
	R"("crl":[20,28,2],"z":[25,275],"par":[2,-0.5,0.75,-1.5,1.25,0.125],)"
	R"("flip":true,"gain":0.5,"absolute":true,"table":0.25})", 25, 275 );
    // The table file has to exist until the run is over, as the script gets just its path.
    File::removeDir( tmpdir.buf() );
}


TEST_F( ScriptCalcTest, MissingNeighboursAndUndefinedSamples )
{
    // A hole in the data: undefined samples go to the script as 0
    MemSeisData* md = MemSeisData::find( "mem:A" );
    float* trc = md->trace( TrcKey(BinID(100,20)) );
    // Element 10 is sample index 25 + 10 = 35, the one treated as 0 in the expected sum. The
    // volume is changed in place; SetUp makes a new one for the next test.
    trc[10] = mUdf(float);
    const DescID id = addScript( fixture("blocks.py") );
    Desc& desc = *ds_.getDesc( id );
    static_cast<BinIDParam*>( desc.getValParam("stepout") )
					->setValue( BinID(1,1) );
    static_cast<IntGateParam*>( desc.getValParam("zmargin") )
				->setValue( Interval<int>(0,0) );
    desc.selectOutput( 1 );
    RefMan<MemSeisData> out = run( id );
    ASSERT_TRUE( out );

    // At the corner, the neighbours outside the survey are the centre
    const BinID pos( 100, 20 );
    const float* got = out->trace( TrcKey(pos) );
    ASSERT_NE( got, nullptr );
    for ( int z=25; z<=275; z++ )
    {
	double expected = 0.;
	int j = 0;
	// Rebuilds the script's weighted sum with weight 1 + 100*i + j, so 1 to 9 for the first input
	// and 101 to 109 for the second. Distinct weights expose swapped traces or inputs. Five of the
	// nine neighbours fall outside at this corner and repeat the centre, so the undefined sample
	// zeroes six terms at z = 35.
	for ( int di=-1; di<=1; di++ )
	    for ( int dc=-1; dc<=1; dc++, j++ )
	    {
		// Offsets count traces, and the survey has a step of 2 in both directions. From this
		// corner only the low sides can be left, so the upper limits need no test.
		BinID nb( pos.inl()+2*di, pos.crl()+2*dc );
		if ( nb.inl() < 100 || nb.crl() < 20 )
		    nb = pos;
		for ( int i=0; i<2; i++ )
		{
		    float val = i==0 ? volA(nb.inl(),nb.crl(),z)
				     : volB(nb.inl(),nb.crl(),z);
		    if ( i == 0 && nb == pos && z == 35 )
			val = 0.f;
		    expected += (1 + i*100 + j) * double(val);
		}
	    }
	ASSERT_NEAR( got[z-25], expected, 1e-4*(1+std::abs(expected)) ) << z;
    }
}


TEST_F( ScriptCalcTest, ParallelFlagDecidesTheNumberOfChildren )
{
    // Four threads are offered, so a single child for the serial script can only come from its own
    // flag.
    Threads::setNrThreads( 4 );
    const DescID serial = addScript( fixture("serial.py") );
    RefMan<Provider> prov = PF().create( *ds_.getDesc(serial) );
    ASSERT_TRUE( prov );
    EXPECT_FALSE( prov->allowParallelComputation() );
    prov = nullptr;
    // One child for the run, also with several provider trees
    for ( int nrtrees=1; nrtrees<=3; nrtrees++ )
    {
	startCounting();
	RefMan<MemSeisData> out = run( serial, nrtrees );
	ASSERT_TRUE( out );
	EXPECT_EQ( nrComputeStarts(), 1 ) << nrtrees;
	for ( int inl=100; inl<=108; inl+=2 )
	    EXPECT_EQ( out->trace(TrcKey(BinID(inl,24)))[40],
		       volA(inl,24,25+40) );
    }
    RefMan<MemSeisData> out;

    const DescID copy = addScript( example("ex_copy.py") );
    startCounting();
    out = run( copy );
    ASSERT_TRUE( out );
    // The exact number depends on how the work is spread, so only the bounds are fixed: more than
    // one child and at most one per thread.
    EXPECT_GT( nrComputeStarts(), 1 );
    EXPECT_LE( nrComputeStarts(), 4 );
}


TEST_F( ScriptCalcTest, BrokenScriptComputesNothing )
{
    const DescID id = addScript( fixture("die_mid.py") );
    MemSeisData::remove( "mem:Out" );
    // The engine is set up here because run would report the failing execute as a test failure.
    // What counts is that failed positions are reported and that the script's own message reaches
    // the log.
    Engine eng( ds_, id );
    eng.setNrProviderTrees( 1 );
    eng.setOutput( new MemOutputSink("mem:Out") );
    eng.execute();
    EXPECT_GT( eng.nrFailedPositions(), 0 );
    EXPECT_TRUE( log_.hasError("dying after two traces") );
}


TEST_F( ScriptCalcTest, CancellingEndsScriptsThatNeverAnswer )
{
    const DescID id = addScript( fixture("hang_trace.py") );
    startCounting();
    MemSeisData::remove( "mem:Out" );
    Engine eng( ds_, id );
    eng.setNrProviderTrees( 2 );
    eng.setOutput( new MemOutputSink("mem:Out") );
    // Stays -1 while execute is running, then becomes 1 or 0. The loop below also stops on a
    // result, so an early end of the run cannot leave it waiting for a second child.
    std::atomic<int> result( -1 );
    std::thread runner( [&]{ result = eng.execute() ? 1 : 0; } );
    while ( nrComputeStarts() < 2 && result < 0 )
	std::this_thread::sleep_for( std::chrono::milliseconds(10) );
    std::this_thread::sleep_for( std::chrono::milliseconds(200) );
    // Deliberately not an ASSERT: returning while the thread is still joinable would end the whole
    // test program.
    EXPECT_EQ( result, -1 );	// stuck in the scripts
    eng.cancel();		// reaches the scripts through the providers
    runner.join();
    EXPECT_EQ( result, 0 );
    EXPECT_EQ( MemSeisData::find("mem:Out"), nullptr );
    // Cancelling must also have reaped the scripts, since ended but unreaped children would still
    // be listed.
    EXPECT_TRUE( children().empty() );
}
