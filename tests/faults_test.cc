// Nothing lost under faults, tried with the real od_batch as separate
// processes: concurrent writers into one survey, kill -9 at random moments
// while each kind of output is written, a full disk, existing outputs, and
// damaged index, survey and geometry files.

#include "batchrun.h"
#include "deadpid.h"
#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include "ioman.h"
#include "iopar.h"
#include "outputclaim.h"
#include "ptrman.h"
#include "smalltmpfs.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Folder name of the demo survey below the data root. buildSurvey() creates it, the argument lists
// pass it to the commands and expand() joins it to the root for "%S", so all of them have to use
// this one constant.
const char* sSurv = "Fault_Survey";
typedef std::vector<std::string> Args;

using testutil::BatchRun;
using testutil::runBatch;
using testutil::spawnBatch;

// "%R" stands for the data root, "%S" for the survey folder.
Args expand( const Args& args, const std::string& root )
{
    // Works on copies, because the same argument tables are expanded again for other roots. With
    // the root "/tmp/x", "%S/Seismics" becomes "/tmp/x/Fault_Survey/Seismics".
    Args res;
    for ( std::string a : args )
    {
	// A token can stand more than once in one argument, so the search goes on until none is left.
	// It starts from the beginning each time, which ends only as long as the root itself does not
	// contain the token.
	for ( size_t p; (p = a.find("%R")) != std::string::npos; )
	    a.replace( p, 2, root );
	for ( size_t p; (p = a.find("%S")) != std::string::npos; )
	    a.replace( p, 2, root + "/" + sSurv );
	res.push_back( a );
    }
    return res;
}

// Gives the whole file as one string. A file that cannot be opened gives "<absent>" and an empty
// one gives "", so comparing two states also tells a missing file from an empty one.
std::string fileText( const std::string& fnm )
{
    std::ifstream strm( fnm, std::ios::binary );
    if ( !strm ) return "<absent>";
    std::stringstream ss;
    ss << strm.rdbuf();
    return ss.str();
}

// Every name of a killed writer's temporary files, below dir.
void findTemps( const std::string& dir, std::vector<std::string>& temps )
{
    // Walks the tree depth first. A folder that itself has a temporary name is reported once and
    // not entered, so a data set written as a temporary folder counts as one leftover.
    BufferStringSet nms;
    File::listDir( dir.c_str(), nms );
    for ( const auto& nm : nms )
    {
	const std::string full = dir + "/" + nm.buf();
	int pid = 0;
	// The pid taken from the name is not looked at: the temporary files of a live writer are
	// reported as well as those of a dead one. Callers that expect none must therefore ask when no
	// run is writing.
	if ( File::isTempName(nm.buf(),pid) )
	    temps.push_back( full );
	else if ( File::isDirectory(full.c_str()) )
	    findTemps( full, temps );
    }
}

// Entries still naming their writers, in every index of the survey.
int nrPending( const std::string& survdir )
{
    // Looks for an index one level down, directly in each folder of the survey. Plain files and
    // folders without an index read as "<absent>", which holds no ".Pending:" and so adds nothing.
    int nr = 0;
    BufferStringSet dirs;
    File::listDir( survdir.c_str(), dirs );
    for ( const auto& d : dirs )
    {
	const std::string txt = fileText( survdir + "/" + d.buf() + "/.omf" );
	for ( size_t p=0; (p = txt.find(".Pending:",p)) != std::string::npos;
	      p++ )
	    nr++;
    }
    return nr;
}

// The line of one object in od_batch info's listing.
std::string infoLine( const std::string& info, const std::string& prefix )
{
    // Callers pass the object's type and its quoted name with the closing "':", so 'Volume' does
    // not also match 'Volume 2'. The returned line still holds that name: two objects with equal
    // data have different lines.
    const size_t p = info.find( "  " + prefix );
    if ( p == std::string::npos ) return "<absent>";
    return info.substr( p, info.find('\n',p) - p );
}

// Tables and feature counts of a GeoPackage, opened for writing as any
// writer does: a transaction a killed writer left open is rolled back.
std::string gpkgState( const std::string& fnm )
{
    // Asked first, because the open below does not create a file: a missing GeoPackage would
    // otherwise be reported as one that cannot be opened.
    if ( !File::exists(fnm.c_str()) ) return "<absent>";
    sqlite3* db = nullptr;
    // SQLite usually hands out a connection even when opening fails, and that one has to be closed
    // too. Write access matters here, since a read-only connection could not roll back what a
    // killed writer left.
    if ( sqlite3_open_v2(fnm.c_str(),&db,SQLITE_OPEN_READWRITE,nullptr)
	    != SQLITE_OK )
	{ sqlite3_close_v2( db ); return "<cannot open>"; }
    // The state starts with the first row of the integrity check, followed by each listed table
    // with its row count. A sound file with the tables a and b of 10 and 3 rows gives "ok a:10
    // b:3".
    std::string res;
    sqlite3_stmt* st = nullptr;
    if ( sqlite3_prepare_v2(db,"PRAGMA integrity_check",-1,&st,nullptr)
	    == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW )
	res.append( (const char*)sqlite3_column_text(st,0) );
    sqlite3_finalize( st );
    std::vector<std::string> tables;
    // Ordered by name, so the state does not depend on the order in which layers were added. The
    // names are collected first because the same statement handle is used again for the counts.
    if ( sqlite3_prepare_v2(db,"SELECT table_name FROM gpkg_contents ORDER BY"
	    " table_name",-1,&st,nullptr) == SQLITE_OK )
	while ( sqlite3_step(st) == SQLITE_ROW )
	    tables.push_back( (const char*)sqlite3_column_text(st,0) );
    else
	res.append( " <no gpkg_contents>" );
    sqlite3_finalize( st );
    for ( const auto& t : tables )
    {
	// A double quote within a table name has to be doubled inside a quoted SQL identifier: a"b
	// becomes a""b. Stepping on by two passes both quotes; a smaller step would find the second
	// one and never finish.
	std::string q( t );
	for ( size_t p=0; (p = q.find('"',p)) != std::string::npos; p+=2 )
	    q.insert( p, "\"" );
	const std::string sql = "SELECT count(*) FROM \"" + q + "\"";
	res.append( " " ).append( t ).append( ":" );
	// A table that is listed but cannot be counted leaves nothing after its colon, so it still
	// gives a state other than that of a readable table.
	if ( sqlite3_prepare_v2(db,sql.c_str(),-1,&st,nullptr) == SQLITE_OK
	  && sqlite3_step(st) == SQLITE_ROW )
	    res.append( std::to_string(sqlite3_column_int(st,0)) );
	sqlite3_finalize( st );
    }
    sqlite3_close_v2( db );
    return res;
}

// Replaces the target's content. An empty source makes this return false, because streaming no
// characters at all sets the output's fail bit; callers use it for files that hold something.
bool copyFile( const std::string& from, const std::string& to )
{
    std::ifstream in( from, std::ios::binary );
    std::ofstream out( to, std::ios::binary|std::ios::trunc );
    out << in.rdbuf();
    return bool( in ) && bool( out );
}


// Gives each test its own temporary data root with a freshly built demo survey. The commands run
// as separate processes on it, and the tests judge them by exit status, printed text, the listing
// of the info command and the files on disk.
class Faults : public ::testing::Test
{
protected:
    void SetUp() override
    {
	// The assertion ends the set-up before an empty root can be used as a path. TearDown() is also
	// called after a failed set-up, which is why it checks the root again before removing
	// anything.
	root_ = File::makeTempDir( "faults" ).buf();
	ASSERT_FALSE( root_.empty() );
	buildSurvey( root_ );
    }
    void TearDown() override
    {
	if ( !root_.empty() ) File::removeDir( root_.c_str() );
    }
    // The default size gives inlines 100 to 140 and crosslines 300 to 340. writeGridPar() names
    // the same ranges as its input, so the two have to be changed together.
    void buildSurvey( const std::string& root, int size=40 )
    {
	Synth::DemoSetup su;
	su.inlrg_ = StepInterval<int>( 100, 100+size, 1 );
	su.crlrg_ = StepInterval<int>( 300, 300+size, 1 );
	Synth::DemoSurvey demo( su );
	ASSERT_TRUE( demo.build(root.c_str(),sSurv) ) << demo.errMsg();
    }
    std::string survDir() const	{ return root_ + "/" + sSurv; }
    // Pass a status to learn whether the survey could be read without complaint; with null only
    // the listing is of interest. Each call starts a process, so callers with several probes fetch
    // one listing and share it.
    std::string info( int* status=nullptr ) const
    {
	const BatchRun run = runBatch( {"info",root_,sSurv} );
	if ( status ) *status = run.status_;
	return run.out_;
    }
    BatchRun batch( const Args& args ) const
    { return runBatch( expand(args,root_) ); }

    // Everything in the fixture goes through this path: survDir(), info(), and "%R" and "%S" in
    // batch(). A test may point it at another data root for a while, but must put it back for
    // TearDown().
    std::string root_;
};

} // namespace


// Four threads each start ten runs one after another, so up to four processes update the same
// index at a time. Afterwards each of the 40 names must be listed with its data and stand in the
// index exactly once with an ID of its own.
TEST_F( Faults, ConcurrentWritersKeepEveryEntryAndItsData )
{
    const int nrprocs = 4, nrouts = 10;
    std::vector<std::thread> writers;
    // One slot for each thread, sized before the threads start, so they need no lock. The checks
    // on the slots wait until all threads have been joined.
    std::vector<int> nrfailed( nrprocs, 0 );
    std::vector<std::string> lastfail( nrprocs );
    // The writer's number is captured by value because the loop changes it while the threads run.
    // Everything else is captured by reference and outlives them, as they are joined further down.
    for ( int ip=0; ip<nrprocs; ip++ )
	writers.emplace_back( [&,ip]
	{
	    for ( int io=0; io<nrouts; io++ )
	    {
		const BatchRun run = batch( {"attrib","DeltaCalc","-i","Seismic","-o",
		    "W" + std::to_string(ip) + "_" + std::to_string(io),
		    "--threads","1","--survey",root_,sSurv} );
		if ( run.status_ != 0 )
		    { nrfailed[ip]++; lastfail[ip] = run.out_; }
	    }
	} );
    for ( auto& t : writers ) t.join();
    for ( int ip=0; ip<nrprocs; ip++ )
	EXPECT_EQ( nrfailed[ip], 0 ) << lastfail[ip];

    int status = -1;
    const std::string listing = info( &status );
    EXPECT_EQ( status, 0 ) << listing;
    const std::string seisline = infoLine( listing, "Seismic 'Seismic':" );
    // The text from the colon up to the first comma of the input's line is what each output's line
    // has to contain as well.
    const std::string traces = seisline.substr( seisline.find(':') );
    const std::string omf = fileText( survDir() + "/Seismics/.omf" );
    std::vector<int> ids;
    for ( int ip=0; ip<nrprocs; ip++ )
	for ( int io=0; io<nrouts; io++ )
	{
	    const std::string nm = "W" + std::to_string(ip) + "_"
				 + std::to_string(io);
	    const std::string line = infoLine( listing, "Seismic '" + nm + "':" );
	    EXPECT_NE( line, "<absent>" ) << nm;
	    // As many traces as the input: the data is there
	    EXPECT_NE( line.find(traces.substr(0,traces.find(','))),
		       std::string::npos ) << line;
	    // The line break at the end makes the whole name match, and the second search from just
	    // behind the first hit shows an entry that was written twice.
	    const size_t p = omf.find( ".Name: " + nm + "\n" );
	    ASSERT_NE( p, std::string::npos ) << nm;
	    EXPECT_EQ( omf.find(".Name: " + nm + "\n",p+1), std::string::npos )
		<< nm << " twice";
	    // The entry number stands between the line's start and ".Name:". For the line "7.Name:
	    // W0_1" it is "7", which then leads to the line starting with "7.ID: ".
	    const size_t lstart = omf.rfind( '\n', p );
	    const std::string nr = omf.substr( lstart+1, p-lstart-1 );
	    const size_t idp = omf.find( "\n" + nr + ".ID: " );
	    ASSERT_NE( idp, std::string::npos );
	    // The match begins at the line break, so the value starts after that one character, the
	    // entry number and the five characters of ".ID: ", which makes the 6 added here.
	    ids.push_back( std::atoi(omf.c_str()+idp+nr.size()+6) );
	}
    // std::unique only finds neighbours that are equal, hence the sort. If it returns the end,
    // nothing was dropped and all IDs differ.
    std::sort( ids.begin(), ids.end() );
    EXPECT_EQ( std::unique(ids.begin(),ids.end()), ids.end() ) << "IDs unique";
    EXPECT_EQ( nrPending(survDir()), 0 );
    std::vector<std::string> temps;
    findTemps( root_, temps );
    // The message after the check is only evaluated when the check fails, so front() is not called
    // on an empty list. The same pattern is used for the leftovers in the other tests.
    EXPECT_TRUE( temps.empty() ) << temps.front();
}


