// Demo step: grids the survey's 2D horizons with each method into new 3D
// horizons.

#include "batchcommand.h"
#include "emioobjinfo.h"
#include "gridderrun.h"
#include "ioman.h"
#include "ptrman.h"
#include "survinfo.h"
#include "task.h"
#include <cstdio>

// Describes one gridding run as parameters, in the form that gridToHorizon takes. The input and
// the grid definition are filled separately and then merged, each under its own key, next to the
// output settings.
static IOPar demoGridPar( const IOObj& hor2d, const TypeSet<Pos::GeomID>& ids,
			  int method )
{
    IOPar inpar;
    inpar.set( orvGridder2D::sKeyVersion(), orvGridder2D::sCurrentVersion() );
    inpar.set( orvGridder2D::sKey2DHorizonID(), hor2d.key() );
    // The number of lines goes with the indexed line keys written below, so both have to come from
    // the same list.
    inpar.set( orvGridder2D::sKey2DLineIDNr(), ids.size() );
    for ( int idx=0; idx<ids.size(); idx++ )
	inpar.set( IOPar::compKey(orvGridder2D::sKey2DLineID(),idx),
		   ids[idx].asInt() );
    inpar.set( orvGridder2D::sKeyContourPolyNr(), 0 );

    IOPar gridpar;
    gridpar.set( orvGridder2D::sKeyVersion(), orvGridder2D::sCurrentVersion() );
    gridpar.set( orvGridder2D::sKeyScopeType(), int(orvGridder2D::ConvexHull) );
    TrcKeySampling hs;		// the survey; the hull sets the area
    // Doubling both steps leaves about a quarter of the nodes: 200 x 300 positions become 100 x
    // 150. It has to be set before fillPar, which copies the sampling into the parameters.
    hs.step_ = BinID( 2*SI().inlStep(), 2*SI().crlStep() );
    hs.fillPar( gridpar );
    gridpar.set( orvGridder2D::sKeyMethod(), orvGridder2D::MethodNames[method] );
    // The numbers are positions in MethodNames. Methods 0 and 2 get a search radius and a maximum
    // number of points; the others get neither. Reordering that list would give these settings to
    // the wrong methods.
    if ( method == 0 )
    {
	gridpar.set( orvGridder2D::sKeySearchRadius(), 8000.f );
	gridpar.set( orvGridder2D::sKeyMaxPoints(), 4 );
    }
    else if ( method == 2 )
    {
	gridpar.set( orvGridder2D::sKeySearchRadius(), 8000.f );
	gridpar.set( orvGridder2D::sKeyMaxPoints(), 50 );
    }

    IOPar par;
    par.mergeComp( inpar, orvGridder2D::sKeyInput() );
    par.mergeComp( gridpar, orvGridder2D::sKeyGridDef() );
    par.set( IOPar::compKey(orvGridding::sKeyOutput(),
			    orvGridding::sKeyOutputName()),
	     BufferString(hor2d.name()," gridded ",
			  orvGridder2D::MethodNames[method]).buf() );
    // The output name depends only on the horizon and the method, so running the demo again on the
    // same survey meets the horizons of the previous run.
    par.setYN( IOPar::compKey(orvGridding::sKeyOutput(),
			      orvGridding::sKeyOverwrite()), true );
    return par;
}


static bool gridDemo( Batch::DemoContext& ctxt )
{
    if ( IOM().isBad() )
    {
	std::printf( "   No current survey: nothing to grid\n" );
	return false;
    }
    ManagedObjectSet<IOObj> hors;
    IOM().getEntries( EMHorizon2DTranslatorGroup::ioContext(), hors );
    if ( hors.isEmpty() )
    {
	std::printf( "   The survey holds no 2D horizon: nothing to grid\n" );
	return false;
    }

    bool allok = true;
    for ( int ihor=0; ihor<hors.size(); ihor++ )
    {
	const IOObj& hor2d = *hors[ihor];
	const EM::IOObjInfo info( &hor2d );
	TypeSet<Pos::GeomID> ids;
	if ( !info.isOK() || !info.getGeomIDs(ids) || ids.isEmpty() )
	{
	    std::printf( "   2D horizon '%s' has no lines: skipped\n",
			 hor2d.name().buf() );
	    // A horizon without lines is skipped without making the step fail.
	    continue;
	}
	// The list of method names ends with a null, so the loop covers a method added to it without a
	// change here.
	for ( int method=0; orvGridder2D::MethodNames[method]; method++ )
	{
	    const IOPar par = demoGridPar( hor2d, ids, method );
	    TextTaskRunner taskr( true );
	    orvGridding::RunResult res;
	    const BufferString key( "Grid.", hor2d.name(), ".",
				    orvGridder2D::MethodNames[method] );
	    if ( !orvGridding::gridToHorizon(par,&taskr,res) )
	    {
		std::printf( "   %s from '%s': FAILED: %s\n",
			     orvGridder2D::MethodNames[method],
			     hor2d.name().buf(), res.errmsg_.getFullString() );
		// Success and failure use the same key: it holds either this text or the ID of the new
		// horizon.
		ctxt.results_.set( key, "failed" );
		allok = false;
		// One failing method doesn't keep the others, or the next horizon, from being gridded.
		continue;
	    }
	    std::printf( "   %s from '%s' (%d lines): %d x %d nodes, %lld "
			 "defined, stored as %s\n",
			 orvGridder2D::MethodNames[method], hor2d.name().buf(),
			 ids.size(), res.hs_.nrLines(), res.hs_.nrTrcs(),
			 (long long)res.nrdefined_, res.horid_.toString().buf() );
	    ctxt.results_.set( key, res.horid_ );
	}
    }
    return allok;
}

static Batch::DemoStepAdder griddemoadder( "Horizon gridding", 700, gridDemo );
