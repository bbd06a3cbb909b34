/*
 * Creates and extends GeoPackage files through SQLite, with the libgpkg extension loaded into the
 * connections that doOpen makes. The library location has to be set before the first open. Layers,
 * reference systems and insert statements are built as SQL text, and the object's methods leave
 * their messages in errmsg_. While a transaction runs, the index insert triggers of layers made by
 * this object are dropped; the commit indexes the added rows and restores the triggers. For that,
 * inbegin_, savepoints_, madelayers_ and bulk_ must keep in step with the state of the connection.
 */
#include "geopackageio.h"

#include "wkbbuilder.h"

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

// Shared by all objects and the static calls. Empty means not set, and doOpen then refuses to open
// anything.
std::string GeopackageIO::gpkglibloc_;

namespace
{

const char* sExtEntryPoint = "sqlite3_gpkg_init";
const char* sLoadFailed = "Cannot load the libgpkg SQLite extension: ";


// A quote inside the name is doubled, so that it cannot end the identifier: a"b becomes "a""b".
std::string quotedIdentifier( const std::string& name )
{
    std::string res( 1, '"' );
    for ( const char c : name )
    {
	res.push_back( c );
	if ( c == '"' )
	    res.push_back( '"' );
    }
    res.push_back( '"' );
    return res;
}


// For values: it's becomes 'it''s', and a null pointer becomes the bare word NULL. The text ends
// at its first zero byte.
std::string quotedLiteral( const char* txt )
{
    if ( !txt )
	return "NULL";
    std::string res( 1, '\'' );
    for ( const char* p=txt; *p; p++ )
    {
	res.push_back( *p );
	if ( *p == '\'' )
	    res.push_back( '\'' );
    }
    res.push_back( '\'' );
    return res;
}


// Accepts digits with an optional leading minus, such as 4326 or -1. Empty text, a lone minus, +5
// and 1.5 are refused, so idValue quotes those.
bool isPlainInteger( const char* txt )
{
    if ( !txt )
	return false;
    const char* p = txt;
    if ( *p == '-' )
	p++;
    if ( !*p )
	return false;
    for ( ; *p; p++ )
	if ( *p < '0' || *p > '9' )
	    return false;
    return true;
}


//! An identifier that is a plain number goes in as that number
std::string idValue( const char* id )
{
    return isPlainInteger(id) ? std::string(id) : quotedLiteral(id);
}


std::string intText( int val )
{
    return std::to_string( val );	// integers carry no locale
}


// Column names go into the SQL without quoting, so this test decides what can get there: ASCII
// letters, digits and underscores, not starting with a digit, or a name in brackets with no
// closing bracket inside. [my col] passes; [] and [a]b] do not.
bool isValidColumnName( const std::string& name )
{
    if ( name.size() > 2 && name.front() == '[' && name.back() == ']' )
	return name.find( ']' ) == name.size()-1;

    if ( name.empty() )
	return false;
    for ( size_t idx=0; idx<name.size(); idx++ )
    {
	const char c = name[idx];
	const bool alpha = (c>='A' && c<='Z') || (c>='a' && c<='z') || c=='_';
	const bool digit = c>='0' && c<='9';
	if ( !alpha && !(digit && idx>0) )
	    return false;
    }
    return true;
}


bool checkColumnNames( const std::vector<std::string>& names,
		       std::string& err )
{
    for ( const auto& nm : names )
    {
	if ( !isValidColumnName(nm) )
	{
	    err = "invalid column name: " + nm;
	    return false;
	}
    }
    return true;
}

} // namespace


// ---- class-wide

void GeopackageIO::setGPKGlib_location( const char* path )
{
    const char* fnm = "GeopackageIO::setGPKGlib_location - ";
    // A refusal is printed and leaves gpkglibloc_ as it was; the caller gets no return value to
    // test.
    if ( !path || !*path )
    {
	std::fprintf( stderr, "%sno path given\n", fnm );
	return;
    }
    const fs::path fp( path );
    if ( !fp.is_absolute() )
    {
	std::fprintf( stderr, "%srelative path refused: %s\n", fnm, path );
	return;
    }
    std::error_code ec;
    // Resolves symbolic links and dots, so that two spellings of the same file compare equal
    // below.
    const fs::path canon = fs::canonical( fp, ec );
    if ( ec || !fs::is_regular_file(canon,ec) )
    {
	std::fprintf( stderr, "%snot a regular file: %s\n", fnm, path );
	return;
    }
    // The first accepted library stays for the life of the process. Giving the same one again is
    // silently accepted, another one is refused.
    if ( !gpkglibloc_.empty() )
    {
	if ( gpkglibloc_ != canon.string() )
	    std::fprintf( stderr, "%salready set to %s; refused: %s\n", fnm,
			  gpkglibloc_.c_str(), path );
	return;
    }
    gpkglibloc_ = canon.string();
}


