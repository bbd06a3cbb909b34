// Multi-trace attribute timings (a program, run by hand): traces per second
// of DeltaCalc, MLVFilter and TiltCalc through the engine on a volume in
// memory, on 1 and 8 threads with the parallel efficiency T1 / (8 T8), and
// DeltaCalc against scipy.ndimage's separable correlation of the same
// volume in the same run.

#include "attribengine.h"
#include "attribfactory.h"
#include "survinfo.h"
#include "threadlock.h"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" const char* InitCalmCalcPlugin();
extern "C" const char* InitTiltCalcPlugin();
extern "C" const char* InitDeltaCalcPlugin();

using namespace Attrib;

namespace
{

double now()
{
    return std::chrono::duration<double>(
	std::chrono::steady_clock::now().time_since_epoch() ).count();
}

// Takes the traces in any order and keeps nothing: the computation alone,
// without the ordered hand-over into a stored result. Nothing is written
// per trace, so the threads putting at once share no data here.
class NullSink : public OutputSink
{
public:
    bool init( const Setup&, uiString& ) override	{ return true; }
    bool put( const TrcKey&, const float* v, int n, uiString& ) override
							{ return v && n > 0; }
    bool putsInAnyOrder() const override		{ return true; }
    bool finish( uiString& ) override	{ return true; }
    void discard() override		{}
};


struct Case
{
    const char*	name_;
    const char*	attrib_;
    const char*	params_;
    int		halfarea_;	// traces either side of the centre; 0: all
};

bool runOnce( DescSet& ds, const DescID& id, const TrcKeyZSampling& tkzs,
	      int nrthreads, od_int64& nrtrcs, bool tomem )
{
    MemSeisData::remove( "mem:MTBench" );
    Engine eng( ds, id );
    eng.setNrThreads( nrthreads );
    eng.setSampling( tkzs );
    if ( tomem )
	eng.setOutput( new MemOutputSink("mem:MTBench") );
    else
	eng.setOutput( new NullSink );
    if ( !eng.execute() )
    {
	std::fprintf( stderr, "engine failed: %s\n",
		      eng.errMsg().getFullString() );
	return false;
    }
    nrtrcs = eng.totalNr();
    return true;
}

// Seconds per run of the engine, best of nrruns; a run repeats the whole
// computation (set-up included) until it took a fifth of a second, so that
// a volume done in a few milliseconds is not timed on one go. With tomem
// the output stays in "mem:MTBench".
double timeCase( DescSet& ds, const DescID& id, const TrcKeyZSampling& tkzs,
		 int nrthreads, int nrruns, od_int64& nrtrcs, bool tomem=false )
{
    Threads::setNrThreads( nrthreads );
    double t0 = now();
    if ( !runOnce(ds,id,tkzs,nrthreads,nrtrcs,tomem) )
	return -1;
    if ( tomem )
	return now() - t0;
    const double once = now() - t0;
    const int nrreps = std::max( 1, int( std::ceil(0.2/once) ) );
    double best = 1e30;
    for ( int run=0; run<nrruns; run++ )
    {
	t0 = now();
	for ( int rep=0; rep<nrreps; rep++ )
	    if ( !runOnce(ds,id,tkzs,nrthreads,nrtrcs,tomem) )
		return -1;
	best = std::min( best, (now()-t0) / nrreps );
    }
    return best;
}

// The machine's own ceiling: a 3-point smoothing over a private 64 kB
// buffer per thread, nothing shared, no engine; its T1 / T8 is the best
// efficiency any kernel that stays in the caches can show here.
double machineEfficiency( int nrthreads )
{
    auto work = []
    {
	std::vector<float> a( 16384, 1.f ), b( 16384, 0.f );
	for ( int it=0; it<4000; it++ )
	    for ( size_t i=1; i+1<a.size(); i++ )
		b[i] += 0.2f*a[i-1] + 0.6f*a[i] + 0.2f*a[i+1];
	volatile float keep = b[5]; (void)keep;
    };
    auto timeThreads = [&]( int n )
    {
	double best = 1e30;
	for ( int run=0; run<3; run++ )
	{
	    const double t0 = now();
	    std::vector<std::thread> thrs;
	    for ( int it=0; it<n; it++ ) thrs.emplace_back( work );
	    for ( auto& t : thrs ) t.join();
	    best = std::min( best, now()-t0 );
	}
	return best;
    };
    return timeThreads( 1 ) / timeThreads( nrthreads );
}

} // namespace


