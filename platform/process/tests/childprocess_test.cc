/*
 * Runs real shell and Python children through ChildProcess and checks exit codes, pipe traffic,
 * the error log, deadlines and what is left behind afterwards. A fixture gives each test a
 * temporary directory, where short scripts are written and then run by an interpreter. The helpers
 * above the tests look at the system from outside, through /proc and the descriptor table, so that
 * cleanup is not judged by the object's own word alone. Timing is bounded rather than exact: polls
 * have a limit, and elapsed time is compared with wide margins. The tests rely on Linux's /proc
 * and on /bin/sh.
 */
#include "childprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Must expand to a string naming a Python 3 interpreter. It is passed as argv[0], so a name
// without '/' is looked up on PATH.
const char* sPython = ORV_PYTHON;

// The result is too high by a constant: "." and ".." are counted, and so is the descriptor
// opendir() itself holds. Only compare two results with each other; equal counts before and after
// mean that no descriptor was added on balance.
int countOpenFds()
{
    int nr = 0;
    DIR* dir = ::opendir( "/proc/self/fd" );
    if ( !dir )
	return -1;
    while ( ::readdir(dir) )
	nr++;
    ::closedir( dir );
    return nr;
}


// Polls until the child ended; the bound only keeps a broken child from
// hanging the test run.
int waitForExit( ChildProcess& cp )
{
    // 3000 rounds of 10 ms give about 30 seconds. StillActive (259) cannot be mistaken for a real
    // result, as exit statuses end at 255 and a killed child gives 128 + signal; a child that
    // never ends therefore fails the caller's comparison.
    for ( int i=0; i<3000; i++ )
    {
	const int code = cp.exitCodeNoWait();
	if ( code != ChildProcess::StillActive )
	    return code;
	std::this_thread::sleep_for( std::chrono::milliseconds(10) );
    }
    return ChildProcess::StillActive;
}


// Works for processes that are not children of this one, where waitpid() cannot be used. It polls
// for about 20 seconds (2000 times 10 ms), because a killed process may take a moment to
// disappear.
bool processGone( pid_t pid )
{
    for ( int i=0; i<2000; i++ )
    {
	std::ifstream strm( "/proc/" + std::to_string(pid) + "/stat" );
	if ( !strm )
	    return true;
	std::string line;
	std::getline( strm, line );
	// The line reads "pid (name) state ...", and the name may itself hold blanks and parentheses,
	// so the last ')' is the one to look for. In "42 (a) b) Z 1" it is the one after b, and two
	// characters further stands the state, Z.
	const auto pos = line.rfind( ')' );
	// A zombie no longer runs; its reaper may not be a real init
	if ( pos != std::string::npos && pos+2 < line.size()
	  && (line[pos+2] == 'Z' || line[pos+2] == 'X') )
	    return true;
	std::this_thread::sleep_for( std::chrono::milliseconds(10) );
    }
    return false;
}


// Reads byte by byte so that nothing after the newline is consumed; a later read still finds it.
// The newline is dropped. When a read fails, what came so far is returned, so callers that expect
// a pid check that atoi() gave more than 0. There is no deadline.
std::string readLine( ChildProcess& cp )
{
    std::string line;
    char ch;
    while ( cp.readExact(&ch,1) && ch != '\n' )
	line += ch;
    return line;
}


class ChildProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
	// mkdtemp() replaces the XXXXXX in place, hence the writable string, which holds the final
	// name afterwards. A failure here is fatal, so the test body does not run without its
	// directory.
	std::string templ = ( fs::temp_directory_path() /
			      "orvproc-XXXXXX" ).string();
	ASSERT_NE( ::mkdtemp(templ.data()), nullptr );
	dir_ = templ;
    }

    void TearDown() override
    {
	// With an error code remove_all() reports failure instead of throwing, so a cleanup problem
	// does not fail a test.
	std::error_code ec;
	fs::remove_all( dir_, ec );
    }

    // The temporary stream is closed at the end of its statement, so the text is in the file
    // before the path is handed to a child. The file gets no execute permission: scripts must be
    // run as an argument of an interpreter, and FailedStartsAreClear uses this to provoke EACCES.
    std::string script( const std::string& name, const std::string& text )
    {
	const fs::path path = dir_ / name;
	std::ofstream( path ) << text;
	return path.string();
    }

    std::string path( const std::string& name ) const
    { return (dir_ / name).string(); }

    fs::path dir_;
};

} // namespace


