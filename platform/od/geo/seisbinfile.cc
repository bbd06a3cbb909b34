/*
 * Reads and writes binary object files through POSIX file descriptors. InFile::open checks the
 * fixed-length first line, then the header text, and leaves the descriptor open for positioned
 * payload reads. OutFile goes through open, any number of sized or positioned writes, and then
 * commit; without a commit, discard removes the temporary file. Payload offsets count from the
 * data offset when writing, but from the file start when reading.
 */
#include "seisbinfile.h"
#include "emobjfile.h"
#include "filepath.h"
#include "filetemp.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvBin
{

static const char* sMagic = "#OrvBinary";
// Field widths plus separators and newline, 37 bytes in total. It must agree with the scan format
// in InFile::open and the print format in OutFile::open.
static const int cFirstLineLen = 10 + 1 + 10 + 1 + 14 + 1;
static const od_int64 cMaxHeaderText = 16*1024*1024;

static BufferString errnoText()
{ return BufferString( std::strerror(errno) ); }

bool InFile::open( const char* fnm, const char* type, BufferString& err )
{
    close();
    fd_ = ::open( fnm, O_RDONLY|O_CLOEXEC );
    if ( fd_ < 0 )
    {
	err = BufferString( "cannot open: ", errnoText() );
	return false;
    }
    struct stat st;
    // A directory can also be opened read-only, so the file type is tested explicitly.
    if ( ::fstat(fd_,&st) != 0 || !S_ISREG(st.st_mode) )
	{ err = "not a regular file"; close(); return false; }
    filesz_ = st.st_size;

    char first[cFirstLineLen+1];
    if ( filesz_ < cFirstLineLen || !readAt(first,cFirstLineLen,0) )
	{ err = "file is empty or truncated"; close(); return false; }
    first[cFirstLineLen] = '\0';
    long long txtlen = -1, offs = -1;
    char magic[16] = { 0 };
    if ( std::sscanf(first,"%10s %10lld %14lld",magic,&txtlen,&offs) != 3
      || std::strcmp(magic,sMagic) != 0 || first[cFirstLineLen-1] != '\n' )
	{ err = "not a file of this kind (bad first line)"; close(); return false; }
    // The text length is bounded before it is used to allocate memory, and the payload may not
    // start inside the header text.
    if ( txtlen < 0 || txtlen > cMaxHeaderText
      || offs < cFirstLineLen + txtlen )
	{ err = "damaged header sizes"; close(); return false; }
    if ( offs > filesz_ )
	{ err = "file is truncated (header)"; close(); return false; }

    std::string txt( size_t(txtlen), '\0' );
    if ( !readAt(txt.data(),txtlen,cFirstLineLen) )
	{ err = "file is truncated (header)"; close(); return false; }
    hdr_.setEmpty();
    if ( !hdr_.fromFileText(txt.c_str(),type,true,fnm) )
    {
	err = BufferString( "damaged header: ", hdr_.errMsg() );
	close(); return false;
    }
    // Files of earlier versions have no header checksum.
    BufferString sumerr;
    if ( !ObjFile::checkHeaderText(txt,false,sumerr) )
	{ err = "damaged header (checksum mismatch)"; close(); return false; }
    // The checksum belongs to the file form, so callers of header() do not see it among the
    // object's own entries.
    hdr_.removeWithKey( ObjFile::sKeyHeaderChecksum() );
    // Set last, once all checks have passed.
    dataoffs_ = offs;
    return true;
}

void InFile::close()
{
    if ( fd_ >= 0 ) ::close( fd_ );
    fd_ = -1;
}

bool InFile::readAt( void* buf, od_int64 sz, od_int64 offs ) const
{
    if ( fd_ < 0 || sz < 0 || offs < 0 ) return false;
    char* p = static_cast<char*>( buf );
    while ( sz > 0 )
    {
	// A read may return fewer bytes than asked, so the loop goes on from where it stopped. Zero
	// means end of file and fails the call, although part of the buffer may then be filled
	// already.
	const ssize_t n = ::pread( fd_, p, size_t(sz), off_t(offs) );
	if ( n < 0 && errno == EINTR ) continue;
	if ( n <= 0 ) return false;
	p += n; sz -= n; offs += n;
    }
    return true;
}


bool OutFile::open( const char* fnm, const IOPar& hdr, const char* type,
		    BufferString& err, int align )
{
    // Drops an uncommitted file from an earlier open, which makes the object reusable.
    discard();
    fnm_ = fnm;
    const FilePath fp( fnm );
    File::removeStaleTemps( fp.pathOnly().buf(), fp.fileName().buf() );
    for ( int attempt=0; fd_<0 && attempt<100; attempt++ )
    {
	tmpfnm_ = File::tempNameBeside( fnm );
	// O_EXCL makes creation fail if the name already exists, so another writer's temporary file is
	// never taken over. Only that failure leads to another attempt with a new name.
	fd_ = ::open( tmpfnm_.buf(), O_RDWR|O_CREAT|O_EXCL|O_CLOEXEC, 0644 );
	if ( fd_ < 0 && errno != EEXIST ) break;
    }
    if ( fd_ < 0 )
    {
	err = BufferString( "cannot create '", tmpfnm_, "': " ).add(errnoText());
	tmpfnm_.setEmpty();
	return false;
    }
    std::string txt = hdr.toFileText( type ).stdStr();
    // Sealing comes before the length is taken, because the first line must describe the text as
    // finally written.
    if ( !ObjFile::sealHeaderText(txt) )
	{ err = "cannot format the header"; discard(); return false; }
    if ( align < 8 ) align = 8;
    const od_int64 txtlen = txt.size();
    // Rounds up to the next multiple of align: with 4096, a text of 500 bytes gives 537 and thus
    // offset 4096, while 4060 bytes gives 4097 and thus 8192.
    dataoffs_ = ( (cFirstLineLen + txtlen + align - 1) / align ) * align;
    char first[64];
    const int nw = std::snprintf( first, sizeof(first), "%-10s %10lld %14lld\n",
			sMagic, (long long)txtlen, (long long)dataoffs_ );
    // A number too wide for its field lengthens the line, which the reader's fixed 37 bytes could
    // not handle.
    if ( nw != cFirstLineLen )
	{ err = "header too large"; discard(); return false; }
    // Prefilled with newlines, which become the padding between text and payload.
    std::string block( size_t(dataoffs_), '\n' );
    std::memcpy( block.data(), first, cFirstLineLen );
    std::memcpy( block.data()+cFirstLineLen, txt.data(), size_t(txtlen) );
    const char* p = block.data();
    od_int64 left = dataoffs_, offs = 0;
    while ( left > 0 )
    {
	const ssize_t n = ::pwrite( fd_, p, size_t(left), off_t(offs) );
	if ( n < 0 && errno == EINTR ) continue;
	if ( n <= 0 )
	{
	    err = BufferString( "cannot write '", tmpfnm_, "': " )
		    .add( errnoText() );
	    discard(); return false;
	}
	p += n; left -= n; offs += n;
    }
    return true;
}

bool OutFile::setDataSize( od_int64 sz, BufferString& err )
{
    if ( fd_ < 0 ) { err = "file not open"; return false; }
    if ( ::ftruncate(fd_,off_t(dataoffs_+sz)) != 0 )
    {
	err = BufferString( "cannot size '", tmpfnm_, "': " ).add(errnoText());
	return false;
    }
    return true;
}

bool OutFile::writeAt( const void* buf, od_int64 sz, od_int64 poffs,
		       BufferString& err )
{
    if ( fd_ < 0 ) { err = "file not open"; return false; }
    const char* p = static_cast<const char*>( buf );
    // With a data offset of 4096, payload offset 100 lands at file byte 4196.
    od_int64 offs = dataoffs_ + poffs;
    while ( sz > 0 )
    {
	const ssize_t n = ::pwrite( fd_, p, size_t(sz), off_t(offs) );
	if ( n < 0 && errno == EINTR ) continue;
	if ( n <= 0 )
	{
	    err = BufferString( "cannot write '", tmpfnm_, "': " )
		    .add( n < 0 ? errnoText() : BufferString("disk full") );
	    return false;
	}
	p += n; sz -= n; offs += n;
    }
    return true;
}

bool OutFile::commit( BufferString& err )
{
    if ( fd_ < 0 ) { err = "file not open"; return false; }
    // Flushed before the rename, so that the final name does not come to point at data still
    // unwritten.
    const bool ok = ::fsync( fd_ ) == 0;
    const bool closed = ::close( fd_ ) == 0;
    // Cleared whatever the outcome, so that a later discard does not close the descriptor again.
    fd_ = -1;
    if ( !ok || !closed )
    {
	err = BufferString( "cannot write '", tmpfnm_, "': " ).add(errnoText());
	::unlink( tmpfnm_.buf() ); tmpfnm_.setEmpty();
	return false;
    }
    if ( ::rename(tmpfnm_.buf(),fnm_.buf()) != 0 )
    {
	err = BufferString( "cannot rename '", tmpfnm_, "' to '" )
		.add( fnm_ ).add( "': " ).add( errnoText() );
	::unlink( tmpfnm_.buf() ); tmpfnm_.setEmpty();
	return false;
    }
    // Once renamed, the temporary name must be forgotten, or discard would try to unlink it.
    tmpfnm_.setEmpty();
    // The rename itself is a change to the directory, hence the separate sync.
    File::syncDir( FilePath(fnm_.buf()).pathOnly().buf() );
    return true;
}

// Can be called repeatedly, and does nothing after a successful commit; the destructor relies on
// this.
void OutFile::discard()
{
    if ( fd_ >= 0 ) ::close( fd_ );
    fd_ = -1;
    if ( !tmpfnm_.isEmpty() ) ::unlink( tmpfnm_.buf() );
    tmpfnm_.setEmpty();
}

}
