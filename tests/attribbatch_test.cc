// Requests od_batch attrib must refuse or bound, tried with the real
// od_batch as a user would: every attribute parameter outside its meaning,
// a parameter given twice, subselections beyond the data, names that do not
// exist in a stored set and memory that cannot be had. A refusal ends with
// a non-zero status and a message naming what was wrong and what is
// allowed, and leaves no entry in the store.

#include "demosurvey.h"
#include "file.h"
#include "iopar.h"
#include "runcommand.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

// Runs the real od_batch through a shell on a small survey and judges it by its exit status, its
// printed text and the survey's seismic index file. The fixture builds the survey and offers two
// checks: expectRefused, which wants a failure, the given message parts and an unchanged index,
// and expectWritten, which wants success and hands back the line that tells what was written. Two
// tables feed parameterised tests, one of attribute values and one of subselections; the single
// tests after them cover repeats, stored sets, memory and inputs with too little data. Many
// expected numbers follow from the survey's size, so changing the survey means changing the
// tables.
const char* sSurv = "Attrib_Batch";
typedef std::vector<std::string> Args;

// Inside single quotes the shell takes every character literally except the quote itself, which is
// written by closing the text, adding an escaped quote and opening it again: it's becomes
// 'it'\''s'. Names with spaces, such as Seismic 2D, stay one argument this way.
std::string shellQuoted( const std::string& arg )
{
    std::string res( "'" );
    for ( const char c : arg )
	res += c == '\'' ? std::string( "'\\''" ) : std::string( 1, c );
    return res + "'";
}

// A file that cannot be opened gives an empty string, which the index checks below read as a store
// without entries.
std::string fileText( const std::string& fnm )
{
    std::ifstream strm( fnm, std::ios::binary );
    std::stringstream ss;
    ss << strm.rdbuf();
    return ss.str();
}

// The outcome of one od_batch run: its exit status as attrib() reduces it, and the printed text
// the tests search. The status is -1 until a run has set it.
struct BatchRun
{
    int		status_ = -1;
    std::string	out_;
};

// A survey of 41 x 41 traces, 501 samples of 4 ms, with 2D lines; made
// once: refused runs leave it as it was.
class AttribBatch : public ::testing::Test
{
protected:
    // GoogleTest calls this once for each test suite, and the parameterised classes derived from
    // this one are suites of their own. Each therefore gets a fresh folder and survey, and outputs
    // stored by one suite are not there in the next.
    static void SetUpTestSuite()
    {
	root_ = new std::string( File::makeTempDir("attribbatch").buf() );
	Synth::DemoSetup su;
	su.inlrg_ = StepInterval<int>( 100, 140, 1 );
	su.crlrg_ = StepInterval<int>( 300, 340, 1 );
	Synth::DemoSurvey demo( su );
	// The result is kept instead of asserted, so that SetUp can fail each test of the suite when
	// there is no survey to run on.
	built_ = demo.build( root_->c_str(), sSurv );
	if ( !built_ )
	    std::fprintf( stderr, "%s\n", demo.errMsg().buf() );
    }
    static void TearDownTestSuite()
    {
	// Takes along all that the tests put under the folder, the stored outputs and the attribute
	// set files included.
	File::removeDir( root_->c_str() );
	delete root_;
    }
    void SetUp() override	{ ASSERT_TRUE( built_ ); }

    // Read from disk again at each call, because the entries are written by another process.
    static std::string index()
    { return fileText( *root_ + "/" + sSurv + "/Seismics/.omf" ); }
    static int nrEntries()
    {
	const std::string idx = index();
	int nr = 0;
	// Each entry has one name line in the index, so counting the marker counts the entries. The
	// p++ steps past the start of the last match; without it the search would find the same one
	// forever.
	for ( size_t p=0; (p = idx.find(".Name: ",p)) != std::string::npos;
	      p++ )
	    nr++;
	return nr;
    }
    // The marker before the name and the line end after it make this a whole-name match: looking
    // for 'Line A' does not find 'Line A only'.
    static bool hasEntry( const std::string& nm )
    { return index().find(".Name: " + nm + "\n") != std::string::npos; }

