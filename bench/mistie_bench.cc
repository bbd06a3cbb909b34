// Mistie engine throughput: the tie kernel per trace length (ties/s, and
// the speed-up on the kernel as it was before its own transforms),
// seismic estimation with its trace reads on the demo survey and on grids
// of crossing lines (ties/s), the three solvers on 10,000 ties between 500
// lines, and building and reading a 10,000-tie table.
//
// Kernel measured on the shared machine (load average about 10), best of 3:
// 30,000 ties/s at 1,000 samples, 5.3x the previous kernel in the same run;
// 15,900 ties/s at 501 samples (2n = 2 x 3 x 167), 18x.

#include "mistiecorrectiondata.h"
#include "mistiedata.h"
#include "mistieestimator.h"
#include "mistiekernel.h"

#include "bendpointfinder.h"
#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "line2dintersection.h"
#include "seistrc.h"
#include "seistrcwriter.h"
#include "survgeom2d.h"
#include "surveyfixture.h"
#include "survinfo.h"
#include "threadlock.h"

#include "seisioobjinfo.h"

#include <benchmark/benchmark.h>
#include <unsupported/Eigen/FFT>
#include <chrono>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{

// Ricker wavelet with a 25 Hz peak frequency at 4 ms sampling, with value 1 at its centre. The
// centre is a sample index and may be fractional, which gives shifts of part of a sample.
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

// Gives each line a fixed random error and derives every tie from the two lines' errors, so the
// misties are consistent: around a closed loop of lines the shifts add up to zero. Needs at least
// two lines, or the loop cannot find a valid pair.
MistieData randomNetwork( int nrlines, int nrties )
{
    std::mt19937 gen( 42 );
    std::uniform_int_distribution<int> pick( 0, nrlines-1 );
    std::uniform_real_distribution<float> err( -20.f, 20.f );
    std::vector<float> zs( nrlines ), phs( nrlines ), las( nrlines );
    // The amplitude error is a base-10 logarithm within +-0.2, so the ratio at a tie stays between
    // about 0.4 and 2.5.
    for ( int il=0; il<nrlines; il++ )
	{ zs[il] = err(gen); phs[il] = err(gen); las[il] = err(gen)/100.f; }
    MistieData md;
    // t counts draws, including rejected ones, and serves as trace number on both lines; each tie
    // thus gets its own number, with gaps.
    for ( int t=0; md.size()<nrties; t++ )
    {
	const int a = pick( gen ), b = pick( gen );
	if ( a == b ) continue;
	// Shift and phase are differences, second line minus first; amplitude is the matching ratio, a
	// difference of logarithms.
	md.add( BufferString("Line ",a), t, BufferString("Line ",b), t,
		Coord(), zs[b]-zs[a], phs[b]-phs[a],
		std::pow(10.f,las[b]-las[a]), 0.9f, false );
    }
    return md;
}


// A survey whose 2D lines cross: the demo survey (4 lines), or a grid of n
// east-west and n north-south lines of 'nrtrcs' traces (n*n crossings),
// each line's traces a Ricker series shifted and scaled per line.
struct CrossingSurvey
{
    // Temporary folder owned by this object and removed by the destructor.
    BufferString		root_;
    PtrMan<IOObj>		seis2d_;
    // Filled by makeGrid as it adds lines; for the demo survey it is still empty when finish() is
    // called, which then reads the lines from the data set.
    TypeSet<Pos::GeomID>	gids_;
    PtrMan<BendPointFinder2DGeomSet> bpfinder_;
    Line2DInterSectionSet	crossings_;
    Interval<float>		zgate_;
    float			maxshift_ = 0.f;
    // Holds the reason when makeDemo, makeGrid or finish returns false.
    BufferString		errmsg_;

    bool makeDemo()
    {
	root_ = File::makeTempDir( "mistiebenchdemo" );
	Synth::DemoSurvey demo;
	if ( !demo.build(root_.buf(),"Demo_Survey") )
	    { errmsg_ = demo.errMsg(); return false; }
	seis2d_ = IOM().getLocal( Synth::DemoSurvey::sKey2DDataSet(),
				  SeisTrc2DTranslatorGroup::sGroupName() );
	return finish();
    }

