// od_batch grid <parfile>: grids horizons of a survey into a new 3D horizon.

#include "batchcommand.h"
#include "envvars.h"
#include "gridderrun.h"
#include "ioman.h"
#include "task.h"
#include <cstdio>

/*
  The parameter file holds the run's "Input" and "GridDef" blocks, the
  output block ("Output.Name", optional "Output.Overwrite") and optionally
  the survey ("Survey.DataRoot", "Survey.Name"); without them the current
  survey of the environment is used.
*/
static int gridCmd( int argc, char** argv )
{
    if ( argc < 2 )
    {
	std::fprintf( stderr, "usage: od_batch grid <parfile>\n" );
	return 2;
    }
    IOPar par;
    if ( !par.read(argv[1],nullptr) )
    {
	std::fprintf( stderr, "grid: cannot read '%s': %s\n", argv[1],
		      par.errMsg() );
	return 1;
    }

    BufferString dataroot( GetBaseDataDir() ), survnm( GetSurveyName() );
    par.get( "Survey.DataRoot", dataroot );
    par.get( "Survey.Name", survnm );
    if ( dataroot.isEmpty() || survnm.isEmpty() )
    {
	std::fprintf( stderr, "grid: no survey (set Survey.DataRoot and "
		      "Survey.Name, or the current survey)\n" );
	return 1;
    }
    BufferString errmsg;
    if ( !IOM().setSurvey(dataroot,survnm,errmsg) )
    {
	std::fprintf( stderr, "grid: cannot open survey '%s' in '%s': %s\n",
		      survnm.buf(), dataroot.buf(), errmsg.buf() );
	return 1;
    }

    TextTaskRunner taskr;
    orvGridding::RunResult res;
    if ( !orvGridding::gridToHorizon(par,&taskr,res) )
    {
	std::fprintf( stderr, "grid: %s\n", res.errmsg_.getFullString() );
	return 1;
    }
    std::printf( "Gridded horizon %s: inlines %d-%d step %d, crosslines "
		 "%d-%d step %d, %lld of %lld nodes defined\n",
		 res.horid_.toString().buf(), res.hs_.start_.inl(),
		 res.hs_.stop_.inl(), res.hs_.step_.inl(), res.hs_.start_.crl(),
		 res.hs_.stop_.crl(), res.hs_.step_.crl(),
		 (long long)res.nrdefined_, (long long)res.hs_.totalNr() );
    return 0;
}

static Batch::CommandAdder gridadder( "grid",
	"grid PARFILE            grid horizons of a survey into a new 3D horizon",
	gridCmd, 700 );
