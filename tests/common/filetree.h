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

} // namespace testutil
