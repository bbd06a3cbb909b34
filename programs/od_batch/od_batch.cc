// od_batch: the headless host. Loads the plug-ins and runs one command.

#include "batchcommand.h"
#include "envvars.h"
#include "errmsg.h"
#include "plugins.h"
#include "progstart.h"
#include <algorithm>
#include <cstdio>

// Keeps the lists of commands and demo steps and runs the command named by the first argument.
// Each list is a local static, made at the first call, so static objects in other source files can
// use it before main starts, whatever their order of initialization. The exit status is the
// command's own, or 2 when the command is absent or unknown.
std::vector<Batch::Command>& Batch::commands()
{ static std::vector<Command> cmds; return cmds; }

std::vector<Batch::DemoStep>& Batch::demoSteps()
{ static std::vector<DemoStep> steps; return steps; }

void Batch::loadAllPlugins( bool withui )
{
    PIM().loadAuto( false, withui );
    PIM().loadAuto( true, withui );
}

void Batch::printPluginTable()
{
    const auto& data = PIM().getData();
    std::printf( "%-14s %-58s %-4s %-7s %s\n", "Name", "Display name",
		 "Type", "Version", "Result" );
    for ( const auto& d : data )
    {
	// A plug-in without an info record still gets its row, with these columns blank.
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

static int pluginsCmd( int, char** )
{
    Batch::loadAllPlugins( true );
    Batch::printPluginTable();
    // Checked after the table is printed, so the failed plug-in's message is visible before status
    // 1 is returned.
    for ( const auto& d : PIM().getData() )
	if ( !d.inited_ ) return 1;
    return 0;
}
static Batch::CommandAdder pluginsadder( "plugins",
	"plugins                 load every plug-in and list them", pluginsCmd, 0 );

static void usage()
{
    std::fprintf( stderr, "Usage: od_batch <command> [arguments]\n\nCommands:\n" );
    // Sorts a copy, leaving the registered list as it was; the stable sort keeps list order among
    // commands of equal order_.
    auto cmds = Batch::commands();
    std::stable_sort( cmds.begin(), cmds.end(),
	[]( const auto& a, const auto& b ) { return a.order_ < b.order_; } );
    for ( const auto& c : cmds )
	std::fprintf( stderr, "  %s\n", c.usage_ );
}

int main( int argc, char** argv )
{
    OD::SetRunContext( OD::RunCtxt::BatchProgCtxt );
    od_init_test_program( argc, argv );
    if ( argc < 2 )
	{ usage(); return 2; }
    const BufferString cmd( argv[1] );
    for ( const auto& c : Batch::commands() )
	if ( cmd == c.name_ )
	    return c.fn_( argc-1, argv+1 );
    std::fprintf( stderr, "od_batch: unknown command '%s'\n\n", cmd.buf() );
    usage();
    return 2;
}