TEST_F( ChildProcessTest, ExitCodesAndStillActive )
{
    // $$ is the shell's own pid, so the last two cases die by a signal and are reported as 128+15
    // = 143 and 128+9 = 137.
    const struct { const char* body; int code; } cases[] = {
	{ "exit 0", 0 },
	{ "exit 3", 3 },
	{ "exit 255", 255 },
	{ "kill -TERM $$", 128+SIGTERM },
	{ "kill -KILL $$", 128+SIGKILL },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.body );
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start({"/bin/sh",script("c.sh",cs.body)},"",err) )
	    << err;
	EXPECT_EQ( waitForExit(cp), cs.code );
	EXPECT_FALSE( cp.running() );
	// The child ended by itself, so its own code comes back and not StillActive, which is kept for
	// a child that had to be ended.
	EXPECT_EQ( cp.terminateAndWait(), cs.code );
    }

    ChildProcess cp;
    std::string err;
    // The shell blocks in read until a line arrives, so the StillActive check below does not race
    // with the exit. Writing "go\n" releases it.
    ASSERT_TRUE( cp.start({"/bin/sh",script("w.sh","read x; exit 7")},"",
			  err) ) << err;
    EXPECT_EQ( cp.exitCodeNoWait(), ChildProcess::StillActive );
    EXPECT_TRUE( cp.running() );
    ASSERT_TRUE( cp.writeAll("go\n",3) );
    EXPECT_EQ( waitForExit(cp), 7 );
    EXPECT_FALSE( cp.running() );
}


TEST_F( ChildProcessTest, OutputEndsBeforeTheExit )
{
    // The end of the output is no proof of the exit: wait for it
    ChildProcess cp;
    std::string err;
    // "exec >&-" closes the shell's own stdout while read keeps it alive, so the end of output and
    // the exit are two separate events under the test's control.
    ASSERT_TRUE( cp.start({"/bin/sh",script("late.sh",
			  "echo answer\nexec >&-\nread x\nexit 9")},"",err) )
	<< err;
    std::string out;
    ASSERT_TRUE( cp.readToEnd(out,100,60000) ) << cp.errMsg();
    EXPECT_EQ( out, "answer\n" );
    EXPECT_EQ( cp.waitForExit(0), ChildProcess::StillActive );
    EXPECT_EQ( cp.waitForExit(50), ChildProcess::StillActive );
    // End of file makes read return, and the script goes on to exit 9. The second wait has no
    // limit and must still return at once, from the status already collected.
    cp.closeInput();
    EXPECT_EQ( cp.waitForExit(60000), 9 );
    EXPECT_EQ( cp.waitForExit(-1), 9 );
}


TEST_F( ChildProcessTest, BinaryBlocksBothWays )
{
    // Answers each length-prefixed block with its bytes reversed and
    // xor-ed, so that any lost, reordered or translated byte shows.
    const std::string echo = script( "echo.py",
	"import sys, struct\n"
	"inp, out = sys.stdin.buffer, sys.stdout.buffer\n"
	"while True:\n"
	"    hdr = inp.read(4)\n"
	"    if len(hdr) < 4: sys.exit(0)\n"
	"    (n,) = struct.unpack('<i', hdr)\n"
	"    data = inp.read(n)\n"
	"    out.write(bytes(b ^ 0x5A for b in reversed(data)))\n"
	"    out.flush()\n" );

    ChildProcess cp;
    std::string err;
    ASSERT_TRUE( cp.start({sPython,echo},path("echo.log"),err) ) << err;

    // The sizes run from one byte to 1 MiB; the last two exceed the usual 64 KiB pipe buffer, so
    // they cannot pass in a single transfer. The script reads a whole block before it answers,
    // which is why writing everything first and reading afterwards does not deadlock.
    for ( const int32_t size : { 1, 256, 4096, 70000, 1<<20 } )
    {
	SCOPED_TRACE( size );
	std::string block( size_t(size), '\0' );
	// The idx/256 term makes neighbouring 256-byte stretches differ, so that swapping them would
	// show: index 0 gives 3, index 256 gives 1792+1+3 = 1796, which is 4 after masking.
	for ( int32_t idx=0; idx<size; idx++ )
	    block[idx] = char( (idx*7 + idx/256 + 3) & 0xff );
	ASSERT_TRUE( cp.writeAll(&size,sizeof(size)) );
	ASSERT_TRUE( cp.writeAll(block.data(),block.size()) );

	std::string answer( block.size(), '\0' );
	ASSERT_TRUE( cp.readExact(answer.data(),answer.size()) )
	    << cp.errMsg();
	// For size 256 the first answer byte comes from block[255], which is 0xFC, and must be 0xFC ^
	// 0x5A = 0xA6. The casts are needed because char may be signed, while the xor yields an int.
	for ( int32_t idx=0; idx<size; idx++ )
	    ASSERT_EQ( (unsigned char)answer[idx],
		       (unsigned char)(block[size-1-idx] ^ 0x5A) ) << idx;
    }

    // The script's next header read gets fewer than 4 bytes and it exits with 0. The empty log
    // then shows that Python reported no error.
    cp.closeInput();
    EXPECT_EQ( waitForExit(cp), 0 );
    EXPECT_EQ( fs::file_size(path("echo.log")), 0u );
}


