// Files written through GeopackageIO, read back by GDAL: ogrinfo, the
// GeoPackage validator, and GDAL's own feature reader.

#include "geopackageio.h"
#include "gpkgtesttools.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

using namespace GpkgTest;

namespace
{

// Fills GeoPackages through GeopackageIO and has separate programs read them back, so that the
// library's own reading code cannot hide a writing error. writeExport produces six layers; the
// tests hand the file to the validator, ogrinfo and a GDAL dump script and compare their text
// output. The GeopackageIO object goes out of scope before an outside reader starts. The libgpkg
// path is set during static initialisation because opening a database needs it.
const bool libset = ( GeopackageIO::setGPKGlib_location(libPath().c_str()),
		      true );

// Holds a single quote, double quotes, a non-ASCII letter and a semicolon, so a table name that
// reaches SQL unquoted breaks the statement.
const char* sHorizon = "it's \"Hör\"; 1";
const char* sUTM = "WGS 84 / UTM zone 31N";


//! Text per layer block of "ogrinfo -ro -al -so"
std::map<std::string,std::string> ogrinfoLayers( const std::string& fnm )
{
    std::string out;
    std::map<std::string,std::string> res;
    // On failure the tool's output becomes the sole entry, which is what the callers print through
    // layers.begin()->second.
    if ( run("ogrinfo -ro -al -so " + shellQuote(fnm),out) != 0 )
    {
	res["error"] = out;
	return res;
    }
    const std::string key = "Layer name: ";
    size_t pos = out.find( key );
    while ( pos != std::string::npos )
    {
	// The key is 12 characters long, so a match at 40 puts the name at 52, and "survey" ends at
	// 58. For the last layer next is npos, and substr clips the oversized length to the end of the
	// text.
	const size_t namestart = pos + key.size();
	const size_t eol = out.find( '\n', namestart );
	const size_t next = out.find( key, eol );
	res[out.substr(namestart,eol-namestart)] = out.substr( eol, next-eol );
	pos = next;
    }
    return res;
}


std::vector<std::string> gdalDump( const std::string& fnm )
{
    std::string out;
    std::vector<std::string> lines;
    // The encoding is forced to UTF-8 so that names such as "Nörth Sea" compare equal whatever the
    // locale.
    const int rc = run( "PYTHONIOENCODING=utf-8 " + shellQuote(ORV_PYTHON) + " "
	+ shellQuote(ORV_SOURCE_DIR "/tests/oracles/gpkg_gdal_dump.py") + " "
	+ shellQuote(fnm), out );
    std::istringstream strm( out );
    std::string line;
    while ( std::getline(strm,line) )
	lines.push_back( line );
    // A non-zero exit becomes an extra line and so shows up in the printed dump.
    if ( rc != 0 )
	lines.push_back( "exit " + std::to_string(rc) );
    return lines;
}


bool has( const std::vector<std::string>& lines, const std::string& line )
{
    // Compares whole lines, so an additional field or a differently formatted number is a miss.
    return std::find( lines.begin(), lines.end(), line ) != lines.end();
}


//! Writes one feature per transaction, as the export does
template <class Fn>
void perFeature( GeopackageIO& io, Fn fn )
{
    // A failed ASSERT only leaves this helper; the calling test has to look at HasFatalFailure
    // itself.
    ASSERT_TRUE( io.startTransaction() ) << io.errorMsg();
    if ( fn() )
	EXPECT_TRUE( io.commitTransaction() ) << io.errorMsg();
    else
    {
	// The message is taken before the rollback, so it belongs to the failed insert. Rolling back
	// keeps the transaction from staying open into the next feature.
	ADD_FAILURE() << io.errorMsg();
	io.rollbackTransaction();
    }
}


// The round changes nothing but the first station number (100+round), so a second call appends
// otherwise identical features.
void writeExport( const std::string& fnm, bool append, int round )
{
    GeopackageIO io( fnm.c_str(), append );
    ASSERT_TRUE( io.isOK() ) << io.errorMsg();
    // Also runs on a file that already has this id, and must succeed there without adding a second
    // row.
    ASSERT_TRUE( io.addSRS(sUTM,32631,"EPSG",32631,"undefined","undefined") );

    ASSERT_TRUE( io.addGeomLayer("polygon","survey",32631,{"name"},
				 {"TEXT NOT NULL"}) ) << io.errorMsg();
    ASSERT_TRUE( io.addGeomLayer("linestring","lines2d",32631,{"line_name"},
				 {"TEXT NOT NULL"}) ) << io.errorMsg();
    ASSERT_TRUE( io.addGeomLayer("point","stations2d",32631,
		{"line_name","station"},{"TEXT NOT NULL","INTEGER"}) );
    ASSERT_TRUE( io.addGeomLayer("point","wells",32631,
		{"name","uwid","status"},{"TEXT NOT NULL","TEXT","INTEGER"}) );
    // The square brackets quote the column name in SQL and are not part of it: GDAL reports the
    // field as md(m).
    ASSERT_TRUE( io.addGeomLayer("point","well_markers",32631,
		{"name","marker","[md(m)]","[tvdss(m)]"},
		{"TEXT NOT NULL","TEXT NOT NULL","REAL","REAL"}) );
    ASSERT_TRUE( io.addGeomLayer("point",sHorizon,32631,{"zvals"},{"REAL"}) );

    // One pointer serves all layers in turn, so each statement is finalized before the next is
    // made, and the last before io is destroyed.
    sqlite3_stmt* st = nullptr;
    ASSERT_TRUE( io.makeGeomStatement(&st,"survey",32631,{"name"}) );
    // A ring is a flat list of x,y pairs: these ten numbers are five points, the last repeating
    // the first to close the ring.
    perFeature( io, [&]{ return io.addPolygon( st,
	    {{500000,6000000, 510000,6000000, 510000,6020000, 500000,6020000,
	      500000,6000000}}, std::string("Nörth Sea")); } );
    sqlite3_finalize( st );

    ASSERT_TRUE( io.makeGeomStatement(&st,"lines2d",32631,{"line_name"}) );
    perFeature( io, [&]{ return io.addLineString( st,
	    {500100.5,6000100.25, 500200.5,6000300.75, 500400,6000400},
	    "L1"); } );
    sqlite3_finalize( st );

    ASSERT_TRUE( io.makeGeomStatement(&st,"stations2d",32631,
				      {"line_name","station"}) );
    // Both points share one transaction: if the second fails, the rollback removes the first too.
    // The literal and the std::string reach different bind_value overloads.
    perFeature( io, [&]{
	return io.addPoint(st,500100.5,6000100.25,"L1",100+round)
	    && io.addPoint(st,500200.5,6000300.75,std::string("L1"),101); } );
    sqlite3_finalize( st );

    ASSERT_TRUE( io.makeGeomStatement(&st,"wells",32631,
				      {"name","uwid","status"}) );
    // The empty uwid is expected back as NULL, not as an empty text.
    perFeature( io, [&]{ return io.addPoint(st,505000,6010000,
				    "W-1",std::string(),3); } );
    sqlite3_finalize( st );

    ASSERT_TRUE( io.makeGeomStatement(&st,"well_markers",32631,
		{"name","marker","[md(m)]","[tvdss(m)]"}) );
    // 1234.5 is exact in a float but 0.1 is not; widened to double it reads back as
    // 0.10000000149011612.
    perFeature( io, [&]{ return io.addPoint(st,505010,6010020,"W-1",
				    "Top 'A'",1234.5f,0.1f); } );
    sqlite3_finalize( st );

    ASSERT_TRUE( io.makeGeomStatement(&st,sHorizon,32631,{"zvals"}) );
    perFeature( io, [&]{ return io.addPoint(st,500000,6000000,1200.f)
			     && io.addPoint(st,500025,6000025,1212.5f); } );
    sqlite3_finalize( st );
}

} // namespace