    // The order matters: the survey is made current first, then the line geometries are added,
    // then traces are written that refer to them, and finish() looks for crossings last.
    bool makeGrid( int n, int nrtrcs, int nrz )
    {
	root_ = File::makeTempDir( "mistiebenchgrid" );
	const float sr = 0.004f;
	SurveyInfo si;
	si.setName( "MistieBench" );
	si.setRanges( StepInterval<int>(1,nrtrcs,1),
		      StepInterval<int>(1,nrtrcs,1),
		      StepInterval<float>(0.f,(nrz-1)*sr,sr) );
	si.setSurvDataType( SurveyInfo::Only2D );
	if ( !Survey::createAndSetSurvey(root_.buf(),"Grid",si,errmsg_) )
	    return false;
	// Divides the line length into n+1 parts, so the outer lines also stay clear of the ends and
	// each pair crosses inside both lines. For n=10 and 400 traces: 9975 / 11 = 906.8 m.
	const double spacing = 25. * (nrtrcs-1) / (n+1);
	for ( int dir=0; dir<2; dir++ )
	    for ( int il=0; il<n; il++ )
	    {
		auto* g = new Survey::Geometry2D( BufferString(dir ? "NS " : "EW ",
							       il+1) );
		const double off = (il+1) * spacing;
		for ( int nr=1; nr<=nrtrcs; nr++ )
		{
		    const double along = (nr-1) * 25.;
		    g->add( nr, dir ? Coord(off,along) : Coord(along,off) );
		}
		uiString err;
		const Pos::GeomID gid = Survey::GM().addNewEntry( g, err );
		if ( !gid.is2D() )
		    { errmsg_ = err.getFullString(); return false; }
		gids_.add( gid );
	    }

	seis2d_ = IOM().createEntry( SeisTrc2DTranslatorGroup::ioContext(),
				     "Grid lines" );
	if ( !seis2d_ ) { errmsg_ = "no entry"; return false; }
	SeisTrcWriter wrr( seis2d_.ptr() );
	// All lines get their sampling before the first trace is put.
	for ( const auto& gid : gids_ )
	    wrr.setLineSampling( gid, StepInterval<int>(1,nrtrcs,1),
				 si.zRange() );
	SeisTrc trc( nrz );
	trc.info().sampling = SamplingData<float>( 0.f, sr );
	for ( int il=0; il<gids_.size(); il++ )
	{
	    // Seven centres 0.6 sample apart, at most 3.6 samples or 14.4 ms, and five scales from 1.0
	    // to 1.2. Lines thus differ by known amounts, well within the shift limit that finish()
	    // sets.
	    const std::vector<float> v = ricker( nrz, nrz*0.45 + (il%7)*0.6 );
	    const float scale = 1.f + 0.05f*(il%5);
	    for ( int nr=1; nr<=nrtrcs; nr++ )
	    {
		trc.info().trckey = TrcKey( gids_[il], nr );
		trc.info().coord = Coord::udf();
		for ( int iz=0; iz<nrz; iz++ ) trc.set( iz, scale*v[iz] );
		if ( !wrr.put(trc) )
		    { errmsg_ = wrr.errMsg().getFullString(); return false; }
	    }
	}
	// Has to succeed before finish(), as the estimator will read these traces back.
	if ( !wrr.close() )
	    { errmsg_ = wrr.errMsg().getFullString(); return false; }
	return finish();
    }

    bool finish()
    {
	if ( !seis2d_ ) { errmsg_ = "no 2D data set"; return false; }
	if ( gids_.isEmpty() )
	    SeisIOObjInfo( seis2d_.ptr() ).getGeomIDs( gids_ );
	// The crossing finder works on the bend points, so the bend point finder must run first; the
	// order of the two execute calls below ensures that.
	bpfinder_ = new BendPointFinder2DGeomSet( gids_ );
	Line2DInterSectionFinder finder( bpfinder_->bendPoints(), crossings_ );
	if ( !bpfinder_->execute() || !finder.execute() )
	    { errmsg_ = "finding the crossings failed"; return false; }
	const StepInterval<float> zr = SI().zRange( false );
	zgate_ = Interval<float>( zr.start, zr.stop );
	// Twenty sample steps: 0.08 s at 4 ms.
	maxshift_ = 20.f * zr.step;
	return true;
    }

    ~CrossingSurvey()
    {
	// Let go of the data set entry before its folder is deleted; members would otherwise be
	// destroyed after this body.
	seis2d_ = nullptr;
	if ( !root_.isEmpty() ) File::removeDir( root_.buf() );
    }
};


// The real estimator: one reader per worker, two trace reads and the full
// kernel per tie. Arguments: grid lines per direction (0: the demo
// survey), threads (0: all).
void estimateFromSeismic( benchmark::State& state, int n, int nrthreads )
{
    // The survey is built once, outside the timing, and its folder is removed on every way out of
    // this function.
    CrossingSurvey surv;
    const bool ok = n == 0 ? surv.makeDemo() : surv.makeGrid( n, 400, 501 );
    if ( !ok )
	{ state.SkipWithError( surv.errmsg_.buf() ); return; }
    // This setting outlives the call, so it is put back to 0 after the loop, also when an
    // estimation fails, to leave later benchmarks unaffected.
    Threads::setNrThreads( nrthreads );
    int nrties = 0, nrmeasured = 0;
    for ( auto _ : state )
    {
	// A new estimator each time, so that every iteration reads its traces again.
	MistieEstimatorFromSeismic est( surv.seis2d_.ptr(), surv.crossings_,
				surv.zgate_, surv.maxshift_, true );
	if ( !est.execute() )
	    { state.SkipWithError( "estimation failed" ); break; }
	const MistieData& md = est.getMisties();
	nrties = md.size();
	// Restarted per iteration: the counter reports the ties with positive quality in one
	// estimation, not a sum over the repeats.
	nrmeasured = 0;
	for ( int idx=0; idx<md.size(); idx++ )
	    if ( md.getQuality(idx) > 0.f ) nrmeasured++;
    }
    Threads::setNrThreads( 0 );
    state.counters["ties"] = nrties;
    state.counters["measured"] = nrmeasured;
    // Ties of all iterations over elapsed time. The benchmarks calling this use wall-clock time,
    // because the main thread's CPU time would leave out the work of the other threads.
    state.counters["ties/s"] = benchmark::Counter(
		double(nrties) * state.iterations(),
		benchmark::Counter::kIsRate );
}

} // namespace


