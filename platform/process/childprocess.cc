/*
 * Runs a program as a child process with pipes on its stdin and stdout, and its stderr going to a
 * log file or /dev/null. start() comes first; then the caller writes, closes the input, reads and
 * asks for the exit code, or ends the child with terminateAndWait(). pid_ and reaped_ are the
 * shared state: a pid may be waited for or signalled only until reap() has collected it, since the
 * system can then give the number to another process. After that the stored exit code answers.
 */
#include "childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

std::string errnoText( int err )
{
    return std::system_category().message( err );
}


// The descriptor is set to -1, so a second call does nothing and cannot close a number that has
// been handed out again.
void closeFd( int& fd )
{
    if ( fd >= 0 )
	::close( fd );
    fd = -1;
}


// Keeps our descriptors off 0..2: a host with a closed standard stream
// would otherwise hand them out, and dup2 onto the same number would not
// clear close-on-exec in the child.
bool moveAbove2( int& fd )
{
    if ( fd > 2 )
	return true;
    const int nfd = ::fcntl( fd, F_DUPFD_CLOEXEC, 3 );
    ::close( fd );
    // A failed fcntl() leaves -1 here, so the caller's clean-up skips it.
    fd = nfd;
    return fd >= 0;
}


// A signal is reported the way shells do it: an end by SIGTERM (15) gives 128 + 15 = 143.
int decodeStatus( int st )
{
    if ( WIFEXITED(st) )
	return WEXITSTATUS(st);
    if ( WIFSIGNALED(st) )
	return 128 + WTERMSIG(st);
    return -1;
}


struct SpawnSetup
{
    SpawnSetup()
    {
	// A constructor cannot return a failure, so the flags keep it for prepare() and tell the
	// destructor what there is to destroy.
	okfa_ = posix_spawn_file_actions_init( &fa_ ) == 0;
	okattr_ = posix_spawnattr_init( &attr_ ) == 0;
    }
    ~SpawnSetup()
    {
	if ( okfa_ )
	    posix_spawn_file_actions_destroy( &fa_ );
	if ( okattr_ )
	    posix_spawnattr_destroy( &attr_ );
    }

    bool prepare( int infd, int outfd, int errfd )
    {
	if ( !okfa_ || !okattr_ )
	    return false;
	// The three sources must lie above 2, as moveAbove2() ensures; otherwise the first dup2 could
	// overwrite a descriptor that the next one needs.
	if ( posix_spawn_file_actions_adddup2(&fa_,infd,0) != 0
	  || posix_spawn_file_actions_adddup2(&fa_,outfd,1) != 0
	  || posix_spawn_file_actions_adddup2(&fa_,errfd,2) != 0 )
	    return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
	// Descriptors other code opened without close-on-exec stay ours too
	if ( posix_spawn_file_actions_addclosefrom_np(&fa_,3) != 0 )
	    return false;
#endif
	// Own group, so that termination reaches grandchildren; a clean
	// signal state, so that the host's blocked or ignored signals do
	// not make the child immune to termination.
	sigset_t empty, defaults;
	sigemptyset( &empty );
	sigemptyset( &defaults );
	for ( int sig : { SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD,
			  SIGUSR1, SIGUSR2, SIGALRM } )
	    sigaddset( &defaults, sig );
	// Group 0 means that the child's pid becomes its group id, which is why terminateAndWait() can
	// signal -pid_. The attributes have no effect unless their flags are set as well.
	return posix_spawnattr_setpgroup( &attr_, 0 ) == 0
	    && posix_spawnattr_setsigmask( &attr_, &empty ) == 0
	    && posix_spawnattr_setsigdefault( &attr_, &defaults ) == 0
	    && posix_spawnattr_setflags( &attr_, POSIX_SPAWN_SETPGROUP
			| POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF ) == 0;
    }

    posix_spawn_file_actions_t	fa_;
    posix_spawnattr_t		attr_;
    bool			okfa_ = false;
    bool			okattr_ = false;
};

} // namespace


ChildProcess::ChildProcess()
{}


ChildProcess::~ChildProcess()
{
    // A child still running is ended here, so that it is not left behind uncollected.
    if ( pid_ >= 0 && !reaped_ )
	terminateAndWait();
    closeFds();
}


void ChildProcess::closeFds()
{
    closeFd( infd_ );
    closeFd( outfd_ );
}


