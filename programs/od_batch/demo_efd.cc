// Demo step: the EFD modes and EFD spectrum attributes on the demo volume,
// computed through the attribute engine over part of the survey.

#include "batchcommand.h"

#include "attribdescset.h"
#include "attribfactory.h"
#include "ioman.h"
#include "ioobj.h"
#include "survinfo.h"

#include <cstdio>

namespace
{

const char* sDemoVolume = "Seismic";

// Computes every output of the attribute into memory, over a central block
// of traces (enough to see the result, quick to compute), and reports, per
// output, the mean absolute value; the spectrum also gets its strongest
// output.
bool runEFDAttrib( Attrib::DescSet& ds, const Attrib::DescID& inp,
		   const char* attrnm, const char* userref,
		   const char* params, Batch::DemoContext& ctxt )
{
    const TrcKeyZSampling tkzs = Batch::centralBlock( 5 );
    Batch::AttribRunSummary summ;
    if ( !Batch::runAttribOutputs(ds,inp,attrnm,userref,params,tkzs,
		BufferString("mem:demo_efd_",attrnm,"_").buf(),attrnm,summ) )
	return false;

    const BufferStringSet& compnms = summ.compnms_;
    std::printf( "   %s on '%s' (%s): %d outputs, %lld traces of %d samples\n",
		 attrnm, sDemoVolume, params, summ.nrout_,
		 (long long)summ.nrtraces_, tkzs.nrZ() );
    for ( int out=0; out<summ.nrout_; out++ )
    {
	const double mean = summ.means_[out];
	std::printf( "     %-28s mean |value| %.6g\n",
		     compnms.validIdx(out) ? compnms.get(out).buf() : "?",
		     mean );
	ctxt.results_.set( BufferString("EFD.",attrnm,".",out+1).buf(),
			   float(mean) );
    }
    Batch::printStrongest( summ );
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
