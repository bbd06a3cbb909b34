// Mistie workbench costs for 10^3 and 10^4 ties: Open of a mistie file in
// the analysis window (reading and filling the table, without a display),
// and the dashboard page, built and written to a new private file.

#include "mistiedashboard.h"
#include "uilinegapanalysismainwin.h"

#include "file.h"
#include "filepath.h"
#include "uiaction.h"
#include "uiinteraction.h"

#include <benchmark/benchmark.h>

namespace
{

MistieData makeTies( int nr )
{
    MistieData md;
    for ( int idx=0; idx<nr; idx++ )
	md.add( BufferString("Line ",idx%500), 100+idx,
		BufferString("Line ",(idx*7+3)%500), 200+idx,
		Coord(600000+idx*12.5,6700000+idx*3.25), float(idx%40)-20.f,
		float(idx%90)-45.f, 0.8f+float(idx%5)*0.1f,
		float(idx%100)/100.f, false );
    return md;
}

BufferString tieFile( int nr )
{
    const BufferString fnm = FilePath( FilePath::getTempDir().buf(),
	BufferString("linegap_bench_",nr,".mistie").buf() ).fullPath();
    // A file left by an earlier run is reused as it is, so a change to makeTies shows here only
    // once that file is deleted.
    if ( !File::exists(fnm) )
	makeTies( nr ).write( fnm );
    return fnm;
}

void openAndFill( benchmark::State& state )
{
    const int nr = int( state.range(0) );
    const BufferString fnm = tieFile( nr );
    uiScriptedInteraction drv;
    uiLineGapAnalysisMainWin win( nullptr );
    for ( auto _ : state )
    {
	// The name has to be queued before the trigger, once per pass.
	drv.queueFile( fnm );
	win.toolBar()->trigger( "open" );
	benchmark::DoNotOptimize( win.misties().size() );
    }
    // Checked after the timed loop, on what the last open left in the table.
    if ( win.misties().size() != nr )
	state.SkipWithError( "the file did not read back" );
    state.SetItemsProcessed( state.iterations() * nr );
}

void dashboardPage( benchmark::State& state )
{
    const int nr = int( state.range(0) );
    const MistieData md = makeTies( nr );
    const MistieCorrectionData cor;
    MistieDashboard::Input inp( md, cor );
    inp.zunit_ = "(ms)";
    size_t bytes = 0;
    for ( auto _ : state )
    {
	BufferString fnm, err;
	if ( !MistieDashboard::writeTemp(inp,fnm,err) )
	    { state.SkipWithError( err.buf() ); break; }
	bytes = size_t( File::getFileSize(fnm) );
	// Removal is inside the loop, so its cost counts in the page time; the size must be read
	// before it.
	File::remove( fnm );
    }
    state.SetItemsProcessed( state.iterations() * nr );
    state.counters["page_bytes"] = double( bytes );
}

} // namespace

BENCHMARK( openAndFill )->Arg( 1000 )->Arg( 10000 )->Unit( benchmark::kMillisecond );
BENCHMARK( dashboardPage )->Arg( 1000 )->Arg( 10000 )->Unit( benchmark::kMillisecond );
BENCHMARK_MAIN();
