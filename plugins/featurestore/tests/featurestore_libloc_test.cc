// The extension's location is process-wide and set once, so every case
// runs in a child process of its own.

#include "geopackageio.h"
#include "gpkgtesttools.h"

#include <cstdlib>

using namespace GpkgTest;

namespace
{

// Checks how GeopackageIO takes the libgpkg path and what an open reports when that path is unset,
// refused or unusable. Each case sets the location inside EXPECT_EXIT, so it ends with the child
// process, which reports through its exit code and stderr.
class FeatureStoreLibLoc : public ::testing::Test
{
protected:
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it.
    void SetUp() override
    { GTEST_FLAG_SET( death_test_style, "threadsafe" ); }

    ScratchDir	dir_;
};


//! Exits 0 when the open fails with a message holding every part
void expectOpenFailure( const std::string& fnm,
			const std::vector<std::string>& parts )
{
    GeopackageIO io( fnm.c_str(), false );
    // A failed open must leave neither a handle nor a file behind.
    bool ok = !io.dbHandle() && !io.isOK() && !fs::exists(fnm);
    for ( const auto& p : parts )
	ok = ok && std::string(io.errorMsg()).find(p) != std::string::npos;
    // EXPECT_EXIT matches its pattern against stderr, so the message has to go there.
    std::fprintf( stderr, "message: %s\n", io.errorMsg() );
    std::exit( ok ? 0 : 1 );
}

const char* sNoLoc = "Location of libgpkg SQLite extension must be defined.";

} // namespace


TEST_F( FeatureStoreLibLoc, UnsetLocationRefusesEveryOpen )
{
    const std::string fnm = dir_.file( "f.gpkg" );
    // Exit code 2 tells a wrong isGeopackage result from a wrong open failure, which gives 1.
    EXPECT_EXIT( {
	std::string err;
	const bool isgpkg = GeopackageIO::isGeopackage( fnm.c_str(), err );
	if ( isgpkg || err != sNoLoc )
	    std::exit( 2 );
	expectOpenFailure( fnm, { sNoLoc } );
    }, ::testing::ExitedWithCode(0), "message: Location of libgpkg" );
}


TEST_F( FeatureStoreLibLoc, RelativeOrMissingPathsAreRefused )
{
    const std::string fnm = dir_.file( "f.gpkg" );
    // Every refused call must leave the location unset, so the open still fails with sNoLoc.
    EXPECT_EXIT( {
	GeopackageIO::setGPKGlib_location( "libgpkg.so" );
	GeopackageIO::setGPKGlib_location( "lib/../lib/libgpkg.so" );
	GeopackageIO::setGPKGlib_location( "/nonexistent/libgpkg.so" );
	GeopackageIO::setGPKGlib_location( ORV_LIB_DIR );	// a folder
	GeopackageIO::setGPKGlib_location( "" );
	GeopackageIO::setGPKGlib_location( nullptr );
	expectOpenFailure( fnm, { sNoLoc } );
    }, ::testing::ExitedWithCode(0), "relative path refused: libgpkg.so" );
}


TEST_F( FeatureStoreLibLoc, WrongLibraryGivesClearError )
{
    const std::string fnm = dir_.file( "f.gpkg" );
    const std::string notlib = dir_.file( "notalib.so" );
    // A regular file at an absolute path gets past the setter; the failure comes later, from the
    // dynamic loader.
    writeBytes( notlib, std::string(4096,'#') );
    EXPECT_EXIT( {
	GeopackageIO::setGPKGlib_location( notlib.c_str() );
	expectOpenFailure( fnm, { "Cannot load the libgpkg SQLite extension: ",
				  "notalib.so: invalid ELF header" } );
    }, ::testing::ExitedWithCode(0), "message: .*notalib.so: invalid ELF header" );

    // a real library without the entry point
    const std::string other = ORV_LIB_DIR "/libfeaturestore.so";
    // A second child starts with no location set, so this path is not refused as a later change.
    EXPECT_EXIT( {
	GeopackageIO::setGPKGlib_location( other.c_str() );
	expectOpenFailure( fnm, { "sqlite3_gpkg_init" } );
    }, ::testing::ExitedWithCode(0), "message: .*sqlite3_gpkg_init" );
}


TEST_F( FeatureStoreLibLoc, FirstLocationIsKept )
{
    const std::string fnm = dir_.file( "f.gpkg" );
    const std::string link = dir_.file( "link-to-gpkg.so" );
    fs::create_symlink( libPath(), link );
    // The link's own name cannot match the expected "/libgpkg.so", so the path kept is the
    // resolved target. The open succeeds only if the second call changed nothing.
    EXPECT_EXIT( {
	GeopackageIO::setGPKGlib_location( link.c_str() );
	GeopackageIO::setGPKGlib_location( ORV_LIB_DIR "/libfeaturestore.so" );
	GeopackageIO io( fnm.c_str(), false );
	std::exit( io.isOK() ? 0 : 1 );
    }, ::testing::ExitedWithCode(0), "already set to .*/libgpkg.so" );
}