TEST( FeatureStoreGdal, ExportFileReadsInGdal )
{
    ScratchDir dir;
    const std::string fnm = dir.file( "export.gpkg" );
    writeExport( fnm, false, 0 );
    // Stops here if writeExport gave up early, instead of examining a half-filled file.
    ASSERT_FALSE( ::testing::Test::HasFatalFailure() );

    std::string out;
    EXPECT_EQ( validate(fnm,out), 0 ) << out;

    const auto layers = ogrinfoLayers( fnm );
    struct Expect { std::string name; const char* geom; int count; };
    const Expect expects[] = {
	{ "survey", "Polygon", 1 }, { "lines2d", "Line String", 1 },
	{ "stations2d", "Point", 2 }, { "wells", "Point", 1 },
	{ "well_markers", "Point", 1 }, { sHorizon, "Point", 2 } };
    EXPECT_EQ( layers.size(), std::size(expects) );
    for ( const auto& ex : expects )
    {
	SCOPED_TRACE( ex.name );
	const auto it = layers.find( ex.name );
	ASSERT_NE( it, layers.end() ) << layers.begin()->second;
	const std::string& txt = it->second;
	EXPECT_NE( txt.find(std::string("Geometry: ") + ex.geom + "\n"),
		   std::string::npos ) << txt;
	// The closing newline anchors the number; without it a count of 1 would also match 10.
	EXPECT_NE( txt.find("Feature Count: " + std::to_string(ex.count) + "\n"),
		   std::string::npos ) << txt;
	// writeExport passes "undefined" as the definition, so the EPSG organisation and code must be
	// enough for GDAL to show the full system.
	EXPECT_NE( txt.find("PROJCRS[\"WGS 84 / UTM zone 31N\""),
		   std::string::npos ) << txt;
	EXPECT_NE( txt.find("ID[\"EPSG\",32631]]"), std::string::npos ) << txt;
    }
    // at() cannot throw here, since the loop has already asserted that each expected layer exists.
    EXPECT_NE( layers.at("well_markers").find("md(m): Real"),
	       std::string::npos );

    const auto dump = gdalDump( fnm );
    const std::string hor( sHorizon );
    for ( const std::string& line : std::vector<std::string>{
	"layer|survey|Polygon|1|EPSG:32631",
	"feature|survey|1|POLYGON ((500000 6000000,510000 6000000,510000 6020000,"
	    "500000 6020000,500000 6000000))|name='Nörth Sea'",
	"feature|lines2d|1|LINESTRING (500100.5 6000100.25,500200.5 6000300.75,"
	    "500400 6000400)|line_name='L1'",
	"feature|stations2d|1|POINT (500100.5 6000100.25)|line_name='L1';"
	    "station=100",
	"feature|stations2d|2|POINT (500200.5 6000300.75)|line_name='L1';"
	    "station=101",
	"feature|wells|1|POINT (505000 6010000)|name='W-1';uwid=NULL;status=3",
	"feature|well_markers|1|POINT (505010 6010020)|name='W-1';"
	    "marker=\"Top 'A'\";md(m)=1234.5;tvdss(m)=0.10000000149011612",
	"layer|" + hor + "|Point|2|EPSG:32631",
	"feature|" + hor + "|2|POINT (500025 6000025)|zvals=1212.5" } )
    {
	EXPECT_TRUE( has(dump,line) ) << line << "\nnot in\n"
	    << ::testing::PrintToString( dump );
    }

    // foreign_key_check prints a row per violation and nothing otherwise, so a good file gives
    // three lines: the integrity result, then the two header values.
    ASSERT_EQ( run("sqlite3 " + shellQuote(fnm) + " 'PRAGMA integrity_check;"
		   " PRAGMA foreign_key_check; PRAGMA application_id;"
		   " PRAGMA user_version'", out), 0 ) << out;
    EXPECT_EQ( out, "ok\n1196444487\n10201\n" );
}


