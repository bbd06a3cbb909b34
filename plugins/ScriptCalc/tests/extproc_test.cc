/*
 * Checks how an ExtProc reads a script's JSON description, changes and stores its values, and
 * loads real scripts. The first group feeds JSON text directly into an object without a script, so
 * that defaults, wrong types and the coding of stored parameters are tested without a process. The
 * second group starts the example and fixture scripts with the test Python and checks the messages
 * of failed loads, the interpreter setting and the query time-out.
 */
#include "extproc.h"
#include "json.h"
#include "procinst.h"
#include "scriptfixture.h"
#include "scriptprotocol.h"

#include "envvars.h"
#include "file.h"
#include "filepath.h"

#include <thread>
#include <unistd.h>

using namespace scriptfx;

namespace
{

//! An ExtProc holding a description without a script behind it
struct Described
{
    // The empty script name means there is nothing to load; the description is put in afterwards.
    // A text that does not parse to an object is reported but does not stop the test, as EXPECT_EQ
    // goes on.
    explicit Described( const char* jsontxt )
	: ext_("", "")
    {
	const json::Element pars = json::parseText( jsontxt );
	EXPECT_EQ( pars.mValueType, json::ObjectVal ) << jsontxt;
	ext_.setParamsForTest( pars );
    }
    ExtProc ext_;
};

} // namespace


class ExtProcDesc : public ScriptTest {};

// An absent member must read as a usable default: one input, one output, parallel allowed, window
// and step-out zero. A missing float reads as 1e30, the undefined value.
TEST_F( ExtProcDesc, BareDescriptionGivesTheDefaults )
{
    Described d( "{}" );
    ExtProc& ext = d.ext_;
    EXPECT_EQ( ext.numInput(), 1 );
    EXPECT_EQ( ext.numOutput(), 1 );
    EXPECT_TRUE( ext.doParallel() );
    EXPECT_TRUE( ext.getInputNames().isEmpty() );
    EXPECT_TRUE( ext.getOutputNames().isEmpty() );
    // An absent window or step-out counts as hidden, whereas one that is present without "Hidden"
    // is shown, as the next test checks.
    EXPECT_TRUE( ext.hideZMargin() );
    EXPECT_TRUE( ext.hideStepOut() );
    EXPECT_EQ( ext.zmargin(), Interval<int>(0,0) );
    EXPECT_EQ( ext.stepout(), BinID(0,0) );
    EXPECT_EQ( ext.paramValue(3), 1e30f );
    EXPECT_EQ( ext.selectValue(), 0 );
    EXPECT_EQ( ext.numSelect(), 0 );
    EXPECT_FALSE( ext.hasNewParams() );
    // No script: nothing is started
    EXPECT_EQ( ext.getIdleInst(10), nullptr );
    EXPECT_FALSE( ext.isOK() );
}