namespace
{

// How an object's state is read: an od_batch info line, a file's bytes, or
// a GeoPackage's tables.
struct Probe
{
    enum Kind { Info, FileBytes, Gpkg } kind_;
    // For Info this is the start of a listing line as infoLine() wants it, for the other kinds a
    // path. It may hold "%R" and "%S", which probeState() fills in.
    std::string	what_;
};

// One kind of output with the command that makes it. The new_ run is repeated many times, both
// complete and killed, so it has to work on its own earlier result: it either gives --overwrite or
// appends to a file that restore_ puts back.
struct KillCase
{
    const char*		name_;
    Args		old_;		// makes the old objects; none: new ones
    Args		new_;		// runs to be killed
    // Each probe is compared on its own: after a kill one output may be the old one and another
    // the new one. KilledMistieRunLeavesOneWholeSet is the test that asks for a whole set.
    std::vector<Probe>	probes_;
    const char*		watch_;		// where its temporary files go
    const char*		restore_;	// a file put back before each run
};

// Takes the info listing from the caller, so that any number of Info probes costs a single
// process. The other kinds do not use it and read their file at the moment of the call.
std::string probeState( const Probe& pr, const std::string& listing,
			const std::string& root )
{
    const Args one = expand( {pr.what_}, root );
    switch ( pr.kind_ )
    {
	case Probe::Info:	return infoLine( listing, one[0] );
	case Probe::FileBytes:	return fileText( one[0] );
	case Probe::Gpkg:	return gpkgState( one[0] );
    }
    return std::string();
}

bool hasTemp( const std::string& dir )
{
    std::vector<std::string> temps;
    findTemps( dir, temps );
    return !temps.empty();
}

const std::vector<KillCase>& killCases()
{
    // Only the appending case names a file to restore: appending builds on what is there, so a
    // second run would start from other content than the first. The other cases replace their
    // output and give the same result whatever they find.
    static const std::vector<KillCase> cases = {
	{ "VolumeNew", {},
	  {"attrib","DeltaCalc","-i","Seismic","-o","New volume","--overwrite",
	   "--survey","%R",sSurv},
	  { {Probe::Info,"Seismic 'New volume':"} }, "%S/Seismics", nullptr },
	{ "VolumeReplaced",
	  {"attrib","DeltaCalc","-i","Seismic","-o","Volume","--survey","%R",
	   sSurv},
	  {"attrib","DeltaCalc","-i","Intercept","-o","Volume","--overwrite",
	   "--survey","%R",sSurv},
	  { {Probe::Info,"Seismic 'Volume':"} }, "%S/Seismics", nullptr },
	{ "DataSet2D",
	  {"attrib","DeltaCalc","--2d","-i","Seismic 2D","-o","Lines",
	   "--survey","%R",sSurv},
	  {"attrib","DeltaCalc","--2d","-i","Seismic 2D","-o","Lines",
	   "--z","0,1000","--overwrite","--survey","%R",sSurv},
	  { {Probe::Info,"Seismic 'Lines':"} }, "%S/Seismics", nullptr },
	{ "MistieFilesDataSetAndHorizon",
	  {"mistie","--dataroot","%R","--survey",sSurv,"--ref","Line A",
	   "--no3d","--out","%R/mis"},
	  {"mistie","--dataroot","%R","--survey",sSurv,"--ref","Line B",
	   "--no3d","--out","%R/mis","--overwrite"},
	  { {Probe::FileBytes,"%R/mis/misties.mistie"},
	    {Probe::FileBytes,"%R/mis/misties.miscor"},
	    {Probe::FileBytes,"%R/mis/misties_corrected.mistie"},
	    {Probe::Info,"Seismic 'Seismic 2D mistie corrected':"},
	    {Probe::Info,"2D horizon '2D Horizon 1 mistie corrected':"} },
	  "%R", nullptr },
	{ "GeoPackageNew",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out.gpkg"},
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/out.gpkg",
	   "--layer","Z values","--horizon","Horizon 1","--overwrite"},
	  { {Probe::Gpkg,"%R/out.gpkg"} }, "%R", nullptr },
	{ "GeoPackageAppended",
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/app.gpkg"},
	  {"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/app.gpkg",
	   "--layer","Z values","--horizon","Horizon 1","--append"},
	  { {Probe::Gpkg,"%R/app.gpkg"} }, "%R", "%R/app.gpkg" },
    };
    return cases;
}

} // namespace


class KilledWriter : public Faults,
		     public ::testing::WithParamInterface<KillCase> {};

// First records the old state, then lets one complete run give the new state and its duration. The
// runs started after that are killed, and each probe must then show exactly one of the two
// recorded states, never something in between.
TEST_P( KilledWriter, LeavesTheOldOrTheCompleteNewObject )
{
    const KillCase& kc = GetParam();
    auto states = [&]( int* status )
    {
	const std::string listing = info( status );
	std::vector<std::string> res;
	for ( const auto& pr : kc.probes_ )
	    res.push_back( probeState(pr,listing,root_) );
	return res;
    };
    // Stays empty when the case has no file to put back, and putBack() then does nothing.
    const std::string restore = kc.restore_ ? expand({kc.restore_},root_)[0]
					    : std::string();
    const std::string saved = root_ + "/saved_old";
    auto putBack = [&]
    {
	if ( restore.empty() ) return;
	ASSERT_TRUE( copyFile(saved,restore) );
	// A rollback journal belongs to the content it was written for. Left beside the restored copy,
	// SQLite could take it for an interrupted transaction of that file and play it back into it.
	File::remove( (restore + "-journal").c_str() );
    };

    if ( !kc.old_.empty() )
    {
	const BatchRun run = batch( kc.old_ );
	ASSERT_EQ( run.status_, 0 ) << run.out_;
    }
    // Must come after the run that makes the old file and before the first run that changes it.
    if ( !restore.empty() )
	ASSERT_TRUE( copyFile(restore,saved) );
    int status = -1;
    const std::vector<std::string> oldst = states( &status );
    ASSERT_EQ( status, 0 );

    // One complete run gives the new state and the time a run takes.
    const auto t0 = std::chrono::steady_clock::now();
    const BatchRun full = batch( kc.new_ );
    const double secs = std::chrono::duration<double>(
			std::chrono::steady_clock::now() - t0 ).count();
    ASSERT_EQ( full.status_, 0 ) << full.out_;
    const std::vector<std::string> newst = states( &status );
    ASSERT_EQ( status, 0 );
    // Equal old and new states would let any outcome pass, so they have to differ. Files other
    // than the corrections are exempt, since another reference line may well leave the tie files
    // as they were.
    for ( size_t ip=0; ip<kc.probes_.size(); ip++ )
	if ( kc.probes_[ip].kind_ != Probe::FileBytes
	  || kc.probes_[ip].what_.find("miscor") != std::string::npos )
	    EXPECT_NE( oldst[ip], newst[ip] ) << kc.probes_[ip].what_
		<< ": the new run must change it for the test to tell";
    putBack();

    // Half the kills at any moment of a run, half once it has begun to
    // write its temporary files.
    std::mt19937 rng( 16 );
    // The generator starts from a fixed seed, so each test run draws the same fractions. The
    // moments of the kills still vary, because the fractions are scaled by the measured duration.
    std::uniform_real_distribution<double> frac( 0., 1. );
    const std::string watch = expand( {kc.watch_}, root_ )[0];
    const int nrkills = 8;
    // Printed at the end but not checked: how many kills fall into the writing depends on the
    // machine's speed.
    int nrmidwrite = 0;
    const int devnull = ::open( "/dev/null", O_WRONLY|O_CLOEXEC );
    for ( int ik=0; ik<nrkills; ik++ )
    {
	// With a run of 2 s and a fraction of 0.5, an even kill comes 1 s after the start, and an odd
	// one 0.3 s after the first temporary file was seen.
	const double delay = frac( rng ) * secs * (ik%2 ? 0.3 : 1.);
	const pid_t pid = spawnBatch( expand(kc.new_,root_), devnull );
	const auto start = std::chrono::steady_clock::now();
	// Gives up after twice the normal duration, as the run may end without its temporary files
	// being caught by one of the looks.
	if ( ik % 2 )
	    while ( !hasTemp(watch) && std::chrono::duration<double>(
		    std::chrono::steady_clock::now()-start).count() < 2*secs )
		std::this_thread::sleep_for( std::chrono::microseconds(300) );
	std::this_thread::sleep_for( std::chrono::microseconds(
						long(delay*1e6)) );
	::kill( pid, SIGKILL );
	// The process has to be collected before the survey is looked at, so that nothing changes any
	// more. If it had already ended by itself, its pid stays reserved until this wait, so the
	// signal cannot have hit another process.
	int wstatus = 0;
	::waitpid( pid, &wstatus, 0 );
	if ( hasTemp(root_) ) nrmidwrite++;

	const std::vector<std::string> now = states( &status );
	EXPECT_EQ( status, 0 ) << "kill " << ik << ": the survey must read";
	for ( size_t ip=0; ip<kc.probes_.size(); ip++ )
	    EXPECT_TRUE( now[ip] == oldst[ip] || now[ip] == newst[ip] )
		<< "kill " << ik << " after " << delay << " s, "
		<< kc.probes_[ip].what_ << ":\n  now " << now[ip].substr(0,200)
		<< "\n  old " << oldst[ip].substr(0,200) << "\n  new "
		<< newst[ip].substr(0,200);
	// Only after the states were compared, because this overwrites the file the killed run left.
	putBack();
    }
    ::close( devnull );
    std::printf( "%d of %d kills left temporary files behind\n", nrmidwrite,
		 nrkills );

    // The next complete run tidies what the killed ones left.
    const BatchRun last = batch( kc.new_ );
    ASSERT_EQ( last.status_, 0 ) << last.out_;
    EXPECT_EQ( states(&status), newst );
    EXPECT_EQ( status, 0 );
    std::vector<std::string> temps;
    findTemps( root_, temps );
    EXPECT_TRUE( temps.empty() ) << temps.front();
    EXPECT_EQ( nrPending(survDir()), 0 );
}