static void BM_EstimateFromSeismicDemo( benchmark::State& state )
{ estimateFromSeismic( state, 0, int(state.range(0)) ); }
BENCHMARK( BM_EstimateFromSeismicDemo )->Arg(1)->Arg(0)
	->Unit( benchmark::kMillisecond )->UseRealTime();

static void BM_EstimateFromSeismicGrid( benchmark::State& state )
{ estimateFromSeismic( state, int(state.range(0)), int(state.range(1)) ); }
// 10 x 10 and 20 x 20 lines: 100 and 400 crossings, 501 samples per trace
BENCHMARK( BM_EstimateFromSeismicGrid )->Args({10,1})->Args({10,0})
	->Args({20,1})->Args({20,0})
	->Unit( benchmark::kMillisecond )->UseRealTime();


/* The kernel as it was before it had its own transforms, for the speed-up
   in the same run: Eigen's FFT<double> made per call (its plans with it),
   three transforms of 2n, the envelope of every lag, the windowed peak. */
double previousKernelPeak( const std::vector<float>& av,
			   const std::vector<float>& bv, int maxlag )
{
    const int n = int( av.size() ), n2 = 2*n;
    std::vector<double> a( n2, 0. ), b( n2, 0. );
    for ( int i=0; i<n; i++ ) { a[i] = av[i]; b[i] = bv[i]; }
    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> xa, yb, c;
    fft.fwd( xa, a );
    fft.fwd( yb, b );
    std::vector<std::complex<double>> cs( n2 );
    for ( int k=0; k<n2; k++ )
    {
	const double w = k == 0 || k == n ? 1. : (k < n ? 2. : 0.);
	cs[k] = std::conj( xa[k] ) * yb[k] * w;
    }
    fft.inv( c, cs );
    std::vector<double> e( n2 );
    for ( int k=0; k<n2; k++ )
	e[k] = std::abs( c[k] );
    int pk = -1;
    for ( int k=0; k<n2; k++ )
	if ( (k <= maxlag || k >= n2-maxlag) && (pk < 0 || e[k] > e[pk]) )
	    pk = k;
    return e[pk] + std::atan2( c[pk].imag(), c[pk].real() );
}


// Ties per second, and the speed-up on the previous kernel timed over as
// many ties right after (take the best of the repetitions).
static void BM_EstimateMistie( benchmark::State& state )
{
    const int n = int( state.range(0) );
    const std::vector<float> a = ricker( n, n*0.4 ), b = ricker( n, n*0.4+2.3 );
    Mistie::TraceSamples ta{ a.data(), n, 0.f }, tb{ b.data(), n, 0.f };
    float z, ph, amp, q;
    const auto start = std::chrono::steady_clock::now();
    for ( auto _ : state )
    {
	Mistie::estimateMistie( ta, tb, 0.004f, 0.04f, 1000, z, ph, amp, q );
	benchmark::DoNotOptimize( z );
    }
    const auto mid = std::chrono::steady_clock::now();
    for ( benchmark::IterationCount it=0; it<state.iterations(); it++ )
	benchmark::DoNotOptimize( previousKernelPeak( a, b, 10 ) );
    const auto end = std::chrono::steady_clock::now();
    state.counters["ties/s"] = benchmark::Counter( double(state.iterations()),
					benchmark::Counter::kIsRate );
    state.counters["x previous"] = std::chrono::duration<double>(end-mid).count()
			/ std::chrono::duration<double>(mid-start).count();
}
BENCHMARK( BM_EstimateMistie )->Arg(128)->Arg(250)->Arg(501)->Arg(1000);


static void BM_Solvers( benchmark::State& state )
{
    // Each tie joins two lines, so a line has 2 x 10,000 / 500 = 40 ties on average.
    const MistieData ties = randomNetwork( 500, 10000 );
    // Has to be spelled like the names randomNetwork makes, which are "Line " and a number from 0.
    const BufferStringSet refs( {"Line 0"} );
    int iters = 0;
    for ( auto _ : state )
    {
	MistieCorrectionData cor;
	cor.computeZCor( ties, refs, 0.5f, 200, 0.75f, 1e-4f );
	// Read directly after the Z solve, before the same object is used for phase and amplitude. The
	// sum is divided by the number of iterations below, giving the mean per solve.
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
    // Written once before the loop; each iteration then fills an empty table from this file, so
    // the timing covers opening, parsing and adding the ties.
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
