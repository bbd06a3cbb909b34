// GeoPackage writing: GeopackageIO against ogr2ogr on the same features.
// 100,000 points and 10,000 line strings (50 vertices each), plus the
// commit-per-feature pattern of the export for 1,000 points.
// Run: bench/gpkg_bench [--benchmark_filter=...]
//
// Measured on the shared machine (load average about 10), medians of 3:
// 100,000 points 385 ms against ogr2ogr's 1,790 (4.6x; 1.25x while the
// index followed every insert), 10,000 line strings 140 ms against 924
// (6.6x), one transaction per point for 1,000 points 1.19 s (the syncs).

#include "geopackageio.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const int cNrPoints = 100000;
const int cNrLines = 10000;
const int cNrVertices = 50;
const int cNrCommitted = 1000;

// Set once in main before any benchmark runs; the input writer, both benchmarks and the validation
// all build their paths from it.
fs::path workdir_;


// Wraps a path in single quotes for the shell commands passed to std::system, so that spaces and
// other special characters stay literal.
std::string quoted( const fs::path& p )
{
    std::string res( "'" );
    for ( const char c : p.string() )
    {
	// A single quote cannot be escaped inside single quotes: close the string, add an escaped
	// quote, reopen it. The path a'b becomes 'a'\''b'.
	if ( c == '\'' ) res.append( "'\\''" );
	else res.push_back( c );
    }
    return res.append( "'" );
}


// Appends the shortest text that reads back as exactly the same double, whatever the locale, so
// the GeoJSON carries the same coordinates as the direct calls. to_chars writes no terminating
// zero; res.ptr marks the end.
void appendNum( std::string& out, double val )
{
    char buf[32];
    const auto res = std::to_chars( buf, buf+sizeof(buf), val );
    out.append( buf, res.ptr );
}


// Points fill rows of 400, 25 apart both ways: idx 401 is column 1 of row 1, at (500025, 6000025).
// 100,000 points make 250 rows.
double pointX( int idx )	{ return 500000. + (idx % 400) * 25.; }
double pointY( int idx )	{ return 6000000. + (idx / 400) * 25.; }

// Returns x and y interleaved, 2*cNrVertices values per line. Both writers call it, so both sides
// store the same geometry.
std::vector<double> lineCoords( int line )
{
    std::vector<double> crds;
    crds.reserve( 2*cNrVertices );
    for ( int iv=0; iv<cNrVertices; iv++ )
    {
	crds.push_back( 500000. + iv * 12.5 );
	crds.push_back( 6000000. + line * 25. + 3. * std::sin(iv*0.3) );
    }
    return crds;
}


// The property names match the columns of writeLayer, and name and station get the same values
// there.
void writeGeoJSON( const fs::path& fnm, bool lines )
{
    std::string out( "{\"type\":\"FeatureCollection\",\"features\":[\n" );
    const int nr = lines ? cNrLines : cNrPoints;
    for ( int idx=0; idx<nr; idx++ )
    {
	if ( idx ) out.append( ",\n" );
	out.append( "{\"type\":\"Feature\",\"properties\":{\"name\":\"f" )
	   .append( std::to_string(idx) ).append( "\",\"station\":" )
	   .append( std::to_string(idx) ).append( "},\"geometry\":{" );
	if ( lines )
	{
	    out.append( "\"type\":\"LineString\",\"coordinates\":[" );
	    const auto crds = lineCoords( idx );
	    for ( size_t ic=0; ic<crds.size(); ic+=2 )
	    {
		out.append( ic ? ",[" : "[" );
		appendNum( out, crds[ic] ); out.push_back( ',' );
		appendNum( out, crds[ic+1] ); out.push_back( ']' );
	    }
	    out.append( "]}}" );
	}
	else
	{
	    out.append( "\"type\":\"Point\",\"coordinates\":[" );
	    appendNum( out, pointX(idx) ); out.push_back( ',' );
	    appendNum( out, pointY(idx) ); out.append( "]}}" );
	}
    }
    out.append( "\n]}\n" );
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before ogr2ogr reads it.
    std::ofstream( fnm, std::ios::binary ) << out;
}


//! One layer through GeopackageIO; one transaction, or one per feature
bool writeLayer( const fs::path& fnm, bool lines, int nr, bool txeach )
{
    // Each call starts without a file, so no run appends to the layer of the previous one.
    fs::remove( fnm );
    GeopackageIO io( fnm.c_str(), false );
    const char* tbl = lines ? "lines" : "points";
    // The order matters: the layer refers to the SRS by its id 32631. The chain stops at the first
    // failure, whose message is then printed.
    if ( !io.isOK()
      || !io.addSRS("WGS 84 / UTM zone 31N",32631,"EPSG",32631,"undefined",
		    "undefined")
      || !io.addGeomLayer(lines?"linestring":"point",tbl,32631,
			  {"name","station"},{"TEXT NOT NULL","INTEGER"}) )
    {
	std::fprintf( stderr, "gpkg_bench - %s\n", io.errorMsg() );
	return false;
    }
    sqlite3_stmt* stmt = nullptr;
    if ( !io.makeGeomStatement(&stmt,tbl,32631,{"name","station"}) )
    {
	std::fprintf( stderr, "gpkg_bench - %s\n", io.errorMsg() );
	return false;
    }

    // With txeach no transaction is opened here and ok simply starts true; the loop then opens one
    // per feature.
    bool ok = txeach || io.startTransaction();
    for ( int idx=0; ok && idx<nr; idx++ )
    {
	const std::string name = "f" + std::to_string( idx );
	if ( txeach )
	    ok = io.startTransaction();
	// Testing ok first skips the insert when startTransaction has failed.
	ok = ok && ( lines ? io.addLineString(stmt,lineCoords(idx),name,idx)
			   : io.addPoint(stmt,pointX(idx),pointY(idx),name,idx) );
	if ( txeach && ok )
	    ok = io.commitTransaction();
    }
    if ( ok && !txeach )
	ok = io.commitTransaction();
    if ( !ok )
	std::fprintf( stderr, "gpkg_bench - %s\n", io.errorMsg() );
    // Reached on success and failure alike, while io still exists: a statement has to be finalized
    // before its connection closes.
    sqlite3_finalize( stmt );
    return ok;
}


