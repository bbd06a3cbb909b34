/*
 * Wraps POSIX file calls for paths given as C strings. Reading and writing handle whole files:
 * copy() loads the source through getContent() and stores it through writeAtomic(), whose
 * overloads end in the one taking two blocks. That one writes a temporary file beside the target,
 * syncs it and then renames it, so the target name holds either its old or its new content.
 */
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include <dirent.h>
#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <vector>

namespace File
{

bool exists( const char* p )
{ struct stat st; return p && *p && ::stat(p,&st) == 0; }

bool isFile( const char* p )
{ struct stat st; return p && *p && ::stat(p,&st) == 0 && S_ISREG(st.st_mode); }

bool isDirectory( const char* p )
{ struct stat st; return p && *p && ::stat(p,&st) == 0 && S_ISDIR(st.st_mode); }

bool isReadable( const char* p )
{ return p && *p && ::access(p,R_OK) == 0; }

bool isWritable( const char* p )
{ return p && *p && ::access(p,W_OK) == 0; }

bool isExecutable( const char* p )
{ return isFile(p) && ::access(p,X_OK) == 0; }

// -1 tells a failed stat from an empty file's 0.
od_int64 getFileSize( const char* p )
{
    struct stat st;
    if ( !p || ::stat(p,&st) != 0 ) return -1;
    return od_int64( st.st_size );
}

bool createDir( const char* p )
{
    if ( !p || !*p ) return false;
    if ( isDirectory(p) ) return true;
    const FilePath fp( p );
    BufferString cur( fp.isAbsolute() ? "/" : "" );
    // Makes each level in turn: /a/b gives /a, then /a/b. EEXIST is accepted because another
    // process may create the level between the test and mkdir.
    for ( int i=0; i<fp.nrLevels(); i++ )
    {
	if ( i ) cur.add( "/" );
	cur.add( fp.dir(i) );
	if ( !isDirectory(cur.buf()) && ::mkdir(cur.buf(),0755) != 0
	  && errno != EEXIST )
	    return false;
    }
    // EEXIST can also mean a plain file in the way, so the result is tested again.
    return isDirectory( p );
}

bool remove( const char* p )
{
    if ( !isFile(p) )
    {
	struct stat st;	// a dangling link may go too
	if ( !p || ::lstat(p,&st) != 0 || !S_ISLNK(st.st_mode) )
	    return false;
    }
    return ::unlink( p ) == 0;
}

bool removeDir( const char* p )
{
    if ( !isDirectory(p) ) return false;
    BufferStringSet nms;
    listDir( p, nms );
    bool ok = true;
    for ( const auto& nm : nms )
    {
	const BufferString full = FilePath( p, nm.buf() ).fullPath();
	struct stat st;
	// lstat does not follow links, so a link to a directory is unlinked and the tree behind it is
	// not entered. The call stands before && ok so that one failure does not stop the rest.
	if ( ::lstat(full.buf(),&st) == 0 && S_ISDIR(st.st_mode) )
	    ok = removeDir( full.buf() ) && ok;
	else
	    ok = ::unlink( full.buf() ) == 0 && ok;
    }
    return ::rmdir( p ) == 0 && ok;
}

bool rename( const char* from, const char* to )
{ return from && to && ::rename( from, to ) == 0; }

bool copy( const char* from, const char* to )
{
    BufferString content, err;
    return getContent( from, content ) && writeAtomic( to, content, err );
}

bool getContent( const char* p, BufferString& out )
{
    if ( !isFile(p) ) return false;
    std::ifstream strm( p, std::ios::binary );
    if ( !strm ) return false;
    // One read of the size the file has: no growing buffer and no copies,
    // which for a large stored object cost more than the read itself.
    std::string data;
    strm.seekg( 0, std::ios::end );
    const std::streamoff sz = strm.tellg();
    strm.seekg( 0, std::ios::beg );
    if ( sz > 0 && strm )
    {
	data.resize( size_t(sz) );
	strm.read( &data[0], sz );
	// A file that shrank meanwhile gives fewer bytes than asked.
	data.resize( size_t(strm.gcount()) );
    }
    if ( strm.bad() ) return false;
    strm.clear();
    // What a file that grew meanwhile has beyond that
    std::ostringstream rest;
    rest << strm.rdbuf();
    if ( strm.bad() ) return false;
    data += rest.str();
    // out changes only here, so a failed read leaves it as it was; swapping avoids a copy.
    out.stdStr().swap( data );
    return true;
}

bool writeAtomic( const char* fnm, const void* data, od_int64 sz,
		  BufferString& err )
{ return writeAtomic( fnm, data, sz, nullptr, 0, err ); }

bool writeAtomic( const char* fnm, const void* head, od_int64 headsz,
		  const void* tail, od_int64 tailsz, BufferString& err )
{
    if ( !fnm || !*fnm ) { err = "no file name"; return false; }
    const FilePath fp( fnm );
    const BufferString dir = fp.pathOnly();
    File::removeStaleTemps( dir.buf(), fp.fileName().buf() );
    // A fresh name each time, created exclusively: never follows a link.
    BufferString tmp;
    int fd = -1;
    for ( int attempt=0; fd<0 && attempt<100; attempt++ )
    {
	tmp = tempNameBeside( fnm );
	fd = ::open( tmp.buf(), O_WRONLY|O_CREAT|O_EXCL|O_CLOEXEC, 0644 );
	// Just a name already taken is worth another try with a fresh one.
	if ( fd < 0 && errno != EEXIST ) break;
    }
    if ( fd < 0 )
    {
	err = BufferString( "cannot create '", tmp, "': " )
		.add( std::strerror(errno) );
	return false;
    }
    const struct { const void* data; od_int64 sz; } blocks[2] =
		{ { head, headsz }, { tail, tailsz } };
    for ( const auto& blk : blocks )
    {
	const char* p = static_cast<const char*>( blk.data );
	od_int64 left = blk.sz;
	// write may take part of a block, so p and left move on by what it took; a null tail of size 0
	// skips the loop.
	while ( left > 0 )
	{
	    const ssize_t n = ::write( fd, p, size_t(left) );
	    if ( n < 0 && errno == EINTR ) continue;
	    if ( n <= 0 )
	    {
		err = BufferString( "cannot write '", tmp, "': " )
			.add( n < 0 ? std::strerror(errno) : "disk full" );
		::close( fd ); ::unlink( tmp.buf() );
		return false;
	    }
	    p += n; left -= n;
	}
    }
    const bool synced = ::fsync( fd ) == 0;
    // The single | makes close run even when the sync failed, so the descriptor is not left open.
    if ( !synced | (::close(fd) != 0) )
    {
	err = BufferString( "cannot write '", tmp, "': " )
		.add( std::strerror(errno) );
	::unlink( tmp.buf() );
	return false;
    }
    // The data is synced before this step, so that a crash does not leave the name on content that
    // never reached the disk.
    if ( ::rename(tmp.buf(),fnm) != 0 )
    {
	err = BufferString( "cannot replace '", fnm, "': " )
		.add( std::strerror(errno) );
	::unlink( tmp.buf() );
	return false;
    }
    syncDir( dir.buf() );
    return true;
}

bool writeAtomic( const char* fnm, const BufferString& content,
		  BufferString& err )
{ return writeAtomic( fnm, content.buf(), content.size(), err ); }

void listDir( const char* dir, BufferStringSet& names, bool filesonly )
{
    DIR* d = dir ? ::opendir( dir ) : nullptr;
    if ( !d ) return;
    BufferStringSet res;
    while ( struct dirent* de = ::readdir(d) )
    {
	const BufferString nm( de->d_name );
	if ( nm == "." || nm == ".." ) continue;
	// readdir gives bare names, so the folder goes in front before the test.
	if ( filesonly && !isFile(FilePath(dir,nm.buf()).fullPath().buf()) )
	    continue;
	res.add( nm );
    }
    ::closedir( d );
    // readdir has no set order. Only the new names are sorted; those already in the caller's set
    // stay in front.
    res.sort();
    names.add( res );
}

BufferString getCurrentPath()
{
    char buf[4096];
    return ::getcwd(buf,sizeof(buf)) ? BufferString(buf) : BufferString();
}

BufferString makeTempDir( const char* prefix )
{
    const BufferString tmpdir = FilePath::getTempDir();
    if ( tmpdir.isEmpty() ) return BufferString();
    // mkdtemp needs a template ending in six X characters and replaces them in place, hence the
    // writable copy below with its closing null.
    BufferString templ = FilePath( tmpdir.buf(),
		BufferString(prefix && *prefix ? prefix : "dir","_XXXXXX").buf() )
		.fullPath();
    std::vector<char> buf( templ.buf(), templ.buf()+templ.size()+1 );
    if ( !::mkdtemp(buf.data()) ) return BufferString();
    return BufferString( buf.data() );
}

}
