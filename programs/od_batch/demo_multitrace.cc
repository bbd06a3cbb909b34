// Demo step: the multi-trace attributes through the attribute engine: the
// gradients and the mean-of-least-variance filter on the demo volume, the
// AVO polarization on the intercept and gradient volumes. Each result is a
// new data set; a line per result tells what was written.

#include "attribengine.h"
#include "attribfactory.h"
#include "attribseisio.h"
#include "batchcommand.h"
#include "ioman.h"
#include "seistrcreader.h"
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace Attrib;

namespace
{

// One computation: an attribute with its definition text, on one or two
// named volumes, one output.
struct Job
{
    // Serves both as the user reference of the descriptor and as the name of the data set that is
    // made, so it should be unique among the jobs.
    const char*	userref_;
    const char*	attrib_;
    // Written as key=value pairs. runJob puts the attribute name in front, giving for example
    // "DeltaCalc operator=0 output=2".
    const char*	params_;
    // The index passed to selectOutput. It's separate from an "output=" in the parameters: the
    // jobs on the seismic volume vary that parameter and keep this at 0, while the TiltCalc jobs
    // vary this index.
    int		output_;
};

// The result still belongs to the set, so it may be used only as long as the set exists. Null
// means that no volume has this name.
const IOObj* findVolume( const ManagedObjectSet<IOObj>& vols, const char* nm )
{
    for ( const IOObj* ioobj : vols )
	if ( ioobj->name() == nm )
	    return ioobj;
    return nullptr;
}


// Traces, defined samples and the value range of a stored result.
void summarize( const IOObj& ioobj, const Engine& eng, double secs,
		Batch::DemoContext& ctxt )
{
    // Reads the data back from the store instead of using values in memory, so the line printed
    // shows what a later reader will find.
    SeisTrcReader rdr( &ioobj );
    SeisTrc trc;
    // Starting values that any ordinary sample replaces. If nothing is defined they are still
    // there at the end, and zeros are printed instead.
    double mn = 1e30, mx = -1e30, sumsq = 0;
    od_int64 nrdef = 0, nrtrcs = 0;
    while ( rdr.get(trc) )
    {
	nrtrcs++;
	for ( int iz=0; iz<trc.size(); iz++ )
	{
	    const float v = trc.get( iz );
	    // A NaN would turn the sum of squares into NaN, and an infinite value would ruin both the
	    // range and the RMS.
	    if ( mIsUdf(v) || !std::isfinite(v) ) continue;
	    nrdef++; sumsq += double(v)*v;
	    mn = std::min( mn, double(v) ); mx = std::max( mx, double(v) );
	}
    }
    const double rms = nrdef ? std::sqrt( sumsq / double(nrdef) ) : 0;
    // The speed counts every position that the engine had to handle, not just the traces stored:
    // 5000 positions in 2 s gives 2500 traces/s, even if some had no result.
    std::printf( "   %-30s %lld traces, %lld defined, range %.4g to %.4g, "
		 "rms %.4g, %.2f s (%.0f traces/s)\n", ioobj.name().buf(),
		 (long long)nrtrcs, (long long)nrdef, nrdef ? mn : 0.,
		 nrdef ? mx : 0., rms, secs,
		 secs > 0 ? double(eng.totalNr())/secs : 0. );
    ctxt.results_.set( BufferString("MultiTrace.",ioobj.name()).buf(),
		       ioobj.key().toString() );
}


// Sets up, runs and summarizes one job. A null inp1 means that the attribute takes a single input.
// Descriptors are added to the shared set, so the stored inputs are defined once and used by all
// jobs.
bool runJob( DescSet& ds, const Job& job, const DescID& inp0,
	     const DescID* inp1, Batch::DemoContext& ctxt )
{
    const DescID id = ds.createDesc( job.attrib_, job.userref_ );
    Desc* desc = ds.getDesc( id );
    uiString err;
    // The checks run from left to right and stop at the first failure, so the descriptor is tested
    // before it's used. Only the parsing fills err, which is why the message can do without a
    // reason.
    if ( !desc || !desc->setInput(0,ds.getDesc(inp0))
      || (inp1 && !desc->setInput(1,ds.getDesc(*inp1)))
      || !desc->parseDefStr(BufferString(job.attrib_," ",job.params_),err) )
    {
	std::printf( "   %s: cannot set up %s%s%s\n", job.userref_,
		     job.attrib_, err.isEmpty() ? "" : ": ",
		     err.getFullString() );
	return false;
    }
    desc->selectOutput( job.output_ );
    desc->updateParams();

    PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrcTranslatorGroup::ioContext(), job.userref_ );
    if ( !ioobj )
	{ std::printf( "   %s: no data store entry\n", job.userref_ );
	  return false; }
    Engine eng( ds, id );
    eng.setOutput( new SeisOutputSink(*ioobj) );
    // The clock is steady, so a change of the system time can't distort the result. The time
    // includes computing and writing, but not the reading back in summarize.
    const auto start = std::chrono::steady_clock::now();
    if ( !eng.execute() )
    {
	std::printf( "   %s: %s\n", job.userref_,
		     eng.errMsg().getFullString() );
	return false;
    }
    const double secs = std::chrono::duration<double>(
			std::chrono::steady_clock::now() - start ).count();
    summarize( *ioobj, eng, secs, ctxt );
    return true;
}


