// Demo step: the EFD modes and EFD spectrum attributes on the demo volume,
// computed through the attribute engine over part of the survey.

#include "batchcommand.h"

#include "attribdescset.h"
#include "attribengine.h"
#include "attribfactory.h"
#include "ioman.h"
#include "ioobj.h"
#include "survinfo.h"
#include "task.h"

#include <cmath>
#include <cstdio>

namespace
{

const char* sDemoVolume = "Seismic";

// A central block of traces: enough to see the result, quick to compute.
TrcKeyZSampling demoSampling( const StepInterval<float>& zs )
{
    TrcKeyZSampling tkzs;
    const StepInterval<int> inls = SI().inlRange();
    const StepInterval<int> crls = SI().crlRange();
    const int inlmid = inls.atIndex( inls.nrSteps()/2 );
    const int crlmid = crls.atIndex( crls.nrSteps()/2 );
    const int half = 5;
    tkzs.hsamp_ = TrcKeySampling(
	BinID( std::max(inls.start,inlmid-half*inls.step),
	       std::max(crls.start,crlmid-half*crls.step) ),
	BinID( std::min(inls.stop,inlmid+half*inls.step),
	       std::min(crls.stop,crlmid+half*crls.step) ),
	BinID( inls.step, crls.step ) );
    tkzs.zsamp_ = zs;
    return tkzs;
}


struct OutputStats
{
    double	sumabs_ = 0;
    od_int64	nrvals_ = 0;
};


// Computes every output of the attribute into memory and reports, per
// output, the mean absolute value; the spectrum also gets its strongest
// output.
bool runEFDAttrib( Attrib::DescSet& ds, const Attrib::DescID& inp,
		   const char* attrnm, const char* userref,
		   const char* params, Batch::DemoContext& ctxt )
{
    const Attrib::DescID id = ds.createDesc( attrnm, userref );
    Attrib::Desc* desc = ds.getDesc( id );
    uiString err;
    if ( !desc || !desc->setInput(0,ds.getDesc(inp))
      || !desc->parseDefStr(BufferString(attrnm," ",params),err) )
    {
	std::printf( "   %s: cannot set up the attribute%s%s\n", attrnm,
		     err.isEmpty() ? "" : ": ", err.getFullString() );
	return false;
    }
    desc->updateParams();

    const int nrout = desc->nrOutputs();
    std::vector<OutputStats> stats( nrout );
    BufferStringSet compnms;
    const TrcKeyZSampling tkzs = demoSampling( SI().zRange() );
    od_int64 nrtraces = 0;
    for ( int out=0; out<nrout; out++ )
    {
	desc->selectOutput( out );
	const BufferString memid( "mem:demo_efd_", attrnm, "_", out );
	Attrib::Engine eng( ds, id );
	eng.setSampling( tkzs );
	eng.setOutput( new Attrib::MemOutputSink(memid) );
	if ( !eng.execute() )
	{
	    std::printf( "   %s output %d: FAILED: %s\n", attrnm, out+1,
			 eng.errMsg().getFullString() );
	    return false;
	}
	RefMan<Attrib::MemSeisData> res = Attrib::MemSeisData::find( memid );
	if ( !res )
	    { std::printf( "   %s: no result\n", attrnm ); return false; }
	nrtraces = res->nrPresent();
	const TrcKeySampling& hs = res->horSampling();
	for ( od_int64 it=0; it<hs.totalNr(); it++ )
	{
	    const TrcKey tk( hs.atIndex(it) );
	    if ( !res->isPresent(tk) ) continue;
	    const float* trc = res->trace( tk );
	    for ( int iz=0; iz<res->nrZ(); iz++ )
	    {
		if ( !std::isfinite(trc[iz]) ) continue;
		stats[out].sumabs_ += std::abs( trc[iz] );
		stats[out].nrvals_++;
	    }
	}
	Attrib::MemSeisData::remove( memid );
    }
    desc->selectOutput( 0 );

    // Component names from a provider on the description.
    if ( Attrib::Provider* prov = Attrib::PF().create(*desc) )
    {
	prov->ref();
	prov->getCompNames( compnms );
	prov->unRef();
    }

    std::printf( "   %s on '%s' (%s): %d outputs, %lld traces of %d samples\n",
		 attrnm, sDemoVolume, params, nrout, (long long)nrtraces,
		 tkzs.nrZ() );
    int best = -1;
    double bestmean = -1;
    for ( int out=0; out<nrout; out++ )
    {
	const double mean = stats[out].nrvals_
			  ? stats[out].sumabs_ / double(stats[out].nrvals_) : 0;
	if ( mean > bestmean ) { bestmean = mean; best = out; }
	std::printf( "     %-28s mean |value| %.6g\n",
		     compnms.validIdx(out) ? compnms.get(out).buf() : "?",
		     mean );
	ctxt.results_.set( BufferString("EFD.",attrnm,".",out+1).buf(),
			   float(mean) );
    }
    if ( best >= 0 && compnms.validIdx(best) )
	std::printf( "     strongest: %s\n", compnms.get(best).buf() );
    return true;
}


bool efdDemo( Batch::DemoContext& ctxt )
{
    if ( IOM().isBad() )
	{ std::printf( "   No current survey: no EFD attributes\n" ); return false; }
    if ( !Attrib::PF().hasDesc("EFDModesAttrib")
      || !Attrib::PF().hasDesc("EFDSpectrumAttrib") )
    {
	std::printf( "   The BandCalc plug-in is not loaded: "
		     "no EFD attributes\n" );
	return false;
    }

    ManagedObjectSet<IOObj> vols;
    IOM().getEntries( SeisTrcTranslatorGroup::ioContext(), vols );
    const IOObj* vol = nullptr;
    for ( const IOObj* ioobj : vols )
	if ( ioobj->name() == sDemoVolume )
	    { vol = ioobj; break; }
    if ( !vol )
    {
	std::printf( "   The survey has no volume named '%s': "
		     "no EFD attributes\n", sDemoVolume );
	return false;
    }

    Attrib::DescSet ds( false );
    const Attrib::DescID inp =
	ds.getStoredID( vol->key().toString().buf(), 0, sDemoVolume );
    if ( !inp.isValid() )
    {
	std::printf( "   Volume '%s' cannot be used as attribute input\n",
		     sDemoVolume );
	return false;
    }

    const bool modesok = runEFDAttrib( ds, inp, "EFDModesAttrib",
				       "EFD modes", "nrmodes=3", ctxt );
    const bool specok = runEFDAttrib( ds, inp, "EFDSpectrumAttrib",
				      "EFD spectrum", "nrmodes=5 step=10",
				      ctxt );
    return modesok && specok;
}

} // namespace

static Batch::DemoStepAdder efddemoadder( "EFD attributes", 420, efdDemo );
