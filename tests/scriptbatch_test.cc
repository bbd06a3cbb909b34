// Scripts that misbehave, run by the real od_batch as a user would: each
// run ends within its time-outs with a non-zero status and a message naming
// the script and what happened to it; no process it started (grandchildren
// included, counted in /proc) is left, no output entry without data stays,
// and a script's standard error never grows its log beyond the cap.

#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "seistrc.h"
#include "seistrcwriter.h"
#include "surveyfixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Each test writes a small Python script into a temporary survey, lets a spawned od_batch run it,
// and checks the exit status, the printed text, the time taken and what is left behind. The
// fixture makes the survey and an input volume first, because od_batch opens them as a separate
// process. It also draws one random mark, which goes into the environment of each run, so that
// descendants can be found in /proc afterwards. Daemons that drop their environment escape that
// search, so the last test follows them by the pids they write to a file.
extern char** environ;

namespace
{

// Every script: the query answers, compute mode reads the info block.
const char* sPrelude = R"(import os, signal, struct, subprocess, sys, time
inp = sys.stdin.buffer
def answer():
    sys.stdout.write('{"Input":"in","Output":["out"]}')
    sys.stdout.flush()
    sys.exit(0)
def trace():
    hdr = inp.read(16)
    if len(hdr) < 16:
        sys.exit(0)
    n = struct.unpack('<4i', hdr)[0]
    return n, inp.read(4*nin*ntr*n)
if sys.argv[1] == '-g':
    QUERY
    answer()
ntr, nin, nout = struct.unpack('<5i5f', inp.read(40))[:3]
)";

// The query text replaces the word QUERY inside the '-g' branch, so it has to be a single
// statement at that indentation; "pass" leaves the plain answer. answer() exits, so the body
// appended at the end is reached in compute mode only, after ntr, nin and nout are set.
std::string makeScript( const char* query, const char* body )
{
    std::string txt( sPrelude );
    txt.replace( txt.find("QUERY"), 5, query );
    return txt.append( body );
}


// The processes that carry our mark in their environment: od_batch and
// everything it started, at any depth.
int countMarked( const std::string& mark )
{
    int nr = 0;
    DIR* dir = ::opendir( "/proc" );
    // With -1 the callers' comparison with 0 fails, so an unreadable /proc cannot pass for
    // "nothing left".
    if ( !dir )
	return -1;
    const std::string want = "ORV_SCRIPTBATCH_MARK=" + mark;
    while ( dirent* ent = ::readdir(dir) )
    {
	// Only the entries of processes start with a digit.
	if ( ent->d_name[0] < '0' || ent->d_name[0] > '9' )
	    continue;
	// A process that has gone, or whose environment may not be read, gives an empty text and is
	// not counted.
	std::ifstream env( std::string("/proc/") + ent->d_name + "/environ",
			   std::ios::binary );
	std::stringstream ss;
	ss << env.rdbuf();
	const std::string txt = ss.str();
	size_t pos = 0;
	while ( pos < txt.size() )
	{
	    const size_t end = txt.find( '\0', pos );
	    // /proc separates the entries by NUL. The whole entry is compared, so mark 12 does not
	    // match a process marked 123. For a last entry without NUL, end is npos and compare()
	    // stops at the end of the text.
	    if ( txt.compare(pos,end-pos,want) == 0 )
		{ nr++; break; }
	    if ( end == std::string::npos )
		break;
	    pos = end + 1;
	}
    }
    ::closedir( dir );
    return nr;
}


// Waits a moment for processes that are being ended to go
int leftOver( const std::string& mark )
{
    int nr = countMarked( mark );
    // At most 100 rounds of 20 ms, about 2 s; a count of 0 or the error value -1 ends the wait at
    // once.
    for ( int i=0; i<100 && nr > 0; i++ )
    {
	std::this_thread::sleep_for( std::chrono::milliseconds(20) );
	nr = countMarked( mark );
    }
    return nr;
}


// Adds up the sizes of the regular files, going down into subdirectories whose name does not start
// with a dot, which also keeps "." and ".." out of the recursion. lstat() keeps links from being
// followed, and a file that vanishes during the scan is skipped. A directory that cannot be opened
// counts as 0.
long long dirBytes( const std::string& dir )
{
    long long total = 0;
    DIR* d = ::opendir( dir.c_str() );
    if ( !d )
	return 0;
    while ( dirent* ent = ::readdir(d) )
    {
	struct stat st;
	const std::string path = dir + "/" + ent->d_name;
	if ( ::lstat(path.c_str(),&st) == 0 && S_ISREG(st.st_mode) )
	    total += st.st_size;
	else if ( ::lstat(path.c_str(),&st) == 0 && S_ISDIR(st.st_mode)
	       && ent->d_name[0] != '.' )
	    total += dirBytes( path );
    }
    ::closedir( d );
    return total;
}