bool multiTraceDemo( Batch::DemoContext& ctxt )
{
    if ( IOM().isBad() )
	{ std::printf( "   No current survey\n" ); return false; }
    // Checked before anything is made, so a missing plug-in doesn't leave half of the results
    // behind.
    for ( const char* nm : { "MLVFilter", "TiltCalc", "DeltaCalc" } )
	if ( !PF().hasDesc(nm) )
	{
	    std::printf( "   The %s attribute is not registered: its plug-in "
			 "is not loaded\n", nm );
	    return false;
	}

    // This set owns the entries that the three pointers below refer to, and has to outlive them.
    ManagedObjectSet<IOObj> vols;
    IOM().getEntries( SeisTrcTranslatorGroup::ioContext(), vols );
    const IOObj* seis = findVolume( vols, "Seismic" );
    const IOObj* icpt = findVolume( vols, "Intercept" );
    const IOObj* grad = findVolume( vols, "Gradient" );
    if ( !seis || !icpt || !grad )
    {
	std::printf( "   The survey lacks the '%s' volume\n",
		     !seis ? "Seismic" : (!icpt ? "Intercept" : "Gradient") );
	return false;
    }

    DescSet ds( false );
    const DescID sid = ds.getStoredID( seis->key().toString().buf(), 0,
				       "Seismic" );
    const DescID iid = ds.getStoredID( icpt->key().toString().buf(), 0,
				       "Intercept" );
    const DescID gid = ds.getStoredID( grad->key().toString().buf(), 0,
				       "Gradient" );
    if ( !sid.isValid() || !iid.isValid() || !gid.isValid() )
	{ std::printf( "   The volumes cannot be attribute inputs\n" );
	  return false; }

    const Job seisjobs[] = {
	{ "Gradient Z (Kroon_3)", "DeltaCalc", "operator=0 output=2", 0 },
	{ "Gradient inline (Farid_5)", "DeltaCalc", "operator=1 output=0", 0 },
	{ "Gradient crossline (Farid_7)", "DeltaCalc",
	  "operator=2 output=1", 0 },
	{ "MLV average (size 3)", "MLVFilter", "size=3 output=0", 0 },
	{ "MLV median (size 5)", "MLVFilter", "size=5 output=1", 0 },
	{ "MLV window (size 3)", "MLVFilter", "size=3 output=3", 0 } };
    bool allok = true;
    // runJob stands to the left of the &&, so each job runs even after an earlier one has failed.
    // With the operands swapped, the first failure would skip all the others.
    for ( const Job& job : seisjobs )
	allok = runJob( ds, job, sid, nullptr, ctxt ) && allok;

    const char* tiltnames[] = { "Background Polarization Angle",
	"Event Polarization Angle", "Polarization Angle Difference",
	"Polarization Strength", "Polarization Product",
	"Polarization Quality" };
    // The position in tiltnames is also the output index, so the order of the names has to follow
    // the outputs of the attribute.
    for ( int out=0; out<6; out++ )
    {
	const Job job = { tiltnames[out], "TiltCalc",
			  "gateBG=-200,200 stepout=1,1 gate=-20,20", out };
	// The intercept is input 0 and the gradient input 1.
	allok = runJob( ds, job, iid, &gid, ctxt ) && allok;
    }
    return allok;
}

} // namespace

static Batch::DemoStepAdder multitracestep(
	"Multi-trace attributes (DeltaCalc, CalmCalc, TiltCalc)", 430,
	multiTraceDemo );
