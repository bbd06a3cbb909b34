#pragma once
// Our stored form for binary objects (seismic, 2D geometries): a first line
// "#OrvBinary <text bytes> <data offset>", an IOPar text block naming the
// object type, padding, then the little-endian payload at the data offset.
// Files are written under a temporary name and renamed over the old one on
// commit. Reads use pread: one open file may serve several threads.

#include "iopar.h"

namespace OrvBin
{

// Byte order of the payload.
inline void toLE( void* p, int bytes, od_int64 count )
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    unsigned char* c = static_cast<unsigned char*>( p );
    for ( od_int64 i=0; i<count; i++, c+=bytes )
	for ( int b=0; b<bytes/2; b++ )
	    std::swap( c[b], c[bytes-1-b] );
#else
    (void)p; (void)bytes; (void)count;
#endif
}
inline void fromLE( void* p, int bytes, od_int64 count )
{ toLE( p, bytes, count ); }


class InFile
{
public:
			InFile()		{}
			~InFile()		{ close(); }
			InFile( const InFile& ) = delete;
    InFile&		operator=( const InFile& ) = delete;

    // Opens and reads the header; the type must match.
    bool		open(const char* fnm,const char* type,
			     BufferString& err);
    void		close();
    bool		isOpen() const		{ return fd_ >= 0; }
    const IOPar&	header() const		{ return hdr_; }
    od_int64		dataOffset() const	{ return dataoffs_; }
    od_int64		fileSize() const	{ return filesz_; }
    // Exactly sz bytes at offs (from the file start); false on a short read.
    bool		readAt(void*,od_int64 sz,od_int64 offs) const;

protected:
    int			fd_ = -1;
    IOPar		hdr_;
    od_int64		dataoffs_ = 0;
    od_int64		filesz_ = 0;
};


class OutFile
{
public:
			OutFile()		{}
			~OutFile()		{ discard(); }
			OutFile( const OutFile& ) = delete;
    OutFile&		operator=( const OutFile& ) = delete;

    // Creates the temporary file next to fnm and writes the header; the
    // payload starts at a multiple of 'align' bytes.
    bool		open(const char* fnm,const IOPar& hdr,const char* type,
			     BufferString& err,int align=4096);
    bool		isOpen() const		{ return fd_ >= 0; }
    od_int64		dataOffset() const	{ return dataoffs_; }
    // Sets the total file size (unwritten parts read as zero bytes).
    bool		setDataSize(od_int64 payloadbytes,BufferString& err);
    bool		writeAt(const void*,od_int64 sz,od_int64 payloadoffs,
				BufferString& err);
    // Flushes, closes and renames over the final name.
    bool		commit(BufferString& err);
    // Removes the temporary file; the old object stays as it was.
    void		discard();
    const BufferString&	fileName() const	{ return fnm_; }

protected:
    int			fd_ = -1;
    BufferString	fnm_, tmpfnm_;
    od_int64		dataoffs_ = 0;
};

}
