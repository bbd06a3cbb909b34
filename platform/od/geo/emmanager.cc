/*
 * Keeps a list of earth-model objects, gives each an ID, and loads objects from the data store on
 * request. The list holds plain pointers without references, so it does not keep objects alive. A
 * survey change raises a generation number, after which older objects can still be found by ID but
 * no longer by key. The lock guards the list and the counters, and is not held while an object is
 * read.
 */
#include "emmanager.h"
#include "emfault3d.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "errmsg.h"
#include "ioman.h"
#include "ptrman.h"

namespace EM
{

EMManager& EMM()
{
    static EMManager* mgr = new EMManager;	// outlives every object
    return *mgr;
}

EMManager::EMManager()
    : addRemove(this)
{
    mAttachCB( IOM().surveyChanged, EMManager::surveyChangedCB );
}

void EMManager::surveyChangedCB( CallBacker* )
{
    Threads::Locker lck( lock_ );
    survgen_++;
}

EMManager::~EMManager()
{ detachAllNotifiers(); }

void EMManager::addObject( EMObject* obj )
{
    Threads::Locker lck( lock_ );
    // IDs count up and are not reused, so the ID of a removed object finds nothing.
    obj->id_ = ObjectID( nextid_++ );
    obj->survgen_ = survgen_;
    objects_.add( obj );
}

void EMManager::removeObject( EMObject* obj )
{
    Threads::Locker lck( lock_ );
    objects_ -= obj;
}

static EMObject* newObject( const char* type )
{
    // Wrapped in a BufferString so that == compares the text and not the pointers.
    const BufferString tp( type );
    if ( tp == Horizon3D::typeStr() || tp == "3D Horizon" )
	return new Horizon3D;
    if ( tp == Horizon2D::typeStr() )
	return new Horizon2D;
    if ( tp == Fault3D::typeStr() )
	return new Fault3D;
    if ( tp == FaultStickSet::typeStr() || tp == "Fault Stick Set" )
	return new FaultStickSet;
    return nullptr;
}

EMObject* EMManager::createTempObject( const char* type )
{
    return newObject( type );
}

EMObject* EMManager::loadIfNotFullyLoaded( const MultiID& key,
					   TaskRunner* trunner,
					   ZAxisTransform* zat )
{
    {
	Threads::Locker lck( lock_ );
	// A partly loaded object does not count, so a second object with the same key can come to
	// exist.
	for ( EMObject* obj : objects_ )
	    if ( obj->multiID() == key && obj->isFullyLoaded()
	      && obj->survgen_ == survgen_ )
		return obj;
    }

    const BufferString fnhdr( "EMManager::loadIfNotFullyLoaded - " );
    if ( zat )
    {
	errmsg_ = uiString( BufferString(fnhdr,"Z-axis transformation of"
			    " earth-model objects is not supported") );
	ErrMsg( errmsg_.getFullString() );
	return nullptr;
    }
    PtrMan<IOObj> ioobj = IOM().get( key );
    if ( !ioobj )
    {
	errmsg_ = uiString( BufferString(fnhdr,"no data store entry for key ",
					 key.toString()) );
	ErrMsg( errmsg_.getFullString() );
	return nullptr;
    }
    EMObject* obj = newObject( ioobj->group() );
    if ( !obj )
    {
	errmsg_ = uiString( BufferString(fnhdr,"'",ioobj->name())
		.add("' is not an earth-model object (").add(ioobj->group())
		.add(")") );
	ErrMsg( errmsg_.getFullString() );
	return nullptr;
    }
    // Without this reference the loader's own could be the only one, and the object would be
    // deleted along with the executor.
    obj->ref();
    obj->setMultiID( key );
    PtrMan<Executor> exec = obj->loader();
    const bool ok = TaskRunner::execute( trunner, *exec );
    if ( !ok )
    {
	// The message has to be copied before exec is cleared.
	errmsg_ = exec->uiMessage();
	if ( errmsg_.isEmpty() )
	    errmsg_ = uiString( BufferString(fnhdr,"loading '",ioobj->name(),
				"' was stopped") );
	ErrMsg( errmsg_.getFullString() );
	exec = nullptr;
	obj->unRef();
	return nullptr;
    }
    // The executor can hold a reference to the object, as the 3D horizon loader does, so it must
    // go first. Released after unRefNoDelete(), that reference would be the last one and would
    // delete the object about to be returned.
    exec = nullptr;
    obj->unRefNoDelete();
    addRemove.trigger( obj->id() );
    return obj;
}

int EMManager::nrLoadedObjects() const
{
    Threads::Locker lck( lock_ );
    return objects_.size();
}

ObjectID EMManager::objectID( int idx ) const
{
    Threads::Locker lck( lock_ );
    return objects_.validIdx(idx) ? objects_[idx]->id() : ObjectID::udf();
}

ObjectID EMManager::getObjectID( const MultiID& key ) const
{
    Threads::Locker lck( lock_ );
    ObjectID res;
    for ( const EMObject* obj : objects_ )
    {
	if ( obj->multiID() != key || obj->survgen_ != survgen_ ) continue;
	if ( obj->isFullyLoaded() ) return obj->id();
	// Remembers the first partly loaded match, in case no fully loaded one follows.
	if ( res.isUdf() ) res = obj->id();
    }
    return res;
}

MultiID EMManager::getMultiID( const ObjectID& id ) const
{
    const EMObject* obj = getObject( id );
    return obj ? obj->multiID() : MultiID::udf();
}

EMObject* EMManager::getObject( const ObjectID& id )
{
    Threads::Locker lck( lock_ );
    for ( EMObject* obj : objects_ )
	if ( obj->id() == id ) return obj;
    return nullptr;
}

const EMObject* EMManager::getObject( const ObjectID& id ) const
{ return const_cast<EMManager*>(this)->getObject( id ); }

bool EMManager::getSurfaceData( const MultiID& key, SurfaceIOData& sd,
				uiString& err ) const
{
    // Reads the header from the data store at each call, so unsaved changes to a loaded object do
    // not show.
    IOObjInfo info( key );
    return info.getSurfaceData( sd, err );
}

} // namespace EM
