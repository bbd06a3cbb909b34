// GeopackageIO: opening, tables, names, transactions, encoding and inserts.

#include "geopackageio.h"
#include "gpkgtesttools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace GpkgTest;

namespace
{

// The comma operator drops the result of setGPKGlib_location and yields true, so libset exists
// only for the side effect of its initializer, which runs ahead of the tests in this file.
const bool libset = ( GeopackageIO::setGPKGlib_location(libPath().c_str()),
		      true );

// Gives the tests direct access to the WKB encoders, and lets them plant a text in errmsg_ to see
// whether the next call replaces, clears or keeps it.
class TestIO : public GeopackageIO
{
public:
		TestIO( const std::string& fnm, bool append )
		    : GeopackageIO(fnm.c_str(),append)	{}

    using GeopackageIO::getPointWKB;
    using GeopackageIO::getLineStringWKB;
    using GeopackageIO::getPolygonWKB;
    using GeopackageIO::sqlExecute;
    void	setError( const char* txt )	{ errmsg_ = txt; }
};


std::string hex( const std::string& bytes )
{
    static const char* digits = "0123456789ABCDEF";
    std::string res;
    // The loop variable is unsigned because a negative char would shift to a negative index. Byte
    // 0xF0 gives digits[15] and digits[0], so "F0".
    for ( const unsigned char c : bytes )
    { res.push_back( digits[c>>4] ); res.push_back( digits[c&15] ); }
    return res;
}


// Runs a query and returns its first value as text. A failed query and a query without rows come
// back as distinct marker texts, so an EXPECT_EQ on the result shows what went wrong instead of
// comparing with nothing.
std::string one( sqlite3* db, const std::string& sql )
{
    std::string err;
    const auto vals = GeopackageIO::sqlQueryText( db, sql.c_str(), 0, err );
    if ( !err.empty() )
	return "ERROR: " + err;
    return vals.empty() ? std::string("<no row>") : vals.front();
}


// GoogleTest constructs a new fixture object for each test, so every test has its own dir_ and can
// reuse names such as f.gpkg.
class FeatureStore : public ::testing::Test
{
protected:
    // Creates a new file and adds the reference system 32631 that the layers in these tests use.
    // The checks are EXPECT because ASSERT macros return void and cannot be used in a function
    // that returns a value.
    std::unique_ptr<TestIO> create( const std::string& nm="f.gpkg" )
    {
	auto io = std::make_unique<TestIO>( dir_.file(nm), false );
	EXPECT_TRUE( io->isOK() ) << io->errorMsg();
	EXPECT_TRUE( io->addSRS("WGS 84 / UTM zone 31N",32631,"EPSG",32631,
				"undefined","undefined") ) << io->errorMsg();
	return io;
    }

    ScratchDir	dir_;
};

} // namespace


// ---- encoding

TEST_F( FeatureStore, WkbBytes )
{
    TestIO io( dir_.file("enc.gpkg"), false );
    ASSERT_TRUE( io.isOK() ) << io.errorMsg();

    // One byte-order mark (01, little-endian), a four-byte type, then the doubles low byte first:
    // 1.0 is 3FF0000000000000 and so ends in F03F.
    EXPECT_EQ( hex(io.getPointWKB(1,2)),
	       "0101000000000000000000F03F0000000000000040" );
    EXPECT_EQ( hex(io.getLineStringWKB({})), "010200000000000000" );
    // The count is in points, not numbers: four coordinates give 02000000. An empty list, as
    // above, is a valid line string with count 0.
    EXPECT_EQ( hex(io.getLineStringWKB({0,0,3,-1})), "010200000002000000"
	       "0000000000000000" "0000000000000000"
	       "0000000000000840" "000000000000F0BF" );

    const std::string sq = io.getPolygonWKB( {{0,0, 1,0, 1,1, 0,1, 0,0}} );
    // 93 is 1 byte order + 4 type + 4 ring count + 4 point count + 5 points of 16 bytes.
    ASSERT_EQ( sq.size(), 93u );
    EXPECT_EQ( hex(sq.substr(0,13)), "01030000000100000005000000" );
    // two rings: ring count 2, each ring a bare count and its points
    const std::string two = io.getPolygonWKB( {{0,0, 4,0, 4,4, 0,0},
					       {1,1, 2,1, 1,1}} );
    ASSERT_EQ( two.size(), 9u + 4 + 64 + 4 + 48 );
    EXPECT_EQ( hex(two.substr(0,13)), "01030000000200000004000000" );
    // The second ring's count follows the 9-byte header, the first ring's 4-byte count and its 64
    // bytes of points: 9+4+64 = 77.
    EXPECT_EQ( hex(two.substr(77,4)), "03000000" );
    EXPECT_EQ( hex(io.getPolygonWKB({})), "010300000000000000" );
    EXPECT_TRUE( io.isOK() );
}