bool ChildProcess::start( const std::vector<std::string>& argv,
			  const std::string& stderrPath, std::string& err )
{
    err.clear();
    const auto fail = [&]( const std::string& msg )
    {
	err = msg;
	errmsg_ = msg;
	return false;
    };

    // Tested before closeFds(), so a refused call leaves the pipes of the running child alone.
    if ( pid_ >= 0 && !reaped_ )
	return fail( "ProcInst::start - already in use" );
    closeFds();
    errmsg_.clear();

    if ( argv.empty() || argv.front().empty() )
	return fail( "ProcInst::start - no program to run" );
    // The program gets C strings, and a NUL byte would silently cut an argument short.
    for ( const auto& arg : argv )
	if ( arg.find('\0') != std::string::npos )
	    return fail( "ProcInst::start - an argument holds a NUL byte" );

    int pout[2] = { -1, -1 };
    // Close-on-exec is set as the pipe is made, so a program started by another thread at this
    // moment does not inherit it.
    if ( ::pipe2(pout,O_CLOEXEC) != 0 || !moveAbove2(pout[0])
				      || !moveAbove2(pout[1]) )
    {
	closeFd( pout[0] ); closeFd( pout[1] );
	return fail( "ProcInst::start - opening stdout failed" );
    }

    int pin[2] = { -1, -1 };
    if ( ::pipe2(pin,O_CLOEXEC) != 0 || !moveAbove2(pin[0])
				     || !moveAbove2(pin[1]) )
    {
	closeFd( pout[0] ); closeFd( pout[1] );
	closeFd( pin[0] ); closeFd( pin[1] );
	return fail( "ProcInst::start - opening stdin failed" );
    }

    const bool haslog = !stderrPath.empty();
    // O_EXCL makes an existing file an error, so a log is not overwritten; mode 0600 keeps it to
    // the owner.
    int logfd = haslog
	? ::open( stderrPath.c_str(), O_WRONLY|O_CREAT|O_EXCL|O_CLOEXEC, 0600 )
	: ::open( "/dev/null", O_WRONLY|O_CLOEXEC );
    // Remembered because the clean-up may remove only a file made here, not one that was there
    // before.
    const bool logcreated = haslog && logfd >= 0;
    if ( logfd < 0 || !moveAbove2(logfd) )
    {
	closeFd( pout[0] ); closeFd( pout[1] );
	closeFd( pin[0] ); closeFd( pin[1] );
	closeFd( logfd );
	if ( logcreated )
	    ::unlink( stderrPath.c_str() );
	return fail( std::string("ProcInst::start - unable to open error log file ")
		     .append( stderrPath ) );
    }

    std::vector<char*> cargv;
    cargv.reserve( argv.size()+1 );
    // The pointers refer to the strings in argv, which outlive the spawn call. The array must end
    // with a null pointer.
    for ( const auto& arg : argv )
	cargv.push_back( const_cast<char*>(arg.c_str()) );
    cargv.push_back( nullptr );

    SpawnSetup setup;
    pid_t pid = -1;
    int rc = setup.prepare( pin[0], pout[1], logfd ) ? 0 : EINVAL;
    // posix_spawnp() returns the error number itself, so rc and not errno goes into the message. A
    // program name without a slash is looked up in PATH.
    if ( rc == 0 )
	rc = posix_spawnp( &pid, cargv[0], &setup.fa_, &setup.attr_,
			   cargv.data(), environ );

    // These ends belong to the child now. If the host kept the write end of stdout, its reads
    // would not see the end of the output.
    closeFd( pin[0] );
    closeFd( pout[1] );
    closeFd( logfd );
    if ( rc != 0 )
    {
	closeFd( pin[1] );
	closeFd( pout[0] );
	if ( logcreated )
	    ::unlink( stderrPath.c_str() );
	return fail( std::string("ProcInst::start - CreateProcess failed (")
		     .append( errnoText(rc) ).append( ": " )
		     .append( argv.front() ).append( ")" ) );
    }

    // The members change only after success, so a failed start keeps the pid and exit code of a
    // previous, finished child.
    pid_ = pid;
    reaped_ = false;
    exitcode_ = StillActive;
    infd_ = pin[1];
    outfd_ = pout[0];
    return true;
}