INSTANTIATE_TEST_SUITE_P( Kinds, KilledWriter,
    ::testing::ValuesIn( killCases() ),
    []( const ::testing::TestParamInfo<KillCase>& i )
    { return std::string( i.param.name_ ); } );


namespace
{
// One run of a command against an output that may exist already. The exit status has to match
// exactly, and the state of the probe before and after the run tells whether the output was
// touched.
struct OutputCase
{
    const char*	name_;
    Args	setup_;		// makes the existing output
    Args	run_;
    int		status_;	// expected
    const char*	msg_;		// in the output
    Probe	probe_;
    bool	changes_;	// the output is replaced
};

const Args sMistieOld = { "mistie","--dataroot","%R","--survey",sSurv,"--no3d",
			  "--out","%R/mis" };
// Takes the list by value, so shared lists such as sMistieOld stay as they are. The additions go
// to the end: MistieSetFailure repeats options like --ref and --out there and expects the later
// value to be used.
Args with( Args a, const Args& more )
{ a.insert( a.end(), more.begin(), more.end() ); return a; }
}

class ExistingOutput : public Faults,
		       public ::testing::WithParamInterface<OutputCase> {};

TEST_P( ExistingOutput, IsReplacedOnlyWhenAskedTo )
{
    const OutputCase& oc = GetParam();
    if ( !oc.setup_.empty() )
    {
	const BatchRun run = batch( oc.setup_ );
	ASSERT_EQ( run.status_, 0 ) << run.out_;
    }
    // Taken after the setup and before the run. For an output that does not exist yet this is
    // "<absent>", and a refused run must then leave it "<absent>", not create something.
    const std::string before = probeState( oc.probe_, info(), root_ );
    const BatchRun run = batch( oc.run_ );
    EXPECT_EQ( run.status_, oc.status_ ) << run.out_;
    EXPECT_NE( run.out_.find(oc.msg_), std::string::npos ) << run.out_;
    int status = -1;
    const std::string after = probeState( oc.probe_, info(&status), root_ );
    EXPECT_EQ( status, 0 );
    if ( oc.changes_ )
	EXPECT_NE( after, before );
    else
	EXPECT_EQ( after, before );
    std::vector<std::string> temps;
    findTemps( root_, temps );
    EXPECT_TRUE( temps.empty() ) << temps.front();
}

// The refused cases with a setup ask for other content than the setup made, for example Intercept
// in place of Seismic. An output replaced without being asked for would therefore show in its
// probe.
INSTANTIATE_TEST_SUITE_P( Commands, ExistingOutput, ::testing::Values(
    OutputCase{ "AttribExisting",
	{"attrib","DeltaCalc","-i","Seismic","-o","V","--survey","%R",sSurv},
	{"attrib","DeltaCalc","-i","Intercept","-o","V","--survey","%R",sSurv},
	1, "give --overwrite", {Probe::Info,"Seismic 'V':"}, false },
    OutputCase{ "AttribOverwrite",
	{"attrib","DeltaCalc","-i","Seismic","-o","V","--survey","%R",sSurv},
	{"attrib","DeltaCalc","-i","Intercept","-o","V","--overwrite",
	 "--survey","%R",sSurv},
	0, "Wrote 'V'", {Probe::Info,"Seismic 'V':"}, true },
    OutputCase{ "AttribInputIsOutput", {},
	{"attrib","DeltaCalc","-i","Seismic","-o","Seismic","--survey","%R",
	 sSurv},
	1, "'Seismic' exists", {Probe::Info,"Seismic 'Seismic':"}, false },
    OutputCase{ "AttribZOutsideTheSurvey", {},
	{"attrib","DeltaCalc","-i","Seismic","-o","Deep","--z","5000,6000",
	 "--survey","%R",sSurv},
	1, "outside the survey's Z range", {Probe::Info,"Seismic 'Deep':"},
	false },
    OutputCase{ "GeoPackageExisting",
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg"},
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg",
	 "--layer","Z","--horizon","Horizon 1"},
	1, "give --overwrite", {Probe::Gpkg,"%R/o.gpkg"}, false },
    OutputCase{ "GeoPackageOverwrite",
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg"},
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg",
	 "--layer","Z","--horizon","Horizon 1","--overwrite"},
	0, "written", {Probe::Gpkg,"%R/o.gpkg"}, true },
    OutputCase{ "GeoPackageAppend",
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg"},
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg",
	 "--append"},
	0, "appended to", {Probe::Gpkg,"%R/o.gpkg"}, true },
    OutputCase{ "GeoTiffExisting",
	{"export","--dataroot","%R","--survey",sSurv,"--tif","%R/h.tif"},
	{"export","--dataroot","%R","--survey",sSurv,"--tif","%R/h.tif",
	 "--noattribs"},
	1, "NOT written", {Probe::FileBytes,"%R/h.tif"}, false },
    OutputCase{ "MistieEarlierRun", sMistieOld,
	with( sMistieOld, {"--ref","Line B"} ),
	1, "outputs of an earlier run exist",
	{Probe::FileBytes,"%R/mis/misties.miscor"}, false },
    OutputCase{ "MistieOverwrite", sMistieOld,
	with( sMistieOld, {"--ref","Line B","--overwrite"} ),
	0, "Corrections:", {Probe::FileBytes,"%R/mis/misties.miscor"}, true } ),
    []( const ::testing::TestParamInfo<OutputCase>& i )
    { return std::string( i.param.name_ ); } );


namespace
{
// Holds one of three kinds of damage. With by_ set, a text line is replaced and cut_ is not used;
// otherwise a cut_ above 0 shortens the file and a negative one changes a byte in place.
struct FileDamage
{
    const char*	name_;
    const char*	file_;		// below the survey folder
    const char*	line_;		// a line starting so is replaced ...
    const char*	by_;		// ... by this; null: bytes are changed
    int		cut_;		// bytes cut off the end; < 0: one flipped
    Args	run_;
    const char*	msg_;
};
}

class DamagedFile : public Faults,
		    public ::testing::WithParamInterface<FileDamage> {};

TEST_P( DamagedFile, IsRefusedWithTheFileNamed )
{
    const FileDamage& fd = GetParam();
    const std::string fnm = survDir() + "/" + fd.file_;
    std::string txt = fileText( fnm );
    ASSERT_NE( txt, "<absent>" ) << fnm;
    // The flip changes one bit of the seventh byte from the end, as from 'a' to 'A'. The file
    // keeps its size, so a check of the length alone would not notice, unlike with the cut.
    if ( fd.by_ )
    {
	// The line break before the text ties the match to the start of a line. Only the text up to
	// the next line break is replaced, so an empty by_ leaves an empty line behind, as for the
	// "#end" line.
	const size_t p = txt.find( std::string("\n") + fd.line_ );
	ASSERT_NE( p, std::string::npos ) << fd.line_;
	txt.replace( p+1, txt.find('\n',p+1)-p-1, fd.by_ );
    }
    else if ( fd.cut_ > 0 )
	txt.resize( txt.size() - size_t(fd.cut_) );
    else
	txt[txt.size()-7] ^= 0x20;
    // The stream is a temporary that is closed at the end of this statement, so the damaged
    // content is in the file before the command starts.
    std::ofstream( fnm, std::ios::binary|std::ios::trunc ) << txt;

    const BatchRun run = batch( fd.run_ );
    EXPECT_NE( run.status_, 0 ) << run.out_;
    // The message has to give the full path, not just say that something is damaged, so that a
    // user can find the file.
    EXPECT_NE( run.out_.find(fnm), std::string::npos ) << run.out_;
    EXPECT_NE( run.out_.find(fd.msg_), std::string::npos ) << run.out_;
}

INSTANTIATE_TEST_SUITE_P( Files, DamagedFile, ::testing::Values(
    FileDamage{ "IndexEntryID", "Seismics/.omf", "0.ID:", "0.ID: 1x", 0,
		{"info","%R",sSurv}, "entry 0" },
    FileDamage{ "IndexEntryName", "Seismics/.omf", "0.Name:", "0.Nam: Seismic",
		0, {"info","%R",sSurv}, "no name" },
    FileDamage{ "IndexTruncated", "Surfaces/.omf", "#end", "", 0,
		{"info","%R",sSurv}, "is damaged" },
    FileDamage{ "IndexNextID", "Locations/.omf", "Next ID:", "Next ID: -3", 0,
		{"info","%R",sSurv}, "'Next ID'" },
    FileDamage{ "SurveyZRange", ".survey", "Z range:",
		"Z range: 0\t2147483648\t0.004", 0, {"info","%R",sSurv},
		"holds more than" },
    FileDamage{ "SurveyDomain", ".survey", "Z domain:", "Z domain: Tim", 0,
		{"info","%R",sSurv}, "unknown Z domain" },
    FileDamage{ "GeometryFlipped", "Geometry/Line_B_2.geom", nullptr, nullptr,
		-1, {"mistie","--dataroot","%R","--survey",sSurv,"--no3d",
		     "--out","%R/mis"}, "'Line B'" },
    FileDamage{ "GeometryTruncated", "Geometry/Line_C_3.geom", nullptr,
		nullptr, 30, {"mistie","--dataroot","%R","--survey",sSurv,
			      "--no3d","--out","%R/mis"}, "truncated" },
    FileDamage{ "GeometryListed", "Geometry/Line_C_3.geom", nullptr, nullptr,
		-1, {"info","%R",sSurv}, "checksum" },
    FileDamage{ "WellExported", "WellInfo/Well_B_2.well", nullptr, nullptr,
		40, {"export","--dataroot","%R","--survey",sSurv,"--gpkg",
		     "%R/w.gpkg"}, "Well 'Well B'" },
    FileDamage{ "RandomLinesListed", "Geometry/Random_lines_5.rdl", nullptr,
		nullptr, -1, {"info","%R",sSurv}, "Random line set" } ),
    []( const ::testing::TestParamInfo<FileDamage>& i )
    { return std::string( i.param.name_ ); } );