// Covers each kind of member once in its proper form, including indices past the end of a list.
TEST_F( ExtProcDesc, ReadersFollowTheDescription )
{
    Described d( R"({"Input":"Seis","Output":["o1","o2","o3"],
	"ZSampMargin":{"Value":[-4,6],"Minimum":[-1,2],"Symmetric":true},
	"StepOut":{"Value":[2,3],"Minimum":[1,1],"Same":true,"Hidden":true},
	"Select":{"Name":"Kind","Values":["a","b"],"Selection":1},
	"Par_4":{"Name":"Gain","Value":2.5},"Help":"https://x.example/h",
	"Parallel":false,"zz":{"Type":"Number","Value":3},"Aa":5,
	"Mode":{"Type":"Select","Options":["p","q"],"Value":"q"}})" );
    ExtProc& ext = d.ext_;
    EXPECT_TRUE( ext.hasInput() );
    EXPECT_FALSE( ext.hasInputs() );
    EXPECT_EQ( ext.numInput(), 1 );
    EXPECT_EQ( ext.inputName(0), "Seis" );
    // A single "Input" text answers for any index, unlike the output list, where index 3 of three
    // names gives an empty string.
    EXPECT_EQ( ext.inputName(7), "Seis" );
    EXPECT_EQ( ext.getInputNames(), BufferStringSet({"Seis"}) );
    EXPECT_EQ( ext.numOutput(), 3 );
    EXPECT_EQ( ext.getOutputNames(), BufferStringSet({"o1","o2","o3"}) );
    EXPECT_EQ( ext.outputName(3), "" );
    EXPECT_EQ( ext.zmargin(), Interval<int>(-4,6) );
    EXPECT_EQ( ext.z_minimum(), Interval<int>(-1,2) );
    EXPECT_TRUE( ext.zSymmetric() );
    EXPECT_FALSE( ext.hideZMargin() );	// present without "Hidden"
    EXPECT_EQ( ext.stepout(), BinID(2,3) );
    EXPECT_EQ( ext.so_minimum(), BinID(1,1) );
    EXPECT_TRUE( ext.so_same() );
    EXPECT_TRUE( ext.hideStepOut() );
    EXPECT_EQ( ext.selectName(), "Kind" );
    EXPECT_EQ( ext.numSelect(), 2 );
    EXPECT_EQ( ext.selectOpt(1), "b" );
    EXPECT_EQ( ext.selectOpt(2), "" );
    // "Selection" is an index into "Values", while the extra "Mode" further down stores the chosen
    // option's text itself.
    EXPECT_EQ( ext.selectValue(), 1 );
    EXPECT_TRUE( ext.hasParam(4) );
    EXPECT_FALSE( ext.hasParam(0) );
    EXPECT_EQ( ext.paramName(4), "Gain" );
    EXPECT_FLOAT_EQ( ext.paramValue(4), 2.5f );
    EXPECT_EQ( ext.helpValue(), "https://x.example/h" );
    EXPECT_FALSE( ext.doParallel() );
    // Extra keys in byte order; one without "Type" is listed too
    EXPECT_EQ( ext.paramKeys(), BufferStringSet({"Aa","Mode","zz"}) );
    EXPECT_EQ( ext.getParamType("zz"), "Number" );
    EXPECT_EQ( ext.getParamType("Aa"), "" );
    EXPECT_FLOAT_EQ( ext.getParamFValue("zz"), 3.f );
    EXPECT_EQ( ext.getParamStrValue("Mode"), "q" );
    EXPECT_EQ( ext.getParamStrLstValue("Mode"), BufferStringSet({"p","q"}) );
    EXPECT_EQ( ext.getParamFValue("nope"), 1e30f );
}


// A script's author can write any JSON type anywhere, so each reader must fall back on its default
// instead of throwing. The number 7 as "Output" gives one output, and the text "no" as "Parallel"
// does not switch parallel running off.
TEST_F( ExtProcDesc, MembersOfTheWrongKindReadAsMissing )
{
    Described d( R"({"Inputs":"x","Output":7,"Input":[1],
	"ZSampMargin":{"Value":[1],"Hidden":"yes","Symmetric":1},
	"StepOut":{"Value":"3,3","Same":"true"},"Select":{"Name":5,
	"Values":[1,"b"],"Selection":"2"},"Par_0":{"Value":[1]},
	"Par_1":7,"Help":["u"],"Parallel":"no","Ex":"text"})" );
    ExtProc& ext = d.ext_;
    // The json elements may throw when read as the wrong type; the wrapper turns that into a
    // failure of this test and covers the setters as well as the readers.
    EXPECT_NO_THROW( {
	EXPECT_EQ( ext.numInput(), 1 );
	EXPECT_EQ( ext.inputName(0), "" );
	EXPECT_EQ( ext.numOutput(), 1 );
	EXPECT_EQ( ext.zmargin(), Interval<int>(0,0) );
	EXPECT_FALSE( ext.hideZMargin() );
	EXPECT_FALSE( ext.zSymmetric() );
	EXPECT_EQ( ext.stepout(), BinID(0,0) );
	EXPECT_FALSE( ext.so_same() );
	EXPECT_EQ( ext.selectName(), "" );
	EXPECT_EQ( ext.selectOpt(0), "" );
	EXPECT_EQ( ext.selectOpt(1), "b" );
	EXPECT_EQ( ext.selectValue(), 0 );
	EXPECT_EQ( ext.paramValue(0), 1e30f );
	EXPECT_EQ( ext.paramName(1), "" );
	EXPECT_EQ( ext.helpValue(), "" );
	EXPECT_TRUE( ext.doParallel() );
	EXPECT_EQ( ext.getParamType("Ex"), "" );
	ext.setParamFValue( "Ex", 2.f );
	ext.setParamStrValue( "Ex", "y" );
	EXPECT_TRUE( ext.setParamsEncodedStr(
		ScriptProtocol::percentEncode("{\"Ex\":{\"Value\":1}}")) );
	EXPECT_EQ( ext.getParamStrValue("Ex"), "" );
    } );
}