    // od_batch attrib ARGS -o OUT on the survey; shellpre goes before it
    // (a ulimit).
    static BatchRun attrib( const Args& args, const std::string& out,
		       const std::string& shellpre="" )
    {
	// The prefix stays unquoted since it is shell code, while the program path and the arguments
	// are quoted to reach od_batch unchanged.
	std::string cmd = shellpre + shellQuoted( std::string(ORV_BIN_DIR)
					     + "/od_batch" ) + " attrib";
	for ( const auto& a : args )
	    cmd += " " + shellQuoted( a );
	cmd += " -o " + shellQuoted( out ) + " --threads 2 --survey "
	     + shellQuoted( *root_ ) + " " + sSurv;
	BatchRun run;
	// The parentheses put a prefix such as ulimit and the program in one subshell, so the limit
	// does not reach the test itself. With /dev/null as input, anything that reads from it gets
	// end of file at once instead of waiting.
	run.out_ = testutil::runCommand( "(" + cmd + ") </dev/null",
					 run.status_ );
	// runCommand gives a wait status, which is decoded here. A shell ended by a signal becomes
	// 128; when the program under the shell is ended by one, the shell reports 128 plus its
	// number. Both ways a status below 128 means the program ended by itself.
	run.status_ = WIFEXITED(run.status_) ? WEXITSTATUS(run.status_) : 128;
	return run;
    }

    // The run is refused with every part in its message, storing nothing.
    static void expectRefused( const Args& args,
			       const std::vector<std::string>& parts,
			       const std::string& out="Refused" )
    {
	// The count also catches an entry left under a name other than the requested one, which
	// hasEntry alone would miss.
	const int before = nrEntries();
	const BatchRun run = attrib( args, out );
	EXPECT_NE( run.status_, 0 ) << run.out_;
	for ( const auto& part : parts )
	    EXPECT_NE( run.out_.find(part), std::string::npos )
		<< "'" << part << "' not in: " << run.out_;
	EXPECT_FALSE( hasEntry(out) ) << run.out_;
	EXPECT_EQ( nrEntries(), before );
    }

    // The run ends well: its "Wrote" line.
    static std::string expectWritten( const Args& args, const std::string& out )
    {
	const BatchRun run = attrib( args, out );
	EXPECT_EQ( run.status_, 0 ) << run.out_;
	EXPECT_TRUE( hasEntry(out) ) << run.out_;
	// The returned text runs from the word Wrote to the end of its line. If no line end follows,
	// find gives npos, the length becomes very large and substr stops at the end of the output.
	const size_t p = run.out_.find( "Wrote '" + out + "'" );
	// ADD_FAILURE records the failure without leaving the test, so the caller gets an empty string
	// and its own search in it fails as well.
	if ( p == std::string::npos )
	    { ADD_FAILURE() << run.out_; return std::string(); }
	return run.out_.substr( p, run.out_.find('\n',p) - p );
    }

    // Owned by the suite: allocated in SetUpTestSuite and deleted in TearDownTestSuite, so it is
    // valid only between the two.
    static std::string*	root_;
    static bool		built_;
};

std::string* AttribBatch::root_ = nullptr;
bool AttribBatch::built_ = false;


// One refused request. The name becomes part of the test's name, so it must be unique in the table
// and hold only letters, digits and underscores.
struct ValueCase
{
    const char*			name_;
    Args			args_;	// attribute, key=value ..., inputs
    std::vector<std::string>	parts_;	// attribute, parameter, value, range
};

// This script is run with two inputs in the table below. Its own minimum margin, a start at most
// -1 and a stop at least 1, is what refuses zmargin=0,2.
const std::string sScript = std::string( ORV_SOURCE_DIR )
			  + "/python/orvpy/ex_stepout_sum.py";

// This script is run with one input and supplies the choice parameter, Keep or Flip, for the
// unknown selection case.
const std::string sParamsScript = std::string( ORV_SOURCE_DIR )
				+ "/python/orvpy/ex_params.py";