// A full disk: a small tmpfs filled up to a little room. Needs root.
TEST_F( Faults, FullDiskKeepsTheOldData )
{
    const std::string mnt = root_ + "/small";
    ASSERT_TRUE( File::createDir(mnt.c_str()) );
    // Lives until the end of the test body, which is before TearDown() removes the folder it is
    // mounted in.
    const testutil::SmallTmpfs tmpfs( mnt, 24 );
    if ( !tmpfs.isMounted() )
	GTEST_SKIP() << tmpfs.whyNot();

    // Smaller than the fixture's own survey, with inlines 100 to 130 and crosslines 300 to 330: it
    // has to fit on the small disk together with the three old outputs made below.
    buildSurvey( mnt, 30 );
    // From here on batch(), info(), survDir() and the "%R" and "%S" tokens all mean the small
    // disk. The fixture's own root is put back at the end of the test.
    const std::string saveroot = root_;
    root_ = mnt;
    const Args old[] = {
	{"attrib","DeltaCalc","-i","Seismic","-o","Volume","--survey","%R",
	 sSurv},
	{"attrib","DeltaCalc","--2d","-i","Seismic 2D","-o","Lines","--survey",
	 "%R",sSurv},
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg"} };
    for ( const auto& args : old )
    {
	const BatchRun run = batch( args );
	ASSERT_EQ( run.status_, 0 ) << run.out_;
    }
    // The input volume is watched as well: a run that fails for lack of room must not harm what it
    // only reads.
    const std::vector<Probe> probes = { {Probe::Info,"Seismic 'Volume':"},
	{Probe::Info,"Seismic 'Lines':"}, {Probe::Info,"Seismic 'Seismic':"},
	{Probe::Gpkg,"%R/o.gpkg"} };
    auto states = [&]( int& status )
    {
	const std::string listing = info( &status );
	std::vector<std::string> res;
	for ( const auto& pr : probes )
	    res.push_back( probeState(pr,listing,root_) );
	return res;
    };
    int status = -1;
    const std::vector<std::string> before = states( status );
    ASSERT_EQ( status, 0 );

    // Room for a third of a GeoPackage like the old one: every run below
    // fails while writing, not at its start.
    const od_int64 room = File::getFileSize( (mnt+"/o.gpkg").c_str() ) / 3;
    ASSERT_GT( room, 8192 );
    const std::string filler = mnt + "/filler";
    {
	const int fd = ::open( filler.c_str(), O_WRONLY|O_CREAT, 0600 );
	ASSERT_GE( fd, 0 );
	std::vector<char> buf( 1<<16, 'x' );
	od_int64 total = 0;
	// Writes until the disk takes no more. The last successful write may be a partial one, so the
	// bytes reported are added up, not the number of buffers.
	while ( true )
	{
	    const ssize_t nr = ::write( fd, buf.data(), buf.size() );
	    if ( nr <= 0 ) break;
	    total += nr;
	}
	// Cutting the filler gives back just the wanted room: 5000000 bytes written and 32768 wanted
	// leave a filler of 4967232. The lower bound of 0 keeps the length valid if less than that was
	// written.
	ASSERT_EQ( ::ftruncate(fd,off_t(std::max<od_int64>(0,total-room))), 0 );
	::close( fd );
    }

    const Args runs[] = {
	{"attrib","DeltaCalc","-i","Intercept","-o","Volume","--overwrite",
	 "--survey","%R",sSurv},
	{"attrib","DeltaCalc","-i","Intercept","-o","Extra","--survey","%R",
	 sSurv},
	{"attrib","DeltaCalc","--2d","-i","Seismic 2D","-o","Lines","--z",
	 "0,1000","--overwrite","--survey","%R",sSurv},
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg",
	 "--layer","Z","--horizon","Horizon 1","--overwrite"},
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/o.gpkg",
	 "--layer","Z","--horizon","Horizon 1","--append"} };
    // The runs follow each other on the same full disk without anything being set up again. Each
    // one therefore has to leave the old data as it was, or the next comparison fails too.
    for ( const auto& args : runs )
    {
	const BatchRun run = batch( args );
	EXPECT_NE( run.status_, 0 ) << args[0] << " " << args[4] << "\n"
				    << run.out_;
	EXPECT_EQ( states(status), before ) << args[4];
	EXPECT_EQ( status, 0 );
	// Not among the probes, since it never existed: the run that should have made it must not
	// leave an entry without data in the listing.
	EXPECT_EQ( infoLine(info(),"Seismic 'Extra':"), "<absent>" );
	// Leftovers would also take up the little room there is, so a failed run has to clear its own
	// temporary files and not leave them to the next one.
	std::vector<std::string> temps;
	findTemps( mnt, temps );
	EXPECT_TRUE( temps.empty() ) << temps.front();
    }
    EXPECT_EQ( nrPending(mnt + "/" + sSurv), 0 );

    // With room again the same runs work.
    File::remove( filler.c_str() );
    // The first of the failed runs is repeated unchanged, which shows that only the missing room
    // stopped it.
    const BatchRun again = batch( runs[0] );
    EXPECT_EQ( again.status_, 0 ) << again.out_;
    // TearDown() removes what this names, so it has to be the fixture's root again and not the
    // folder within it.
    root_ = saveroot;
}


namespace
{
// Two runs for one new output: "%N" in the arguments and the probe stands
// for the output's name, "%P" for the grid parameter file of run A or B.
struct ClaimRunCase
{
    const char*	name_;
    // Written without --overwrite. The test adds that option to both when a scenario lets both
    // runs replace.
    Args	a_, b_;		// two runs making different results
    Probe	probe_;
    const char*	claimdir_;	// claim files go here; null: a store index
    const char*	exists_;	// the refused run's message
};

std::string withName( const std::string& txt, const std::string& nm )
{
    // Used for both the arguments and the probe, so a run and the check of its result name the
    // same output. The name itself must not contain "%N", or the replacing would not end.
    std::string res( txt );
    for ( size_t p; (p = res.find("%N")) != std::string::npos; )
	res.replace( p, 2, nm );
    return res;
}

Args withName( const Args& args, const std::string& nm )
{
    Args res;
    for ( const auto& a : args ) res.push_back( withName(a,nm) );
    return res;
}

// The entry of that name in an index is still pending.
bool isPendingIn( const std::string& omf, const std::string& nm )
{
    // Finds the entry number from the name as the concurrent writers test does, then looks for a
    // Pending line of that number. A missing index or entry counts as not pending, which lets
    // callers ask repeatedly from the moment a run is started.
    const std::string txt = fileText( omf );
    const size_t p = txt.find( ".Name: " + nm + "\n" );
    if ( p == std::string::npos ) return false;
    const size_t lstart = txt.rfind( '\n', p );
    const std::string nr = txt.substr( lstart+1, p-lstart-1 );
    return txt.find( "\n" + nr + ".Pending: " ) != std::string::npos;
}

// A gridding parameter file of "Horizon 1" up to inline 'last'.
bool writeGridPar( const std::string& root, const std::string& fnm, int last )
{
    BufferString err;
    // Opens the survey in the test's own process to look up the horizon's key, which the parameter
    // file needs in place of the name. The actual gridding is left to od_batch.
    if ( !IOM().setSurvey(root.c_str(),sSurv,err) )
	return false;
    PtrMan<IOObj> hor = IOM().getLocal( "Horizon 1",
			EMHorizon3DTranslatorGroup::sGroupName() );
    if ( !hor )
	return false;
    IOPar par;
    par.set( "Input.Version", "7.0.0" );
    par.set( "Input.3DHorizonID", hor->key() );
    par.set( "Input.InlRange", 100, 140, 1 );
    par.set( "Input.CrlRange", 300, 340, 1 );
    par.set( "Input.ContourPolyNr", 0 );
    par.set( "GridDef.Version", "7.0.0" );
    par.set( "GridDef.ScopeType", 0 );
    par.set( "GridDef.Type", "Range" );
    // Only the output grid depends on 'last'; the input stays the whole survey. With 140 the grid
    // has crosslines 300 to 340, with 120 only 300 to 320, so the two horizons made from it can be
    // told apart.
    par.set( "GridDef.InlRange", 100, last, 1 );
    par.set( "GridDef.CrlRange", 300, last+200, 1 );
    par.set( "GridDef.Method", "Nearest Neighbour" );
    return par.write( fnm.c_str(), nullptr );
}

// No process holds a lock on any of the files or folders.
bool noneLocked( const std::vector<std::string>& paths )
{
    for ( const auto& path : paths )
    {
	// A path that cannot be opened, such as a lock file not made yet, counts as free.
	const int fd = ::open( path.c_str(), O_RDONLY|O_CLOEXEC );
	if ( fd < 0 ) continue;
	// Tries for the exclusive lock without waiting and gives it up again by closing the
	// descriptor. The answer only holds for as long as the process in question cannot go on, so
	// callers stop that process first.
	const bool isfree = ::flock( fd, LOCK_EX|LOCK_NB ) == 0;
	::close( fd );
	if ( !isfree ) return false;
    }
    return true;
}

// With an empty file name any claim in the folder counts, which is how the tests check that none
// is left. The pid in the name is not looked at, so the claim of a dead process is found too.
bool hasClaimFile( const std::string& dir, const std::string& fnm )
{
    BufferStringSet nms;
    File::listDir( dir.c_str(), nms, true );
    for ( const auto& nm : nms )
    {
	int pid = 0;
	BufferString target;
	if ( OutputClaim::isClaimFileName(nm.buf(),pid,&target)
	  && (fnm.empty() || target == fnm.c_str()) )
	    return true;
    }
    return false;
}
}

// Lets one run take its claim on an output and freezes it there, so that a second run for the same
// output surely meets that claim. startAndStop() and endOf() belong together: what the first
// leaves stopped, the second must continue and collect.
class ClaimedOutput : public Faults,
		      public ::testing::WithParamInterface<ClaimRunCase>
{
protected:
    void SetUp() override
    {
	// The survey has to exist first, as writeGridPar() looks up the horizon in it.
	Faults::SetUp();
	// A gridding of the whole survey, and one of a part of it
	ASSERT_TRUE( writeGridPar(root_,root_+"/a.par",140) );
	ASSERT_TRUE( writeGridPar(root_,root_+"/b.par",120) );
    }
    // What the probe shows of the output, without its name.
    std::string state( const std::string& nm ) const
    {
	const ClaimRunCase& cc = GetParam();
	const Probe pr{ cc.probe_.kind_, withName(cc.probe_.what_,nm) };
	const std::string res = probeState( pr, info(), root_ );
	// A size and a hash keep failure messages short for binary files. The hash need not be the
	// same in another process, since it is only compared within this one.
	if ( pr.kind_ == Probe::FileBytes && res != "<absent>" )
	    return std::to_string( res.size() ) + " bytes, hash "
		 + std::to_string( std::hash<std::string>()(res) );
	// Cuts off all before the name's closing quote, so that 'RefA' and 'Out3' with the same data
	// give the same state. A text without "':", such as "<absent>", is returned whole.
	const size_t colon = res.find( "':" );
	return colon == std::string::npos || pr.kind_ != Probe::Info ? res
	     : res.substr( colon );
    }
    // The first run's claim is there, and it is still running.
    bool claimHeld( const std::string& nm ) const
    {
	const ClaimRunCase& cc = GetParam();
	// Outputs kept in the survey are claimed by a pending entry in a store's index. Both indexes
	// are asked, as a volume is entered in the one and a gridded horizon in the other.
	if ( !cc.claimdir_ )
	    return isPendingIn( survDir() + "/Seismics/.omf", nm )
		|| isPendingIn( survDir() + "/Surfaces/.omf", nm );
	const std::string out = expand( {withName(cc.probe_.what_,nm)},
					root_ )[0];
	return hasClaimFile( expand({cc.claimdir_},root_)[0],
			     FilePath(out.c_str()).fileName().buf() );
    }
    // Starts the run and stops it while it holds its claim; false when it
    // ended before it was seen holding it.
    bool startAndStop( const Args& args, const std::string& nm, pid_t& pid,
		       int outfd )
    {
	pid = spawnBatch( expand(args,root_), outfd );
	int wstatus = 0;
	// Looks every 100 microseconds until the claim shows. The wait does not block; when it returns
	// the pid, the run has ended and was collected, so the caller must not signal it any more.
	while ( !claimHeld(nm) )
	{
	    if ( ::waitpid(pid,&wstatus,WNOHANG) == pid )
		return false;
	    std::this_thread::sleep_for( std::chrono::microseconds(100) );
	}
	// Stopped outside the store's and the folder's locks: the other run
	// must not wait for them.
	for ( int attempt=0; attempt<1000; attempt++ )
	{
	    ::kill( pid, SIGSTOP );
	    ::waitpid( pid, &wstatus, WUNTRACED );
	    // The run went on between the look at its claim and the stop. It may have ended or
	    // finished its output meanwhile, so both are checked again once it really stands still.
	    if ( !WIFSTOPPED(wstatus) || !claimHeld(nm) )
		break;
	    // A true result leaves the process stopped. If it holds a lock it is continued for a
	    // moment and stopped again, up to 1000 times.
	    if ( locksFree() )
		return true;
	    ::kill( pid, SIGCONT );
	    std::this_thread::sleep_for( std::chrono::microseconds(50) );
	}
	::kill( pid, SIGCONT );
	::waitpid( pid, &wstatus, 0 );
	return false;
    }
    // Covers the lock files of both stores' indexes and the data root itself, the folder into
    // which the exported files of these cases go.
    bool locksFree() const
    {
	return noneLocked( { survDir() + "/Seismics/.omf.lock",
			     survDir() + "/Surfaces/.omf.lock", root_ } );
    }
    // Continued, or ended by the signal (a stopped process gets it once
    // continued).
    static int endOf( pid_t pid, int sig=0 )
    {
	// The signal goes first: it is then already waiting when the process is continued, and takes
	// effect before the run carries on with its work. Without a signal the run just continues to
	// its normal end.
	if ( sig ) ::kill( pid, sig );
	::kill( pid, SIGCONT );
	int wstatus = 0;
	::waitpid( pid, &wstatus, 0 );
	// Any end by a signal gives 128, whichever signal it was. Callers only need to tell it from 0.
	return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128;
    }
};

