// Attribute engine timings (a program, run by hand):
//  1. engine overhead per trace: a copy attribute over a volume in memory
//     against a plain copy of the same samples;
//  2. OffsetCalc on a 200 x 200 x 500 volume on 1 and 8 threads, and the
//     parallel efficiency T1 / (8 T8).

#include "attribengine.h"
#include "attribfactory.h"
#include "paralleltask.h"
#include "survinfo.h"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

extern "C" const char* InitOffsetCalcPlugin();

using namespace Attrib;

namespace
{
class BenchCopy : public Provider
{
public:
    static Provider* createInstance( Desc& d )
    {
	BenchCopy* p = new BenchCopy( d );
	p->ref();
	if ( !p->isOK() ) { p->unRef(); return nullptr; }
	p->unRefNoDelete();
	return p;
    }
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
    bool getInputData( const BinID& relpos, int ) override
    {
	inp_ = inputs_[0]->getData( relpos );
	return inp_;
    }
    bool computeData( const DataHolder& out, const BinID&, int z0, int n,
		      int ) const override
    {
	const int di = getDataIndex( 0 );
	for ( int idx=0; idx<n; idx++ )
	    setOutputValue( out, 0, idx, z0, getInputValue(*inp_,di,idx,z0) );
	return true;
    }
protected:
    BenchCopy( Desc& d ) : Provider(d) {}
    const DataHolder* inp_ = nullptr;
};

// Takes the traces and keeps nothing: the computation alone.
class NullSink : public OutputSink
{
public:
    bool init( const Setup&, uiString& ) override	{ return true; }
    bool put( const TrcKey&, const float* v, int n, uiString& ) override
    { sum_ += v[n/2]; return true; }
    bool finish( uiString& ) override	{ return true; }
    void discard() override		{}
    double sum_ = 0;
};

double now()
{
    return std::chrono::duration<double>(
	std::chrono::steady_clock::now().time_since_epoch() ).count();
}

// Best of a few runs, in seconds.
double timeEngine( const DescSet& ds, const DescID& id, int nrthreads,
		   int nrtrees, bool tomem=true, int nrruns=7 )
{
    double best = 1e30;
    for ( int run=0; run<nrruns; run++ )
    {
	Threads::setNrThreads( nrthreads );
	Engine eng( ds, id );
	eng.setNrProviderTrees( nrtrees );
	if ( tomem ) eng.setOutput( new MemOutputSink("mem:BenchOut") );
	else eng.setOutput( new NullSink );
	const double t0 = now();
	if ( !eng.execute() )
	{
	    std::fprintf( stderr, "engine failed: %s\n",
			  eng.errMsg().getFullString() );
	    return -1;
	}
	best = std::min( best, now()-t0 );
	MemSeisData::remove( "mem:BenchOut" );
    }
    return best;
}
}

