/*
 * Looks up the GeoPackage extension library once per process and passes its path to GeopackageIO.
 * setGpkgLibLocation holds a mutex while it asks findGpkgLibrary for a path, and findGpkgLibrary
 * tries two folders in order, keeping the first candidate that canonicalFile accepts. An empty
 * string means "not found" on the way up, and only setGpkgLibLocation turns it into a message.
 */
#include "gisoutputlibloc.h"

#include "envvars.h"
#include "filepath.h"
#include "geopackageio.h"

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace
{

BufferString canonicalFile( const BufferString& path )
{
    if ( path.isEmpty() )
	return BufferString();
    std::error_code ec;
    const fs::path abs = fs::absolute( fs::path(path.buf()), ec );
    if ( ec )
	return BufferString();
    // canonical() resolves links and fails on a path that does not exist, so a missing file and a
    // folder both end as an empty string, without an exception.
    const fs::path canon = fs::canonical( abs, ec );
    if ( ec || !fs::is_regular_file(canon,ec) )
	return BufferString();
    return BufferString( canon.string() );
}

} // namespace


BufferString GisOutput::gpkgLibFileName()
{
    char buf[256];
    if ( !SharedLibAccess::getLibName("gpkg",buf,sizeof(buf)) )
	return BufferString();
    return BufferString( buf );
}


BufferString GisOutput::findGpkgLibrary()
{
    const BufferString libnm = gpkgLibFileName();
    if ( libnm.isEmpty() )
	return BufferString();

    const BufferString plfdir = GetLibPlfDir();
    if ( !plfdir.isEmpty() )
    {
	const BufferString found =
		canonicalFile( FilePath(plfdir.buf(),libnm.buf()).fullPath() );
	if ( !found.isEmpty() )
	    return found;
    }

    // The variable holds a folder, so any non-empty value counts as set
    const BufferString userdir = GetEnvVar( "OD_USER_PLUGIN_DIR" );
    if ( userdir.isEmpty() )
	return BufferString();
    return canonicalFile( FilePath(userdir.buf(),"bin",GetPlfSubDir(),
				   GetBinSubDir(),libnm.buf()).fullPath() );
}


const char* GisOutput::setGpkgLibLocation()
{
    static std::mutex lock;
    static bool done = false;
    static BufferString result;
    std::lock_guard<std::mutex> guard( lock );
    if ( !done )
    {
	const BufferString path = findGpkgLibrary();
	if ( path.isEmpty() )
	    result = BufferString( "uiGisOutput: cannot find ",
				   gpkgLibFileName() );
	else
	    GeopackageIO::setGPKGlib_location( path.buf() );
	// Set after a failure too: later calls return the stored message without a new search.
	done = true;
    }
    return result.isEmpty() ? nullptr : result.buf();
}