// Returns null with the reason in err, which is overwritten rather than appended to. On success
// err is untouched, and the caller owns the connection and has to close it.
sqlite3* GeopackageIO::doOpen( const char* filename, int flags,
			       std::string& err )
{
    if ( gpkglibloc_.empty() )
    {
	err = "Location of libgpkg SQLite extension must be defined.";
	return nullptr;
    }

    const std::string name( filename ? filename : "" );
    // Names are always opened as absolute file paths: SQLite here parses
    // "file:" names as URIs, whose parameters change what the open does.
    if ( name.empty() || name.compare(0,5,"file:") == 0 )
    {
	err = "Cannot open database: " + name;
	if ( !name.empty() )
	    err.append( " (names starting with \"file:\" are not opened)" );
	return nullptr;
    }
    std::error_code ec;
    // A relative name is resolved against the current directory of this moment.
    const std::string fullpath = fs::absolute( fs::path(name), ec ).string();
    if ( ec || fullpath.empty() )
    {
	err = "Cannot open database: " + name;
	return nullptr;
    }

    // Look at the library before touching the file, so that a bad library
    // leaves nothing behind; SQLite itself would retry a failed load with
    // ".so" appended and report only that retry.
    void* libhandle = dlopen( gpkglibloc_.c_str(), RTLD_NOW | RTLD_LOCAL );
    if ( !libhandle || !dlsym(libhandle,sExtEntryPoint) )
    {
	// Reports whichever of the two calls failed, and is read before dlclose, which may replace the
	// message.
	const char* why = dlerror();
	err = std::string( sLoadFailed ).append( why ? why : gpkglibloc_ );
	if ( libhandle )
	    dlclose( libhandle );
	return nullptr;
    }

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2( fullpath.c_str(), &db, flags, nullptr );
    if ( rc != SQLITE_OK )
    {
	if ( !db )
	    err = "Cannot open database: " + name;
	else
	{
	    // A failed open can still give a handle. It holds the message, which must be copied first,
	    // and it has to be closed like a good one.
	    err = sqlite3_errmsg( db );
	    sqlite3_close_v2( db );
	}
	dlclose( libhandle );
	return nullptr;
    }

    // The file is outside input. Its triggers and views never reach the
    // extension's schema functions (direct-only), and defensive mode keeps
    // the schema from being forged. Writing connections keep the schema
    // trusted: this SQLite's rtree module is not marked innocuous, so the
    // spatial-index triggers of every GeoPackage would fail otherwise.
    sqlite3_db_config( db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr );
    if ( (flags & SQLITE_OPEN_READWRITE) == 0 )
	sqlite3_db_config( db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr );

    // Only the C API may load, only the located library, and only for this
    // call; SQL's load_extension() stays unavailable on the connection.
    char* loaderr = nullptr;
    int lrc = sqlite3_db_config( db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION,
				 1, nullptr );
    if ( lrc == SQLITE_OK )
	lrc = sqlite3_load_extension( db, gpkglibloc_.c_str(), sExtEntryPoint,
				      &loaderr );
    // Switched off before lrc is looked at, so that a failed load does not leave loading enabled
    // either.
    sqlite3_db_config( db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr );
    // After a successful load SQLite holds its own reference to the library, so giving up ours
    // does not unload it.
    dlclose( libhandle );
    if ( lrc != SQLITE_OK )
    {
	err = std::string( sLoadFailed )
		.append( loaderr ? loaderr : sqlite3_errmsg(db) );
	sqlite3_free( loaderr );
	sqlite3_close_v2( db );
	return nullptr;
    }

    return db;
}


// Runs one or more statements and throws away any rows. It stops at the first that fails; what ran
// before it stays done unless the caller has a transaction to roll back. The message is appended
// to err.
bool GeopackageIO::sqlExecute( sqlite3* db, const char* sql, std::string& err )
{
    if ( !db )
    {
	err.append( "no database connection." );
	return false;
    }
    char* msg = nullptr;
    if ( sqlite3_exec(db,sql,nullptr,nullptr,&msg) == SQLITE_OK )
	return true;
    err.append( msg ? msg : sqlite3_errmsg(db) );
    sqlite3_free( msg );
    return false;
}


// An error halfway still returns the rows read so far, so callers must look at err and not at the
// size. A null connection gives an empty result without a message, and an SQL NULL comes back as
// 0.
std::vector<int> GeopackageIO::sqlQueryInt( sqlite3* db, const char* sql,
					    int col, std::string& err )
{
    std::vector<int> res;
    if ( !db )
	return res;
    sqlite3_stmt* stmt = nullptr;
    if ( sqlite3_prepare_v2(db,sql,-1,&stmt,nullptr) != SQLITE_OK )
    {
	err.append( sqlite3_errmsg(db) );
	sqlite3_finalize( stmt );
	return res;
    }
    int rc;
    while ( (rc = sqlite3_step(stmt)) == SQLITE_ROW )
	res.push_back( sqlite3_column_int(stmt,col) );
    if ( rc != SQLITE_DONE )
	err.append( sqlite3_errmsg(db) );
    sqlite3_finalize( stmt );
    return res;
}


std::vector<std::string> GeopackageIO::sqlQueryText( sqlite3* db,
				const char* sql, int col, std::string& err )
{
    std::vector<std::string> res;
    if ( !db )
	return res;
    sqlite3_stmt* stmt = nullptr;
    if ( sqlite3_prepare_v2(db,sql,-1,&stmt,nullptr) != SQLITE_OK )
    {
	err.append( sqlite3_errmsg(db) );
	sqlite3_finalize( stmt );
	return res;
    }
    int rc;
    while ( (rc = sqlite3_step(stmt)) == SQLITE_ROW )
    {
	// The text is fetched before its byte count, as SQLite may convert the value on the first
	// call. The count keeps zero bytes inside the text; an SQL NULL becomes an empty string.
	const unsigned char* txt = sqlite3_column_text( stmt, col );
	res.emplace_back( txt ? std::string( (const char*)txt,
			    (size_t)sqlite3_column_bytes(stmt,col) )
			      : std::string() );
    }
    if ( rc != SQLITE_DONE )
	err.append( sqlite3_errmsg(db) );
    sqlite3_finalize( stmt );
    return res;
}