TEST_F( FeatureStore, WkbRefusals )
{
    TestIO io( dir_.file("enc.gpkg"), false );
    ASSERT_TRUE( io.isOK() );
    // NaN compares unequal to itself, so a ring that starts and ends with the same NaN point still
    // does not count as closed.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { const char* name; std::vector<std::vector<double>> rings;
		  const char* err; };
    // Closure is exact, without tolerance: a last y of 1e-12 against 0 is refused. A good first
    // ring does not help a bad second one, since the result is then no bytes at all rather than a
    // partial polygon.
    const Case cases[] = {
	{ "odd ring", {{0,0, 1,0, 1,1, 0}}, "odd coords array size." },
	{ "unclosed by 1e-12", {{0,0, 1,0, 1,1, 0,1e-12}},
	  "encountered unclosed ring." },
	{ "NaN first x", {{nan,0, 1,0, nan,0}}, "encountered unclosed ring." },
	{ "empty ring", {{}}, "encountered unclosed ring." },
	{ "second ring bad", {{0,0, 1,0, 0,0}, {0,0, 1,1}},
	  "encountered unclosed ring." },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	// Four of the five cases expect the same text, so without this reset a text left by the
	// previous round could satisfy the check below.
	io.setError( "" );
	EXPECT_EQ( io.getPolygonWKB(cs.rings), "" );
	EXPECT_STREQ( io.errorMsg(), cs.err );
    }

    io.setError( "" );
    EXPECT_EQ( io.getLineStringWKB({0,0,1}), "" );
    EXPECT_STREQ( io.errorMsg(), "odd coords array size." );

    // a successful call leaves an earlier text alone
    io.setError( "earlier" );
    // 21 bytes are 1 for the byte order, 4 for the type and 16 for the point.
    EXPECT_EQ( io.getPointWKB(1,2).size(), 21u );
    EXPECT_STREQ( io.errorMsg(), "earlier" );
}


// ---- opening

TEST_F( FeatureStore, CreateGivesGeoPackage )
{
    auto io = create();
    sqlite3* db = io->dbHandle();
    std::string err;
    // The number is 0x47504B47, the ASCII bytes of "GPKG", which mark an SQLite file as a
    // GeoPackage.
    EXPECT_EQ( GeopackageIO::getPragmaInt(db,"application_id",err),
	       1196444487 );
    EXPECT_EQ( GeopackageIO::getPragmaInt(db,"user_version",err), 10201 );
    EXPECT_EQ( err, "" );
    EXPECT_TRUE( GeopackageIO::hasTables(db,{"gpkg_contents",
		"gpkg_spatial_ref_sys","gpkg_geometry_columns"},err) );
    // All names must be present: one known table next to an unknown one gives false, and so does a
    // null handle.
    EXPECT_FALSE( GeopackageIO::hasTables(db,{"gpkg_contents","nosuch"},err) );
    EXPECT_FALSE( GeopackageIO::hasTables(nullptr,{"gpkg_contents"},err) );

    EXPECT_EQ( GeopackageIO::getPragmaInt(db,"foreign_key_check",err), -1 );
    EXPECT_EQ( err, "not found" );
    // The next check only asks for some text in err, which the "not found" from above would
    // already satisfy.
    err.clear();
    EXPECT_EQ( GeopackageIO::getPragmaInt(db,"user_version=7",err), -1 );
    EXPECT_NE( err, "" );
    EXPECT_EQ( GeopackageIO::getPragmaInt(db,"user_version",err), 10201 );
    EXPECT_STREQ( GeopackageIO::gpkg_ext(), "gpkg" );
}


TEST_F( FeatureStore, AppendRefusesWhatIsNoGeoPackage )
{
    const std::string plain = dir_.file( "plain.db" );
    {
	RawDB db( plain );
	ASSERT_EQ( db.exec("CREATE TABLE a (x); INSERT INTO a VALUES (1)"), "" );
    }
    const std::string garbage = dir_.file( "garbage.gpkg" );
    std::string junk( 4096, '\0' );
    for ( size_t idx=0; idx<junk.size(); idx++ )
	junk[idx] = (char)(idx*7+3);
    writeBytes( garbage, junk );
    const std::string empty = dir_.file( "empty.gpkg" );
    // SQLite takes a zero-length file for an empty database, so this one opens and is refused for
    // its missing tables, not as a file that is no database.
    writeBytes( empty, "" );
    // a GeoPackage cut short: its schema pages survive, the rest is gone
    const std::string cut = dir_.file( "cut.gpkg" );
    {
	auto io = create( "whole.gpkg" );
	ASSERT_TRUE( io->addGeomLayer("point","pts",32631,{"name"},{"TEXT"}) );
    }
    // The first 1024 bytes keep SQLite's file header, so the file is still recognised as a
    // database and the failure is "malformed" instead.
    writeBytes( cut, readBytes(dir_.file("whole.gpkg")).substr(0,1024) );

    struct Case { std::string fnm; const char* msgpart; };
    const Case cases[] = {
	{ plain, "not a GeoPackage" },
	{ garbage, "file is not a database" },
	{ empty, "not a GeoPackage" },
	{ cut, "malformed" },
	{ dir_.file("missing.gpkg"), "unable to open" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.fnm );
	// Remembered for missing.gpkg: a refused append may not leave a newly created file behind.
	const bool existed = fs::exists( cs.fnm );
	const std::string before = existed ? readBytes(cs.fnm) : "";
	TestIO io( cs.fnm, true );
	EXPECT_FALSE( io.isOK() );
	EXPECT_EQ( io.dbHandle(), nullptr );
	EXPECT_NE( std::string(io.errorMsg()).find(cs.msgpart),
		   std::string::npos ) << io.errorMsg();
	EXPECT_EQ( fs::exists(cs.fnm), existed );
	// A refused file must stay byte for byte as it was. Comparing inside EXPECT_TRUE keeps a
	// mismatch from printing whole binary files.
	if ( existed )
	{ EXPECT_TRUE( readBytes(cs.fnm) == before ); }
	std::string err;
	EXPECT_FALSE( GeopackageIO::isGeopackage(cs.fnm.c_str(),err) );
	EXPECT_NE( err, "" );
    }

    std::string err;
    // The counterpart to the refusals: the intact file from which the cut one was taken is
    // accepted.
    EXPECT_TRUE( GeopackageIO::isGeopackage(dir_.file("whole.gpkg").c_str(),
					    err) ) << err;
}


