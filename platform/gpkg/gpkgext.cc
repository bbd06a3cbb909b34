// GeoPackage 1.2 SQL functions as a loadable SQLite extension.
//
// Schema functions are DIRECTONLY: a file's own triggers or views never reach
// them. Geometry functions are INNOCUOUS so that the standard rtree triggers,
// ours and those of files written by other programs, run with trusted_schema
// off. Every failure is an SQL error: callers only look at success.

#include "gpkgwkb.h"

#include <sqlite3ext.h>
// Registers SQL functions that set up and check the GeoPackage tables, add geometry columns, build
// spatial indexes and convert or measure geometry blobs. The schema functions check their
// arguments first, then do their writes inside one savepoint, so that an error on the way undoes
// them all. The index links the two groups: its triggers and its first filling call the ST_
// functions, which read the header that ST_GeomFromWKB writes. A large table skips the rtree
// module's row inserts and has its index nodes written directly.
SQLITE_EXTENSION_INIT1

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const int gpkgAppID = 1196444487;	// 'GPKG'
const int gp10AppID = 0x47503130;	// 'GP10'
const int gp11AppID = 0x47503131;	// 'GP11'
const int gpkgUserVersion = 10201;

// Stored as the definition of srs_id 4326. It is full of double quotes and goes into the SQL
// through %Q, which makes it a quoted literal.
const char* wgs84WKT =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    "298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],"
    "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\","
    "0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
    "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]";


// SQLite copies the message, so the local string may go out of scope. Callers return straight
// after this, and the error then stands as the function's result.
void setError( sqlite3_context* ctx, const char* fn, const std::string& why )
{
    const std::string msg = std::string(fn) + ": " + why;
    sqlite3_result_error( ctx, msg.c_str(), -1 );
}


//! sqlite3_mprintf result owner
class SqlText
{
public:
		// Takes over the string, which may be null when sqlite3_mprintf ran out of memory. A null
		// is kept as it is: execSQL reports it, and sqlite3_free ignores it.
		SqlText( char* s ) : s_(s)	{}
		~SqlText()			{ sqlite3_free( s_ ); }
		SqlText( const SqlText& ) = delete;
    SqlText&	operator=( const SqlText& ) = delete;
    const char*	str() const			{ return s_; }
    bool	isNull() const			{ return !s_; }
private:
    char*	s_;
};


bool execSQL( sqlite3* db, const char* sql, std::string& err )
{
    // Lets callers pass the result of sqlite3_mprintf without testing it first; a failed
    // allocation arrives here as null.
    if ( !sql )
    { err = "out of memory"; return false; }
    char* msg = nullptr;
    if ( sqlite3_exec(db,sql,nullptr,nullptr,&msg) == SQLITE_OK )
	return true;
    // sqlite3_exec may fail without giving a message of its own, in which case the connection's
    // last error is used. Freeing a null msg does nothing.
    err = msg ? msg : sqlite3_errmsg( db );
    sqlite3_free( msg );
    return false;
}


//! Prepared statement owner with text binding and one-row queries
class Stmt
{
public:
		Stmt( sqlite3* db, const char* sql )
		    : db_(db)
		{
		    // A failed prepare leaves stmt_ null and keeps the message. The failure then shows
		    // either through isOK() or as -1 from the first step().
		    if ( sqlite3_prepare_v2(db,sql,-1,&stmt_,nullptr) != SQLITE_OK )
		    { err_ = sqlite3_errmsg( db ); stmt_ = nullptr; }
		}
		~Stmt()				{ sqlite3_finalize( stmt_ ); }
		Stmt( const Stmt& ) = delete;
    Stmt&	operator=( const Stmt& ) = delete;

    bool	isOK() const			{ return stmt_; }
    const std::string& errMsg() const		{ return err_; }
    sqlite3_stmt* stmt()			{ return stmt_; }

    // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive the call. The
    // parameter index counts from 1.
    void	bindText( int idx, const std::string& txt )
		{ sqlite3_bind_text( stmt_, idx, txt.data(), (int)txt.size(),
				     SQLITE_TRANSIENT ); }
    void	bindInt( int idx, sqlite3_int64 val )
		{ sqlite3_bind_int64( stmt_, idx, val ); }

		//! 1: a row, 0: no row, -1: error (errMsg)
    int		step()
		{
		    if ( !stmt_ )
			return -1;
		    const int rc = sqlite3_step( stmt_ );
		    if ( rc == SQLITE_ROW )
			return 1;
		    if ( rc == SQLITE_DONE )
			return 0;
		    err_ = sqlite3_errmsg( db_ );
		    return -1;
		}

    std::string	text( int col )
		{
		    // The text is fetched before its length, since the conversion to UTF-8 can change the
		    // byte count. An SQL NULL comes back as an empty string.
		    const unsigned char* t = sqlite3_column_text( stmt_, col );
		    return t ? std::string( (const char*)t,
				    (size_t)sqlite3_column_bytes(stmt_,col) )
			     : std::string();
		}

private:
    sqlite3*		db_;
    sqlite3_stmt*	stmt_	= nullptr;
    std::string		err_;
};


/*!\brief A savepoint around the work of one schema function: released on
  success, rolled back on failure, so that a failed call changes nothing. */

class SchemaWork
{
public:
		SchemaWork( sqlite3* db ) : db_(db)	{}
		// Covers each early return between begin() and commit(): the savepoint is still open
		// there, so the work is undone. After a commit, or a begin that failed, there is nothing
		// to roll back.
		~SchemaWork()			{ if ( open_ ) rollback(); }

    bool	begin( std::string& err )
		{
		    // open_ follows the outcome, so a savepoint that was never made is not rolled back by
		    // the destructor.
		    open_ = execSQL( db_, "SAVEPOINT \"gpkg_schema_work\"", err );
		    return open_;
		}
    bool	commit( std::string& err )
		{
		    // When the release fails open_ stays true, and the destructor then rolls the work
		    // back.
		    if ( !execSQL(db_,"RELEASE SAVEPOINT \"gpkg_schema_work\"",err) )
			return false;
		    open_ = false;
		    return true;
		}
    void	rollback()
		{
		    std::string dum;
		    // ROLLBACK TO undoes the changes but leaves the savepoint itself on the stack, hence
		    // the RELEASE after it. The error text is dropped because the caller has already
		    // reported the failure that led here.
		    execSQL( db_, "ROLLBACK TO SAVEPOINT \"gpkg_schema_work\";"
				  "RELEASE SAVEPOINT \"gpkg_schema_work\"", dum );
		    open_ = false;
		}

private:
    sqlite3*	db_;
    bool	open_		= false;
};


