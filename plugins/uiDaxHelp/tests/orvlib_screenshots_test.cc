// PNGs of every selection group in a dialog, rendered offscreen through the
// screenshot registry as od_main --screenshot does, on a mixed demo survey.
#include "orvlibtesthelp.h"
#include "uiscreenshots.h"
#include "filepath.h"
#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <memory>

namespace
{
// Each name serves both as the registry key and as the base name of the PNG.
const char* groupShots[] = { "orvlib_3d_range_group", "orvlib_line_chooser",
    "orvlib_string_chooser", "orvlib_polygon_selector",
    "orvlib_horizon_input_group", "orvlib_2d3d_data_selection_group" };

// Distinct colours in the image: a blank or one-colour grab has few.
int nrColours( const QImage& img )
{
    // Looks at every second pixel in both directions, a quarter of the image. Stopping at 51
    // colours keeps the linear search short and is well above the 10 the test asks for.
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

class GroupScreenshots : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	// Qt reads this when the application object is built, so it has to be set before that.
	setenv( "QT_QPA_PLATFORM", "offscreen", 1 );
	if ( !getenv("XDG_RUNTIME_DIR") )
	{
	    // mkdtemp() writes the final name into this array, so it cannot be a string literal.
	    static char dir[] = "/tmp/orv-uitest-XXXXXX";
	    if ( mkdtemp(dir) ) setenv( "XDG_RUNTIME_DIR", dir, 0 );
	}
	if ( !QApplication::instance() )
	{
	    // QApplication keeps referring to argc and argv, so they are static and outlive this
	    // function.
	    static int argc = 1;
	    static char arg0[] = "uiDaxHelp_tests";
	    static char* argv[] = { arg0, nullptr };
	    app_ = new QApplication( argc, argv );
	}
    }
    static void TearDownTestSuite()
    {
	// Null when another application object existed already, which is then left alone.
	delete app_;
	app_ = nullptr;
    }
    static QApplication* app_;
    TestDriver drv_;
};
QApplication* GroupScreenshots::app_ = nullptr;


TEST_F( GroupScreenshots, EveryGroupRendersInADialog )
{
    BufferString err;
    ASSERT_TRUE( OrvTest::makeDemoSurvey(true,true,err) ) << err.buf();
    const BufferStringSet names = uiScreenshots::names();
    for ( const char* nm : groupShots )
	EXPECT_TRUE( names.isPresent(nm) ) << nm << " is not registered";

    // The registry renders every provider (and the main window) at once.
    const BufferString tmpdir = File::makeTempDir( "orvlibshots" );
    // err is only shown if a wanted picture is missing, so a problem with another provider does
    // not fail this test.
    BufferStringSet written;
    uiScreenshots::renderAll( tmpdir, written, err );

    const BufferString outdir = FilePath( ORV_BINARY_DIR, "screenshots" ).fullPath();
    File::createDir( outdir );
    for ( const char* nm : groupShots )
    {
	const BufferString png( nm, ".png" );
	const BufferString src = FilePath( tmpdir.buf(), png.buf() ).fullPath();
	// The list holds full paths, not bare names.
	ASSERT_TRUE( written.isPresent(src) ) << nm << ": " << err.buf();
	QImage img;
	ASSERT_TRUE( img.load(QString::fromUtf8(src.buf())) ) << src.buf();
	EXPECT_GT( img.width(), 200 ) << nm;
	EXPECT_GT( img.height(), 60 ) << nm;
	EXPECT_GT( nrColours(img), 10 ) << nm;
	const BufferString dest = FilePath( outdir.buf(), png.buf() ).fullPath();
	// Removes the picture of an earlier run, so a failing save cannot leave an old one behind.
	File::remove( dest );
	EXPECT_TRUE( img.save(QString::fromUtf8(dest.buf()),"PNG") ) << dest.buf();
    }
}
