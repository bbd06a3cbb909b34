// od_batch demo: builds a synthetic survey and runs every capability on it.

#include "batchcommand.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "plugins.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Prepares an empty data folder, loads the plug-ins and then runs the registered demo steps in
// ascending order_. One DemoContext is handed to each step in turn, so the folders must be set in
// it before the loop starts. A failed step is counted but does not stop the later ones. The result
// is 2 for surplus arguments, 1 for a folder problem or a failed step, else 0.
static int demoCmd( int argc, char** argv )
{
    Batch::DemoContext ctxt;
    // argv[1] is the folder, so "demo A B" has argc 3 and is refused, naming B.
    if ( argc > 2 )
    {
	std::fprintf( stderr, "demo: unexpected '%s'; give one folder at"
		      " most\n", argv[2] );
	return 2;
    }
    if ( argc > 1 )
    {
	ctxt.dataroot_ = argv[1];
	// Nothing is written into a folder that holds something already
	const char* why = nullptr;
	if ( File::exists(argv[1]) )
	{
	    BufferStringSet present;
	    File::listDir( argv[1], present );
	    if ( !File::isDirectory(argv[1]) )
		why = "exists and is not a folder";
	    else if ( !File::isReadable(argv[1]) )
		why = "exists and cannot be read";
	    else if ( !present.isEmpty() )
		why = "exists and is not empty; give a new or empty folder";
	}
	if ( why )
	{
	    std::fprintf( stderr, "demo: '%s' %s\n", argv[1], why );
	    return 1;
	}
	// Cleared so that a stale error is not reported; if it is still 0 after a failure, the message
	// falls back to "not a folder".
	errno = 0;
	if ( !File::createDir(ctxt.dataroot_.buf()) )
	{
	    std::fprintf( stderr, "demo: cannot create '%s': %s\n", argv[1],
			  errno ? std::strerror(errno) : "not a folder" );
	    return 1;
	}
    }
    else
	ctxt.dataroot_ = File::makeTempDir( "demo" );
    if ( ctxt.dataroot_.isEmpty() )
	{ std::fprintf( stderr, "demo: no folder for the data\n" ); return 1; }
    ctxt.outdir_ = FilePath( ctxt.dataroot_.buf(), "Exports" ).fullPath();
    File::createDir( ctxt.outdir_.buf() );
    std::printf( "Demo data root: %s\n\n", ctxt.dataroot_.buf() );

    std::printf( "== Plug-ins\n" );
    Batch::loadAllPlugins( false );
    Batch::printPluginTable();
    std::printf( "\n" );

    auto steps = Batch::demoSteps();
    // Stable, so steps with equal order_ keep the sequence in which demoSteps() returned them.
    std::stable_sort( steps.begin(), steps.end(),
	[]( const auto& a, const auto& b ) { return a.order_ < b.order_; } );
    for ( const auto& step : steps )
    {
	std::printf( "== %s\n", step.name_ );
	// Pushes the heading out before the step runs, so it still shows if the step crashes.
	std::fflush( stdout );
	const bool ok = step.fn_( ctxt );
	if ( !ok )
	{
	    ctxt.nrfailed_++;
	    std::printf( "   FAILED: %s\n", step.name_ );
	}
	std::printf( "\n" );
    }

    std::printf( "Demo finished: %d step(s), %d failed. Data in %s\n",
		 int(steps.size()), ctxt.nrfailed_, ctxt.dataroot_.buf() );
    return ctxt.nrfailed_ ? 1 : 0;
}
static Batch::CommandAdder demoadder( "demo",
	"demo [DIR]              build the demo survey in DIR (default: a temp folder) and run everything on it",
	demoCmd, 1 );