TEST_F( ChildProcessTest, StderrGoesToPrivateLog )
{
    const std::string sh = script( "e.sh", "echo oops >&2" );
    // The block below destroys the child object before the log is read, so the log has been
    // completed by then.
    const std::string log = path( "err.log" );
    {
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start({"/bin/sh",sh},log,err) ) << err;
	EXPECT_EQ( waitForExit(cp), 0 );
    }
    std::ifstream strm( log );
    std::stringstream content;
    content << strm.rdbuf();
    EXPECT_EQ( content.str(), "oops\n" );
    struct stat st;
    ASSERT_EQ( ::stat(log.c_str(),&st), 0 );
    // 0077 selects the permission bits of group and others; mode 0600 leaves none of them set.
    EXPECT_EQ( st.st_mode & 0077, 0u );

    // An existing file or a planted link is never written through
    const std::string target = script( "victim.txt", "keep" );
    fs::create_symlink( target, path("link.log") );
    // Both names are taken, one by the log of the first run and one by a symbolic link. Exclusive
    // creation fails for either, since it does not follow a link in the last path component.
    for ( const std::string& taken : { log, path("link.log") } )
    {
	SCOPED_TRACE( taken );
	ChildProcess cp;
	std::string err;
	EXPECT_FALSE( cp.start({"/bin/sh",sh},taken,err) );
	EXPECT_EQ( err, "ProcInst::start - unable to open error log file "
			+ taken );
	EXPECT_EQ( cp.errMsg(), err );
    }
    std::ifstream vstrm( target );
    std::string victim;
    vstrm >> victim;
    EXPECT_EQ( victim, "keep" );
}


TEST_F( ChildProcessTest, NothingLeftAfterOwnerIsGone )
{
    // Each child starts a grandchild in its group and waits
    const std::string sh = script( "tree.sh",
				   "sleep 1000 &\necho $!\nwait\n" );
    // Taken before any child exists and compared once the vector is gone, so the pipe ends and log
    // descriptors of three children must have been closed by the destructors. The objects are held
    // by pointer because ChildProcess cannot be copied.
    const int fdsbefore = countOpenFds();
    std::vector<pid_t> pids, grandpids;
    {
	std::vector<std::unique_ptr<ChildProcess>> children;
	for ( int idx=0; idx<3; idx++ )
	{
	    children.emplace_back( new ChildProcess );
	    std::string err;
	    ASSERT_TRUE( children.back()->start({"/bin/sh",sh},
			path("tree"+std::to_string(idx)+".log"),err) ) << err;
	    pids.push_back( children.back()->pid() );
	    // The shell prints $!, the pid of its background sleep, and then waits, so both
	    // generations are alive when the owners are destroyed.
	    grandpids.push_back( std::atoi(readLine(*children.back()).c_str()) );
	    ASSERT_GT( grandpids.back(), 0 );
	}
	EXPECT_GT( countOpenFds(), fdsbefore );
    }

    EXPECT_EQ( countOpenFds(), fdsbefore );
    for ( const pid_t pid : pids )
    {
	int st;
	// ECHILD means the child was already reaped, and ESRCH that its pid no longer exists; an
	// unreaped zombie would still answer kill(pid,0) with success.
	EXPECT_EQ( ::waitpid(pid,&st,WNOHANG), -1 );
	EXPECT_EQ( errno, ECHILD );
	EXPECT_EQ( ::kill(pid,0), -1 );
	EXPECT_EQ( errno, ESRCH );
    }
    for ( const pid_t pid : grandpids )
	EXPECT_TRUE( processGone(pid) ) << pid;
}


