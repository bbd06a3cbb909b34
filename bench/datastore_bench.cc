// Timed program: new objects through the data store's locked index, by one
// process and by four at once (each new object takes two index changes:
// its pending entry, then its completion), and an index read by another
// process afterwards.

#include "file.h"
#include "ioman.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
double secondsSince( std::chrono::steady_clock::time_point t0 )
{
    return std::chrono::duration<double>(
		std::chrono::steady_clock::now() - t0 ).count();
}

bool makeObjects( const char* prefix, int nr )
{
    for ( int idx=0; idx<nr; idx++ )
    {
	PtrMan<IOObj> obj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(),
		BufferString(prefix,"_").add(idx).buf() );
	if ( !obj )
	    { std::fprintf( stderr, "%s\n", IOM().errMsg().buf() ); return false; }
	std::ofstream( obj->mainFileName().buf() ) << "data";
	IOM().setDataComplete( obj->key() );
    }
    return true;
}

// Returns the seconds for nrprocs processes making nr objects each.
double run( const BufferString& root, int nrprocs, int nr )
{
    const auto t0 = std::chrono::steady_clock::now();
    for ( int ip=0; ip<nrprocs; ip++ )
	if ( ::fork() == 0 )
	{
	    BufferString err;
	    if ( !IOM().setSurvey(root.buf(),"Bench",err) ) ::_exit( 2 );
	    ::_exit( makeObjects(BufferString("P",ip).buf(),nr) ? 0 : 1 );
	}
    int status = 0;
    bool ok = true;
    while ( ::wait(&status) > 0 )
	ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok ? secondsSince( t0 ) : -1;
}
}

int main()
{
    for ( const int nrprocs : { 1, 4 } )
    {
	const BufferString root = File::makeTempDir( "dsbench" );
	BufferString err;
	if ( !Survey::createAndSetSurvey(root.buf(),"Bench",SurveyInfo(),err) )
	    { std::fprintf( stderr, "%s\n", err.buf() ); return 1; }
	const int nr = 1000 / nrprocs;
	const double secs = run( root, nrprocs, nr );
	if ( secs < 0 ) return 1;
	BufferString rerr;
	IOM().setSurvey( root.buf(), "Bench", rerr );
	const auto t0 = std::chrono::steady_clock::now();
	const int nrlisted = IOM().nrEntries( PickSetTranslatorGroup::ioContext() );
	const double tread = secondsSince( t0 );
	std::printf( "%d process(es) x %d new objects: %.2f s, %.2f ms per"
		     " object; %d listed, index read in %.1f ms\n", nrprocs, nr,
		     secs, 1e3*secs/(nrprocs*nr), nrlisted, 1e3*tread );
	File::removeDir( root.buf() );
    }
    return 0;
}