// The setters for the standard members write a new member with just the value, so names, options
// and minimum are lost. This keeps the text for the script short, and it is also the text
// ScriptCalc builds its key for serial scripts from.
TEST_F( ExtProcDesc, SettersReplaceWholeMembers )
{
    Described d( R"({"ZSampMargin":{"Value":[-1,1],"Minimum":[0,0],
	"Hidden":false},"StepOut":{"Value":[1,1],"Same":true},
	"Select":{"Name":"K","Values":["a","b"],"Selection":0},
	"Par_2":{"Name":"W","Value":1}})" );
    ExtProc& ext = d.ext_;
    ext.setParam( 2, 0.5f );
    ext.setSelection( 1 );
    ext.setZMargin( Interval<int>(-7,3) );
    ext.setStepOut( BinID(0,4) );
    EXPECT_EQ( ext.paramName(2), "" );
    EXPECT_EQ( ext.numSelect(), 0 );
    EXPECT_EQ( ext.selectValue(), 1 );
    // Still shown, though "Hidden":false is gone: the member exists, and that is enough.
    EXPECT_TRUE( ext.hideZMargin() == false );
    EXPECT_EQ( ext.z_minimum(), Interval<int>(0,0) );
    // Pins the exact text: members in byte order, no blanks, and floats with six decimals, so 0.5
    // appears as 0.500000.
    EXPECT_EQ( ext.getParamsText(),
	"{\"Par_2\":{\"Value\":0.500000},\"Select\":{\"Selection\":1},"
	"\"StepOut\":{\"Value\":[0,4]},\"ZSampMargin\":{\"Value\":[-7,3]}}" );
}


// A stored setting may stem from an earlier state of the script. Its values are taken over, but
// types, options and the set of parameters remain those the script declares now.
TEST_F( ExtProcDesc, StoredExtrasChangeOnlyTheirValues )
{
    Described d( R"({"Input":"x","Gain":{"Type":"Number","Value":1.5},
	"Mode":{"Type":"Select","Options":["a","b"],"Value":"a"},
	"File":{"Type":"File","Value":"/t/x"}})" );
    ExtProc& ext = d.ext_;

    // Only "Value" comes over: not the stored "Type", nor unknown keys
    const BufferString stored = ScriptProtocol::percentEncode(
	R"({"Gain":{"Type":"File","Value":3},"Mode":{"Value":"b",)"
	R"("Options":["z"]},"Gone":{"Value":1},"File":{"Type":"Number"}})" );
    EXPECT_TRUE( ext.setParamsEncodedStr(stored) );
    EXPECT_EQ( ext.getParamType("Gain"), "Number" );
    // The value takes over the stored JSON type, here an integer in place of 1.5, so the float
    // reader has to accept both.
    EXPECT_EQ( ext.params().mMembers.at("Gain").mMembers.at("Value")
						.mValueType, json::IntVal );
    EXPECT_FLOAT_EQ( ext.getParamFValue("Gain"), 3.f );
    EXPECT_EQ( ext.getParamStrValue("Mode"), "b" );
    EXPECT_EQ( ext.getParamStrLstValue("Mode"), BufferStringSet({"a","b"}) );
    // The stored "File" had a "Type" but no "Value", so the script's own value stays.
    EXPECT_EQ( ext.getParamStrValue("File"), "/t/x" );
    EXPECT_FALSE( ext.hasParam(0) );
    EXPECT_EQ( ext.params().mMembers.count("Gone"), 0u );

    // A text that is no JSON object changes nothing
    EXPECT_FALSE( ext.setParamsEncodedStr("%7Bgarbage") );
    EXPECT_FLOAT_EQ( ext.getParamFValue("Gain"), 3.f );

    // Setters on extras, then the stored text holds the extras only
    ext.setParamFValue( "Gain", 0.25f );
    // The backslash, blank and quotes have to survive both the JSON escaping and the percent
    // coding on the way out and back.
    ext.setParamStrValue( "File", "C:\\a \"b\"" );
    // Setting an extra the script does not declare must not create it.
    ext.setParamFValue( "Absent", 9.f );
    EXPECT_EQ( ext.params().mMembers.count("Absent"), 0u );
    const BufferString enc = ext.getParamsEncodedStr();
    const json::Element back =
		json::parseText( ScriptProtocol::percentDecode(enc) );
    ASSERT_EQ( back.mValueType, json::ObjectVal );
    // Gain, Mode and File; "Input" is a standard member and is left out of the stored text.
    EXPECT_EQ( back.mMembers.size(), 3u );
    EXPECT_EQ( back.mMembers.count("Input"), 0u );
    EXPECT_EQ( back.mMembers.at("File").mMembers.at("Value").mStringValue,
	       "C:\\a \"b\"" );
    EXPECT_FLOAT_EQ( back.mMembers.at("Gain").mMembers.at("Value")
						.mFloatValue, 0.25f );

    // And it reads back into a fresh description of the same script
    Described fresh( R"({"Input":"x","Gain":{"Type":"Number","Value":1.5},
	"Mode":{"Type":"Select","Options":["a","b"],"Value":"a"},
	"File":{"Type":"File","Value":"/t/x"}})" );
    EXPECT_TRUE( fresh.ext_.setParamsEncodedStr(enc) );
    EXPECT_EQ( fresh.ext_.getParamStrValue("File"), "C:\\a \"b\"" );
    EXPECT_EQ( fresh.ext_.getParamStrValue("Mode"), "b" );
}


