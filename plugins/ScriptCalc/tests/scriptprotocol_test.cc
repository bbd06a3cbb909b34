/*
 * Tests the text side of starting a script: the percent coding of parameter values, the choice of
 * interpreter arguments and the assembly of the command line. Most cases are tables of input and
 * exact expected text. Two tests go further and run Python, one to compare the coding with urllib
 * and one to see which arguments really arrive.
 */
#include "scriptprotocol.h"
#include "childprocess.h"
#include "json.h"
#include "oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace ScriptProtocol;

namespace
{

class TempDir
{
public:
    TempDir()
    {
	// mkdtemp replaces the X characters in this string itself. If it fails path_ stays empty, and
	// the destructor then removes nothing.
	std::string templ = ( fs::temp_directory_path() /
			      "orvscript-XXXXXX" ).string();
	if ( ::mkdtemp(templ.data()) )
	    path_ = templ;
    }
    ~TempDir()
    {
	std::error_code ec;
	if ( !path_.empty() )
	    fs::remove_all( path_, ec );
    }

    // Creates the file with its parent folders below the temporary directory. The path must be
    // relative, as an absolute one would replace path_ when joined. The stream is a temporary, so
    // the content is written and closed before the path is returned.
    fs::path make( const fs::path& rel, const std::string& content="" ) const
    {
	const fs::path full = path_ / rel;
	fs::create_directories( full.parent_path() );
	std::ofstream( full ) << content;
	return full;
    }

    fs::path	path_;
};

} // namespace


TEST( PercentCoding, Cases )
{
    // Only ASCII letters and digits stay as they are; even "_", ".", "-" and "~" are encoded, with
    // upper-case hex digits. The explicit length keeps the zero byte in the string.
    const struct { std::string plain, encoded; } enc[] = {
	{ "C:\\a b", "C%3A%5Ca%20b" },
	{ "{\"k\":\"\xe9\"}", "%7B%22k%22%3A%22%E9%22%7D" },
	{ "AZaz09_.-~", "AZaz09%5F%2E%2D%7E" },
	{ std::string("\0\xff",2), "%00%FF" },
	{ "", "" },
    };
    for ( const auto& cs : enc )
    {
	EXPECT_EQ( percentEncode(cs.plain), cs.encoded );
	EXPECT_EQ( percentDecode(cs.encoded), cs.plain );
    }

    // Malformed input has fixed results too. A "%" with fewer than two characters after it is
    // kept, and a character that is not a hex digit counts as 0: "%4z" is 0x40 or "@", and "%%41"
    // takes "%4" as 0x04 and leaves the "1". A plus sign is not a blank.
    const struct { std::string encoded, plain; } dec[] = {
	{ "ab%4", "ab%4" },
	{ "%", "%" },
	{ "x%", "x%" },
	{ "%zz", std::string(1,'\0') },
	{ "%4z", "@" },
	{ "%%41", "\x04" "1" },
	{ "%e9%E9", "\xe9\xe9" },
	{ "a+b%20c", "a+b c" },
	// texts stored before backslashes were escaped by the writer
	{ "%22C%3A%5C%5Cx%22", "\"C:\\\\x\"" },
    };
    for ( const auto& cs : dec )
	EXPECT_EQ( percentDecode(cs.encoded), cs.plain ) << cs.encoded;

    // The JSON text of a backslash travels as the same bytes as before
    json::Element obj = json::Element::makeObject();
    obj["p"] = json::Element::makeString( "C:\\x" );
    EXPECT_EQ( percentEncode(json::toText(obj)),
	       "%7B%22p%22%3A%22C%3A%5C%5Cx%22%7D" );
}


TEST( PercentCoding, AgreesWithUrllib )
{
    std::string out, err;
    ASSERT_TRUE( oracle::run({"percent","77","2000"},"",out,err) ) << err;
    const auto lns = oracle::lines( out );
    ASSERT_EQ( lns.size(), 4000u );
    int nrbad = 0;
    for ( const auto& line : lns )
    {
	// A line looks like "P x41 x41": a tag and two hex texts, each marked by an x so that an empty
	// one remains visible. Searching from position 3 skips the first mark. Lines tagged P are
	// checked in both directions, the others for decoding only.
	const auto sep = line.find( " x", 3 );
	ASSERT_NE( sep, std::string::npos );
	const std::string first = oracle::fromHex( line.substr(3,sep-3) );
	const std::string second = oracle::fromHex( line.substr(sep+2) );
	bool ok;
	if ( line[0] == 'P' )
	    ok = percentEncode(first) == second
	      && percentDecode(second) == first;
	else
	    ok = percentDecode(first) == second;
	// Counts all mismatches but prints just the first five.
	if ( !ok && nrbad++ < 5 )
	    ADD_FAILURE() << line;
    }
    EXPECT_EQ( nrbad, 0 );
}


