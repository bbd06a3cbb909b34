// Spectral decomposition throughput (a program, run by hand): traces per
// second of LTFAttrib, CascadeCalc and CascadeCalc with reassignment, for
// 1000-sample traces at 4 ms with all 24 outputs (step 5 Hz), on 1 thread
// and on N threads (default 8).
//   spectral_bench [nrthreads] [seconds-per-case]
// N threads: one provider per thread over its share of the traces, as the
// engine's provider trees do; the efficiency is rate(N) / (N rate(1)).
// CascadeCalc also on one provider whose traces are split into N chunks
// computed at once, as the engine does with a single tree.

#include "cascadecalc.h"
#include "ltfattrib.h"

#include "attribfactory.h"
#include "paralleltask.h"
#include "survinfo.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

extern "C" const char* InitLocusCalcPlugin();
extern "C" const char* InitCascadeCalcPlugin();

using namespace Attrib;

namespace
{

const int cNrSamples = 1000;
const int cZ0 = 100;		// absolute index of the first output sample
const float cDt = 0.004f;

// The provider with its input holder handed in directly.
template <class Attr>
class Bench : public Attr
{
public:
    Bench( Desc& d ) : Attr(d)	{ this->enableAllOutputs(); }
    void setTrace( const DataHolder* h ) { this->inputdata_ = h;
					   this->dataidx_ = 0; }
};

typedef std::function<Provider*()> Maker;

struct Traces
{
    std::vector<std::unique_ptr<DataHolder>> holders_;

    Traces( int count, const Interval<int>& margin )
    {
	std::mt19937 gen( 3 );
	std::uniform_real_distribution<float> unif( 0.f, 1.f );
	std::normal_distribution<float> noise( 0.f, 0.2f );
	const int first = cZ0 + margin.start;
	const int n = cNrSamples + margin.stop - margin.start;
	for ( int it=0; it<count; it++ )
	{
	    auto dh = std::make_unique<DataHolder>( first, n );
	    dh->add();
	    float* arr = dh->arrays()[0];
	    const float f1 = 8.f + 20.f*unif(gen), f2 = 35.f + 40.f*unif(gen);
	    for ( int i=0; i<n; i++ )
	    {
		const float t = cDt * float(first+i);
		arr[i] = std::sin( 2.f*float(M_PI)*f1*t )
		       + 0.6f*std::cos( 2.f*float(M_PI)*f2*t ) + noise( gen );
	    }
	    holders_.push_back( std::move(dh) );
	}
    }
};

std::unique_ptr<DataHolder> outputHolder( int nrout )
{
    auto dh = std::make_unique<DataHolder>( cZ0, cNrSamples );
    for ( int out=0; out<nrout; out++ )
	dh->add();
    return dh;
}

// Processor time of the whole process: on a shared machine it shows how
// many processors the threads really had.
double cpuNow()
{
    timespec ts;
    clock_gettime( CLOCK_PROCESS_CPUTIME_ID, &ts );
    return double(ts.tv_sec) + 1e-9*double(ts.tv_nsec);
}

double now()
{
    return std::chrono::duration<double>(
	std::chrono::steady_clock::now().time_since_epoch() ).count();
}

template <class Attr>
void compute( Provider* p, const DataHolder& in, const DataHolder& out,
	      int nrchunks )
{
    Bench<Attr>* b = static_cast<Bench<Attr>*>( p );
    b->setTrace( &in );
    if ( nrchunks <= 1 )
	{ b->computeData( out, BinID(0,0), cZ0, cNrSamples, 0 ); return; }
    Threads::runOnPool( nrchunks, [&]( int ichunk )
    {
	const int start = cNrSamples * ichunk / nrchunks;
	const int stop = cNrSamples * (ichunk+1) / nrchunks;
	b->computeData( out, BinID(0,0), cZ0+start, stop-start, ichunk );
    } );
}

// Traces per second with nrthr providers side by side (or one provider in
// nrchunks chunks).
template <class Attr>
double rate( Desc& desc, const Traces& trcs, int nrthr, int nrchunks,
	     double seconds, double& checksum, double& cpus )
{
    std::vector<Provider*> provs;
    for ( int ithr=0; ithr<nrthr; ithr++ )
    {
	Provider* p = new Bench<Attr>( desc );
	p->ref();
	p->setRefStep( cDt );
	p->prepPriorToBoundsCalc();
	provs.push_back( p );
    }
    const int nrtrcs = int( trcs.holders_.size() );
    std::atomic<long> done( 0 );
    std::atomic<double> sum( 0. );
    const double t0 = now();
    const double c0 = cpuNow();
    auto work = [&]( int ithr )
    {
	auto out = outputHolder( desc.nrOutputs() );
	long mydone = 0;
	double mysum = 0.;
	while ( now() - t0 < seconds )
	    for ( int it=ithr; it<nrtrcs; it+=nrthr )
	    {
		compute<Attr>( provs[ithr], *trcs.holders_[it], *out,
			       nrchunks );
		mysum += out->arrays()[5][cNrSamples/2];
		mydone++;
	    }
	done += mydone;
	double cur = sum.load();
	while ( !sum.compare_exchange_weak(cur,cur+mysum) ) {}
    };
    if ( nrthr == 1 )
	work( 0 );
    else
    {
	std::vector<std::thread> thrs;
	for ( int ithr=0; ithr<nrthr; ithr++ )
	    thrs.emplace_back( work, ithr );
	for ( auto& t : thrs ) t.join();
    }
    const double elapsed = now() - t0;
    cpus = ( cpuNow() - c0 ) / elapsed;
    for ( Provider* p : provs ) p->unRef();
    checksum = sum.load();
    return double(done.load()) / elapsed;
}

template <class Attr>
void benchOne( const char* label, Desc& desc, int nrthr, double seconds,
	       bool chunked )
{
    Bench<Attr>* probe = new Bench<Attr>( desc );
    probe->ref();
    if ( !probe->isOK() )
    {
	std::printf( "%s: cannot make the provider: %s\n", label,
		     probe->errMsg().getFullString() );
	probe->unRef();
	return;
    }
    probe->setRefStep( cDt );
    probe->prepPriorToBoundsCalc();
    const Interval<int> margin = *probe->desZSampMargin( 0, 0 );
    probe->unRef();

    const Traces trcs( 64, margin );
    double cs1, csn, cpu1, cpun;
    const double r1 = rate<Attr>( desc, trcs, 1, 1, seconds, cs1, cpu1 );
    const double rn = rate<Attr>( desc, trcs, nrthr, 1, seconds, csn, cpun );
    std::printf( "%-24s %3d outputs, margin %d..%d\n", label,
		 desc.nrOutputs(), margin.start, margin.stop );
    std::printf( "  1 thread:              %9.1f traces/s (%.2f processors "
		 "busy)\n", r1, cpu1 );
    std::printf( "  %d threads (providers): %9.1f traces/s, efficiency %.2f "
		 "(%.2f processors busy)\n", nrthr, rn, rn/(nrthr*r1), cpun );
    if ( chunked )
    {
	double csc, cpuc;
	const double rc = rate<Attr>( desc, trcs, 1, nrthr, seconds, csc,
				      cpuc );
	std::printf( "  %d chunks per trace:    %9.1f traces/s, efficiency %.2f "
		     "(%.2f processors busy)\n", nrthr, rc, rc/(nrthr*r1), cpuc );
    }
    std::printf( "  (checksum %g)\n", cs1 );
}

} // namespace


