// Demo step: the synthetic survey every later step works on.

#include "batchcommand.h"
#include "demosurvey.h"
#include "envvars.h"
#include <cstdio>

// Builds the synthetic survey under the context's data root, prints its summary and records the
// data directory as a result; a failed build prints the error and records nothing.
static bool makeDemoSurvey( Batch::DemoContext& ctxt )
{
    Synth::DemoSurvey demo;
    if ( !demo.build(ctxt.dataroot_.buf(),"Demo_Survey") )
    {
	std::printf( "   %s\n", demo.errMsg().buf() );
	return false;
    }
    for ( const auto& line : demo.summary() )
	std::printf( "   %s\n", line.buf() );
    ctxt.results_.set( "Survey", GetDataDir() );
    return true;
}

static Batch::DemoStepAdder surveystep( "Synthetic survey", 100, makeDemoSurvey );
