#pragma once
// The stored form of the data-store objects: an IOPar text header (with its
// "#end" marker, so truncation shows) optionally followed by a little-endian
// binary payload whose size and checksum the header records.

#include "geommod.h"
#include "iopar.h"
#include <string>
#include <vector>

namespace ObjFile
{
    // Whole file written to a temp file, then renamed over the old one.
    mGlobal(Geo) bool write(const char* fnm,const char* filetype,
			    const IOPar& hdr,const std::string& payload,
			    BufferString& errmsg);
    // Checks the file type, the end marker, the payload size and checksum.
    mGlobal(Geo) bool read(const char* fnm,const char* filetype,IOPar& hdr,
			   std::string* payload,BufferString& errmsg);
    // Only the header (no payload check).
    mGlobal(Geo) bool readHeader(const char* fnm,const char* filetype,
				 IOPar& hdr,BufferString& errmsg);

    mGlobal(Geo) od_uint64 checksum(const char* data,size_t sz);
    // The checksum as the 16 hex digits the headers hold.
    mGlobal(Geo) BufferString checksumText(const char* data,size_t sz);

    // Header text ending in "#end\n": a "Header checksum" line goes in
    // before the end marker; the check compares it (absent: 'required'
    // decides) and removes it from the text, on a mismatch too.
    mGlobal(Geo) bool sealHeaderText(std::string&);
    mGlobal(Geo) const char* sKeyHeaderChecksum();
    mGlobal(Geo) bool checkHeaderText(std::string&,bool required,
				      BufferString& errmsg);

    // Little-endian packing.
    mGlobal(Geo) void putFloats(std::string&,const float*,size_t n);
    mGlobal(Geo) void getFloats(const char* src,float*,size_t n);
}
