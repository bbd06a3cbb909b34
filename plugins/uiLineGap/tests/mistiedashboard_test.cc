// The dashboard page: the data part byte for byte against hand-written
// texts, the template's pinned libraries and address setting, and the data
// script run by node (it parses, names come back literally, non-finite and
// undefined values are null).
#include "mistiedashboard.h"
#include "mistiecorrectiondata.h"
#include "mistiedata.h"

#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "gtest/gtest.h"
#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace
{

// Closes the misties array opened by the expected texts. The rows before it all end in a comma,
// the last one included; JavaScript ignores a single trailing comma in an array literal, so the
// table gets no extra row.
const char* sClosing = "];\n</script>\n</body>\n</html>\n";
const char* sLabels10 = "var labels = [ \"LineA\" , \"TrcA\" , \"LineB\" , "
    "\"TrcB\" , \"X\" , \"Y\" , \"Z Mistie(ms)\" , \"PhaseRotation (deg)\" , "
    "\"AmplitudeScalar\" , \"Quality\"];\n";
// With corrections the header grows from 10 to 13 labels, matching the three residuals at the end
// of the rows. The uneven spacing around the commas is part of the expected bytes.
const char* sLabels13 = "var labels = [ \"LineA\" , \"TrcA\" , \"LineB\" , "
    "\"TrcB\" , \"X\" , \"Y\" , \"Z Mistie(ms)\" , \"PhaseRotation (deg)\" , "
    "\"AmplitudeScalar\" , \"Quality\" , \"Res Z\", \"Res Phase\", "
    "\"Res Amp\" ];\n";

// Two ties: one good, one weak.
MistieData twoTies()
{
    MistieData md;
    // The values are sums of powers of two, such as 12.25 and 0.875, so float holds them exactly
    // and the residuals worked out by hand below come out without rounding.
    md.add( "L1", 100, "L2", 200, Coord(1000.5,6712345.25), -4.5f, 12.25f,
	    1.125f, 0.875f, false );
    md.add( "L2", 7, "L3", 9, Coord(-20,0.125), 3.f, -90.f, 0.5f, 0.25f,
	    false );
    return md;
}

struct Case
{
    const char*	name_;
    MistieData	ties_;
    MistieCorrectionData cor_;
    float	minqual_;
    std::string	expected_;
};

std::vector<Case> cases()
{
    std::vector<Case> res;
    const float udf = mUdf(float);
    res.push_back( { "no corrections", twoTies(), MistieCorrectionData(), udf,
	std::string("<script>\n") + sLabels10 + "var misties = [ \n"
	"[ \"L1\" , 100, \"L2\", 200, 1000.5, 6712345.25, -4.5, 12.25, 1.125, 0.875],\n"
	"[ \"L2\" , 7, \"L3\", 9, -20, 0.125, 3, -90, 0.5, 0.25],\n" + sClosing } );

    // Z: -4.5 - 2 + -1.5; phase: 12.25 - 10 + 0.25; amplitude 1.125/0.5*2.
    // L3 has no entry: the second tie keeps its own values.
    MistieCorrectionData cor;
    // The arguments are name, Z, phase and amplitude. In a tie from L1 to L2 the first line's
    // shift is subtracted and the second's added, giving -8 and 2.5; the amplitude is divided by
    // the first line's factor and multiplied by the second's, giving 4.5.
    cor.set( "L1", 2.f, 10.f, 0.5f );
    cor.set( "L2", -1.5f, 0.25f, 2.f );
    res.push_back( { "with corrections", twoTies(), cor, udf,
	std::string("<script>\n") + sLabels13 + "var misties = [ \n"
	"[ \"L1\" , 100, \"L2\", 200, 1000.5, 6712345.25, -4.5, 12.25, 1.125, 0.875, -8, 2.5, 4.5],\n"
	"[ \"L2\" , 7, \"L3\", 9, -20, 0.125, 3, -90, 0.5, 0.25, 3, -90, 0.5],\n"
	+ sClosing } );

    res.push_back( { "empty", MistieData(), MistieCorrectionData(), udf,
	std::string("<script>\n") + sLabels10 + "var misties = [ \n"
	+ sClosing } );

    // A quality equal to the minimum is shown.
    res.push_back( { "filtered", twoTies(), MistieCorrectionData(), 0.875f,
	std::string("<script>\n") + sLabels10 + "var misties = [ \n"
	"[ \"L1\" , 100, \"L2\", 200, 1000.5, 6712345.25, -4.5, 12.25, 1.125, 0.875],\n"
	+ sClosing } );

    MistieData hostile;
    // The name holds a quote, a backslash and a closing script tag; the second name holds an
    // ampersand and the UTF-8 bytes of U+2028 and U+2029. Written unescaped, the tag would end the
    // data script in the middle of a string.
    hostile.add( "a\"b\\c</script><img src=x onerror=window.__pwned=1>",
		 1, "x&y\xe2\x80\xa8z\xe2\x80\xa9", 2, Coord(1,2), 0.f, 0.f,
		 1.f, 1.f, false );
    res.push_back( { "hostile names", hostile, MistieCorrectionData(), udf,
	std::string("<script>\n") + sLabels10 + "var misties = [ \n"
	"[ \"a\\\"b\\\\c\\u003c/script\\u003e\\u003cimg src=x "
	"onerror=window.__pwned=1\\u003e\" , 1, \"x\\u0026y\\u2028z\\u2029\", 2, "
	"1, 2, 0, 0, 1, 1],\n" + sClosing } );

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MistieData odd;
    // Both sides of the 1e30 limit are covered. Here 1e30 and -1e30 become null like NaN and
    // infinity, while the next tie's -1e29 and 9.99e29 are still written as numbers. Its 0.1f must
    // come out as 0.1, which needs the float overload: widened to double it would print as
    // 0.10000000149011612.
    odd.add( "L1", 1, "L2", 2,
	     Coord(std::numeric_limits<double>::quiet_NaN(),1e30), nan, inf,
	     1e30f, -1e30f, false );
    odd.add( "L1", 3, "L2", 4, Coord(-1e29,0), 9.99e29f, -inf, 1e-5f, 0.1f,
	     false );
    res.push_back( { "nan, inf and 1e30", odd, MistieCorrectionData(), udf,
	std::string("<script>\n") + sLabels10 + "var misties = [ \n"
	"[ \"L1\" , 1, \"L2\", 2, null, null, null, null, null, null],\n"
	"[ \"L1\" , 3, \"L2\", 4, -1e+29, 0, 9.99e+29, null, 1e-05, 0.1],\n"
	+ sClosing } );

    // The page would print -0 as such: written as 0. A small negative
    // number stays what it is (the table rounds it itself).
    MistieData negzero;
    negzero.add( "L1", 1, "L2", 2, Coord(-0.0,5), -0.f, -0.001f, 1.f, -0.f,
		 false );
    res.push_back( { "negative zero", negzero, MistieCorrectionData(), udf,
	std::string("<script>\n") + sLabels10 + "var misties = [ \n"
	"[ \"L1\" , 1, \"L2\", 2, 0, 5, 0, -0.001, 1, 0],\n" + sClosing } );
    return res;
}

// Tries two fixed paths and does not search PATH. An empty result means node was not found, and
// the caller must test for that before calling runNode, which puts the result at the start of its
// command.
std::string nodeProgram()
{
    for ( const char* p : { "/usr/bin/node", "/usr/local/bin/node" } )
	if ( File::isExecutable(p) ) return p;
    return std::string();
}

// Returns what the node script printed for the page. The page goes through a temporary file, which
// is removed once the command has ended.
std::string runNode( const std::string& page )
{
    const BufferString fnm = FilePath::getTempFullPath( "dashboard", "html" );
    BufferString err;
    if ( !File::writeAtomic(fnm,BufferString(page.c_str()),err) )
	return "write failed: " + std::string( err.buf() );
    // ORV_SOURCE_DIR must be a string literal, as it is joined to its neighbours at compile time.
    // The single quotes keep paths with spaces whole in the shell, and 2>&1 brings node's error
    // messages into the returned text.
    const std::string cmd = nodeProgram() + " '" ORV_SOURCE_DIR
	"/tests/browser/dashboard_data.js' '" + std::string(fnm.buf()) + "' 2>&1";
    std::string out;
    if ( FILE* fp = ::popen(cmd.c_str(),"r") )
    {
	char buf[4096];
	size_t n;
	while ( (n = std::fread(buf,1,sizeof(buf),fp)) > 0 ) out.append( buf, n );
	// A nonzero exit status is put in front of the output instead of replacing it, so the failing
	// assertion can still show node's own message.
	if ( ::pclose(fp) != 0 ) out = "FAILED: " + out;
    }
    File::remove( fnm );
    return out;
}

} // namespace