TEST_F( FeatureStore, CreateInMissingFolderFails )
{
    TestIO io( dir_.file("nosuchdir/f.gpkg"), false );
    EXPECT_EQ( io.dbHandle(), nullptr );
    EXPECT_STREQ( io.errorMsg(), "unable to open database file" );
}


TEST_F( FeatureStore, FileNamesAreNeverURIs )
{
    // The working folder belongs to the whole process and has to be put back at the end. The
    // checks in between are EXPECT, because a failing ASSERT would return early and leave later
    // tests in this folder.
    const fs::path cwd = fs::current_path();
    fs::current_path( dir_.path() );
    for ( const char* nm : { "file:x.gpkg", "file:x.gpkg?mode=memory",
			     "file:///tmp/x.gpkg?vfs=unix-none", "" } )
    {
	SCOPED_TRACE( nm );
	for ( const bool append : { false, true } )
	{
	    GeopackageIO io( nm, append );
	    EXPECT_EQ( io.dbHandle(), nullptr );
	    // Position 0 means that the message starts with this text, whatever detail follows it.
	    EXPECT_EQ( std::string(io.errorMsg()).find("Cannot open database: "),
		       0u ) << io.errorMsg();
	}
    }
    // Nothing may have been created, neither a file literally named after the URI nor one named by
    // its path part.
    EXPECT_TRUE( fs::is_empty(dir_.path()) );
    fs::current_path( cwd );
}


TEST_F( FeatureStore, RelativeNamesResolveAgainstWorkingFolder )
{
    const fs::path cwd = fs::current_path();
    fs::current_path( dir_.path() );
    {
	GeopackageIO io( "rel.gpkg", false );
	EXPECT_TRUE( io.isOK() ) << io.errorMsg();
    }
    fs::current_path( cwd );
    EXPECT_TRUE( fs::exists(dir_.path() / "rel.gpkg") );
}


TEST_F( FeatureStore, SqlLoadExtensionIsUnavailable )
{
    auto io = create();
    std::string err;
    // The path is that of the real library, so the call cannot fail merely because the file is
    // absent; the refusal has to come from SQLite's authorization.
    const std::string sql = "SELECT load_extension('" + libPath() + "')";
    EXPECT_FALSE( GeopackageIO::sqlExecute(io->dbHandle(),sql.c_str(),err) );
    EXPECT_EQ( err, "not authorized" );
    // while the extension's own functions are there
    EXPECT_EQ( one(io->dbHandle(),"SELECT hex(ST_GeomFromWKB(x'0101000000"
		"000000000000F03F0000000000000040', 0))"),
	       "4750000100000000" "0101000000000000000000F03F0000000000000040" );
}


// ---- layers and reference systems

TEST_F( FeatureStore, SrsRowsAreAddedOnce )
{
    auto io = create();
    // Adding an id that exists succeeds but changes nothing. The query below joins count and name,
    // so "1WGS 84 / UTM zone 31N" proves both a single row and the first name.
    EXPECT_TRUE( io->addSRS("other name",32631,"EPSG",32631,"x","y") );
    EXPECT_TRUE( io->hasSRS(32631) );
    EXPECT_TRUE( io->hasSRS("32631") );
    EXPECT_FALSE( io->hasSRS(32632) );
    EXPECT_EQ( one(io->dbHandle(),"SELECT count(*) || srs_name FROM"
		   " gpkg_spatial_ref_sys WHERE srs_id=32631"),
	       "1WGS 84 / UTM zone 31N" );
    // texts with quotes are values, never SQL
    EXPECT_TRUE( io->addSRS("it's \"odd\"; --","+4242","O'rg","7",
			    "undefined","d'") ) << io->errorMsg();
    // The id was passed as the text "+4242" but is stored as a number, so it is found both by that
    // text and by 4242.
    EXPECT_TRUE( io->hasSRS("+4242") );
    EXPECT_TRUE( io->hasSRS(4242) );
    EXPECT_EQ( one(io->dbHandle(),"SELECT srs_name || '|' || organization ||"
		   " '|' || typeof(organization_coordsys_id) FROM"
		   " gpkg_spatial_ref_sys WHERE srs_id=4242"),
	       "it's \"odd\"; --|O'rg|integer" );
}