TEST_P( ClaimedOutput, GoesToTheFirstRunOrWholeToTheLastReplacingOne )
{
    const ClaimRunCase& cc = GetParam();
    const Args over = { "--overwrite" };
    // What each run makes on its own
    const std::string absent = state( "RefA" );
    // Each run is made once undisturbed under a name of its own. These two results are the only
    // ones a contested output may have.
    for ( const auto& ref : { std::make_pair(cc.a_,"RefA"),
			      std::make_pair(cc.b_,"RefB") } )
    {
	const BatchRun run = batch( withName(ref.first,ref.second) );
	ASSERT_EQ( run.status_, 0 ) << run.out_;
    }
    ASSERT_NE( state("RefA"), absent ) << "the probe must see the output";
    ASSERT_NE( state("RefA"), state("RefB") ) << "the runs must differ";

    struct Scenario
    {
	const char*	name_;
	bool		afirst_;
	bool		replace_;	// both runs replace
	int		signal_;	// ends the first while it holds its claim
    };
    const Scenario scenarios[] = {
	{ "A first", true, false, 0 }, { "B first", false, false, 0 },
	{ "both replacing, A first", true, true, 0 },
	{ "both replacing, B first", false, true, 0 },
	{ "A killed", true, false, SIGKILL },
	{ "A stopped (a time-out)", true, false, SIGTERM } };
    const std::string firstout = root_ + "/first.out";
    // Each attempt gets a new output name, because a run that was too quick to be stopped has
    // finished its output, and the next attempt would be refused for that reason.
    int nrnum = 0;
    for ( const Scenario& sc : scenarios )
    {
	SCOPED_TRACE( sc.name_ );
	Args first = sc.afirst_ ? cc.a_ : cc.b_;
	Args second = sc.afirst_ ? cc.b_ : cc.a_;
	if ( sc.replace_ )
	    { first = with( first, over ); second = with( second, over ); }
	// A run too quick to be seen holding its claim is tried again.
	std::string nm;
	pid_t pid = -1;
	bool held = false;
	for ( int attempt=0; attempt<50 && !held; attempt++ )
	{
	    nm = "Out" + std::to_string( nrnum++ );
	    const int outfd = ::open( firstout.c_str(),
				      O_WRONLY|O_CREAT|O_TRUNC|O_CLOEXEC, 0600 );
	    held = startAndStop( withName(first,nm), nm, pid, outfd );
	    ::close( outfd );
	}
	ASSERT_TRUE( held ) << "the first run was never seen holding its claim";

	// Runs to its end while the first is standing still. If it waited for a lock of the first run,
	// this call would not come back.
	const BatchRun run2 = batch( withName(second,nm) );
	if ( sc.signal_ )
	{
	    // The second run came while the first held it: refused
	    EXPECT_NE( run2.status_, 0 ) << run2.out_;
	    // Its claim does not count now. It may have put its output in
	    // place (whole) before the signal took it: then that exists, and a
	    // stop that came as it ended may leave it ending well.
	    const int status1 = endOf( pid, sc.signal_ );
	    const std::string left = state( nm );
	    if ( status1 == 0 )
		EXPECT_NE( left, absent );
	    const BatchRun run3 = batch( withName(second,nm) );
	    // Nothing was put in place, so the dead run's claim must not block the name: the third run
	    // succeeds and the output is its result.
	    if ( left == absent )
	    {
		EXPECT_EQ( run3.status_, 0 ) << run3.out_;
		EXPECT_EQ( state(nm), state(sc.afirst_ ? "RefB" : "RefA") );
	    }
	    else
	    {
		EXPECT_EQ( left, state(sc.afirst_ ? "RefA" : "RefB") );
		EXPECT_NE( run3.status_, 0 ) << run3.out_;
		EXPECT_NE( run3.out_.find(cc.exists_), std::string::npos )
		    << run3.out_;
		// The output exists now, and that must be the reason given. Naming another run would mean
		// that the dead one's claim still counted.
		EXPECT_EQ( run3.out_.find("another run is making it"),
			   std::string::npos ) << run3.out_;
	    }
	}
	else
	{
	    // Continued without a signal, the first run has to end well, whether the second one was
	    // refused or replaced the output.
	    const int status1 = endOf( pid );
	    EXPECT_EQ( status1, 0 ) << fileText( firstout );
	    if ( sc.replace_ )
		EXPECT_EQ( run2.status_, 0 ) << run2.out_;
	    else
	    {
		EXPECT_EQ( run2.status_, 1 ) << run2.out_;
		EXPECT_NE( run2.out_.find(cc.exists_), std::string::npos )
		    << run2.out_;
	    }
	    // Refused: the first run's result. Both replacing: the one that
	    // wrote last (the first may have written before it was stopped),
	    // whole.
	    const std::string now = state( nm );
	    const std::string reffirst = state( sc.afirst_ ? "RefA" : "RefB" );
	    const std::string refsecond = state( sc.afirst_ ? "RefB" : "RefA" );
	    if ( sc.replace_ )
		EXPECT_TRUE( now == reffirst || now == refsecond ) << now;
	    else
		EXPECT_EQ( now, reffirst );
	}
	EXPECT_FALSE( claimHeld(nm) );
	EXPECT_EQ( nrPending(survDir()), 0 );
	std::vector<std::string> temps;
	findTemps( root_, temps );
	EXPECT_TRUE( temps.empty() ) << temps.front();
    }
    EXPECT_FALSE( hasClaimFile(root_,"") );
}

INSTANTIATE_TEST_SUITE_P( Outputs, ClaimedOutput, ::testing::Values(
    ClaimRunCase{ "Volume",
	{"attrib","DeltaCalc","-i","Seismic","-o","%N","--survey","%R",sSurv},
	{"attrib","DeltaCalc","-i","Intercept","-o","%N","--survey","%R",sSurv},
	{Probe::Info,"Seismic '%N':"}, nullptr, "exists" },
    ClaimRunCase{ "GriddedHorizon",
	{"grid","%R/a.par","--output","%N","--survey","%R",sSurv},
	{"grid","%R/b.par","--output","%N","--survey","%R",sSurv},
	{Probe::Info,"3D horizon '%N':"}, nullptr, "exists already" },
    ClaimRunCase{ "GeoPackage",
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/%N.gpkg"},
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/%N.gpkg",
	 "--layer","Z","--horizon","Horizon 1"},
	{Probe::Gpkg,"%R/%N.gpkg"}, "%R", "exists" },
    ClaimRunCase{ "GeoTiff",
	{"export","--dataroot","%R","--survey",sSurv,"--tif","%R/%N.tif"},
	{"export","--dataroot","%R","--survey",sSurv,"--tif","%R/%N.tif",
	 "--noattribs"},
	{Probe::FileBytes,"%R/%N.tif"}, "%R", "exists" } ),
    []( const ::testing::TestParamInfo<ClaimRunCase>& i )
    { return std::string( i.param.name_ ); } );


// The mistie run's outputs as one set: the ties, corrections and corrected
// ties, the dashboard page, the corrected data set and horizon.
namespace
{

const Args sMistieSet = { "mistie","--dataroot","%R","--survey",sSurv,
			  "--no3d","--out","%R/mis","--dashboard",
			  "%R/page.html" };

const std::vector<Probe>& mistieSetProbes()
{
    // The order matters: tests use the positions 0 and 2 for the tie files and 1 for the
    // corrections.
    static const std::vector<Probe> probes = {
	{Probe::FileBytes,"%R/mis/misties.mistie"},
	{Probe::FileBytes,"%R/mis/misties.miscor"},
	{Probe::FileBytes,"%R/mis/misties_corrected.mistie"},
	{Probe::FileBytes,"%R/page.html"},
	{Probe::Info,"Seismic 'Seismic 2D mistie corrected':"},
	{Probe::Info,"2D horizon '2D Horizon 1 mistie corrected':"} };
    return probes;
}

// A folder made read-only for the run: a read-only bind mount as root
// (who may write anywhere), else its mode.
struct ReadOnlyFolder
{
    // The caller must look at ok_ before relying on the protection, since mounting may not be
    // allowed even for root, as in some containers.
    ReadOnlyFolder( const std::string& dir )
	: dir_(dir)
    {
	if ( ::geteuid() == 0 )
	{
	    // The folder is first mounted onto itself and then remounted read-only, because Linux does
	    // not apply the read-only flag when a plain bind mount is made. The limit holds for this
	    // mount only, not for the file system below it.
	    mounted_ = ::mount(dir.c_str(),dir.c_str(),nullptr,MS_BIND,nullptr)
			== 0;
	    ok_ = mounted_ && ::mount(nullptr,dir.c_str(),nullptr,
			MS_REMOUNT|MS_BIND|MS_RDONLY,nullptr) == 0;
	}
	else
	    ok_ = ::chmod( dir.c_str(), 0555 ) == 0;
    }
    ~ReadOnlyFolder()
    {
	// Depends on the first mount and not on ok_, so the mount is also taken away when only the
	// remount failed. Detaching works even if something still uses the folder.
	if ( mounted_ )
	    ::umount2( dir_.c_str(), MNT_DETACH );
	else
	    ::chmod( dir_.c_str(), 0755 );
    }
    std::string	dir_;
    bool	mounted_ = false, ok_ = false;
};

struct MistieFailCase
{
    const char*	name_;
    Args	more_;		// added to the run of the new set
    const char*	msg_;		// in the output
    const char*	readonly_;	// a folder made read-only for the run
};

} // namespace


