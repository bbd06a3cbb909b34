#pragma once
// The pid of a process that has ended (and been reaped): what a killed
// writer leaves behind carries such a pid.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testutil
{

inline int deadPid()
{
    const pid_t pid = ::fork();
    if ( pid == 0 ) ::_exit( 0 );
    int status = 0;
    ::waitpid( pid, &status, 0 );
    return int( pid );
}

} // namespace testutil