TEST_F( ChildProcessTest, ChildDyingMidExchange )
{
    // A SIGPIPE must not be able to end this test silently
    struct sigaction dfl = {}, old = {};
    // The default action of SIGPIPE kills the process, so with it in place a write that raised the
    // signal could not go unnoticed. The previous action is restored at the end.
    dfl.sa_handler = SIG_DFL;
    ::sigaction( SIGPIPE, &dfl, &old );

    const struct { const char* name; const char* body; int code; } cases[] = {
	{ "killed.py", "import os, signal, sys\n"
		       "sys.stdin.buffer.read(16)\n"
		       "os.kill(os.getpid(), signal.SIGKILL)\n", 128+SIGKILL },
	{ "exited.py", "import sys\n"
		       "sys.stdin.buffer.read(16)\n"
		       "sys.exit(4)\n", 4 },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start({sPython,script(cs.name,cs.body)},"",err) )
	    << err;
	const char hdr[16] = {};
	EXPECT_TRUE( cp.writeAll(hdr,sizeof(hdr)) );
	// The child takes 16 bytes and goes away. 4 MiB cannot fit into the pipe, so this write has to
	// notice the death, while a small one might be buffered and seem to succeed.
	const std::string big( 4u<<20, 'x' );	// far above a pipe buffer
	EXPECT_FALSE( cp.writeAll(big.data(),big.size()) );
	EXPECT_FALSE( cp.errMsg().empty() );
	EXPECT_FALSE( cp.writeAll(big.data(),16) );
	char back[4];
	EXPECT_FALSE( cp.readExact(back,sizeof(back)) );

	// A SIGPIPE that was blocked during the write but left pending would strike once unblocked, so
	// none may be waiting here.
	sigset_t pending;
	sigemptyset( &pending );
	sigpending( &pending );
	EXPECT_EQ( sigismember(&pending,SIGPIPE), 0 );
	EXPECT_EQ( waitForExit(cp), cs.code );
    }

    // An answer one byte short ends the read instead of blocking it
    ChildProcess cp;
    std::string err;
    ASSERT_TRUE( cp.start({sPython,script("short.py",
	"import sys\n"
	"sys.stdin.buffer.read(8)\n"
	"sys.stdout.buffer.write(b'abc')\n"
	"sys.stdout.flush()\n")},"",err) ) << err;
    ASSERT_TRUE( cp.writeAll("12345678",8) );
    char back[4];
    EXPECT_FALSE( cp.readExact(back,sizeof(back)) );
    EXPECT_EQ( cp.errMsg(), "ChildProcess::readExact - the program ended "
			    "(exit status 0) after 3 of 4 bytes" );
    EXPECT_EQ( waitForExit(cp), 0 );

    ::sigaction( SIGPIPE, &old, nullptr );
}


TEST_F( ChildProcessTest, PipesCloseBeforeTheExitIsSeen )
{
    // A dying process's pipes close a moment before its exit shows; the
    // moment is stretched here, so the failure must wait for the exit to
    // name it, and must not wait for a child that lives on.
    const struct { const char* name; const char* body; bool write;
		   // With "exec" the shell changes its own descriptors and sleep inherits them closed, so
		   // the pipe really closes 0.3 seconds before exit 3. The last script lives on, and its
		   // message must speak of ended output, not of an ended program.
		   const char* msg; bool ended; } cases[] = {
	{ "out_closed.sh", "exec >&-\nsleep 0.3\nexit 3", false,
	  "ChildProcess::readExact - the program ended (exit status 3) after "
	  "0 of 4 bytes", true },
	{ "in_closed.sh", "exec <&-\nsleep 0.3\nexit 3", true,
	  "ChildProcess::writeAll - the program ended (exit status 3)", true },
	{ "out_closed_lives.sh", "exec >&-\nsleep 1000", false,
	  "ChildProcess::readExact - output ended after 0 of 4 bytes", false },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start({"/bin/sh",script(cs.name,cs.body)},"",err) )
	    << err;
	const auto start = std::chrono::steady_clock::now();
	if ( cs.write )
	{
	    const std::string big( 4u<<20, 'x' );
	    EXPECT_FALSE( cp.writeAll(big.data(),big.size(),60000) );
	}
	else
	{
	    char back[4];
	    EXPECT_FALSE( cp.readExact(back,sizeof(back),60000) );
	}
	const double secs = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start ).count();
	EXPECT_EQ( cp.errMsg(), cs.msg );
	EXPECT_EQ( cp.hasEnded(), cs.ended );
	EXPECT_FALSE( cp.timedOut() );
	// The calls have a 60 second deadline, so finishing below 30 shows that something else ended
	// the wait. The child that lives on must have been given at least one second to be seen gone.
	EXPECT_LT( secs, 30. );
	if ( cs.ended )
	    EXPECT_EQ( cp.exitText(), "exit status 3" );
	else
	    EXPECT_GE( secs, 1. );	// given its moment, not the deadline
    }
}


