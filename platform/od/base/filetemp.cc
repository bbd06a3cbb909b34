/*
 * Names temporary files so that their owner can be read back from the name, and uses that to clear
 * what dead processes left. tempNameBeside() builds the name and sweeps a folder at its first use;
 * removeStaleTemps() parses names with isTempName() and asks isProcessAlive() about the pid.
 * Process stamps add the start time to the pid for a stricter test. The remaining functions swap,
 * link and sync paths, falling back to slower steps where the file system lacks the direct one.
 */
#include "filetemp.h"
#include "file.h"
#include "filepath.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace File
{

BufferString tempNameBeside( const char* fnm )
{
    static std::atomic<int> counter( 0 );
    const FilePath fp( fnm ? fnm : "" );
    // Once per folder and process: a folder of many files is not listed
    // again for each file written into it.
    static std::mutex sweptlock;
    static std::set<std::string> swept;
    const BufferString dir = fp.pathOnly().isEmpty() ? BufferString(".")
						     : fp.pathOnly();
    bool first = false;
    {
	// The lock covers the set alone: the sweep runs after it is released, so a slow folder listing
	// does not hold up other threads.
	std::lock_guard<std::mutex> lock( sweptlock );
	first = swept.insert( dir.stdStr() ).second;
    }
    if ( first )
	removeStaleTemps( dir.buf() );
    // The pid separates processes and the atomic counter separates threads and calls within one.
    return FilePath( fp.pathOnly().buf(),
	BufferString(".",fp.fileName().buf(),".").add(int(::getpid()))
		.add(".").add(counter++).add(".tmp").buf() ).fullPath();
}

static bool allDigits( const std::string& s )
{
    // At most 9 digits, so that atoi cannot overflow an int.
    if ( s.empty() || s.size() > 9 ) return false;
    for ( const char c : s )
	if ( c < '0' || c > '9' ) return false;
    return true;
}

// Strips the name from its end, so dots in the target name do no harm: ".data.bin.1234.7.tmp"
// loses ".tmp", then "7", then gives pid 1234 and target "data.bin".
bool isTempName( const char* filenm, int& pid, BufferString* targetnm )
{
    std::string nm( filenm ? filenm : "" );
    if ( nm.size() < 8 || nm[0] != '.' ) return false;
    for ( const char* sfx : { "-journal", "-wal", "-shm" } )
    {
	const size_t len = std::strlen( sfx );
	if ( nm.size() > len && nm.compare(nm.size()-len,len,sfx) == 0 )
	    { nm.resize( nm.size()-len ); break; }
    }
    if ( nm.size() < 8 || nm.compare(nm.size()-4,4,".tmp") != 0 )
	return false;
    nm.resize( nm.size()-4 );
    const size_t dotn = nm.rfind( '.' );
    if ( dotn == std::string::npos || !allDigits(nm.substr(dotn+1)) )
	return false;
    nm.resize( dotn );
    const size_t dotp = nm.rfind( '.' );
    if ( dotp == std::string::npos || dotp < 2
      || !allDigits(nm.substr(dotp+1)) )
	return false;
    pid = std::atoi( nm.c_str()+dotp+1 );
    if ( targetnm ) *targetnm = nm.substr( 1, dotp-1 ).c_str();
    return pid > 0;
}

bool isProcessAlive( int pid )
{
    if ( pid <= 0 ) return false;
    if ( pid == int(::getpid()) ) return true;
    // Signal 0 sends nothing and just tests for the process; EPERM means that it exists but
    // belongs to another user.
    return ::kill( pid, 0 ) == 0 || errno == EPERM;
}

// Field 22 of /proc/<pid>/stat, after the command name in parentheses.
static BufferString startTicks( int pid )
{
    std::ifstream strm( BufferString("/proc/",pid,"/stat").buf() );
    std::stringstream ss;
    ss << strm.rdbuf();
    const std::string txt = ss.str();
    // The command name may itself hold spaces and parentheses, so counting starts behind the last
    // ')', where the next word is field 3.
    const size_t close = txt.rfind( ')' );
    if ( close == std::string::npos ) return BufferString();
    std::istringstream rest( txt.substr(close+1) );
    std::string field;
    for ( int idx=3; idx<=22 && (rest >> field); idx++ )
	if ( idx == 22 ) return BufferString( field.c_str() );
    return BufferString();
}

BufferString processStamp()
{
    const int pid = int( ::getpid() );
    return BufferString( "", pid, ":" ).add( startTicks(pid) );
}

bool isProcessStampAlive( const char* stamp )
{
    const BufferString st( stamp );
    const char* colon = std::strchr( st.buf(), ':' );
    if ( !colon ) return false;
    const int pid = std::atoi( st.buf() );
    if ( !isProcessAlive(pid) ) return false;
    // A pid of a live process that began at another moment is a reuse.
    const BufferString ticks = startTicks( pid );
    // If the start time cannot be read, the live pid alone decides and the stamp counts as alive.
    return ticks.isEmpty() || ticks == colon+1;
}

int removeStaleTemps( const char* dir, const char* targetnm )
{
    BufferStringSet nms;
    File::listDir( dir, nms );
    int nrremoved = 0;
    for ( const auto& nm : nms )
    {
	int pid = 0;
	BufferString target;
	if ( !isTempName(nm.buf(),pid,&target) || isProcessAlive(pid) )
	    continue;
	if ( targetnm && target != targetnm )
	    continue;
	const BufferString full = FilePath( dir, nm.buf() ).fullPath();
	struct stat st;
	// lstat looks at a symbolic link itself, so a link to a folder is unlinked and the folder
	// behind it is left alone.
	if ( ::lstat(full.buf(),&st) != 0 ) continue;
	const bool ok = S_ISDIR(st.st_mode) ? File::removeDir( full.buf() )
					    : ::unlink( full.buf() ) == 0;
	if ( ok ) nrremoved++;
    }
    return nrremoved;
}

bool exchange( const char* a, const char* b, BufferString& err )
{
    if ( ::renameat2(AT_FDCWD,a,AT_FDCWD,b,RENAME_EXCHANGE) == 0 )
	return true;
    // These codes mean that the one-step swap is not supported here; other errors are real and end
    // the call.
    if ( errno != EINVAL && errno != ENOSYS && errno != ENOTSUP )
    {
	err = BufferString( "cannot swap '", a, "' and '" ).add( b )
		.add( "': " ).add( std::strerror(errno) );
	return false;
    }
    // Without the one-step swap b is missing for a moment.
    const BufferString aside = tempNameBeside( b );
    if ( ::rename(b,aside.buf()) != 0 )
    {
	err = BufferString( "cannot move '", b, "' aside: " )
		.add( std::strerror(errno) );
	return false;
    }
    if ( ::rename(a,b) != 0 )
    {
	// The message is built before b is put back, since that rename may change errno.
	err = BufferString( "cannot rename '", a, "' to '" ).add( b )
		.add( "': " ).add( std::strerror(errno) );
	::rename( aside.buf(), b );
	return false;
    }
    if ( ::rename(aside.buf(),a) != 0 )
    {
	err = BufferString( "cannot rename '", aside, "' to '" ).add( a )
		.add( "': " ).add( std::strerror(errno) );
	return false;
    }
    return true;
}

bool linkOrCopy( const char* from, const char* to, BufferString& err )
{
    if ( ::link(from,to) == 0 )
	return true;
    // Stops here, because the copy below would replace an existing file.
    if ( errno == EEXIST )
    {
	err = BufferString( "cannot link to '", to, "': it exists" );
	return false;
    }
    // Another file system or no links there: a copy of our own.
    BufferString content;
    if ( !File::getContent(from,content) )
    {
	err = BufferString( "cannot read '", from, "'" );
	return false;
    }
    return File::writeAtomic( to, content, err );
}

// Syncs the folder's entries, not the contents of the files in it; call it after the rename that
// must last.
bool syncDir( const char* dir )
{
    const int fd = ::open( dir, O_RDONLY|O_DIRECTORY|O_CLOEXEC );
    if ( fd < 0 ) return false;
    const bool ok = ::fsync( fd ) == 0;
    ::close( fd );
    return ok;
}

}
