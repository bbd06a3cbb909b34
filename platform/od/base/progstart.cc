/*
 * Keeps the run context in a function-local static, which is initialised on first use whatever the
 * order of static initialisation, and covers log set-up and flushed exit.
 */
#include "progstart.h"
#include "envvars.h"
#include "errmsg.h"
#include <cstdio>
#include <cstdlib>

static OD::RunCtxt& runCtxt()
{ static OD::RunCtxt ctxt = OD::RunCtxt::Unknown; return ctxt; }

void OD::SetRunContext( RunCtxt c )	{ runCtxt() = c; }
OD::RunCtxt OD::GetRunContext()		{ return runCtxt(); }

void od_init_test_program( int, char** )
{
    const BufferString logfnm = GetEnvVar( "ORV_LOG_FILE" );
    if ( !logfnm.isEmpty() )
	OD::setLogFile( logfnm.buf() );
    OD::Dirs();
}

void ExitProgram( int status )
{
    std::fflush( stdout );
    std::fflush( stderr );
    std::exit( status );
}