// Accepts only values stored as text, so a number or a blob is refused rather than converted. An
// empty text fails too, which lets callers treat false as a missing name.
bool getTextArg( sqlite3_value* val, std::string& txt )
{
    if ( sqlite3_value_type(val) != SQLITE_TEXT )
	return false;
    const unsigned char* t = sqlite3_value_text( val );
    txt.assign( (const char*)t, (size_t)sqlite3_value_bytes(val) );
    return !txt.empty();
}


bool getIntArg( sqlite3_value* val, sqlite3_int64& ival )
{
    // The numeric type also looks inside text, so '4326' passes as an integer, while 4326.5 and
    // NULL are refused.
    if ( sqlite3_value_numeric_type(val) != SQLITE_INTEGER )
	return false;
    ival = sqlite3_value_int64( val );
    return true;
}


// Returns 0 for a database in which no id was set. An id is a signed number and may itself be -1,
// so callers look at err, not at the result, to see whether reading failed.
int applicationID( sqlite3* db, std::string& err )
{
    Stmt st( db, "PRAGMA application_id" );
    // A failed prepare needs no test of its own, as step() then gives -1 with the message kept.
    const int res = st.step();
    if ( res < 0 )
    { err = st.errMsg(); return -1; }
    if ( res == 0 )
	return 0;
    return sqlite3_column_int( st.stmt(), 0 );
}


bool isGpkgAppID( int id )
{
    return id == gpkgAppID || id == gp10AppID || id == gp11AppID;
}


//! 1: exists, 0: not, -1: error
int queryExists( sqlite3* db, const char* sql,
		 const std::vector<std::string>& texts,
		 const std::vector<sqlite3_int64>& ints, std::string& err )
{
    Stmt st( db, sql );
    if ( !st.isOK() )
    { err = st.errMsg(); return -1; }
    // Texts are bound first and integers after them, so the SQL has to number its parameters in
    // that order: with one text and one integer, ?1 is the text and ?2 the integer.
    int idx = 1;
    for ( const auto& t : texts )
	st.bindText( idx++, t );
    for ( const auto i : ints )
	st.bindInt( idx++, i );
    const int res = st.step();
    if ( res < 0 )
	err = st.errMsg();
    return res;
}


// Checks that the table has at least the given columns, ignoring case. Further columns and the
// declared types are not looked at.
bool checkColumns( sqlite3* db, const char* table,
		   const std::vector<const char*>& cols, std::string& err )
{
    Stmt st( db, "SELECT name FROM pragma_table_info(?1)" );
    if ( !st.isOK() )
    { err = st.errMsg(); return false; }
    st.bindText( 1, table );
    std::vector<std::string> found;
    int res;
    while ( (res = st.step()) == 1 )
	found.push_back( st.text(0) );
    if ( res < 0 )
    { err = st.errMsg(); return false; }
    if ( found.empty() )
    { err = std::string("missing table ").append( table ); return false; }

    for ( const char* col : cols )
    {
	bool has = false;
	for ( const auto& f : found )
	    if ( sqlite3_stricmp(f.c_str(),col) == 0 )
		{ has = true; break; }
	if ( !has )
	{
	    err = std::string("table ").append(table)
			.append(" lacks column ").append(col);
	    return false;
	}
    }
    return true;
}


// ---- InitSpatialMetadata()

void initSpatialMetadata( sqlite3_context* ctx, int, sqlite3_value** )
{
    const char* fn = "InitSpatialMetadata";
    sqlite3* db = sqlite3_context_db_handle( ctx );
    std::string err;
    const int appid = applicationID( db, err );
    if ( !err.empty() )
	return setError( ctx, fn, err );
    if ( appid != 0 && !isGpkgAppID(appid) )
	return setError( ctx, fn,
		"the database belongs to another application (application_id "
		+ std::to_string(appid) + ")" );

    // Can be run again on a filled database: existing tables are kept by IF NOT EXISTS, and a
    // reference system already present under the same srs_id is kept by OR IGNORE.
    static const char* ddl =
	"CREATE TABLE IF NOT EXISTS gpkg_spatial_ref_sys (srs_name TEXT NOT NULL,"
	" srs_id INTEGER NOT NULL PRIMARY KEY, organization TEXT NOT NULL,"
	" organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL,"
	" description TEXT);"
	"CREATE TABLE IF NOT EXISTS gpkg_contents (table_name TEXT NOT NULL"
	" PRIMARY KEY, data_type TEXT NOT NULL, identifier TEXT UNIQUE,"
	" description TEXT DEFAULT '', last_change DATETIME NOT NULL DEFAULT"
	" (strftime('%Y-%m-%dT%H:%M:%fZ','now')), min_x DOUBLE, min_y DOUBLE,"
	" max_x DOUBLE, max_y DOUBLE, srs_id INTEGER,"
	" CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES"
	" gpkg_spatial_ref_sys(srs_id));"
	"CREATE TABLE IF NOT EXISTS gpkg_geometry_columns (table_name TEXT NOT"
	" NULL, column_name TEXT NOT NULL, geometry_type_name TEXT NOT NULL,"
	" srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL,"
	" CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),"
	" CONSTRAINT uk_gc_table_name UNIQUE (table_name),"
	" CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES"
	" gpkg_contents(table_name),"
	" CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES"
	" gpkg_spatial_ref_sys (srs_id));"
	"CREATE TABLE IF NOT EXISTS gpkg_extensions (table_name TEXT,"
	" column_name TEXT, extension_name TEXT NOT NULL, definition TEXT NOT"
	" NULL, scope TEXT NOT NULL, CONSTRAINT ge_tce UNIQUE (table_name,"
	" column_name, extension_name));"
	"INSERT OR IGNORE INTO gpkg_spatial_ref_sys (srs_name, srs_id,"
	" organization, organization_coordsys_id, definition, description)"
	" VALUES ('Undefined cartesian"
	" SRS', -1, 'NONE', -1, 'undefined', 'undefined cartesian coordinate"
	" reference system');"
	"INSERT OR IGNORE INTO gpkg_spatial_ref_sys (srs_name, srs_id,"
	" organization, organization_coordsys_id, definition, description)"
	" VALUES ('Undefined geographic"
	" SRS', 0, 'NONE', 0, 'undefined', 'undefined geographic coordinate"
	" reference system');"
	"PRAGMA application_id = 1196444487;"
	"PRAGMA user_version = 10201;";

    SchemaWork work( db );
    // On a failure the error is set first and the savepoint rolled back after it, when work goes
    // out of scope.
    if ( !work.begin(err) || !execSQL(db,ddl,err) )
	return setError( ctx, fn, err );

    SqlText wgs84( sqlite3_mprintf(
	"INSERT OR IGNORE INTO gpkg_spatial_ref_sys (srs_name, srs_id,"
	" organization, organization_coordsys_id, definition, description)"
	" VALUES ('WGS 84 geodetic',"
	" 4326, 'EPSG', 4326, %Q, 'longitude/latitude coordinates in decimal"
	" degrees on the WGS 84 spheroid')", wgs84WKT ) );
    // The commit comes last in the condition, so it is tried only after the insert has succeeded.
    if ( !execSQL(db,wgs84.str(),err) || !work.commit(err) )
	return setError( ctx, fn, err );

    sqlite3_result_null( ctx );
}


