// Attribute engine timings (a program, run by hand):
//  1. engine overhead per trace: a copy attribute over a volume in memory
//     against a plain copy of the same samples, into a sink that keeps
//     nothing and into a new volume (against a plain copy into new memory);
//     the copy moves its samples with the block accessor, and once more
//     sample by sample for comparison;
//  2. a 3 x 3 sum on the copy attribute: the neighbour copies that
//     several provider trees compute each;
//  3. OffsetCalc on a 200 x 200 x 500 volume on 1 and N threads (default 8),
//     and the parallel efficiency T1 / (N TN). The CPU time of the process
//     tells how many cores the run really got on a loaded machine.
//
// attrib_bench [nrthreads [nochunk|profile|profilecopy]]

#include "attribengine.h"
#include "attribfactory.h"
#include "paralleltask.h"
#include "survinfo.h"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <random>
#include <string>

// Returns a null pointer on success and a text on failure, so the caller in main treats any
// non-null result as an error.
extern "C" const char* InitOffsetCalcPlugin();

using namespace Attrib;

namespace
{
// Copies its one input unchanged, so the time of a run is nearly all engine work. It also counts
// its own calls, which lets section 2 see how often the same trace gets copied.
class BenchCopy : public Provider
{
public:
    // The temporary reference keeps the object alive while isOK() is asked; on failure unRef()
    // deletes it and the caller gets null. On success unRefNoDelete() drops the count without
    // deleting, so the caller receives an object it must reference itself.
    static Provider* createInstance( Desc& d )
    {
	BenchCopy* p = new BenchCopy( d );
	p->ref();
	if ( !p->isOK() ) { p->unRef(); return nullptr; }
	p->unRefNoDelete();
	return p;
    }
    // Registers the description and the factory method under the class name. This has to run
    // before createDesc() is called with that name.
    static void initClass()
    {
	Desc* d = new Desc( "BenchCopy" );
	d->ref();
	d->addInput( InputSpec("Input data",true) );
	d->addOutputDataType( 7 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    // A promise that computeData() writes all n samples, which the block copy does. A subclass
    // that can leave samples unwritten must return false here.
    bool setsEverySample() const override	{ return true; }
    // Keeps the holder for computeData(), which is const and only reads it. A missing trace gives
    // a null pointer, which converts to false.
    bool getInputData( const BinID& relpos, int ) override
    {
	inp_ = inputs_[0]->getData( relpos );
	return inp_;
    }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	// Relaxed order is enough: threads only add to a total that main reads between runs, and no
	// other data depends on the counter.
	nrcalls_.fetch_add( 1, std::memory_order_relaxed );
	copyInputValues( *inp_, getDataIndex(0), out, 0, z0, n );
	return true;
    }
    // Static, so all provider trees add to one count. It counts computeData() calls over all runs
    // since main last set it to zero.
    static std::atomic<od_int64> nrcalls_;
protected:
    BenchCopy( Desc& d ) : Provider(d) {}
    const DataHolder* inp_ = nullptr;
};
std::atomic<od_int64> BenchCopy::nrcalls_( 0 );

// The same copy sample by sample, with the undefined fill first: how
// attributes moved samples before the block accessors.
class BenchSampleCopy : public BenchCopy
{
public:
    static Provider* createInstance( Desc& d )
    {
	BenchSampleCopy* p = new BenchSampleCopy( d );
	p->ref();
	if ( !p->isOK() ) { p->unRef(); return nullptr; }
	p->unRefNoDelete();
	return p;
    }
    static void initClass()
    {
	Desc* d = new Desc( "BenchSampleCopy" );
	d->ref();
	d->addInput( InputSpec("Input data",true) );
	d->addOutputDataType( 7 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    // Goes back to false so that the undefined fill is part of the measured time, although the
    // loop below does write each sample.
    bool setsEverySample() const override	{ return false; }
    // Replaces the block copy with one get and one set per sample; input fetching is inherited. It
    // leaves nrcalls_ alone, so these runs do not show in the copy counts.
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	const int di = getDataIndex( 0 );
	for ( int idx=0; idx<n; idx++ )
	    setOutputValue( out, 0, idx, z0, getInputValue(*inp_,di,idx,z0) );
	return true;
    }
protected:
    BenchSampleCopy( Desc& d ) : BenchCopy(d) {}
};

// Sum of the 3 x 3 neighbours at each sample, a missing one replaced by the
// centre: a multi-trace attribute, here on a computed input.
class BenchSum : public Provider
{
public:
    static Provider* createInstance( Desc& d )
    {
	BenchSum* p = new BenchSum( d );
	p->ref();
	if ( !p->isOK() ) { p->unRef(); return nullptr; }
	p->unRefNoDelete();
	return p;
    }
    static void initClass()
    {
	Desc* d = new Desc( "BenchSum" );
	d->ref();
	d->addInput( InputSpec("Input data",true) );
	d->addOutputDataType( 7 );
	d->setLocality( 2 );
	PF().addDesc( d, createInstance );
	d->unRef();
    }
    bool allowParallelComputation() const override { return true; }
    // Asks for one trace on each side in both directions. The engine gets a pointer to the member,
    // so stepout_ must live as long as the provider.
    const BinID* desStepout( int, int ) const override { return &stepout_; }
    // Fills inps_ with the nine holders, inline slowest, so the centre is at index 4. Without a
    // centre trace the position fails. At a corner of the volume only 4 of the 9 positions exist;
    // the other 5 slots point to the centre, which then counts 6 times in the sum. No slot is left
    // null, so computeData() needs no check.
    bool getInputData( const BinID& relpos, int ) override
    {
	const DataHolder* centre = inputs_[0]->getData( relpos );
	if ( !centre ) return false;
	// Neighbours lie one input step away, not one number away: with a step of 2 inlines, di = -1
	// means relpos.inl()-2.
	const BinID step = inputs_[0]->getStepoutStep();
	int k = 0;
	for ( int di=-1; di<=1; di++ )
	    for ( int dc=-1; dc<=1; dc++ )
	    {
		const BinID rp( relpos.inl()+di*step.inl(),
				relpos.crl()+dc*step.crl() );
		const DataHolder* h = inputs_[0]->getData( rp );
		inps_[k++] = h ? h : centre;
	    }
	return true;
    }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	// One index serves all nine holders, since they come from the same input and output.
	const int di = getDataIndex( 0 );
	for ( int idx=0; idx<n; idx++ )
	{
	    float sum = 0;
	    for ( const DataHolder* h : inps_ )
		sum += getInputValue( *h, di, idx, z0 );
	    setOutputValue( out, 0, idx, z0, sum );
	}
	return true;
    }
protected:
    BenchSum( Desc& d ) : Provider(d) {}
    BinID			stepout_ = BinID( 1, 1 );
    const DataHolder*		inps_[9] = {};
};

// Takes the traces and keeps nothing: the computation alone. In any order
// (straight from the holders), or in position order as a writer to a
// store needs them.
class NullSink : public OutputSink
{
public:
			NullSink( bool anyorder ) : anyorder_(anyorder) {}
    bool init( const Setup&, uiString& ) override	{ return true; }
    bool putsInAnyOrder() const override	{ return anyorder_; }
    // Refuses a null or empty trace, so an engine that delivers nothing makes the run fail instead
    // of looking fast.
    bool put( const TrcKey&, const float* v, int n, uiString& ) override
    { return v && n > 0; }
    bool finish( uiString& ) override	{ return true; }
    void discard() override		{}
    const bool anyorder_;
};

// Where the traces go: AnyOrder and InOrder choose the two forms of NullSink, ToMemory writes a
// new volume in memory.
enum SinkKind { AnyOrder, InOrder, ToMemory };

// A steady clock, so a change of the system time cannot distort a run. Its zero point is
// arbitrary: only differences mean something.
double now()
{
    return std::chrono::duration<double>(
	std::chrono::steady_clock::now().time_since_epoch() ).count();
}

// CPU time summed over all threads of the process: 8 threads busy for 0.1 s add 0.8 s.
double cpuNow()
{
    timespec ts;
    clock_gettime( CLOCK_PROCESS_CPUTIME_ID, &ts );
    return double(ts.tv_sec) + 1e-9*double(ts.tv_nsec);
}

struct Timing
{
    // Starts huge so that the first run always replaces it. A Timing that was never filled keeps
    // this value and must not be reported.
    double best_ = 1e30;	// wall, seconds
    double median_ = 0;
    double cpu_ = 0;		// CPU seconds of the best run
    // Average number of busy cores: 0.8 CPU seconds in 0.1 s of wall time gives 8.
    double cores() const	{ return cpu_ / best_; }
};

// Several runs: the best and the median wall time.
Timing timeEngine( const DescSet& ds, const DescID& id, int nrthreads,
		   int nrtrees, SinkKind sk=ToMemory, int nrruns=7 )
{
    Timing res;
    std::vector<double> walls;
    for ( int run=0; run<nrruns; run++ )
    {
	// A process-wide setting that stays in force after this function returns, so later code that
	// builds an Engine must set its own number.
	Threads::setNrThreads( nrthreads );
	Engine eng( ds, id );
	eng.setNrProviderTrees( nrtrees );
	if ( sk == ToMemory )
	    eng.setOutput( new MemOutputSink("mem:BenchOut") );
	else
	    eng.setOutput( new NullSink(sk==AnyOrder) );
	// The clocks start after the engine and its sink are set up, so only execute() is timed.
	const double t0 = now(), c0 = cpuNow();
	if ( !eng.execute() )
	{
	    std::fprintf( stderr, "engine failed: %s\n",
			  eng.errMsg().getFullString() );
	    // A failure ends the program, so callers never have to check a Timing for validity.
	    std::exit( 1 );
	}
	const double wall = now() - t0, cpu = cpuNow() - c0;
	walls.push_back( wall );
	// The CPU time is taken from the same run as the best wall time; mixing runs would make
	// cores() meaningless.
	if ( wall < res.best_ ) { res.best_ = wall; res.cpu_ = cpu; }
	// Drops the output volume outside the timed part, so that each run starts without the previous
	// result.
	MemSeisData::remove( "mem:BenchOut" );
    }
    std::sort( walls.begin(), walls.end() );
    // The middle of the sorted times: index 3 of 7 runs, index 7 of 15.
    res.median_ = walls[walls.size()/2];
    return res;
}

// Where /proc/loadavg cannot be read the three texts stay empty and the result is only blanks.
BufferString loadAverage()
{
    std::ifstream strm( "/proc/loadavg" );
    std::string l1, l5, l15;
    strm >> l1 >> l5 >> l15;
    return BufferString( l1, " ", l5 ).add( " " ).add( l15 );
}
}

int main( int argc, char** argv )
{
    const int nrinl = 200, nrcrl = 200, nrz = 500;
    SurveyInfo si;
    // The ranges include their ends, hence nrz-1: 499 steps of 0.004 give a last sample at 1.996
    // and 500 samples in all.
    si.setRanges( StepInterval<int>(1,nrinl,1), StepInterval<int>(1,nrcrl,1),
		  StepInterval<float>(0,(nrz-1)*0.004f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    Survey::setCurrentInfo( si );
    const TrcKeySampling hs = si.sampling( false ).hsamp_;
    const StepInterval<float> zs = si.zRange();

    // A fixed seed, so repeated runs of the same program work on the same samples.
    std::mt19937 gen( 7 );
    std::normal_distribution<float> nd( 0.f, 1.f );
    RefMan<MemSeisData> idata = new MemSeisData( hs, zs );
    RefMan<MemSeisData> gdata = new MemSeisData( hs, zs );
    for ( od_int64 it=0; it<hs.totalNr(); it++ )
    {
	const TrcKey tk( hs.atIndex(it) );
	float* itrc = idata->trace( tk );
	float* gtrc = gdata->trace( tk );
	// The second volume follows the first with slope -0.5 plus noise of deviation 0.2. Its
	// deviation is sqrt(0.25+0.04) = 0.54 and the correlation -0.5/0.54, about -0.9: the values
	// given to OffsetCalc in section 3 must agree with this line.
	for ( int iz=0; iz<nrz; iz++ )
	    { itrc[iz] = nd( gen ); gtrc[iz] = -0.5f*itrc[iz] + 0.2f*nd(gen); }
    }
    MemSeisData::add( "mem:I", idata.ptr() );
    MemSeisData::add( "mem:G", gdata.ptr() );
    const double nrtrcs = double( hs.totalNr() );
    std::printf( "Volume %d x %d traces x %d samples (%.0f MB per volume)\n",
		 nrinl, nrcrl, nrz, nrtrcs*nrz*4/1e6 );

    std::printf( "Load average before: %s (%d processors)\n",
		 loadAverage().buf(), Threads::getNrProcessors() );

    // 1. Copy: engine against a plain copy of the same samples.
    BenchCopy::initClass();
    DescSet ds( false );
    const DescID iid = ds.getStoredID( "mem:I", 0, "I" );
    const DescID gid = ds.getStoredID( "mem:G", 0, "G" );
    const DescID cp = ds.createDesc( "BenchCopy", "Copy" );
    ds.getDesc( cp )->setInput( 0, ds.getDesc(iid) );
    // Runs the copy alone 60 times and stops, so a profiler sees little else. The mode is the
    // second argument, so a thread number must precede it, though this run uses one thread.
    if ( argc > 2 && std::string(argv[2]) == "profilecopy" )
	{ timeEngine( ds, cp, 1, 1, AnyOrder, 60 ); return 0; }
    const Timing tcopynull = timeEngine( ds, cp, 1, 1, AnyOrder );
    BenchSampleCopy::initClass();
    const DescID scp = ds.createDesc( "BenchSampleCopy", "SampleCopy" );
    ds.getDesc( scp )->setInput( 0, ds.getDesc(iid) );
    const Timing tsamplecopy = timeEngine( ds, scp, 1, 1, AnyOrder );
    const Timing tcopymem = timeEngine( ds, cp, 1, 1, ToMemory );

    const size_t volsz = size_t(nrtrcs) * nrz;
    // The vector fills itself with zeros, so its memory has been touched before the first timed
    // copy.
    std::vector<float> dest( volsz );
    double tplain = 1e30, tplainnew = 1e30;
    for ( int run=0; run<7; run++ )
    {
	double t0 = now();
	for ( od_int64 it=0; it<hs.totalNr(); it++ )
	    std::memcpy( dest.data()+it*nrz, idata->trace(TrcKey(hs.atIndex(it))),
			 nrz*sizeof(float) );
	tplain = std::min( tplain, now()-t0 );
	// Into new memory, as the engine's output volume.
	t0 = now();
	// Plain new[] leaves the floats unwritten, so the cost of first touching the memory falls
	// within the timed copy.
	float* fresh = new float[volsz];
	for ( od_int64 it=0; it<hs.totalNr(); it++ )
	    std::memcpy( fresh+it*nrz, idata->trace(TrcKey(hs.atIndex(it))),
			 nrz*sizeof(float) );
	// Uses a copied sample so the compiler cannot drop the copy as unused. The highest index,
	// 6000, is well inside the volume.
	dest[run] = fresh[run*1000];
	delete [] fresh;
	tplainnew = std::min( tplainnew, now()-t0 );
    }
    // Seconds for the whole volume to microseconds per trace: 0.04 s over 40000 traces is 1 us.
    auto us = [nrtrcs]( double t ) { return t / nrtrcs * 1e6; };
    std::printf( "\nCopy attribute, 1 thread (best of 7):\n" );
    std::printf( "  engine, sink keeps nothing:   %.3f s = %.3f us per trace\n",
		 tcopynull.best_, us(tcopynull.best_) );
    std::printf( "  plain copy into warm memory:  %.3f s = %.3f us per trace\n",
		 tplain, us(tplain) );
    std::printf( "  engine overhead:              %.3f us per trace (%.1f x "
		 "the plain copy)\n", us(tcopynull.best_-tplain),
		 tcopynull.best_/tplain );
    std::printf( "  the copy sample by sample:    %.3f s = %.3f us per trace "
		 "(%.1f x the plain copy)\n", tsamplecopy.best_,
		 us(tsamplecopy.best_), tsamplecopy.best_/tplain );
    std::printf( "  engine into a new volume:     %.3f s = %.3f us per trace\n",
		 tcopymem.best_, us(tcopymem.best_) );
    std::printf( "  plain copy into new memory:   %.3f s = %.3f us per trace"
		 " (%.1f x)\n", tplainnew, us(tplainnew),
		 tcopymem.best_/tplainnew );
    std::printf( "  (checksum %g)\n", double(dest[3]) );

    // 2. A multi-trace sum on the copy attribute: the copies of
    //    neighbours that several provider trees compute each.
    BenchSum::initClass();
    const DescID sum = ds.createDesc( "BenchSum", "Sum" );
    ds.getDesc( sum )->setInput( 0, ds.getDesc(cp) );
    const int nrthrs = argc > 1 ? std::atoi( argv[1] ) : 8;
    // Clears the calls made in section 1. The divisor after each run must equal the number of runs
    // passed to timeEngine(), here 5 and below 15.
    BenchCopy::nrcalls_ = 0;
    const Timing ts1 = timeEngine( ds, sum, 1, 1, AnyOrder, 5 );
    const double calls1 = double(BenchCopy::nrcalls_) / 5;
    BenchCopy::nrcalls_ = 0;
    const Timing tsn = timeEngine( ds, sum, nrthrs, 0, AnyOrder, 15 );
    const double callsn = double(BenchCopy::nrcalls_) / 15;
    std::printf( "\n3 x 3 sum on the copy attribute, sink keeps nothing:\n" );
    std::printf( "  1 thread:             %.3f s (median %.3f), copies per "
		 "trace %.2f\n", ts1.best_, ts1.median_, calls1/nrtrcs );
    // Efficiency is T1 / (N TN): 0.8 s on 1 thread and 0.125 s on 8 give 0.8. The CPU time ratio
    // falls below 1 when the threaded run spends more CPU in total, for instance on repeated
    // neighbour copies.
    std::printf( "  %d threads, %d trees: %.3f s (median %.3f), copies per "
		 "trace %.2f, %.1f cores used, efficiency %.2f (CPU time "
		 "%.2f)\n", nrthrs, nrthrs, tsn.best_, tsn.median_,
		 callsn/nrtrcs, tsn.cores(), ts1.best_/(nrthrs*tsn.best_),
		 ts1.cpu_/tsn.cpu_ );

    // 3. OffsetCalc on 1 and N threads.
    if ( InitOffsetCalcPlugin() )
	{ std::fprintf( stderr, "OffsetCalc Init failed\n" ); return 1; }
    const DescID avo = ds.createDesc( "OffsetCalc", "AVO" );
    // A reference into the set, so the inputs and parameters set here hold for each later Engine
    // built on ds and avo.
    Desc& d = *ds.getDesc( avo );
    d.setInput( 0, ds.getDesc(iid) );
    d.setInput( 1, ds.getDesc(gid) );
    d.getValParam( "output" )->setValue( "Crossplot Deviation" );
    d.getValParam( "slope" )->setValue( -0.5f );
    d.getValParam( "intercept_dev" )->setValue( 1.f );
    d.getValParam( "gradient_dev" )->setValue( 0.54f );
    d.getValParam( "correlation" )->setValue( -0.9f );
    const int nrthr = argc > 1 ? std::atoi( argv[1] ) : 8;
    if ( argc > 2 && std::string(argv[2]) == "profile" )
	{ timeEngine( ds, avo, nrthr, 0, AnyOrder, 30 ); return 0; }
    const Timing t1 = timeEngine( ds, avo, 1, 1, AnyOrder );
    // Short runs: more of them, for a fair best on a loaded machine.
    const Timing tn = timeEngine( ds, avo, nrthr, 0, AnyOrder, 15 );
    // Each kind of sink gets its own run on 1 thread, so that efficiency compares equal work and
    // leaves out the cost of the sink itself.
    const Timing t1o = timeEngine( ds, avo, 1, 1, InOrder );
    const Timing tno = timeEngine( ds, avo, nrthr, 0, InOrder, 15 );
    const Timing t1m = timeEngine( ds, avo, 1, 1, ToMemory );
    const Timing tnm = timeEngine( ds, avo, nrthr, 0, ToMemory, 15 );
    const bool nochunk = argc > 2 && std::string(argv[2]) == "nochunk";
    // With nochunk this stays an unfilled Timing; the printing below tests the same flag.
    const Timing tnchunk = nochunk ? Timing() : timeEngine( ds, avo, nrthr, 1,
							    AnyOrder, 3 );
    // Prints one result row. ref is the 1-thread timing of the same work; with nthr 1 the
    // efficiency would be trivial and is left out.
    auto line = [&]( const char* what, const Timing& t, const Timing& ref,
		     int nthr )
    {
	std::printf( "  %-30s %.3f s (median %.3f), %6.0f traces/s, "
		     "%.1f cores used", what, t.best_, t.median_,
		     nrtrcs/t.best_, t.cores() );
	if ( nthr > 1 )
	    std::printf( ", efficiency %.2f (CPU time %.2f)",
			 ref.best_/(nthr*t.best_), ref.cpu_/t.cpu_ );
	std::printf( "\n" );
    };
    const BufferString nthrtxt( BufferString().add(nrthr).add(" threads, ").add(nrthr) );
    std::printf( "\nOffsetCalc (Crossplot Deviation), best of 7 runs on 1 "
		 "thread, of 15 on %d\n", nrthr );
    std::printf( " computed only (traces passed to a sink that keeps nothing):\n" );
    line( "1 thread:", t1, t1, 1 );
    line( BufferString(nthrtxt," trees:"), tn, t1, nrthr );
    std::printf( " the same, passed in position order:\n" );
    line( "1 thread:", t1o, t1o, 1 );
    line( BufferString(nthrtxt," trees:"), tno, t1o, nrthr );
    std::printf( " into a new volume in memory:\n" );
    line( "1 thread:", t1m, t1m, 1 );
    line( BufferString(nthrtxt," trees:"), tnm, t1m, nrthr );
    if ( !nochunk )
	line( BufferString().add(nrthr).add(" threads, one tree, chunked:"), tnchunk, t1,
	      nrthr );

    // The result does not depend on the number of threads or trees.
    bool identical = true;
    RefMan<MemSeisData> ref;
    for ( int nrtrees : { 1, nrthr, 0 } )
    {
	Threads::setNrThreads( nrtrees == 1 ? 1 : nrthr );
	Engine eng( ds, avo );
	eng.setNrProviderTrees( nrtrees );
	eng.setOutput( new MemOutputSink("mem:Check") );
	if ( !eng.execute() ) { identical = false; break; }
	// The result must be found before its name is removed: the reference in res then keeps the
	// volume alive for the comparison.
	RefMan<MemSeisData> res = MemSeisData::find( "mem:Check" );
	MemSeisData::remove( "mem:Check" );
	// The first pass, on 1 thread, only supplies the reference for the later ones.
	if ( !ref ) { ref = res; continue; }
	for ( od_int64 it=0; it<hs.totalNr() && identical; it++ )
	{
	    const TrcKey tk( hs.atIndex(it) );
	    // Compares bytes, not values: 0 and -0 count as different, while equal NaN patterns count
	    // as the same. The loop stops at the first trace that differs.
	    identical = std::memcmp( ref->trace(tk), res->trace(tk),
				     nrz*sizeof(float) ) == 0;
	}
    }
    std::printf( "Results on 1 thread, %d trees and %d threads in one tree "
		 "bit-identical: %s\n", nrthr, nrthr, identical ? "yes" : "NO" );
    std::printf( "Load average after: %s\n", loadAverage().buf() );
    MemSeisData::remove( "mem:I" );
    MemSeisData::remove( "mem:G" );
    return 0;
}
