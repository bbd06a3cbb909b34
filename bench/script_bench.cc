// Times are wall-clock: the other side runs in its own process.
//
// Per-trace cost of the pass-through script (the whole exchange: filling
// the input block, the script's protocol loop, reading the answer) against
// raw pipe round trips of the same bytes in the same run: through cat, and
// through a bare Python loop that reads a trace and writes it back.
//
//   script_bench [--benchmark_filter=...]

#include "childprocess.h"
#include "envvars.h"
#include "errmsg.h"
#include "extproc.h"
#include "procinst.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const char* sPython = ORV_PYTHON;

BufferString copyScript()
{ return BufferString( ORV_SOURCE_DIR, "/python/orvpy/ex_copy.py" ); }

// A bare echo: the 16-byte header and the trace in, the trace out
const char* sPyEcho =
    "import sys, struct\n"
    "i = sys.stdin.buffer; o = sys.stdout.buffer\n"
    "while True:\n"
    "    h = i.read(16)\n"
    "    if len(h) < 16: break\n"
    "    n = struct.unpack('<4i', h)[0]\n"
    "    d = i.read(4*n)\n"
    "    o.write(d); o.flush()\n";


void BM_Script_PassThrough( benchmark::State& state )
{
    const int n = int( state.range(0) );
    SetEnvVar( "PYTHONDONTWRITEBYTECODE", "1" );
    OD::LogRecorder quiet;	// each start is logged
    ExtProc ext( copyScript().buf(), sPython );
    if ( !ext.isOK() )
	{ state.SkipWithError( "script does not load" ); return; }
    ext.setSeisInfo( 1, 1, 25.f, 25.f, 1.f, 1.f );
    ProcInst* proc = ext.getIdleInst( n );	// started once, as in use
    if ( !proc )
	{ state.SkipWithError( "no process" ); return; }
    int trc = 0;
    float check = 0.f;
    for ( auto _ : state )
    {
	for ( int k=0; k<n; k++ )
	    ext.setInput( proc, 0, 0, k, float(k+trc) );
	if ( !ext.compute(proc,0,100,trc++) )
	    { state.SkipWithError( "exchange failed" ); break; }
	check += ext.getOutput( proc, 0, n-1 );
    }
    benchmark::DoNotOptimize( check );
    ext.setInstIdle( proc );
    state.SetItemsProcessed( state.iterations() );
    state.SetBytesProcessed( state.iterations() * (16 + 8*int64_t(n)) );
    state.counters["us_per_trace"] = benchmark::Counter(
	double(state.iterations()), benchmark::Counter::kIsRate
				  | benchmark::Counter::kInvert );
}


void rawRoundTrip( benchmark::State& state,
		   const std::vector<std::string>& argv, bool echoheader )
{
    const int n = int( state.range(0) );
    ChildProcess cp;
    std::string err;
    if ( !cp.start(argv,"",err) )
	{ state.SkipWithError( err.c_str() ); return; }
    std::vector<char> out( 16 + 4*size_t(n) ), back( out.size() );
    const int32_t hdr[4] = { n, 0, 100, 0 };
    std::memcpy( out.data(), hdr, 16 );
    const size_t nrback = echoheader ? out.size() : 4*size_t(n);
    for ( auto _ : state )
    {
	if ( !cp.writeAll(out.data(),out.size())
	  || !cp.readExact(back.data(),nrback) )
	    { state.SkipWithError( cp.errMsg().c_str() ); break; }
	benchmark::DoNotOptimize( back.data() );
    }
    cp.terminateAndWait();
    state.SetItemsProcessed( state.iterations() );
    state.SetBytesProcessed( state.iterations() * int64_t(out.size()+nrback) );
    state.counters["us_per_trace"] = benchmark::Counter(
	double(state.iterations()), benchmark::Counter::kIsRate
				  | benchmark::Counter::kInvert );
}


void BM_RawPipe_Cat( benchmark::State& state )
{ rawRoundTrip( state, {"cat"}, true ); }

void BM_RawPipe_PythonEcho( benchmark::State& state )
{ rawRoundTrip( state, {sPython,"-c",sPyEcho}, false ); }

} // namespace

BENCHMARK( BM_RawPipe_Cat )->Arg(100)->Arg(1000)->Arg(5000)
	->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK( BM_RawPipe_PythonEcho )->Arg(100)->Arg(1000)->Arg(5000)
	->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK( BM_Script_PassThrough )->Arg(100)->Arg(1000)->Arg(5000)
	->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
