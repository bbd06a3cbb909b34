// od_batch grid <parfile> [--output NAME] [--overwrite] [--survey DATAROOT
// SURVEY]: grids horizons of a survey into a new 3D horizon.

#include "batchcommand.h"
#include "envvars.h"
#include "gridderrun.h"
#include "ioman.h"
#include "survinfo.h"
#include "outputclaim.h"
#include "ptrman.h"
#include "task.h"
#include <algorithm>
#include <cstdio>

/*
  The parameter file holds the run's "Input" and "GridDef" blocks, the
  output block ("Output.Name", optional "Output.Overwrite") and optionally
  the survey ("Survey.DataRoot", "Survey.Name"); without them the current
  survey of the environment is used. The options take precedence over the
  file: the gridding window's settings file ("surfmesh.par" in the survey's
  Misc) holds only the "Input" and "GridDef" blocks. An existing horizon of
  the output name is replaced only with --overwrite (or "Output.Overwrite").
*/
static int gridUsage()
{
    std::fprintf( stderr, "usage: od_batch grid <parfile> [--output NAME] "
			  "[--overwrite] [--survey DATAROOT SURVEY]\n" );
    return 2;
}

/* A grid area given as ranges (scope Range) is cut to the survey's inlines
   and crosslines, on its own step: nodes beyond the survey hold nothing and
   a far range would ask for more memory than there is. Refused, naming the
   key and its value, when nothing of the survey is left. */
static bool clipToSurvey( IOPar& par, const char* fnm, BufferString& err )
{
    // Something to grid: a 3D horizon, a 2D one with its lines, contours
    typedef orvGridder2D G;
    const auto inpkey = []( const char* key )
    { return IOPar::compKey( G::sKeyInput(), key ); };
    BufferString hor3d, hor2d;
    int nrlines = 0, nrcontours = 0;
    par.get( inpkey(G::sKey3DHorizonID()), hor3d );
    par.get( inpkey(G::sKey2DHorizonID()), hor2d );
    par.get( inpkey(G::sKey2DLineIDNr()), nrlines );
    par.get( inpkey(G::sKeyContourPolyNr()), nrcontours );
    if ( hor3d.isEmpty() && (hor2d.isEmpty() || nrlines < 1)
      && nrcontours < 1 )
    {
	err = BufferString( "'", fnm, "' gives nothing to grid: no '" )
	    .add( inpkey(G::sKey3DHorizonID()) ).add( "', no '" )
	    .add( inpkey(G::sKey2DHorizonID()) ).add( "' with lines ('" )
	    .add( inpkey(G::sKey2DLineIDNr()) ).add( "' above 0) and no"
		" contours ('" ).add( inpkey(G::sKeyContourPolyNr()) )
	    .add( "' above 0)" );
	return false;
    }

    const char* def = orvGridder2D::sKeyGridDef();
    int scope = -1;
    par.get( IOPar::compKey(def,orvGridder2D::sKeyScopeType()), scope );
    if ( scope != int(orvGridder2D::Range) )
	return true;
    for ( int dim=0; dim<2; dim++ )
    {
	const BufferString key = IOPar::compKey( def, dim
		? TrcKeySampling::sKeyCrlRange() : TrcKeySampling::sKeyInlRange() );
	int start, stop, step;
	if ( !par.get(key,start,stop,step) || step < 1 )
	    continue;
	const StepInterval<int> avail = dim ? SI().crlRange(false)
					    : SI().inlRange(false);
	od_int64 first = start, last = std::min( stop, avail.stop );
	if ( first < avail.start )
	    first += ( (avail.start - first + step - 1) / step ) * od_int64(step);
	if ( first > last )
	{
	    err = BufferString( "the key '", key, "' in '" ).add( fnm )
		.add( "' has the value '" ).add( start ).add( "\t" ).add( stop )
		.add( "\t" ).add( step ).add( "', which holds nothing of the"
		" survey's " ).add( dim ? "crosslines" : "inlines" ).add( " (" )
		.add( avail.start ).add( "-" ).add( avail.stop ).add( ")" );
	    return false;
	}
	last = first + ( (last - first) / step ) * step;
	par.set( key, int(first), int(last), step );
    }
    return true;
}


