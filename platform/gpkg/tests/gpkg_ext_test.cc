// The GeoPackage SQL functions, exercised on plain SQLite connections.

#include "gpkgtesttools.h"

#include <cmath>

using namespace GpkgTest;

namespace
{

// Little-endian hex of a few doubles used below
const char* h0  = "0000000000000000";
// 1.0 is 3FF0000000000000 with the high byte first; here the bytes are reversed. The sign is in
// the last byte, which is why -1 ends in BF instead of 3F.
const char* h1  = "000000000000F03F";
const char* h2  = "0000000000000040";
const char* h3  = "0000000000000840";
const char* hm1 = "000000000000F0BF";

const std::string pointWkb = std::string("0101000000") + h1 + h2;	// (1 2)
// Order byte 01, type 2, point count 2, then x and y of both points.
const std::string lineWkb = std::string("010200000002000000")
			  + h0 + h0 + h3 + hm1;			// (0 0, 3 -1)
// A complete geometry of 9 bytes whose point count is 0.
const std::string emptyLineWkb = "010200000000000000";
// (0 0, 1 0, 1 1, 0 1, 0 0)
const std::string squareWkb = std::string("01030000000100000005000000")
	+ h0 + h0 + h1 + h0 + h1 + h1 + h0 + h1 + h0 + h0;


// Gives each test its own scratch directory and a database already set up by
// InitSpatialMetadata(). Tests that need an uninitialised file open another RawDB in the same
// directory.
class GpkgExt : public ::testing::Test
{
protected:
    void SetUp() override
    {
	// Opened here and not in a constructor, because ASSERT macros return from the function and so
	// need one that returns void.
	db_ = std::make_unique<RawDB>( dir_.file("t.gpkg") );
	ASSERT_EQ( db_->loadError(), "" );
	ASSERT_EQ( db_->exec("SELECT InitSpatialMetadata()"), "" );
    }

    // Puts the SQL error into the result, so that a failed comparison shows the reason instead of
    // an empty string.
    std::string geomHex( const std::string& wkbhex, int srs=4326 )
    {
	std::string err;
	const std::string res = db_->one( "SELECT hex(ST_GeomFromWKB(x'"
		+ wkbhex + "', " + std::to_string(srs) + "))", &err );
	return err.empty() ? res : "ERROR: " + err;
    }

    // Runs the steps in the order a client would: create the table, add the geometry column,
    // register the contents row, then build the index. The name is needed in two forms, as an
    // identifier with double quotes doubled and as a string literal with apostrophes doubled, so
    // that names holding either character work.
    void makeIndexedTable( const std::string& tbl )
    {
	std::string q = "\"";
	for ( char c : tbl ) { q.push_back(c); if ( c=='"' ) q.push_back(c); }
	q.push_back( '"' );
	std::string lit = "'";
	for ( char c : tbl ) { lit.push_back(c); if ( c=='\'' ) lit.push_back(c); }
	lit.push_back( '\'' );
	ASSERT_EQ( db_->exec("CREATE TABLE " + q + " (fid INTEGER PRIMARY KEY"
			     " AUTOINCREMENT NOT NULL, name TEXT)"), "" );
	ASSERT_EQ( db_->exec("SELECT AddGeometryColumn(" + lit + ", 'geom',"
			     " 'linestring', 4326, 0, 0)"), "" );
	// AddGeometryColumn() leaves gpkg_contents alone, so the row is inserted by hand.
	ASSERT_EQ( db_->exec("INSERT INTO gpkg_contents (table_name, data_type,"
		" identifier, srs_id) VALUES (" + lit + ", 'features', " + lit
		+ ", 4326)"), "" );
	ASSERT_EQ( db_->exec("SELECT CreateSpatialIndex(" + lit + ", 'geom',"
			     " 'rowid')"), "" );
    }

    // Declared before db_ and so destroyed after it: the connection goes first, then the
    // directory.
    ScratchDir			dir_;
    std::unique_ptr<RawDB>	db_;
};

} // namespace


