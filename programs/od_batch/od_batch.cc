// od_batch: the headless host. Loads the plug-ins and runs one command.

#include "batchcommand.h"
#include "childprocess.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "plugins.h"
#include "progstart.h"
#include "task.h"
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <pthread.h>
#include <thread>
#include <unistd.h>

// Runs the command named by the first argument and turns its outcome into the exit status: 2 for
// wrong usage, 1 for a failure, 128 plus the signal number after a stop. Commands and demo steps
// sit in function-local static lists, which exist from their first use, so static objects in other
// files can reach them before main starts. main blocks the stop signals early, and the one thread
// that waits for them cancels the task a StopScope has registered.
std::vector<Batch::Command>& Batch::commands()
{ static std::vector<Command> cmds; return cmds; }

std::vector<Batch::DemoStep>& Batch::demoSteps()
{ static std::vector<DemoStep> steps; return steps; }

void Batch::loadAllPlugins( bool withui )
{
    PIM().loadAuto( false, withui );
    PIM().loadAuto( true, withui );
}

// A path that does not exist yet cannot be resolved as a whole, so its folder is resolved and the
// name put back: with /link pointing to /data, /link/new becomes /data/new. When the folder cannot
// be resolved either, the absolute path is returned as it is.
BufferString Batch::resolvedPath( const char* fnm )
{
    const FilePath fp( fnm );
    BufferString full = fp.isAbsolute() ? fp.fullPath()
		: FilePath( File::getCurrentPath().buf(), fnm ).fullPath();
    char* res = ::realpath( full.buf(), nullptr );
    if ( !res )
    {
	const FilePath ffp( full.buf() );
	res = ::realpath( ffp.pathOnly().buf(), nullptr );
	if ( res )
	    full = FilePath( res, ffp.fileName().buf() ).fullPath();
    }
    else
	full = res;
    // realpath allocated the text because it got a null buffer; freeing null after a failure does
    // nothing.
    std::free( res );
    return full;
}


BufferString Batch::entryNames( const IOObjContext& ctxt )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( ctxt, objs );
    BufferStringSet nms;
    for ( const auto* obj : objs )
	nms.add( BufferString("'",obj->name(),"'") );
    return nms.isEmpty() ? BufferString( "none" ) : nms.cat( ", " );
}


void Batch::printPluginTable()
{
    const auto& data = PIM().getData();
    std::printf( "%-14s %-58s %-4s %-7s %s\n", "Name", "Display name",
		 "Type", "Version", "Result" );
    for ( const auto& d : data )
    {
	const char* disp = d.info_ ? d.info_->dispname_ : "";
	const char* vers = d.info_ ? d.info_->version_ : "";
	const BufferString type = d.hastype_ ? BufferString("",d.type_)
					     : BufferString("-");
	const BufferString res = d.inited_ ? BufferString("loaded")
			       : BufferString("FAILED: ",d.errmsg_.buf());
	std::printf( "%-14s %-58s %-4s %-7s %s\n", d.name_.buf(), disp,
		     type.buf(), vers, res.buf() );
    }
    std::printf( "%d plug-in(s)\n", int(data.size()) );
}

namespace
{
std::atomic<int> sStopSignal( 0 );
std::mutex sStopLock;
Task* sStopTask = nullptr;	// under sStopLock
}

int Batch::stopSignal()		{ return sStopSignal; }

Batch::StopScope::StopScope( Task& t )
{
    // The signal thread stores the signal before it takes this lock. Either it finds the task here
    // or the test below sees the signal, so a stop just before a task registers still cancels it.
    std::lock_guard<std::mutex> lock( sStopLock );
    sStopTask = &t;
    if ( sStopSignal )
	t.cancel();
}

Batch::StopScope::~StopScope()
{
    // Waits for a cancel in progress, so the task must outlive its scope. Scopes do not nest: the
    // pointer goes to null, not back to an earlier task.
    std::lock_guard<std::mutex> lock( sStopLock );
    sStopTask = nullptr;
}

