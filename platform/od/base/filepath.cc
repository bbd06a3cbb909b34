/*
 * Splits paths into levels, edits them and joins them again, and supplies names in a private
 * temporary folder. add does the parsing for set, the constructors and setFileName, so lvls_ never
 * holds empty or "." levels from there. The work is done on text alone: ".." is resolved without
 * asking the file system, so links are not considered. Just the two temporary-path functions touch
 * the disk.
 */
#include "filepath.h"
#include "envvars.h"
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

FilePath& FilePath::set( const char* p )
{
    lvls_.setEmpty();
    isabs_ = p && *p == '/';
    return add( p );
}

FilePath& FilePath::add( const char* p )
{
    if ( !p || !*p ) return *this;
    // A leading slash counts only while there are no levels yet: adding "/b" to "a" gives "a/b".
    if ( *p == '/' && lvls_.isEmpty() ) isabs_ = true;
    std::string cur;
    for ( const char* c = p; ; c++ )
    {
	if ( *c == '/' || !*c )
	{
	    // ".." cancels the level before it, or is kept when there is none to cancel.
	    // "/a/./b//../c" becomes a, c; "a/../../b" becomes .., b.
	    if ( cur == ".." && !lvls_.isEmpty() && lvls_.last() != ".." )
		lvls_.removeSingle( lvls_.size()-1 );
	    else if ( !cur.empty() && cur != "." )
		lvls_.add( cur );
	    cur.clear();
	    // The closing null is handled like a slash first, so that the last level is stored before
	    // the loop ends.
	    if ( !*c ) break;
	}
	else
	    cur += *c;
    }
    return *this;
}

BufferString FilePath::fullPath() const
{
    BufferString res( isabs_ ? "/" : "" );
    res.add( lvls_.cat("/") );
    return res;
}

BufferString FilePath::fileName() const
{ return lvls_.isEmpty() ? BufferString() : lvls_.last(); }

BufferString FilePath::extension() const
{
    const BufferString fnm = fileName();
    const char* dot = std::strrchr( fnm.buf(), '.' );
    // A dot at the very start does not begin an extension: ".profile" has none, and "a.tar.gz" has
    // "gz".
    return dot && dot != fnm.buf() ? BufferString( dot+1 ) : BufferString();
}

BufferString FilePath::baseName() const
{
    BufferString fnm = fileName();
    const BufferString ext = extension();
    if ( !ext.isEmpty() )
	fnm = std::string( fnm.buf(), fnm.size()-ext.size()-1 );
    return fnm;
}

BufferString FilePath::pathOnly() const
{
    FilePath fp( *this );
    // Removes the last level and keeps the root: "/a" gives "/", and "a" gives an empty path.
    if ( !fp.lvls_.isEmpty() ) fp.lvls_.removeSingle( fp.lvls_.size()-1 );
    return fp.fullPath();
}

FilePath& FilePath::setFileName( const char* fnm )
{
    if ( !lvls_.isEmpty() ) lvls_.removeSingle( lvls_.size()-1 );
    return add( fnm );
}

FilePath& FilePath::setExtension( const char* ext, bool replace )
{
    if ( lvls_.isEmpty() ) return *this;
    // "x.par" with "txt" becomes "x.txt", or "x.par.txt" without replace. An empty ext with
    // replace strips the extension.
    BufferString fnm = replace ? baseName() : fileName();
    if ( ext && *ext )
    {
	if ( *ext != '.' ) fnm.add( '.' );
	fnm.add( ext );
    }
    lvls_.get( lvls_.size()-1 ) = fnm;
    return *this;
}

BufferString FilePath::getTempDir()
{
    BufferString base = GetEnvVar( "TMPDIR" );
    // A relative TMPDIR would depend on the current folder, so it is ignored.
    if ( base.isEmpty() || base[0] != '/' ) base = "/tmp";
    const BufferString dir = FilePath( base.buf(),
		BufferString("orvplugins-",int(getuid())).buf() ).fullPath();
    ::mkdir( dir.buf(), 0700 );
    // The result of mkdir is not looked at, since the folder may be there from an earlier call;
    // the test that follows judges what is there now. Any group or other permission bit refuses
    // it: 0755 & 0077 is 0055, not zero.
    struct stat st;
    // lstat: a symlink planted by someone else is refused.
    if ( ::lstat(dir.buf(),&st) != 0 || !S_ISDIR(st.st_mode)
      || st.st_uid != getuid() || (st.st_mode & 0077) )
	return BufferString();
    return dir;
}

BufferString FilePath::getTempFullPath( const char* prefix, const char* ext )
{
    const BufferString dir = getTempDir();
    if ( dir.isEmpty() ) return BufferString();
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    for ( int attempt=0; attempt<100; attempt++ )
    {
	BufferString nm( prefix && *prefix ? prefix : "tmp", "_" );
	// Takes 4 random bits per digit, 64 bits in all.
	for ( int i=0; i<16; i++ ) nm.add( hex[rd() & 15] );
	if ( ext && *ext )
	{ if ( *ext != '.' ) nm.add( '.' ); nm.add( ext ); }
	const BufferString full = FilePath( dir.buf(), nm.buf() ).fullPath();
	struct stat st;
	// A failing lstat is taken to mean that the name is free; a dangling link still counts as
	// taken.
	if ( ::lstat(full.buf(),&st) != 0 )
	    return full;
    }
    return BufferString();
}
