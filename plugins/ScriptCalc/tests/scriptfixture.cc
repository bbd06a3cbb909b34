/*
 * Helpers shared by the script tests: they build script paths, run Python reference programs and
 * inspect processes and file descriptors through /proc. ScriptTest gives every test the same
 * starting settings and uses children() at the end to detect leftover processes.
 */
#include "scriptfixture.h"

#include "childprocess.h"
#include "envvars.h"
#include "extproc.h"

#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <unistd.h>

namespace scriptfx
{

BufferString fixture( const char* name )
{ return BufferString( SCRIPT_FIXTURE_DIR, "/", name ); }

BufferString example( const char* name )
{ return BufferString( ORV_SOURCE_DIR, "/python/orvpy/", name ); }

const char* python()	{ return ORV_PYTHON; }


std::set<pid_t> children()
{
    std::set<pid_t> res;
    const pid_t me = ::getpid();
    DIR* dir = ::opendir( "/proc" );
    if ( !dir )
	return res;
    // Entries that are not process numbers convert to 0 and are skipped. A process may end during
    // the scan; its stat text is then empty and it is skipped too.
    while ( dirent* ent = ::readdir(dir) )
    {
	const pid_t pid = std::atoi( ent->d_name );
	if ( pid <= 0 )
	    continue;
	std::ifstream strm( std::string("/proc/") + ent->d_name + "/stat" );
	std::string stat;
	std::getline( strm, stat );
	// The command name may itself contain blanks or brackets, so the last ")" marks its end. In
	// "12 (sh) S 7" the parent number starts 4 characters after it.
	const size_t paren = stat.rfind( ')' );
	if ( paren == std::string::npos || paren+4 >= stat.size() )
	    continue;
	// ") S ppid ..."
	const pid_t ppid = std::atoi( stat.c_str() + paren + 4 );
	if ( ppid == me )
	    res.insert( pid );
    }
    ::closedir( dir );
    return res;
}


bool isGone( pid_t pid )
{
    // Signal 0 only tests for existence. An ended child that was not reaped still exists, so this
    // stays false until someone waits for it.
    return pid > 0 && ::kill( pid, 0 ) != 0 && errno == ESRCH;
}


int nrOpenFds()
{
    int nr = 0;
    DIR* dir = ::opendir( "/proc/self/fd" );
    if ( !dir )
	return -1;
    while ( dirent* ent = ::readdir(dir) )
	if ( ent->d_name[0] != '.' )
	    nr++;
    ::closedir( dir );
    return nr - 1;	// the directory itself
}


bool runOracle( const char* script, const std::vector<std::string>& args,
		const std::string& input, std::string& output )
{
    std::vector<std::string> argv = { ORV_PYTHON,
	std::string(ORV_SOURCE_DIR) + "/tests/oracles/" + script };
    argv.insert( argv.end(), args.begin(), args.end() );
    ChildProcess cp;
    std::string err;
    if ( !cp.start(argv,"",err) )
	return false;
    if ( !input.empty() && !cp.writeAll(input.data(),input.size()) )
	return false;
    // Gives the script the end of its input; one that reads stdin to the end would otherwise never
    // answer.
    cp.closeInput();
    if ( !cp.readToEnd(output,size_t(256)<<20,300000) )
	return false;
    return cp.waitForExit( 60000 ) == 0;
}


void ScriptTest::SetUp()
{
    // Inherited by the child processes, so that Python leaves no cache files beside the scripts.
    SetEnvVar( "PYTHONDONTWRITEBYTECODE", "1" );
    ExtProc::setQueryTimeout( 0 );
}


void ScriptTest::TearDown()
{
    ExtProc::setQueryTimeout( 0 );
    EXPECT_TRUE( children().empty() ) << "a script process was left behind";
}

}