TEST( FeatureStoreGdal, AppendAddsAndKeeps )
{
    ScratchDir dir;
    const std::string fnm = dir.file( "export.gpkg" );
    writeExport( fnm, false, 0 );
    // Feature 1 must keep station 100, while the first point of this run becomes feature 3 with
    // station 100+50=150.
    writeExport( fnm, true, 50 );
    ASSERT_FALSE( ::testing::Test::HasFatalFailure() );

    std::string out;
    EXPECT_EQ( validate(fnm,out), 0 ) << out;
    const auto dump = gdalDump( fnm );
    for ( const std::string& line : std::vector<std::string>{
	    "layer|stations2d|Point|4|EPSG:32631",
	    "layer|survey|Polygon|2|EPSG:32631",
	    "feature|stations2d|1|POINT (500100.5 6000100.25)|line_name='L1';"
		"station=100",
	    "feature|stations2d|3|POINT (500100.5 6000100.25)|line_name='L1';"
		"station=150" } )
	EXPECT_TRUE( has(dump,line) ) << line;

    RawDB raw( fnm );
    // The three rows the GeoPackage standard requires plus 32631; a repeated addSRS must not make
    // it five.
    EXPECT_EQ( raw.one("SELECT count(*) FROM gpkg_spatial_ref_sys"), "4" );
    EXPECT_EQ( raw.one("SELECT count(*) FROM gpkg_contents"), "6" );
}


