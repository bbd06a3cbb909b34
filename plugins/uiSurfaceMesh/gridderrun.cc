/*
 * Checks the parameters of a gridding run and carries the run out, from a key-value set to a
 * stored 3D horizon. Checking is table driven: a key is looked up in a list that gives its kind,
 * and the kind selects the test for its value. The two public functions do not call each other;
 * checking reads the survey's database and geometry but stores nothing. The run grids first and
 * touches the output entry last, so a failed gridding leaves the database as it was. Failures end
 * as a message and a false return, in the run through one helper that also fills the result.
 */
#include "gridderrun.h"

#include "emhorizon3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioman.h"
#include "ptrman.h"
#include "refcount.h"
#include "survgeom2d.h"
#include "task.h"

#include <cmath>
#include <new>
#include <vector>

// The gridder logs its own failures: each is logged once
static bool failRun( orvGridding::RunResult& res, const uiString& msg,
		     bool logged=false )
{
    if ( !logged )
	ErrMsg( msg.getFullString() );
    res.errmsg_ = msg;
    return false;
}

// Takes plain text, and always logs it, since such messages come from this code and not from the
// gridder.
static bool failRun( orvGridding::RunResult& res, const char* msg )
{ return failRun( res, uiString(msg) ); }


namespace
{

enum class ParKind { Name, YesNo, Count, Range, Scope, Method, AreaType,
		     Radius, MaxPoints, Horizon2D, Horizon3D, PickSet, Line };

// One known parameter: where it stands in the set and which test its value must pass. The strings
// are not owned, so they must outlive the table.
struct ParKey
{
    const char*	block_;
    const char*	key_;
    ParKind	kind_;
    bool	indexed_;	// "key.<number>"
};

// The table is built on the first call and shared afterwards. A key that is not listed here is
// passed over by checkPar, so a new parameter needs a row to be checked.
const std::vector<ParKey>& parKeys()
{
    using G = orvGridder2D;
    const char* inp = G::sKeyInput();
    const char* def = G::sKeyGridDef();
    static const std::vector<ParKey> keys = {
	{ inp, G::sKey2DHorizonID(), ParKind::Horizon2D, false },
	{ inp, G::sKey2DLineIDNr(), ParKind::Count, false },
	{ inp, G::sKey2DLineID(), ParKind::Line, true },
	{ inp, G::sKey3DHorizonID(), ParKind::Horizon3D, false },
	{ inp, TrcKeySampling::sKeyInlRange(), ParKind::Range, false },
	{ inp, TrcKeySampling::sKeyCrlRange(), ParKind::Range, false },
	{ inp, G::sKeyContourPolyNr(), ParKind::Count, false },
	{ inp, G::sKeyContourPolyID(), ParKind::PickSet, true },
	{ def, G::sKeyScopeType(), ParKind::Scope, false },
	{ def, G::sKeyScopeHorID(), ParKind::Horizon3D, false },
	{ def, G::sKeyClipPolyID(), ParKind::PickSet, false },
	{ def, G::sKeyFaultPolyNr(), ParKind::Count, false },
	{ def, G::sKeyFaultPolyID(), ParKind::PickSet, true },
	{ def, "Type", ParKind::AreaType, false },
	{ def, TrcKeySampling::sKeyInlRange(), ParKind::Range, false },
	{ def, TrcKeySampling::sKeyCrlRange(), ParKind::Range, false },
	{ def, G::sKeyMethod(), ParKind::Method, false },
	{ def, G::sKeySearchRadius(), ParKind::Radius, false },
	{ def, G::sKeyMaxPoints(), ParKind::MaxPoints, false },
	{ orvGridding::sKeyOutput(), orvGridding::sKeyOutputName(),
	  ParKind::Name, false },
	{ orvGridding::sKeyOutput(), orvGridding::sKeyOverwrite(),
	  ParKind::YesNo, false },
    };
    return keys;
}


// Finds the table row for a full key, or null when the key is unknown. An indexed key matches only
// with its number: "key.3" is found, while "key", "key.x" and "key.-1" are not.
const ParKey* parKeyOf( const BufferString& fullkey )
{
    for ( const ParKey& pk : parKeys() )
    {
	const BufferString key = IOPar::compKey( pk.block_, pk.key_ );
	if ( fullkey == key )
	    return pk.indexed_ ? nullptr : &pk;
	// The dot is part of the prefix, so a longer key that merely begins with the same text does
	// not match.
	if ( !pk.indexed_ || !fullkey.startsWith(BufferString(key,".")) )
	    continue;
	const char* nr = fullkey.buf() + key.size() + 1;
	int idx;
	if ( OD::parseNum(nr,idx) && idx >= 0 )
	    return &pk;
    }
    return nullptr;
}


// Lists a name table for a message, as "0 'A', 1 'B'" when numbered and "'A', 'B'" when not. The
// table must end with a null pointer, which stops the loop.
BufferString tableText( const char** names, bool numbered )
{
    BufferString txt;
    for ( int idx=0; names[idx]; idx++ )
    {
	if ( idx ) txt.add( ", " );
	if ( numbered ) txt.add( idx ).add( " " );
	txt.add( "'" ).add( names[idx] ).add( "'" );
    }
    return txt;
}


// Why the stored object the value names cannot serve; empty when it can.
BufferString objectProblem( const IOPar& par, const char* key,
			    const IOObjContext& ctxt, const char* kind )
{
    MultiID mid;
    if ( !par.get(key,mid) || mid.isUdf() )
	return BufferString( "which is not an object ID (group.object)" );
    PtrMan<IOObj> ioobj = IOM().get( mid );
    if ( !ioobj )
	return BufferString( "but the survey has no object with that ID" );
    if ( ioobj->group() != ctxt.trgroup_ )
	return BufferString( "but that is '", ioobj->name(), "', not a " )
		.add( kind );
    return BufferString();
}


// Returns the tail of a sentence that checkPar starts with the key and its value, or an empty
// string when the value is fine. The key must be present in par.
BufferString valueProblem( const IOPar& par, const char* key, ParKind kind )
{
    const BufferString val( par.find(key) );
    switch ( kind )
    {
	case ParKind::Name:
	{
	    // Trimmed on a copy: a name of blanks only is refused, but the value in par keeps its
	    // blanks.
	    BufferString nm( val );
	    nm.trimBlanks();
	    return nm.isEmpty() ? BufferString( "which is no name" )
				: BufferString();
	}
	case ParKind::YesNo:
	{
	    bool yn;
	    return par.getYN(key,yn) ? BufferString()
				     : BufferString( "which is not Yes or No" );
	}
	case ParKind::Count:
	{
	    int nr;
	    return par.get(key,nr) && nr >= 0 ? BufferString()
		: BufferString( "which is not a count (a whole number from 0)" );
	}
	case ParKind::Range:
	{
	    int start, stop, step;
	    if ( !par.get(key,start,stop,step) || mIsUdf(start)
	      || mIsUdf(stop) || mIsUdf(step) )
		return BufferString( "which is not a range of whole numbers "
				     "(first, last, step)" );
	    if ( step < 1 )
		return BufferString( "whose step is below 1" );
	    // Equal ends pass, so 100, 100, 1 is a valid range of one line or trace, while 200, 100, 1
	    // is refused.
	    if ( start > stop )
		return BufferString( "whose first is beyond its last" );
	    return BufferString();
	}
	case ParKind::Scope:
	{
	    int scope;
	    // The bounds are fixed numbers, so they must be kept in step with ScopeTypeNames, which is
	    // used only for the message.
	    return par.get(key,scope) && scope >= 0 && scope <= 3
		? BufferString()
		: BufferString( "which is not a grid extent (",
			tableText(orvGridder2D::ScopeTypeNames,true), ")" );
	}
	case ParKind::Method:
	    for ( int idx=0; orvGridder2D::MethodNames[idx]; idx++ )
		if ( val == orvGridder2D::MethodNames[idx] )
		    return BufferString();
	    return BufferString( "which is not a gridding method (",
			tableText(orvGridder2D::MethodNames,false), ")" );
	case ParKind::AreaType:
	    return val == "Range" ? BufferString()
				  : BufferString( "which is not 'Range'" );
	case ParKind::Radius:
	{
	    double radius;
	    // NaN and infinity fail isfinite, and the last comparison refuses the undefined value,
	    // which is a finite number and would otherwise pass as a huge radius.
	    return par.get(key,radius) && std::isfinite(radius) && radius > 0
		    && radius < mUdf(float) ? BufferString()
		: BufferString( "which is not a positive finite distance" );
	}
	case ParKind::MaxPoints:
	{
	    int nr;
	    return par.get(key,nr) && nr > 0 && !mIsUdf(nr) ? BufferString()
		: BufferString( "which is not a whole number from 1" );
	}
	case ParKind::Horizon2D:
	    return objectProblem( par, key,
			EMHorizon2DTranslatorGroup::ioContext(), "2D horizon" );
	case ParKind::Horizon3D:
	    return objectProblem( par, key,
			EMHorizon3DTranslatorGroup::ioContext(), "3D horizon" );
	case ParKind::PickSet:
	    return objectProblem( par, key,
			PickSetTranslatorGroup::ioContext(),
			"polygon or polyline" );
	case ParKind::Line:
	{
	    int geomid;
	    if ( !par.get(key,geomid) )
		return BufferString( "which is not a line ID" );
	    const Survey::Geometry* geom =
			Survey::GM().getGeometry( Pos::GeomID(geomid) );
	    return geom && geom->as2D() ? BufferString()
		: BufferString( "but no 2D line of the survey has that ID" );
	}
    }
    return BufferString();
}

} // namespace


