#pragma once
// Program start and exit for the console programs.

#include "commondefs.h"

namespace OD
{
    enum class RunCtxt { Unknown=0, NormalCtxt=1, TestProgCtxt=2,
			 BatchProgCtxt=3, UiProgCtxt=4 };
    mGlobal(Basic) void SetRunContext(RunCtxt);
    inline void SetRunContext( int c ) { SetRunContext( RunCtxt(c) ); }
    mGlobal(Basic) RunCtxt GetRunContext();
}

// Sets up the logs (ORV_LOG_FILE, when set, also receives them); parses nothing.
mGlobal(Basic) void od_init_test_program(int argc,char** argv);
// Flushes stdout and stderr, then exits with the status.
[[noreturn]] mGlobal(Basic) void ExitProgram(int status);
