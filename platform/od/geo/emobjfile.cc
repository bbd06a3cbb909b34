/*
 * Writes and reads object files made of a text header, closed by an "#end" line, and a binary
 * payload right behind it. The payload's size and checksum go into the header, which then gets a
 * checksum of its own text as the last line before "#end". Reading goes the other way: split at
 * "#end", check and remove the checksum line, parse, then compare the payload. Floats are packed
 * little-endian whatever the machine.
 */
#include "emobjfile.h"
#include "file.h"
#include <cstring>

static const char* sKeyPayloadSize = "Payload size";
static const char* sKeyPayloadSum = "Payload checksum";
static const char* sKeyHeaderSum = "Header checksum";

od_uint64 ObjFile::checksum( const char* data, size_t sz )
{
    // FNV-1a, 64 bits.
    od_uint64 h = 14695981039346656037ULL;
    for ( size_t i=0; i<sz; i++ )
    {
	// The cast keeps a byte above 127 from being sign-extended over the high bits where char is
	// signed. The product wraps modulo 2^64.
	h ^= (unsigned char)data[i];
	h *= 1099511628211ULL;
    }
    return h;
}

static BufferString hexText( od_uint64 v )
{
    static const char* digs = "0123456789abcdef";
    char buf[17];
    // Fills from the lowest four bits backwards, so the text has 16 digits with leading zeros: 255
    // gives 00000000000000ff.
    for ( int i=15; i>=0; i-- ) { buf[i] = digs[v & 15]; v >>= 4; }
    buf[16] = '\0';
    return BufferString( buf );
}

BufferString ObjFile::checksumText( const char* data, size_t sz )
{ return hexText( checksum(data,sz) ); }

const char* ObjFile::sKeyHeaderChecksum()	{ return sKeyHeaderSum; }

bool ObjFile::sealHeaderText( std::string& text )
{
    const std::string endline( "#end\n" );
    if ( text.size() < endline.size()
      || text.compare(text.size()-endline.size(),endline.size(),endline) )
	return false;
    // The sum covers everything before its own line, payload keys included, so nothing may be
    // added to the header afterwards.
    text.resize( text.size() - endline.size() );
    text.append( BufferString(sKeyHeaderSum,": ",
			hexText(ObjFile::checksum(text.data(),text.size()))).buf() );
    text.append( "\n" ).append( endline );
    return true;
}

bool ObjFile::checkHeaderText( std::string& text, bool required,
			       BufferString& err )
{
    // The checksum line is the last one before "#end".
    const size_t endpos = text.rfind( "#end" );
    if ( endpos == std::string::npos || endpos == 0 )
    {
	err = "the file is damaged (no end of header)";
	return false;
    }
    // Searching from endpos-2 passes over the newline just before "#end". If the sum line follows
    // a single 5-character line, newline included, endpos is 39, the newline found is at 4 and
    // sumpos is 5. The 17 characters of the key end at 22, leaving 16 digits up to 38.
    const size_t lstart = endpos < 2 ? std::string::npos
				     : text.rfind( '\n', endpos-2 );
    const std::string key = BufferString(sKeyHeaderSum,": ").stdStr();
    const size_t sumpos = lstart == std::string::npos ? 0 : lstart+1;
    if ( text.compare(sumpos,key.size(),key) != 0 )
    {
	if ( !required ) return true;
	err = "the file is damaged (no header checksum)";
	return false;
    }
    std::string sumtxt = text.substr( sumpos+key.size(),
				      endpos-1-(sumpos+key.size()) );
    if ( !sumtxt.empty() && sumtxt.back() == '\r' ) sumtxt.pop_back();
    const bool match =
	sumtxt == hexText(ObjFile::checksum(text.data(),sumpos)).stdStr();
    // The line goes out even on a mismatch, leaving the text without its sum line.
    text.erase( sumpos, endpos-sumpos );
    if ( !match )
	err = "the file is damaged (header checksum mismatch)";
    return match;
}

bool ObjFile::write( const char* fnm, const char* type, const IOPar& hdrin,
		     const std::string& payload, BufferString& err )
{
    IOPar hdr( hdrin );
    if ( !payload.empty() )
    {
	hdr.set( sKeyPayloadSize, od_int64(payload.size()) );
	hdr.set( sKeyPayloadSum,
		 hexText(checksum(payload.data(),payload.size())) );
    }
    else
    {
	// Keys left in the caller's header from an earlier payload would make reading expect data that
	// is not there.
	hdr.removeWithKey( sKeyPayloadSize );
	hdr.removeWithKey( sKeyPayloadSum );
    }
    // The header carries the checksum of its own text before that line.
    std::string text = hdr.toFileText( type ).stdStr();
    if ( !sealHeaderText(text) )
	{ err = "cannot format the header"; return false; }
    return File::writeAtomic( fnm, text.data(), od_int64(text.size()),
			      payload.data(), od_int64(payload.size()), err );
}

