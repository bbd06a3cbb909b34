// Demo step: the mistie workflow on the demo survey's 2D lines; the ties
// measured again on the corrected lines must be at least 90% smaller. The
// mistie dashboard page goes into the Exports folder.

#include "batchcommand.h"
#include "mistieworkflow.h"
#include "filepath.h"
#include "ioman.h"
#include <cstdio>

static bool mistieDemo( Batch::DemoContext& ctxt )
{
    if ( IOM().isBad() )
    {
	std::printf( "   no current survey: the demo survey was not built\n" );
	ctxt.results_.set( "Mistie", "no survey" );
	return false;
    }
    double reduction = 0;
    MistieWorkflowOptions opts;
    opts.overwrite_ = true;	// the demo's own data
    opts.dashboard_ = FilePath( ctxt.outdir_.buf(), "mistie_dashboard.html" )
			.fullPath();
    const int res = runMistieWorkflow( nullptr, nullptr, nullptr,
				       ctxt.outdir_, &reduction, opts );
    ctxt.results_.set( "Mistie.RMS reduction", reduction );
    if ( res == 0 && reduction < 0.9 )
	std::printf( "   the corrected lines keep %.1f%% of the RMS Z mistie;"
		     " expected at most 10%%\n", 100.*(1.-reduction) );
    return res == 0 && reduction >= 0.9;
}

static Batch::DemoStepAdder mistiedemoadder( "Mistie analysis and correction",
					     600, mistieDemo );