class MistieSetFailure : public Faults,
			 public ::testing::WithParamInterface<MistieFailCase>
{
protected:
    std::vector<std::string> setState( int& status ) const
    {
	const std::string listing = info( &status );
	std::vector<std::string> res;
	for ( const auto& pr : mistieSetProbes() )
	    res.push_back( probeState(pr,listing,root_) );
	return res;
    }
};

TEST_P( MistieSetFailure, KeepsTheEarlierSetWhole )
{
    const MistieFailCase& fc = GetParam();
    const BatchRun old = batch( with(sMistieSet,{"--ref","Line A"}) );
    ASSERT_EQ( old.status_, 0 ) << old.out_;
    int status = -1;
    const std::vector<std::string> before = setState( status );
    ASSERT_EQ( status, 0 );
    // Two missing outputs would compare equal later on, so the earlier set has to be complete to
    // begin with.
    for ( const auto& st : before )
	ASSERT_NE( st, "<absent>" );

    // Declared outside the block so that the result outlives the read-only folder. The block's end
    // makes the folder writable again before the checks and the repeated run.
    BatchRun run;
    {
	std::unique_ptr<ReadOnlyFolder> ro;
	if ( fc.readonly_ )
	    ro.reset( new ReadOnlyFolder(expand({fc.readonly_},root_)[0]) );
	if ( ro && !ro->ok_ )
	    GTEST_SKIP() << "cannot make " << fc.readonly_ << " read-only";
	// The case's own options come last, so that its --ref, --out or --dashboard takes the place of
	// the one given before.
	run = batch( with(with(sMistieSet,{"--ref","Line B","--overwrite"}),
			  fc.more_) );
    }
    EXPECT_NE( run.status_, 0 ) << run.out_;
    const std::string msg = expand( {fc.msg_}, root_ )[0];
    EXPECT_NE( run.out_.find(msg), std::string::npos ) << run.out_;
    EXPECT_EQ( setState(status), before );
    EXPECT_EQ( status, 0 );
    std::vector<std::string> temps;
    findTemps( root_, temps );
    EXPECT_TRUE( temps.empty() ) << temps.front();
    EXPECT_EQ( nrPending(survDir()), 0 );

    // The same run without the fault replaces the whole set
    if ( !fc.readonly_ )
	return;
    const BatchRun again = batch( with(sMistieSet,{"--ref","Line B",
						   "--overwrite"}) );
    ASSERT_EQ( again.status_, 0 ) << again.out_;
    const std::vector<std::string> after = setState( status );
    for ( size_t ip=0; ip<before.size(); ip++ )
	if ( ip != 0 && ip != 2 )	// the ties do not hang on the reference
	    EXPECT_NE( after[ip], before[ip] ) << mistieSetProbes()[ip].what_;
}

// The page cases compare files and not spellings: "%R/mis/../mis//misties.mistie" is the same file
// as "%R/mis/misties.mistie", and the message must name it in the plain form.
INSTANTIATE_TEST_SUITE_P( Faults, MistieSetFailure, ::testing::Values(
    MistieFailCase{ "OutFolderReadOnly", {}, "cannot write into the folder "
		    "'%R/mis'", "%R/mis" },
    MistieFailCase{ "SeismicFolderReadOnly", {}, "Seismics", "%S/Seismics" },
    MistieFailCase{ "HorizonFolderReadOnly", {}, "Surfaces", "%S/Surfaces" },
    MistieFailCase{ "OutFolderInAMissingFolder", {"--out","%R/none/mis"},
		    "the folder '%R/none' does not exist", nullptr },
    MistieFailCase{ "OutFolderIsAFile", {"--out","%R/page.html"},
		    "the output folder '%R/page.html' is not a folder", nullptr },
    MistieFailCase{ "PageIsTheCorrections",
		    {"--dashboard","%R/mis/misties.miscor"},
		    "would replace the output '%R/mis/misties.miscor'", nullptr },
    MistieFailCase{ "PageIsTheTiesSpelledOtherwise",
		    {"--dashboard","%R/mis/../mis//misties.mistie"},
		    "would replace the output '%R/mis/misties.mistie'", nullptr },
    MistieFailCase{ "PageInAMissingFolder", {"--dashboard","%R/no/p.html"},
		    "no folder '%R/no'", nullptr },
    MistieFailCase{ "PageIsAFolder", {"--dashboard","%R/mis"},
		    "is a folder", nullptr },
    MistieFailCase{ "ReferenceNotALine", {"--ref","Line Z"},
		    "the reference line 'Line Z' is not a line of 'Seismic 2D';"
		    " the lines are: 'Line A', 'Line B'", nullptr },
    MistieFailCase{ "SeismicNotThere", {"--seis","Seismic 3D"},
		    "no 2D seismic data set 'Seismic 3D' in the survey; it has:"
		    " 'Seismic 2D'", nullptr },
    MistieFailCase{ "HorizonNotThere", {"--horizon","Horizon 9"},
		    "no 2D horizon 'Horizon 9' in the survey; it has: '2D "
		    "Horizon 1'", nullptr } ),
    []( const ::testing::TestParamInfo<MistieFailCase>& i )
    { return std::string( i.param.name_ ); } );


// kill -9 at any moment: afterwards the set is the earlier one or the new
// one; a run killed while it puts the new set in place leaves that to the
// next run into the folder.
TEST_F( Faults, KilledMistieRunLeavesOneWholeSet )
{
    const Args oldrun = with( sMistieSet, {"--ref","Line A"} );
    const Args newrun = with( sMistieSet, {"--ref","Line B","--overwrite"} );
    auto state = [&]
    {
	int status = -1;
	const std::string listing = info( &status );
	EXPECT_EQ( status, 0 ) << listing;
	std::vector<std::string> res;
	for ( const auto& pr : mistieSetProbes() )
	    res.push_back( probeState(pr,listing,root_) );
	return res;
    };
    const BatchRun first = batch( oldrun );
    ASSERT_EQ( first.status_, 0 ) << first.out_;
    const std::vector<std::string> oldst = state();
    const auto t0 = std::chrono::steady_clock::now();
    const BatchRun full = batch( newrun );
    const double secs = std::chrono::duration<double>(
			std::chrono::steady_clock::now() - t0 ).count();
    ASSERT_EQ( full.status_, 0 ) << full.out_;
    const std::vector<std::string> newst = state();
    ASSERT_NE( oldst[1], newst[1] ) << "the new run must change the set";
    // Goes back to the old set, so that the first killed run has something to replace. The check
    // after it also shows that a repeated run gives the same bytes, on which all later comparisons
    // rest.
    const BatchRun back = batch( with(oldrun,{"--overwrite"}) );
    ASSERT_EQ( back.status_, 0 ) << back.out_;
    ASSERT_EQ( state(), oldst );

    std::mt19937 rng( 28 );
    // For a run of 2 s the kills come between 0.6 and 2.2 s, so some may come only after the run
    // has ended. That is allowed, as the set is then the new one.
    std::uniform_real_distribution<double> frac( 0.3, 1.1 );
    const int devnull = ::open( "/dev/null", O_WRONLY|O_CLOEXEC );
    int nrnew = 0, nrmidcommit = 0;
    // The run's commit journal. While it is there, the outputs may be a mix of the two sets, and
    // it holds what the next run needs to finish the job.
    const std::string journal = root_ + "/mis/.misties.commit";
    for ( int ik=0; ik<12; ik++ )
    {
	// Every other kill as soon as the run begins to put its set in place
	double delay = frac( rng ) * secs;
	const pid_t pid = spawnBatch( expand(newrun,root_), devnull );
	const auto start = std::chrono::steady_clock::now();
	if ( ik % 2 )
	{
	    delay = 0.;
	    // The time limit keeps this from waiting for ever when the journal came and went between
	    // two looks.
	    while ( !File::exists(journal.c_str())
		 && std::chrono::duration<double>(
			std::chrono::steady_clock::now()-start).count() < 2*secs )
		std::this_thread::sleep_for( std::chrono::microseconds(100) );
	}
	std::this_thread::sleep_for( std::chrono::microseconds(
						long(delay*1e6)) );
	::kill( pid, SIGKILL );
	int wstatus = 0;
	::waitpid( pid, &wstatus, 0 );
	std::vector<std::string> now = state();
	// Compares all outputs together, so one new file among old ones already counts as a mix.
	if ( now != oldst && now != newst )
	{
	    // Killed while putting the set in place: the next run into the
	    // folder completes it, even one that is refused.
	    nrmidcommit++;
	    EXPECT_TRUE( File::exists(journal.c_str()) )
		<< "kill " << ik << " after " << delay << " s: a mix of two "
		   "sets without a commit to complete";
	    // Has no --overwrite and must be refused, yet it has to complete the interrupted commit
	    // first. That the set is then the new one proves it, as this run would have made the old
	    // one.
	    const BatchRun next = batch( oldrun );
	    EXPECT_NE( next.status_, 0 ) << next.out_;
	    EXPECT_NE( next.out_.find("outputs of an earlier run exist"),
		       std::string::npos ) << next.out_;
	    now = state();
	    EXPECT_TRUE( now == newst ) << "kill " << ik << " after " << delay
		<< " s: the commit was not completed";
	}
	// Also true for a set that was only just completed. The old set is made again, so each kill
	// starts from the same state; otherwise a later run could not show that it changed anything.
	if ( now == newst )
	{
	    nrnew++;
	    const BatchRun redo = batch( with(oldrun,{"--overwrite"}) );
	    ASSERT_EQ( redo.status_, 0 ) << redo.out_;
	}
    }
    ::close( devnull );
    std::printf( "Of 12 killed runs %d had put the new set in place, %d were"
		 " putting it in place\n", nrnew, nrmidcommit );
    const BatchRun last = batch( newrun );
    ASSERT_EQ( last.status_, 0 ) << last.out_;
    EXPECT_EQ( state(), newst );
    std::vector<std::string> temps;
    findTemps( root_, temps );
    EXPECT_TRUE( temps.empty() ) << temps.front();
    EXPECT_EQ( nrPending(survDir()), 0 );
}