int GeopackageIO::getPragmaInt( sqlite3* db, const char* pragma,
				std::string& err )
{
    bool valid = pragma && *pragma;
    for ( const char* p=pragma; valid && *p; p++ )
	valid = (*p>='A' && *p<='Z') || (*p>='a' && *p<='z') || *p=='_';
    if ( !valid )
    {
	err.append( "invalid pragma name" );
	return -1;
    }
    if ( !db )
    {
	err.append( "no database connection." );
	return -1;
    }

    const std::string sql = std::string("PRAGMA ").append( pragma );
    sqlite3_stmt* stmt = nullptr;
    int res = -1;
    if ( sqlite3_prepare_v2(db,sql.c_str(),-1,&stmt,nullptr) != SQLITE_OK )
	err.append( sqlite3_errmsg(db) );
    else
    {
	const int rc = sqlite3_step( stmt );
	if ( rc == SQLITE_ROW )
	    res = sqlite3_column_int( stmt, 0 );
	else if ( rc == SQLITE_DONE )
	    err.append( "not found" );
	else
	    err.append( sqlite3_errmsg(db) );
    }
    sqlite3_finalize( stmt );
    return res;
}


std::vector<std::string> GeopackageIO::getTableNames( sqlite3* db,
						      std::string& err )
{
    // Column 1 is the name, after the schema in column 0. Views and virtual tables are listed too.
    return sqlQueryText( db, "PRAGMA table_list", 1, err );
}


bool GeopackageIO::hasTables( sqlite3* db,
			      const std::vector<std::string>& names,
			      std::string& err )
{
    if ( !db )
	return false;
    // A separate string, so that text already in err is not taken for a failure of this query.
    std::string qerr;
    const std::vector<std::string> tables = getTableNames( db, qerr );
    if ( !qerr.empty() )
    {
	err.append( qerr );
	return false;
    }
    if ( tables.size() < names.size() )
	return false;
    for ( const auto& nm : names )
    {
	bool found = false;
	for ( const auto& tbl : tables )
	    if ( tbl == nm )
		{ found = true; break; }
	if ( !found )
	    return false;
    }
    return true;
}


// err has to be empty on entry: any text in it makes the answer false, even when the file opens.
// The connection is read-only, so a missing file is not created.
bool GeopackageIO::isGeopackage( const char* filename, std::string& err )
{
    sqlite3* db = doOpen( filename, SQLITE_OPEN_READONLY, err );
    if ( !db || !err.empty() )
    {
	if ( db )
	    sqlite3_close_v2( db );
	return false;
    }
    // The answer is whether the statement runs without an error; the value it selects is not read.
    const bool res = sqlExecute( db, "SELECT CheckSpatialMetadata();", err );
    sqlite3_close_v2( db );
    return res;
}


// ---- object

GeopackageIO::GeopackageIO( const char* filename, bool append )
{
    // A failed open leaves db_ null and the reason in errmsg_.
    open( filename, append );
}


GeopackageIO::~GeopackageIO()
{
    close();
}


namespace
{

// A steady clock, so that a change of the system time neither cuts a wait short nor stretches it.
// Just differences of these values mean something.
long long steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(
		steady_clock::now().time_since_epoch() ).count();
}


} // namespace


// SQLite calls this when a lock is held, with the number of earlier calls for the same wait; 1
// means try again, 0 means give up. Once a wait has run out, expired_ makes later ones fail at
// once instead of waiting the full time again, until open() starts with a new LockWait.
int GeopackageIO::lockBusyHandler( void* arg, int nrcalls )
{
    auto* lw = static_cast<LockWait*>( arg );
    if ( lw->expired_ )
	return 0;
    const long long now = steadyMs();
    if ( nrcalls == 0 )
	lw->startms_ = now;
    else if ( now - lw->startms_ >= GeopackageIO::lockWaitMs() )
	{ lw->expired_ = true; return 0; }
    std::this_thread::sleep_for( std::chrono::milliseconds(20) );
    return 1;
}


// SQLite keeps the address of lockwait_, so this object must stay in place as long as the
// connection is open.
void GeopackageIO::waitForLocks( sqlite3* db )
{
    if ( db )
	sqlite3_busy_handler( db, lockBusyHandler, &lockwait_ );
}


std::string GeopackageIO::lockedMessage( const std::string& filename,
					 const char* when )
{
    return "'" + filename + "' is locked by another process (waited "
	    + std::to_string( lockWaitMs()/1000 ) + " s " + when
	    + "); nothing is written";
}


bool GeopackageIO::isLockedError( int res, const char* when )
{
    // The low byte is the primary code; extended codes carry more above it. A busy snapshot, 517,
    // is 5 (SQLITE_BUSY) after the mask.
    if ( (res & 0xff) != SQLITE_BUSY && (res & 0xff) != SQLITE_LOCKED )
	return false;
    errmsg_ = lockedMessage( filename_, when );
    return true;
}