TEST_F( ChildProcessTest, HangingChildEndsAtTerminate )
{
    // Neither program reads its stdin, so closing it does not end them. The first dies by SIGTERM
    // (143); the second ignores that signal and is killed after the grace period (137).
    const struct { const char* name; std::vector<std::string> argv;
		   int code; } cases[] = {
	{ "sleeps", { sPython, "-c", "import time\ntime.sleep(1000)" },
	  128+SIGTERM },
	{ "ignores SIGTERM", { "/bin/sh", "-c",
		"trap '' TERM; echo ready; while :; do sleep 1; done" },
	  128+SIGKILL },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start(cs.argv,"",err) ) << err;
	if ( cs.argv.front() == "/bin/sh" )
	{
	    // Without this wait SIGTERM could arrive before the trap is set, and the shell would end
	    // with 143 instead of 137.
	    ASSERT_EQ( readLine(cp), "ready" );	// the trap is in place
	}

	std::string out;
	EXPECT_FALSE( cp.readToEnd(out,1024,100) );
	EXPECT_EQ( cp.errMsg(),
		   "ChildProcess::readToEnd - no end of output within 100 ms" );

	const pid_t pid = cp.pid();
	// StillActive tells that the child had to be ended; how it died is asked for separately
	// afterwards. A repeated call finds it already ended and returns the code itself.
	EXPECT_EQ( cp.terminateAndWait(100), ChildProcess::StillActive );
	EXPECT_FALSE( cp.running() );
	EXPECT_EQ( cp.exitCodeNoWait(), cs.code );
	int st;
	EXPECT_EQ( ::waitpid(pid,&st,WNOHANG), -1 );
	// Ending twice has no further effect
	EXPECT_EQ( cp.terminateAndWait(100), cs.code );
    }
}


TEST_F( ChildProcessTest, FailedStartsAreClear )
{
    const std::string noexec = script( "plain.txt", "not a program" );
    const int fdsbefore = countOpenFds();
    // The cases are an absolute path, a bare name searched on PATH, and a file that exists but may
    // not be executed.
    const struct { std::string prog; int err; } cases[] = {
	{ "/nonexistent/dir/python9", ENOENT },
	{ "orv-no-such-program-7d1f", ENOENT },
	{ noexec, EACCES },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.prog );
	// The same log name serves all three cases. Since the log is created exclusively, a file left
	// by one failed start would change the next case's error.
	const std::string log = path( "fail.log" );
	ChildProcess cp;
	std::string err;
	EXPECT_FALSE( cp.start({cs.prog,"x.py","-g"},log,err) );
	EXPECT_EQ( err, "ProcInst::start - CreateProcess failed ("
			+ std::system_category().message(cs.err) + ": "
			+ cs.prog + ")" );
	EXPECT_FALSE( fs::exists(log) );
	EXPECT_FALSE( cp.running() );
	EXPECT_EQ( cp.exitCodeNoWait(), 0 );
	EXPECT_EQ( cp.terminateAndWait(), 0 );
	EXPECT_FALSE( cp.writeAll("x",1) );
	EXPECT_EQ( cp.errMsg(), "ChildProcess::writeAll - no stdin" );
	char ch;
	EXPECT_FALSE( cp.readExact(&ch,1) );
	std::string out;
	EXPECT_FALSE( cp.readToEnd(out,10,10) );
    }
    EXPECT_EQ( countOpenFds(), fdsbefore );

    // The explicit length 3 keeps the NUL inside the string. The system takes arguments as
    // NUL-terminated strings, so "a\0b" would reach the program as "a"; start() refuses it
    // instead.
    const struct { std::vector<std::string> argv; const char* msg; } bad[] = {
	{ {}, "ProcInst::start - no program to run" },
	{ { "" }, "ProcInst::start - no program to run" },
	{ { "/bin/echo", std::string("a\0b",3) },
	  "ProcInst::start - an argument holds a NUL byte" },
    };
    for ( const auto& cs : bad )
    {
	ChildProcess cp;
	std::string err;
	EXPECT_FALSE( cp.start(cs.argv,"",err) );
	EXPECT_EQ( err, cs.msg );
    }
}


