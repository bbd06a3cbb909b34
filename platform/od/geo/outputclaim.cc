/*
 * Claims an output name for the running process so that two runs do not make the same thing
 * unnoticed. For a plain path the constructor locks the target's folder, clears claims of dead
 * processes, looks for claims of other processes and for the target itself, then writes a claim
 * file holding this process's stamp. For a data-store name it leaves those decisions to
 * IOMan::claimEntry and keeps the entry it returns. Both constructors leave their outcome in
 * state_, which release() tests before it undoes the claim; the destructor calls release().
 */
#include "outputclaim.h"
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include "ioman.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

static const char* sClaimExt = ".claim";

namespace
{

// flock on the folder itself: no lock file is left beside the outputs.
class DirLock
{
public:
    // Blocks until the lock is free. On failure fd_ stays or becomes -1 and errmsg_ tells why, so
    // callers have to test isLocked() first.
    DirLock( const char* dir )
    {
	fd_ = ::open( dir, O_RDONLY|O_DIRECTORY|O_CLOEXEC );
	if ( fd_ < 0 )
	{
	    errmsg_ = BufferString( "cannot open the folder '", dir, "': " )
		    .add( std::strerror(errno) );
	    return;
	}
	while ( ::flock(fd_,LOCK_EX) != 0 )
	{
	    // A signal can interrupt the wait; that is no failure, so the lock is asked for again.
	    if ( errno == EINTR ) continue;
	    errmsg_ = BufferString( "cannot lock the folder '", dir, "': " )
		    .add( std::strerror(errno) );
	    ::close( fd_ ); fd_ = -1;
	    return;
	}
    }
    ~DirLock()
    { if ( fd_ >= 0 ) { ::flock( fd_, LOCK_UN ); ::close( fd_ ); } }
    bool isLocked() const	{ return fd_ >= 0; }
    BufferString errmsg_;
private:
    int fd_ = -1;
};

BufferString claimStamp( const char* fnm )
{
    BufferString txt;
    if ( !File::getContent(fnm,txt) ) return BufferString();
    txt.trimBlanks();
    return txt;
}

} // namespace


// Takes the name apart from the end, because the target may contain dots itself:
// ".out.dat.1234.claim" gives target "out.dat" and pid 1234.
bool OutputClaim::isClaimFileName( const char* filenm, int& pid,
				   BufferString* targetnm )
{
    std::string nm( filenm ? filenm : "" );
    const size_t extlen = std::strlen( sClaimExt );
    // The shortest name that fits is ".a.1" plus the extension, hence the 4.
    if ( nm.size() < extlen+4 || nm[0] != '.'
      || nm.compare(nm.size()-extlen,extlen,sClaimExt) != 0 )
	return false;
    nm.resize( nm.size()-extlen );
    // The last dot separates the pid. A dot before position 2 would leave an empty target, and
    // more than 9 digits might not fit the int that atoi returns.
    const size_t dot = nm.rfind( '.' );
    if ( dot == std::string::npos || dot < 2 || dot+1 >= nm.size()
      || nm.size()-dot-1 > 9 )
	return false;
    for ( size_t idx=dot+1; idx<nm.size(); idx++ )
	if ( nm[idx] < '0' || nm[idx] > '9' ) return false;
    pid = std::atoi( nm.c_str()+dot+1 );
    if ( targetnm ) *targetnm = nm.substr( 1, dot-1 ).c_str();
    return pid > 0;
}

// Under the folder's lock.
int OutputClaim::removeStale( const char* dir )
{
    // Takes no lock itself: the constructor calls this while holding one, and a second flock
    // through a newly opened descriptor would wait for the first forever.
    BufferStringSet nms;
    File::listDir( dir, nms, true );
    int nrremoved = 0;
    for ( const auto& nm : nms )
    {
	int pid = 0;
	if ( !isClaimFileName(nm.buf(),pid) )
	    continue;
	const BufferString full = FilePath( dir, nm.buf() ).fullPath();
	if ( File::isProcessStampAlive(claimStamp(full.buf()).buf()) )
	    continue;
	if ( File::remove(full.buf()) )
	    nrremoved++;
    }
    return nrremoved;
}


