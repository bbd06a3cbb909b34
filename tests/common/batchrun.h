#pragma once
// Runs the real od_batch of the build as its own process, its standard
// output and error read together. A run still going after its time is
// killed and told as not ended, so a test never waits for ever.

#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testutil
{

typedef std::vector<std::string> BatchArgs;

struct BatchRun
{
    bool	ended_ = false;
    int		status_ = -1;	// the exit status, or 128 + the signal
    std::string	out_;
};

// od_batch ARGS with its standard output and error on outfd.
inline pid_t spawnBatch( const BatchArgs& args, int outfd )
{
    const std::string prog = std::string( ORV_BIN_DIR ) + "/od_batch";
    const pid_t pid = ::fork();
    if ( pid != 0 ) return pid;
    ::dup2( outfd, 1 ); ::dup2( outfd, 2 );
    std::vector<char*> argv;
    argv.push_back( const_cast<char*>(prog.c_str()) );
    for ( const auto& a : args ) argv.push_back( const_cast<char*>(a.c_str()) );
    argv.push_back( nullptr );
    ::execv( prog.c_str(), argv.data() );
    ::_exit( 127 );
}

inline BatchRun runBatch( const BatchArgs& args, int maxseconds=300 )
{
    BatchRun run;
    int fds[2];
    if ( ::pipe(fds) != 0 ) return run;
    const pid_t pid = spawnBatch( args, fds[1] );
    ::close( fds[1] );
    const int maxpolls = 2 * maxseconds;	// of half a second
    int nrpolls = 0;
    char buf[4096];
    while ( true )
    {
	pollfd pfd{ fds[0], POLLIN, 0 };
	const int nr = ::poll( &pfd, 1, 500 );
	if ( nr == 0 && ++nrpolls >= maxpolls ) break;
	if ( nr <= 0 ) continue;
	const ssize_t nrread = ::read( fds[0], buf, sizeof(buf) );
	if ( nrread <= 0 ) { run.ended_ = true; break; }
	run.out_.append( buf, size_t(nrread) );
    }
    ::close( fds[0] );
    if ( !run.ended_ ) ::kill( pid, SIGKILL );
    int status = 0;
    ::waitpid( pid, &status, 0 );
    run.status_ = WIFEXITED(status) ? WEXITSTATUS(status)
				    : 128 + WTERMSIG(status);
    return run;
}

} // namespace testutil
