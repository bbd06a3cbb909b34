// The extension against GDAL: the geometry blobs GDAL writes, and appending
// into a GDAL-made GeoPackage whose triggers call our functions.

#include "gpkgtesttools.h"

#include <sstream>

using namespace GpkgTest;

namespace
{

// ORV_SOURCE_DIR must be a string literal, because it is joined to the path at compile time.
const std::string oracle( const char* nm )
{
    return std::string( ORV_SOURCE_DIR "/tests/oracles/" ) + nm;
}

} // namespace


// Passes all the WKTs to one script run and expects a pair of hex words back for each, the WKB and
// GDAL's blob. Our function must turn that WKB into the same blob.
TEST( GpkgExtGdal, GeometryBlobsEqualGdals )
{
    ScratchDir dir;
    const std::vector<std::string> wkts = {
	"POINT (1 2)", "POINT (-123456.789 0.001)", "LINESTRING (0 0,3 -1)",
	"LINESTRING (5 5,1 9,-2 7,4 -3)", "POLYGON ((0 0,1 0,1 1,0 1,0 0))",
	"POLYGON ((0 0,10 0,10 10,0 0),(1 1,2 1,2 2,1 1))",
	"MULTIPOINT ((1 2),(3 4))", "LINESTRING EMPTY", "POINT EMPTY",
	"POLYGON EMPTY" };
    std::string cmd = shellQuote(ORV_PYTHON) + " "
		    + shellQuote(oracle("gpkg_gdal_blobs.py")) + " "
		    + shellQuote(dir.file("gdal.gpkg"));
    for ( const auto& w : wkts )
	cmd += " " + shellQuote( w );
    std::string out;
    ASSERT_EQ( run(cmd,out), 0 ) << out;

    RawDB db( dir.file("ours.gpkg") );
    ASSERT_EQ( db.loadError(), "" );
    std::istringstream strm( out );
    std::string wkb, blob;
    size_t nr = 0;
    while ( strm >> wkb >> blob )
    {
	// Pairs are matched to WKTs by position; at() throws if the script prints more pairs than it
	// was given.
	SCOPED_TRACE( wkts.at(nr) );
	std::string err;
	// SQLite's hex() gives upper-case digits and the comparison is exact, so the script must print
	// upper case too.
	EXPECT_EQ( db.one("SELECT hex(ST_GeomFromWKB(x'" + wkb + "', 4326))",
			  &err), blob ) << err;
	nr++;
    }
    // Without this, a script that printed nothing would pass.
    EXPECT_EQ( nr, wkts.size() ) << out;
}


TEST( GpkgExtGdal, AppendIntoGdalFile )
{
    ScratchDir dir;
    const std::string json = dir.file( "in.geojson" );
    writeBytes( json, "{\"type\":\"FeatureCollection\",\"features\":["
	"{\"type\":\"Feature\",\"properties\":{\"name\":\"a\"},\"geometry\":"
	"{\"type\":\"LineString\",\"coordinates\":[[0,0],[1,1]]}},"
	"{\"type\":\"Feature\",\"properties\":{\"name\":\"b\"},\"geometry\":"
	"{\"type\":\"LineString\",\"coordinates\":[[2,2],[3,5]]}}]}" );
    const std::string gpkg = dir.file( "gdal.gpkg" );
    std::string out;
    ASSERT_EQ( run("ogr2ogr -f GPKG " + shellQuote(gpkg) + " " + shellQuote(json)
		   + " -nln lines", out), 0 ) << out;

    {
	RawDB db( gpkg );
	ASSERT_EQ( db.loadError(), "" );
	// Defensive mode must not stop the index triggers from writing through the R-tree table.
	sqlite3_db_config( db.db(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr );
	EXPECT_EQ( db.one("SELECT CheckSpatialMetadata()"), "1" );
	// line (10 20, 30 -40)
	EXPECT_EQ( db.exec("INSERT INTO lines (name, geom) VALUES ('ours',"
		" ST_GeomFromWKB(x'010200000002000000"
		"0000000000002440" "0000000000003440"
		"0000000000003E40" "00000000000044C0', 4326))"), "" );
	// The new row gets id 3 after GDAL's two. Its y runs from 20 down to -40, so miny comes from
	// the second point.
	EXPECT_EQ( db.one("SELECT minx || ',' || maxx || ',' || miny || ',' ||"
			  " maxy FROM rtree_lines_geom WHERE id = 3"),
		   "10.0,30.0,-40.0,20.0" );
	// Row 'a' has id 1, so the index must keep 2 and 3.
	EXPECT_EQ( db.exec("DELETE FROM lines WHERE name = 'a'"), "" );
	EXPECT_EQ( db.one("SELECT group_concat(id) FROM rtree_lines_geom"),
		   "2,3" );
    }

    // Runs after the inner block has destroyed the connection, so the tools open a file this test
    // no longer uses.
    EXPECT_EQ( validate(gpkg,out), 0 ) << out;
    ASSERT_EQ( run("ogrinfo -ro -al -so " + shellQuote(gpkg), out), 0 ) << out;
    // Two imported, one added and one deleted leaves two.
    EXPECT_NE( out.find("Feature Count: 2"), std::string::npos ) << out;
}
