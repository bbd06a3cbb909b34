// Finding the GeoPackage extension: the platform library folder first, then
// the user plug-in tree; a clear message when it is in neither.

#include "gisoutputlibloc.h"

#include "gistestutil.h"

#include "envvars.h"

#include <cstdlib>

namespace fs = GpkgTest::fs;

namespace
{

struct LibLocation : ::testing::Test
{
    void SetUp() override
    {
	saveddirs_ = OD::Dirs();
	savedenv_ = GetEnvVar( "OD_USER_PLUGIN_DIR" );
	fs::create_directories( dir_.path() / "plf" );
	OD::Dirs().libplfdir_ = ( dir_.path() / "plf" ).string().c_str();
	SetEnvVar( "OD_USER_PLUGIN_DIR", "" );
    }
    void TearDown() override
    {
	OD::Dirs() = saveddirs_;
	SetEnvVar( "OD_USER_PLUGIN_DIR", savedenv_.buf() );
    }

    fs::path putLibrary( const fs::path& folder )
    {
	fs::create_directories( folder );
	const fs::path dest = folder / "libgpkg.so";
	fs::copy_file( fs::path(GpkgTest::libPath()), dest,
		       fs::copy_options::overwrite_existing );
	return fs::canonical( dest );
    }

    GpkgTest::ScratchDir	dir_;
    OD::PlatformDirs		saveddirs_;
    BufferString		savedenv_;
};

} // namespace


TEST_F( LibLocation, PlatformFolderFirst )
{
    EXPECT_EQ( GisOutput::gpkgLibFileName(), BufferString("libgpkg.so") );
    const fs::path inplf = putLibrary( dir_.path() / "plf" );
    putLibrary( dir_.path() / "user/bin/lux64/Release" );
    SetEnvVar( "OD_USER_PLUGIN_DIR", (dir_.path()/"user").string().c_str() );
    EXPECT_EQ( GisOutput::findGpkgLibrary().stdStr(), inplf.string() );
}


TEST_F( LibLocation, UserPluginTree )
{
    const fs::path inuser = putLibrary( dir_.path() / "user/bin/lux64/Release" );
    EXPECT_TRUE( GisOutput::findGpkgLibrary().isEmpty() );	// not set

    // A folder name that a yes/no reading would take for "no"
    const fs::path userdir = dir_.path() / "no";
    fs::rename( dir_.path() / "user", userdir );
    SetEnvVar( "OD_USER_PLUGIN_DIR", userdir.string().c_str() );
    EXPECT_EQ( GisOutput::findGpkgLibrary().stdStr(),
	       fs::canonical(userdir/"bin/lux64/Release/libgpkg.so").string() );
    (void)inuser;
}


TEST_F( LibLocation, NowhereGivesTheMessage )
{
    // A folder of that name is no library
    fs::create_directories( dir_.path() / "plf/libgpkg.so" );
    SetEnvVar( "OD_USER_PLUGIN_DIR", (dir_.path()/"none").string().c_str() );
    EXPECT_TRUE( GisOutput::findGpkgLibrary().isEmpty() );

    // In a fresh process: the location is set once per process
    GTEST_FLAG_SET( death_test_style, "threadsafe" );
    EXPECT_EXIT( {
	const char* res = GisOutput::setGpkgLibLocation();
	const char* again = GisOutput::setGpkgLibLocation();
	const bool ok = res && again == res
	    && BufferString(res) == "uiGisOutput: cannot find libgpkg.so";
	std::exit( ok ? 0 : 1 );
    }, ::testing::ExitedWithCode(0), "" );
}


TEST_F( LibLocation, FoundLibraryIsHandedOn )
{
    GTEST_FLAG_SET( death_test_style, "threadsafe" );
    const fs::path inplf = putLibrary( dir_.path() / "plf" );
    EXPECT_EXIT( {
	const bool ok = !GisOutput::setGpkgLibLocation();
	std::exit( ok ? 0 : 1 );
    }, ::testing::ExitedWithCode(0), "" );
}