struct BatchRun
{
    // Stays -1 if od_batch could not be spawned, which also differs from 0; the checks on out_
    // then fail, as it is empty.
    int		status_ = -1;	// the exit status, or 128 + signal
    std::string	out_;
    double	secs_ = 0;
    // The largest total seen by polling every 20 ms; a shorter peak can be missed.
    long long	maxtmpbytes_ = 0;
};


class ScriptBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
	root_ = File::makeTempDir( "scriptbatch" ).buf();
	ASSERT_FALSE( root_.empty() );
	tmpdir_ = root_ + "/tmp";
	ASSERT_EQ( ::mkdir(tmpdir_.c_str(),0700), 0 );
	SurveyInfo si;
	si.setName( "Script batch" );
	// Four inlines by four crosslines give the 16 traces that the good script's progress text is
	// checked for.
	si.setRanges( StepInterval<int>(1,4,1), StepInterval<int>(1,4,1),
		      StepInterval<float>(0,0.1f,0.004f) );
	si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.c_str(),"S",si,err) )
	    << err.buf();
	PtrMan<IOObj> ioobj = IOM().createEntry(
		SeisTrcTranslatorGroup::ioContext(), "Input" );
	ASSERT_TRUE( ioobj );
	SeisTrcWriter wrr( ioobj );
	const TrcKeyZSampling tkzs( si.sampling(false) );
	wrr.setSampling( tkzs );
	SeisTrc trc( tkzs.nrZ() );
	trc.info().sampling.start = 0;
	trc.info().sampling.step = 0.004f;
	for ( od_int64 it=0; it<tkzs.hsamp_.totalNr(); it++ )
	{
	    const BinID b = tkzs.hsamp_.atIndex( it );
	    trc.info().trckey = TrcKey( b );
	    // Each trace gets values of its own: inline 2, crossline 3, sample 5 becomes 23.05.
	    for ( int iz=0; iz<trc.size(); iz++ )
		trc.set( iz, float(b.inl()*10+b.crl()) + 0.01f*iz );
	    ASSERT_TRUE( wrr.put(trc) ) << wrr.errMsg().getFullString();
	}
	ASSERT_TRUE( wrr.close() ) << wrr.errMsg().getFullString();

	std::random_device rd;
	// One mark serves all runs of a test, so a process left by one case would also be counted in
	// the next.
	mark_ = std::to_string( rd() ) + std::to_string( ::getpid() );
    }

    void TearDown() override	{ File::removeDir( root_.c_str() ); }

    std::string script( const std::string& name, const std::string& text )
    {
	const std::string path = root_ + "/" + name;
	// The unnamed stream is closed at the end of this statement, so the script is complete on disk
	// before it is run. An existing script of that name is overwritten.
	std::ofstream( path ) << text;
	return path;
    }

    // od_batch attrib ScriptCalc on the script; stopafter > 0 sends
    // SIGTERM after that many seconds.
    BatchRun runBatch( const std::string& scriptpath, const char* outnm="Out",
		  double stopafter=0 )
    {
	BatchRun run;
	const std::string outfile = root_ + "/batch.out";
	std::vector<std::string> args = { std::string(ORV_BIN_DIR)+"/od_batch",
	    "attrib", "ScriptCalc", std::string("interpfile=")+ORV_PYTHON,
	    "exfile="+scriptpath, "-i", "Input", "-o", outnm, "--threads",
	    "2", "--survey", root_, "S" };
	// The 2 s limits are the ones quoted in the expected messages, "within 2 s". The mark is set
	// for the child only, so the test process does not count itself.
	std::vector<std::string> envs = { "ORV_SCRIPTBATCH_MARK="+mark_,
	    "ORV_SCRIPT_QUERY_TIMEOUT=2", "ORV_SCRIPT_TRACE_TIMEOUT=2",
	    "TMPDIR="+tmpdir_ };
	// The caller's own TMPDIR and ORV_SCRIPT_ settings are dropped, as they would otherwise stand
	// beside the ones above. The mark's name has no underscore after SCRIPT and so does not fall
	// under that prefix.
	for ( char** e=environ; *e; e++ )
	{
	    const std::string kv( *e );
	    if ( kv.rfind("TMPDIR=",0) != 0 && kv.rfind("ORV_SCRIPT_",0) != 0 )
		envs.push_back( kv );
	}
	// These arrays point into the strings of args and envs, which therefore must not change until
	// the spawn is done.
	std::vector<char*> argv, envp;
	for ( auto& a : args ) argv.push_back( a.data() );
	argv.push_back( nullptr );
	for ( auto& e : envs ) envp.push_back( e.data() );
	envp.push_back( nullptr );

	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init( &fa );
	// Output goes to a file and not to a pipe: a surviving grandchild that holds it open cannot
	// block this test. Descriptor 1 must be opened before it is duplicated onto 2.
	posix_spawn_file_actions_addopen( &fa, 1, outfile.c_str(),
					  O_WRONLY|O_CREAT|O_TRUNC, 0600 );
	posix_spawn_file_actions_adddup2( &fa, 1, 2 );
	const auto start = std::chrono::steady_clock::now();
	pid_t pid = -1;
	const int rc = posix_spawn( &pid, argv[0], &fa, nullptr, argv.data(),
				    envp.data() );
	posix_spawn_file_actions_destroy( &fa );
	if ( rc != 0 )
	    return run;

	bool stopped = false;
	int st = 0;
	for ( ;; )
	{
	    // Polling without blocking leaves room to measure the temporary files and to send signals
	    // while od_batch runs.
	    const pid_t res = ::waitpid( pid, &st, WNOHANG );
	    if ( res == pid )
		break;
	    run.maxtmpbytes_ = std::max( run.maxtmpbytes_, dirBytes(tmpdir_) );
	    const double secs = std::chrono::duration<double>(
		    std::chrono::steady_clock::now() - start ).count();
	    if ( stopafter > 0 && !stopped && secs >= stopafter )
		{ ::kill( pid, SIGTERM ); stopped = true; }
	    if ( secs > 60 )	// only a broken build gets here
		::kill( pid, SIGKILL );
	    std::this_thread::sleep_for( std::chrono::milliseconds(20) );
	}
	run.secs_ = std::chrono::duration<double>(
		    std::chrono::steady_clock::now() - start ).count();
	// Death by SIGTERM and an exit status of 143 both come out as 128+15.
	run.status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
	std::ifstream strm( outfile );
	std::stringstream ss;
	ss << strm.rdbuf();
	run.out_ = ss.str();
	// Under a sanitizer od_batch must not have reported anything
	EXPECT_EQ( run.out_.find("Sanitizer"), std::string::npos ) << run.out_;
	return run;
    }

    bool outputEntryExists( const char* outnm="Out" )
    {
	BufferString err;
	// The entry is made or removed by another process, so the survey is set anew before looking it
	// up.
	EXPECT_TRUE( IOM().setSurvey(root_.c_str(),"S",err) ) << err.buf();
	PtrMan<IOObj> out = IOM().getLocal( outnm,
				SeisTrcTranslatorGroup::sGroupName() );
	return bool( out );
    }

    std::string	root_;
    std::string	tmpdir_;
    std::string	mark_;
};

} // namespace


