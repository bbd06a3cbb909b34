// od_batch export --gpkg --append as a user runs it on files that are not
// fit to be written: one that fails SQLite's quick_check is refused naming
// the file and stays byte for byte; one another process holds in a
// transaction (reading or writing) is refused, after a bounded wait, as
// locked by another process, for appending and for replacing, and taken
// once it is free. A --horizon that
// the survey does not have is refused for the GeoPackage as for the GeoTIFF.

#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "runcommand.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{

using testutil::runCommand;

const char* sSurv = "Gpkg_Survey";

std::string fileBytes( const std::string& fnm )
{
    std::ifstream strm( fnm, std::ios::binary );
    std::stringstream ss;
    ss << strm.rdbuf();
    return ss.str();
}


void writeBytes( const std::string& fnm, const std::string& bytes )
{
    std::ofstream( fnm, std::ios::binary|std::ios::trunc ) << bytes;
}


// SQLite's own verdict on the file, read-only: "ok" or what is wrong
std::string quickCheck( const std::string& fnm )
{
    sqlite3* db = nullptr;
    std::string res;
    if ( sqlite3_open_v2(fnm.c_str(),&db,SQLITE_OPEN_READONLY,nullptr)
	    != SQLITE_OK )
	res = "cannot open";
    sqlite3_stmt* st = nullptr;
    if ( res.empty() && sqlite3_prepare_v2(db,"PRAGMA quick_check(1)",-1,
					   &st,nullptr) == SQLITE_OK
      && sqlite3_step(st) == SQLITE_ROW )
	res = reinterpret_cast<const char*>( sqlite3_column_text(st,0) );
    else if ( res.empty() )
	res = sqlite3_errmsg( db );
    sqlite3_finalize( st );
    sqlite3_close_v2( db );
    return res;
}


// The root page of a table or index of the file
int rootPage( const std::string& fnm, const char* name, int& pagesize )
{
    sqlite3* db = nullptr;
    int page = -1;
    pagesize = 0;
    if ( sqlite3_open_v2(fnm.c_str(),&db,SQLITE_OPEN_READONLY,nullptr)
	    == SQLITE_OK )
    {
	sqlite3_stmt* st = nullptr;
	if ( sqlite3_prepare_v2(db,"SELECT rootpage FROM sqlite_master WHERE "
		"name = ?1",-1,&st,nullptr) == SQLITE_OK )
	{
	    sqlite3_bind_text( st, 1, name, -1, SQLITE_STATIC );
	    if ( sqlite3_step(st) == SQLITE_ROW )
		page = sqlite3_column_int( st, 0 );
	}
	sqlite3_finalize( st );
	if ( sqlite3_prepare_v2(db,"PRAGMA page_size",-1,&st,nullptr)
		== SQLITE_OK && sqlite3_step(st) == SQLITE_ROW )
	    pagesize = sqlite3_column_int( st, 0 );
	sqlite3_finalize( st );
    }
    sqlite3_close_v2( db );
    return page;
}


class GpkgAppend : public ::testing::Test
{
protected:
    void SetUp() override
    {
	root_ = File::makeTempDir( "gpkgappend" ).buf();
	ASSERT_FALSE( root_.empty() );
	Synth::DemoSetup su;
	su.inlrg_ = StepInterval<int>( 100, 130, 1 );
	su.crlrg_ = StepInterval<int>( 300, 330, 1 );
	Synth::DemoSurvey demo( su );
	ASSERT_TRUE( demo.build(root_.c_str(),sSurv) ) << demo.errMsg();
	base_ = root_ + "/base.gpkg";
	int status = -1;
	const std::string out = exportTo( base_, "", status );
	ASSERT_EQ( status, 0 ) << out;
	ASSERT_EQ( quickCheck(base_), "ok" );
    }
    void TearDown() override
    {
	if ( !root_.empty() ) File::removeDir( root_.c_str() );
    }

    std::string exportTo( const std::string& fnm, const std::string& extra,
			  int& status ) const
    {
	return runCommand( std::string(ORV_BIN_DIR) + "/od_batch export "
		"--dataroot '" + root_ + "' --survey " + sSurv + " --gpkg '"
		+ fnm + "' " + extra, status );
    }
    std::string append( const std::string& fnm, int& status ) const
    {
	return exportTo( fnm, "--append --layer Again --horizon 'Horizon 1'",
			 status );
    }

    std::string root_;
    std::string base_;
};

} // namespace


