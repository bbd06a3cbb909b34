// Demo step: the two spectral decompositions, local time-frequency
// (LTFAttrib) and recursive (CascadeCalc, plain and reassigned), on the demo
// volume through the attribute engine, over a block of traces in the middle
// of the survey; then once more on a small depth version of the demo
// survey, where the frequencies are per metre.

#include "batchcommand.h"

#include "attribdescset.h"
#include "attribengine.h"
#include "attribfactory.h"
#include "demosurvey.h"
#include "envvars.h"
#include "ioman.h"
#include "ioobj.h"
#include "filepath.h"
#include "survinfo.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{

const char* sVolume = "Seismic";

TrcKeyZSampling centralBlock( int half )
{
    TrcKeyZSampling tkzs;
    const StepInterval<int> inls = SI().inlRange();
    const StepInterval<int> crls = SI().crlRange();
    const int inlmid = inls.atIndex( inls.nrSteps()/2 );
    const int crlmid = crls.atIndex( crls.nrSteps()/2 );
    tkzs.hsamp_ = TrcKeySampling(
	BinID( std::max(inls.start,inlmid-half*inls.step),
	       std::max(crls.start,crlmid-half*crls.step) ),
	BinID( std::min(inls.stop,inlmid+half*inls.step),
	       std::min(crls.stop,crlmid+half*crls.step) ),
	BinID( inls.step, crls.step ) );
    tkzs.zsamp_ = SI().zRange();
    return tkzs;
}


// Every output into memory, one engine run each; per output the mean
// absolute value, and the strongest output.
bool runSpectral( Attrib::DescSet& ds, const Attrib::DescID& inp,
		  const char* attrnm, const char* userref, const char* params,
		  const TrcKeyZSampling& tkzs, const char* key,
		  Batch::DemoContext& ctxt )
{
    const Attrib::DescID id = ds.createDesc( attrnm, userref );
    Attrib::Desc* desc = ds.getDesc( id );
    uiString err;
    if ( !desc || !desc->setInput(0,ds.getDesc(inp))
      || !desc->parseDefStr(BufferString(attrnm," ",params),err) )
    {
	std::printf( "   %s: cannot set up the attribute%s%s\n", userref,
		     err.isEmpty() ? "" : ": ", err.getFullString() );
	return false;
    }
    desc->updateParams();

    const int nrout = desc->nrOutputs();
    std::vector<double> means( nrout, 0. );
    od_int64 nrtraces = 0;
    const auto start = std::chrono::steady_clock::now();
    for ( int out=0; out<nrout; out++ )
    {
	desc->selectOutput( out );
	const BufferString memid( "mem:demo_spectral_", key, "_", out );
	Attrib::Engine eng( ds, id );
	eng.setSampling( tkzs );
	eng.setOutput( new Attrib::MemOutputSink(memid) );
	if ( !eng.execute() )
	{
	    std::printf( "   %s output %d: FAILED: %s\n", userref, out+1,
			 eng.errMsg().getFullString() );
	    return false;
	}
	RefMan<Attrib::MemSeisData> res = Attrib::MemSeisData::find( memid );
	if ( !res )
	    { std::printf( "   %s: no result\n", userref ); return false; }
	nrtraces = res->nrPresent();
	double sum = 0.;
	od_int64 nr = 0;
	const TrcKeySampling& hs = res->horSampling();
	for ( od_int64 it=0; it<hs.totalNr(); it++ )
	{
	    const TrcKey tk( hs.atIndex(it) );
	    if ( !res->isPresent(tk) ) continue;
	    const float* trc = res->trace( tk );
	    for ( int iz=0; iz<res->nrZ(); iz++ )
		if ( std::isfinite(trc[iz]) && !mIsUdf(trc[iz]) )
		    { sum += std::abs( trc[iz] ); nr++; }
	}
	means[out] = nr ? sum / double(nr) : 0.;
	Attrib::MemSeisData::remove( memid );
    }
    desc->selectOutput( 0 );
    const double secs = std::chrono::duration<double>(
			    std::chrono::steady_clock::now()-start ).count();

    BufferStringSet compnms;
    if ( Attrib::Provider* prov = Attrib::PF().create(*desc) )
    {
	prov->ref();
	prov->getCompNames( compnms );
	prov->unRef();
    }

    std::printf( "   %s (%s): %d outputs, %lld traces of %d samples, "
		 "%.2f s\n", userref, params, nrout, (long long)nrtraces,
		 tkzs.nrZ(), secs );
    int best = -1;
    for ( int out=0; out<nrout; out++ )
    {
	if ( best < 0 || means[out] > means[best] )
	    best = out;
	std::printf( "     %-30s mean |value| %.6g\n",
		     compnms.validIdx(out) ? compnms.get(out).buf() : "?",
		     means[out] );
	ctxt.results_.set( BufferString("Spectral.",key,".",out+1).buf(),
			   float(means[out]) );
    }
    if ( best >= 0 && compnms.validIdx(best) )
	std::printf( "     strongest: %s\n", compnms.get(best).buf() );
    return nrout > 0;
}


