#pragma once
// Runs a shell command line of the test's own making and returns what it
// printed (standard output and error); status is pclose's.

#include <cstdio>
#include <string>

namespace testutil
{

inline std::string runCommand( const std::string& cmd, int& status )
{
    std::string out;
    FILE* fp = ::popen( (cmd + " 2>&1").c_str(), "r" );
    if ( !fp ) { status = -1; return out; }
    char buf[4096];
    size_t nr;
    while ( (nr = std::fread(buf,1,sizeof(buf),fp)) > 0 )
	out.append( buf, nr );
    status = ::pclose( fp );
    return out;
}

} // namespace testutil