// The signals are taken by one thread of their own (sigwait), so what is
// done about them need not be async-signal-safe. Every thread started
// later inherits the blocked mask; children get a clean one.
void Batch::handleStopSignals()
{
    // What the children start in sessions of their own goes with the host
    ChildProcess::becomeSubreaper();
    std::atexit( []() { ChildProcess::endAllDescendants(); } );

    sigset_t set;
    sigemptyset( &set );
    sigaddset( &set, SIGTERM );
    sigaddset( &set, SIGINT );
    // Must come before other threads start: the default action of a signal taken by a thread that
    // has not blocked it ends the process.
    if ( pthread_sigmask(SIG_BLOCK,&set,nullptr) != 0 )
	return;
    // No thread to be had: the signals keep their default action.
    try {
    std::thread( [set]()
    {
	int sig = 0;
	while ( sigwait(&set,&sig) != 0 )
	    {}
	sStopSignal = sig;
	ChildProcess::endAllDescendants();
	bool cancelled = false;
	{
	    std::lock_guard<std::mutex> lock( sStopLock );
	    if ( sStopTask )
		{ sStopTask->cancel(); cancelled = true; }
	}
	if ( cancelled )
	{
	    std::fprintf( stderr, "\nod_batch: stopping (signal %d)\n", sig );
	    // A second signal or a command that does not end: at once
	    const timespec wait = { 10, 0 };
	    siginfo_t info;
	    sigtimedwait( &set, &info, &wait );
	}
	// _exit runs no atexit handlers and flushes no stdio, so both are done by hand. SIGTERM, 15,
	// gives status 143, the same as main returns when the command ends within the wait.
	ChildProcess::endAllDescendants();
	std::fflush( nullptr );
	::_exit( 128 + sig );
    } ).detach();
    }
    catch ( const std::system_error& )
	{ pthread_sigmask( SIG_UNBLOCK, &set, nullptr ); }
}

static int pluginsCmd( int argc, char** argv )
{
    // main passes the arguments from the command name on, so a count of 1 means none were given.
    if ( argc > 1 )
    {
	std::fprintf( stderr, "plugins: unexpected '%s'; the command takes no"
		      " arguments\n", argv[1] );
	return 2;
    }
    Batch::loadAllPlugins( true );
    Batch::printPluginTable();
    for ( const auto& d : PIM().getData() )
	if ( !d.inited_ ) return 1;
    return 0;
}
static Batch::CommandAdder pluginsadder( "plugins",
	"plugins                 load every plug-in and list them", pluginsCmd, 0 );

static void usage()
{
    std::fprintf( stderr, "Usage: od_batch <command> [arguments]\n\nCommands:\n" );
    // Sorting a copy leaves the registered list as it was; commands of equal order keep their
    // sequence in it.
    auto cmds = Batch::commands();
    std::stable_sort( cmds.begin(), cmds.end(),
	[]( const auto& a, const auto& b ) { return a.order_ < b.order_; } );
    for ( const auto& c : cmds )
	std::fprintf( stderr, "  %s\n", c.usage_ );
}

static void noMemory( const char* cmd, const char* what )
{
    std::fprintf( stderr, "%s: not enough memory (%s); the command was stopped. "
		  "Ask for less (a smaller area or range, fewer outputs) or "
		  "run with more memory.\n", cmd, what );
}

int main( int argc, char** argv )
{
    OD::SetRunContext( OD::RunCtxt::BatchProgCtxt );
    Batch::handleStopSignals();
    od_init_test_program( argc, argv );
    if ( argc < 2 )
	{ usage(); return 2; }
    const BufferString cmd( argv[1] );
    for ( const auto& c : Batch::commands() )
	if ( cmd == c.name_ )
	{
	    // Stays 1 when a catch below takes over. The specific types must come before
	    // std::exception, their base, which would otherwise take them first.
	    int res = 1;
	    // Memory that cannot be had ends the command, not the process:
	    // unwinding releases what it claimed.
	    try { res = c.fn_( argc-1, argv+1 ); }
	    catch ( const std::bad_alloc& )
		{ noMemory( cmd.buf(), "memory could not be allocated" ); }
	    catch ( const std::length_error& e )
		{ noMemory( cmd.buf(), e.what() ); }
	    catch ( const std::system_error& e )
		{ noMemory( cmd.buf(), e.what() ); }
	    catch ( const std::exception& e )
		{ std::fprintf( stderr, "%s: failed: %s\n", cmd.buf(),
				e.what() ); }
	    ChildProcess::endAllGroups();
	    // A run that printed an error did not do all it was asked
	    if ( res == 0 && OD::nrErrorsLogged() > 0 )
	    {
		std::fprintf( stderr, "od_batch %s: %d error(s) reported above;"
			      " the run failed\n", cmd.buf(),
			      OD::nrErrorsLogged() );
		res = 1;
	    }
	    // A stop outranks the command's own result, even a 0.
	    return Batch::stopSignal() ? 128 + Batch::stopSignal() : res;
	}
    std::fprintf( stderr, "od_batch: unknown command '%s'\n\n", cmd.buf() );
    usage();
    return 2;
}