// Splits after the first "#end" line.
static bool splitContent( const BufferString& content, size_t& payloadstart )
{
    // Searches forward, as the binary payload may hold the same characters. An "#end" without a
    // newline behind it does not count.
    const std::string& s = content.stdStr();
    size_t pos = 0;
    while ( pos < s.size() )
    {
	const size_t eol = s.find( '\n', pos );
	if ( eol == std::string::npos ) return false;
	size_t len = eol - pos;
	if ( len > 0 && s[eol-1] == '\r' ) len--;
	if ( s.compare(pos,len,"#end") == 0 && len == 4 )
	{
	    payloadstart = eol + 1;
	    return true;
	}
	pos = eol + 1;
    }
    return false;
}

// With chkpayload false the payload's size and sum are not compared, so success then tells nothing
// about the payload.
static bool readAll( const char* fnm, const char* type, IOPar& hdr,
		     std::string* payload, bool chkpayload, BufferString& err )
{
    if ( !fnm || !*fnm )
	{ err = "no file name"; return false; }
    if ( !File::exists(fnm) )
	{ err = BufferString( "the file does not exist" ); return false; }
    BufferString content;
    if ( !File::getContent(fnm,content) )
	{ err = BufferString( "the file cannot be read" ); return false; }
    std::string text;
    size_t pstart = 0;
    if ( !splitContent(content,pstart) )
    {
	err = BufferString( "the file is truncated or damaged"
			    " (no end of header)" );
	return false;
    }
    // Without a payload (a pick set: all in the header) the header text
    // is the content itself, not a copy of it.
    if ( pstart == content.stdStr().size() )
	text.swap( content.stdStr() );
    else
	text = content.stdStr().substr( 0, pstart );
    if ( !ObjFile::checkHeaderText(text,true,err) )
	return false;
    IOPar iop;
    if ( !iop.fromFileText(text.c_str(),type,true,fnm) )
	{ err = iop.errMsg(); return false; }

    const std::string& s = content.stdStr();
    // After the swap above, content is empty while pstart is still the header's length, so a plain
    // subtraction would wrap.
    const size_t avail = s.size() < pstart ? 0 : s.size() - pstart;
    od_int64 expsz = 0;
    const bool haspayload = iop.hasKey( sKeyPayloadSize );
    if ( haspayload && (!iop.get(sKeyPayloadSize,expsz) || expsz < 0) )
    {
	err = BufferString( "the file has a damaged header"
			    " (payload size)" );
	return false;
    }
    if ( chkpayload )
    {
	// Without a size key expsz stays 0, so extra bytes behind "#end" are refused too. With 4000
	// expected, 3996 bytes are reported as truncated and 4004 as damaged.
	if ( od_int64(avail) != expsz )
	{
	    err = BufferString( "the file is " )
		.add( od_int64(avail) < expsz ? "truncated" : "damaged" )
		.add( ": data size " ).add( od_int64(avail) )
		.add( " bytes, expected " ).add( expsz );
	    return false;
	}
	if ( haspayload )
	{
	    BufferString sumtxt;
	    iop.get( sKeyPayloadSum, sumtxt );
	    if ( sumtxt != hexText(ObjFile::checksum(
					avail ? s.data()+pstart : s.data(),avail)) )
	    {
		err = BufferString( "the file is damaged: data checksum mismatch" );
		return false;
	    }
	}
	if ( payload )
	{
	    // The content goes on as the payload: no second copy of it
	    std::string& all = content.stdStr();
	    // Has to come after the checksum, since s refers to this same string and the erase moves
	    // the payload to its front.
	    all.erase( 0, pstart );
	    payload->swap( all );
	}
    }
    // These keys describe the file, not the object; write() sets them afresh.
    iop.removeWithKey( sKeyPayloadSize );
    iop.removeWithKey( sKeyPayloadSum );
    hdr = std::move( iop );
    return true;
}

bool ObjFile::read( const char* fnm, const char* type, IOPar& hdr,
		    std::string* payload, BufferString& err )
{ return readAll( fnm, type, hdr, payload, true, err ); }

bool ObjFile::readHeader( const char* fnm, const char* type, IOPar& hdr,
			  BufferString& err )
{ return readAll( fnm, type, hdr, nullptr, false, err ); }

static inline bool isBigEndian()
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return true;
#else
    return false;
#endif
}

// Appends to what out already holds, lowest byte first: 1.0f becomes 00 00 80 3f.
void ObjFile::putFloats( std::string& out, const float* v, size_t n )
{
    if ( !isBigEndian() )
	{ out.append( reinterpret_cast<const char*>(v), 4*n ); return; }
    const size_t off = out.size();
    out.resize( off + 4*n );
    char* dst = &out[off];
    for ( size_t i=0; i<n; i++ )
    {
	unsigned char b[4];
	std::memcpy( b, v+i, 4 );
	if ( isBigEndian() ) { std::swap(b[0],b[3]); std::swap(b[1],b[2]); }
	std::memcpy( dst+4*i, b, 4 );
    }
}

// Needs 4*n readable bytes at src. Copying through b lets src start at any offset, without float
// alignment.
void ObjFile::getFloats( const char* src, float* v, size_t n )
{
    for ( size_t i=0; i<n; i++ )
    {
	unsigned char b[4];
	std::memcpy( b, src+4*i, 4 );
	if ( isBigEndian() ) { std::swap(b[0],b[3]); std::swap(b[1],b[2]); }
	std::memcpy( v+i, b, 4 );
    }
}