// The parameter is an index into cases(), not a Case, so the tests and the name generator build
// the list anew and look up their entry.
class DashboardCase : public ::testing::TestWithParam<int> {};

TEST_P( DashboardCase, DataPartByteForByte )
{
    // This has to be a copy: the vector returned by cases() is gone after this statement. The
    // Input below holds references to the ties and corrections in c, so c must also outlive it.
    const Case c = cases()[GetParam()];
    MistieDashboard::Input inp( c.ties_, c.cor_ );
    inp.minquality_ = c.minqual_;
    inp.zunit_ = "(ms)";
    EXPECT_EQ( MistieDashboard::dataPart(inp), c.expected_ ) << c.name_;
    const std::string page = MistieDashboard::page( inp );
    // Ties the two halves together: the page is the template followed directly by the data part,
    // with nothing between or after them.
    EXPECT_EQ( page, MistieDashboard::templatePart() + c.expected_ );
}

TEST_P( DashboardCase, DataScriptRunsInNode )
{
    if ( nodeProgram().empty() )
    {
	// Where the CI variable is set, a missing node is a failure, so the script check cannot drop
	// out unnoticed there; elsewhere the test is skipped.
	if ( !GetEnvVar("CI").isEmpty() ) FAIL() << "node is not installed";
	GTEST_SKIP() << "node is not installed";
    }
    const Case c = cases()[GetParam()];
    MistieDashboard::Input inp( c.ties_, c.cor_ );
    inp.minquality_ = c.minqual_;
    inp.zunit_ = "(ms)";
    const std::string out = runNode( MistieDashboard::page(inp) );
    ASSERT_EQ( out.find("FAILED"), std::string::npos ) << out;
    // What the script defined, as node's JSON: the names literally.
    const bool withcor = c.cor_.size() > 0;
    // The closing bracket makes this a check on the last label. With corrections, Quality is
    // followed by a comma, so a header of the wrong length does not match.
    EXPECT_NE( out.find(withcor ? "\"Res Amp\"]" : "\"Quality\"]"),
	       std::string::npos ) << out;
    int nrshown = 0;
    // The negated comparison counts a quality equal to the minimum as shown. In the filtered case
    // the minimum is 0.875, so the tie of 0.875 counts, the one of 0.25 does not, and one row is
    // expected.
    for ( int idx=0; idx<c.ties_.size(); idx++ )
	if ( mIsUdf(c.minqual_) || !(c.ties_.getQuality(idx) < c.minqual_) )
	    nrshown++;
    // Counts opening brackets and takes off two, for the label array and the outer misties array:
    // two ties give 4 - 2 = 2 rows, an empty table 2 - 2 = 0. This holds only while no line name
    // in cases() contains an opening bracket.
    const size_t nrrows = std::count( out.begin(), out.end(), '[' ) - 2;
    EXPECT_EQ( nrrows, size_t(nrshown) ) << out;
    // The extra checks are chosen by the case's name, so renaming the case in cases() without
    // changing this text would silently skip them.
    if ( std::string(c.name_) == "hostile names" )
    {
	// JSON.stringify keeps < > & and U+2028 as they are.
	EXPECT_NE( out.find("\"a\\\"b\\\\c</script><img src=x "
			    "onerror=window.__pwned=1>\""), std::string::npos )
	    << out;
	EXPECT_NE( out.find("\"x&y\xe2\x80\xa8z\xe2\x80\xa9\""),
		   std::string::npos ) << out;
    }
    if ( std::string(c.name_) == "nan, inf and 1e30" )
    {
	EXPECT_NE( out.find("[\"L1\",1,\"L2\",2,null,null,null,null,null,null]"),
		   std::string::npos ) << out;
    }
}