// Optional argument: only the cases whose name contains it.
int main( int argc, char** argv )
{
    const char* only = argc > 1 ? argv[1] : nullptr;
    const int nrinl = 100, nrcrl = 100, nrz = 1000, nrthr = 8;
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,nrinl,1), StepInterval<int>(1,nrcrl,1),
		  StepInterval<float>(0,(nrz-1)*0.004f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    Survey::setCurrentInfo( si );
    const TrcKeyZSampling all = si.sampling( false );
    if ( InitCalmCalcPlugin() || InitTiltCalcPlugin() || InitDeltaCalcPlugin() )
	{ std::fprintf( stderr, "Init failed\n" ); return 1; }

    // Band-limited noise: a running mean of white noise along Z.
    std::mt19937 gen( 11 );
    std::normal_distribution<float> nd( 0.f, 1.f );
    RefMan<MemSeisData> seis = new MemSeisData( all.hsamp_, all.zsamp_ );
    RefMan<MemSeisData> icpt = new MemSeisData( all.hsamp_, all.zsamp_ );
    RefMan<MemSeisData> grad = new MemSeisData( all.hsamp_, all.zsamp_ );
    for ( od_int64 it=0; it<all.hsamp_.totalNr(); it++ )
    {
	const TrcKey tk( all.hsamp_.atIndex(it) );
	float* s = seis->trace( tk );
	float* I = icpt->trace( tk );
	float* G = grad->trace( tk );
	float run = 0;
	for ( int iz=0; iz<nrz; iz++ )
	{
	    run = 0.7f*run + nd(gen);
	    s[iz] = run;
	    I[iz] = nd( gen );
	    G[iz] = -0.5f*I[iz] + 0.3f*nd( gen );
	}
    }
    MemSeisData::add( "mem:MTSeis", seis.ptr() );
    MemSeisData::add( "mem:MTI", icpt.ptr() );
    MemSeisData::add( "mem:MTG", grad.ptr() );

    const Case cases[] = {
	// No kernel, no neighbours: what the engine costs around the same
	// attribute when every position reads one trace only.
	{ "DeltaCalc no operator (1 trace)", "DeltaCalc", "operator=3", 0 },
	{ "DeltaCalc Kroon_3 Z", "DeltaCalc", "operator=0 output=2", 0 },
	{ "DeltaCalc Farid_7 inline", "DeltaCalc", "operator=2 output=0", 0 },
	{ "MLVFilter size 3 Average", "MLVFilter", "size=3 output=0", 25 },
	{ "MLVFilter size 3 Median", "MLVFilter", "size=3 output=1", 25 },
	{ "MLVFilter size 9 Median", "MLVFilter", "size=9 output=1", 8 },
	{ "TiltCalc (1,1) +-200/+-20 ms", "TiltCalc",
	  "stepout=1,1 gateBG=-200,200 gate=-20,20 ", 25 },
	{ "TiltCalc (10,10) +-1000/+-100 ms", "TiltCalc",
	  "stepout=10,10 gateBG=-1000,1000 gate=-100,100", 8 } };

    std::printf( "Volume %d x %d traces x %d samples; %d processors here\n"
		 "Traces per second computed (handed to a sink that keeps "
		 "nothing), best of a few runs of 0.2 s or more\n",
		 nrinl, nrcrl, nrz, Threads::getNrThreads() );
    std::printf( "Same work on private buffers, %d threads, no engine: "
		 "efficiency %.2f\n", nrthr, machineEfficiency(nrthr) );
    std::printf( "%-34s %8s %12s %12s %10s\n", "attribute", "traces",
		 "1 thread/s", "8 threads/s", "efficiency" );
    for ( const Case& cs : cases )
    {
	DescSet ds( false );
	const DescID sid = ds.getStoredID( "mem:MTSeis", 0, "Seismic" );
	const DescID iid = ds.getStoredID( "mem:MTI", 0, "Intercept" );
	const DescID gid = ds.getStoredID( "mem:MTG", 0, "Gradient" );
	const DescID id = ds.createDesc( cs.attrib_, cs.name_ );
	Desc* d = ds.getDesc( id );
	uiString err;
	const bool istilt = BufferString(cs.attrib_) == "TiltCalc";
	if ( !d || !d->setInput(0,ds.getDesc(istilt ? iid : sid))
	  || (istilt && !d->setInput(1,ds.getDesc(gid)))
	  || !d->parseDefStr(BufferString(cs.attrib_," ",cs.params_),err) )
	{
	    std::fprintf( stderr, "%s: %s\n", cs.name_, err.getFullString() );
	    return 1;
	}
	TrcKeyZSampling tkzs = all;
	if ( only && !std::strstr(cs.name_,only) ) continue;
	if ( cs.halfarea_ > 0 )
	{
	    const int ci = nrinl/2, cc = nrcrl/2, h = cs.halfarea_;
	    tkzs.hsamp_ = TrcKeySampling( BinID(ci-h,cc-h), BinID(ci+h-1,cc+h-1),
					  BinID(1,1) );
	}
	od_int64 nrtrcs = 0;
	const int nrruns = cs.halfarea_ > 0 && cs.halfarea_ < 10 ? 2 : 5;
	const double t1 = timeCase( ds, id, tkzs, 1, nrruns, nrtrcs );
	const double t8 = timeCase( ds, id, tkzs, nrthr, nrruns+2, nrtrcs );
	if ( t1 < 0 || t8 < 0 ) return 1;
	std::printf( "%-34s %8lld %12.0f %12.0f %10.2f\n", cs.name_,
		     (long long)nrtrcs, nrtrcs/t1, nrtrcs/t8,
		     t1 / (nrthr*t8) );
	std::fflush( stdout );

	if ( BufferString(cs.attrib_) != "DeltaCalc"
	  || BufferString(cs.params_) == "operator=3" )
	    continue;
	// The same volume through scipy.ndimage, and the two results side
	// by side.
	const std::string dir = std::string( ORV_BINARY_DIR ) + "/bench";
	const std::string volfnm = dir + "/multitrace_vol.f32";
	const std::string resfnm = dir + "/multitrace_res.f32";
	const double tmem = timeCase( ds, id, tkzs, 1, 1, nrtrcs, true );
	RefMan<MemSeisData> res = MemSeisData::find( "mem:MTBench" );
	if ( !res ) return 1;
	std::ofstream vstrm( volfnm, std::ios::binary );
	std::ofstream rstrm( resfnm, std::ios::binary );
	for ( od_int64 it=0; it<all.hsamp_.totalNr(); it++ )
	{
	    const TrcKey tk( all.hsamp_.atIndex(it) );
	    vstrm.write( (const char*)seis->trace(tk), nrz*sizeof(float) );
	    rstrm.write( (const char*)res->trace(tk), nrz*sizeof(float) );
	}
	vstrm.close(); rstrm.close();
	const bool farid = BufferString(cs.params_).contains( "operator=2" );
	const std::string cmd = std::string(ORV_PYTHON) + " " + ORV_SOURCE_DIR
	    + "/tests/oracles/delta_scipy_bench.py " + volfnm + " "
	    + std::to_string(nrinl) + " " + std::to_string(nrcrl) + " "
	    + std::to_string(nrz) + (farid ? " 2 0 " : " 0 2 ") + resfnm
	    + " 5";
	FILE* pipe = popen( cmd.c_str(), "r" );
	double secs = -1, maxdiff = -1;
	char line[256];
	while ( pipe && std::fgets(line,sizeof(line),pipe) )
	{
	    std::sscanf( line, "seconds %lf", &secs );
	    std::sscanf( line, "maxdiff %lf", &maxdiff );
	}
	if ( pipe ) pclose( pipe );
	std::remove( volfnm.c_str() );
	std::remove( resfnm.c_str() );
	if ( secs <= 0 )
	    { std::printf( "   scipy.ndimage: could not be run\n" ); continue; }
	std::printf( "   scipy.ndimage.correlate1d x3 (1 thread): %.3f s "
		     "(%.0f traces/s); DeltaCalc 1 thread %.3f s (%.3f s into "
		     "a volume in memory), %d threads %.3f s; max |difference| "
		     "%.3g\n", secs, nrtrcs/secs, t1, tmem, nrthr, t8,
		     maxdiff );
    }
    MemSeisData::remove( "mem:MTBench" );
    MemSeisData::remove( "mem:MTSeis" );
    MemSeisData::remove( "mem:MTI" );
    MemSeisData::remove( "mem:MTG" );
    return 0;
}
