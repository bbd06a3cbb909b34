// padcheck: checks the padding, half-shift and taper routines on double
// arrays against fixed data; exit status 0 when every check passed.

#include "padchecks.h"

#include "plugins.h"
#include "progstart.h"

#include <cstdio>

int main( int argc, char** argv )
{
    OD::SetRunContext( 2 );
    od_init_test_program( argc, argv );
    PIM().loadAuto( false, false );
    PIM().loadAuto( true, false );

    const int status = PadCheck::runChecks( PadCheck::standardCases(),
	[]( const BufferString& txt )
	{ std::fputs( txt.buf(), stdout ); std::fflush( stdout ); } );
    ExitProgram( status );
}
