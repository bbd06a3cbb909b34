// Demo step: the two spectral decompositions, local time-frequency
// (LTFAttrib) and recursive (CascadeCalc, plain and reassigned), on the demo
// volume through the attribute engine, over a block of traces in the middle
// of the survey; then once more on a small depth version of the demo
// survey, where the frequencies are per metre.

#include "batchcommand.h"

#include "attribdescset.h"
#include "attribfactory.h"
#include "demosurvey.h"
#include "envvars.h"
#include "ioman.h"
#include "ioobj.h"
#include "filepath.h"
#include "survinfo.h"

#include <cstdio>

namespace
{

const char* sVolume = "Seismic";

// Every output into memory, one engine run each; per output the mean
// absolute value, and the strongest output.
bool runSpectral( Attrib::DescSet& ds, const Attrib::DescID& inp,
		  const char* attrnm, const char* userref, const char* params,
		  const TrcKeyZSampling& tkzs, const char* key,
		  Batch::DemoContext& ctxt )
{
    Batch::AttribRunSummary summ;
    if ( !Batch::runAttribOutputs(ds,inp,attrnm,userref,params,tkzs,
		BufferString("mem:demo_spectral_",key,"_").buf(),userref,summ) )
	return false;

    const BufferStringSet& compnms = summ.compnms_;
    std::printf( "   %s (%s): %d outputs, %lld traces of %d samples, "
		 "%.2f s\n", userref, params, summ.nrout_,
		 (long long)summ.nrtraces_, tkzs.nrZ(), summ.secs_ );
    for ( int out=0; out<summ.nrout_; out++ )
    {
	std::printf( "     %-30s mean |value| %.6g\n",
		     compnms.validIdx(out) ? compnms.get(out).buf() : "?",
		     summ.means_[out] );
	ctxt.results_.set( BufferString("Spectral.",key,".",out+1).buf(),
			   float(summ.means_[out]) );
    }
    Batch::printStrongest( summ );
    return summ.nrout_ > 0;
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

    const TrcKeyZSampling block = Batch::centralBlock( 2 );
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
			  "step=0.0125", Batch::centralBlock(2), "DepthCascade", ctxt )
	  && runSpectral( dds, dinp, "LTFAttrib", "Local time-frequency",
			  "step=0.0125", Batch::centralBlock(2), "DepthLTF", ctxt )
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
