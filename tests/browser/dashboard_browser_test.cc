// The mistie dashboard in a real browser (headless Chromium, offline, the
// pinned libraries served from their npm copies): no page error, console
// error or alert; as many table rows as shown ties; the histograms and the
// 3D crossplot drawn with the right series; hostile names shown as text;
// no negative zero; on a phone-wide screen the table scrolls in its own box
// and the histograms stack; with every request refused the page names the
// addresses it tried and the setting for a local copy.
// In CI a missing browser fails the test.
#include "mistiedashboard.h"
#include "mistiecorrectiondata.h"
#include "mistiedata.h"

#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "gtest/gtest.h"
#include "runcommand.h"
#include <cstdio>
#include <string>

namespace
{

using testutil::runCommand;

bool haveBrowser( std::string& why )
{
    int status = 0;
    runCommand( "command -v chromium", status );
    if ( status != 0 ) { why = "chromium is not installed"; return false; }
    if ( !File::isDirectory(ORV_SOURCE_DIR
			    "/tests/browser/node_modules/playwright-core") )
    { why = "tests/browser/node_modules is missing (scripts/setup)";
      return false; }
    return true;
}

std::string jsonList( const MistieData& md, float minq )
{
    std::string res( "[" );
    for ( int idx=0; idx<md.size(); idx++ )
    {
	if ( !mIsUdf(minq) && md.getQuality(idx) < minq ) continue;
	if ( res.size() > 1 ) res += ",";
	res += "[" + MistieDashboard::jsonString(md.lineA(idx).buf()) + ","
	     + MistieDashboard::jsonString(md.lineB(idx).buf()) + "]";
    }
    return res + "]";
}

MistieData sampleTies()
{
    MistieData md;
    const char* lines[] = { "L1", "L2", "2001-05", "Line \"quoted\" \\ A",
	"</script><img src=x onerror=window.__pwned=1>", "x\xe2\x80\xa8y" };
    int nr = 0;
    for ( int a=0; a<6; a++ )
	for ( int b=a+1; b<6; b++, nr++ )
	    md.add( lines[a], 10+nr, lines[b], 20+nr,
		    Coord(600000+100*nr,6700000.5+50*nr),
		    float(nr%5)-2.5f, 15.f*float(nr%7)-40.f,
		    0.8f+0.05f*float(nr%6), 0.3f+0.04f*float(nr), false );
    // A value the page cannot show: an empty cell, a skipped point.
    md.set( 3, mUdf(float), 0.f, 1.f, 0.5f );
    // Zero from below: shown as 0.00, never -0.00.
    md.set( 4, -0.001f, -0.f, 1.f, md.getQuality(4) );
    return md;
}

struct PageCase
{
    const char*	name_;
    bool	empty_;		// no ties
    bool	withcor_;	// corrections, and a minimum quality
    int		width_;		// of the screen; 0: a desktop's
    bool	offline_;	// every request refused
};

const PageCase pagecases[] =
{
    { "plain",		false,	false,	0,	false },
    { "corrected",	false,	true,	0,	false },
    { "empty",		true,	false,	0,	false },
    { "narrow",		false,	true,	390,	false },
    { "offline",	false,	false,	0,	true },
};

void PrintTo( const PageCase& pc, std::ostream* os )
{ *os << pc.name_; }

} // namespace


class DashboardBrowser : public ::testing::TestWithParam<PageCase> {};

TEST_P( DashboardBrowser, PageShowsTheTiesAndRunsNothing )
{
    std::string why;
    if ( !haveBrowser(why) )
    {
	if ( !GetEnvVar("CI").isEmpty() ) FAIL() << why;
	GTEST_SKIP() << why;
    }
    const PageCase& pc = GetParam();
    const MistieData md = pc.empty_ ? MistieData() : sampleTies();
    MistieCorrectionData cor;
    if ( pc.withcor_ )
    {
	cor.set( "L1", 1.5f, 10.f, 1.1f );
	cor.set( "L2", -0.5f, -5.f, 0.9f );
    }
    const float minq = pc.withcor_ ? 0.5f : mUdf(float);
    MistieDashboard::Input inp( md, cor );
    inp.minquality_ = minq;
    inp.zunit_ = "(ms)";
    int nrshown = 0;
    for ( int idx=0; idx<md.size(); idx++ )
	if ( mIsUdf(minq) || !(md.getQuality(idx) < minq) ) nrshown++;

    const BufferString dir = FilePath( ORV_BINARY_DIR, "screenshots" ).fullPath();
    File::createDir( dir );
    const BufferString base( "mistie_dashboard_", pc.name_ );
    const BufferString page = FilePath( dir.buf(),
			BufferString(base,".html").buf() ).fullPath();
    const BufferString shot = FilePath( dir.buf(),
			BufferString(base,".png").buf() ).fullPath();
    const BufferString expfnm = FilePath( dir.buf(),
			BufferString(base,".json").buf() ).fullPath();
    BufferString err;
    ASSERT_TRUE( MistieDashboard::write(inp,page,err) ) << err.buf();
    const std::string expect = "{\"rows\":" + std::to_string(nrshown)
	+ ",\"withcor\":" + (pc.withcor_ ? "true" : "false")
	+ ",\"width\":" + std::to_string(pc.width_)
	+ ",\"offline\":" + (pc.offline_ ? "true" : "false")
	+ ",\"names\":" + jsonList(md,minq) + "}";
    ASSERT_TRUE( File::writeAtomic(expfnm,BufferString(expect.c_str()),err) );

    int status = 0;
    const std::string out = runCommand( std::string("node '" ORV_SOURCE_DIR
	"/tests/browser/dashboard_browser.js' '") + page.buf() + "' '"
	+ expfnm.buf() + "' '" + shot.buf() + "'", status );
    EXPECT_EQ( status, 0 ) << out;
    EXPECT_EQ( out.find("FAIL"), std::string::npos ) << out;
    EXPECT_TRUE( File::exists(shot) );
    std::printf( "%s", out.c_str() );
}

INSTANTIATE_TEST_SUITE_P( Pages, DashboardBrowser,
    ::testing::ValuesIn(pagecases),
    []( const auto& info ) { return std::string(info.param.name_); } );