INSTANTIATE_TEST_SUITE_P( Pages, DashboardCase,
    ::testing::Range(0,int(cases().size())),
    []( const auto& info ) { std::string n = cases()[info.param].name_;
	// Test names may hold only letters, digits and underscores, so "nan, inf and 1e30" becomes
	// "nan__inf_and_1e30". Case names must still differ after this replacement. The cast avoids
	// passing a negative char to isalnum, which is undefined.
	for ( auto& ch : n ) if ( !std::isalnum((unsigned char)ch) ) ch = '_';
	return n; } );


TEST( Dashboard, TemplatePinsEveryLibrary )
{
    MistieDashboard::setCdnBase( nullptr );
    const std::string tmpl = MistieDashboard::templatePart();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test, including the leading newline.
    EXPECT_EQ( tmpl.rfind("\n<!DOCTYPE html>\n<html lang=\"en\">\n",0), 0u );
    EXPECT_NE( tmpl.find("<title>Mistie Dashboard</title>"), std::string::npos );
    const char* addresses[] = {
	"https://cdnjs.cloudflare.com/ajax/libs/nvd3/1.8.6/nv.d3.css",
	"https://cdn.datatables.net/1.10.19/css/jquery.dataTables.css",
	"https://code.jquery.com/jquery-3.4.1.min.js",
	"https://cdn.plot.ly/plotly-1.58.5.min.js",
	"https://cdn.datatables.net/1.10.19/js/jquery.dataTables.js" };
    size_t last = 0;
    for ( const char* addr : addresses )
    {
	// The quotes on both sides make the address a complete attribute value, directly followed by
	// its hash. Positions must rise through the list because load order matters: the DataTables
	// script extends jQuery and has to come after it.
	const size_t pos = tmpl.find( std::string("\"") + addr
				      + "\" integrity=\"sha384-" );
	ASSERT_NE( pos, std::string::npos ) << addr;
	EXPECT_GT( pos, last ) << addr << " out of order";
	last = pos;
	const std::string cross( "\" crossorigin=\"anonymous\">" );
	EXPECT_EQ( tmpl.compare(tmpl.find("\" crossorigin",pos+1),
				cross.size(),cross), 0 ) << addr;
    }
    // Every external element is pinned; nothing unpinned loads.
    EXPECT_EQ( std::count(tmpl.begin(),tmpl.end(),'@'), 0 );
    // The five addresses found above account for all the https addresses allowed, so adding a
    // library to the template also means adding it to that list.
    size_t n = 0;
    for ( size_t pos=tmpl.find("https://"); pos!=std::string::npos;
	  pos=tmpl.find("https://",pos+1) )
	n++;
    EXPECT_EQ( n, 5u );
    EXPECT_EQ( tmpl.find("latest"), std::string::npos );
    for ( const char* div : { "mistie_table", "zmistie", "phasemistie",
			      "ampmistie", "xplot" } )
	EXPECT_NE( tmpl.find(std::string("id=\"")+div+"\""), std::string::npos )
	    << div;
}