TEST_F( GpkgExt, MetadataTablesAndHeader )
{
    EXPECT_EQ( db_->one("PRAGMA application_id"), "1196444487" );
    EXPECT_EQ( db_->one("PRAGMA user_version"), "10201" );
    // The ordered subquery fixes the order of the joined rows, so they can be compared as one
    // string.
    EXPECT_EQ( db_->one("SELECT group_concat(srs_id || ':' || organization"
		" || ':' || definition, '|') FROM (SELECT * FROM"
		" gpkg_spatial_ref_sys WHERE srs_id < 1 ORDER BY srs_id)"),
	       "-1:NONE:undefined|0:NONE:undefined" );
    // Compares the first 14 characters, up to the 84, and leaves the rest of the definition free.
    EXPECT_EQ( db_->one("SELECT substr(definition,1,14) FROM"
			" gpkg_spatial_ref_sys WHERE srs_id=4326"),
	       "GEOGCS[\"WGS 84" );
    // idempotent
    EXPECT_EQ( db_->exec("SELECT InitSpatialMetadata()"), "" );
    // The rows are -1, 0 and 4326; a second call must neither fail on them nor add to them.
    EXPECT_EQ( db_->one("SELECT count(*) FROM gpkg_spatial_ref_sys"), "3" );
    EXPECT_EQ( db_->one("SELECT CheckSpatialMetadata()"), "1" );
}


TEST_F( GpkgExt, InitRefusesAnotherApplicationsDatabase )
{
    RawDB other( dir_.file("other.db") );
    ASSERT_EQ( other.exec("PRAGMA application_id = 1296388936"), "" );
    const std::string err = other.exec( "SELECT InitSpatialMetadata()" );
    EXPECT_NE( err.find("InitSpatialMetadata: "), std::string::npos ) << err;
    // The refusal must leave no table behind, not even a partly built set.
    EXPECT_EQ( other.one("SELECT count(*) FROM sqlite_schema"), "0" );
}


TEST_F( GpkgExt, InitKeepsAnExistingWiderSrsTable )
{
    // as written by programs that use the CRS WKT extension
    RawDB other( dir_.file("wide.gpkg") );
    // The seventh column has a default. Init must keep this table and still add its rows, which an
    // INSERT without a column list could not do, as it would need seven values.
    ASSERT_EQ( other.exec("CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT"
	" NOT NULL, srs_id INTEGER NOT NULL PRIMARY KEY, organization TEXT NOT"
	" NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT"
	" NULL, description TEXT, definition_12_063 TEXT NOT NULL DEFAULT"
	" 'undefined')"), "" );
    EXPECT_EQ( other.exec("SELECT InitSpatialMetadata()"), "" );
    EXPECT_EQ( other.one("SELECT group_concat(srs_id) FROM (SELECT srs_id"
			 " FROM gpkg_spatial_ref_sys ORDER BY srs_id)"),
	       "-1,0,4326" );
}