// Several ranges come from the fixture's survey. Samples of 4 ms give a highest frequency of
// 1/(2*0.004) = 125 Hz; 501 samples span 500 steps or 2000 ms, the limit of gates in ms and of
// margins in samples; 41 inlines or crosslines leave a stepout of at most 40. The other limits
// belong to the attribute's parameter itself, such as 1 to 10000 for niter.
const std::vector<ValueCase>& valueCases()
{
    static const std::vector<ValueCase> cases = {
	{ "CascadeStepZero", {"CascadeCalc","step=0","-i","Seismic"},
	  {"CascadeCalc","'step' = 0","above 0 and at most 125 Hz"} },
	{ "CascadeStepNegative", {"CascadeCalc","step=-5","-i","Seismic"},
	  {"CascadeCalc","'step' = -5","above 0 and at most 125 Hz"} },
	{ "CascadeStepBeyondNyquist", {"CascadeCalc","step=130","-i",
	  "Seismic"}, {"CascadeCalc","'step' = 130","at most 125 Hz"} },
	{ "CascadeStepInfinite", {"CascadeCalc","step=inf","-i","Seismic"},
	  {"CascadeCalc","'step' = inf","a finite number"} },
	{ "CascadeStepNaN", {"CascadeCalc","step=nan","-i","Seismic"},
	  {"CascadeCalc","'step' = nan","a finite number"} },
	{ "CascadeGateReversed", {"CascadeCalc","gate=20,-20","-i",
	  "Seismic"}, {"CascadeCalc","'gate' = 20,-20","not reversed"} },
	{ "CascadeGateInfinite", {"CascadeCalc","gate=-inf,20","-i",
	  "Seismic"}, {"CascadeCalc","'gate' = -inf,20","finite"} },
	{ "CascadeGateBeyondTrace", {"CascadeCalc","gate=-5000,20","-i",
	  "Seismic"}, {"CascadeCalc","'gate' = -5000","-2000 to 2000 ms"} },
	{ "LTFStepZero", {"LTFAttrib","step=0","-i","Seismic"},
	  {"LTFAttrib","'step' = 0","above 0"} },
	{ "LTFIterationsZero", {"LTFAttrib","niter=0","-i","Seismic"},
	  {"LTFAttrib","'niter' = 0","1 to 10000"} },
	{ "LTFIterationsNegative", {"LTFAttrib","niter=-4","-i","Seismic"},
	  {"LTFAttrib","'niter' = -4","1 to 10000"} },
	{ "LTFIterationsBeyondLimit", {"LTFAttrib","niter=20000","-i",
	  "Seismic"}, {"LTFAttrib","'niter' = 20000","1 to 10000"} },
	{ "EFDSpectrumStepZero", {"EFDSpectrumAttrib","nrmodes=3","step=0",
	  "-i","Seismic"}, {"EFDSpectrumAttrib","'step' = 0","above 0"} },
	{ "EFDSpectrumModesZero", {"EFDSpectrumAttrib","nrmodes=0","-i",
	  "Seismic"}, {"EFDSpectrumAttrib","'nrmodes' = 0","1 to 10000"} },
	{ "EFDModesNegative", {"EFDModesAttrib","nrmodes=-2","-i",
	  "Seismic"}, {"EFDModesAttrib","'nrmodes' = -2","1 to 10000"} },
	{ "EFDModesBeyondLimit", {"EFDModesAttrib","nrmodes=10001","-i",
	  "Seismic"}, {"EFDModesAttrib","'nrmodes' = 10001","1 to 10000"} },
	{ "EFDModesNotWhole", {"EFDModesAttrib","nrmodes=2.5","-i",
	  "Seismic"}, {"EFDModesAttrib","'nrmodes' = 2.5","whole number"} },
	{ "MLVSizeBelow", {"MLVFilter","size=1","-i","Seismic"},
	  {"MLVFilter","'size' = 1","3 to 9"} },
	{ "MLVSdevsAbove", {"MLVFilter","sdevs=7","-i","Seismic"},
	  {"MLVFilter","'sdevs' = 7","0.5 to 6"} },
	{ "MLVOutputUnknown", {"MLVFilter","output=9","-i","Seismic"},
	  {"MLVFilter","'output' = 9","0 to 3"} },
	{ "TiltStepoutZero", {"TiltCalc","stepout=0,1","-i","Intercept",
	  "-i","Gradient"}, {"TiltCalc","'stepout' = 0 (inline)","1 to 10"} },
	{ "TiltGateBeyondLimit", {"TiltCalc","gate=-200,20","-i",
	  "Intercept","-i","Gradient"},
	  {"TiltCalc","'gate' = -200 (start)","-100 to 100"} },
	{ "TiltBackgroundReversed", {"TiltCalc","gateBG=300,-300","-i",
	  "Intercept","-i","Gradient"},
	  {"TiltCalc","'gateBG' = 300,-300","not reversed"} },
	{ "DeltaOperatorUnknown", {"DeltaCalc","operator=3","-i","Seismic"},
	  {"DeltaCalc","'operator' = 3","0 to 2 (Kroon_3, Farid_5, Farid_7)"} },
	{ "OffsetCorrelationAbove", {"OffsetCalc","output=4",
	  "correlation=1.5","-i","Intercept","-i","Gradient"},
	  {"OffsetCalc","'correlation' = 1.5","-1 to 1"} },
	{ "OffsetDeviationNegative", {"OffsetCalc","output=3",
	  "intercept_dev=-1","-i","Intercept","-i","Gradient"},
	  {"OffsetCalc","'intercept_dev' = -1","at least 0"} },
	{ "ScriptMarginBeyondLimit", {"ScriptCalc",
	  std::string("interpfile=")+ORV_PYTHON,"exfile="+sScript,
	  "zmargin=-2000,2","-i","Seismic","-i","Seismic"},
	  // beyond the parameter's limit and the trace: the narrower is told
	  {"ScriptCalc","'zmargin' = -2000","-500 to 500 samples"} },
	{ "ScriptMarginBeyondTrace", {"ScriptCalc",
	  std::string("interpfile=")+ORV_PYTHON,"exfile="+sScript,
	  "zmargin=-600,2","-i","Seismic","-i","Seismic"},
	  {"ScriptCalc","'zmargin' = -600","-500 to 500 samples"} },
	{ "ScriptMarginBelowScriptsMinimum", {"ScriptCalc",
	  std::string("interpfile=")+ORV_PYTHON,"exfile="+sScript,
	  "zmargin=0,2","-i","Seismic","-i","Seismic"},
	  {"ScriptCalc","'zmargin' = 0,2","a start at most -1 and a stop at"
	   " least 1 (the script's minimum)"} },
	{ "ScriptStepoutBeyondSurvey", {"ScriptCalc",
	  std::string("interpfile=")+ORV_PYTHON,"exfile="+sScript,
	  "stepout=50,1","-i","Seismic","-i","Seismic"},
	  {"ScriptCalc","'stepout' = 50 (inline)","0 to 40 inlines"} },
	{ "ScriptStepoutNegative", {"ScriptCalc",
	  std::string("interpfile=")+ORV_PYTHON,"exfile="+sScript,
	  "stepout=1,-3","-i","Seismic","-i","Seismic"},
	  {"ScriptCalc","'stepout' = -3 (crossline)","0 to 40 crosslines"} },
	{ "ScriptSelectionUnknown", {"ScriptCalc",
	  std::string("interpfile=")+ORV_PYTHON,"exfile="+sParamsScript,
	  "selection=2","-i","Seismic"},
	  {"ScriptCalc","'selection' = 2","0 to 1 (Keep, Flip)"} },
	{ "OffsetClassWidthNegative", {"OffsetCalc","output=5",
	  "class2width=-0.5","-i","Intercept","-i","Gradient"},
	  {"OffsetCalc","'class2width' = -0.5","at least 0"} },
	{ "ScriptParameterInfinite", {"ScriptCalc",
	  std::string("interpfile=")+ORV_PYTHON,"exfile="+sScript,
	  "par0=-inf","-i","Seismic","-i","Seismic"},
	  {"ScriptCalc","'par0' = -inf","a finite number"} },
    };
    return cases;
}