// Correction files given to the applier attribute through od_batch attrib:
// each bad entry refuses the run, naming the file and the entry, and no
// data set is made.
TEST_F( Faults, BadCorrectionFilesAreRefusedNamingFileAndEntry )
{
    const std::string listing = info();
    std::vector<std::string> lines;
    for ( size_t p=0; (p = listing.find("  2D line '",p)) != std::string::npos;
	  p++ )
    {
	// The text searched for is 11 characters long, so the name starts right behind its opening
	// quote and ends at the next one.
	const size_t b = p + 11;
	lines.push_back( listing.substr(b,listing.find('\'',b)-b) );
    }
    ASSERT_GE( lines.size(), 2u ) << listing;
    // Every line corrected by a little; the first line's row is the case's.
    auto fileWith = [&]( const std::string& first, bool secondline=true )
    {
	// A row is the line's name, then shift, phase and amplitude scalar separated by tabs. The text
	// for the first line may itself contain a line break and a further row, which is how two rows
	// for one line are made. Leaving out the second line gives a data set with one line not
	// covered.
	std::string txt = lines[0] + ": " + first + "\n";
	for ( size_t il=1; il<lines.size(); il++ )
	    if ( il != 1 || secondline )
		txt += lines[il] + ": 1.5\t3\t1.1\n";
	return txt + "#end\n";
    };
    const std::string l0 = "entry '" + lines[0] + "'";
    const struct { const char* name_; std::string text_; std::string why_; }
    cases[] = {
	{ "AmplitudeZero", fileWith("2\t0\t0"),
	  l0 + ": the amplitude scalar 0 is not above 0" },
	{ "AmplitudeNegative", fileWith("2\t0\t-1"),
	  l0 + ": the amplitude scalar -1 is not above 0" },
	{ "AmplitudeNaN", fileWith("2\t0\tnan"),
	  l0 + " is not three finite numbers" },
	{ "AmplitudeInfinite", fileWith("2\t0\tinf"),
	  l0 + " is not three finite numbers" },
	{ "PhaseNaN", fileWith("2\tnan\t1"), l0 + " is not three finite numbers" },
	{ "ShiftBeyondTheTrace", fileWith("2500\t0\t1"),
	  l0 + ": the Z shift 2500 is beyond the trace" },
	{ "TwoRowsForALine", fileWith("2\t0\t1\n" + lines[0] + ": 3\t0\t1"),
	  l0 + " is given twice with different values" },
	{ "LineWithoutEntry", fileWith("2\t0\t1",false),
	  "no mistie corrections for: " + lines[1] },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name_ );
	const std::string fnm = root_ + "/" + cs.name_ + ".miscor";
	std::ofstream( fnm, std::ios::binary ) << cs.text_;
	const BatchRun run = batch( {"attrib","MistieApplier",
		"mistie_database=" + fnm,"--2d","-i","Seismic 2D","-o",
		"Corrected","--survey","%R",sSurv} );
	EXPECT_NE( run.status_, 0 ) << run.out_;
	EXPECT_NE( run.out_.find(fnm), std::string::npos ) << run.out_;
	EXPECT_NE( run.out_.find(cs.why_), std::string::npos ) << run.out_;
	EXPECT_EQ( infoLine(info(),"Seismic 'Corrected':"), "<absent>" );
    }
    // The same file without the fault is applied
    const std::string good = root_ + "/good.miscor";
    std::ofstream( good, std::ios::binary ) << fileWith( "2\t0\t1" );
    // Differs from the refused files only in their faults, so it shows that it was these, and not
    // the command or the file's form, that had the runs refused.
    const BatchRun run = batch( {"attrib","MistieApplier",
	    "mistie_database=" + good,"--2d","-i","Seismic 2D","-o",
	    "Corrected","--survey","%R",sSurv} );
    EXPECT_EQ( run.status_, 0 ) << run.out_;
    EXPECT_NE( infoLine(info(),"Seismic 'Corrected':"), "<absent>" );
}


// Every command: a run that prints an error does not end with status 0.
// An index entry of an object the runs do not use is damaged: they still
// do their work, and tell of it.
TEST_F( Faults, RunsThatPrintAnErrorFail )
{
    const std::string omf = survDir() + "/Seismics/.omf";
    std::string txt = fileText( omf );
    const size_t p = txt.find( ".Name: Gradient\n" );
    ASSERT_NE( p, std::string::npos ) << txt;
    // Here the position is that of the line's first character, so the entry number runs from there
    // up to ".Name:".
    const size_t lstart = txt.rfind( '\n', p ) + 1;
    const std::string nr = txt.substr( lstart, p-lstart );
    const size_t idp = txt.find( "\n" + nr + ".ID: " );
    ASSERT_NE( idp, std::string::npos );
    // Goes in at the end of the ID's line: "4.ID: 7" becomes "4.ID: 7x", which is no longer a
    // plain number. The other entries keep their text.
    txt.insert( txt.find('\n',idp+1), "x" );
    std::ofstream( omf, std::ios::binary|std::ios::trunc ) << txt;
    const std::string why = "('Gradient') is damaged";
    ASSERT_TRUE( writeGridPar(root_,root_+"/g.par",140) );

    // Commands marked true must tell of the damaged entry. The others may pass over it, but if
    // they do print an error they are held to the same rule on the exit status.
    const struct { const char* name_; Args args_; bool tells_; } cases[] = {
	{ "attrib", {"attrib","DeltaCalc","-i","Seismic","-o","D","--survey",
		     "%R",sSurv}, true },
	{ "attrib 2D", {"attrib","DeltaCalc","--2d","-i","Seismic 2D","-o",
			"L","--survey","%R",sSurv}, true },
	{ "mistie", {"mistie","--dataroot","%R","--survey",sSurv,"--no3d",
		     "--out","%R/mis"}, true },
	{ "info", {"info","%R",sSurv}, true },
	{ "grid", {"grid","%R/g.par","--output","G","--survey","%R",sSurv},
	  false },
	{ "export", {"export","--dataroot","%R","--survey",sSurv,"--gpkg",
		     "%R/o.gpkg"}, false },
	{ "plugins", {"plugins"}, false },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name_ );
	const BatchRun run = batch( cs.args_ );
	const bool told = run.out_.find("Error:") != std::string::npos
		       || run.out_.find(why) != std::string::npos;
	if ( cs.tells_ )
	    EXPECT_TRUE( told ) << run.out_;
	// Works both ways: an error in the text needs a status other than 0, and a run without one
	// must end with 0.
	if ( told )
	    EXPECT_NE( run.status_, 0 ) << run.out_;
	else
	    EXPECT_EQ( run.status_, 0 ) << run.out_;
    }
}


// A second mistie run into a folder another run is filling is refused at
// once; when both replace, the last to finish leaves its whole set.
TEST_F( Faults, MistieFolderIsClaimedByTheFirstRun )
{
    auto locksFree = [this]
    {
	// The output folder is included, unlike in ClaimedOutput, because a mistie run fills a folder
	// of its own below the data root.
	return noneLocked( { survDir() + "/Seismics/.omf.lock",
		survDir() + "/Surfaces/.omf.lock", root_, root_ + "/mis" } );
    };
    const Args runa = with( sMistieSet, {"--ref","Line A"} );
    const Args runb = with( sMistieSet, {"--ref","Line B"} );
    auto state = [&]
    {
	const std::string listing = info();
	std::vector<std::string> res;
	for ( const auto& pr : mistieSetProbes() )
	    res.push_back( probeState(pr,listing,root_) );
	return res;
    };
    // Makes each set once undisturbed, both under the same names, so the second run has to replace
    // the first one's. The two recorded states are what the contested folder is measured against.
    ASSERT_EQ( batch(with(runb,{"--overwrite"})).status_, 0 );
    const std::vector<std::string> setb = state();
    ASSERT_EQ( batch(with(runa,{"--overwrite"})).status_, 0 );
    const std::vector<std::string> seta = state();
    ASSERT_NE( seta, setb );

    for ( const bool replace : { false, true } )
    {
	SCOPED_TRACE( replace ? "both replace" : "the second does not" );
	File::removeDir( (root_+"/mis").c_str() );
	File::remove( (root_+"/page.html").c_str() );
	// A new folder: run A holds it, stopped, while B comes.
	// The corrected objects exist: the first replaces them
	const Args first = with( runb, {"--overwrite"} );
	const Args second = replace ? with( runa, {"--overwrite"} ) : runa;
	const int devnull = ::open( "/dev/null", O_WRONLY|O_CLOEXEC );
	pid_t pid = -1;
	bool held = false;
	for ( int attempt=0; attempt<50 && !held; attempt++ )
	{
	    pid = spawnBatch( expand(first,root_), devnull );
	    int wstatus = 0;
	    while ( !hasClaimFile(root_,"mis") )
	    {
		if ( ::waitpid(pid,&wstatus,WNOHANG) == pid )
		    break;
		std::this_thread::sleep_for( std::chrono::microseconds(100) );
	    }
	    // Stopped outside every lock: the second run must not wait for it
	    for ( int istop=0; istop<1000 && !held; istop++ )
	    {
		::kill( pid, SIGSTOP );
		// Stopping only helps while the claim is there. A run that ended, or gave up its claim
		// before the stop took effect, is of no use and leads to another attempt.
		if ( ::waitpid(pid,&wstatus,WUNTRACED) != pid
		  || !WIFSTOPPED(wstatus) || !hasClaimFile(root_,"mis") )
		    break;
		held = locksFree();
		if ( !held )
		{
		    ::kill( pid, SIGCONT );
		    std::this_thread::sleep_for(
				std::chrono::microseconds(50) );
		}
	    }
	    // A finished attempt leaves a filled folder and a page. They are removed so that the next
	    // attempt again starts with a folder that does not exist.
	    if ( !held )
	    {
		::kill( pid, SIGCONT );
		::waitpid( pid, &wstatus, 0 );
		File::removeDir( (root_+"/mis").c_str() );
		File::remove( (root_+"/page.html").c_str() );
	    }
	}
	::close( devnull );
	ASSERT_TRUE( held ) << "the first run was never seen holding the folder";
	const BatchRun run2 = batch( second );
	::kill( pid, SIGCONT );
	int wstatus = 0;
	::waitpid( pid, &wstatus, 0 );
	EXPECT_TRUE( WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 );
	if ( replace )
	{
	    EXPECT_EQ( run2.status_, 0 ) << run2.out_;
	    const std::vector<std::string> now = state();
	    EXPECT_TRUE( now == seta || now == setb ) << "a mix of two sets";
	}
	else
	{
	    // The refusal must give both reasons, the existing outputs and the run that is still
	    // making them. The set left at the end is the first run's.
	    EXPECT_EQ( run2.status_, 1 ) << run2.out_;
	    EXPECT_NE( run2.out_.find("outputs of an earlier run exist"),
		       std::string::npos ) << run2.out_;
	    EXPECT_NE( run2.out_.find("another run is making it"),
		       std::string::npos ) << run2.out_;
	    EXPECT_EQ( state(), setb );
	}
	EXPECT_FALSE( hasClaimFile(root_,"") );
    }
}


namespace
{
// Every path below dir with its size (folders: -1), sorted.
void listTree( const std::string& dir, std::vector<std::string>& res )
{
    // Records names and sizes only, with -1 for a folder. A change that keeps a file's size does
    // not show here, so the test compares the content of its own file separately.
    BufferStringSet nms;
    File::listDir( dir.c_str(), nms );
    for ( const auto& nm : nms )
    {
	const std::string full = dir + "/" + nm.buf();
	const bool isdir = File::isDirectory( full.c_str() );
	res.push_back( full + " " + std::to_string(isdir ? -1
				: File::getFileSize(full.c_str())) );
	if ( isdir ) listTree( full, res );
    }
}

struct DemoCase
{
    const char*	name_;
    const char*	file_;		// made in the folder; null: the folder is
				// a file itself
    const char*	msg_;
};
}