int main( int argc, char** argv )
{
    const int nrthr = argc > 1 ? std::max( 1, std::atoi(argv[1]) ) : 8;
    const double seconds = argc > 2 ? std::atof( argv[2] ) : 2.;

    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,10,1), StepInterval<int>(1,10,1),
		  StepInterval<float>(0.f,1999*cDt,cDt) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    Survey::setCurrentInfo( si );
    if ( InitLocusCalcPlugin() || InitCascadeCalcPlugin() )
	{ std::fprintf( stderr, "plug-in Init failed\n" ); return 1; }
    Threads::setNrThreads( nrthr );

    std::printf( "Spectral decomposition, %d-sample traces at 4 ms, "
		 "%d processors here\n\n", cNrSamples,
		 Threads::getNrProcessors() );

    // The input is never read through the description: the traces are
    // handed to the providers directly.
    RefMan<Desc> stored = Desc::createStored( "mem:SpectralBench", "Input" );
    RefMan<Desc> ltf = PF().createDescCopy( "LTFAttrib" );
    ltf->setInput( 0, stored.ptr() );
    benchOne<LTFAttrib>( "LTFAttrib", *ltf, nrthr, seconds, false );

    RefMan<Desc> cc = PF().createDescCopy( "CascadeCalc" );
    cc->setInput( 0, stored.ptr() );
    benchOne<CascadeCalc>( "CascadeCalc", *cc, nrthr, seconds, true );

    RefMan<Desc> ccr = PF().createDescCopy( "CascadeCalc" );
    ccr->setInput( 0, stored.ptr() );
    ccr->getValParam( "reassign" )->setValue( true );
    benchOne<CascadeCalc>( "CascadeCalc, reassigned", *ccr, nrthr, seconds,
			   true );
    return 0;
}