Attrib::DescID storedInput( Attrib::DescSet& ds )
{
    ManagedObjectSet<IOObj> vols;
    IOM().getEntries( SeisTrcTranslatorGroup::ioContext(), vols );
    for ( const IOObj* ioobj : vols )
	if ( ioobj->name() == sVolume )
	    return ds.getStoredID( ioobj->key().toString().buf(), 0, sVolume );
    return Attrib::DescID();
}


bool spectralDemo( Batch::DemoContext& ctxt )
{
    if ( IOM().isBad() )
	{ std::printf( "   No current survey\n" ); return false; }
    if ( !Attrib::PF().hasDesc("LTFAttrib")
      || !Attrib::PF().hasDesc("CascadeCalc") )
    {
	std::printf( "   The LocusCalc and CascadeCalc plug-ins are not "
		     "loaded: no spectral decomposition\n" );
	return false;
    }

    Attrib::DescSet ds( false );
    const Attrib::DescID inp = storedInput( ds );
    if ( !inp.isValid() )
    {
	std::printf( "   The survey has no volume '%s'\n", sVolume );
	return false;
    }

    const TrcKeyZSampling block = centralBlock( 2 );
    bool ok = runSpectral( ds, inp, "LTFAttrib", "Local time-frequency",
			   "step=5", block, "LTF", ctxt );
    ok = runSpectral( ds, inp, "CascadeCalc", "Recursive spectrum",
		      "step=5 reassign=false", block, "Cascade", ctxt ) && ok;
    ok = runSpectral( ds, inp, "CascadeCalc", "Reassigned spectrum",
		      "step=5 reassign=true", block, "Reassigned", ctxt ) && ok;

    // A small depth survey beside the demo survey; back to the demo survey
    // afterwards, whatever happens.
    const BufferString dataroot = GetBaseDataDir();
    const BufferString survdir = FilePath( GetDataDir() ).fileName();
    Synth::DemoSetup su;
    su.depth_ = true;
    su.with2d_ = false;
    su.inlrg_ = StepInterval<int>( 100, 110, 1 );
    su.crlrg_ = StepInterval<int>( 300, 310, 1 );
    Synth::DemoSurvey depthdemo( su );
    std::printf( "   Depth survey (Z step %g m):\n", 5. );
    if ( !depthdemo.build(dataroot.buf(),"Demo_Survey_Depth") )
    {
	std::printf( "   Cannot build the depth survey: %s\n",
		     depthdemo.errMsg().buf() );
	ok = false;
    }
    else
    {
	Attrib::DescSet dds( false );
	const Attrib::DescID dinp = storedInput( dds );
	ok = dinp.isValid()
	  && runSpectral( dds, dinp, "CascadeCalc", "Recursive spectrum",
			  "step=0.0125", centralBlock(2), "DepthCascade", ctxt )
	  && runSpectral( dds, dinp, "LTFAttrib", "Local time-frequency",
			  "step=0.0125", centralBlock(2), "DepthLTF", ctxt )
	  && ok;
    }
    BufferString err;
    if ( !IOM().setSurvey(dataroot.buf(),survdir.buf(),err) )
    {
	std::printf( "   Cannot return to the demo survey: %s\n", err.buf() );
	return false;
    }
    return ok;
}

} // namespace

static Batch::DemoStepAdder spectraldemoadder( "Spectral decomposition "
		"(LocusCalc, CascadeCalc)", 440, spectralDemo );