// The braces are bytes 7B and 7D, so an empty object is stored as "%7B%7D"; the standard "Par_0"
// does not count as an extra.
TEST_F( ExtProcDesc, NoExtrasEncodeAsAnEmptyObject )
{
    Described d( R"({"Input":"x","Par_0":{"Value":1}})" );
    EXPECT_EQ( d.ext_.getParamsEncodedStr(), "%7B%7D" );
}


// Loading real scripts

class ExtProcLoad : public ScriptTest {};

// ASSERT_TRUE ends the test at a script that did not load, since the checks after it would only
// repeat that failure.
TEST_F( ExtProcLoad, ExampleScriptsDescribeThemselves )
{
    ExtProc copy( example("ex_copy.py"), python() );
    ASSERT_TRUE( copy.isOK() ) << copy.errMsg().message().getFullString();
    EXPECT_EQ( copy.inputName(0), "Input data" );
    EXPECT_TRUE( copy.hasHelp() );

    ExtProc sum( example("ex_stepout_sum.py"), python() );
    ASSERT_TRUE( sum.isOK() ) << sum.errMsg().message().getFullString();
    EXPECT_EQ( sum.numInput(), 2 );
    EXPECT_EQ( sum.getOutputNames(), BufferStringSet({"Sum","Centre"}) );
    EXPECT_EQ( sum.zmargin(), Interval<int>(-2,2) );
    EXPECT_EQ( sum.stepout(), BinID(1,1) );
    EXPECT_EQ( sum.paramName(0), "Scale" );

    ExtProc pars( example("ex_params.py"), python() );
    ASSERT_TRUE( pars.isOK() ) << pars.errMsg().message().getFullString();
    for ( int idx=0; idx<6; idx++ )
	EXPECT_TRUE( pars.hasParam(idx) ) << idx;
    EXPECT_EQ( pars.paramKeys(), BufferStringSet({"Gain","Mode","Table"}) );
    // A large negative value must come through as it is, distinct from the 1e30 a missing one
    // gives.
    EXPECT_FLOAT_EQ( pars.paramValue(3), -1e29f );
}


// Blanks around the setting are ignored when it is resolved, but getInterpStr() keeps the text as
// given. ScriptCalc::updateDesc compares that text with the setting, so a changed form would make
// it load the script on every update.
TEST_F( ExtProcLoad, InterpreterFromAWholeEnvironmentReference )
{
    SetEnvVar( "ORV_TEST_SCRIPT_INTERP", python() );
    ExtProc ext( example("ex_copy.py"), "  %ORV_TEST_SCRIPT_INTERP% " );
    EXPECT_TRUE( ext.isOK() ) << ext.errMsg().message().getFullString();
    EXPECT_EQ( ext.getInterpreter(), python() );
    EXPECT_EQ( ext.getInterpStr(), "  %ORV_TEST_SCRIPT_INTERP% " );

    // The same rule without a load: only a whole-value reference expands.
    const std::pair<const char*,BufferString> cases[] = {
	{ "  %ORV_TEST_SCRIPT_INTERP% ", python() },
	{ " /usr/bin/python3\t", "/usr/bin/python3" },
	{ "%ORV_TEST_SCRIPT_INTERP%/x", "%ORV_TEST_SCRIPT_INTERP%/x" },
	{ "%%", "%%" },
	{ "%ORV_TEST_NO_SUCH_VAR%", "" } };
    for ( const auto& c : cases )
	EXPECT_EQ( ExtProc::interpreterOf(c.first), c.second ) << c.first;
}


// One way in which a load can fail, with the text that must then appear in the messages.
struct LoadCase
{
    const char*	name;
    const char*	script;		//!< fixture, or null for a missing one
    const char*	interp;		//!< null: the test Python
    const char*	message;	//!< among the messages
    const char*	second;		//!< a further message, or null
};

class ExtProcLoadFail : public ScriptTest,
			public ::testing::WithParamInterface<LoadCase> {};

