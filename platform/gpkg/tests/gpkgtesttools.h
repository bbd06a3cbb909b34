/*
 * Gives each test a folder of its own, runs external programs on the files made there, and queries
 * those files through SQLite directly. External programs go through run(), which hands one command
 * string to the shell, so validate() passes its paths through shellQuote() first. The SQL side
 * reports failures as strings instead of throwing, which leaves it to the test to check them.
 */
#pragma once
// Shared test helpers: scratch folders, running the GDAL tools, the
// GeoPackage validator, raw SQLite connections with the extension loaded.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace GpkgTest
{

namespace fs = std::filesystem;

inline std::string libPath()	{ return ORV_LIB_DIR "/libgpkg.so"; }


//! A fresh folder under the build tree, removed afterwards
class ScratchDir
{
public:
    ScratchDir()
    {
	// The process id separates test programs running side by side, and the counter separates
	// several folders made within one test.
	static std::atomic<int> counter( 0 );
	const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
	std::string nm = info ? std::string(info->test_suite_name()) + "."
				+ info->name() : std::string("scratch");
	// Parameterised tests have slashes in their names, which would create nested folders:
	// Suite/0.Name becomes Suite_0.Name.
	for ( auto& c : nm )
	    if ( c == '/' ) c = '_';
	dir_ = fs::path( ORV_BINARY_DIR ) / "gpkg-scratch"
	     / ( nm + "-" + std::to_string(getpid()) + "-"
		 + std::to_string(counter++) );
	fs::remove_all( dir_ );
	fs::create_directories( dir_ );
    }
    ~ScratchDir()
    {
	std::error_code ec;
	// After a failed test the folder stays on disk for inspection. The error_code overload keeps a
	// failed removal from throwing out of the destructor.
	if ( !::testing::Test::HasFailure() )
	    fs::remove_all( dir_, ec );
    }
    std::string file( const std::string& nm ) const
				{ return ( dir_ / nm ).string(); }
    const fs::path& path() const	{ return dir_; }

private:
    fs::path	dir_;
};


// Within single quotes a POSIX shell treats only the quote itself as special, so each one closes
// the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
inline std::string shellQuote( const std::string& s )
{
    std::string res( "'" );
    for ( const char c : s )
    {
	if ( c == '\'' )
	    res.append( "'\\''" );
	else
	    res.push_back( c );
    }
    return res.append( "'" );
}


//! Runs a shell command; returns its exit status, output (with stderr) in out
inline int run( const std::string& cmd, std::string& out )
{
    out.clear();
    FILE* fp = popen( (cmd + " 2>&1").c_str(), "r" );
    if ( !fp )
	return -1;
    char buf[4096];
    size_t nr;
    while ( (nr = fread(buf,1,sizeof(buf),fp)) > 0 )
	out.append( buf, nr );
    const int st = pclose( fp );
    // A shell ended by a signal has no exit status and gives -1, the same as a failed popen().
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}


inline std::string readBytes( const std::string& fnm )
{
    std::ifstream strm( fnm, std::ios::binary );
    return std::string( std::istreambuf_iterator<char>(strm),
			std::istreambuf_iterator<char>() );
}


inline void writeBytes( const std::string& fnm, const std::string& bytes )
{
    std::ofstream strm( fnm, std::ios::binary | std::ios::trunc );
    strm.write( bytes.data(), (std::streamsize)bytes.size() );
}


//! GDAL's validate_gpkg.py, from python3-gdal (decompressed when needed)
inline std::string validatorScript()
{
    const char* candidates[] = {
	"/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py",
	"/usr/share/doc/python3-gdal/examples/validate_gpkg.py",
	"/usr/share/doc/python3-gdal/examples/validate_gpkg.py.gz" };
    // Plain scripts are tried before the compressed one, and a failed unpacking moves on, so an
    // empty result means that no candidate was usable.
    for ( const char* cand : candidates )
    {
	if ( !fs::exists(cand) )
	    continue;
	const std::string path( cand );
	if ( path.size() < 3 || path.substr(path.size()-3) != ".gz" )
	    return path;
	const std::string dest = std::string(ORV_BINARY_DIR)
			       + "/validate_gpkg.py";
	std::string out;
	if ( run("gzip -dc " + shellQuote(path) + " > " + shellQuote(dest),
		 out) == 0 )
	    return dest;
    }
    return std::string();
}


//! Exit status of the validator in strict mode with the extra checks
inline int validate( const std::string& gpkg, std::string& out )
{
    const std::string script = validatorScript();
    if ( script.empty() )
    { out = "validate_gpkg.py not found"; return -1; }
    return run( shellQuote(ORV_PYTHON) + " " + shellQuote(script)
		+ " -k --extra " + shellQuote(gpkg), out );
}


//! A plain connection (no featurestore) with the extension loaded
class RawDB
{
public:
    RawDB( const std::string& fnm, int flags=SQLITE_OPEN_READWRITE
					    |SQLITE_OPEN_CREATE )
    {
	if ( sqlite3_open_v2(fnm.c_str(),&db_,flags,nullptr) != SQLITE_OK )
	{ err_ = sqlite3_errmsg( db_ ); return; }
	// Extension loading is enabled just for this one call; the library stays loaded after it is
	// switched off again. A failed load leaves the connection open, so look at loadError() before
	// relying on the extension's SQL functions.
	sqlite3_db_config( db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1,
			   nullptr );
	char* msg = nullptr;
	if ( sqlite3_load_extension(db_,libPath().c_str(),"sqlite3_gpkg_init",
				    &msg) != SQLITE_OK )
	    err_ = msg ? msg : "load failed";
	sqlite3_free( msg );
	sqlite3_db_config( db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0,
			   nullptr );
    }
    ~RawDB()				{ sqlite3_close_v2( db_ ); }

    sqlite3*		db()		{ return db_; }
    const std::string&	loadError() const	{ return err_; }

			//! Runs SQL; "" on success, else the message
    std::string		exec( const std::string& sql )
    {
	char* msg = nullptr;
	if ( sqlite3_exec(db_,sql.c_str(),nullptr,nullptr,&msg) == SQLITE_OK )
	    return std::string();
	std::string res = msg ? msg : sqlite3_errmsg( db_ );
	sqlite3_free( msg );
	return res.empty() ? std::string("error") : res;
    }

			//! First column of every row as text ("NULL" for null)
    std::vector<std::string> column( const std::string& sql,
				     std::string* err=nullptr )
    {
	std::vector<std::string> res;
	sqlite3_stmt* st = nullptr;
	if ( sqlite3_prepare_v2(db_,sql.c_str(),-1,&st,nullptr) != SQLITE_OK )
	{
	    if ( err ) *err = sqlite3_errmsg( db_ );
	    return res;
	}
	int rc;
	while ( (rc = sqlite3_step(st)) == SQLITE_ROW )
	{
	    // The text must be fetched before its byte count, as fetching may convert the value. Using
	    // the count keeps embedded zero bytes.
	    const unsigned char* t = sqlite3_column_text( st, 0 );
	    res.push_back( t ? std::string((const char*)t,
				(size_t)sqlite3_column_bytes(st,0)) : "NULL" );
	}
	// Rows read before a failure are still returned, so err is the only sign of an incomplete
	// list. It is left untouched on success.
	if ( rc != SQLITE_DONE && err )
	    *err = sqlite3_errmsg( db_ );
	sqlite3_finalize( st );
	return res;
    }

    // A failed query gives the same marker as an empty result; pass err to tell them apart.
    std::string		one( const std::string& sql, std::string* err=nullptr )
    {
	const auto col = column( sql, err );
	return col.empty() ? std::string("<no row>") : col.front();
    }

private:
    sqlite3*		db_	= nullptr;
    std::string		err_;
};

} // namespace GpkgTest