class DemoFolder : public Faults,
		   public ::testing::WithParamInterface<DemoCase> {};

TEST_P( DemoFolder, ThatIsNotNewOrEmptyIsRefusedUntouched )
{
    const DemoCase& dc = GetParam();
    const std::string dir = root_ + "/demo";
    if ( dc.file_ )
    {
	ASSERT_TRUE( File::createDir(dir.c_str()) );
	const std::string fnm = dir + "/" + dc.file_;
	// A name ending in a slash asks for a folder in place of a file, as with "Demo_Survey/".
	if ( fnm.back() == '/' )
	    ASSERT_TRUE( File::createDir(fnm.c_str()) );
	else
	    std::ofstream( fnm ) << "mine";
    }
    else
	std::ofstream( dir ) << "mine";
    std::vector<std::string> before, after;
    listTree( root_, before );
    const std::string content = fileText( dc.file_ ? dir + "/" + dc.file_
						   : dir );
    const BatchRun run = batch( {"demo",dir} );
    EXPECT_EQ( run.status_, 1 ) << run.out_;
    EXPECT_NE( run.out_.find("'" + dir + "' " + dc.msg_), std::string::npos )
	<< run.out_;
    listTree( root_, after );
    EXPECT_EQ( after, before );
    EXPECT_EQ( fileText(dc.file_ ? dir + "/" + dc.file_ : dir), content );
}

INSTANTIATE_TEST_SUITE_P( Folders, DemoFolder, ::testing::Values(
    DemoCase{ "WithAFile", "notes.txt", "exists and is not empty" },
    DemoCase{ "WithAHiddenFile", ".keep", "exists and is not empty" },
    DemoCase{ "WithAFolder", "Demo_Survey/", "exists and is not empty" },
    DemoCase{ "IsAFile", nullptr, "exists and is not a folder" } ),
    []( const ::testing::TestParamInfo<DemoCase>& i )
    { return std::string( i.param.name_ ); } );


namespace
{
// One change to a survey's index: a line starting so replaced (or removed
// when 'by_' is empty; "%ID0" stands for the ID of entry 0), or the data
// file of the entry named removed.
struct IndexDamage
{
    const char*	name_;
    const char*	line_;
    const char*	by_;
    const char*	nodata_;	// its data file is removed
    const char*	msg_;		// null: no message about the index
    const char*	kept_;		// still listed
};

std::string indexValue( const std::string& txt, const std::string& key )
{
    const size_t p = txt.find( "\n" + key + ": " );
    if ( p == std::string::npos ) return std::string();
    // Skips the line break, the key and the ": " behind it. For "0.ID" these are 7 characters, so
    // the line "0.ID: 5" gives "5".
    const size_t vb = p + key.size() + 3;
    return txt.substr( vb, txt.find('\n',vb) - vb );
}
}

class DamagedIndex : public Faults,
		     public ::testing::WithParamInterface<IndexDamage> {};

TEST_P( DamagedIndex, IsToldNamingTheFileAndLineAndTheRestIsRead )
{
    const IndexDamage& id = GetParam();
    const std::string omf = survDir() + "/Seismics/.omf";
    std::string txt = fileText( omf );
    ASSERT_NE( txt.find("\nHeader checksum: "), std::string::npos )
	<< "an index is written with its checksum";
    int lnr = 0;
    if ( id.line_ )
    {
	const size_t p = txt.find( std::string("\n") + id.line_ );
	ASSERT_NE( p, std::string::npos ) << id.line_;
	// The line breaks up to and including the one before the match are as many as there are lines
	// before it. With two of them the damaged line is number 3, counted from 1 as in the message.
	lnr = int( std::count(txt.begin(),txt.begin()+long(p)+1,'\n') ) + 1;
	std::string by( id.by_ );
	// Gives another entry the ID that entry 0 has in this survey, so the duplicate does not depend
	// on how IDs are handed out.
	const size_t idp = by.find( "%ID0" );
	if ( idp != std::string::npos )
	    by.replace( idp, 4, indexValue(txt,"0.ID") );
	const size_t eol = txt.find( '\n', p+1 );
	// Removing takes the line break along, so no empty line is left in its place. Replacing keeps
	// it.
	if ( by.empty() )
	    txt.erase( p+1, eol-p );
	else
	    txt.replace( p+1, eol-p-1, by );
	std::ofstream( omf, std::ios::binary|std::ios::trunc ) << txt;
    }
    if ( id.nodata_ )
    {
	const size_t p = txt.find( std::string(".Name: ") + id.nodata_ + "\n" );
	ASSERT_NE( p, std::string::npos );
	const size_t lstart = txt.rfind( '\n', p );
	const std::string nr = txt.substr( lstart+1, p-lstart-1 );
	// The index itself stays untouched here, so its checksum still holds and the missing data is
	// the only thing to report.
	const std::string data = survDir() + "/Seismics/"
			       + indexValue( txt, nr + ".File" );
	ASSERT_TRUE( File::exists(data.c_str()) ) << data;
	if ( File::isDirectory(data.c_str()) )
	    ASSERT_TRUE( File::removeDir(data.c_str()) );
	else
	    ASSERT_TRUE( File::remove(data.c_str()) );
	// The entry's first line
	const size_t first = txt.find( "\n" + nr + "." );
	lnr = int( std::count(txt.begin(),txt.begin()+long(first)+1,'\n') )
	    + 1;
    }

    int status = -1;
    const std::string listing = info( &status );
    if ( id.msg_ )
    {
	EXPECT_NE( status, 0 ) << listing;
	const size_t p = listing.find( id.msg_ );
	ASSERT_NE( p, std::string::npos ) << listing;
	const size_t lstart = listing.rfind( '\n', p ) + 1;
	const std::string msg = listing.substr( lstart,
					listing.find('\n',p) - lstart );
	EXPECT_NE( msg.find(omf), std::string::npos ) << msg;
	// A checksum covers more than one line, so that message need not name one. Each other message
	// has to give the number worked out above.
	if ( lnr > 0 && std::string(id.msg_).find("checksum")
			== std::string::npos )
	    EXPECT_NE( msg.find("line " + std::to_string(lnr)),
		       std::string::npos ) << msg;
    }
    else
    {
	// An index without a checksum is still accepted, and in silence: the listing must not mention
	// the index file at all.
	EXPECT_EQ( status, 0 ) << listing;
	EXPECT_EQ( listing.find(omf), std::string::npos ) << listing;
    }
    EXPECT_NE( infoLine(listing,id.kept_), "<absent>" ) << listing;
}

INSTANTIATE_TEST_SUITE_P( Damages, DamagedIndex, ::testing::Values(
    IndexDamage{ "LineThatDoesNotParse", "1.Name:", "1.Name Intercept",
	nullptr, "does not parse (no key separator)", "Seismic 'Seismic':" },
    IndexDamage{ "DuplicateID", "1.ID:", "1.ID: %ID0", nullptr, "used twice",
	"Seismic 'Seismic':" },
    IndexDamage{ "IDOutOfRange", "1.ID:", "1.ID: 2147483647", nullptr,
	"out of range", "Seismic 'Seismic':" },
    IndexDamage{ "EntryNumberOutOfRange", "1.Translator:",
	"12345678901.Translator: CBVS", nullptr, "belongs to no entry",
	"Seismic 'Seismic':" },
    IndexDamage{ "MissingDataFile", nullptr, nullptr, "Intercept",
	"is missing", "Seismic 'Seismic':" },
    IndexDamage{ "EditedAfterItsChecksum", "0.Name:", "0.Name: Seismic edited",
	nullptr, "does not match its checksum", "Seismic 'Seismic edited':" },
    IndexDamage{ "OldWithoutChecksum", "Header checksum:", "", nullptr,
	nullptr, "Seismic 'Intercept':" } ),
    []( const ::testing::TestParamInfo<IndexDamage>& i )
    { return std::string( i.param.name_ ); } );


namespace
{
struct TempCase
{
    const char*	name_;
    const char*	dir_;		// where the leftovers are put
    Args	run_;		// writes into that folder
};
using testutil::deadPid;
}

class LeftTemps : public Faults,
		  public ::testing::WithParamInterface<TempCase> {};

TEST_P( LeftTemps, OfDeadWritersGoAtTheNextWriteThoseOfLiveOnesStay )
{
    // Puts leftovers of two writers into the folder, one of them no longer running, and lets a
    // command write there. Whether the writer named in the file name still lives must decide what
    // goes, not the age of the file or the name of the output.
    const TempCase& tc = GetParam();
    const std::string dir = expand( {tc.dir_}, root_ )[0];
    ASSERT_TRUE( File::createDir(dir.c_str()) );
    const int dead = deadPid();
    ASSERT_FALSE( File::isProcessAlive(dead) );
    // The test's own pid stands for a live writer, since this process is surely running while the
    // command does its work.
    const std::string live = std::to_string( ::getpid() );
    const std::string deadnm = std::to_string( dead );
    // The names belong to other outputs than the one the run makes, and cover a plain file, an
    // SQLite journal and a folder. All of them carry the writer's pid.
    const std::vector<std::string> gone = {
	dir + "/.other.dat." + deadnm + ".0.tmp",
	dir + "/.other.gpkg." + deadnm + ".1.tmp-journal",
	dir + "/.lines." + deadnm + ".2.tmp" };		// a folder
    const std::vector<std::string> kept = {
	dir + "/.other.dat." + live + ".0.tmp",
	dir + "/.lines." + live + ".2.tmp" };
    for ( const auto& fnm : { gone[0], gone[1], kept[0] } )
	std::ofstream( fnm ) << "partial";
    // These are folders with a file inside, so clearing them takes more than removing a single
    // name.
    for ( const auto& fnm : { gone[2], kept[1] } )
    {
	ASSERT_TRUE( File::createDir(fnm.c_str()) );
	std::ofstream( fnm + "/part" ) << "partial";
    }
    const BatchRun run = batch( tc.run_ );
    ASSERT_EQ( run.status_, 0 ) << run.out_;
    for ( const auto& fnm : gone )
	EXPECT_FALSE( File::exists(fnm.c_str()) ) << fnm;
    for ( const auto& fnm : kept )
	EXPECT_TRUE( File::exists(fnm.c_str()) ) << fnm;
    // The live writer's folder must keep its content too, not just its name.
    EXPECT_TRUE( File::exists((kept[1]+"/part").c_str()) );
}

INSTANTIATE_TEST_SUITE_P( Folders, LeftTemps, ::testing::Values(
    TempCase{ "DataStoreFolder", "%S/Seismics",
	{"attrib","DeltaCalc","-i","Seismic","-o","T","--survey","%R",sSurv} },
    TempCase{ "GeoPackageFolder", "%R/gis",
	{"export","--dataroot","%R","--survey",sSurv,"--gpkg","%R/gis/t.gpkg"} },
    TempCase{ "GeoTiffFolder", "%R/gis",
	{"export","--dataroot","%R","--survey",sSurv,"--tif","%R/gis/t.tif"} },
    TempCase{ "MistieFolder", "%R/mis",
	{"mistie","--dataroot","%R","--survey",sSurv,"--no3d","--out",
	 "%R/mis"} } ),
    []( const ::testing::TestParamInfo<TempCase>& i )
    { return std::string( i.param.name_ ); } );