bool orvGridding::checkPar( const IOPar& par, const char* fnm,
			    BufferString& errmsg )
{
    errmsg.setEmpty();
    const BufferString where = fnm && *fnm ? BufferString(" in '",fnm,"'")
					   : BufferString();
    BufferString key, firstval, otherval;
    // Conflicts come first: valueProblem looks a value up by key, while the message below takes it
    // by position, and the two agree only if a key has one value.
    if ( par.findConflict(key,firstval,otherval) )
    {
	errmsg = BufferString( "the key '", key, "'" ).add( where )
		.add( " is given twice with different values ('" )
		.add( firstval ).add( "' and '" ).add( otherval ).add( "')" );
	return false;
    }
    for ( int idx=0; idx<par.size(); idx++ )
    {
	const BufferString& fullkey = par.getKey( idx );
	const ParKey* pk = parKeyOf( fullkey );
	if ( !pk )
	    continue;
	const BufferString why = valueProblem( par, fullkey, pk->kind_ );
	if ( why.isEmpty() )
	    continue;
	errmsg = BufferString( "the key '", fullkey, "'" ).add( where )
		.add( " has the value '" ).add( par.getValue(idx) )
		.add( "', " ).add( why );
	return false;
    }

    // The polylines and polygons counted must all be there
    using G = orvGridder2D;
    // Each count is paired with the indexed keys it announces. A count of 3 with only "key.0" and
    // "key.2" present fails on "key.1"; an absent count asks for nothing.
    const struct { const char* block; const char* nrkey; const char* idkey; }
    lists[] = {
	{ G::sKeyInput(), G::sKeyContourPolyNr(), G::sKeyContourPolyID() },
	{ G::sKeyGridDef(), G::sKeyFaultPolyNr(), G::sKeyFaultPolyID() },
    };
    for ( const auto& lst : lists )
    {
	const BufferString nrkey = IOPar::compKey( lst.block, lst.nrkey );
	int nr = 0;
	if ( !par.get(nrkey,nr) )
	    continue;
	const BufferString idkey = IOPar::compKey( lst.block, lst.idkey );
	for ( int idx=0; idx<nr; idx++ )
	{
	    const BufferString key = IOPar::compKey( idkey, idx );
	    // The size test bounds the work for a huge count: a set of 20 entries cannot hold more
	    // than 20 indexed keys, so the loop ends at index 20 at the latest.
	    if ( idx < par.size() && par.hasKey(key) )
		continue;
	    errmsg = BufferString( "the key '", nrkey, "'" ).add( where )
		    .add( " has the value '" ).add( par.find(nrkey) )
		    .add( "', but '" ).add( key ).add( "' is missing" );
	    return false;
	}
    }
    return true;
}