static int gridCmd( int argc, char** argv )
{
    if ( argc < 2 )
	return gridUsage();
    BufferString outnm, optroot, optsurv;
    bool overwrite = false;
    for ( int idx=2; idx<argc; idx++ )
    {
	const BufferString arg( argv[idx] );
	if ( arg == "--output" && idx+1 < argc )
	{
	    outnm = argv[++idx];
	    if ( outnm.isEmpty() )
	    {
		std::fprintf( stderr, "grid: --output needs a name\n" );
		return 2;
	    }
	}
	else if ( arg == "--overwrite" )
	    overwrite = true;
	else if ( arg == "--survey" && idx+2 < argc )
	    { optroot = argv[++idx]; optsurv = argv[++idx]; }
	else
	    return gridUsage();
    }
    IOPar par;
    if ( !par.read(argv[1],nullptr) )
    {
	std::fprintf( stderr, "grid: cannot read '%s': %s\n", argv[1],
		      par.errMsg() );
	return 1;
    }
    BufferString errmsg, key, firstval, otherval;
    if ( par.findConflict(key,firstval,otherval) )
    {
	// Before the options replace anything: the file as it is
	orvGridding::checkPar( par, argv[1], errmsg );
	std::fprintf( stderr, "grid: %s\n", errmsg.buf() );
	return 1;
    }
    // An option replaces every entry of its key
    const auto setOption = [&par]( const char* subkey, const char* val )
    {
	const BufferString optkey =
		IOPar::compKey( orvGridding::sKeyOutput(), subkey );
	while ( par.hasKey(optkey) )
	    par.removeWithKey( optkey );
	par.set( optkey, val );
    };
    if ( !outnm.isEmpty() )
	setOption( orvGridding::sKeyOutputName(), outnm );
    if ( overwrite )
	setOption( orvGridding::sKeyOverwrite(), "Yes" );

    BufferString dataroot( GetBaseDataDir() ), survnm( GetSurveyName() );
    par.get( "Survey.DataRoot", dataroot );
    par.get( "Survey.Name", survnm );
    if ( !optsurv.isEmpty() )
	{ dataroot = optroot; survnm = optsurv; }
    if ( dataroot.isEmpty() || survnm.isEmpty() )
    {
	std::fprintf( stderr, "grid: no survey (set Survey.DataRoot and "
		      "Survey.Name, or the current survey)\n" );
	return 1;
    }
    if ( !IOM().setSurvey(dataroot,survnm,errmsg) )
    {
	std::fprintf( stderr, "grid: cannot open survey '%s' in '%s': %s\n",
		      survnm.buf(), dataroot.buf(), errmsg.buf() );
	return 1;
    }
    // The objects and lines named are looked up in the survey
    if ( !orvGridding::checkPar(par,argv[1],errmsg)
      || !clipToSurvey(par,argv[1],errmsg) )
    {
	std::fprintf( stderr, "grid: %s; nothing stored\n", errmsg.buf() );
	return 1;
    }

    // Claimed before the work: a second run for the name is refused now
    BufferString claimnm;
    bool replace = false;
    par.get( IOPar::compKey(orvGridding::sKeyOutput(),
			    orvGridding::sKeyOutputName()), claimnm );
    par.getYN( IOPar::compKey(orvGridding::sKeyOutput(),
			      orvGridding::sKeyOverwrite()), replace );
    PtrMan<OutputClaim> claim;
    if ( !claimnm.isEmpty() )
    {
	claim = new OutputClaim( EMHorizon3DTranslatorGroup::ioContext(),
				 claimnm.buf(), replace );
	if ( claim->exists() )
	{
	    std::fprintf( stderr, "grid: a horizon named '%s' exists already%s;"
			  " give --overwrite to replace it\n", claimnm.buf(),
			  claim->isBeingMade() ? " (another run is making it)"
					       : "" );
	    return 1;
	}
	if ( !claim->isOK() )
	{
	    std::fprintf( stderr, "grid: %s\n", claim->errMsg().buf() );
	    return 1;
	}
    }

    TextTaskRunner taskr;
    orvGridding::RunResult res;
    if ( !orvGridding::gridToHorizon(par,&taskr,res) )
    {
	// The error itself is in the log above
	std::fprintf( stderr, "grid: nothing stored\n" );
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
	"grid PARFILE [--output NAME] [--overwrite] [--survey DATAROOT SURVEY]\n"
	"                        grid horizons of a survey into a new 3D horizon",
	gridCmd, 700 );