TEST_F( ChildProcessTest, OneChildPerObject )
{
    // A second start() is refused while the first child runs and leaves that child's pid
    // untouched. Once the exit has been collected the object can be used again, without a call to
    // terminateAndWait().
    ChildProcess cp;
    std::string err;
    ASSERT_TRUE( cp.start({"/bin/sh","-c","read x; exit 0"},"",err) ) << err;
    const pid_t first = cp.pid();
    EXPECT_FALSE( cp.start({"/bin/sh","-c","exit 0"},"",err) );
    EXPECT_EQ( err, "ProcInst::start - already in use" );
    EXPECT_EQ( cp.pid(), first );

    cp.closeInput();
    EXPECT_EQ( waitForExit(cp), 0 );
    ASSERT_TRUE( cp.start({"/bin/sh","-c","exit 5"},"",err) ) << err;
    EXPECT_EQ( waitForExit(cp), 5 );
}


TEST_F( ChildProcessTest, OutputCap )
{
    const std::string py = script( "many.py",
	"import sys\nsys.stdout.write('y' * int(sys.argv[1]))\n" );
    // The cap is inclusive: 10000 bytes pass a cap of 10000 and 10001 do not. 100000 bytes also
    // exceed the usual pipe buffer, so that child can still be blocked in its write when the read
    // gives up.
    const struct { int written; size_t cap; bool ok; } cases[] = {
	{ 10000, 10000, true },
	{ 10001, 10000, false },
	{ 100000, 10000, false },
	{ 0, 10, true },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.written );
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start({sPython,py,std::to_string(cs.written)},"",
			      err) ) << err;
	cp.closeInput();
	std::string out;
	EXPECT_EQ( cp.readToEnd(out,cs.cap,60000), cs.ok ) << cp.errMsg();
	if ( cs.ok )
	{
	    EXPECT_EQ( out, std::string(size_t(cs.written),'y') );
	}
	else
	{
	    EXPECT_EQ( cp.errMsg(), "ChildProcess::readToEnd - output exceeds "
				    + std::to_string(cs.cap) + " bytes" );
	}
	cp.terminateAndWait();
    }
}


TEST_F( ChildProcessTest, ConcurrentStartsKeepPipesApart )
{
    // A child reports every descriptor it holds beyond 0..2. A pipe end
    // leaked into a sibling started at the same time would also keep the
    // lister's output from ending while that sibling runs.
    const std::string lister = script( "fds.py",
	"import os\n"
	"extra = []\n"
	"for fd in range(3, 4096):\n"
	"    try:\n"
	"        os.fstat(fd)\n"
	"        extra.append(str(fd))\n"
	"    except OSError:\n"
	"        pass\n"
	"print(' '.join(extra), end='')\n" );

    const int nrthreads = 8, nrrounds = 5;
    std::atomic<int> nrgood( 0 );
    // Sized before the threads start, so each thread writes only its own element and needs no
    // lock; the success count is shared and therefore atomic. The checks follow after join().
    std::vector<std::string> problems( nrthreads );
    std::vector<std::thread> threads;
    for ( int thr=0; thr<nrthreads; thr++ )
	threads.emplace_back( [&,thr]
	{
	    for ( int round=0; round<nrrounds; round++ )
	    {
		// It stays blocked in read for the whole round, since its stdin is closed only when the
		// object is destroyed, after cp.
		ChildProcess sibling;	// long-lived, holds stdin open
		std::string err;
		if ( !sibling.start({"/bin/sh","-c","read x"},"",err) )
		    { problems[thr] += err + "\n"; continue; }
		ChildProcess cp;
		if ( !cp.start({sPython,lister},"",err) )
		    { problems[thr] += err + "\n"; continue; }
		cp.closeInput();
		std::string out;
		if ( !cp.readToEnd(out,4096,20000) )
		    problems[thr] += cp.errMsg() + "\n";
		else if ( !out.empty() )
		    problems[thr] += "extra descriptors: " + out + "\n";
		else if ( waitForExit(cp) != 0 )
		    problems[thr] += "lister failed\n";
		else
		    nrgood++;
	    }
	} );
    for ( auto& thr : threads )
	thr.join();

    for ( const auto& prob : problems )
	EXPECT_EQ( prob, "" );
    // 8 threads with 5 rounds must give 40 good rounds.
    EXPECT_EQ( nrgood.load(), nrthreads*nrrounds );
}