TEST( FeatureStoreGdal, AppendToGdalWrittenFile )
{
    ScratchDir dir;
    const std::string json = dir.file( "in.geojson" );
    writeBytes( json, "{\"type\":\"FeatureCollection\",\"features\":["
	"{\"type\":\"Feature\",\"properties\":{\"name\":\"gdal\"},\"geometry\":"
	"{\"type\":\"Point\",\"coordinates\":[500000,6000000]}}]}" );
    const std::string fnm = dir.file( "gdal.gpkg" );
    std::string out;
    // The -a_srs option assigns the system without transforming, so the point stays at 500000
    // 6000000.
    ASSERT_EQ( run("ogr2ogr -f GPKG -a_srs EPSG:32631 -nln pts "
		   + shellQuote(fnm) + " " + shellQuote(json), out), 0 ) << out;

    {
	// The inner scope ends the connection before the validator and GDAL open the file.
	GeopackageIO io( fnm.c_str(), true );
	ASSERT_TRUE( io.isOK() ) << io.errorMsg();
	EXPECT_TRUE( io.addSRS(sUTM,32631,"EPSG",32631,"undefined","undefined") );
	// The table already exists, made by GDAL; the call must accept it and leave its feature in
	// place.
	EXPECT_TRUE( io.addGeomLayer("point","pts",32631,{"name"},{"TEXT"}) );
	sqlite3_stmt* st = nullptr;
	ASSERT_TRUE( io.makeGeomStatement(&st,"pts",32631,{"name"}) )
	    << io.errorMsg();
	perFeature( io, [&]{ return io.addPoint(st,501000.,6003000.,"ours"); } );
	sqlite3_finalize( st );
    }

    EXPECT_EQ( validate(fnm,out), 0 ) << out;
    const auto layers = ogrinfoLayers( fnm );
    ASSERT_EQ( layers.count("pts"), 1u ) << layers.begin()->second;
    const std::string& txt = layers.at( "pts" );
    EXPECT_NE( txt.find("Feature Count: 2\n"), std::string::npos ) << txt;
    // The lower corner is GDAL's point and the upper one ours, so the insert must have widened the
    // layer's extent.
    EXPECT_NE( txt.find("Extent: (500000.000000, 6000000.000000) - "
			"(501000.000000, 6003000.000000)"), std::string::npos )
	<< txt;
    const auto dump = gdalDump( fnm );
    EXPECT_TRUE( has(dump,"feature|pts|1|POINT (500000 6000000)|name='gdal'") );
    EXPECT_TRUE( has(dump,"feature|pts|2|POINT (501000 6003000)|name='ours'") );
}
