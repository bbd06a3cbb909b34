/*
 * Creates a uniquely named file in the temp folder, writes the content and hands back its path.
 * fnm is emptied first and set only after a successful close, so a caller gets a path only for a
 * completely written file.
 */
#include "privatefile.h"

#include "filepath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

bool File::writeNewPrivateTemp( const char* prefix, const char* ext,
				const std::string& content, BufferString& fnm,
				BufferString& errmsg )
{
    fnm.setEmpty();
    const BufferString dir = FilePath::getTempDir();
    if ( dir.isEmpty() )
    {
	errmsg = "no private temp folder";
	return false;
    }
    BufferString suffix;
    if ( ext && *ext )
	suffix.add( *ext == '.' ? "" : "." ).add( ext );
    const BufferString templ = FilePath( dir.buf(),
	BufferString(prefix && *prefix ? prefix : "tmp","_XXXXXX",suffix)
		.buf() ).fullPath();
    // mkstemps replaces the X's in place, so it needs a writable copy with the NUL; the suffix
    // length, 5 for ".html", tells it where they end.
    std::vector<char> buf( templ.buf(), templ.buf()+templ.size()+1 );
    // mkstemps: O_CREAT|O_EXCL, mode 0600, random name.
    const int fd = ::mkstemps( buf.data(), int(suffix.size()) );
    if ( fd < 0 )
    {
	errmsg = BufferString( "cannot create a file in '", dir, "': " )
		    .add( std::strerror(errno) );
	return false;
    }
    const char* p = content.data();
    size_t left = content.size();
    while ( left > 0 )
    {
	const ssize_t n = ::write( fd, p, left );
	// Interrupted before any byte was written: try the same part again.
	if ( n < 0 && errno == EINTR ) continue;
	if ( n <= 0 )
	{
	    errmsg = BufferString( "cannot write '", buf.data(), "': " )
			.add( std::strerror(errno) );
	    ::close( fd );
	    ::unlink( buf.data() );
	    return false;
	}
	p += n; left -= size_t(n);
    }
    // Some file systems report a failed write only at close.
    if ( ::close(fd) != 0 )
    {
	errmsg = BufferString( "cannot write '", buf.data(), "'" );
	::unlink( buf.data() );
	return false;
    }
    fnm = buf.data();
    return true;
}