TEST_F( FeatureStore, LayerCreationChecks )
{
    auto io = create();
    EXPECT_FALSE( io->addGeomLayer("point","p",32631,{"a","b"},{"TEXT"}) );
    EXPECT_STREQ( io->errorMsg(),
		  "addGeomLayer: mismatch in field names and definitions." );

    // A bare name may hold no space, quote or semicolon, start with no digit and use no letter
    // such as é. Brackets lift such limits, but must enclose the whole name, with something inside
    // and no further closing bracket.
    for ( const char* bad : { "a b", "x\"", "a;b", "1a", "é", "[a]b", "[]",
			      "[a]]", "" } )
    {
	SCOPED_TRACE( bad );
	EXPECT_FALSE( io->addGeomLayer("point","p",32631,{bad},{"TEXT"}) );
	EXPECT_EQ( std::string(io->errorMsg()),
		   std::string("addGeomLayer: invalid column name: ") + bad );
    }
    EXPECT_FALSE( io->hasLayer("p") );

    // The brackets only mark the name as free-form: the column is created as md(m), as the
    // table_info query below shows.
    ASSERT_TRUE( io->addGeomLayer("point","p",32631,{"name","[md(m)]"},
				  {"TEXT NOT NULL","REAL"}) ) << io->errorMsg();
    EXPECT_TRUE( io->hasLayer("p") );
    EXPECT_FALSE( io->hasLayer("P") );	// bytes, not SQL's case rules
    // an existing table is reused as it is
    EXPECT_TRUE( io->addGeomLayer("polygon","p",4326,{"other"},{"INTEGER"}) );
    EXPECT_EQ( one(io->dbHandle(),"SELECT group_concat(name || ' ' || type,"
		   " ', ') FROM pragma_table_info('p')"),
	       "fid INTEGER, name TEXT, md(m) REAL, geom POINT" );
    EXPECT_EQ( one(io->dbHandle(),"SELECT geometry_type_name || srs_id FROM"
		   " gpkg_geometry_columns WHERE table_name='p'"), "POINT32631" );
    EXPECT_EQ( one(io->dbHandle(),"SELECT typeof(srs_id) || srs_id FROM"
		   " gpkg_contents WHERE table_name='p'"), "integer32631" );

    sqlite3_stmt* stmt = nullptr;
    // An unknown layer gives false without any text, unlike the two column failures that follow,
    // so callers have to test the return value.
    EXPECT_FALSE( io->makeGeomStatement(&stmt,"nosuch",32631,{"name"}) );
    EXPECT_STREQ( io->errorMsg(), "" );
    EXPECT_FALSE( io->makeGeomStatement(&stmt,"p",32631,{"name; --"}) );
    EXPECT_FALSE( io->isOK() );
    EXPECT_FALSE( io->makeGeomStatement(&stmt,"p",32631,{"nosuchcol"}) );
    EXPECT_STREQ( io->errorMsg(), "preparing geometry insert statement failed." );
    // sqlite3_finalize accepts a null pointer, so this holds whether or not the failed calls left
    // a statement behind.
    sqlite3_finalize( stmt );
    stmt = nullptr;
    ASSERT_TRUE( io->makeGeomStatement(&stmt,"p",32631,{"name","[md(m)]"}) );
    // Three parameters: the geometry and the two named columns.
    EXPECT_EQ( sqlite3_bind_parameter_count(stmt), 3 );
    sqlite3_finalize( stmt );
}