bool GeopackageIO::isLockedByOther( const char* filename, std::string& err )
{
    // As doOpen: an absolute path is never taken for a URI
    std::error_code ec;
    const fs::path path = fs::absolute( fs::path(filename ? filename : ""),
					ec );
    // A file that is not there cannot be locked. Other failures below also give false and leave
    // err alone, so false does not mean that the file can be opened.
    if ( ec || !fs::is_regular_file(path,ec) )
	return false;
    sqlite3* db = nullptr;
    if ( sqlite3_open_v2(path.string().c_str(),&db,SQLITE_OPEN_READWRITE,
			 nullptr) != SQLITE_OK )
	{ sqlite3_close_v2( db ); return false; }
    LockWait lockwait;
    sqlite3_busy_handler( db, lockBusyHandler, &lockwait );
    // Needs the whole file for itself, so it fails while another connection writes and, with a
    // rollback journal, also while one reads. Nothing is changed: the transaction is rolled back
    // straight away.
    const int res = sqlite3_exec( db, "BEGIN EXCLUSIVE;", nullptr, nullptr,
				  nullptr );
    if ( res == SQLITE_OK )
	sqlite3_exec( db, "ROLLBACK;", nullptr, nullptr, nullptr );
    sqlite3_close_v2( db );
    if ( (res & 0xff) != SQLITE_BUSY && (res & 0xff) != SQLITE_LOCKED )
	return false;
    err = lockedMessage( filename, "to replace it" );
    return true;
}


// A damaged file is left as it is: only a reading connection looks at it
bool GeopackageIO::quickCheck( sqlite3* db )
{
    sqlite3_stmt* st = nullptr;
    // The argument stops the check at the first problem, so one row is enough: the word ok or a
    // description of the damage.
    int res = sqlite3_prepare_v2( db, "PRAGMA quick_check(1);", -1, &st,
				  nullptr );
    std::string first;
    if ( res == SQLITE_OK )
    {
	res = sqlite3_step( st );
	if ( res == SQLITE_ROW )
	{
	    const unsigned char* txt = sqlite3_column_text( st, 0 );
	    first = txt ? reinterpret_cast<const char*>( txt ) : "";
	    // From here on SQLITE_OK means that a row was read.
	    res = SQLITE_OK;
	}
    }
    // Taken before the finalize, since later calls on the connection may replace its error
    // message.
    const std::string why = res == SQLITE_OK ? first
				: std::string( sqlite3_errmsg(db) );
    sqlite3_finalize( st );
    if ( isLockedError(res,"to read it") )
	return false;
    if ( res == SQLITE_OK && first == "ok" )
	return true;
    std::string shown( why );
    std::replace( shown.begin(), shown.end(), '\n', ' ' );
    errmsg_ = "'" + filename_ + "' fails SQLite's quick_check (" + shown
	    + "); it is not appended to and stays as it is";
    return false;
}


// With append, a leftover journal is dealt with first, then a read-only connection checks the
// file, and just then is it opened for writing. A failed check also closes what this object had
// open before. Without append, the standard tables are created.
bool GeopackageIO::open( const char* filename, bool append )
{
    errmsg_.clear();
    filename_ = filename ? filename : "";
    append_ = append;
    // Gives this open its full waiting time, even if an earlier one ran out. The checking
    // connection and db_ share it.
    lockwait_ = LockWait();

    if ( append )
    {
	// A writer killed inside a transaction leaves a hot journal that only
	// a writing connection rolls back; a read-only one cannot read then.
	const std::string journal = filename_ + "-journal";
	std::error_code ec;
	if ( fs::is_regular_file(fs::path(journal),ec)
	  && fs::file_size(fs::path(journal),ec) > 0 )
	{
	    std::string rerr;
	    sqlite3* rec = doOpen( filename, SQLITE_OPEN_READWRITE, rerr );
	    if ( rec )
	    {
		// Any read makes SQLite roll the journal back; the count itself is not used. Errors in
		// rerr are dropped, because the check below meets the same file and reports in errmsg_.
		sqlExecute( rec, "SELECT count(*) FROM sqlite_master;", rerr );
		sqlite3_close_v2( rec );
	    }
	}
	sqlite3* chk = doOpen( filename, SQLITE_OPEN_READONLY, errmsg_ );
	waitForLocks( chk );
	const bool isgpkg = chk && quickCheck( chk )
		&& sqlExecute( chk, "SELECT CheckSpatialMetadata();", errmsg_ );
	if ( chk )
	    sqlite3_close_v2( chk );
	if ( !isgpkg )
	{
	    close();
	    return false;
	}
    }

    // Layers, savepoints and bulk entries describe the old connection, so they go along with it.
    close();
    // The create flag makes a missing file but does not empty an existing one.
    db_ = doOpen( filename, append ? SQLITE_OPEN_READWRITE
			: SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, errmsg_ );
    if ( !db_ )
	return false;
    waitForLocks( db_ );
    if ( append )
    {
	// Whether we may write at all: another process writing or reading it
	// is waited for here, not at the first insert or at the commit
	const int res = sqlite3_exec( db_, "BEGIN EXCLUSIVE;", nullptr,
				      nullptr, nullptr );
	if ( res == SQLITE_OK )
	    sqlite3_exec( db_, "ROLLBACK;", nullptr, nullptr, nullptr );
	else
	{
	    // isLockedError writes its own message for a lock; other errors take SQLite's, which has
	    // to be read before close() ends the connection.
	    if ( !isLockedError(res,"to write it") )
		errmsg_ = sqlite3_errmsg( db_ );
	    close();
	    return false;
	}
    }

    if ( !append && !createStdTables() )
    {
	close();
	return false;
    }
    return isOK();
}