// Joins the survey fixture with a table row as parameter, so each row runs and fails as a test of
// its own.
class AttribValues : public AttribBatch,
		     public ::testing::WithParamInterface<ValueCase> {};

} // namespace


TEST_P( AttribValues, AreRefusedNamingTheRange )
{
    const ValueCase& vc = GetParam();
    // The output name is left at its default for all rows: a refused run stores nothing, so the
    // name stays free for the next.
    expectRefused( vc.args_, vc.parts_ );
}

// The function names each test after its row, as in
// Batch/AttribValues.AreRefusedNamingTheRange/CascadeStepZero, where GoogleTest would otherwise
// use the row's index.
INSTANTIATE_TEST_SUITE_P( Batch, AttribValues,
    ::testing::ValuesIn(valueCases()),
    []( const ::testing::TestParamInfo<ValueCase>& info )
    { return std::string( info.param.name_ ); } );


// Twice the same value passes; two different values are refused.
TEST_F( AttribBatch, RepeatedParameter )
{
    // The gate between the two steps makes sure a repeat is also found when the two are not next
    // to each other, and the message must quote both values.
    expectRefused( {"CascadeCalc","step=5","gate=-20,20","step=6","-i",
		    "Seismic"},
		   {"CascadeCalc","'step' is given twice","'5'","'6'"} );
    // Options too: a second range that differs, or threads beyond reason
    expectRefused( {"DeltaCalc","--inl","100,101","--inl","102,103","-i",
		    "Seismic"},
		   {"--inl is given twice","'100,101'","'102,103'"} );
    expectRefused( {"DeltaCalc","-a","A","-a","B","-i","Seismic"},
		   {"-a is given twice"} );
    expectRefused( {"DeltaCalc","--threads","100000","-i","Seismic"},
		   {"--threads","0 to 1024"} );
    // Inlines 100 and 101 with 41 crosslines each give 82 traces, the same as when the range is
    // given once.
    const std::string wrote = expectWritten( {"DeltaCalc","operator=1",
	"operator=1","--inl","100,101","--inl","100,101","-i","Seismic"},
	"Twice the same" );
    EXPECT_NE( wrote.find("82 traces"), std::string::npos ) << wrote;
    // Traces 1 to 3 of one line must give 3 traces; a line taken twice would give 6. The colon in
    // the search below keeps a count such as 13 from matching.
    const std::string lines = expectWritten( {"DeltaCalc","--2d","--line",
	"Line B","--line","Line B","--trc","1,3","-i","Seismic 2D"},
	"Line twice" );
    EXPECT_NE( lines.find(": 3 traces"), std::string::npos ) << lines;
}


