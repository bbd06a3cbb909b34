// PNGs of the four tool windows, rendered offscreen through the screenshot
// registry as od_main --screenshot does, on the demo survey.
#include "toolsuitesthelp.h"
#include "uiscreenshots.h"
#include <QApplication>
#include <QImage>
#include <cstdlib>

namespace
{
const char* toolShots[] = { "orvtools_data_extent_horizon",
    "orvtools_convex_hull", "orvtools_fault_polygons",
    "orvtools_constant_z_polyline" };

// Distinct colours in the image: a blank or one-colour grab has few.
int nrColours( const QImage& img )
{
    std::vector<QRgb> seen;
    for ( int y=0; y<img.height(); y+=2 )
	for ( int x=0; x<img.width(); x+=2 )
	{
	    const QRgb c = img.pixel( x, y );
	    if ( std::find(seen.begin(),seen.end(),c) == seen.end() )
		seen.push_back( c );
	    if ( seen.size() > 50 ) return int(seen.size());
	}
    return int( seen.size() );
}
}


TEST( ToolScreenshots, EveryWindowRendersWithDemoData )
{
    setenv( "QT_QPA_PLATFORM", "offscreen", 1 );
    if ( !getenv("XDG_RUNTIME_DIR") )
    {
	static char dir[] = "/tmp/orv-uitest-XXXXXX";
	if ( mkdtemp(dir) ) setenv( "XDG_RUNTIME_DIR", dir, 0 );
    }
    static int argc = 1;
    static char arg0[] = "uiOrvTools_screenshots_tests";
    static char* argv[] = { arg0, nullptr };
    QApplication app( argc, argv );
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( ToolsTest::makeDemoSurvey(true,true,err) ) << err.buf();
    ToolsTest::initPlugin();

    const BufferStringSet names = uiScreenshots::names();
    for ( const char* nm : toolShots )
	EXPECT_TRUE( names.isPresent(nm) ) << nm << " is not registered";
    const BufferString tmpdir = File::makeTempDir( "orvtoolsshots" );
    BufferStringSet written;
    uiScreenshots::renderAll( tmpdir, written, err );

    const BufferString outdir = FilePath( ORV_BINARY_DIR, "screenshots" ).fullPath();
    File::createDir( outdir );
    for ( const char* nm : toolShots )
    {
	const BufferString png( nm, ".png" );
	const BufferString src = FilePath( tmpdir.buf(), png.buf() ).fullPath();
	ASSERT_TRUE( written.isPresent(src) ) << nm << ": " << err.buf();
	QImage img;
	ASSERT_TRUE( img.load(QString::fromUtf8(src.buf())) ) << src.buf();
	EXPECT_GT( img.width(), 250 ) << nm;
	EXPECT_GT( img.height(), 100 ) << nm;
	EXPECT_GT( nrColours(img), 10 ) << nm;
	const BufferString dest = FilePath( outdir.buf(), png.buf() ).fullPath();
	File::remove( dest );
	EXPECT_TRUE( img.save(QString::fromUtf8(dest.buf()),"PNG") ) << dest.buf();
    }
    File::removeDir( tmpdir );
}