// Can be called with nothing open. Statements from makeGeomStatement belong to the caller: if some
// are not finalized yet, sqlite3_close_v2 keeps the connection alive until the last one is.
void GeopackageIO::close()
{
    // An open transaction, bulk fills with it, is rolled back by the close
    if ( db_ )
	sqlite3_close_v2( db_ );
    db_ = nullptr;
    madelayers_.clear();
    bulk_.clear();
    savepoints_.clear();
    inbegin_ = false;
}


namespace
{

// The name the index on column geom gives its insert trigger: rtree_roads_geom_insert for a table
// roads.
std::string triggerName( const std::string& table )
{ return "rtree_" + table + "_geom_insert"; }

// The first column of the one row a query gives; false on no row or error.
bool int64Of( sqlite3* db, const std::string& sql, sqlite3_int64& val )
{
    // On failure val keeps what the caller put in, which is why catchUpIndexes starts its counts
    // at -1.
    sqlite3_stmt* st = nullptr;
    if ( sqlite3_prepare_v2(db,sql.c_str(),-1,&st,nullptr) != SQLITE_OK )
	return false;
    const bool ok = sqlite3_step( st ) == SQLITE_ROW;
    if ( ok )
	val = sqlite3_column_int64( st, 0 );
    sqlite3_finalize( st );
    return ok;
}

} // namespace


// The insert triggers of the layers made here go for the transaction.
bool GeopackageIO::suspendIndexes()
{
    // Runs inside the transaction just started, so a rollback restores the triggers dropped here.
    // Layers already in bulk_ are passed over, which lets makeGeomTable call this again for a
    // layer made halfway.
    for ( const auto& tbl : madelayers_ )
    {
	bool done = false;
	for ( const auto& bl : bulk_ )
	    done = done || bl.table_ == tbl;
	if ( done )
	    continue;
	const std::string trg = triggerName( tbl );
	const std::vector<std::string> sql = sqlQueryText( db_,
		("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND"
		 " name = " + quotedLiteral(trg.c_str())).c_str(), 0, errmsg_ );
	if ( sql.size() != 1 )
	    continue;	// not (or no longer) the index we made
	// The highest row present now: with 120 here, the commit indexes rows from 121 on. fid is an
	// AUTOINCREMENT key, so rows that get their number from SQLite come after it. An empty table
	// gives 0.
	sqlite3_int64 last = 0;
	if ( !int64Of(db_,"SELECT coalesce(max(rowid),0) FROM "
			  + quotedIdentifier(tbl),last)
	  || !sqlExecute(("DROP TRIGGER " + quotedIdentifier(trg)).c_str()) )
	{
	    // int64Of leaves no message of its own, so it is fetched from the connection.
	    if ( errmsg_.empty() ) errmsg_ = sqlite3_errmsg( db_ );
	    return false;
	}
	// Recorded just after the drop has worked, so an entry in bulk_ stands for a trigger that was
	// really taken away.
	BulkLayer bl;
	bl.table_ = tbl; bl.triggersql_ = sql[0]; bl.lastrowid_ = last;
	bulk_.push_back( bl );
    }
    return true;
}


/* Before the commit: the rows added meanwhile into the index and the
   triggers back. A layer that was empty is indexed anew in one pack. */
bool GeopackageIO::catchUpIndexes()
{
    // Kept until all are done: a commit tried again after a failure redoes
    // only what is still missing (a layer done has its trigger back)
    for ( const auto& bl : bulk_ )
    {
	if ( !hasLayer(bl.table_.c_str()) )
	    continue;	// made and rolled back inside the transaction
	const std::string tbl = quotedIdentifier( bl.table_ );
	const std::string rtree = quotedIdentifier( "rtree_" + bl.table_
						    + "_geom" );
	const std::string trg = triggerName( bl.table_ );
	// A rollback to a savepoint may have brought the trigger back
	sqlite3_int64 nrtrg = -1, nrindexed = -1;
	int64Of( db_, "SELECT count(*) FROM sqlite_master WHERE type ="
		      " 'trigger' AND name = " + quotedLiteral(trg.c_str()),
		 nrtrg );
	// With the trigger in place there is nothing to catch up for this layer, as it indexes
	// inserted rows itself.
	const bool dropped = nrtrg == 0;
	const std::string since = " WHERE rowid > " + std::to_string(
							bl.lastrowid_ );
	// Both must hold: no rows at the start and none in the index now. Otherwise the added rows are
	// put into the existing index.
	const bool wasempty = bl.lastrowid_ == 0
	    && int64Of( db_, "SELECT count(*) FROM " + rtree, nrindexed )
	    && nrindexed == 0;
	bool ok;
	if ( dropped && wasempty )
	{
	    // The index table, the other triggers and the registration in gpkg_extensions go first,
	    // because CreateSpatialIndex makes them anew. The insert trigger comes back with it too.
	    std::string sql = "DROP TABLE " + rtree + ";\n";
	    for ( const char* sfx : { "update1", "update2", "update3",
				      "update4", "delete" } )
		sql.append( "DROP TRIGGER IF EXISTS " )
		   .append( quotedIdentifier("rtree_" + bl.table_ + "_geom_"
					     + sfx) ).append( ";\n" );
	    sql.append( "DELETE FROM gpkg_extensions WHERE table_name = " )
	       .append( quotedLiteral(bl.table_.c_str()) )
	       .append( " AND column_name = 'geom' AND extension_name ="
			" 'gpkg_rtree_index';\n" )
	       .append( "SELECT CreateSpatialIndex(" )
	       .append( quotedLiteral(bl.table_.c_str()) )
	       .append( ", 'geom', 'rowid');" );
	    ok = sqlExecute( sql.c_str() );
	}
	else
	{
	    // Fills the index with the bounds of rows above lastrowid_, then runs the trigger's stored
	    // SQL to bring it back. Null and empty geometries have no bounds and are left out. OR
	    // REPLACE lets a row that is already indexed be written again without an error.
	    ok = !dropped || sqlExecute( ("INSERT OR REPLACE INTO " + rtree
		+ " SELECT rowid, ST_MinX(geom), ST_MaxX(geom), ST_MinY(geom),"
		  " ST_MaxY(geom) FROM " + tbl + since + " AND geom NOT NULL"
		  " AND NOT ST_IsEmpty(geom);\n" + bl.triggersql_
		+ ";").c_str() );
	}
	if ( !ok )
	    return false;
    }
    bulk_.clear();
    return true;
}