TEST_F( FeatureStore, OddNamesRoundTripAndChangeNoSql )
{
    auto io = create();
    // A layer name ends up both as an SQL identifier and as a text value, so names with single
    // quotes, double quotes and whole statements test both kinds of quoting.
    const std::vector<std::string> names = {
	"it's a \"layer\"", "semi; DROP TABLE gpkg_contents; --",
	"  blanks  ", "Ünïcødé 層 ✓", "x'); DELETE FROM gpkg_spatial_ref_sys; --",
	"\"\"" };
    const std::string col = "[it's; a \"col\" é]";
    for ( const auto& nm : names )
    {
	SCOPED_TRACE( nm );
	ASSERT_TRUE( io->addGeomLayer("point",nm.c_str(),32631,{"name",col},
				      {"TEXT","TEXT"}) ) << io->errorMsg();
	EXPECT_TRUE( io->hasLayer(nm.c_str()) );
	sqlite3_stmt* stmt = nullptr;
	ASSERT_TRUE( io->makeGeomStatement(&stmt,nm.c_str(),32631,{"name",col}) )
	    << io->errorMsg();
	EXPECT_TRUE( io->addPoint(stmt,1.,2.,nm,col) ) << io->errorMsg();
	sqlite3_finalize( stmt );
    }

    // Reads the file through RawDB instead of the object that wrote it, so the checks see what was
    // really stored.
    RawDB raw( dir_.file("f.gpkg") );
    // The row that create() adds and the three that every GeoPackage holds by default; the DELETE
    // hidden in one of the names has removed none.
    EXPECT_EQ( raw.one("SELECT count(*) FROM gpkg_spatial_ref_sys"), "4" );
    for ( const auto& nm : names )
    {
	SCOPED_TRACE( nm );
	std::string q = "\"";
	// Inside a quoted SQL identifier a double quote is written twice: the name of three quotes
	// becomes eight, six inside and two around.
	for ( char c : nm ) { q.push_back(c); if ( c=='"' ) q.push_back(c); }
	q.push_back( '"' );
	EXPECT_EQ( raw.one("SELECT name || '|' || \"it's; a \"\"col\"\" é\" FROM "
			   + q), nm + "|" + col );
	std::string err;
	const auto tables = raw.column( "SELECT table_name FROM gpkg_contents"
		" JOIN gpkg_geometry_columns USING (table_name) JOIN"
		" gpkg_extensions USING (table_name)", &err );
	EXPECT_NE( std::find(tables.begin(),tables.end(),nm), tables.end() );
	// The outer quotes are cut off so that the escaped name can stand in the middle of a longer
	// quoted identifier.
	EXPECT_EQ( raw.one("SELECT count(*) FROM \"rtree_" + q.substr(1,q.size()-2)
			   + "_geom\""), "1" );
    }
    // per layer one table, one rtree with its three shadow tables, six
    // triggers: nothing else was created or dropped
    EXPECT_EQ( raw.one("SELECT count(*) FROM sqlite_schema WHERE type='table'"
		       " AND name NOT LIKE 'gpkg%' AND name != 'sqlite_sequence'"),
	       std::to_string(names.size()*5) );
    // With six names that is 30 tables above and 36 triggers here.
    EXPECT_EQ( raw.one("SELECT count(*) FROM sqlite_schema WHERE"
		       " type='trigger'"), std::to_string(names.size()*6) );
}


// ---- transactions

TEST_F( FeatureStore, FailedLayerLeavesNoOpenTransaction )
{
    {
	auto io = create();
	ASSERT_TRUE( io->addGeomLayer("point","points",32631,{"name"},
				      {"TEXT"}) );
    }
    TestIO io( dir_.file("f.gpkg"), true );
    ASSERT_TRUE( io.isOK() ) << io.errorMsg();
    std::string err;
    const auto before = GeopackageIO::getTableNames( io.dbHandle(), err );

    // differs from the existing table in case only: SQLite refuses it
    EXPECT_FALSE( io.addGeomLayer("point","Points",32631,{"name"},{"TEXT"}) );
    // hasLayer compares bytes and so does not find "Points", but table names in SQLite ignore
    // case, so creation starts and fails halfway. The message carries the method's name before
    // SQLite's own text.
    EXPECT_EQ( std::string(io.errorMsg()).find("addGeomLayer: "), 0u );
    EXPECT_NE( std::string(io.errorMsg()).find("already exists"),
	       std::string::npos ) << io.errorMsg();
    // Autocommit is 1 only when no transaction is open. Had the failed layer left one open, the
    // startTransaction below could not begin another.
    EXPECT_EQ( sqlite3_get_autocommit(io.dbHandle()), 1 );
    EXPECT_EQ( GeopackageIO::getTableNames(io.dbHandle(),err), before );

    // a following feature commits normally
    sqlite3_stmt* stmt = nullptr;
    ASSERT_TRUE( io.makeGeomStatement(&stmt,"points",32631,{"name"}) );
    ASSERT_TRUE( io.startTransaction() ) << io.errorMsg();
    EXPECT_TRUE( io.addPoint(stmt,5.,6.,"after") );
    EXPECT_TRUE( io.commitTransaction() ) << io.errorMsg();
    sqlite3_finalize( stmt );
    EXPECT_EQ( one(io.dbHandle(),"SELECT count(*) FROM points"), "1" );
    EXPECT_EQ( one(io.dbHandle(),"SELECT count(*) FROM gpkg_contents"), "1" );
}