TEST_P( ExtProcLoadFail, GivesAClearMessage )
{
    const LoadCase& lc = GetParam();
    // Short, so that the script that never answers costs two seconds; the "within 2 s" in its
    // expected message depends on this value.
    ExtProc::setQueryTimeout( 2 );
    const BufferString script = lc.script ? fixture(lc.script)
				: BufferString( "/nonexistent/x.py" );
    ExtProc ext( script, lc.interp ? lc.interp : python() );
    EXPECT_FALSE( ext.isOK() );
    const BufferString msgs = ext.errMsg().message().getFullString();
    EXPECT_TRUE( msgs.contains(lc.message) ) << msgs;
    if ( lc.second )
	{ EXPECT_TRUE( msgs.contains(lc.second) ) << msgs; }
    // The message must reach the log as well as errMsg(), and the next check demands that no
    // process is left behind after a failure.
    EXPECT_TRUE( log_.hasError(lc.message) );
    EXPECT_TRUE( children().empty() );
    // Even after a failed load the readers must work, with one input as the default.
    EXPECT_EQ( ext.numInput(), 1 );
}

// The first field becomes part of the test's name, so it has to be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P( Scripts, ExtProcLoadFail, ::testing::Values(
    LoadCase{ "nofile", nullptr, nullptr,
	"external attribute is not a valid file", nullptr },
    LoadCase{ "nointerp", "exit_query.py", "/nonexistent/python3",
	"interpreter setting is not a valid executable file", nullptr },
    LoadCase{ "notexecutable", "exit_query.py", SCRIPT_FIXTURE_DIR "/fxcommon.py",
	"interpreter setting is not a valid executable file", nullptr },
    LoadCase{ "exitsatstart", "exit_query.py", nullptr,
	"external attribute exited abnormally", nullptr },
    LoadCase{ "emptyanswer", "empty_query.py", nullptr,
	"no JSON parameter string returned", nullptr },
    LoadCase{ "garbage", "bad_json.py", nullptr,
	"parameter output of external attribute is not valid JSON",
	"{\"Input\": \"Data\", oops" },
    LoadCase{ "warning", "warn_stderr.py", nullptr,
	"warning: the script had something to say", nullptr },
    LoadCase{ "neveranswers", "hang_query.py", nullptr,
	"did not answer within 2 s", "hang_query.py" } ),
    []( const auto& info ) { return std::string( info.param.name ); } );


// Output on standard error makes the load count as failed, yet the answer on standard output is
// still parsed.
TEST_F( ExtProcLoad, WarningStillLeavesTheDescriptionRead )
{
    ExtProc ext( fixture("warn_stderr.py"), python() );
    EXPECT_FALSE( ext.isOK() );
    EXPECT_EQ( ext.inputName(0), "Data" );
}


// Shows the order of precedence: a value set in the program beats the environment variable, which
// beats the default of 30 s. Setting 0 withdraws the program's value, and the text "soon" is no
// number, so the default returns.
TEST_F( ExtProcLoad, QueryTimeoutIsASetting )
{
    EXPECT_EQ( ExtProc::queryTimeout(), 30 );
    SetEnvVar( ExtProc::sKeyQueryTimeoutEnv(), "7" );
    EXPECT_EQ( ExtProc::queryTimeout(), 7 );
    ExtProc::setQueryTimeout( 3 );
    EXPECT_EQ( ExtProc::queryTimeout(), 3 );
    SetEnvVar( ExtProc::sKeyQueryTimeoutEnv(), "soon" );
    ExtProc::setQueryTimeout( 0 );
    EXPECT_EQ( ExtProc::queryTimeout(), 30 );
    SetEnvVar( ExtProc::sKeyQueryTimeoutEnv(), "" );
}


TEST_F( ExtProcLoad, AnswerIsPercentDecodedAndStdinIsClosed )
{
    // Plain JSON is fine as long as it holds no "%"
    ExtProc plain( fixture("percent_plain.py"), python() );
    EXPECT_TRUE( plain.isOK() ) << plain.errMsg().message().getFullString();
    EXPECT_EQ( plain.helpValue(), "https://a.example/a b" );

    ExtProc::setQueryTimeout( 20 );
    // A script that reads standard input to its end can only answer once that input is closed; if
    // it stayed open, the load would run into the 20 s time-out.
    ExtProc reader( fixture("reads_stdin.py"), python() );
    EXPECT_TRUE( reader.isOK() ) << reader.errMsg().message().getFullString();
    EXPECT_EQ( reader.inputName(0), "Data" );
}
