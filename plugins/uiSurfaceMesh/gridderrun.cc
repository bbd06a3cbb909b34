#include "gridderrun.h"

#include "emhorizon3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioman.h"
#include "ptrman.h"
#include "refcount.h"
#include "task.h"

#include <new>

// The gridder logs its own failures: each is logged once
static bool failRun( orvGridding::RunResult& res, const uiString& msg,
		     bool logged=false )
{
    if ( !logged )
	ErrMsg( msg.getFullString() );
    res.errmsg_ = msg;
    return false;
}

static bool failRun( orvGridding::RunResult& res, const char* msg )
{ return failRun( res, uiString(msg) ); }


bool orvGridding::gridToHorizon( const IOPar& par, TaskRunner* taskr,
				 RunResult& res )
{
    res = RunResult();
    BufferString method, outnm;
    par.get( IOPar::compKey(orvGridder2D::sKeyGridDef(),
			    orvGridder2D::sKeyMethod()), method );
    par.get( IOPar::compKey(sKeyOutput(),sKeyOutputName()), outnm );
    bool overwrite = false;
    par.getYN( IOPar::compKey(sKeyOutput(),sKeyOverwrite()), overwrite );
    if ( outnm.isEmpty() )
	return failRun( res, "orvGridding::gridToHorizon - "
			     "no output horizon name" );

    const IOObjContext& ctxt = EMHorizon3DTranslatorGroup::ioContext();
    PtrMan<IOObj> existing = IOM().getLocal( outnm, ctxt.trgroup_ );
    if ( existing && !overwrite )
	return failRun( res, BufferString("orvGridding::gridToHorizon - "
		"a horizon named '",outnm,"' exists already").buf() );

    PtrMan<orvGridder2D> gridder = orvGridder2D::create( method );
    if ( !gridder )
	return failRun( res, BufferString("orvGridding::gridToHorizon - "
		"unknown gridding method '",method,"'").buf() );
    try
    {
	if ( !gridder->usePar(par) || !gridder->prepareForGridding(taskr) ||
	     !gridder->executeGridding(taskr) )
	    return failRun( res, gridder->errMsg(), true );
    }
    catch ( const std::bad_alloc& )
    {
	return failRun( res, BufferString("orvGridding::gridToHorizon - not "
		"enough memory for a grid of ").add(
		gridder->getTrcKeySampling().totalNr() ).add(" nodes").buf() );
    }

    res.hs_ = gridder->getTrcKeySampling();
    // Empty: the gridder hands over its grid, no second one is filled
    RefMan<EM::Horizon3D> hor = new EM::Horizon3D;
    const Array2D<float>* grid = gridder->getGrid();
    for ( od_int64 idx=0; idx<grid->totalSize(); idx++ )
	if ( !mIsUdf(grid->getData()[idx]) )
	    res.nrdefined_++;
    if ( !gridder->fillHorizon(*hor) )
	return failRun( res, gridder->errMsg(), true );
    hor->setChanged( true );

    // The entry is made only now that there is something to store
    PtrMan<IOObj> ioobj = existing ? existing->clone()
				   : IOM().createEntry( ctxt, outnm );
    if ( !ioobj )
	return failRun( res, "orvGridding::gridToHorizon - "
			     "cannot make the output entry" );
    hor->setMultiID( ioobj->key() );
    hor->setName( outnm );
    hor->setFullyLoaded( true );
    PtrMan<Executor> saver = hor->saver();
    if ( !saver || !TaskRunner::execute(taskr,*saver) )
    {
	const uiString why = saver ? saver->uiMessage() : uiString();
	if ( !existing )
	    IOM().removeEntry( ioobj->key() );
	return failRun( res, BufferString("orvGridding::gridToHorizon - "
		"saving output horizon failed: ",why.getFullString()).buf() );
    }
    res.horid_ = ioobj->key();
    return true;
}