TEST( Dashboard, AddressBaseIsASetting )
{
    // The base is joined to the host without a separator, hence "xcode.jquery.com". Its quote must
    // become an entity, or it would end the attribute early.
    MistieDashboard::setCdnBase( "file:///opt/mirror/\"x" );
    std::string tmpl = MistieDashboard::templatePart();
    EXPECT_NE( tmpl.find("\"file:///opt/mirror/&quot;xcode.jquery.com/"
			 "jquery-3.4.1.min.js\""), std::string::npos );
    EXPECT_EQ( tmpl.find("https://"), std::string::npos );
    MistieDashboard::setCdnBase( nullptr );
    // The environment counts only while no base is set, so the reset above must come first. The
    // variable is cleared again before the checks, and the last one shows that it is read anew for
    // each template.
    SetEnvVar( MistieDashboard::sKeyCdnBaseEnv(), "http://localhost:8000/" );
    tmpl = MistieDashboard::templatePart();
    SetEnvVar( MistieDashboard::sKeyCdnBaseEnv(), nullptr );
    EXPECT_NE( tmpl.find("\"http://localhost:8000/cdn.plot.ly/"
			 "plotly-1.58.5.min.js\""), std::string::npos );
    EXPECT_NE( MistieDashboard::templatePart().find("\"https://cdn.plot.ly/"),
	       std::string::npos );
}

TEST( Dashboard, TempPageIsPrivateAndNew )
{
    // Ties and corrections need names of their own: the Input keeps references, and temporaries
    // would be gone before writeTemp reads them.
    const MistieData md = twoTies();
    const MistieCorrectionData cor;
    MistieDashboard::Input inp( md, cor );
    inp.zunit_ = "(ms)";
    BufferString fnm1, fnm2, err;
    ASSERT_TRUE( MistieDashboard::writeTemp(inp,fnm1,err) ) << err.buf();
    ASSERT_TRUE( MistieDashboard::writeTemp(inp,fnm2,err) ) << err.buf();
    EXPECT_NE( fnm1, fnm2 );
    for ( const BufferString* f : { &fnm1, &fnm2 } )
    {
	EXPECT_TRUE( f->endsWith(".html") );
	struct stat st;
	// lstat describes the entry itself and does not follow a symbolic link. The mask drops the
	// file type bits, leaving 0600: read and write for the owner only.
	ASSERT_EQ( ::lstat(f->buf(),&st), 0 );
	EXPECT_EQ( st.st_mode & 0777, 0600u );
	BufferString content;
	ASSERT_TRUE( File::getContent(f->buf(),content) );
	EXPECT_EQ( std::string(content.buf()), MistieDashboard::page(inp) );
	File::remove( f->buf() );
    }
}