// Unlike the static form, this one returns false without a message when there is no connection.
bool GeopackageIO::sqlExecute( const char* sql )
{
    if ( !db_ )
	return false;
    return sqlExecute( db_, sql, errmsg_ );
}


bool GeopackageIO::createStdTables()
{
    return db_ && sqlExecute( "SELECT InitSpatialMetadata();" );
}


// names[i] belongs to defs[i], and makeGeomTable walks both with one index.
bool GeopackageIO::checkFieldInfo( const std::vector<std::string>& names,
				   const std::vector<std::string>& defs )
{
    if ( names.size() == defs.size() )
	return true;
    errmsg_ = "mismatch in field names and definitions.";
    return false;
}


bool GeopackageIO::makeGeomTable( const char* table, const char* srsid,
				  const char* geomtype,
				  const std::vector<std::string>& names,
				  const std::vector<std::string>& defs )
{
    if ( !checkFieldInfo(names,defs) || !checkColumnNames(names,errmsg_) )
	return false;
    if ( !db_ )
    {
	errmsg_ = "no database connection.";
	return false;
    }
    if ( !table || !*table )
    {
	errmsg_ = "no table name.";
	return false;
    }
    // A table of that name counts as success without a look at its columns, geometry type or
    // reference system. It does not enter madelayers_, so transactions leave its triggers alone.
    if ( hasLayer(table) )
	return true;
    if ( !isOK() )
	return false;

    const std::string tbl( table );
    const std::string tblid = quotedIdentifier( tbl );
    const std::string tbllit = quotedLiteral( table );
    // A savepoint works both inside a running transaction and outside one, where its release
    // commits.
    const std::string savept = quotedIdentifier( "create_" + tbl );

    std::string cols( "fid INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL" );
    for ( size_t idx=0; idx<names.size(); idx++ )
	cols.append( ", " ).append( names[idx] ).append( " " )
	    .append( defs[idx] );

    std::string sql;
    // The order matters: the geometry column is added to a table that exists, and the index is
    // built on that column. A failing statement ends the run, and the undo below takes back what
    // came before it.
    sql.append( "SAVEPOINT " ).append( savept ).append( ";\n" )
       .append( "PRAGMA foreign_keys = false;\n" )
       .append( "CREATE TABLE " ).append( tblid )
       .append( " (" ).append( cols ).append( ");\n" )
       .append( "SELECT AddGeometryColumn(" ).append( tbllit )
       .append( ", 'geom', " ).append( quotedLiteral(geomtype) )
       .append( ", " ).append( idValue(srsid) ).append( ", 0, 0);\n" )
       .append( "INSERT INTO gpkg_contents (table_name, data_type, identifier,"
		" srs_id) VALUES (" ).append( tbllit ).append( ", 'features', " )
       .append( tbllit ).append( ", " ).append( quotedLiteral(srsid) )
       .append( ");\n" )
       .append( "SELECT CreateSpatialIndex(" ).append( tbllit )
       .append( ", 'geom', 'rowid');\n" )
       .append( "PRAGMA foreign_keys = true;\n" )
       .append( "PRAGMA foreign_key_check('gpkg_contents');\n" )
       .append( "PRAGMA foreign_key_check('gpkg_geometry_columns');\n" )
       .append( "RELEASE SAVEPOINT " ).append( savept ).append( ";" );

    if ( sqlExecute(sql.c_str()) )
    {
	madelayers_.push_back( tbl );
	// Made inside a transaction: filled in bulk from now on
	return !(inbegin_ || !savepoints_.empty()) || suspendIndexes();
    }

    // A half-made table must not stay pending for a later COMMIT, nor keep
    // the connection inside the savepoint.
    std::string dum;
    const std::string undo = "ROLLBACK TO SAVEPOINT " + savept
			   + ";\nRELEASE SAVEPOINT " + savept + ";";
    // Errors of the undo go into dum, so that errmsg_ keeps the one that explains the failure.
    sqlExecute( db_, undo.c_str(), dum );
    return false;
}


bool GeopackageIO::addGeomLayer( const char* geomtype, const char* table,
				 const char* srsid,
				 const std::vector<std::string>& names,
				 const std::vector<std::string>& defs )
{
    errmsg_.clear();
    if ( makeGeomTable(table,srsid,geomtype,names,defs) )
	return true;
    addPrefix( "addGeomLayer: " );
    return false;
}


