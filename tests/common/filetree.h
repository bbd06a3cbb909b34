#pragma once
// Every file below a folder with its bytes: two snapshots compare equal
// when nothing below it was written, added or removed.

#include "file.h"
#include "filepath.h"
#include <map>
#include <string>

namespace testutil
{

using FileTree = std::map<std::string,std::string>;

inline void readFileTree( const char* dir, FileTree& files )
{
    BufferStringSet nms;
    File::listDir( dir, nms );
    for ( const auto& nm : nms )
    {
	const BufferString fp = FilePath( dir, nm.buf() ).fullPath();
	if ( File::isDirectory(fp) )
	    readFileTree( fp, files );
	else
	{
	    BufferString content;
	    File::getContent( fp, content );
	    files[fp.buf()] = std::string( content.buf(), content.size() );
	}
    }
}

inline FileTree fileTree( const char* dir )
{
    FileTree files;
    readFileTree( dir, files );
    return files;
}

// The same without the data store's "Next ID" lines: an entry made and
// removed again leaves only its id used up.
inline FileTree withoutIds( FileTree files )
{
    for ( auto& f : files )
    {
	std::string kept;
	size_t pos = 0;
	while ( pos < f.second.size() )
	{
	    size_t end = f.second.find( '\n', pos );
	    end = end == std::string::npos ? f.second.size() : end+1;
	    const std::string line = f.second.substr( pos, end-pos );
	    // An index's checksum covers its Next ID
	    if ( line.rfind("Next ID: ",0) != 0
	      && line.rfind("Header checksum: ",0) != 0 )
		kept += line;
	    pos = end;
	}
	f.second = kept;
    }
    return files;
}

// The files added, removed or changed from a to b, one per line; empty
// when the two are the same.
inline std::string treeChanges( const FileTree& a, const FileTree& b )
{
    std::string res;
    for ( const auto& f : a )
    {
	const auto it = b.find( f.first );
	if ( it == b.end() )
	    res += "removed " + f.first + "\n";
	else if ( it->second != f.second )
	    res += "changed " + f.first + "\n";
    }
    for ( const auto& f : b )
	if ( !a.count(f.first) )
	    res += "added " + f.first + "\n";
    return res;
}

} // namespace testutil