int main( int argc, char** argv )
{
    const int nrinl = 200, nrcrl = 200, nrz = 500;
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,nrinl,1), StepInterval<int>(1,nrcrl,1),
		  StepInterval<float>(0,(nrz-1)*0.004f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    Survey::setCurrentInfo( si );
    const TrcKeySampling hs = si.sampling( false ).hsamp_;
    const StepInterval<float> zs = si.zRange();

    std::mt19937 gen( 7 );
    std::normal_distribution<float> nd( 0.f, 1.f );
    RefMan<MemSeisData> idata = new MemSeisData( hs, zs );
    RefMan<MemSeisData> gdata = new MemSeisData( hs, zs );
    for ( od_int64 it=0; it<hs.totalNr(); it++ )
    {
	const TrcKey tk( hs.atIndex(it) );
	float* itrc = idata->trace( tk );
	float* gtrc = gdata->trace( tk );
	for ( int iz=0; iz<nrz; iz++ )
	    { itrc[iz] = nd( gen ); gtrc[iz] = -0.5f*itrc[iz] + 0.2f*nd(gen); }
    }
    MemSeisData::add( "mem:I", idata.ptr() );
    MemSeisData::add( "mem:G", gdata.ptr() );
    const double nrtrcs = double( hs.totalNr() );
    std::printf( "Volume %d x %d traces x %d samples (%.0f MB per volume)\n",
		 nrinl, nrcrl, nrz, nrtrcs*nrz*4/1e6 );

    // 1. Copy: engine against a plain copy of the same samples.
    BenchCopy::initClass();
    DescSet ds( false );
    const DescID iid = ds.getStoredID( "mem:I", 0, "I" );
    const DescID gid = ds.getStoredID( "mem:G", 0, "G" );
    const DescID cp = ds.createDesc( "BenchCopy", "Copy" );
    ds.getDesc( cp )->setInput( 0, ds.getDesc(iid) );
    const double tcopy = timeEngine( ds, cp, 1, 1 );

    std::vector<float> dest( size_t(nrtrcs)*nrz );
    double tplain = 1e30;
    for ( int run=0; run<3; run++ )
    {
	const double t0 = now();
	for ( od_int64 it=0; it<hs.totalNr(); it++ )
	    std::memcpy( dest.data()+it*nrz, idata->trace(TrcKey(hs.atIndex(it))),
			 nrz*sizeof(float) );
	tplain = std::min( tplain, now()-t0 );
    }
    std::printf( "\nCopy attribute, 1 thread: %.3f s = %.2f us per trace\n",
		 tcopy, tcopy/nrtrcs*1e6 );
    std::printf( "Plain memory copy:        %.3f s = %.3f us per trace (%g)\n",
		 tplain, tplain/nrtrcs*1e6, double(dest[12345]) );
    std::printf( "Engine overhead:          %.2f us per trace (%.1f x the "
		 "plain copy)\n", (tcopy-tplain)/nrtrcs*1e6, tcopy/tplain );

    // 2. OffsetCalc on 1 and 8 threads.
    if ( InitOffsetCalcPlugin() )
	{ std::fprintf( stderr, "OffsetCalc Init failed\n" ); return 1; }
    const DescID avo = ds.createDesc( "OffsetCalc", "AVO" );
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
	{ timeEngine( ds, avo, nrthr, 0, false, 30 ); return 0; }
    const double t1 = timeEngine( ds, avo, 1, 1, false );
    const double tn = timeEngine( ds, avo, nrthr, 0, false );
    const double t1m = timeEngine( ds, avo, 1, 1, true );
    const double tnm = timeEngine( ds, avo, nrthr, 0, true );
    const bool nochunk = argc > 2 && std::string(argv[2]) == "nochunk";
    const double tnchunk = nochunk ? 0 : timeEngine( ds, avo, nrthr, 1,
						     false );
    std::printf( "\nOffsetCalc (Crossplot Deviation), %d processors here\n",
		 Threads::getNrProcessors() );
    std::printf( "  computed only (traces passed to a sink that keeps nothing):\n" );
    std::printf( "  1 thread:                     %.3f s (%.0f traces/s)\n",
		 t1, nrtrcs/t1 );
    std::printf( "  %d threads, %d provider trees:  %.3f s (%.0f traces/s), "
		 "efficiency %.2f\n", nrthr, nrthr, tn, nrtrcs/tn,
		 t1/(nrthr*tn) );
    std::printf( "  into a new volume in memory:\n" );
    std::printf( "  1 thread:                     %.3f s\n", t1m );
    std::printf( "  %d threads, %d provider trees:  %.3f s, efficiency %.2f\n",
		 nrthr, nrthr, tnm, t1m/(nrthr*tnm) );
    if ( !nochunk )
	std::printf( "  %d threads, one tree, chunked: %.3f s, efficiency %.2f\n",
		     nrthr, tnchunk, t1/(nrthr*tnchunk) );
    MemSeisData::remove( "mem:I" );
    MemSeisData::remove( "mem:G" );
    return 0;
}