// ---- CheckSpatialMetadata()

void checkSpatialMetadata( sqlite3_context* ctx, int, sqlite3_value** )
{
    const char* fn = "CheckSpatialMetadata";
    sqlite3* db = sqlite3_context_db_handle( ctx );
    std::string err;
    const int appid = applicationID( db, err );
    if ( !err.empty() )
	return setError( ctx, fn, err );
    if ( !isGpkgAppID(appid) )
	return setError( ctx, fn, "not a GeoPackage (application_id "
				   + std::to_string(appid) + ")" );

    // The first table found wanting ends the check, and its name is in the message.
    // gpkg_extensions is not among them: a database may do without it, and createSpatialIndex
    // makes it when needed.
    if ( !checkColumns(db,"gpkg_spatial_ref_sys",
		{ "srs_name", "srs_id", "organization",
		  "organization_coordsys_id", "definition", "description" },
		err)
      || !checkColumns(db,"gpkg_contents",
		{ "table_name", "data_type", "identifier", "description",
		  "last_change", "min_x", "min_y", "max_x", "max_y", "srs_id" },
		err)
      || !checkColumns(db,"gpkg_geometry_columns",
		{ "table_name", "column_name", "geometry_type_name", "srs_id",
		  "z", "m" }, err) )
	return setError( ctx, fn, "not a GeoPackage: " + err );

    sqlite3_result_int( ctx, 1 );
}


// ---- AddGeometryColumn(table, column, geometry_type, srs_id, z, m)

const char* coreGeomType( const std::string& name )
{
    // The returned pointer is one of these fixed upper-case names, whatever case the caller used.
    // That name goes unquoted into the ALTER TABLE and is also what gets registered.
    static const char* types[] = { "GEOMETRY", "POINT", "LINESTRING",
	"POLYGON", "MULTIPOINT", "MULTILINESTRING", "MULTIPOLYGON",
	"GEOMETRYCOLLECTION" };
    for ( const char* t : types )
	if ( sqlite3_stricmp(t,name.c_str()) == 0 )
	    return t;
    return nullptr;
}


void addGeometryColumn( sqlite3_context* ctx, int, sqlite3_value** argv )
{
    const char* fn = "AddGeometryColumn";
    sqlite3* db = sqlite3_context_db_handle( ctx );
    std::string table, column, typenm, err;
    sqlite3_int64 srsid, z, m;
    // The functions are registered with a fixed number of arguments, so SQLite refuses a wrong
    // count itself and argv[0] to argv[5] exist here.
    if ( !getTextArg(argv[0],table) )
	return setError( ctx, fn, "table name must be a non-empty text" );
    if ( !getTextArg(argv[1],column) )
	return setError( ctx, fn, "column name must be a non-empty text" );
    if ( !getTextArg(argv[2],typenm) )
	return setError( ctx, fn, "geometry type must be a text" );
    if ( !getIntArg(argv[3],srsid) )
	return setError( ctx, fn, "srs_id must be an integer" );
    if ( !getIntArg(argv[4],z) || z < 0 || z > 2 )
	return setError( ctx, fn, "z must be 0, 1 or 2" );
    if ( !getIntArg(argv[5],m) || m < 0 || m > 2 )
	return setError( ctx, fn, "m must be 0, 1 or 2" );
    const char* geomtype = coreGeomType( typenm );
    if ( !geomtype )
	return setError( ctx, fn, "unknown geometry type " + typenm );

    // The checks form a chain on res. Each query runs only if the one before it gave the wanted
    // answer, and an error (-1) matches none of the tests in between, so it falls through to the
    // single res < 0 test at the end.
    int res = queryExists( db, "SELECT 1 FROM sqlite_schema WHERE type='table'"
			       " AND name=?1", { table }, {}, err );
    if ( res == 0 )
	return setError( ctx, fn, "no such table: " + table );
    if ( res > 0 )
	res = queryExists( db, "SELECT 1 FROM pragma_table_info(?1) WHERE"
			   " name=?2 COLLATE NOCASE", { table, column }, {}, err );
    if ( res > 0 )
	return setError( ctx, fn, "column already exists: " + column );
    // One geometry column per table is the rule; the UNIQUE constraint in gpkg_geometry_columns
    // keeps it too, but this gives a clearer message.
    if ( res == 0 )
	res = queryExists( db, "SELECT 1 FROM gpkg_geometry_columns WHERE"
			   " table_name=?1 COLLATE NOCASE", { table }, {}, err );
    if ( res > 0 )
	return setError( ctx, fn, "table already has a geometry column: "
				  + table );
    // Here the row has to be there: the srs_id must be registered before a column can use it, so 0
    // is the failure.
    if ( res == 0 )
	res = queryExists( db, "SELECT 1 FROM gpkg_spatial_ref_sys WHERE"
			   " srs_id=?1", {}, { srsid }, err );
    if ( res == 0 )
	return setError( ctx, fn, "no such srs_id: " + std::to_string(srsid) );
    if ( res < 0 )
	return setError( ctx, fn, err );

    SchemaWork work( db );
    if ( !work.begin(err) )
	return setError( ctx, fn, err );
    // %w doubles any double quote inside a name, so a table called a"b stays one quoted
    // identifier. The type can go in as plain %s because it comes from the fixed list.
    SqlText alter( sqlite3_mprintf("ALTER TABLE \"%w\" ADD COLUMN \"%w\" %s",
				   table.c_str(), column.c_str(), geomtype) );
    if ( !execSQL(db,alter.str(),err) )
	return setError( ctx, fn, err );

    // Declared after work, so on an early return this statement is finalized before the savepoint
    // is rolled back.
    Stmt ins( db, "INSERT INTO gpkg_geometry_columns (table_name, column_name,"
		  " geometry_type_name, srs_id, z, m) VALUES (?1,?2,?3,?4,?5,?6)" );
    if ( !ins.isOK() )
	return setError( ctx, fn, ins.errMsg() );
    ins.bindText( 1, table );
    ins.bindText( 2, column );
    ins.bindText( 3, geomtype );
    ins.bindInt( 4, srsid );
    ins.bindInt( 5, z );
    ins.bindInt( 6, m );
    if ( ins.step() < 0 )
	return setError( ctx, fn, ins.errMsg() );
    if ( !work.commit(err) )
	return setError( ctx, fn, err );

    sqlite3_result_null( ctx );
}


