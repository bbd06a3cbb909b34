// Timed program: stored pick sets of 10^3 to 10^5 locations written and read
// back through the data store (best of 3 reads; the cost per location tells
// whether reading is linear), and, for the 32,000 set, its parameter list's
// lookups done as a search in order, the way they were before the list had
// an index, in the same run; then od_batch info over the survey with all
// five sets (145,000 locations).
//   pickset_bench

#include "file.h"
#include "ioman.h"
#include "iopar.h"
#include "pickset.h"
#include "ptrman.h"
#include "surveyfixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{

double secondsSince( std::chrono::steady_clock::time_point t0 )
{
    return std::chrono::duration<double>(
		std::chrono::steady_clock::now() - t0 ).count();
}


RefMan<Pick::Set> makeSet( int nr )
{
    RefMan<Pick::Set> ps = new Pick::Set( "Bench" );
    for ( int i=0; i<nr; i++ )
	ps->add( Pick::Location( 1000. + 12.5*(i%400), 2000. + 12.5*(i/400),
				 1.2 + 0.0001*i ) );
    return ps;
}

} // namespace


int main()
{
    const BufferString root = File::makeTempDir( "picksetbench" );
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,500,1), StepInterval<int>(1,500,1),
		  StepInterval<float>(0.f,4.f,0.004f) );
    BufferString err;
    if ( !Survey::createAndSetSurvey(root.buf(),"Bench",si,err) )
	{ std::fprintf( stderr, "%s\n", err.buf() ); return 1; }

    std::printf( "%9s %10s %10s %14s\n", "locations", "write s", "read s",
		 "read us/loc" );
    double read32k = 0.;
    for ( int nr : { 1000, 3000, 10000, 32000, 100000 } )
    {
	PtrMan<IOObj> ioobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(),
		BufferString("Set ",nr).buf() );
	RefMan<Pick::Set> ps = makeSet( nr );
	uiString uierr;
	auto t0 = std::chrono::steady_clock::now();
	if ( !ioobj || !PickSetTranslator::store(*ps,ioobj.ptr(),uierr) )
	    { std::fprintf( stderr, "store failed\n" ); return 1; }
	const double twrite = secondsSince( t0 );
	double best = 1e30;
	for ( int run=0; run<3; run++ )
	{
	    RefMan<Pick::Set> back = new Pick::Set;
	    t0 = std::chrono::steady_clock::now();
	    if ( !PickSetTranslator::retrieve(*back,ioobj.ptr(),uierr)
	      || back->size() != nr )
		{ std::fprintf( stderr, "retrieve failed\n" ); return 1; }
	    best = std::min( best, secondsSince(t0) );
	}
	if ( nr == 32000 )
	    read32k = best;
	std::printf( "%9d %10.3f %10.4f %14.3f\n", nr, twrite, best,
		     1e6*best/nr );
    }

    // The 32,000 set's keys looked up by a search in order, as before.
    {
	RefMan<Pick::Set> ps = makeSet( 32000 );
	IOPar iop;
	ps->fillPar( iop );
	const auto t0 = std::chrono::steady_clock::now();
	long found = 0;
	for ( int i=0; i<32000; i++ )
	{
	    const BufferString key = IOPar::compKey( "Pick", i );
	    const BufferString textkey = IOPar::compKey( key, "Text" );
	    for ( int k=0; k<iop.size(); k++ )
		if ( iop.getKey(k) == key ) { found++; break; }
	    for ( int k=0; k<iop.size(); k++ )
		if ( iop.getKey(k) == textkey ) { found++; break; }
	}
	const double tsearch = secondsSince( t0 );
	std::printf( "32,000 locations: read %.4f s; the lookups alone as a "
		     "search in order %.2f s (%ld found): read takes %.2f%%\n",
		     read32k, tsearch, found, 100.*read32k/tsearch );
    }

    const BufferString cmd( ORV_BINARY_DIR "/bin/od_batch info '", root,
			    "' Bench > /dev/null" );
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system( cmd.buf() );
    std::printf( "od_batch info on the survey with all five sets: %.2f s%s\n",
		 secondsSince(t0), rc ? " (FAILED)" : "" );
    File::removeDir( root.buf() );
    return 0;
}