TEST_F( ChildProcessTest, ChildEndingBeforeWhatItStarted )
{
    // The grandchild keeps stdout open and sleeps: every wait ends as soon
    // as the child itself is gone, and ending the child ends the grandchild
    const std::string sh = script( "fork.sh",
	"sleep 1000 &\necho $!\nprintf abc\nexit 3\n" );
    const struct { const char* what; } cases[] = { {"read"}, {"write"},
						   {"query"} };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.what );
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start({"/bin/sh",sh},"",err) ) << err;
	const pid_t grandchild = std::atoi( readLine(cp).c_str() );
	// The pid line has been consumed by now, so only "abc" is left in the pipe: 3 of the 8 bytes
	// asked for below.
	ASSERT_GT( grandchild, 0 );
	const auto start = std::chrono::steady_clock::now();
	if ( std::string(cs.what) == "read" )
	{
	    char buf[8];
	    EXPECT_FALSE( cp.readExact(buf,sizeof(buf),60000) );
	    EXPECT_EQ( cp.errMsg(), "ChildProcess::readExact - the program "
		       "ended (exit status 3) after 3 of 8 bytes" );
	}
	else if ( std::string(cs.what) == "write" )
	{
	    // Makes sure that the child has already gone, so the write starts with no program to take
	    // its data and must fail without using up its deadline.
	    while ( cp.exitCodeNoWait() == ChildProcess::StillActive )
		std::this_thread::sleep_for( std::chrono::milliseconds(5) );
	    const std::string big( 4u<<20, 'x' );
	    EXPECT_FALSE( cp.writeAll(big.data(),big.size(),60000) );
	    EXPECT_FALSE( cp.timedOut() );
	}
	else
	{
	    std::string out;
	    // Succeeds although no end of file can come while the sleeping grandchild holds stdout:
	    // the child's end, with its output read, is enough.
	    EXPECT_TRUE( cp.readToEnd(out,100,60000) ) << cp.errMsg();
	    EXPECT_EQ( out, "abc" );
	}
	EXPECT_LT( std::chrono::steady_clock::now() - start,
		   std::chrono::seconds(10) );
	EXPECT_TRUE( cp.hasEnded() );
	EXPECT_EQ( cp.exitText(), "exit status 3" );
	// The child's own code is returned as it ended by itself, yet the call still ends the rest of
	// its group, which the next check confirms.
	EXPECT_EQ( cp.terminateAndWait(), 3 );
	EXPECT_TRUE( processGone(grandchild) );
    }

    // A child that neither reads nor answers meets the deadline
    ChildProcess cp;
    std::string err;
    ASSERT_TRUE( cp.start({"/bin/sh","-c","sleep 1000"},"",err) ) << err;
    // 1 MiB is more than the pipe takes, so the write blocks on a child that never reads and runs
    // into its 200 ms.
    const std::string big( 1u<<20, 'x' );
    EXPECT_FALSE( cp.writeAll(big.data(),big.size(),200) );
    EXPECT_TRUE( cp.timedOut() );
    char ch;
    EXPECT_FALSE( cp.readExact(&ch,1,200) );
    EXPECT_TRUE( cp.timedOut() );
    EXPECT_EQ( cp.exitText(), "still running" );
    EXPECT_EQ( cp.terminateAndWait(100), ChildProcess::StillActive );
    EXPECT_EQ( cp.exitText(), "signal 15 (Terminated)" );
}