// ---- CreateSpatialIndex(table, geom_column, id_column)

std::string rtreeTriggersSQL( const std::string& t, const std::string& c,
			      const std::string& i, const std::string& r )
{
    const char* tq = t.c_str(); const char* cq = c.c_str();
    const char* iq = i.c_str(); const char* rq = r.c_str();
    const std::string trg = r + "_";
    auto name = [&trg]( const char* suffix ) { return trg + suffix; };
    std::string sql;
    // Takes ownership of each formatted string and frees it once appended. On a null it empties
    // what was collected, and the && chain below then stops further formatting.
    auto add = [&sql]( char* s )
    {
	if ( s ) { sql.append( s ).append( ";\n" ); sqlite3_free( s ); }
	else sql.clear();
	return s != nullptr;
    };

    // Rows with a NULL or empty geometry get no index entry. A blob that ST_IsEmpty cannot read
    // raises an SQL error, which makes the insert into the table fail as well.
    bool ok = add( sqlite3_mprintf(
	"CREATE TRIGGER \"%w\" AFTER INSERT ON \"%w\""
	" WHEN (new.\"%w\" NOT NULL AND NOT ST_IsEmpty(NEW.\"%w\"))"
	" BEGIN INSERT OR REPLACE INTO \"%w\" VALUES (NEW.\"%w\","
	" ST_MinX(NEW.\"%w\"), ST_MaxX(NEW.\"%w\"),"
	" ST_MinY(NEW.\"%w\"), ST_MaxY(NEW.\"%w\")); END",
	name("insert").c_str(), tq, cq, cq, rq, iq, cq, cq, cq, cq ) );
    // The four update triggers split the cases by two questions: did the id change, and does the
    // row now have a non-empty geometry. This one takes same id with a geometry, where replacing
    // the entry is enough.
    ok = ok && add( sqlite3_mprintf(
	"CREATE TRIGGER \"%w\" AFTER UPDATE OF \"%w\" ON \"%w\""
	" WHEN OLD.\"%w\" = NEW.\"%w\" AND"
	" (NEW.\"%w\" NOTNULL AND NOT ST_IsEmpty(NEW.\"%w\"))"
	" BEGIN INSERT OR REPLACE INTO \"%w\" VALUES (NEW.\"%w\","
	" ST_MinX(NEW.\"%w\"), ST_MaxX(NEW.\"%w\"),"
	" ST_MinY(NEW.\"%w\"), ST_MaxY(NEW.\"%w\")); END",
	name("update1").c_str(), cq, tq, iq, iq, cq, cq, rq, iq,
	cq, cq, cq, cq ) );
    // Same id, but the geometry is now NULL or empty: the entry has to go, or searches would still
    // find the row at its old place.
    ok = ok && add( sqlite3_mprintf(
	"CREATE TRIGGER \"%w\" AFTER UPDATE OF \"%w\" ON \"%w\""
	" WHEN OLD.\"%w\" = NEW.\"%w\" AND"
	" (NEW.\"%w\" ISNULL OR ST_IsEmpty(NEW.\"%w\"))"
	" BEGIN DELETE FROM \"%w\" WHERE id = OLD.\"%w\"; END",
	name("update2").c_str(), cq, tq, iq, iq, cq, cq, rq, iq ) );
    // The id changed, so the entry under the old id is removed before one is written under the new
    // id. The trigger is not limited to the geometry column, since an update of the id alone has
    // to fire it.
    ok = ok && add( sqlite3_mprintf(
	"CREATE TRIGGER \"%w\" AFTER UPDATE ON \"%w\""
	" WHEN OLD.\"%w\" != NEW.\"%w\" AND"
	" (NEW.\"%w\" NOTNULL AND NOT ST_IsEmpty(NEW.\"%w\"))"
	" BEGIN DELETE FROM \"%w\" WHERE id = OLD.\"%w\";"
	" INSERT OR REPLACE INTO \"%w\" VALUES (NEW.\"%w\","
	" ST_MinX(NEW.\"%w\"), ST_MaxX(NEW.\"%w\"),"
	" ST_MinY(NEW.\"%w\"), ST_MaxY(NEW.\"%w\")); END",
	name("update3").c_str(), tq, iq, iq, cq, cq, rq, iq, rq, iq,
	cq, cq, cq, cq ) );
    // With a changed id and no geometry left, entries under both the old and the new id are
    // removed.
    ok = ok && add( sqlite3_mprintf(
	"CREATE TRIGGER \"%w\" AFTER UPDATE ON \"%w\""
	" WHEN OLD.\"%w\" != NEW.\"%w\" AND"
	" (NEW.\"%w\" ISNULL OR ST_IsEmpty(NEW.\"%w\"))"
	" BEGIN DELETE FROM \"%w\" WHERE id IN (OLD.\"%w\", NEW.\"%w\"); END",
	name("update4").c_str(), tq, iq, iq, cq, cq, rq, iq, iq ) );
    ok = ok && add( sqlite3_mprintf(
	"CREATE TRIGGER \"%w\" AFTER DELETE ON \"%w\""
	" WHEN old.\"%w\" NOT NULL"
	" BEGIN DELETE FROM \"%w\" WHERE id = OLD.\"%w\"; END",
	name("delete").c_str(), tq, cq, rq, iq ) );
    // An empty string means a formatting call ran out of memory; the caller tests for it before it
    // changes the database.
    return ok ? sql : std::string();
}


/* Filling a new spatial index in one go. Inserting row by row costs an
   R*-tree descent, possible splits and three shadow-table writes per row
   (about 10 us). Instead the extents are read once, packed bottom-up into
   full nodes (sort-tile-recursive: slices along x, then runs along y), and
   the nodes, the rowid map and the parent map written straight into the
   shadow tables in the module's own format: big-endian cells of an 8-byte
   id and four 4-byte floats, minima rounded down and maxima up, every node
   blob as long as the root the module made, the tree depth in the root's
   first two bytes. The module reads these as its own (rtreecheck agrees). */

struct RtreeCell
{
    // In a leaf this is the table row's id. In the levels above it is first the child's position
    // in the level below, and turned into a node number when the blob is written.
    sqlite3_int64	id;
    float		box[4];		// minx, maxx, miny, maxy
};

float roundedDown( double v )
{
    float f = float( v );
    // Conversion to float goes to the nearest value, which may lie above v. For 0.1 the float is
    // about 0.1000000015, so it is stepped down to about 0.0999999940; a stored minimum above the
    // true one could make a search miss the row.
    if ( double(f) > v ) f = std::nextafter( f, -HUGE_VALF );
    return f;
}