bool GeopackageIO::addGeomLayer( const char* geomtype, const char* table,
				 int srsid,
				 const std::vector<std::string>& names,
				 const std::vector<std::string>& defs )
{
    // The temporary string lives until the call has returned, so the pointer into it stays valid.
    return addGeomLayer( geomtype, table, intText(srsid).c_str(), names, defs );
}


bool GeopackageIO::addSRS( const char* name, const char* id, const char* org,
			   const char* orgid, const char* definition,
			   const char* description )
{
    if ( !db_ )
	return false;
    // An id already in the file counts as success; its name and definition are not compared with
    // the ones given.
    if ( hasSRS(id) )
	return true;

    std::string sql( "INSERT INTO gpkg_spatial_ref_sys (srs_name, srs_id,"
		     " organization, organization_coordsys_id, definition,"
		     " description) VALUES (" );
    sql.append( quotedLiteral(name) ).append( ", " ).append( idValue(id) )
       .append( ", " ).append( quotedLiteral(org) ).append( ", " )
       .append( idValue(orgid) ).append( ", " )
       .append( quotedLiteral(definition) ).append( ", " )
       .append( quotedLiteral(description) ).append( ");" );
    return sqlExecute( sql.c_str() );
}


bool GeopackageIO::addSRS( const char* name, int id, const char* org,
			   int orgid, const char* definition,
			   const char* description )
{
    return addSRS( name, intText(id).c_str(), org, intText(orgid).c_str(),
		   definition, description );
}


bool GeopackageIO::hasSRS( const char* id )
{
    if ( !db_ )
	return false;
    const std::string sql = "SELECT srs_id FROM gpkg_spatial_ref_sys WHERE"
			    " srs_id = " + idValue( id );
    std::string qerr;
    // The number of rows is what counts, not their values. A failed query gives false as well,
    // with its message added to errmsg_.
    const std::vector<int> ids = sqlQueryInt( db_, sql.c_str(), 0, qerr );
    errmsg_.append( qerr );
    return !ids.empty() && qerr.empty();
}


bool GeopackageIO::hasSRS( int id )
{
    return hasSRS( intText(id).c_str() );
}


bool GeopackageIO::hasLayer( const char* table )
{
    if ( !db_ || !table )
	return false;
    std::string qerr;
    const std::vector<std::string> tables = getTableNames( db_, qerr );
    if ( !qerr.empty() )
    {
	errmsg_.append( qerr );
	return false;
    }
    // The comparison is exact, including case, and a view of that name also counts.
    for ( const auto& tbl : tables )
	if ( tbl == table )
	    return true;
    return false;
}


bool GeopackageIO::makeGeomStatement( sqlite3_stmt** stmt, const char* table,
				      const char* srsid,
				      const std::vector<std::string>& names )
{
    errmsg_.clear();
    // hasLayer is false for a null connection or table as well, so both can be used below. When it
    // is just the layer that is missing, errmsg_ stays empty.
    if ( !stmt || !checkColumnNames(names,errmsg_) || !hasLayer(table) )
	return false;

    // Parameter 1 is the geometry as WKB and names[i] is parameter i+2. Two columns a and b give:
    // INSERT INTO "t" (geom, a, b) VALUES (ST_GeomFromWKB(?, 4326), ?, ?). On success the caller
    // owns the statement and has to finalize it.
    std::string sql( "INSERT INTO " );
    sql.append( quotedIdentifier(table) ).append( " (geom" );
    for ( const auto& nm : names )
	sql.append( ", " ).append( nm );
    sql.append( ") VALUES (ST_GeomFromWKB(?, " ).append( idValue(srsid) )
       .append( ")" );
    for ( size_t idx=0; idx<names.size(); idx++ )
	sql.append( ", ?" );
    sql.append( ")" );

    if ( sqlite3_prepare_v2(db_,sql.c_str(),-1,stmt,nullptr) != SQLITE_OK )
    {
	errmsg_ = "preparing geometry insert statement failed.";
	return false;
    }

    // A stored extent, as other writers leave it, would go stale with the
    // features added now; unknown makes readers take it from the data.
    const std::string clearext = "UPDATE gpkg_contents SET min_x = NULL,"
	" min_y = NULL, max_x = NULL, max_y = NULL WHERE table_name = "
	+ quotedLiteral( table ) + " AND (min_x IS NOT NULL OR min_y IS NOT"
	" NULL OR max_x IS NOT NULL OR max_y IS NOT NULL);";
    if ( !sqlExecute(clearext.c_str()) )
    {
	// Finalized and set to null, so that the caller is not left with a pointer to a dead
	// statement.
	sqlite3_finalize( *stmt );
	*stmt = nullptr;
	return false;
    }
    return true;
}


bool GeopackageIO::makeGeomStatement( sqlite3_stmt** stmt, const char* table,
				      int srsid,
				      const std::vector<std::string>& names )
{
    return makeGeomStatement( stmt, table, intText(srsid).c_str(), names );
}


// Without a name this is a BEGIN, with one a savepoint, which can be nested. SQLite refuses a
// BEGIN inside a transaction, and the members then stay as they were.
bool GeopackageIO::startTransaction( const char* name )
{
    // Has to be determined before the members change. Inner levels do not suspend again, since the
    // triggers are already gone.
    const bool outermost = !inbegin_ && savepoints_.empty();
    if ( !name )
    {
	if ( !sqlExecute("BEGIN") )
	    return false;
	inbegin_ = true;
    }
    else
    {
	if ( !sqlExecute(("SAVEPOINT " + quotedIdentifier(name)).c_str()) )
	    return false;
	savepoints_.push_back( name );
    }
    if ( outermost && !suspendIndexes() )
    {
	std::string dum;
	// A plain ROLLBACK ends the whole transaction, also one begun by a savepoint, so the three
	// members are reset together.
	sqlExecute( db_, "ROLLBACK", dum );
	inbegin_ = false;
	savepoints_.clear();
	bulk_.clear();
	return false;
    }
    return true;
}