TEST_F( ScriptBatchTest, MisbehavingScriptsFailCleanly )
{
    // The query and body go to makeScript(); expect is the part of the message that tells what
    // happened. In the first case the sleeping grandchild inherits the script's standard output,
    // so end-of-file on it cannot be what tells that the script has ended.
    const struct { const char* name; const char* query; const char* body;
		   const char* expect; } cases[] = {
	{ "grandchild_keeps_stdout.py", "pass",
	  "trace()\nsubprocess.Popen(['sleep','1000'])\nsys.exit(0)\n",
	  "ended with exit status 0" },
	{ "grandchild_closed_stdout.py", "pass",
	  "trace()\nsubprocess.Popen(['sleep','1000'],stdin=subprocess.DEVNULL,"
	  "stdout=subprocess.DEVNULL)\nsys.exit(0)\n",
	  "ended with exit status 0" },
	{ "sleeps_computing.py", "pass",
	  "trace()\ntime.sleep(1000)\n", "did not finish answering within 2 s" },
	{ "sleeps_in_query.py", "time.sleep(1000)", "",
	  "did not answer within 2 s" },
	{ "kills_itself.py", "pass",
	  "trace()\nos.kill(os.getpid(), signal.SIGKILL)\n", "signal 9" },
	{ "exits_3.py", "pass", "trace()\nsys.exit(3)\n", "exit status 3" },
	{ "floods_stderr.py", "pass",
	  "trace()\nbuf = 'x'*65536\nwhile True:\n    sys.stderr.write(buf)\n",
	  "did not finish answering within 2 s" },
	{ "grandchild_then_sleeps.py", "pass",
	  "subprocess.Popen(['sleep','1000'])\ntrace()\ntime.sleep(1000)\n",
	  "did not finish answering within 2 s" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	const std::string path = script( cs.name,
					 makeScript(cs.query,cs.body) );
	const BatchRun run = runBatch( path );
	EXPECT_NE( run.status_, 0 ) << run.out_;
	// Well above the 2 s limits but far below the 1000 s sleeps, so waiting for a sleeper is
	// noticed.
	EXPECT_LT( run.secs_, 15. ) << run.out_;
	EXPECT_NE( run.out_.find(path), std::string::npos ) << run.out_;
	EXPECT_NE( run.out_.find(cs.expect), std::string::npos ) << run.out_;
	EXPECT_EQ( run.out_.find("100%"), std::string::npos ) << run.out_;
	EXPECT_EQ( leftOver(mark_), 0 );
	EXPECT_FALSE( outputEntryExists() );
	// Head and tail of a log, the rest of the temporary files small
	EXPECT_LT( run.maxtmpbytes_, 600*1024 ) << run.maxtmpbytes_;
	EXPECT_LT( run.out_.size(), 200u*1024u );
	// Counts bytes, so an empty file or directory would not be noticed here.
	EXPECT_EQ( dirBytes(tmpdir_), 0 );
    }
}


TEST_F( ScriptBatchTest, GoodScriptAndStopSignal )
{
    // data[:4*n] is the first n four-byte floats, one trace as long as the input's.
    const char* copy = "while True:\n    n, data = trace()\n"
		       "    time.sleep(DELAY)\n"
		       "    sys.stdout.buffer.write(data[:4*n])\n"
		       "    sys.stdout.flush()\n";
    std::string body( copy );
    body.replace( body.find("DELAY"), 5, "0" );
    const std::string good = script( "copy.py", makeScript("pass",
							    body.c_str()) );
    BatchRun run = runBatch( good );
    EXPECT_EQ( run.status_, 0 ) << run.out_;
    EXPECT_NE( run.out_.find("16 traces"), std::string::npos ) << run.out_;
    EXPECT_NE( run.out_.find("100% (16 of 16 traces)"), std::string::npos )
	<< run.out_;
    EXPECT_EQ( run.out_.find("Error"), std::string::npos ) << run.out_;
    EXPECT_EQ( leftOver(mark_), 0 );
    EXPECT_TRUE( outputEntryExists() );

    // Slow, with a grandchild: stopped half-way, nothing stays
    body = "subprocess.Popen(['sleep','1000'])\n";
    // DELAY is searched for in the text after the append; C++17 evaluates the append before the
    // arguments of replace().
    body.append( copy ).replace( body.find("DELAY"), 5, "0.5" );
    const std::string slow = script( "slow.py", makeScript("pass",
							    body.c_str()) );
    // Sixteen traces at 0.5 s are 8 s of sleeping, or 4 s shared by two processes, so 1.5 s falls
    // within the work. Each delay stays below the 2 s trace limit.
    run = runBatch( slow, "Stopped", 1.5 );
    EXPECT_EQ( run.status_, 128+SIGTERM ) << run.out_;
    EXPECT_EQ( run.out_.find("100%"), std::string::npos ) << run.out_;
    EXPECT_LT( run.secs_, 15. ) << run.out_;
    EXPECT_EQ( leftOver(mark_), 0 );
    EXPECT_FALSE( outputEntryExists("Stopped") );
    // The stopped run must leave the output of the earlier run alone.
    EXPECT_TRUE( outputEntryExists("Out") );
}


namespace
{

// Starts a daemon in a session of its own by a double fork, as a script
// may; the daemon's pid goes to the file once it runs. keepenv false: it
// also drops the environment, and with it every mark.
const char* sDetach = R"(def detach(pidfile, keepenv=True):
    r, w = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        if os.fork() == 0:
            os.close(r)
            fd = os.open(os.devnull, os.O_RDWR)
            for f in (0, 1, 2):
                os.dup2(fd, f)
            with open(pidfile, 'a') as f:
                f.write('%d\n' % os.getpid())
            os.close(w)
            os.execve('/bin/sleep', ['sleep', '1000'],
                      dict(os.environ) if keepenv else {})
        os._exit(0)
    os.close(w)
    os.waitpid(pid, 0)
    os.read(r, 1)
    os.close(r)
)";


bool isRunningSleep( pid_t pid )
{
    std::ifstream stat( "/proc/" + std::to_string(pid) + "/stat" );
    std::string line;
    if ( !stat || !std::getline(stat,line) )
	return false;
    // The line reads like "812 (sleep) S 1 ...". The name may itself hold a parenthesis, so the
    // last one is taken; the state is two places on, here at 12. Z and X are processes that have
    // already ended.
    const auto pos = line.rfind( ')' );
    if ( pos == std::string::npos || pos+2 >= line.size()
      || line[pos+2] == 'Z' || line[pos+2] == 'X' )
	return false;
    // Guards against a pid that was meanwhile given to another program.
    return line.find("(sleep)") != std::string::npos;
}


// The daemons that were started and still run, after a moment for those
// being ended
int daemonsLeft( const std::string& pidfile, int& nrstarted )
{
    // Without a pid file nothing was started and the result is 0 as well, so callers must also
    // check nrstarted.
    std::ifstream strm( pidfile );
    std::vector<pid_t> pids;
    for ( pid_t pid; strm >> pid; )
	pids.push_back( pid );
    nrstarted = int( pids.size() );
    int nr = 0;
    for ( int i=0; i<100; i++ )
    {
	nr = 0;
	for ( const pid_t pid : pids )
	    if ( isRunningSleep(pid) )
		nr++;
	if ( nr == 0 )
	    break;
	std::this_thread::sleep_for( std::chrono::milliseconds(20) );
    }
    return nr;
}

} // namespace