TEST_F( FeatureStore, RollbackLeavesFileAsItWas )
{
    const std::string fnm = dir_.file( "f.gpkg" );
    auto io = create();
    ASSERT_TRUE( io->addGeomLayer("point","pts",32631,{"name"},
				  {"TEXT NOT NULL"}) );
    sqlite3_stmt* stmt = nullptr;
    ASSERT_TRUE( io->makeGeomStatement(&stmt,"pts",32631,{"name"}) );
    ASSERT_TRUE( io->addPoint(stmt,1.,1.,"kept") );
    // Taken after the first row is committed and before the transaction starts, as the state that
    // the rollback has to restore.
    const std::string before = readBytes( fnm );

    ASSERT_TRUE( io->startTransaction() );
    EXPECT_TRUE( io->addPoint(stmt,2.,2.,"a") );
    EXPECT_TRUE( io->addPoint(stmt,3.,3.,"b") );
    // The column is NOT NULL, so binding a null pointer fails. The cast gives the argument the
    // type of a C string. The failure leaves the transaction open, so the rollback below still has
    // something to undo.
    EXPECT_FALSE( io->addPoint(stmt,4.,4.,(const char*)nullptr) );
    EXPECT_STREQ( io->errorMsg(),
		  "addPoint: binding values while adding geometry failed." );
    EXPECT_TRUE( io->rollbackTransaction() );
    EXPECT_TRUE( readBytes(fnm) == before );
    EXPECT_EQ( one(io->dbHandle(),"SELECT group_concat(name) FROM pts"), "kept" );
    EXPECT_EQ( one(io->dbHandle(),"SELECT count(*) FROM rtree_pts_geom"), "1" );

    // named savepoints
    ASSERT_TRUE( io->startTransaction("outer \"one\"") );
    EXPECT_TRUE( io->addPoint(stmt,5.,5.,"sp") );
    EXPECT_TRUE( io->rollbackTransaction("outer \"one\"") );
    // Rolling back to a savepoint undoes its work but leaves the savepoint itself open, so it
    // still has to be committed, here with nothing in it.
    EXPECT_TRUE( io->commitTransaction("outer \"one\"") );
    EXPECT_EQ( one(io->dbHandle(),"SELECT group_concat(name) FROM pts"), "kept" );
    sqlite3_finalize( stmt );

    EXPECT_FALSE( io->commitTransaction() );
    EXPECT_NE( std::string(io->errorMsg()).find("no transaction is active"),
	       std::string::npos ) << io->errorMsg();
}


TEST_F( FeatureStore, AppendKeepsOldFeatures )
{
    const std::string fnm = dir_.file( "f.gpkg" );
    {
	auto io = create();
	ASSERT_TRUE( io->addGeomLayer("linestring","lines",32631,{"name"},
				      {"TEXT"}) );
	sqlite3_stmt* stmt = nullptr;
	ASSERT_TRUE( io->makeGeomStatement(&stmt,"lines",32631,{"name"}) );
	EXPECT_TRUE( io->addLineString(stmt,{0,0,1,1},"first") );
	sqlite3_finalize( stmt );
    }
    for ( const char* nm : { "second", "third" } )
    {
	TestIO io( fnm, true );
	ASSERT_TRUE( io.isOK() ) << io.errorMsg();
	// On an existing file the reference system and the layer are already there, so both calls
	// succeed without changing them and a writer can run the same sequence for new and old files.
	EXPECT_TRUE( io.addSRS("WGS 84 / UTM zone 31N",32631,"EPSG",32631,
			       "undefined","undefined") );
	EXPECT_TRUE( io.addGeomLayer("linestring","lines",32631,{"name"},
				     {"TEXT"}) );
	sqlite3_stmt* stmt = nullptr;
	ASSERT_TRUE( io.makeGeomStatement(&stmt,"lines",32631,{"name"}) );
	EXPECT_TRUE( io.addLineString(stmt,{2,2,3,3,4,5},nm) );
	sqlite3_finalize( stmt );
    }
    RawDB raw( fnm );
    // Each fid is joined to its name: numbering continues over the reopened files and no earlier
    // row is replaced.
    EXPECT_EQ( raw.one("SELECT group_concat(fid || name) FROM lines"),
	       "1first,2second,3third" );
    EXPECT_EQ( raw.one("SELECT count(*) FROM rtree_lines_geom"), "3" );
    EXPECT_EQ( raw.one("SELECT count(*) FROM gpkg_spatial_ref_sys"), "4" );
}


// ---- inserts