float roundedUp( double v )
{
    float f = float( v );
    // The mirror case for maxima: 0.1 already converts to a slightly larger float and stays as it
    // is, while a value rounded down is moved up by one float.
    if ( double(f) < v ) f = std::nextafter( f, HUGE_VALF );
    return f;
}

void putBigEndian( unsigned char* p, std::uint64_t v, int nrbytes )
{
    // Fills from the last byte backwards, lowest bits first, so the result does not depend on the
    // machine's byte order: 258 in 2 bytes becomes 01 02.
    for ( int b=nrbytes-1; b>=0; b-- )
	{ p[b] = (unsigned char)( v & 0xff ); v >>= 8; }
}

// One level up: groups of at most m cells, tiled in x slices then y runs.
std::vector<std::vector<RtreeCell>> packLevel( std::vector<RtreeCell> cells,
					      size_t m )
{
    // Gives twice the centre, which sorts the same as the centre itself. Axis 0 uses box[0] and
    // box[1], axis 1 uses box[2] and box[3].
    auto centre = []( const RtreeCell& c, int ax )
    { return double(c.box[2*ax]) + double(c.box[2*ax+1]); };
    const size_t nrnodes = ( cells.size() + m - 1 ) / m;
    const size_t nrslices = size_t( std::ceil( std::sqrt(double(nrnodes)) ) );
    // A slice holds a whole number of full nodes, so only the last slice can end in a partly
    // filled one. For 10,000 cells and m = 51: 197 nodes, 15 slices, 14 nodes or 714 cells per
    // slice; 14 slices are full and the last has 4 cells. The test on nrslices avoids a division
    // by zero for no cells.
    const size_t perslice = nrslices ? ( (nrnodes + nrslices - 1) / nrslices ) * m
				     : cells.size();
    std::stable_sort( cells.begin(), cells.end(),
	[&]( const RtreeCell& a, const RtreeCell& b )
	{ return centre(a,0) < centre(b,0); } );
    std::vector<std::vector<RtreeCell>> nodes;
    for ( size_t s0=0; s0<cells.size(); s0+=perslice )
    {
	const size_t s1 = std::min( cells.size(), s0+perslice );
	// Only the slice's own range is sorted on y, so the order of the slices along x is kept.
	std::stable_sort( cells.begin()+s0, cells.begin()+s1,
	    [&]( const RtreeCell& a, const RtreeCell& b )
	    { return centre(a,1) < centre(b,1); } );
	for ( size_t n0=s0; n0<s1; n0+=m )
	    nodes.emplace_back( cells.begin()+n0,
				cells.begin()+std::min(s1,n0+m) );
    }
    return nodes;
}