TEST_F( ChildProcessTest, LogKeepsItsStartAndItsEnd )
{
    // 20 MB of standard error: the log holds the first and the last bytes
    const std::string py = script( "flood.py",
	"import sys\nsys.stderr.write('FIRST')\n"
	"for i in range(20000): sys.stderr.write('.'*1000)\n"
	"sys.stderr.write('LAST')\n" );
    const std::string log = path( "flood.log" );
    {
	ChildProcess cp;
	std::string err;
	ASSERT_TRUE( cp.start({sPython,py},log,err) ) << err;
	// Calls the member, not the polling helper. The error pipe has to be emptied during this wait,
	// or the child would block once it is full and never exit.
	EXPECT_EQ( cp.waitForExit(60000), 0 );
    }
    std::ifstream strm( log );
    std::stringstream ss;
    ss << strm.rdbuf();
    const std::string txt = ss.str();
    // The extra 100 bytes leave room for the line that reports the gap, which is 44 characters
    // with an 8-digit count.
    EXPECT_LE( txt.size(), ChildProcess::logHeadBytes()
			   + ChildProcess::logTailBytes() + 100 );
    EXPECT_EQ( txt.substr(0,5), "FIRST" );
    EXPECT_EQ( txt.substr(txt.size()-4), "LAST" );
    // The child writes 5 + 20000*1000 + 4 = 20000009 bytes; what is neither in the head nor in the
    // tail must be reported as left out.
    const std::string dropped = std::to_string( 5 + 20000000 + 4
	- ChildProcess::logHeadBytes() - ChildProcess::logTailBytes() );
    EXPECT_NE( txt.find("[... "+dropped+" bytes of the log left out ...]"),
	       std::string::npos );
}


namespace
{

// Looks once and does not wait, unlike processGone(), so it can show that a process is alive at
// this moment. A zombie counts as not running.
bool processRuns( pid_t pid )
{
    std::ifstream strm( "/proc/" + std::to_string(pid) + "/stat" );
    std::string line;
    if ( !strm || !std::getline(strm,line) )
	return false;
    const auto pos = line.rfind( ')' );
    return pos != std::string::npos && pos+2 < line.size()
	&& line[pos+2] != 'Z' && line[pos+2] != 'X';
}

} // namespace


TEST_F( ChildProcessTest, DetachedDescendantsEndWithTheirChild )
{
    // A daemon in a session of its own, by a double fork; the child tells
    // its pid once it runs, then waits or exits.
    const std::string daemon = script( "daemon.py",
	"import os, sys\n"
	"r, w = os.pipe()\n"
	"pid = os.fork()\n"
	"if pid == 0:\n"
	"    os.setsid()\n"
	"    if os.fork() == 0:\n"
	"        os.close(r)\n"
	"        fd = os.open(os.devnull, os.O_RDWR)\n"
	"        for f in (0, 1, 2):\n"
	"            os.dup2(fd, f)\n"
	"        os.write(w, str(os.getpid()).encode())\n"
	"        os.execv('/bin/sleep', ['sleep', '1000'])\n"
	"    os._exit(0)\n"
	"os.close(w)\n"
	"os.waitpid(pid, 0)\n"
	"sys.stdout.write(os.read(r, 32).decode() + '\\n')\n"
	"sys.stdout.flush()\n"
	"if sys.argv[1] == 'wait':\n"
	"    sys.stdin.read()\n" );

    const struct { const char* name; const char* how; } cases[] = {
	{ "child still running", "wait" },
	{ "child ended by itself", "exit" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	// Two children run side by side, so that ending one shows whether the search for its
	// descendants spares those of the other.
	ChildProcess one, other;
	std::string err;
	ASSERT_TRUE( one.start({sPython,daemon,cs.how},"",err) ) << err;
	ASSERT_TRUE( other.start({sPython,daemon,"wait"},"",err) ) << err;
	const pid_t onedaemon = std::atoi( readLine(one).c_str() );
	const pid_t otherdaemon = std::atoi( readLine(other).c_str() );
	ASSERT_GT( onedaemon, 0 );
	ASSERT_GT( otherdaemon, 0 );
	ASSERT_TRUE( processRuns(onedaemon) );

	// Only what came from the child that is ended goes with it
	one.terminateAndWait();
	EXPECT_TRUE( processGone(onedaemon) ) << onedaemon;
	EXPECT_TRUE( processRuns(otherdaemon) );
	other.terminateAndWait();
	EXPECT_TRUE( processGone(otherdaemon) ) << otherdaemon;
    }
}
