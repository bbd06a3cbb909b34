// Demo step: a script attribute on the demo volume. The collection's
// step-out sum script (numpy) adds the demo volume over a 3x3 trace group
// and a 5-sample window; the result goes to a new data set.

#include "attribengine.h"
#include "attribfactory.h"
#include "attribseisio.h"
#include "batchcommand.h"
#include "file.h"
#include "ioman.h"
#include "pythonaccess.h"
#include "seistrcreader.h"
#include <algorithm>
#include <cstdio>

using namespace Attrib;

namespace
{

// Runs one script attribute end to end: it settles on a Python interpreter, describes the
// attribute with the stored volume on both inputs, lets the engine write a new data set, then
// reads that data set back to count traces and find the value range. The steps depend on each
// other, since the description needs the interpreter and the read-back needs the finished engine
// run. The step succeeds only when traces came back and no position failed.
const char* sAttrib = "ScriptCalc";
const char* sVolume = "Seismic";
const char* sScript = "%OD_EX_DIR%/ex_stepout_sum.py";

bool runScriptAttrib( Batch::DemoContext& ctxt )
{
    if ( !PF().hasDesc(sAttrib) )
    {
	std::printf( "   The ScriptCalc plug-in is not loaded\n" );
	return false;
    }
    const char* grp = SeisTrcTranslatorGroup::sGroupName();
    PtrMan<IOObj> inobj = IOM().getLocal( sVolume, grp );
    if ( !inobj )
    {
	std::printf( "   The current survey has no '%s' volume\n", sVolume );
	return false;
    }

    // Without a Python environment setting, the system's
    FilePath env;
    // The fallback is set only when no environment path is found and /usr has an executable
    // python3, so a configured environment is kept.
    if ( !OD::PythA().GetPythonEnvPath(env)
	 && File::isExecutable("/usr/bin/python3") )
	OD::PythA().setPythonEnvPath( "/usr" );
    // Read again because the fallback above changes the setting but not env.
    OD::PythA().GetPythonEnvPath( env );
    const BufferString interp =
		OD::PythonAccess::interpreterOf( env ).fullPath();

    DescSet ds( false );
    const DescID inid = ds.getStoredID( inobj->key().toString().buf(), 0,
					sVolume );
    const DescID id = ds.createDesc( sAttrib, "Script step-out sum" );
    Desc* desc = ds.getDesc( id );
    if ( !desc )
	{ std::printf( "   Cannot make a ScriptCalc description\n" ); return false; }
    desc->getValParam( "interpfile" )->setValue( interp.buf() );
    desc->getValParam( "exfile" )->setValue( sScript );
    // Interpreter and script are set before this update, because the input count tested next
    // serves as the sign that the script was loaded.
    desc->updateParams();
    if ( desc->nrInputs() != 2 )
    {
	std::printf( "   The script %s could not be loaded with %s "
		     "(see the log)\n", sScript, interp.buf() );
	return false;
    }
    desc->setInput( 0, ds.getDesc(inid) );
    desc->setInput( 1, ds.getDesc(inid) );
    static_cast<BinIDParam*>( desc->getValParam("stepout") )
					->setValue( BinID(1,1) );
    static_cast<IntGateParam*>( desc->getValParam("zmargin") )
					->setValue( Interval<int>(-2,2) );
    // Step-out 1x1 gives 9 traces, the window -2..2 gives 5 samples, and the same volume enters
    // twice: 9 * 5 * 2 = 90 values in the sum.
    desc->getValParam( "par0" )->setValue( 1.f/90.f );	// the mean
    desc->selectOutput( 0 );
    std::printf( "   %s on '%s' (twice), step-out 1x1, window -2..2, "
		 "with %s\n", sScript, sVolume, interp.buf() );

    const char* outnm = "Script step-out mean";
    PtrMan<IOObj> outobj = IOM().createEntry(
			SeisTrcTranslatorGroup::ioContext(), outnm );
    Engine eng( ds, id );
    eng.setOutput( new SeisOutputSink(*outobj) );
    if ( !eng.execute() )
    {
	std::printf( "   %s\n", eng.errMsg().getFullString() );
	return false;
    }

    SeisTrcReader rdr( outobj );
    SeisTrc trc;
    // Reversed start values let the first defined sample set both ends; with no defined sample
    // they are printed as they stand.
    double mn = 1e30, mx = -1e30;
    od_int64 nrdef = 0, nrtrc = 0;
    while ( rdr.get(trc) )
    {
	nrtrc++;
	for ( int iz=0; iz<trc.size(); iz++ )
	{
	    const float v = trc.get( iz );
	    if ( mIsUdf(v) ) continue;
	    nrdef++; mn = std::min( mn, double(v) );
	    mx = std::max( mx, double(v) );
	}
    }
    std::printf( "   %s: %lld traces (%lld failed), %lld defined samples, "
		 "range %.4g to %.4g\n", outnm, (long long)nrtrc,
		 (long long)eng.nrFailedPositions(), (long long)nrdef, mn, mx );
    ctxt.results_.set( "Script", outobj->key().toString() );
    return nrtrc > 0 && eng.nrFailedPositions() == 0;
}

}

static Batch::DemoStepAdder scriptstep( "Script attribute (ScriptCalc)", 450,
					runScriptAttrib );