bool ChildProcess::writeAll( const void* ptr, size_t nrbytes )
{
    if ( infd_ < 0 )
    {
	errmsg_ = "ChildProcess::writeAll - no stdin";
	return false;
    }

    // A reader that went away must give EPIPE, not a signal that ends the
    // host; the process-wide disposition belongs to the host, so only this
    // thread's mask is touched.
    sigset_t pipeset, oldset, pending;
    sigemptyset( &pipeset );
    sigaddset( &pipeset, SIGPIPE );
    pthread_sigmask( SIG_BLOCK, &pipeset, &oldset );
    sigemptyset( &pending );
    sigpending( &pending );
    // A SIGPIPE that was waiting before the write is not ours to swallow, so it is noted here and
    // left alone below.
    const bool waspending = sigismember( &pending, SIGPIPE ) == 1;

    const char* buf = static_cast<const char*>( ptr );
    size_t left = nrbytes;
    int err = 0;
    while ( left > 0 )
    {
	const ssize_t nw = ::write( infd_, buf, left );
	if ( nw < 0 )
	{
	    if ( errno == EINTR )
		continue;
	    err = errno;
	    break;
	}
	// A pipe may take less than asked: after 60 of 100 bytes the next round offers the other 40.
	buf += nw;
	left -= size_t(nw);
    }

    // The signal raised by our own write is taken out while still blocked; restoring the mask
    // first would deliver it to the host.
    if ( err == EPIPE && !waspending )
    {
	const timespec nowait = { 0, 0 };
	while ( sigtimedwait(&pipeset,nullptr,&nowait) < 0 && errno == EINTR )
	    {}
    }
    pthread_sigmask( SIG_SETMASK, &oldset, nullptr );

    if ( err != 0 )
    {
	errmsg_ = "ChildProcess::writeAll - ";
	errmsg_.append( errnoText(err) );
	return false;
    }
    return true;
}


// Blocks until all bytes are there, without a time limit. On failure the buffer may be partly
// filled.
bool ChildProcess::readExact( void* ptr, size_t nrbytes )
{
    if ( outfd_ < 0 )
    {
	errmsg_ = "ChildProcess::readExact - no stdout";
	return false;
    }

    char* buf = static_cast<char*>( ptr );
    size_t got = 0;
    while ( got < nrbytes )
    {
	const ssize_t nr = ::read( outfd_, buf+got, nrbytes-got );
	if ( nr < 0 )
	{
	    if ( errno == EINTR )
		continue;
	    errmsg_ = "ChildProcess::readExact - ";
	    errmsg_.append( errnoText(errno) );
	    return false;
	}
	if ( nr == 0 )
	{
	    errmsg_ = "ChildProcess::readExact - output ended after ";
	    errmsg_.append( std::to_string(got) ).append( " of " )
		   .append( std::to_string(nrbytes) ).append( " bytes" );
	    return false;
	}
	got += size_t(nr);
    }
    return true;
}


// A negative timeout waits without limit, and 0 accepts only what is ready at once. On failure,
// out keeps the bytes read until then.
bool ChildProcess::readToEnd( std::string& out, size_t cap, int timeoutMs )
{
    out.clear();
    if ( outfd_ < 0 )
    {
	errmsg_ = "ChildProcess::readToEnd - no stdout";
	return false;
    }

    using Clock = std::chrono::steady_clock;
    // One deadline for the whole call, so a child that keeps sending small pieces cannot stretch
    // it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(
						timeoutMs < 0 ? 0 : timeoutMs );
    char buf[4096];
    for ( ;; )
    {
	int waitms = -1;
	if ( timeoutMs >= 0 )
	{
	    // Rounded up, because 0.4 ms cut to 0 would make poll() return at once and report a
	    // timeout too early.
	    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
					deadline - Clock::now() ).count();
	    waitms = left > 0 ? int(left) : 0;
	}

	pollfd pfd = { outfd_, POLLIN, 0 };
	const int pr = ::poll( &pfd, 1, waitms );
	if ( pr < 0 )
	{
	    if ( errno == EINTR )
		continue;
	    errmsg_ = "ChildProcess::readToEnd - ";
	    errmsg_.append( errnoText(errno) );
	    return false;
	}
	if ( pr == 0 )
	{
	    errmsg_ = "ChildProcess::readToEnd - no end of output within ";
	    errmsg_.append( std::to_string(timeoutMs) ).append( " ms" );
	    return false;
	}

	const ssize_t nr = ::read( outfd_, buf, sizeof(buf) );
	if ( nr < 0 )
	{
	    if ( errno == EINTR || errno == EAGAIN )
		continue;
	    errmsg_ = "ChildProcess::readToEnd - ";
	    errmsg_.append( errnoText(errno) );
	    return false;
	}
	// The end comes when all holders of the write end have closed it, including processes the
	// child started.
	if ( nr == 0 )
	    return true;
	// Compares with the room left, which cannot overflow: with a cap of 5000 and 4096 bytes held,
	// 904 more fit and 905 fail.
	if ( size_t(nr) > cap - std::min(cap,out.size()) )
	{
	    errmsg_ = "ChildProcess::readToEnd - output exceeds ";
	    errmsg_.append( std::to_string(cap) ).append( " bytes" );
	    return false;
	}
	out.append( buf, size_t(nr) );
    }
}