TEST_F( GpkgAppend, DamagedFileIsRefusedAndStaysAsItIs )
{
    // Eight bytes of page header overwritten, or the last page cut off
    const struct { const char* name; const char* table; bool cut; } cases[] = {
	{ "feature table page", "horizon", false },
	{ "contents table page", "gpkg_contents", false },
	{ "spatial index page", "rtree_wells_geom_node", false },
	{ "last page cut off", nullptr, true },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	const std::string fnm = root_ + "/damaged.gpkg";
	std::string bytes = fileBytes( base_ );
	int pagesize = 0;
	const int page = rootPage( base_, cs.table ? cs.table : "gpkg_contents",
				   pagesize );
	ASSERT_GT( page, 1 );
	ASSERT_GT( pagesize, 0 );
	if ( cs.cut )
	    bytes.resize( bytes.size() - size_t(pagesize) );
	else
	    bytes.replace( size_t(page-1)*size_t(pagesize), 8,
			   std::string(8,'\xff') );
	writeBytes( fnm, bytes );
	ASSERT_NE( quickCheck(fnm), "ok" );

	int status = 0;
	const std::string out = append( fnm, status );
	EXPECT_NE( status, 0 ) << out;
	EXPECT_NE( out.find("'"+fnm+"'"), std::string::npos ) << out;
	EXPECT_NE( out.find("quick_check"), std::string::npos ) << out;
	EXPECT_TRUE( fileBytes(fnm) == bytes ) << "the file was changed";
	EXPECT_FALSE( File::exists((fnm+"-journal").c_str()) );
    }

    // The same file undamaged takes the layer
    const std::string fnm = root_ + "/sound.gpkg";
    writeBytes( fnm, fileBytes(base_) );
    int status = -1;
    const std::string out = append( fnm, status );
    EXPECT_EQ( status, 0 ) << out;
    EXPECT_NE( out.find("layer 'Again'"), std::string::npos ) << out;
    EXPECT_EQ( quickCheck(fnm), "ok" );
}


TEST_F( GpkgAppend, LockedFileIsRefusedAfterTheWait )
{
    // Another process inside a transaction: a reader's shared lock and a
    // writer's reserved lock let readers in, an exclusive one keeps them
    // out too.
    const char* holder =
	"import sqlite3, sys\n"
	"con = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
	"con.execute('BEGIN ' + sys.argv[2])\n"
	"if sys.argv[2] == 'DEFERRED':\n"
	"    con.execute('SELECT count(*) FROM gpkg_contents').fetchall()\n"
	"else:\n"
	"    con.execute('CREATE TABLE held_by_other (x)')\n"
	"open(sys.argv[3], 'w').close()\n"
	"sys.stdin.read()\n"
	"con.execute('ROLLBACK')\n";
    const std::string script = root_ + "/holder.py";
    writeBytes( script, holder );

    for ( const char* mode : { "DEFERRED", "IMMEDIATE", "EXCLUSIVE" } )
    {
	SCOPED_TRACE( mode );
	const std::string fnm = root_ + "/locked.gpkg";
	const std::string marker = root_ + "/held";
	std::remove( marker.c_str() );
	writeBytes( fnm, fileBytes(base_) );
	FILE* hold = ::popen( (std::string(ORV_PYTHON) + " '" + script + "' '"
			+ fnm + "' " + mode + " '" + marker + "'").c_str(), "w" );
	ASSERT_TRUE( hold );
	for ( int i=0; i<1000 && !File::exists(marker.c_str()); i++ )
	    std::this_thread::sleep_for( std::chrono::milliseconds(10) );
	ASSERT_TRUE( File::exists(marker.c_str()) ) << "no lock taken";
	const std::string held = fileBytes( fnm );

	// Appended to or replaced, both waiting at once: the other process
	// would lose its work
	int statuses[2] = { 0, 0 };
	std::string outs[2];
	std::thread replacer( [&]()
	    { outs[1] = exportTo( fnm, "--overwrite", statuses[1] ); } );
	outs[0] = append( fnm, statuses[0] );
	replacer.join();
	for ( int idx=0; idx<2; idx++ )
	{
	    EXPECT_NE( statuses[idx], 0 ) << outs[idx];
	    EXPECT_NE( outs[idx].find("'"+fnm+"'"), std::string::npos )
		<< outs[idx];
	    EXPECT_NE( outs[idx].find("locked by another process"),
		       std::string::npos ) << outs[idx];
	}
	EXPECT_TRUE( fileBytes(fnm) == held ) << "the file was changed";

	// Let go: the same run appends
	EXPECT_EQ( ::pclose(hold), 0 );
	int status = -1;
	const std::string out = append( fnm, status );
	EXPECT_EQ( status, 0 ) << out;
	EXPECT_NE( out.find("layer 'Again'"), std::string::npos ) << out;
	EXPECT_EQ( out.find("held_by_other"), std::string::npos ) << out;
	EXPECT_EQ( quickCheck(fnm), "ok" );
    }
}


TEST_F( GpkgAppend, MissingHorizonIsRefusedForEitherOutput )
{
    const std::string before = fileBytes( base_ );
    const struct { const char* name; std::string args; std::string file; }
    cases[] = {
	{ "new GeoPackage", "--gpkg '" + root_ + "/new.gpkg'",
	  root_ + "/new.gpkg" },
	{ "appended GeoPackage", "--gpkg '" + base_ + "' --append", base_ },
	{ "replaced GeoPackage", "--gpkg '" + base_ + "' --overwrite", base_ },
	{ "GeoTIFF", "--tif '" + root_ + "/new.tif'", root_ + "/new.tif" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	int status = 0;
	const std::string out = runCommand( std::string(ORV_BIN_DIR)
		+ "/od_batch export --dataroot '" + root_ + "' --survey "
		+ sSurv + " " + cs.args + " --horizon 'No such horizon'",
		status );
	EXPECT_NE( status, 0 ) << out;
	EXPECT_NE( out.find("no 3D horizon named No such horizon"),
		   std::string::npos ) << out;
	if ( cs.file == base_ )
	    EXPECT_TRUE( fileBytes(base_) == before ) << "the file was changed";
	else
	    EXPECT_FALSE( File::exists(cs.file.c_str()) );
    }
}
