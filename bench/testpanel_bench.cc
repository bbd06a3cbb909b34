// The computation behind the time-frequency test panel (a program, run by
// hand): one trace of 501 samples at 4 ms with every output, as the panel
// asks for it (every 1 Hz up to Nyquist, 124 outputs; or every mode), for
// each attribute with a panel. Milliseconds per panel trace, the median of
// several runs.
//   testpanel_bench [runs]

#include "attribengine.h"
#include "attribfactory.h"
#include "attribstorage.h"
#include "survinfo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Times the attribute engine computing one trace of a synthetic in-memory volume for each row of a
// case table. Each case gets its own description set, in which the attribute takes the volume as
// its input. The volume is registered by name before the cases run, because that name is how they
// find it.
extern "C" const char* InitLocusCalcPlugin();
extern "C" const char* InitCascadeCalcPlugin();
extern "C" const char* InitBandCalcPlugin();

using namespace Attrib;

namespace
{

struct Case { const char* name_; const char* attrnm_; const char* def_; };

// Two rows can share a factory name and differ only in the definition string parsed into the copy,
// as the two CascadeCalc rows do.
const Case cCases[] =
{
    { "LTFAttrib", "LTFAttrib", "LTFAttrib gate=-20,20 step=1 niter=100" },
    { "CascadeCalc", "CascadeCalc",
      "CascadeCalc gate=-20,20 step=1 reassign=No" },
    { "CascadeCalc reassigned", "CascadeCalc",
      "CascadeCalc gate=-20,20 step=1 reassign=Yes" },
    { "EFDSpectrumAttrib", "EFDSpectrumAttrib",
      "EFDSpectrumAttrib nrmodes=5 step=1" },
    { "EFDModesAttrib", "EFDModesAttrib", "EFDModesAttrib nrmodes=5" },
};

} // namespace


int main( int argc, char** argv )
{
    // An argument below 1, or one atoi reads as 0, becomes one run.
    const int runs = argc > 1 ? std::max( 1, std::atoi(argv[1]) ) : 9;
    SurveyInfo si;
    si.setName( "Test panel bench" );
    const StepInterval<float> zs( 0.f, 2.f, 0.004f );
    si.setRanges( StepInterval<int>(1,3,1), StepInterval<int>(1,3,1), zs );
    si.setWorkRanges( StepInterval<int>(1,3,1), StepInterval<int>(1,3,1), zs );
    Survey::setCurrentInfo( si );
    InitLocusCalcPlugin();
    InitCascadeCalcPlugin();
    InitBandCalcPlugin();

    RefMan<MemSeisData> md = new MemSeisData(
	TrcKeySampling(BinID(1,1),BinID(3,3),BinID(1,1)), zs, 1 );
    for ( int inl=1; inl<=3; inl++ ) for ( int crl=1; crl<=3; crl++ )
    {
	float* trc = md->trace( TrcKey(BinID(inl,crl)) );
	for ( int iz=0; iz<md->nrZ(); iz++ )
	{
	    const double t = iz * 0.004;
	    // A steady 30 Hz sine plus a sweep at half its amplitude. The phase (12+20t)t has
	    // derivative 12+40t, so the sweep climbs from 12 Hz at the start to 92 Hz at 2 s.
	    trc[iz] = float( std::sin(2*M_PI*30*t)
			   + 0.5*std::cos(2*M_PI*(12+20*t)*t) );
	}
    }
    MemSeisData::add( "mem:panelbench", md.ptr() );

    std::printf( "One panel trace, %d samples at 4 ms, median of %d runs\n",
		 md->nrZ(), runs );
    for ( const auto& c : cCases )
    {
	DescSet ds;
	const DescID inp = ds.getStoredID( "mem:panelbench", 0, "In" );
	RefMan<Desc> d = PF().createDescCopy( c.attrnm_ );
	uiString err;
	if ( !d || !d->parseDefStr(c.def_,err) )
	    { std::printf( "%s: %s\n", c.name_, err.getFullString() ); continue; }
	d->updateParams();
	d->setInput( 0, ds.getDesc(inp) );
	const DescID id = ds.addDesc( d.ptr() );
	std::vector<double> ms;
	int nrout = 0;
	for ( int run=0; run<runs; run++ )
	{
	    Array2DImpl<float>* res = nullptr;
	    StepInterval<float> zout;
	    const auto t0 = std::chrono::steady_clock::now();
	    const bool ok = Engine::computeTrace( ds, id, TrcKey(BinID(2,2)),
						  zs, res, zout, err );
	    const auto t1 = std::chrono::steady_clock::now();
	    if ( !ok ) { std::printf( "%s: %s\n", c.name_,
				      err.getFullString() ); break; }
	    nrout = res->info().getSize( 0 );
	    // Each successful run hands out a new array that this loop has to free.
	    delete res;
	    ms.push_back( std::chrono::duration<double,std::milli>(t1-t0).count() );
	}
	// Without this test a case that failed in its first run would index an empty vector below. A
	// failure in a later run still leaves the earlier times to report.
	if ( ms.empty() ) continue;
	std::sort( ms.begin(), ms.end() );
	// For 9 runs this is index 4, the middle one; for an even count it is the upper of the two
	// middle times.
	std::printf( "  %-24s %4d outputs  %8.2f ms\n", c.name_, nrout,
		     ms[ms.size()/2] );
    }
    MemSeisData::remove( "mem:panelbench" );
    return 0;
}