bool GeopackageIO::commitTransaction( const char* name )
{
    if ( !name )
    {
	// The indexes catch up inside the transaction, or nothing commits
	if ( (inbegin_ && !catchUpIndexes()) || !sqlExecute("COMMIT") )
	    return false;
	inbegin_ = false;
	savepoints_.clear();
	return true;
    }

    // Releasing the outermost savepoint outside BEGIN commits
    const auto it = std::find( savepoints_.rbegin(), savepoints_.rend(),
			       std::string(name) );
    // Searched from the back, because SQLite takes the most recent savepoint of a name. It commits
    // if no older one lies below it and there was no BEGIN.
    const bool commits = !inbegin_ && it != savepoints_.rend()
		      && std::next(it) == savepoints_.rend();
    if ( commits && !catchUpIndexes() )
	return false;
    if ( !sqlExecute(("RELEASE SAVEPOINT " + quotedIdentifier(name)).c_str()) )
	return false;
    // A release also ends the savepoints made after it: with a, b and c open, releasing b leaves
    // a.
    if ( it != savepoints_.rend() )
	savepoints_.erase( std::next(it).base(), savepoints_.end() );
    return true;
}


bool GeopackageIO::rollbackTransaction( const char* name )
{
    if ( !name )
    {
	if ( !sqlExecute("ROLLBACK") )
	    return false;
	inbegin_ = false;
	savepoints_.clear();
	bulk_.clear();	// the triggers came back with the rollback
	return true;
    }
    // The savepoint stays open after this, so its name remains in savepoints_ until released.
    // bulk_ is kept too; catchUpIndexes looks for itself whether a trigger has come back.
    return sqlExecute(
	    ("ROLLBACK TO SAVEPOINT " + quotedIdentifier(name)).c_str() );
}


// ---- geometry encoding

std::string GeopackageIO::getPointWKB( double x, double y )
{
    // An empty result stands for failure, here and in the two methods below; the builder's message
    // then replaces errmsg_, which is otherwise left alone.
    WkbBuilder bldr;
    bldr.writePoint( x, y );
    std::string res = bldr.result();
    if ( res.empty() )
	errmsg_ = bldr.errorMsg();
    return res;
}


std::string GeopackageIO::getLineStringWKB( const std::vector<double>& coords )
{
    WkbBuilder bldr;
    bldr.writeLineString( coords );
    std::string res = bldr.result();
    if ( res.empty() )
	errmsg_ = bldr.errorMsg();
    return res;
}


std::string GeopackageIO::getPolygonWKB(
			const std::vector<std::vector<double>>& rings )
{
    WkbBuilder bldr;
    bldr.writePolygon( rings );
    std::string res = bldr.result();
    if ( res.empty() )
	errmsg_ = bldr.errorMsg();
    return res;
}


// ---- binding

void GeopackageIO::bind_value( sqlite3_stmt* stmt, int idx,
			       const std::string& txt )
{
    // Empty text is stored as NULL here, whereas the const char* form below stores it as empty
    // text. SQLITE_TRANSIENT makes SQLite take a copy, so the string may go before the statement
    // runs.
    if ( txt.empty() )
	sqlite3_bind_null( stmt, idx );
    else
	sqlite3_bind_text64( stmt, idx, txt.data(), txt.size(),
			     SQLITE_TRANSIENT, SQLITE_UTF8 );
}


void GeopackageIO::bind_value( sqlite3_stmt* stmt, int idx, int val )
{
    sqlite3_bind_int( stmt, idx, val );
}


void GeopackageIO::bind_value( sqlite3_stmt* stmt, int idx, float val )
{
    // Widening keeps the float's exact value, so 0.1f is stored as about 0.100000001490116 and not
    // as 0.1.
    sqlite3_bind_double( stmt, idx, (double)val );
}


void GeopackageIO::bind_value( sqlite3_stmt* stmt, int idx, double val )
{
    sqlite3_bind_double( stmt, idx, val );
}


void GeopackageIO::bind_value( sqlite3_stmt* stmt, int idx, const char* txt )
{
    // Just a null pointer becomes NULL; the length is taken up to the first zero byte.
    if ( !txt )
	sqlite3_bind_null( stmt, idx );
    else
	sqlite3_bind_text64( stmt, idx, txt, std::strlen(txt),
			     SQLITE_TRANSIENT, SQLITE_UTF8 );
}


// steprc is the result of stepping the insert, which is SQLITE_DONE when the row went in. An
// earlier message is not cleared on success.
void GeopackageIO::finishInsert( sqlite3_stmt* stmt, int steprc )
{
    if ( steprc != SQLITE_DONE )
	errmsg_ = "binding values while adding geometry failed.";
    // Done after a failure too, so that the statement can be used for the next feature. A reset
    // alone keeps the bound values, and a column not bound next time would repeat the old one.
    sqlite3_reset( stmt );
    sqlite3_clear_bindings( stmt );
}


void GeopackageIO::addPrefix( const char* prefix )
{
    errmsg_.insert( 0, prefix );
}