// Expects the virtual table to exist and still be empty, since it takes the node size from the
// root the module made and writes over that root. It has no savepoint of its own; after a false
// the caller has to roll back what was written.
bool bulkFillRtree( sqlite3* db, const std::string& rtree,
		    const std::string& table, const std::string& column,
		    const std::string& idcol, std::string& err )
{
    const char* cq = column.c_str();
    SqlText sel( sqlite3_mprintf(
	"SELECT \"%w\", ST_MinX(\"%w\"), ST_MaxX(\"%w\"), ST_MinY(\"%w\"),"
	" ST_MaxY(\"%w\") FROM \"%w\" WHERE \"%w\" NOT NULL AND NOT"
	" ST_IsEmpty(\"%w\")", idcol.c_str(), cq, cq, cq, cq, table.c_str(),
	cq, cq ) );
    SqlText nodesz( sqlite3_mprintf(
	"SELECT length(data) FROM \"%w_node\" WHERE nodeno = 1",
	rtree.c_str()) );
    SqlText insnode( sqlite3_mprintf(
	"INSERT OR REPLACE INTO \"%w_node\" (nodeno, data) VALUES (?1, ?2)",
	rtree.c_str()) );
    SqlText insrowid( sqlite3_mprintf(
	"INSERT INTO \"%w_rowid\" (rowid, nodeno) VALUES (?1, ?2)",
	rtree.c_str()) );
    SqlText insparent( sqlite3_mprintf(
	"INSERT INTO \"%w_parent\" (nodeno, parentnode) VALUES (?1, ?2)",
	rtree.c_str()) );
    if ( sel.isNull() || nodesz.isNull() || insnode.isNull()
      || insrowid.isNull() || insparent.isNull() )
	{ err = "out of memory"; return false; }

    auto prepare = [db,&err]( const char* sql, sqlite3_stmt** st )
    {
	if ( sqlite3_prepare_v2(db,sql,-1,st,nullptr) == SQLITE_OK )
	    return true;
	err = sqlite3_errmsg( db );
	return false;
    };
    // Reads the error message before finalizing the statement, and finalizes it on success and
    // failure alike. SQLITE_ROW counts as success because the node size query is stepped only
    // once.
    auto finish = [db,&err]( sqlite3_stmt* st, int rc )
    {
	const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
	if ( !ok ) err = sqlite3_errmsg( db );
	sqlite3_finalize( st );
	return ok;
    };

    std::vector<RtreeCell> cells;
    sqlite3_stmt* st = nullptr;
    if ( !prepare(sel.str(),&st) )
	return false;
    int rc;
    while ( (rc = sqlite3_step(st)) == SQLITE_ROW )
    {
	RtreeCell c;
	c.id = sqlite3_column_int64( st, 0 );
	c.box[0] = roundedDown( sqlite3_column_double(st,1) );
	c.box[1] = roundedUp( sqlite3_column_double(st,2) );
	c.box[2] = roundedDown( sqlite3_column_double(st,3) );
	c.box[3] = roundedUp( sqlite3_column_double(st,4) );
	cells.push_back( c );
    }
    if ( !finish(st,rc) )
	return false;
    // With nothing to index, the empty root made by the module is left in place.
    if ( cells.empty() )
	return true;

    if ( !prepare(nodesz.str(),&st) )
	return false;
    rc = sqlite3_step( st );
    const int nodesize = rc == SQLITE_ROW ? sqlite3_column_int( st, 0 ) : 0;
    if ( !finish(st,rc) )
	return false;
    // A node has a 4-byte header and 24 bytes per cell (8 for the id, 4 times 4 for the box). A
    // blob of 1228 bytes thus holds (1228-4)/24 = 51 cells.
    const size_t m = nodesize > 4 ? size_t(nodesize - 4) / 24 : 0;
    // With one cell per node a level would have as many nodes as the level below, and the loop
    // that builds levels would never reach a single root.
    if ( m < 2 )
	{ err = "unexpected rtree node size"; return false; }

    // Levels bottom-up; every level's nodes numbered, the root 1.
    std::vector<std::vector<std::vector<RtreeCell>>> levels;
    levels.push_back( packLevel(cells,m) );
    // Each pass boxes the nodes of the top level and packs those boxes in turn, until one node is
    // left. With 51 cells per node, 10,000 rows give 197 leaves, then 4 nodes, then the root.
    while ( levels.back().size() > 1 )
    {
	std::vector<RtreeCell> parents;
	const auto& below = levels.back();
	for ( size_t n=0; n<below.size(); n++ )
	{
	    const auto& node = below[n];
	    // The box starts as that of the first cell, which exists because packLevel makes no empty
	    // nodes. The id has to record the position n, as packing the parents changes their order.
	    RtreeCell p{ sqlite3_int64(n), { node[0].box[0], node[0].box[1],
					    node[0].box[2], node[0].box[3] } };
	    for ( const RtreeCell& c : node )
	    {
		p.box[0] = std::min( p.box[0], c.box[0] );
		p.box[1] = std::max( p.box[1], c.box[1] );
		p.box[2] = std::min( p.box[2], c.box[2] );
		p.box[3] = std::max( p.box[3], c.box[3] );
	    }
	    parents.push_back( p );
	}
	// A parent cell's id is its child's place in the level below
	levels.push_back( packLevel(parents,m) );
    }
    std::vector<std::vector<sqlite3_int64>> numbers( levels.size() );
    sqlite3_int64 next = 2;
    // Numbers run from the top level down: in the example of 10,000 rows the root is 1, the middle
    // nodes 2 to 5 and the leaves 6 to 202. They are all assigned before writing, because a
    // parent's cells need the numbers of its children.
    for ( size_t lv=levels.size(); lv-- > 0; )
	for ( size_t n=0; n<levels[lv].size(); n++ )
	    numbers[lv].push_back( lv+1 == levels.size() ? 1 : next++ );

    sqlite3_stmt* stnode = nullptr; sqlite3_stmt* strowid = nullptr;
    sqlite3_stmt* stparent = nullptr;
    // If one prepare fails the later ones are skipped and their pointers stay null. The loops then
    // do not run, and finalizing a null statement does nothing.
    bool ok = prepare( insnode.str(), &stnode )
	   && prepare( insrowid.str(), &strowid )
	   && prepare( insparent.str(), &stparent );
    // After the first failure this does nothing more, so err keeps the message of the error that
    // came first. The reset makes the statement ready for the next row.
    auto run = [&ok,db,&err]( sqlite3_stmt* s )
    {
	if ( !ok ) return;
	if ( sqlite3_step(s) != SQLITE_DONE )
	    { ok = false; err = sqlite3_errmsg( db ); }
	sqlite3_reset( s );
    };

    std::vector<unsigned char> blob( static_cast<size_t>(nodesize), 0 );
    for ( size_t lv=0; ok && lv<levels.size(); lv++ )
    {
	for ( size_t n=0; ok && n<levels[lv].size(); n++ )
	{
	    const auto& node = levels[lv][n];
	    const sqlite3_int64 nodeno = numbers[lv][n];
	    // The buffer is shared by all nodes, so it is cleared first; otherwise a partly filled
	    // node would carry cells of the one before it.
	    std::fill( blob.begin(), blob.end(), 0 );
	    // The depth counts the levels below the root: 2 for the three levels of 10,000 rows, and 0
	    // when the root is itself the leaf.
	    if ( nodeno == 1 )
		putBigEndian( blob.data(), levels.size()-1, 2 );
	    putBigEndian( blob.data()+2, node.size(), 2 );
	    for ( size_t k=0; k<node.size(); k++ )
	    {
		unsigned char* cell = blob.data() + 4 + 24*k;
		// On a leaf the cell's id is the row's own. Higher up it is a position in the level below,
		// which numbers turns into the child's node number.
		const sqlite3_int64 id = lv == 0 ? node[k].id
				       : numbers[lv-1][size_t(node[k].id)];
		putBigEndian( cell, std::uint64_t(id), 8 );
		for ( int b=0; b<4; b++ )
		{
		    std::uint32_t bits;
		    // Copies the float's bits into an integer, so that they can be written in big-endian
		    // order like the other fields.
		    std::memcpy( &bits, &node[k].box[b], 4 );
		    putBigEndian( cell+8+4*b, bits, 4 );
		}
		// The leaf level fills the map from row id to leaf node, the levels above it the map from
		// child node to parent node. The root has no parent and so gets no row there.
		sqlite3_bind_int64( lv == 0 ? strowid : stparent, 1, id );
		sqlite3_bind_int64( lv == 0 ? strowid : stparent, 2, nodeno );
		run( lv == 0 ? strowid : stparent );
	    }
	    sqlite3_bind_int64( stnode, 1, nodeno );
	    sqlite3_bind_blob( stnode, 2, blob.data(), nodesize,
			       SQLITE_TRANSIENT );
	    run( stnode );
	}
    }
    sqlite3_finalize( stnode ); sqlite3_finalize( strowid );
    sqlite3_finalize( stparent );
    return ok;
}