TEST_F( ScriptBatchTest, DetachedDescendantsDoNotOutliveTheRun )
{
    // Daemons append their pid here before closing their end of the pipe. detach() returns only
    // when all write ends are closed, so the pid is in the file before the script goes on.
    const std::string pidfile = root_ + "/daemons.pids";
    const std::string copy = "while True:\n    n, data = trace()\n"
			     "    time.sleep(DELAY)\n"
			     "    sys.stdout.buffer.write(data[:4*n])\n"
			     "    sys.stdout.flush()\n";
    const auto body = [&]( const char* pre, const char* delay )
    {
	std::string txt = std::string( pre ) + copy;
	txt.replace( txt.find("DELAY"), 5, delay );
	return txt;
    };
    const std::string pf = "'" + pidfile + "'";
    const std::string inquery = "detach(" + pf + ")";
    const std::string atstart = "detach(" + pf + ")\n";
    // This daemon carries no mark, so leftOver() cannot see it; only its pid gives it away.
    const std::string noenv = "detach(" + pf + ", False)\n";
    const std::string perproc = "if ntr > 0:\n    detach(" + pf + ")\n"
				"    detach(" + pf + ", False)\n";
    const std::string thenfail = "detach(" + pf + ")\ntrace()\nsys.exit(3)\n";

    // A status of 1 stands for any failure; other values must match exactly.
    const struct { const char* name; std::string query; std::string body;
		   double stopafter; int status; } cases[] = {
	{ "in the query", inquery, body("","0"), 0, 0 },
	{ "computing", "pass", body(atstart.c_str(),"0"), 0, 0 },
	{ "without the environment", "pass", body(noenv.c_str(),"0"), 0, 0 },
	{ "both, every process", "pass", body(perproc.c_str(),"0"), 0, 0 },
	{ "then failing", "pass", thenfail, 0, 1 },
	{ "stopped by SIGTERM", inquery, body(perproc.c_str(),"0.5"), 1.5,
	  128+SIGTERM },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	// Pids are appended, so those of the former case would otherwise satisfy the check that
	// daemons were started.
	std::remove( pidfile.c_str() );
	std::string txt = makeScript( cs.query.c_str(), cs.body.c_str() );
	// The function has to be defined above the '-g' branch, as the query may call it.
	txt.insert( txt.find("if sys.argv[1] == '-g'"), sDetach );
	const std::string path = script( "detaching.py", txt );
	const BatchRun run = runBatch( path, "Out", cs.stopafter );
	if ( cs.status == 1 )
	    EXPECT_NE( run.status_, 0 ) << run.out_;
	else
	    EXPECT_EQ( run.status_, cs.status ) << run.out_;
	int nrstarted = 0;
	EXPECT_EQ( daemonsLeft(pidfile,nrstarted), 0 );
	EXPECT_GT( nrstarted, 0 ) << run.out_;
	EXPECT_EQ( leftOver(mark_), 0 );
	if ( cs.status == 0 )
	    EXPECT_TRUE( outputEntryExists() );
	if ( outputEntryExists() )
	{
	    // The next case makes the output anew
	    BufferString err;
	    PtrMan<IOObj> out = IOM().getLocal( "Out",
				SeisTrcTranslatorGroup::sGroupName() );
	    if ( out )
		IOM().removeEntry( out->key() );
	}
    }
}
