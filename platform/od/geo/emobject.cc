/*
 * Ties an earth-model object to the object manager for its lifetime and moves its content between
 * memory and the data-store entry of its key. Loading and storing both check the entry first, then
 * pass a header and a binary payload between ObjFile and the virtual useStored() or fillStored()
 * of the object's kind. The key has to be set before either. The executors wrap these two calls as
 * a single step.
 */
#include "emobject.h"
#include "emmanager.h"
#include "emobjfile.h"
#include "ioman.h"
#include "ptrman.h"

namespace EM
{

// Runs before the constructor of the derived kind, so addObject() gets an object whose type and
// content cannot be asked for yet; in the destructor they are already gone.
EMObject::EMObject()
{
    EMM().addObject( this );
}

EMObject::~EMObject()
{
    EMM().removeObject( this );
}

BufferString EMObject::name() const
{
    if ( !name_.isEmpty() ) return name_;
    PtrMan<IOObj> ioobj = IOM().get( storageid_ );
    return ioobj ? ioobj->name() : BufferString();
}

// An entry of another kind is refused here, before its file is opened: the entry's group must
// equal getTypeStr().
static bool getEntry( const EMObject& obj, PtrMan<IOObj>& ioobj,
		      const char* fn, uiString& err )
{
    ioobj = IOM().get( obj.multiID() );
    if ( !ioobj )
    {
	err = uiString( BufferString("EMObject::",fn," - no data store entry"
		" for ").add(obj.getUserTypeStr().getFullString())
		.add(" '").add(obj.name()).add("' (key ")
		.add(obj.multiID().toString()).add(")") );
	return false;
    }
    if ( ioobj->group() != obj.getTypeStr() )
    {
	err = uiString( BufferString("EMObject::",fn," - the entry '")
		.add(ioobj->name()).add("' (").add(ioobj->mainFileName())
		.add(") holds '").add(ioobj->group()).add("', not '")
		.add(obj.getTypeStr()).add("'") );
	return false;
    }
    return true;
}

bool EMObject::loadFromStore( uiString& err )
{
    PtrMan<IOObj> ioobj;
    if ( !getEntry(*this,ioobj,"loadFromStore",err) )
	return false;
    const BufferString fnm = ioobj->mainFileName();
    const BufferString what = BufferString( "EMObject::loadFromStore - cannot"
	" read ", getUserTypeStr().getFullString(), " '" )
	.add( ioobj->name() ).add( "' from '" ).add( fnm ).add( "': " );
    IOPar hdr;
    std::string payload;
    BufferString rderr;
    if ( !ObjFile::read(fnm.buf(),fileType(),hdr,&payload,rderr) )
	{ err = uiString( BufferString(what,rderr) ); return false; }
    uiString useerr;
    if ( !useStored(hdr,payload,useerr) )
    {
	err = uiString( BufferString(what,useerr.getFullString()) );
	return false;
    }
    // Reached only after useStored() accepted the data. The entry's name replaces a name set
    // before.
    name_ = ioobj->name();
    fullyloaded_ = true;
    changed_ = false;
    return true;
}

bool EMObject::storeToEntry( uiString& err ) const
{
    PtrMan<IOObj> ioobj;
    if ( !getEntry(*this,ioobj,"storeToEntry",err) )
	return false;
    const BufferString fnm = ioobj->mainFileName();
    const BufferString what = BufferString( "EMObject::storeToEntry - cannot"
	" write ", getUserTypeStr().getFullString(), " '" )
	.add( ioobj->name() ).add( "' to '" ).add( fnm ).add( "': " );
    IOPar hdr;
    std::string payload;
    uiString fillerr;
    if ( !fillStored(hdr,payload,fillerr) )
    {
	err = uiString( BufferString(what,fillerr.getFullString()) );
	return false;
    }
    BufferString wrerr;
    if ( !ObjFile::write(fnm.buf(),fileType(),hdr,payload,wrerr) )
	{ err = uiString( BufferString(what,wrerr) ); return false; }
    // Comes after the write has succeeded, so a failed write does not mark the entry complete
    // here.
    IOM().setDataComplete( ioobj->key() );
    return true;
}


namespace
{
class ObjectExecutor : public Executor
{
public:
		ObjectExecutor( EMObject& obj, bool save )
		    : Executor(save ? "Saving" : "Loading")
		    , obj_(&obj), save_(save)	{}
    int		nextStep() override
		{
		    // A failed step leaves done_ false, so another call retries the whole load or save;
		    // after success it does nothing.
		    if ( done_ ) return Finished();
		    const bool ok = save_ ? obj_->storeToEntry( msg_ )
					  : obj_->loadFromStore( msg_ );
		    if ( !ok ) return ErrorOccurred();
		    // storeToEntry() is const and leaves the changed flag alone, so a direct call does not
		    // clear it; loadFromStore() clears it itself.
		    if ( save_ )
			const_cast<EMObject*>(obj_.ptr())->setChanged( false );
		    done_ = true;
		    msg_ = uiString( save_ ? "Saved" : "Loaded" );
		    return Finished();
		}
    uiString	uiMessage() const override	{ return msg_; }
    od_int64	nrDone() const override		{ return done_ ? 1 : 0; }
    od_int64	totalNr() const override	{ return 1; }

protected:
    RefMan<EMObject> obj_;
    bool	save_;
    bool	done_ = false;
    uiString	msg_;
};
}

Executor* EMObject::saver()
{ return new ObjectExecutor( *this, true ); }

Executor* EMObject::loader()
{ return new ObjectExecutor( *this, false ); }

} // namespace EM