void createSpatialIndex( sqlite3_context* ctx, int, sqlite3_value** argv )
{
    const char* fn = "CreateSpatialIndex";
    sqlite3* db = sqlite3_context_db_handle( ctx );
    std::string table, column, idcol, err;
    if ( !getTextArg(argv[0],table) )
	return setError( ctx, fn, "table name must be a non-empty text" );
    if ( !getTextArg(argv[1],column) )
	return setError( ctx, fn, "column name must be a non-empty text" );
    if ( !getTextArg(argv[2],idcol) )
	return setError( ctx, fn, "id column must be a non-empty text" );

    int res = queryExists( db, "SELECT 1 FROM gpkg_geometry_columns WHERE"
			   " table_name=?1 AND column_name=?2",
			   { table, column }, {}, err );
    if ( res == 0 )
	return setError( ctx, fn, "not a registered geometry column: "
				  + table + "." + column );
    if ( res > 0 && sqlite3_stricmp(idcol.c_str(),"rowid") != 0 )
    {
	res = queryExists( db, "SELECT 1 FROM pragma_table_info(?1) WHERE"
			   " name=?2 COLLATE NOCASE AND pk>0", { table, idcol },
			   {}, err );
	if ( res == 0 )
	    return setError( ctx, fn, "not a primary key column: " + idcol );
    }
    if ( res < 0 )
	return setError( ctx, fn, err );

    const std::string rtree = "rtree_" + table + "_" + column;
    const std::string triggers = rtreeTriggersSQL( table, column, idcol, rtree );
    // The column order id, minx, maxx, miny, maxy is relied on by the triggers, by the fill
    // statement and by the box order in RtreeCell.
    SqlText vt( sqlite3_mprintf("CREATE VIRTUAL TABLE \"%w\" USING"
			" rtree(id, minx, maxx, miny, maxy)", rtree.c_str()) );
    const char* cq = column.c_str();
    SqlText fill( sqlite3_mprintf(
	"INSERT OR REPLACE INTO \"%w\" SELECT \"%w\", ST_MinX(\"%w\"),"
	" ST_MaxX(\"%w\"), ST_MinY(\"%w\"), ST_MaxY(\"%w\") FROM \"%w\""
	" WHERE \"%w\" NOT NULL AND NOT ST_IsEmpty(\"%w\")",
	rtree.c_str(), idcol.c_str(), cq, cq, cq, cq, table.c_str(), cq, cq ) );
    SqlText ext( sqlite3_mprintf(
	"CREATE TABLE IF NOT EXISTS gpkg_extensions (table_name TEXT,"
	" column_name TEXT, extension_name TEXT NOT NULL, definition TEXT NOT"
	" NULL, scope TEXT NOT NULL, CONSTRAINT ge_tce UNIQUE (table_name,"
	" column_name, extension_name));"
	"INSERT INTO gpkg_extensions (table_name, column_name, extension_name,"
	" definition, scope) VALUES (%Q, %Q, 'gpkg_rtree_index',"
	" 'http://www.geopackage.org/spec121/#extension_rtree', 'write-only')",
	table.c_str(), column.c_str() ) );
    // All the SQL is formatted before the savepoint is opened, so running out of memory here
    // leaves the database untouched.
    if ( triggers.empty() || vt.isNull() || fill.isNull() || ext.isNull() )
	return setError( ctx, fn, "out of memory" );

    SchemaWork work( db );
    // The virtual table has to come first: both ways of filling need it, and the bulk one reads
    // its root node. If an index of this name exists already, this statement fails and nothing is
    // changed.
    if ( !work.begin(err) || !execSQL(db,vt.str(),err)
      || !execSQL(db,triggers.c_str(),err) )
	return setError( ctx, fn, err );

    /* Up to a few hundred rows go in through the module; more are packed
       into its shadow tables in one go. Those are written by this function
       only, with its own statements, so the connection's defensive mode
       (which keeps SQL from forging them) is off for just that time. */
    SqlText count( sqlite3_mprintf( "SELECT 1 FROM \"%w\" LIMIT 1 OFFSET 500",
				    table.c_str()) );
    // A failure to format or run the test is not an error of its own: many is then false and the
    // module's own inserts are used.
    const bool many = !count.isNull()
		   && queryExists( db, count.str(), {}, {}, err ) > 0;
    bool filled;
    if ( many )
    {
	int defensive = 0;
	// The value -1 only asks for the current setting. It is remembered so that the mode is
	// switched on again only where it was on before, whether or not the filling succeeded.
	sqlite3_db_config( db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive );
	if ( defensive )
	    sqlite3_db_config( db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr );
	filled = bulkFillRtree( db, rtree, table, column, idcol, err );
	if ( defensive )
	    sqlite3_db_config( db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr );
    }
    else
	filled = execSQL( db, fill.str(), err );
    // The index is entered in gpkg_extensions only after it has been filled. If that or the commit
    // fails, the virtual table, the triggers and the entries are rolled back together.
    if ( !filled || !execSQL(db,ext.str(),err) || !work.commit(err) )
	return setError( ctx, fn, err );

    sqlite3_result_null( ctx );
}


// ---- ST_GeomFromWKB(wkb, srs_id)

void putLE32( std::string& buf, uint32_t v )
{
    // Shifting the bytes out, lowest first, gives little-endian output on any machine: an srs_id
    // of 4326 (hex 10E6) becomes E6 10 00 00.
    for ( int i=0; i<4; i++ )
	buf.push_back( (char)((v>>(8*i))&0xff) );
}


void putLE64( std::string& buf, double d )
{
    uint64_t v; std::memcpy( &v, &d, 8 );
    for ( int i=0; i<8; i++ )
	buf.push_back( (char)((v>>(8*i))&0xff) );
}


void geomFromWKB( sqlite3_context* ctx, int, sqlite3_value** argv )
{
    const char* fn = "ST_GeomFromWKB";
    // NULL in gives NULL out, so that a statement can pass rows without a geometry through this
    // function.
    if ( sqlite3_value_type(argv[0]) == SQLITE_NULL )
	return sqlite3_result_null( ctx );
    if ( sqlite3_value_type(argv[0]) != SQLITE_BLOB )
	return setError( ctx, fn, "geometry must be a blob" );
    sqlite3_int64 srsid;
    // The blob header has four bytes for the srs_id, so a larger value is refused rather than cut
    // off. Negative ids such as -1 are allowed.
    if ( !getIntArg(argv[1],srsid) || srsid < INT32_MIN || srsid > INT32_MAX )
	return setError( ctx, fn, "srs_id must be a 32-bit integer" );

    const int len = sqlite3_value_bytes( argv[0] );
    const auto* data = (const unsigned char*)sqlite3_value_blob( argv[0] );
    if ( len <= 0 || !data )
	return setError( ctx, fn, "empty blob" );
    Gpkg::WkbReader rdr( data, (size_t)len, true );
    Gpkg::WkbInfo info;
    if ( !rdr.read(info) )
	return setError( ctx, fn, rdr.errMsg() );
    // The reader reports how many bytes the geometry took; anything left over is an error, as the
    // whole input is copied to the output below.
    if ( info.size_ != (size_t)len )
	return setError( ctx, fn, "trailing bytes after the geometry" );

    const bool withenv = !info.empty_ && info.type_ != Gpkg::wkbPoint;
    // Bit 0x01 marks the header as little-endian, 0x02 is envelope code 1 in the bits above it,
    // and 0x10 marks an empty geometry. A polygon gets 0x03, a point 0x01 and an empty geometry
    // 0x11. A point goes without an envelope, since its coordinates already are its bounds.
    unsigned char flags = 0x01;
    if ( info.empty_ )
	flags |= 0x10;
    else if ( withenv )
	flags |= 0x02;

    std::string out;
    // The 40 extra bytes are the largest header written here: 8 fixed bytes and an envelope of
    // four doubles.
    out.reserve( (size_t)len + 40 );
    out.push_back( 'G' ); out.push_back( 'P' );
    out.push_back( 0 ); out.push_back( (char)flags );
    putLE32( out, (uint32_t)(int32_t)srsid );
    if ( withenv )
    {
	putLE64( out, info.minx_ ); putLE64( out, info.maxx_ );
	putLE64( out, info.miny_ ); putLE64( out, info.maxy_ );
    }
    out.append( (const char*)data, (size_t)len );
    sqlite3_result_blob64( ctx, out.data(), out.size(), SQLITE_TRANSIENT );
}


// ---- trigger helpers: ST_IsEmpty, ST_MinX, ST_MaxX, ST_MinY, ST_MaxY