namespace
{
// One subselection and its outcome. Whether wrote_ is set decides which check runs, so a refused
// row has a null there and fills parts_, while a clipped row leaves parts_ empty.
struct SubselCase
{
    const char*			name_;
    Args			args_;
    const char*			wrote_;	// in the Wrote line; null: refused
    std::vector<std::string>	parts_;	// of the refusal
};

// The counts follow from inlines 100-140 and crosslines 300-340. Inlines 130,200 are cut to
// 130-140, 11 times 41 or 451 traces; crosslines 0,302 on one inline leave 300, 301 and 302. The Z
// range 1900,9000 ms is cut at 2000 and reported in seconds as 1.9-2. Crosslines -20,-10 also
// check that a value starting with a dash is taken as the option's value.
const std::vector<SubselCase>& subselCases()
{
    static const std::vector<SubselCase> cases = {
	{ "InlinesClipped", {"--inl","130,200"}, "451 traces", {} },
	{ "CrosslinesClipped", {"--inl","100,100","--crl","0,302"},
	  "3 traces", {} },
	// 90, 110, 130 (150 is beyond): the first two inside are kept
	{ "InlinesWithStep", {"--inl","90,150,20","--crl","300,300"},
	  "2 traces", {} },
	{ "InlinesOutside", {"--inl","500,600"}, nullptr,
	  {"--inl 500,600","holds nothing","inlines (100-140)"} },
	{ "CrosslinesOutside", {"--crl","-20,-10"}, nullptr,
	  {"--crl -20,-10","holds nothing","crosslines (300-340)"} },
	{ "InlinesReversed", {"--inl","120,110"}, nullptr,
	  {"--inl 120,110","reversed"} },
	{ "InlinesNotNumbers", {"--inl","a,b"}, nullptr,
	  {"bad range --inl a,b"} },
	{ "InlineStepZero", {"--inl","100,110,0"}, nullptr,
	  {"--inl 100,110,0","step"} },
	{ "ZClipped", {"--inl","100,100","--z","1900,9000"}, "Z 1.9-2", {} },
	{ "ZOutside", {"--z","5000,6000"}, nullptr,
	  {"--z 5000,6000","outside the survey's Z range 0,2000 ms"} },
	{ "ZReversed", {"--z","100,50"}, nullptr, {"--z 100,50","reversed"} },
	{ "ZInfinite", {"--z","0,inf"}, nullptr, {"bad Z range 0,inf"} },
	{ "TracesWithoutLine", {"--2d","--trc","1,5"}, nullptr,
	  {"--trc 1,5","--line"} },
	{ "TracesReversed", {"--2d","--line","Line A","--trc","10,1"},
	  nullptr, {"--trc 10,1","reversed"} },
	{ "TracesOutside", {"--2d","--line","Line A","--trc",
	  "100000,200000"}, nullptr,
	  {"--trc 100000,200000","holds nothing","traces of line 'Line A'"} },
	{ "TracesClipped", {"--2d","--line","Line A","--trc","-50,4"},
	  "4 traces", {} },
	{ "LineUnknown", {"--2d","--line","Line Z"}, nullptr,
	  {"no 2D line 'Line Z'","Line A","Line D"} },
	{ "LineOptionsOn3D", {"--line","Line A"}, nullptr, {"--2d"} },
    };
    return cases;
}

// A class of its own because its parameter is a SubselCase; the survey and the checks come from
// the same fixture.
class AttribSubselections : public AttribBatch,
			    public ::testing::WithParamInterface<SubselCase> {};
}