// The cheap refusals (no name, name taken, unknown method) come before the costly gridding. On
// failure res may be partly filled, but horid_ is set only after a successful save.
bool orvGridding::gridToHorizon( const IOPar& par, TaskRunner* taskr,
				 RunResult& res )
{
    res = RunResult();
    BufferString method, outnm;
    par.get( IOPar::compKey(orvGridder2D::sKeyGridDef(),
			    orvGridder2D::sKeyMethod()), method );
    par.get( IOPar::compKey(sKeyOutput(),sKeyOutputName()), outnm );
    // Stays false when the key is absent, so replacing a horizon has to be asked for.
    bool overwrite = false;
    par.getYN( IOPar::compKey(sKeyOutput(),sKeyOverwrite()), overwrite );
    if ( outnm.isEmpty() )
	return failRun( res, "orvGridding::gridToHorizon - "
			     "no output horizon name" );

    const IOObjContext& ctxt = EMHorizon3DTranslatorGroup::ioContext();
    PtrMan<IOObj> existing = IOM().getLocal( outnm, ctxt.trgroup_ );
    // The caller's claim of the name is an entry without data yet
    if ( existing && !overwrite && existing->implExists(true) )
	return failRun( res, BufferString("orvGridding::gridToHorizon - "
		"a horizon named '",outnm,"' exists already").buf() );

    PtrMan<orvGridder2D> gridder = orvGridder2D::create( method );
    if ( !gridder )
	return failRun( res, BufferString("orvGridding::gridToHorizon - "
		"unknown gridding method '",method,"'").buf() );
    // Only running out of memory in these three steps becomes a message here; other exceptions
    // pass on to the caller.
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
    // Counted before fillHorizon, because the gridder gives its grid away there.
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
    // The horizon gets the ID of its entry before the saver is made from it, so that the save goes
    // to that entry.
    hor->setMultiID( ioobj->key() );
    hor->setName( outnm );
    hor->setFullyLoaded( true );
    PtrMan<Executor> saver = hor->saver();
    if ( !saver || !TaskRunner::execute(taskr,*saver) )
    {
	const uiString why = saver ? saver->uiMessage() : uiString();
	// Only an entry created by this run is taken away again. One that was there before, such as
	// the caller's claim or a horizon being overwritten, keeps its place in the database.
	if ( !existing )
	    IOM().removeEntry( ioobj->key() );
	return failRun( res, BufferString("orvGridding::gridToHorizon - "
		"saving output horizon failed: ",why.getFullString()).buf() );
    }
    res.horid_ = ioobj->key();
    return true;
}