// A child that reads its stdin to the end waits for this before it can finish.
void ChildProcess::closeInput()
{
    closeFd( infd_ );
}


// Collects the child and stores its exit code; false means that it still runs, which happens only
// without block. Callers make sure that pid_ is valid and not yet collected.
bool ChildProcess::reap( bool block )
{
    int st = 0;
    pid_t res;
    do
	res = ::waitpid( pid_, &st, block ? 0 : WNOHANG );
    while ( res < 0 && errno == EINTR );

    if ( res == 0 )
	return false;
    // ECHILD: the host ignores SIGCHLD and the kernel reaped it already
    exitcode_ = res == pid_ ? decodeStatus( st ) : -1;
    reaped_ = true;
    return true;
}


int ChildProcess::exitCodeNoWait()
{
    if ( pid_ < 0 || reaped_ )
	return exitcode_;
    return reap( false ) ? exitcode_ : StillActive;
}


int ChildProcess::waitForExit( int timeoutMs )
{
    if ( pid_ < 0 || reaped_ )
	return exitcode_;
    if ( timeoutMs < 0 )
	{ reap( true ); return exitcode_; }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto nap = std::chrono::milliseconds( 1 );
    while ( !reap(false) )
    {
	if ( Clock::now() >= deadline )
	    return StillActive;
	// The nap doubles from 1 ms through 16 to 32 and stays there, so short runs are noticed
	// quickly and long ones cost little. The return can be late by about one nap.
	std::this_thread::sleep_for( nap );
	if ( nap < std::chrono::milliseconds(20) )
	    nap *= 2;
    }
    return exitcode_;
}


bool ChildProcess::running() const
{
    if ( pid_ < 0 || reaped_ )
	return false;
    siginfo_t info;
    // Cleared because si_pid tells the outcome: 0 means that no exit has been reported.
    std::memset( &info, 0, sizeof(info) );
    // WNOWAIT leaves the child to be collected by the non-const calls
    int res;
    do
	res = ::waitid( P_PID, id_t(pid_), &info, WEXITED|WNOHANG|WNOWAIT );
    while ( res < 0 && errno == EINTR );
    return res == 0 && info.si_pid == 0;
}


int ChildProcess::terminateAndWait( int graceMs )
{
    // Closing stdin comes first, as some programs end by themselves when their input does.
    closeInput();
    // A child that has already ended is collected without a signal, and its own exit code is
    // returned.
    if ( pid_ < 0 || reaped_ || reap(false) )
    {
	closeFds();
	return exitcode_;
    }

    ::kill( -pid_, SIGTERM );
    using Clock = std::chrono::steady_clock;
    // With a grace time of 0 or less, SIGKILL follows SIGTERM at once.
    const auto deadline = Clock::now() + std::chrono::milliseconds(
						graceMs < 0 ? 0 : graceMs );
    auto nap = std::chrono::milliseconds( 1 );
    while ( running() && Clock::now() < deadline )
    {
	std::this_thread::sleep_for( nap );
	if ( nap < std::chrono::milliseconds(20) )
	    nap *= 2;
    }

    // The leader is not collected yet, so the group id is still ours:
    // this also ends whatever it started that outlived it.
    ::kill( -pid_, SIGKILL );
    // May block, as SIGKILL cannot be caught or ignored and the child will end.
    reap( true );
    closeFds();
    // Tells the caller that the child had to be ended; exitCodeNoWait() gives the collected status
    // afterwards.
    return StillActive;
}