TEST_P( AttribSubselections, AreClippedOrRefused )
{
    const SubselCase& sc = GetParam();
    // The row's own options decide the input: with --2d the run gets the 2D data, else the volume.
    // The row with --line but no --2d thus asks for a line of a volume and must be told about
    // --2d.
    const bool is2d = std::find( sc.args_.begin(), sc.args_.end(), "--2d" )
		    != sc.args_.end();
    Args args = { "DeltaCalc", "-i", is2d ? "Seismic 2D" : "Seismic" };
    args.insert( args.end(), sc.args_.begin(), sc.args_.end() );
    // Each row has its own output name, so an entry found in the index can only come from this
    // row's run.
    const std::string out = std::string( "Sub " ) + sc.name_;
    if ( !sc.wrote_ )
	{ expectRefused( args, sc.parts_, out ); return; }
    const std::string wrote = expectWritten( args, out );
    EXPECT_NE( wrote.find(sc.wrote_), std::string::npos ) << wrote;
}

INSTANTIATE_TEST_SUITE_P( Batch, AttribSubselections,
    ::testing::ValuesIn(subselCases()),
    []( const ::testing::TestParamInfo<SubselCase>& info )
    { return std::string( info.param.name_ ); } );


// Names in a stored set that the set or the survey do not have are refused,
// naming the missing item and listing what there is; so are values.
TEST_F( AttribBatch, StoredSetNamesAndValues )
{
    // One attribute set: the name of the stored input, the definition of the attribute that uses
    // it, further arguments for od_batch and the parts its message must have.
    struct SetCase
    {
	const char*		name_;
	const char*		storedid_;
	const char*		def_;
	Args			extra_;
	std::vector<std::string> parts_;
    };
    const SetCase cases[] = {
	{ "UnknownAttribute", "Seismic", "NoSuchCalc operator=0", {},
	  {"'NoSuchCalc' is not available","available:","DeltaCalc"} },
	{ "UnknownUserRef", "Seismic", "DeltaCalc operator=0",
	  {"-a","Missing"}, {"no attribute 'Missing'","it has: Grad"} },
	{ "UnknownInput", "No such volume", "DeltaCalc operator=0", {},
	  {"no volume named 'No such volume'","it has:","Seismic",
	   "Intercept"} },
	{ "ValueOutsideRange", "Seismic", "DeltaCalc operator=5", {},
	  {"DeltaCalc 'Grad'","'operator' = 5","0 to 2"} },
	{ "ConflictingRepeat", "Seismic", "DeltaCalc operator=0 operator=1",
	  {}, {"'operator'","given twice","'0'","'1'"} },
	{ "NotAChoice", "Seismic", "DeltaCalc operator=x", {},
	  {"DeltaCalc","'operator' = x","one of Kroon_3, Farid_5, Farid_7"} },
    };
    for ( const SetCase& sc : cases )
    {
	// All cases share one test, so this adds the case's name to any failure reported from the
	// helpers.
	SCOPED_TRACE( sc.name_ );
	// The set has two items: 0 is the stored input and 1 the attribute, called Grad, whose first
	// input is item 0. The input is given by its name, also as the storage id, so the case with an
	// unknown volume fails on that name.
	IOPar iop( "Attribute Set" );
	iop.set( "Type", "3D" );
	iop.set( "0.Definition", BufferString("Storage id=\"",sc.storedid_,
					      "\"").buf() );
	iop.set( "0.UserRef", sc.storedid_ );
	iop.set( "1.Definition", sc.def_ );
	iop.set( "1.UserRef", "Grad" );
	iop.set( "1.Input.0", 0 );
	const std::string fnm = *root_ + "/" + sc.name_ + ".attrset";
	// Stops the test if the file is not there, since od_batch would then refuse the missing file
	// and not the content under test.
	ASSERT_TRUE( iop.write(fnm.c_str(),"Attribute Set") );
	// The file takes the place of the attribute's name as the first argument. No -i is needed,
	// because the set itself names its input.
	Args args = { fnm };
	args.insert( args.end(), sc.extra_.begin(), sc.extra_.end() );
	expectRefused( args, sc.parts_ );
    }
}