TEST_F( FeatureStore, ValueBinding )
{
    auto io = create();
    ASSERT_TRUE( io->addGeomLayer("point","v",32631,
		{"t","n","i","r"}, {"TEXT","TEXT NOT NULL","INTEGER","REAL"}) );
    sqlite3_stmt* stmt = nullptr;
    ASSERT_TRUE( io->makeGeomStatement(&stmt,"v",32631,{"t","n","i","r"}) );

    io->setError( "stale" );
    // Unlike the encoders, which keep an earlier text, a successful insert clears it, so isOK()
    // speaks for the last insert.
    EXPECT_TRUE( io->addPoint(stmt,1.,2.,"row1","x",7,0.1f) );
    EXPECT_TRUE( io->isOK() );
    // no value of row 1 may stay behind in row 2
    EXPECT_TRUE( io->addPoint(stmt,1.,2.,(const char*)nullptr,"",8,2.5) );
    // An empty std::string is stored as NULL, just like a null pointer, which is why the next
    // call, with one for the NOT NULL column n, is refused.
    EXPECT_TRUE( io->addPoint(stmt,1.,2.,std::string(),std::string("s"),9,
			      0.1) );
    EXPECT_FALSE( io->addPoint(stmt,1.,2.,"bad",std::string(),10,1.) );
    EXPECT_STREQ( io->errorMsg(),
		  "addPoint: binding values while adding geometry failed." );
    // Takes ready-made WKB in place of coordinates. It uses the statement on which an insert has
    // just failed, so a failure must leave the statement fit for reuse.
    EXPECT_TRUE( io->addGeometry(stmt,io->getPointWKB(3,4),"g","y",11,1.f) );
    sqlite3_finalize( stmt );

    sqlite3* db = io->dbHandle();
    EXPECT_EQ( one(db,"SELECT group_concat(quote(t) || ',' || quote(n) || ','"
		   " || i, ' ') FROM v"),
	       "'row1','x',7 NULL,'',8 NULL,'s',9 'g','y',11" );
    char buf[64];
    sqlite3_stmt* rs = nullptr;
    ASSERT_EQ( sqlite3_prepare_v2(db,"SELECT r FROM v ORDER BY fid",-1,&rs,
				  nullptr), SQLITE_OK );
    ASSERT_EQ( sqlite3_step(rs), SQLITE_ROW );
    // 17 significant digits identify a double exactly. 0.1f widened to double is
    // 0.10000000149011612, so the float is stored as it is and not rounded back to 0.1.
    std::snprintf( buf, sizeof(buf), "%.17g", sqlite3_column_double(rs,0) );
    EXPECT_STREQ( buf, "0.10000000149011612" );
    ASSERT_EQ( sqlite3_step(rs), SQLITE_ROW );
    EXPECT_EQ( sqlite3_column_double(rs,0), 2.5 );
    ASSERT_EQ( sqlite3_step(rs), SQLITE_ROW );
    EXPECT_EQ( sqlite3_column_double(rs,0), 0.1 );
    sqlite3_finalize( rs );
}


TEST_F( FeatureStore, GeometryFailuresInsertNothing )
{
    auto io = create();
    ASSERT_TRUE( io->addGeomLayer("linestring","l",32631,{"name"},{"TEXT"}) );
    ASSERT_TRUE( io->addGeomLayer("polygon","pg",32631,{"name"},{"TEXT"}) );
    sqlite3_stmt* ls = nullptr;
    sqlite3_stmt* pg = nullptr;
    ASSERT_TRUE( io->makeGeomStatement(&ls,"l",32631,{"name"}) );
    ASSERT_TRUE( io->makeGeomStatement(&pg,"pg",32631,{"name"}) );

    EXPECT_FALSE( io->addLineString(ls,{0,0,1},"odd") );
    // The encoder's text with the name of the calling method in front; WkbRefusals shows the same
    // text without it.
    EXPECT_STREQ( io->errorMsg(), "addLineString: odd coords array size." );
    EXPECT_FALSE( io->addPolygon(pg,{{0,0,1,0,1,1,0,1e-12}},"open") );
    EXPECT_STREQ( io->errorMsg(), "addPolygon: encountered unclosed ring." );
    EXPECT_FALSE( io->addPolygon(pg,{{0,0,1,0,1}},"odd") );
    EXPECT_STREQ( io->errorMsg(), "addPolygon: odd coords array size." );
    // The two bytes stop inside the four-byte type, so they are no geometry. The length is
    // explicit, and the message has no method name since addGeometry is called directly.
    EXPECT_FALSE( io->addGeometry(pg,std::string("\x01\x01",2),"junk") );
    EXPECT_STREQ( io->errorMsg(), "binding values while adding geometry failed." );

    EXPECT_TRUE( io->addPolygon(pg,{{0,0,1,0,1,1,0,0}},"ok") );
    EXPECT_TRUE( io->addLineString(ls,{},"empty") );
    sqlite3_finalize( ls );
    sqlite3_finalize( pg );
    EXPECT_EQ( one(io->dbHandle(),"SELECT count(*) FROM l"), "1" );
    EXPECT_EQ( one(io->dbHandle(),"SELECT group_concat(name) FROM pg"), "ok" );
    // the empty line string: empty flag, no envelope, no index entry
    EXPECT_EQ( one(io->dbHandle(),"SELECT hex(substr(geom,1,4)) FROM l"),
	       "47500011" );
    EXPECT_EQ( one(io->dbHandle(),"SELECT count(*) FROM rtree_l_geom"), "0" );
}


/* A layer filled inside transactions: the index packed from empty at the
   first commit, then caught up with the rows of the next ones, dropped work
   undone by rollbacks, a layer made inside a transaction. After every commit
   SQLite's own rtreecheck passes, every row with a geometry is indexed once,
   a box search finds exactly the rows whose points lie in it, and the six
   triggers are there. */
