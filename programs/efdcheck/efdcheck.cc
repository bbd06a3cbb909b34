// efdcheck: checks the empirical Fourier decomposition on fixed data, with
// the installed plug-ins loaded; exit status 0 when every check passed.

#include "efdchecks.h"

#include "plugins.h"
#include "progstart.h"

#include <cstdio>

int main( int argc, char** argv )
{
    OD::SetRunContext( 2 );
    od_init_test_program( argc, argv );
    PIM().loadAuto( false, false );
    OD::ModDeps().ensureLoaded( "BandCalc" );
    PIM().loadAuto( true, false );

    EFDCheck::Access efd( 10, EFD::ZeroPad, true, 0 );
    const int status = EFDCheck::runChecks( efd,
	EFDCheck::standardSegmentation(),
	[]( const BufferString& txt )
	{ std::fputs( txt.buf(), stdout ); std::fflush( stdout ); } );
    ExitProgram( status );
}