OutputClaim::OutputClaim( const char* path, bool replace, bool mustnotexist )
{
    const FilePath fp( path ? path : "" );
    const BufferString dir = fp.pathOnly().isEmpty() ? BufferString(".")
						      : fp.pathOnly();
    const BufferString nm = fp.fileName();
    if ( nm.isEmpty() )
	{ errmsg_ = "OutputClaim - no output name given"; return; }
    if ( !File::isDirectory(dir.buf()) )
    {
	errmsg_ = BufferString( "OutputClaim - the folder '", dir,
				"' does not exist" );
	return;
    }
    // Held until the constructor returns, so that looking for other claims and writing our own is
    // one step to other claimers.
    const DirLock lock( dir.buf() );
    if ( !lock.isLocked() )
	{ errmsg_ = BufferString( "OutputClaim - ", lock.errmsg_ ); return; }
    // Has to come before the listing below, or the claim of a dead process would count as another
    // run.
    removeStale( dir.buf() );
    const BufferString mystamp = File::processStamp();
    const int mypid = int( ::getpid() );
    BufferStringSet nms;
    File::listDir( dir.buf(), nms, true );
    for ( const auto& fnm : nms )
    {
	int pid = 0;
	BufferString target;
	// A claim with our own pid is no other run and does not refuse us.
	if ( !isClaimFileName(fnm.buf(),pid,&target) || target != nm
	  || pid == mypid )
	    continue;
	byother_ = true;
    }
    // With replace on, the claim goes ahead although byother_ may be set, so isOK() and
    // isBeingMade() can both be true.
    if ( !replace && (byother_ || (mustnotexist && File::exists(path))) )
    {
	state_ = Exists;
	errmsg_ = BufferString( "OutputClaim - '", path, "' exists" );
	if ( byother_ ) errmsg_.add( " (another run is making it)" );
	return;
    }
    // The pid in the name gives every claiming process its own file, so claims of several
    // replacing runs can stand side by side.
    claimfnm_ = FilePath( dir.buf(), BufferString(".",nm,".").add(mypid)
				     .add(sClaimExt).buf() ).fullPath();
    // Written in place: readers hold the folder's lock, so none sees half
    // of it, and a kill leaves no temporary file of it.
    const int fd = ::open( claimfnm_.buf(),
			   O_WRONLY|O_CREAT|O_TRUNC|O_CLOEXEC|O_NOFOLLOW, 0644 );
    // A short write counts as failure too, as half a stamp would not identify this process.
    const bool written = fd >= 0
	&& ::write( fd, mystamp.buf(), size_t(mystamp.size()) )
	    == ssize_t(mystamp.size());
    if ( !written )
    {
	errmsg_ = BufferString( "OutputClaim - cannot claim '", path, "': " )
		.add( std::strerror(errno) );
	if ( fd >= 0 ) { ::close( fd ); File::remove( claimfnm_.buf() ); }
	claimfnm_.setEmpty();
	return;
    }
    ::close( fd );
    state_ = Claimed;
}


OutputClaim::OutputClaim( const IOObjContext& ctxt, const char* nm,
			  bool replace )
{
    bool exists = false, bymaker = false;
    // existed_ is filled in by this call; it is what replacesExisting() returns.
    ioobj_ = IOM().claimEntry( ctxt, nm, replace, exists, bymaker, existed_ );
    byother_ = bymaker;
    if ( ioobj_ )
	state_ = Claimed;
    else
    {
	state_ = exists ? Exists : Failed;
	errmsg_ = IOM().errMsg();
    }
}


OutputClaim::~OutputClaim()
{
    release();
}


void OutputClaim::release()
{
    // Makes a second call harmless, such as the destructor's after an explicit release().
    if ( state_ != Claimed )
	return;
    state_ = Released;
    if ( !claimfnm_.isEmpty() )
    {
	// Under the lock: a claimer never sees half a claim set.
	const BufferString dir = FilePath( claimfnm_.buf() ).pathOnly();
	const DirLock lock( dir.buf() );
	File::remove( claimfnm_.buf() );
	claimfnm_.setEmpty();
    }
    if ( ioobj_ )
    {
	// Needs the key from ioobj_, so it precedes the delete. An entry that has its data by now
	// stays in the store.
	IOM().releaseClaim( ioobj_->key() );
	delete ioobj_;
	ioobj_ = nullptr;
    }
}
