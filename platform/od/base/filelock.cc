/*
 * Polls a non-blocking flock until it succeeds or a deadline passes. The constructor stores the
 * descriptor in fd_ just when the lock is held, so callers test isLocked() first and read errMsg()
 * on failure.
 */
#include "filelock.h"
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace File
{

ExclusiveLock::ExclusiveLock( const char* fnm, double maxwaitsecs )
{
    if ( !fnm || !*fnm ) { errmsg_ = "no lock file name"; return; }
    // flock, not fcntl: its lock belongs to the open file, so two threads
    // of one process exclude each other as two processes do.
    const int fd = ::open( fnm, O_RDWR|O_CREAT|O_CLOEXEC|O_NOFOLLOW, 0644 );
    if ( fd < 0 )
    {
	errmsg_ = BufferString( "cannot open the lock file '", fnm, "': " )
		.add( std::strerror(errno) );
	return;
    }
    const auto until = std::chrono::steady_clock::now()
	+ std::chrono::microseconds( od_int64(maxwaitsecs*1e6) );
    int waitus = 200;
    while ( true )
    {
	if ( ::flock(fd,LOCK_EX|LOCK_NB) == 0 )
	    { fd_ = fd; return; }
	if ( errno == EINTR ) continue;
	if ( errno != EWOULDBLOCK )
	{
	    errmsg_ = BufferString( "cannot lock '", fnm, "': " )
		    .add( std::strerror(errno) );
	    break;
	}
	// Tested after an attempt, so a wait of 0 still tries once.
	if ( std::chrono::steady_clock::now() >= until )
	{
	    errmsg_ = BufferString( "'", fnm, "' stays locked by another"
				    " process" );
	    break;
	}
	std::this_thread::sleep_for( std::chrono::microseconds(waitus) );
	// Pauses grow 200, 400, 800, 1600, 3200 microseconds and then stay there.
	if ( waitus < 2000 ) waitus *= 2;	// writers hold it briefly
    }
    ::close( fd );
}

ExclusiveLock::~ExclusiveLock()
{ release(); }

void ExclusiveLock::release()
{
    // Makes a second release, or the destructor after release(), do nothing.
    if ( fd_ < 0 ) return;
    ::flock( fd_, LOCK_UN );
    ::close( fd_ );
    fd_ = -1;
}

}