// Each setup is written by one connection and checked through a second, read-only one, so the
// check has to work without write access.
TEST_F( GpkgExt, CheckSpatialMetadataCases )
{
    struct Case { const char* name; const char* setup; bool ok; };
    // The fourth case lacks max_y in gpkg_contents. The last one has the full set of columns and
    // another application id, and must pass: that id is accepted as well. The columns carry no
    // types, so their names are enough.
    const Case cases[] = {
	{ "empty file", "", false },
	{ "plain sqlite", "CREATE TABLE x (a)", false },
	{ "only application id", "PRAGMA application_id = 1196444487", false },
	{ "lacking a column",
	  "PRAGMA application_id = 1196444487;"
	  "CREATE TABLE gpkg_spatial_ref_sys (srs_name, srs_id, organization,"
	  " organization_coordsys_id, definition, description);"
	  "CREATE TABLE gpkg_contents (table_name, data_type, identifier,"
	  " description, last_change, min_x, min_y, max_x, srs_id);"
	  "CREATE TABLE gpkg_geometry_columns (table_name, column_name,"
	  " geometry_type_name, srs_id, z, m)", false },
	{ "GP10 with all columns",
	  "PRAGMA application_id = 1196437808;"
	  "CREATE TABLE gpkg_spatial_ref_sys (srs_name, srs_id, organization,"
	  " organization_coordsys_id, definition, description);"
	  "CREATE TABLE gpkg_contents (table_name, data_type, identifier,"
	  " description, last_change, min_x, min_y, max_x, max_y, srs_id);"
	  "CREATE TABLE gpkg_geometry_columns (table_name, column_name,"
	  " geometry_type_name, srs_id, z, m)", true },
    };
    int idx = 0;
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	const std::string fnm = dir_.file( "c" + std::to_string(idx++) );
	{
	    // The inner block ends this connection before the file's bytes are read for comparison.
	    RawDB setup( fnm );
	    ASSERT_EQ( setup.exec(cs.setup), "" );
	}
	const std::string before = readBytes( fnm );
	RawDB ro( fnm, SQLITE_OPEN_READONLY );
	ASSERT_EQ( ro.loadError(), "" );
	std::string err;
	const std::string res = ro.one( "SELECT CheckSpatialMetadata()", &err );
	if ( cs.ok )
	    EXPECT_EQ( res, "1" ) << err;
	else
	    EXPECT_NE( err.find("CheckSpatialMetadata: "), std::string::npos )
		<< "result " << res << ", error " << err;
	// Equal bytes show that the check changed nothing in the file, whether it passed or failed.
	EXPECT_EQ( readBytes(fnm), before );
    }
}


// The expected blob is the GP magic, a version byte, a flags byte, the srs_id, an optional
// envelope and then the unchanged WKB. Flags 01 means little-endian without an envelope, which is
// what a point gets.
TEST_F( GpkgExt, GeomFromWkbHeaders )
{
    // srs 4326 is E6100000 little-endian
    EXPECT_EQ( geomHex(pointWkb), "47500001E6100000" + pointWkb );
    // Flags 03 adds envelope code 1, four doubles in the order minx, maxx, miny, maxy. The line (0
    // 0, 3 -1) therefore gives 0, 3, -1, 0.
    EXPECT_EQ( geomHex(lineWkb), std::string("47500003E6100000")
	       + h0 + h3 + hm1 + h0 + lineWkb );
    // Flags 11 is little-endian plus the empty bit 0x10; there are no bounds, so no envelope is
    // written.
    EXPECT_EQ( geomHex(emptyLineWkb), "47500011E6100000" + emptyLineWkb );
    EXPECT_EQ( geomHex(squareWkb), std::string("47500003E6100000")
	       + h0 + h1 + h0 + h1 + squareWkb );
    // The srs_id is a signed 32-bit number, so -1 is stored as four FF bytes.
    EXPECT_EQ( geomHex(pointWkb,-1), "47500001FFFFFFFF" + pointWkb );
    // A NULL geometry gives NULL and not an error, unlike the bad inputs of the next test.
    EXPECT_EQ( db_->one("SELECT ST_GeomFromWKB(NULL, 4326) IS NULL"), "1" );
}