// Memory that cannot be had: a clear message and a non-zero status, no
// abort and no entry without data. The reassigned spectrum of 10000
// frequencies holds every frequency of a trace at once.
TEST_F( AttribBatch, MemoryThatCannotBeHad )
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // GTEST_SKIP returns from the test, so the run below is not started in such a build.
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
    // Up to 125 Hz in steps of 0.0125 Hz makes 10000 frequencies, the number the test relies on;
    // at 501 samples that is about 5 million values for a single trace.
    const Args args = { "CascadeCalc", "reassign=true", "step=0.0125",
			"--inl", "100,101", "-i", "Seismic" };
    const int before = nrEntries();
    // ulimit -v counts in units of 1024 bytes, so the program gets about 117 MiB of address space.
    // The limit has to leave room for od_batch to start and yet be too small for the spectrum.
    const BatchRun run = attrib( args, "No memory", "ulimit -v 120000; " );
    EXPECT_NE( run.status_, 0 ) << run.out_;
    // An uncaught exception would abort the program, which shows here as 134, or 128 plus signal
    // 6. A caught one ends with main's status 1.
    EXPECT_LT( run.status_, 128 ) << "ended by a signal: " << run.out_;
    EXPECT_NE( run.out_.find("memory"), std::string::npos ) << run.out_;
    EXPECT_FALSE( hasEntry("No memory") ) << run.out_;
    EXPECT_EQ( nrEntries(), before );
}


// A line the input does not hold is refused, listing the lines it has.
TEST_F( AttribBatch, LineNotInTheInput )
{
    // This run must come first: it stores an output that holds Line A alone, which is the input of
    // the refused run. Line B does exist in the survey, so the refusal has to come from looking at
    // the input's own lines.
    const std::string wrote = expectWritten( {"DeltaCalc","--2d","--line",
	"Line A","-i","Seismic 2D"}, "Line A only" );
    EXPECT_FALSE( wrote.empty() );
    expectRefused( {"DeltaCalc","--2d","--line","Line B","-i","Line A only"},
		   {"line 'Line B' is not in the input 'Line A only'",
		    "it has: Line A"} );
}


// Positions where an input has no data give no result: when none is left,
// the run fails instead of writing an output without traces.
TEST_F( AttribBatch, NoPositionWithData )
{
    // Two inlines by two crosslines make an input with data at 4 positions only.
    const std::string wrote = expectWritten( {"DeltaCalc","--inl","100,101",
	"--crl","300,301","-i","Gradient"}, "Corner" );
    EXPECT_NE( wrote.find(": 4 traces"), std::string::npos ) << wrote;
    // Inlines 120 and 121 lie inside the survey, so the range is valid and 2 times 41 gives the 82
    // positions of the message. Corner has data on inlines 100 and 101 only, which leaves no
    // position where both inputs have data.
    expectRefused( {"TiltCalc","-i","Intercept","-i","Corner","--inl",
		    "120,121"},
		   {"None of the 82 position(s) asked for gave a result"} );
}