//! Reads a GeoPackageBinary blob. Returns false with err on a bad blob.
bool readGpkgGeom( sqlite3_value* val, Gpkg::WkbInfo& info, std::string& err )
{
    if ( sqlite3_value_type(val) != SQLITE_BLOB )
    { err = "geometry must be a blob"; return false; }
    const int len = sqlite3_value_bytes( val );
    const auto* data = (const unsigned char*)sqlite3_value_blob( val );
    // The length test comes first, since the fixed header of 8 bytes has to be there before its
    // bytes are read. The third byte is the version, and only 0 is accepted.
    if ( len < 8 || !data || data[0] != 'G' || data[1] != 'P' || data[2] != 0 )
    { err = "not a GeoPackage geometry"; return false; }
    const unsigned char flags = data[3];
    if ( flags & 0x20 )
    { err = "extended GeoPackage geometries are not supported"; return false; }
    const int envcode = (flags >> 1) & 0x07;
    // Envelope sizes in bytes, indexed by the code. The larger ones have z or m ranges after the x
    // and y ranges, so the first four doubles mean the same for codes 1 to 4.
    static const int envsizes[] = { 0, 32, 48, 48, 64 };
    if ( envcode > 4 )
    { err = "invalid envelope code"; return false; }
    const size_t hdrsize = 8 + (size_t)envsizes[envcode];
    if ( (size_t)len < hdrsize )
    { err = "truncated GeoPackage geometry"; return false; }

    info = Gpkg::WkbInfo();
    // Relies on a fresh WkbInfo being marked as empty, which is also why the envelope branch below
    // clears empty_ itself.
    if ( flags & 0x10 )
	return true;	// empty

    if ( envcode > 0 )
    {
	// The flag gives the byte order of the header only; the geometry after it is left to the
	// reader.
	const bool le = flags & 0x01;
	auto env = [&]( int idx )
	{
	    uint64_t v = 0;
	    const unsigned char* p = data + 8 + 8*idx;
	    for ( int i=0; i<8; i++ )
		v |= (uint64_t)p[i] << (le ? 8*i : 8*(7-i));
	    double d; std::memcpy( &d, &v, 8 );
	    return d;
	};
	info.minx_ = env(0); info.maxx_ = env(1);
	info.miny_ = env(2); info.maxy_ = env(3);
	// With a usable envelope the geometry body is not parsed, which keeps the triggers quick on
	// large shapes. An envelope holding a NaN is not used, and the bounds are then worked out from
	// the body.
	if ( !std::isnan(info.minx_) && !std::isnan(info.maxx_)
	  && !std::isnan(info.miny_) && !std::isnan(info.maxy_) )
	{
	    info.empty_ = false;
	    return true;
	}
    }

    // The body starts after the envelope, at byte 40 for code 1 and at byte 8 when there is none.
    Gpkg::WkbReader rdr( data+hdrsize, (size_t)len-hdrsize, false );
    if ( !rdr.read(info) )
    { err = rdr.errMsg(); return false; }
    return true;
}


void isEmpty( sqlite3_context* ctx, int, sqlite3_value** argv )
{
    // The result is NULL, not 1, for a NULL geometry. The triggers and the fill statements
    // therefore test for NULL next to calling this.
    if ( sqlite3_value_type(argv[0]) == SQLITE_NULL )
	return sqlite3_result_null( ctx );
    Gpkg::WkbInfo info; std::string err;
    if ( !readGpkgGeom(argv[0],info,err) )
	return setError( ctx, "ST_IsEmpty", err );
    sqlite3_result_int( ctx, info.empty_ ? 1 : 0 );
}


// One body serves four SQL functions; which indexes both the names and the values, so the two
// arrays have to keep the same order.
template <int which>
void bound( sqlite3_context* ctx, int, sqlite3_value** argv )
{
    static const char* names[] = { "ST_MinX", "ST_MaxX", "ST_MinY", "ST_MaxY" };
    if ( sqlite3_value_type(argv[0]) == SQLITE_NULL )
	return sqlite3_result_null( ctx );
    Gpkg::WkbInfo info; std::string err;
    if ( !readGpkgGeom(argv[0],info,err) )
	return setError( ctx, names[which], err );
    // An empty geometry has no bounds and gives NULL rather than an error, so the functions can
    // also be used in queries over mixed rows.
    if ( info.empty_ )
	return sqlite3_result_null( ctx );
    const double vals[] = { info.minx_, info.maxx_, info.miny_, info.maxy_ };
    sqlite3_result_double( ctx, vals[which] );
}


struct FuncDef
{
    const char*	name_;
    int		nargs_;
    // Selects the registration flags: true for functions that change or check the schema, false
    // for those that work on a geometry value alone.
    bool	schema_;
    void	(*fn_)(sqlite3_context*,int,sqlite3_value**);
};

} // namespace


extern "C" __attribute__((visibility("default")))
int sqlite3_gpkg_init( sqlite3* db, char** errmsg,
		       const sqlite3_api_routines* api )
{
    // Stores the table of SQLite entry points that the calls in this extension go through, so it
    // has to come before the first of them.
    SQLITE_EXTENSION_INIT2( api );
    static const FuncDef funcs[] = {
	{ "InitSpatialMetadata", 0, true, initSpatialMetadata },
	{ "CheckSpatialMetadata", 0, true, checkSpatialMetadata },
	{ "AddGeometryColumn", 6, true, addGeometryColumn },
	{ "CreateSpatialIndex", 3, true, createSpatialIndex },
	{ "ST_GeomFromWKB", 2, false, geomFromWKB },
	{ "ST_IsEmpty", 1, false, isEmpty },
	{ "ST_MinX", 1, false, bound<0> },
	{ "ST_MaxX", 1, false, bound<1> },
	{ "ST_MinY", 1, false, bound<2> },
	{ "ST_MaxY", 1, false, bound<3> },
    };

    for ( const auto& f : funcs )
    {
	// Deterministic tells SQLite that equal input gives equal output, which holds for the geometry
	// functions. The schema functions depend on the database's contents and do not get that flag.
	const int flags = f.schema_
		? SQLITE_UTF8 | SQLITE_DIRECTONLY
		: SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
	const int rc = sqlite3_create_function_v2( db, f.name_, f.nargs_, flags,
				nullptr, f.fn_, nullptr, nullptr, nullptr );
	if ( rc != SQLITE_OK )
	{
	    // The text is allocated by SQLite's own allocator, because whoever loads the extension
	    // releases it with sqlite3_free.
	    if ( errmsg )
		*errmsg = sqlite3_mprintf( "sqlite3_gpkg_init - cannot register"
					   " %s: %s", f.name_, sqlite3_errmsg(db) );
	    return rc;
	}
    }
    return SQLITE_OK;
}