TEST_F( GpkgExt, GeomFromWkbRefusesBadInput )
{
    struct Case { const char* name; std::string sql; };
    // The count bytes 0F FF FF FF read as 4294967055 points, while a single position of 16 bytes
    // follows.
    const std::string bigcount = "01020000000FFFFFFF" + std::string(h0) + h0;
    // A whole point is 21 bytes or 42 hex digits, so keeping 40 digits cuts its last byte.
    // E9030000 is 1001, the ISO code for a Z point, and 01000080 is the same type with the
    // extended Z flag; strict reading refuses both. The trailing byte has to be caught by the SQL
    // function, as the reader stops at the end of the geometry. The last case has hex digits in a
    // text value, which is not a blob.
    const Case cases[] = {
	{ "truncated point", "x'" + pointWkb.substr(0,40) + "'" },
	{ "point count beyond the data", "x'" + bigcount + "'" },
	{ "ring count beyond the data", "x'0103000000FFFFFFFF'" },
	{ "ring point count beyond the data",
	  "x'010300000001000000FFFFFF7F" + std::string(h0) + "'" },
	{ "trailing byte", "x'" + pointWkb + "00'" },
	{ "byte order 2", "x'02" + pointWkb.substr(2) + "'" },
	{ "type 8", "x'0108000000" + std::string(h1) + h2 + "'" },
	{ "ISO Z point", "x'01E9030000" + std::string(h1) + h2 + h3 + "'" },
	{ "extended Z point", "x'0101000080" + std::string(h1) + h2 + h3 + "'" },
	{ "multipoint holding a line",
	  "x'010400000001000000" + lineWkb + "'" },
	{ "empty blob", "x''" },
	{ "text", "'0101000000'" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	std::string err;
	const std::string res = db_->one( "SELECT hex(ST_GeomFromWKB("
					  + cs.sql + ", 4326))", &err );
	// Looks for the function's name in the message, so that a mere SQL syntax error does not count
	// as a refusal.
	EXPECT_NE( err.find("ST_GeomFromWKB: "), std::string::npos )
	    << "result " << res;
    }
    std::string err;
    // Here the geometry is good and the srs_id is not; the message has to name the argument at
    // fault.
    db_->one( "SELECT ST_GeomFromWKB(x'" + pointWkb + "', 'abc')", &err );
    EXPECT_NE( err.find("srs_id"), std::string::npos ) << err;
}


TEST_F( GpkgExt, TriggerFunctionsReadBounds )
{
    struct Case { std::string wkb; const char* expect; };
    // The point's blob carries no envelope, so its bounds must come from the WKB itself. An empty
    // geometry reports 1 for empty and NULL for all four bounds.
    const Case cases[] = {
	{ pointWkb, "0|1.0|1.0|2.0|2.0" },
	{ lineWkb, "0|0.0|3.0|-1.0|0.0" },
	{ squareWkb, "0|0.0|1.0|0.0|1.0" },
	{ emptyLineWkb, "1|NULL|NULL|NULL|NULL" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.wkb );
	const std::string g = "ST_GeomFromWKB(x'" + cs.wkb + "', 0)";
	// coalesce() is needed because joining with NULL in SQL gives NULL, and one missing bound
	// would wipe out the whole string.
	EXPECT_EQ( db_->one("SELECT ST_IsEmpty(" + g + ") || '|' || "
		"coalesce(ST_MinX(" + g + "),'NULL') || '|' || coalesce(ST_MaxX("
		+ g + "),'NULL') || '|' || coalesce(ST_MinY(" + g + "),'NULL')"
		" || '|' || coalesce(ST_MaxY(" + g + "),'NULL')"), cs.expect );
    }

    // A header with an XYZ envelope (code 2), as other writers make it:
    // the first four envelope doubles are the XY bounds.
    const std::string xyz = std::string("47500005E6100000") + h1 + h3 + hm1
			  + h2 + h0 + h0 + lineWkb;
    // The envelope disagrees with the line on purpose: minx is 1 and maxy is 2, while the line
    // itself would give 0 for both. The expected values therefore prove that the envelope is what
    // was read.
    EXPECT_EQ( db_->one("SELECT ST_MinX(x'" + xyz + "') || ',' || ST_MaxY(x'"
			+ xyz + "')"), "1.0,2.0" );
    // A big-endian Z point without envelope
    const std::string bez = "00000003E9" "3FF0000000000000" "4000000000000000"
			    "4008000000000000";
    // Flags 00 makes the header big-endian, so 4326 is written 000010E6. The WKB type 000003E9 is
    // 1001, a Z point that ST_GeomFromWKB() refuses but that the bounds functions must read, since
    // other programs store such points.
    EXPECT_EQ( db_->one("SELECT ST_MaxY(x'47500000000010E6" + bez + "')"),
	       "2.0" );
    EXPECT_EQ( db_->one("SELECT ST_IsEmpty(NULL) IS NULL AND ST_MinX(NULL)"
			" IS NULL"), "1" );

    // In order: a blob cut off after the magic, bare WKB without a header, flags with the
    // extended-type bit 0x20, flags with envelope code 5 where 4 is the highest defined, and a
    // point that ends inside its x coordinate.
    for ( const std::string& bad : std::vector<std::string>{ "x'4750'", "x'" + pointWkb + "'",
				    "x'47500021E6100000" + pointWkb + "'",
				    "x'4750000BE6100000" + pointWkb + "'",
				    "x'47500001E6100000" + pointWkb.substr(0,20)
				    + "'" } )
    {
	SCOPED_TRACE( bad );
	std::string err;
	db_->one( "SELECT ST_MinX(" + bad + ")", &err );
	EXPECT_NE( err.find("ST_MinX: "), std::string::npos ) << err;
    }
}


TEST_F( GpkgExt, AddGeometryColumnDeclaresUpperCaseType )
{
    ASSERT_EQ( db_->exec("CREATE TABLE t (fid INTEGER PRIMARY KEY)"), "" );
    ASSERT_EQ( db_->exec("SELECT AddGeometryColumn('t','geom','point',4326,"
			 "0,0)"), "" );
    // The type is passed in lower case; both the declared column type and the metadata row must
    // hold it in upper case.
    EXPECT_EQ( db_->one("SELECT type FROM pragma_table_info('t') WHERE"
			" name='geom'"), "POINT" );
    EXPECT_EQ( db_->one("SELECT table_name || ',' || column_name || ',' ||"
		" geometry_type_name || ',' || srs_id || ',' || z || ',' || m"
		" FROM gpkg_geometry_columns"), "t,geom,POINT,4326,0,0" );
    // the contents row is the caller's
    EXPECT_EQ( db_->one("SELECT count(*) FROM gpkg_contents"), "0" );
}


TEST_F( GpkgExt, AddGeometryColumnRefusalsChangeNothing )
{
    // Sets up what the refusals need: a column g2 to clash with, a table u that already has its
    // geometry column, and a view.
    ASSERT_EQ( db_->exec("CREATE TABLE t (fid INTEGER PRIMARY KEY, g2 TEXT);"
			 "CREATE TABLE u (fid INTEGER PRIMARY KEY);"
			 "CREATE VIEW v AS SELECT * FROM u;"
			 "SELECT AddGeometryColumn('u','geom','point',4326,0,0)"),
	       "" );
    const std::string schema = "SELECT group_concat(sql,';') FROM sqlite_schema";
    // The joined SQL text of the whole schema serves as a fingerprint, so a column added before a
    // late failure would show up.
    const std::string before = db_->one( schema );
    // G2 clashes with g2 because SQLite compares column names without regard to case. The table u
    // may not get a second geometry column. 32631 is refused because the srs table holds -1, 0 and
    // 4326, and the z and m flags 3 and -1 are out of range.
    const char* cases[] = {
	"'nosuch','geom','point',4326,0,0",
	"'T','geom','point',4326,0,0",		// names are taken exactly
	"'v','geom','point',4326,0,0",
	"'t','G2','point',4326,0,0",
	"'u','geom2','point',4326,0,0",
	"'t','geom','triangle',4326,0,0",
	"'t','geom','point',4326,3,0",
	"'t','geom','point',4326,0,-1",
	"'t','geom','point',32631,0,0",
	"'t','geom','point','4326x',0,0",
	"NULL,'geom','point',4326,0,0",
    };
    for ( const char* args : cases )
    {
	SCOPED_TRACE( args );
	const std::string err = db_->exec(
		std::string("SELECT AddGeometryColumn(") + args + ")" );
	// The message must begin with the function's name, not just contain it.
	EXPECT_EQ( err.find("AddGeometryColumn: "), 0u ) << err;
	EXPECT_EQ( db_->one(schema), before );
	// The one row is the column that the setup gave to u.
	EXPECT_EQ( db_->one("SELECT count(*) FROM gpkg_geometry_columns"), "1" );
    }
}


TEST_F( GpkgExt, SpatialIndexFollowsRows )
{
    // Holds an apostrophe, double quotes, a semicolon and a comment mark, so any generated
    // statement that fails to quote the name breaks or hits the wrong table.
    const std::string tbl = "it's a \"layer\"; --";
    makeIndexedTable( tbl );
    const std::string q = "\"it's a \"\"layer\"\"; --\"";
    // The index table is named rtree_, table, underscore, column, and the whole name is quoted as
    // one identifier.
    const std::string rq = "\"rtree_it's a \"\"layer\"\"; --_geom\"";

    EXPECT_EQ( db_->one("SELECT group_concat(name, ',') FROM (SELECT name FROM"
		" sqlite_schema WHERE type='trigger' ORDER BY name)"),
	       "rtree_" + tbl + "_geom_delete,rtree_" + tbl + "_geom_insert,"
	       "rtree_" + tbl + "_geom_update1,rtree_" + tbl + "_geom_update2,"
	       "rtree_" + tbl + "_geom_update3,rtree_" + tbl + "_geom_update4" );
    EXPECT_EQ( db_->one("SELECT table_name || '|' || column_name || '|' ||"
		" extension_name || '|' || scope FROM gpkg_extensions"),
	       tbl + "|geom|gpkg_rtree_index|write-only" );

    const std::string ins = "INSERT INTO " + q + " (name, geom) VALUES ";
    // The rows get fid 1 to 4. The empty geometry and the NULL are not indexed, which leaves 1 and
    // 4.
    ASSERT_EQ( db_->exec(ins + "('a', ST_GeomFromWKB(x'" + lineWkb + "',4326)),"
		"('b', ST_GeomFromWKB(x'" + emptyLineWkb + "',4326)),"
		"('c', NULL),('d', ST_GeomFromWKB(x'" + squareWkb + "',4326))"),
	       "" );
    const std::string rows = "SELECT group_concat(id || ':' || minx || ','"
	" || maxx || ',' || miny || ',' || maxy, ' ') FROM (SELECT * FROM "
	+ rq + " ORDER BY id)";
    EXPECT_EQ( db_->one(rows), "1:0.0,3.0,-1.0,0.0 4:0.0,1.0,0.0,1.0" );

    // A geometry that becomes empty must lose its index entry, here row 1.
    ASSERT_EQ( db_->exec("UPDATE " + q + " SET geom = ST_GeomFromWKB(x'"
			 + emptyLineWkb + "',4326) WHERE fid = 1"), "" );
    // Changing the key must move the entry from id 4 to id 7 with its bounds intact.
    ASSERT_EQ( db_->exec("UPDATE " + q + " SET fid = 7 WHERE fid = 4"), "" );
    // The reverse case: row 2 was empty and had no entry, so the update must add one.
    ASSERT_EQ( db_->exec("UPDATE " + q + " SET geom = ST_GeomFromWKB(x'"
			 + squareWkb + "',4326) WHERE fid = 2"), "" );
    EXPECT_EQ( db_->one(rows), "2:0.0,1.0,0.0,1.0 7:0.0,1.0,0.0,1.0" );
    ASSERT_EQ( db_->exec("DELETE FROM " + q + " WHERE fid = 7"), "" );
    EXPECT_EQ( db_->one(rows), "2:0.0,1.0,0.0,1.0" );
}


TEST_F( GpkgExt, SpatialIndexFillsExistingRowsAndIsAtomic )
{
    // The rows exist before the index does, so the triggers cannot have filled it;
    // CreateSpatialIndex() must add them itself.
    ASSERT_EQ( db_->exec("CREATE TABLE t (fid INTEGER PRIMARY KEY);"
	"SELECT AddGeometryColumn('t','geom','linestring',4326,0,0);"
	"INSERT INTO gpkg_contents (table_name, data_type, srs_id) VALUES"
	" ('t','features',4326);"
	"INSERT INTO t (fid, geom) VALUES (5, ST_GeomFromWKB(x'" + lineWkb
	+ "',4326)), (6, ST_GeomFromWKB(x'" + emptyLineWkb + "',4326))"), "" );

    // An existing table of the index's name makes the call fail half way:
    // nothing it did may remain.
    ASSERT_EQ( db_->exec("CREATE TABLE rtree_t_geom (x)"), "" );
    const std::string schema = "SELECT group_concat(name,',') FROM sqlite_schema";
    const std::string before = db_->one( schema );
    const std::string err = db_->exec(
			"SELECT CreateSpatialIndex('t','geom','rowid')" );
    EXPECT_EQ( err.find("CreateSpatialIndex: "), 0u ) << err;
    EXPECT_EQ( db_->one(schema), before );
    // No extension row may outlive the failed call.
    EXPECT_EQ( db_->one("SELECT count(*) FROM gpkg_extensions"), "0" );
    // Autocommit being on shows that the failed call left no transaction or savepoint open.
    EXPECT_EQ( sqlite3_get_autocommit(db_->db()), 1 );

    ASSERT_EQ( db_->exec("DROP TABLE rtree_t_geom"), "" );
    ASSERT_EQ( db_->exec("SELECT CreateSpatialIndex('t','geom','rowid')"), "" );
    // Row 5 is the line (0 0, 3 -1), with minx 0 and maxy 0. Row 6 is empty and is left out, just
    // as the insert trigger would do.
    EXPECT_EQ( db_->one("SELECT group_concat(id || ':' || minx || ',' || maxy)"
			" FROM rtree_t_geom"), "5:0.0,0.0" );

    // An unknown geometry column, a table that does not exist here and an unknown id column must
    // each be refused.
    for ( const char* args : { "'t','nosuch','rowid'", "'u','geom','rowid'",
			       "'t','geom','nosuch'" } )
    {
	SCOPED_TRACE( args );
	const std::string e = db_->exec(
		std::string("SELECT CreateSpatialIndex(") + args + ")" );
	EXPECT_EQ( e.find("CreateSpatialIndex: "), 0u ) << e;
    }
}


// Separates two kinds of function: those the index triggers call have to work inside a trigger,
// while those that change the schema must run only when a statement calls them directly.
TEST_F( GpkgExt, FileTriggersCannotReachSchemaFunctions )
{
    makeIndexedTable( "t" );
    sqlite3_db_config( db_->db(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr );
    // The insert trigger calls the bounds functions, so an index entry shows that they are allowed
    // there.
    EXPECT_EQ( db_->exec("INSERT INTO t (name, geom) VALUES ('a',"
			 " ST_GeomFromWKB(x'" + lineWkb + "',4326))"), "" );
    EXPECT_EQ( db_->one("SELECT count(*) FROM rtree_t_geom"), "1" );

    // Creating the trigger and the view succeeds; the refusal comes when they are used.
    ASSERT_EQ( db_->exec("CREATE TABLE log (a);"
		"CREATE TRIGGER evil AFTER INSERT ON log BEGIN"
		" SELECT InitSpatialMetadata(); END;"
		"CREATE VIEW evilview AS SELECT CreateSpatialIndex('t','geom',"
		"'rowid')"), "" );
    // The wording is SQLite's own, given when a trigger or view reaches a function that is not
    // allowed there. The function body does not run, so its usual name prefix is not what the test
    // looks for.
    std::string err = db_->exec( "INSERT INTO log VALUES (1)" );
    EXPECT_NE( err.find("unsafe use of InitSpatialMetadata"),
	       std::string::npos ) << err;
    // A view takes the same path as a trigger, this time through a plain SELECT.
    err = db_->exec( "SELECT * FROM evilview" );
    EXPECT_NE( err.find("unsafe use of CreateSpatialIndex"),
	       std::string::npos ) << err;
}
