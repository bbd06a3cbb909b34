// Mistie engine throughput: the tie kernel per trace length (ties/s), the
// three solvers on 10,000 ties between 500 lines, and building and reading
// a 10,000-tie table.

#include "mistiecorrectiondata.h"
#include "mistiedata.h"
#include "mistiekernel.h"

#include "file.h"
#include "filepath.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{

std::vector<float> ricker( int n, double centre )
{
    std::vector<float> v( n );
    for ( int i=0; i<n; i++ )
    {
	const double a = std::pow( M_PI*25.*(i-centre)*0.004, 2 );
	v[i] = float( (1-2*a) * std::exp(-a) );
    }
    return v;
}

MistieData randomNetwork( int nrlines, int nrties )
{
    std::mt19937 gen( 42 );
    std::uniform_int_distribution<int> pick( 0, nrlines-1 );
    std::uniform_real_distribution<float> err( -20.f, 20.f );
    std::vector<float> zs( nrlines ), phs( nrlines ), las( nrlines );
    for ( int il=0; il<nrlines; il++ )
	{ zs[il] = err(gen); phs[il] = err(gen); las[il] = err(gen)/100.f; }
    MistieData md;
    for ( int t=0; md.size()<nrties; t++ )
    {
	const int a = pick( gen ), b = pick( gen );
	if ( a == b ) continue;
	md.add( BufferString("Line ",a), t, BufferString("Line ",b), t,
		Coord(), zs[b]-zs[a], phs[b]-phs[a],
		std::pow(10.f,las[b]-las[a]), 0.9f, false );
    }
    return md;
}

} // namespace


static void BM_EstimateMistie( benchmark::State& state )
{
    const int n = int( state.range(0) );
    const std::vector<float> a = ricker( n, n*0.4 ), b = ricker( n, n*0.4+2.3 );
    Mistie::TraceSamples ta{ a.data(), n, 0.f }, tb{ b.data(), n, 0.f };
    float z, ph, amp, q;
    for ( auto _ : state )
    {
	Mistie::estimateMistie( ta, tb, 0.004f, 0.04f, 1000, z, ph, amp, q );
	benchmark::DoNotOptimize( z );
    }
    state.counters["ties/s"] = benchmark::Counter( double(state.iterations()),
					benchmark::Counter::kIsRate );
}
BENCHMARK( BM_EstimateMistie )->Arg(128)->Arg(250)->Arg(1000);


static void BM_Solvers( benchmark::State& state )
{
    const MistieData ties = randomNetwork( 500, 10000 );
    const BufferStringSet refs( {"Line 0"} );
    int iters = 0;
    for ( auto _ : state )
    {
	MistieCorrectionData cor;
	cor.computeZCor( ties, refs, 0.5f, 200, 0.75f, 1e-4f );
	iters += cor.nrIterations();
	cor.computePhaseCor( ties, refs, 0.5f, 200, 0.75f, 1e-4f );
	cor.computeAmpCor( ties, refs, 0.5f, 200, 0.75f, 1e-6f );
	benchmark::DoNotOptimize( cor.size() );
    }
    state.counters["solves/s"] = benchmark::Counter(
		double(state.iterations()), benchmark::Counter::kIsRate );
    state.counters["Z iterations"] = double(iters) / state.iterations();
}
BENCHMARK( BM_Solvers )->Unit( benchmark::kMillisecond );


static void BM_TableBuildAndRead( benchmark::State& state )
{
    const MistieData ties = randomNetwork( 500, 10000 );
    const BufferString dir = File::makeTempDir( "mistiebench" );
    const BufferString fnm = FilePath( dir.buf(), "b.mistie" ).fullPath();
    ties.write( fnm );
    for ( auto _ : state )
    {
	MistieData back;
	back.read( fnm, false, false );
	benchmark::DoNotOptimize( back.size() );
    }
    File::removeDir( dir );
}
BENCHMARK( BM_TableBuildAndRead )->Unit( benchmark::kMillisecond );

BENCHMARK_MAIN();
