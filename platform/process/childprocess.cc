#include "childprocess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

constexpr size_t cLogHead = size_t(256) << 10;
constexpr size_t cLogTail = size_t(256) << 10;

// A dying process's pipes close before its exit can be seen: a read that
// meets the end of the output, or a write that meets no reader, gives the
// child this long to be seen gone before the failure is told.
constexpr int cEndGraceMs = 2000;

std::string errnoText( int err )
{
    return std::system_category().message( err );
}


long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(
		steady_clock::now().time_since_epoch() ).count();
}


long long deadlineFor( int timeoutMs )
{
    return timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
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


// Only our own end: the child's end of a pipe is another open file
bool setNonBlocking( int fd )
{
    const int fl = ::fcntl( fd, F_GETFL );
    return fl >= 0 && ::fcntl( fd, F_SETFL, fl | O_NONBLOCK ) == 0;
}


bool makePipe( int fds[2] )
{
    fds[0] = fds[1] = -1;
    if ( ::pipe2(fds,O_CLOEXEC) == 0 && moveAbove2(fds[0])
				    && moveAbove2(fds[1]) )
	return true;
    closeFd( fds[0] );
    closeFd( fds[1] );
    return false;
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


// The groups of the children alive, for endAllGroups() from a signal
// handler: plain atomics, no locks.
constexpr int cMaxGroups = 1024;
std::atomic<pid_t> sGroups[cMaxGroups];

void addGroup( pid_t pid )
{
    for ( auto& slot : sGroups )
    {
	pid_t expected = 0;
	if ( slot.compare_exchange_strong(expected,pid) )
	    return;
    }
}

void removeGroup( pid_t pid )
{
    for ( auto& slot : sGroups )
    {
	pid_t expected = pid;
	if ( slot.compare_exchange_strong(expected,0) )
	    return;
    }
}


bool isRegistered( pid_t pid )
{
    for ( const auto& slot : sGroups )
	if ( slot.load() == pid )
	    return true;
    return false;
}


// Held from a spawn until its child is registered, so that a sweep cannot
// take a new child for one left behind.
std::mutex& spawnLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<bool> sSubreaper( false );
std::atomic<unsigned> sMarkSerial( 0 );

// The marks of every child a process descends from, joined by commas
const char* sMarkVar = "ORV_PROCESS_MARKS";


// The host's environment with the child's mark added to those it inherited
std::vector<std::string> childEnvironment( const std::string& mark )
{
    const std::string key = std::string( sMarkVar ) + "=";
    std::vector<std::string> env;
    std::string marks;
    for ( char** e=environ; e && *e; e++ )
    {
	if ( std::strncmp(*e,key.c_str(),key.size()) == 0 )
	    marks = *e + key.size();
	else
	    env.emplace_back( *e );
    }
    if ( !marks.empty() )
	marks.push_back( ',' );
    env.push_back( key + marks + mark );
    return env;
}


bool readProcFile( const std::string& path, std::string& txt, size_t cap )
{
    txt.clear();
    const int fd = ::open( path.c_str(), O_RDONLY|O_CLOEXEC );
    if ( fd < 0 )
	return false;
    char buf[8192];
    for ( ;; )
    {
	const ssize_t nr = ::read( fd, buf, sizeof(buf) );
	if ( nr < 0 && errno == EINTR )
	    continue;
	if ( nr <= 0 || txt.size() >= cap )
	    break;
	txt.append( buf, size_t(nr) );
    }
    ::close( fd );
    return true;
}


// From "pid (name) S ppid ...": the name may hold anything, so from its end
bool procState( const std::string& pidtxt, char& state, pid_t& ppid )
{
    std::string txt;
    if ( !readProcFile("/proc/"+pidtxt+"/stat",txt,4096) )
	return false;
    const size_t pos = txt.rfind( ')' );
    if ( pos == std::string::npos || pos+4 > txt.size() )
	return false;
    state = txt[pos+2];
    ppid = pid_t( std::atol(txt.c_str()+pos+4) );
    return true;
}


// Whether a process's environment holds the mark (prefix: any mark starting
// so); processes of others and zombies show none.
bool hasMark( const std::string& pidtxt, const std::string& mark,
	      bool prefix )
{
    std::string env;
    if ( !readProcFile("/proc/"+pidtxt+"/environ",env,size_t(4)<<20) )
	return false;
    const std::string key = std::string( sMarkVar ) + "=";
    for ( size_t pos=0; pos<env.size(); )
    {
	const size_t end = std::min( env.find('\0',pos), env.size() );
	if ( env.compare(pos,key.size(),key) == 0 )
	{
	    for ( size_t tb=pos+key.size(); tb<end; )
	    {
		const size_t te = std::min( env.find(',',tb), end );
		const size_t len = te - tb;
		if ( (prefix ? len >= mark.size() : len == mark.size())
		  && env.compare(tb,mark.size(),mark) == 0 )
		    return true;
		tb = te + 1;
	    }
	    return false;
	}
	pos = end + 1;
    }
    return false;
}


void reapLeftOver( pid_t pid )
{
    int st;
    while ( ::waitpid(pid,&st,WNOHANG) < 0 && errno == EINTR )
	{}
}


/* Ends every process that carries the mark and, with killleftovers, every
   process left to this host that is not a registered child; a subreaper
   also collects what was left to it and has ended. Waits until what it
   ended is gone, a few seconds at most. */
void endMarked( const std::string& mark, bool prefix, bool killleftovers )
{
    const pid_t self = ::getpid();
    const bool subreaper = sSubreaper;
    std::set<pid_t> killed;
    const long long deadline = nowMs() + 3000;
    for ( ;; )
    {
	bool waiting = false;
	DIR* dir = ::opendir( "/proc" );
	if ( !dir )
	    return;
	while ( const dirent* ent = ::readdir(dir) )
	{
	    if ( ent->d_name[0] < '0' || ent->d_name[0] > '9' )
		continue;
	    const std::string pidtxt( ent->d_name );
	    const pid_t pid = pid_t( std::atol(pidtxt.c_str()) );
	    char state = 0;
	    pid_t ppid = 0;
	    if ( pid == self || !procState(pidtxt,state,ppid) )
		continue;
	    const bool gone = state == 'Z' || state == 'X';
	    const bool leftto = subreaper && ppid == self;
	    if ( killed.count(pid) )
	    {
		if ( !gone || (!leftto && killed.count(ppid)) )
		    waiting = true;	// or on its way to its next reaper
		else if ( leftto )
		    reapLeftOver( pid );
		continue;
	    }
	    if ( gone )
	    {
		std::lock_guard<std::mutex> lock( spawnLock() );
		if ( leftto && !isRegistered(pid) )
		    reapLeftOver( pid );
		continue;
	    }
	    if ( !(killleftovers && leftto) && !hasMark(pidtxt,mark,prefix) )
		continue;
	    {
		// A child of this host is ended by its owner
		std::lock_guard<std::mutex> lock( spawnLock() );
		if ( isRegistered(pid) )
		    continue;
		::kill( pid, SIGKILL );
	    }
	    killed.insert( pid );
	    waiting = true;
	}
	::closedir( dir );
	if ( !waiting || nowMs() >= deadline )
	    return;
	std::this_thread::sleep_for( std::chrono::milliseconds(2) );
    }
}


int openPidFd( pid_t pid )
{
#ifdef SYS_pidfd_open
    const int fd = int( ::syscall( SYS_pidfd_open, pid, 0 ) );
    if ( fd >= 0 )
    {
	::fcntl( fd, F_SETFD, FD_CLOEXEC );
	int mfd = fd;
	return moveAbove2( mfd ) ? mfd : -1;
    }
#endif
    return -1;	// then the waits look at the child every few ms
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


size_t ChildProcess::logHeadBytes()	{ return cLogHead; }
size_t ChildProcess::logTailBytes()	{ return cLogTail; }


void ChildProcess::endAllGroups()
{
    for ( auto& slot : sGroups )
    {
	const pid_t pid = slot.load();
	if ( pid > 0 )
	    ::kill( -pid, SIGKILL );
    }
}


bool ChildProcess::becomeSubreaper()
{
    if ( ::prctl(PR_SET_CHILD_SUBREAPER,1UL,0UL,0UL,0UL) != 0 )
	return false;
    sSubreaper = true;
    return true;
}


void ChildProcess::endAllDescendants()
{
    endAllGroups();
    endMarked( std::to_string(::getpid()).append("."), true, true );
}


ChildProcess::ChildProcess()
{}


ChildProcess::~ChildProcess()
{
    if ( pid_ >= 0 && !reaped_ )
	terminateAndWait();
    finishLog();
    closeFds();
}


void ChildProcess::closeFds()
{
    closeFd( infd_ );
    closeFd( outfd_ );
    closeFd( errfd_ );
    closeFd( pidfd_ );
}


void ChildProcess::failWith( const char* func, const std::string& what )
{
    errmsg_ = std::string( "ChildProcess::" ).append( func ).append( " - " )
						.append( what );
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

    if ( pid_ >= 0 && !reaped_ )
    {
	if ( !peek() )
	    return fail( "ProcInst::start - already in use" );
	terminateAndWait( 0 );	// the one before ended: collect it
    }
    finishLog();
    closeFds();
    errmsg_.clear();
    timedout_ = false;

    if ( argv.empty() || argv.front().empty() )
	return fail( "ProcInst::start - no program to run" );
    for ( const auto& arg : argv )
	if ( arg.find('\0') != std::string::npos )
	    return fail( "ProcInst::start - an argument holds a NUL byte" );

    int pout[2], pin[2], perr[2] = { -1, -1 };
    if ( !makePipe(pout) )
	return fail( "ProcInst::start - opening stdout failed" );
    if ( !makePipe(pin) )
    {
	closeFd( pout[0] ); closeFd( pout[1] );
	return fail( "ProcInst::start - opening stdin failed" );
    }

    // Standard error comes to us through a pipe, so that the log can be
    // kept to its start and its end.
    const bool haslog = !stderrPath.empty();
    int logfd = haslog
	? ::open( stderrPath.c_str(), O_WRONLY|O_CREAT|O_EXCL|O_CLOEXEC, 0600 )
	: ::open( "/dev/null", O_WRONLY|O_CLOEXEC );
    const bool logcreated = haslog && logfd >= 0;
    const auto closeAll = [&]()
    {
	closeFd( pout[0] ); closeFd( pout[1] );
	closeFd( pin[0] ); closeFd( pin[1] );
	closeFd( perr[0] ); closeFd( perr[1] );
	closeFd( logfd );
	if ( logcreated )
	    ::unlink( stderrPath.c_str() );
    };
    if ( logfd < 0 || !moveAbove2(logfd) || (haslog && !makePipe(perr)) )
    {
	closeAll();
	return fail( std::string("ProcInst::start - unable to open error log file ")
		     .append( stderrPath ) );
    }
    if ( !setNonBlocking(pin[1]) || !setNonBlocking(pout[0])
      || (haslog && !setNonBlocking(perr[0])) )
    {
	closeAll();
	return fail( "ProcInst::start - setting up the pipes failed" );
    }

    std::vector<char*> cargv;
    cargv.reserve( argv.size()+1 );
    for ( const auto& arg : argv )
	cargv.push_back( const_cast<char*>(arg.c_str()) );
    cargv.push_back( nullptr );

    const std::string mark = std::to_string( ::getpid() ).append( "." )
				.append( std::to_string(++sMarkSerial) );
    std::vector<std::string> env = childEnvironment( mark );
    std::vector<char*> cenv;
    cenv.reserve( env.size()+1 );
    for ( auto& e : env )
	cenv.push_back( e.data() );
    cenv.push_back( nullptr );

    SpawnSetup setup;
    pid_t pid = -1;
    int rc = setup.prepare( pin[0], pout[1], haslog ? perr[1] : logfd )
	   ? 0 : EINVAL;
    std::unique_lock<std::mutex> spawnlock( spawnLock() );
    if ( rc == 0 )
	rc = posix_spawnp( &pid, cargv[0], &setup.fa_, &setup.attr_,
			   cargv.data(), cenv.data() );
    if ( rc == 0 )
	addGroup( pid );
    spawnlock.unlock();

    closeFd( pin[0] );
    closeFd( pout[1] );
    closeFd( perr[1] );
    if ( !haslog )
	closeFd( logfd );
    if ( rc != 0 )
    {
	closeAll();
	return fail( std::string("ProcInst::start - CreateProcess failed (")
		     .append( errnoText(rc) ).append( ": " )
		     .append( argv.front() ).append( ")" ) );
    }

    pid_ = pid;
    mark_ = mark;
    ended_ = false;
    reaped_ = false;
    exitcode_ = StillActive;
    rawstatus_ = 0;
    infd_ = pin[1];
    outfd_ = pout[0];
    errfd_ = perr[0];
    logfd_ = logfd;
    logwritten_ = 0;
    logdropped_ = 0;
    logtail_.clear();
    pidfd_ = openPidFd( pid );
    return true;
}


void ChildProcess::drainLog()
{
    if ( errfd_ < 0 )
	return;
    char buf[65536];
    for ( ;; )
    {
	const ssize_t nr = ::read( errfd_, buf, sizeof(buf) );
	if ( nr < 0 && errno == EINTR )
	    continue;
	if ( nr < 0 && errno == EAGAIN )
	    return;
	if ( nr <= 0 )
	    { closeFd( errfd_ ); return; }

	size_t n = size_t( nr );
	const char* p = buf;
	if ( logwritten_ < cLogHead )
	{
	    const size_t take = std::min( n, cLogHead - logwritten_ );
	    size_t done = 0;
	    while ( done < take )
	    {
		const ssize_t nw = ::write( logfd_, p+done, take-done );
		if ( nw < 0 && errno == EINTR )
		    continue;
		if ( nw <= 0 )
		    break;
		done += size_t( nw );
	    }
	    logwritten_ += take;
	    p += take;
	    n -= take;
	}
	if ( n > 0 )
	{
	    logtail_.append( p, n );
	    if ( logtail_.size() > 2*cLogTail )
	    {
		const size_t cut = logtail_.size() - cLogTail;
		logtail_.erase( 0, cut );
		logdropped_ += cut;
	    }
	}
    }
}


void ChildProcess::finishLog()
{
    drainLog();
    closeFd( errfd_ );
    if ( logfd_ < 0 )
	return;
    if ( logtail_.size() > cLogTail )
    {
	logdropped_ += logtail_.size() - cLogTail;
	logtail_.erase( 0, logtail_.size() - cLogTail );
    }
    std::string rest;
    if ( logdropped_ > 0 )
	rest.append( "\n[... " ).append( std::to_string(logdropped_) )
	    .append( " bytes of the log left out ...]\n" );
    rest.append( logtail_ );
    size_t done = 0;
    while ( done < rest.size() )
    {
	const ssize_t nw = ::write( logfd_, rest.data()+done, rest.size()-done );
	if ( nw < 0 && errno == EINTR )
	    continue;
	if ( nw <= 0 )
	    break;
	done += size_t( nw );
    }
    logtail_.clear();
    closeFd( logfd_ );
}


bool ChildProcess::peek()
{
    if ( pid_ < 0 || ended_ )
	return true;
    siginfo_t info;
    std::memset( &info, 0, sizeof(info) );
    // WNOWAIT: the child stays a zombie, so its group id cannot be taken
    // by another process before the group is ended.
    int res;
    do
	res = ::waitid( P_PID, id_t(pid_), &info, WEXITED|WNOHANG|WNOWAIT );
    while ( res < 0 && errno == EINTR );
    if ( res == 0 && info.si_pid == 0 )
	return false;

    ended_ = true;
    if ( res < 0 )	// ECHILD: the host ignores SIGCHLD; already reaped
	{ exitcode_ = -1; reaped_ = true; removeGroup( pid_ ); return true; }
    if ( info.si_code == CLD_EXITED )
	rawstatus_ = info.si_status, exitcode_ = info.si_status;
    else
	rawstatus_ = -info.si_status, exitcode_ = 128 + info.si_status;
    return true;
}


void ChildProcess::reapNow()
{
    if ( reaped_ )
	return;
    removeGroup( pid_ );
    int st = 0;
    pid_t res;
    do
	res = ::waitpid( pid_, &st, 0 );
    while ( res < 0 && errno == EINTR );
    reaped_ = true;
    if ( res == pid_ )
    {
	exitcode_ = decodeStatus( st );
	rawstatus_ = WIFSIGNALED(st) ? -WTERMSIG(st) : exitcode_;
    }
    else if ( !ended_ )
	exitcode_ = -1;
    ended_ = true;
}


bool ChildProcess::hasEnded()
{
    return peek();
}


std::string ChildProcess::exitText()
{
    if ( !peek() )
	return "still running";
    if ( exitcode_ < 0 && rawstatus_ == 0 )
	return "exit status unknown";
    if ( rawstatus_ < 0 )
    {
	const int sig = -rawstatus_;
	const char* nm = ::strsignal( sig );
	return std::string( "signal " ).append( std::to_string(sig) )
		.append( nm ? std::string(" (").append(nm).append(")") : "" );
    }
    return std::string( "exit status " ).append( std::to_string(exitcode_) );
}


ChildProcess::Wait ChildProcess::waitFor( int fd, short events,
					  long long deadline )
{
    for ( ;; )
    {
	pollfd pfds[3];
	int nfds = 0;
	pfds[nfds++] = { fd, events, 0 };
	const int erridx = errfd_ >= 0 ? nfds : -1;
	if ( erridx >= 0 )
	    pfds[nfds++] = { errfd_, POLLIN, 0 };
	const int pididx = pidfd_ >= 0 ? nfds : -1;
	if ( pididx >= 0 )
	    pfds[nfds++] = { pidfd_, POLLIN, 0 };

	long long waitms = -1;
	if ( deadline >= 0 )
	    waitms = std::max( 0LL, deadline - nowMs() );
	if ( pididx < 0 && (waitms < 0 || waitms > 20) )
	    waitms = 20;	// no process descriptor: look every 20 ms

	const int pr = ::poll( pfds, nfds_t(nfds), int(waitms) );
	if ( pr < 0 )
	{
	    if ( errno == EINTR )
		continue;
	    return Wait::Error;
	}
	if ( pfds[0].revents )
	    return Wait::Ready;
	if ( erridx >= 0 && pfds[erridx].revents )
	    drainLog();
	if ( (pididx >= 0 && pfds[pididx].revents) || (pididx < 0 && peek()) )
	{
	    peek();
	    return Wait::Ended;
	}
	if ( deadline >= 0 && nowMs() >= deadline )
	    return Wait::TimedOut;
    }
}


bool ChildProcess::writeAll( const void* ptr, size_t nrbytes, int timeoutMs )
{
    timedout_ = false;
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
    const bool waspending = sigismember( &pending, SIGPIPE ) == 1;

    const long long deadline = deadlineFor( timeoutMs );
    const char* buf = static_cast<const char*>( ptr );
    size_t left = nrbytes;
    int err = 0;
    std::string why;
    while ( left > 0 )
    {
	const ssize_t nw = ::write( infd_, buf, left );
	if ( nw >= 0 )
	{
	    buf += nw;
	    left -= size_t(nw);
	    continue;
	}
	if ( errno == EINTR )
	    continue;
	if ( errno != EAGAIN )
	    { err = errno; break; }

	const Wait res = waitFor( infd_, POLLOUT, deadline );
	if ( res == Wait::Ready )
	    continue;
	if ( res == Wait::Ended )
	    why = "the program ended (" + exitText() + ")";
	else if ( res == Wait::TimedOut )
	{
	    timedout_ = true;
	    why = "input not taken within " + std::to_string(timeoutMs)
		+ " ms";
	}
	else
	    why = errnoText( errno );
	break;
    }

    if ( err == EPIPE && !waspending )
    {
	const timespec nowait = { 0, 0 };
	while ( sigtimedwait(&pipeset,nullptr,&nowait) < 0 && errno == EINTR )
	    {}
    }
    pthread_sigmask( SIG_SETMASK, &oldset, nullptr );

    if ( err == EPIPE && waitForExit(cEndGraceMs) != StillActive )
	why = "the program ended (" + exitText() + ")";
    else if ( err != 0 )
	why = errnoText( err );
    if ( !why.empty() )
	{ failWith( "writeAll", why ); return false; }
    return true;
}


bool ChildProcess::readExact( void* ptr, size_t nrbytes, int timeoutMs )
{
    timedout_ = false;
    if ( outfd_ < 0 )
    {
	errmsg_ = "ChildProcess::readExact - no stdout";
	return false;
    }

    const long long deadline = deadlineFor( timeoutMs );
    char* buf = static_cast<char*>( ptr );
    size_t got = 0;
    bool endseen = false;
    const auto progress = [&]()
    { return std::to_string(got) + " of " + std::to_string(nrbytes)
	     + " bytes"; };
    while ( got < nrbytes )
    {
	const ssize_t nr = ::read( outfd_, buf+got, nrbytes-got );
	if ( nr > 0 )
	    { got += size_t(nr); continue; }
	if ( nr == 0 )
	{
	    if ( waitForExit(cEndGraceMs) != StillActive )
		failWith( "readExact", "the program ended (" + exitText()
				       + ") after " + progress() );
	    else
		failWith( "readExact", "output ended after " + progress() );
	    return false;
	}
	if ( errno == EINTR )
	    continue;
	if ( errno != EAGAIN )
	    { failWith( "readExact", errnoText(errno) ); return false; }
	if ( endseen )
	{
	    // What it wrote before it ended is read: nothing more comes
	    failWith( "readExact", "the program ended (" + exitText()
				   + ") after " + progress() );
	    return false;
	}

	const Wait res = waitFor( outfd_, POLLIN, deadline );
	if ( res == Wait::Ended )
	    endseen = true;
	else if ( res == Wait::TimedOut )
	{
	    timedout_ = true;
	    failWith( "readExact", "no answer within " +
			std::to_string(timeoutMs) + " ms (" + progress() + ")" );
	    return false;
	}
	else if ( res == Wait::Error )
	    { failWith( "readExact", errnoText(errno) ); return false; }
    }
    return true;
}


bool ChildProcess::readToEnd( std::string& out, size_t cap, int timeoutMs )
{
    out.clear();
    timedout_ = false;
    if ( outfd_ < 0 )
    {
	errmsg_ = "ChildProcess::readToEnd - no stdout";
	return false;
    }

    const long long deadline = deadlineFor( timeoutMs );
    bool endseen = false;
    char buf[4096];
    for ( ;; )
    {
	const ssize_t nr = ::read( outfd_, buf, sizeof(buf) );
	if ( nr > 0 )
	{
	    if ( size_t(nr) > cap - std::min(cap,out.size()) )
	    {
		failWith( "readToEnd", "output exceeds " + std::to_string(cap)
				       + " bytes" );
		return false;
	    }
	    out.append( buf, size_t(nr) );
	    continue;
	}
	if ( nr == 0 )
	    return true;
	if ( errno == EINTR )
	    continue;
	if ( errno != EAGAIN )
	    { failWith( "readToEnd", errnoText(errno) ); return false; }
	if ( endseen )
	    return true;	// what it started may keep the pipe open

	const Wait res = waitFor( outfd_, POLLIN, deadline );
	if ( res == Wait::Ended )
	    endseen = true;
	else if ( res == Wait::TimedOut )
	{
	    timedout_ = true;
	    failWith( "readToEnd", "no end of output within "
				   + std::to_string(timeoutMs) + " ms" );
	    return false;
	}
	else if ( res == Wait::Error )
	    { failWith( "readToEnd", errnoText(errno) ); return false; }
    }
}


// A child that reads its stdin to the end waits for this before it can finish.
void ChildProcess::closeInput()
{
    closeFd( infd_ );
}


int ChildProcess::exitCodeNoWait()
{
    drainLog();
    if ( pid_ < 0 )
	return exitcode_;
    return peek() ? exitcode_ : StillActive;
}


int ChildProcess::waitForExit( int timeoutMs )
{
    if ( pid_ < 0 || peek() )
	return exitcode_;

    const long long deadline = deadlineFor( timeoutMs );
    for ( ;; )
    {
	drainLog();
	if ( peek() )
	    return exitcode_;
	long long waitms = deadline < 0 ? -1 : deadline - nowMs();
	if ( deadline >= 0 && waitms <= 0 )
	    return StillActive;
	if ( pidfd_ < 0 && (waitms < 0 || waitms > 20) )
	    waitms = 20;
	pollfd pfds[2];
	int nfds = 0;
	if ( pidfd_ >= 0 )
	    pfds[nfds++] = { pidfd_, POLLIN, 0 };
	if ( errfd_ >= 0 )
	    pfds[nfds++] = { errfd_, POLLIN, 0 };
	if ( ::poll(pfds,nfds_t(nfds),int(waitms)) < 0 && errno != EINTR )
	    std::this_thread::sleep_for( std::chrono::milliseconds(5) );
    }
}


bool ChildProcess::running() const
{
    if ( pid_ < 0 || ended_ )
	return false;
    siginfo_t info;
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
    closeInput();
    if ( pid_ < 0 || reaped_ )
    {
	finishLog();
	closeFds();
	return exitcode_;
    }

    // What the child started goes with it, also when it ended by itself
    const bool wasrunning = !peek();
    ::kill( -pid_, SIGTERM );
    if ( wasrunning )
	waitForExit( graceMs < 0 ? 0 : graceMs );
    // The child is not reaped yet, so the group id is still ours
    ::kill( -pid_, SIGKILL );
    reapNow();
    // What left the group, for a session of its own, still has the mark
    if ( !mark_.empty() )
	endMarked( mark_, false, false );
    finishLog();
    closeFds();
    return wasrunning ? StillActive : exitcode_;
}