void BM_GeopackageIO( benchmark::State& state, bool lines, int nr,
		      bool txeach )
{
    // Gives points.gpkg, lines.gpkg or points_tx.gpkg, the names validateOutputs looks for; change
    // them together.
    const fs::path fnm = workdir_ / ( std::string(lines?"lines":"points")
				      + (txeach?"_tx":"") + ".gpkg" );
    for ( auto _ : state )
    {
	if ( !writeLayer(fnm,lines,nr,txeach) )
	{
	    state.SkipWithError( "GeopackageIO failed" );
	    return;
	}
    }
    // The counter holds features per iteration; the library scales it by the iterations and
    // divides by the time. 100,000 points in 0.4 s show as 250,000 per second.
    state.counters["features/s"] = benchmark::Counter( (double)nr,
	    benchmark::Counter::kIsIterationInvariantRate );
    state.counters["MB"] = (double)fs::file_size( fnm ) / 1e6;
}


void BM_ogr2ogr( benchmark::State& state, bool lines, int nr )
{
    const std::string base = lines ? "lines" : "points";
    const fs::path src = workdir_ / ( base + ".geojson" );
    const fs::path dst = workdir_ / ( base + "_ogr.gpkg" );
    // -a_srs assigns the SRS without reprojecting: the coordinates are already in UTM metres,
    // although GeoJSON is read as longitude/latitude by default.
    const std::string cmd = "ogr2ogr -f GPKG -a_srs EPSG:32631 -nln " + base
			  + " " + quoted(dst) + " " + quoted(src);
    for ( auto _ : state )
    {
	fs::remove( dst );
	if ( std::system(cmd.c_str()) != 0 )
	{
	    state.SkipWithError( "ogr2ogr failed" );
	    return;
	}
    }
    state.counters["features/s"] = benchmark::Counter( (double)nr,
	    benchmark::Counter::kIsIterationInvariantRate );
    state.counters["MB"] = (double)fs::file_size( dst ) / 1e6;
}


void validateOutputs()
{
    for ( const char* nm : { "points.gpkg", "lines.gpkg", "points_tx.gpkg" } )
    {
	const fs::path fnm = workdir_ / nm;
	// A benchmark left out by --benchmark_filter has written no file.
	if ( !fs::exists(fnm) )
	    continue;
	const std::string cmd = "/usr/bin/python3 -m osgeo_utils.samples."
		"validate_gpkg -k --extra " + quoted(fnm) + " > /dev/null 2>&1";
	// Only the exit status counts, as the validator's output is discarded. A failure is printed
	// but does not change the exit code of the program.
	std::printf( "validate_gpkg %s: %s\n", nm,
		     std::system(cmd.c_str()) == 0 ? "ok" : "FAILED" );
    }
}

} // namespace


int main( int argc, char** argv )
{
    try
    {
	GeopackageIO::setGPKGlib_location( GPKG_LIB_PATH );
	// The process id keeps simultaneous runs in separate folders.
	workdir_ = fs::temp_directory_path()
		 / ( "gpkg_bench-" + std::to_string(getpid()) );
	fs::create_directories( workdir_ );
	// Both inputs are written before the benchmarks start, so making them is not part of any
	// measured time.
	writeGeoJSON( workdir_ / "points.geojson", false );
	writeGeoJSON( workdir_ / "lines.geojson", true );

	// ogr2ogr runs in a child process: only wall time compares
	std::vector<benchmark::internal::Benchmark*> bms = {
	    benchmark::RegisterBenchmark( "GeopackageIO/points_100k_one_tx",
		    BM_GeopackageIO, false, cNrPoints, false ),
	    benchmark::RegisterBenchmark( "ogr2ogr/points_100k_geojson",
		    BM_ogr2ogr, false, cNrPoints ),
	    benchmark::RegisterBenchmark( "GeopackageIO/lines_10k_one_tx",
		    BM_GeopackageIO, true, cNrLines, false ),
	    benchmark::RegisterBenchmark( "ogr2ogr/lines_10k_geojson",
		    BM_ogr2ogr, true, cNrLines ),
	    benchmark::RegisterBenchmark( "GeopackageIO/points_1k_tx_each",
		    BM_GeopackageIO, false, cNrCommitted, true ) };
	// One iteration already writes a whole layer; the three repetitions supply the reported
	// median.
	for ( auto* bm : bms )
	    bm->Iterations( 1 )->Repetitions( 3 )->ReportAggregatesOnly( true )
	      ->UseRealTime()
	      ->Unit( benchmark::kMillisecond );

	// Takes the --benchmark_ flags out of argv, so it has to precede the run for a filter to work.
	benchmark::Initialize( &argc, argv );
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// Has to come before remove_all, which deletes the files it checks.
	validateOutputs();
	fs::remove_all( workdir_ );
    }
    catch ( const std::exception& ex )
    {
	std::fprintf( stderr, "gpkg_bench - %s\n", ex.what() );
	return 1;
    }
    return 0;
}