TEST( CommandLine, InterpreterArguments )
{
    TempDir tmp;
    ASSERT_FALSE( tmp.path_.empty() );
    const fs::path root = tmp.path_ / "conda";
    const std::string envexe = tmp.make( "conda/envs/e/python.exe" ).string();
    const std::string baseexe = tmp.make( "conda/python.exe" ).string();
    const std::string plainexe = tmp.make( "other/python.exe" ).string();
    // This file is never created, so the expected path must be derived from the interpreter's
    // location alone.
    const std::string activate = (root / "Scripts" / "activate.bat").string();

    const struct { std::string interp; StringList args; } cases[] = {
	{ envexe, { activate, "e", "^&", "python.exe" } },
	{ baseexe, { activate, "base", "^&", "python.exe" } },
	{ plainexe, { plainexe } },
	{ "/opt/conda/envs/e/bin/python", { "/opt/conda/envs/e/bin/python" } },
	{ "/opt/conda/bin/python3", { "/opt/conda/bin/python3" } },
	{ "/usr/bin/perl", { "/usr/bin/perl" } },
	{ "", {} },
    };
    for ( const auto& cs : cases )
	EXPECT_EQ( getInterpArgs(cs.interp), cs.args ) << cs.interp;
}


TEST( CommandLine, QuotedJoinedForm )
{
    // Quotes are added only around text with a blank that is not already quoted at both ends. A
    // lone opening quote does not count, so that text is wrapped once more.
    const struct { const char* arg; const char* quoted; } cases[] = {
	{ "a b", "\"a b\"" },
	{ "\"a b\"", "\"a b\"" },
	{ "\"a b", "\"\"a b\"" },
	{ "ab", "ab" },
	{ "%7B%22a%22%7D", "%7B%22a%22%7D" },
	{ "", "" },
    };
    for ( const auto& cs : cases )
	EXPECT_EQ( quoteArg(cs.arg), cs.quoted ) << cs.arg;

    EXPECT_EQ( joinCommandLine({"/opt/my python/bin/python3",
				"\"/x y/s.py\"","-c","%7B%7D"}),
	       "\"/opt/my python/bin/python3\" \"/x y/s.py\" -c %7B%7D" );

    TempDir tmp;
    const std::string envexe = tmp.make( "my conda/envs/e/python.exe" ).string();
    // The two forms differ on purpose: argv_ names the interpreter directly, while cmdline_ goes
    // through the activation script.
    const Invocation conda = makeInvocation( envexe, "/s/x.py", {"-c","%7B%7D"} );
    EXPECT_EQ( conda.argv_, StringList({envexe,"/s/x.py","-c","%7B%7D"}) );
    EXPECT_EQ( conda.cmdline_, "\"" + (tmp.path_/"my conda"/"Scripts"/
				      "activate.bat").string()
			       + "\" e ^& python.exe /s/x.py -c %7B%7D" );

    const Invocation blanks = makeInvocation( "/my env/bin/python3",
					      "/a b/s.py", {"-g"} );
    EXPECT_EQ( blanks.argv_, StringList({"/my env/bin/python3","/a b/s.py",
					 "-g"}) );
    EXPECT_EQ( blanks.cmdline_, "\"/my env/bin/python3\" \"/a b/s.py\" -g" );

    const Invocation nointerp = makeInvocation( "", "/s.py", {"-g"} );
    EXPECT_EQ( nointerp.argv_, StringList({"/s.py","-g"}) );
    EXPECT_EQ( nointerp.cmdline_, "/s.py -g" );
}


TEST( CommandLine, ArgumentsArriveUntouched )
{
    // Shell characters in paths and values reach the script as they are
    TempDir tmp;
    // If a shell ever interpreted this name, it would create a file called "pwned", which the last
    // two checks look for.
    const fs::path dir = tmp.path_ / "a b;$(touch pwned)&'q'";
    const fs::path script = tmp.make( dir.filename() / "args.py",
	"import json, sys\n"
	"sys.stdout.write(json.dumps(sys.argv[1:]))\n" );
    // The trailing empty argument must arrive as well, so the number of arguments is compared
    // before their texts.
    const StringList modeargs = { "-c", "x \"y\" $HOME * `id` \\ ;|", "" };
    const Invocation inv = makeInvocation( ORV_PYTHON, script.string(),
					   modeargs );

    ChildProcess cp;
    std::string err;
    ASSERT_TRUE( cp.start(toStdArgs(inv.argv_),"",err) ) << err;
    cp.closeInput();
    std::string out;
    ASSERT_TRUE( cp.readToEnd(out,1<<20,60000) ) << cp.errMsg();
    EXPECT_EQ( cp.waitForExit(60000), 0 );

    const json::Element got = json::parseText( out );
    ASSERT_EQ( got.mValueType, json::ArrayVal ) << out;
    ASSERT_EQ( got.mElements.size(), modeargs.size() ) << out;
    for ( size_t idx=0; idx<modeargs.size(); idx++ )
	EXPECT_EQ( got.mElements[idx].getString(), modeargs[idx] );
    EXPECT_FALSE( fs::exists(tmp.path_/"pwned") );
    EXPECT_FALSE( fs::exists(fs::current_path()/"pwned") );
}