TEST_F( FeatureStore, BulkFilledIndexMatchesTheRows )
{
    auto io = create();
    ASSERT_TRUE( io->addGeomLayer("point","pts",32631,{"name"},{"TEXT"}) );
    sqlite3_stmt* stmt = nullptr;
    ASSERT_TRUE( io->makeGeomStatement(&stmt,"pts",32631,{"name"}) );
    sqlite3* db = io->dbHandle();
    int nradded = 0;
    // Lays points on a grid 97 wide: number 100 falls in column 3 of row 1, at x = 110.5, y =
    // -47.75. nradded advances only after a successful insert, and stmt is captured by reference,
    // so a later statement is used too.
    auto addPoints = [&]( int nr )
    {
	for ( int idx=0; idx<nr; idx++, nradded++ )
	    if ( !io->addPoint(stmt,100.+(nradded%97)*3.5,
			       -50.+(nradded/97)*2.25,"p") )
		return false;
	return true;
    };
    auto check = [&]( const char* rtree, const char* table, int nrrows )
    {
	SCOPED_TRACE( table );
	EXPECT_EQ( one(db,std::string("SELECT rtreecheck('")+rtree+"')"), "ok" );
	EXPECT_EQ( one(db,std::string("SELECT count(*) FROM ")+table),
		   std::to_string(nrrows) );
	EXPECT_EQ( one(db,std::string("SELECT count(DISTINCT id) FROM ")+rtree),
		   std::to_string(nrrows) );
	// An R-tree keeps its boxes as 32-bit floats rounded outward, so a box has to contain its
	// point rather than equal it.
	EXPECT_EQ( one(db,std::string("SELECT count(*) FROM ")+table+" t JOIN "
		       +rtree+" r ON r.id = t.fid WHERE r.minx <= ST_MinX(t.geom)"
		       " AND r.maxx >= ST_MaxX(t.geom) AND r.miny <= ST_MinY(t.geom)"
		       " AND r.maxy >= ST_MaxY(t.geom)"), std::to_string(nrrows) );
	// Equal counts need exact boxes, which multiples of 0.25 this small give in a float. For pts
	// the box holds columns 15 to 28 and rows 14 to 22, 14*9 = 126 points.
	EXPECT_EQ( one(db,std::string("SELECT count(*) FROM ")+rtree+" WHERE"
		       " minx >= 150 AND maxx <= 200 AND miny >= -20 AND maxy <= 0"),
		   one(db,std::string("SELECT count(*) FROM ")+table+" WHERE"
		       " ST_MinX(geom) >= 150 AND ST_MaxX(geom) <= 200 AND"
		       " ST_MinY(geom) >= -20 AND ST_MaxY(geom) <= 0") );
	EXPECT_EQ( one(db,std::string("SELECT count(*) FROM sqlite_master WHERE"
		       " type='trigger' AND tbl_name='")+table+"'"), "6" );
    };

    ASSERT_TRUE( io->startTransaction() );
    ASSERT_TRUE( addPoints(3000) ) << io->errorMsg();
    ASSERT_TRUE( io->commitTransaction() ) << io->errorMsg();
    check( "rtree_pts_geom", "pts", 3000 );

    ASSERT_TRUE( io->startTransaction("batch") );
    ASSERT_TRUE( addPoints(400) );
    ASSERT_TRUE( io->commitTransaction("batch") ) << io->errorMsg();
    check( "rtree_pts_geom", "pts", 3400 );

    ASSERT_TRUE( io->startTransaction() );
    ASSERT_TRUE( addPoints(700) );
    ASSERT_TRUE( io->rollbackTransaction() );
    // A rollback does not touch the counter, so it is set back by hand; the next points then take
    // the places of those undone.
    nradded -= 700;
    check( "rtree_pts_geom", "pts", 3400 );

    // Rolled back to the outer savepoint, then more rows: the trigger is
    // back for them
    ASSERT_TRUE( io->startTransaction("outer") );
    ASSERT_TRUE( addPoints(50) );
    ASSERT_TRUE( io->rollbackTransaction("outer") );
    nradded -= 50;
    ASSERT_TRUE( addPoints(20) );
    // Nested in the outer savepoint, which the rollback left open. Of the rows since 3400 only the
    // 20 and these 30 remain, giving 3450.
    ASSERT_TRUE( io->startTransaction("inner") );
    ASSERT_TRUE( addPoints(30) );
    ASSERT_TRUE( io->commitTransaction("inner") );
    ASSERT_TRUE( io->commitTransaction("outer") ) << io->errorMsg();
    check( "rtree_pts_geom", "pts", 3450 );

    // Outside any transaction the index follows each row
    ASSERT_TRUE( addPoints(5) );
    check( "rtree_pts_geom", "pts", 3455 );
    // Finalized before the variable is reused for the next layer, or the first statement would be
    // lost while still open.
    sqlite3_finalize( stmt );

    // A layer made inside the transaction that fills it
    ASSERT_TRUE( io->startTransaction() );
    ASSERT_TRUE( io->addGeomLayer("point","late",32631,{"name"},{"TEXT"}) );
    ASSERT_TRUE( io->makeGeomStatement(&stmt,"late",32631,{"name"}) );
    // The new layer starts the grid again from its first point, so the count matches its own rows
    // only.
    nradded = 0;
    ASSERT_TRUE( addPoints(1200) );
    ASSERT_TRUE( io->commitTransaction() ) << io->errorMsg();
    sqlite3_finalize( stmt );
    check( "rtree_late_geom", "late", 1200 );
}
