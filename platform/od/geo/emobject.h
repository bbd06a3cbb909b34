#pragma once
// Earth-model objects: horizons, faults and fault stick sets, kept by the
// object manager (EM::EMM()) and stored in the entry of their key.

#include "callback.h"
#include "color.h"
#include "geommod.h"
#include "multiid.h"
#include "refcount.h"
#include "task.h"
#include "uistring.h"
#include <string>

class IOObj;
class IOPar;

namespace EM
{
class EMManager;
class SurfaceIODataSelection;

class ObjectID
{
public:
			ObjectID() : id_(mUdf(int))	{}
    explicit		ObjectID( int id ) : id_(id)	{}
    static ObjectID	udf()		{ return ObjectID(); }
    int			asInt() const	{ return id_; }
    bool		isUdf() const	{ return mIsUdf(id_); }
    bool		isValid() const	{ return !isUdf(); }
    bool		operator==( const ObjectID& o ) const { return id_==o.id_; }
    bool		operator!=( const ObjectID& o ) const { return id_!=o.id_; }
protected:
    int			id_;
};


class mExpGeo EMObject : public RefCount::Referenced, public CallBacker
{
public:
    const ObjectID&	id() const		{ return id_; }
    const MultiID&	multiID() const		{ return storageid_; }
    void		setMultiID( const MultiID& k )	{ storageid_ = k; }
    // The object's own name, else that of its data-store entry.
    BufferString	name() const;
    void		setName( const char* nm )	{ name_ = nm; }

    const OD::Color&	preferredColor() const	{ return color_; }
    void		setPreferredColor( const OD::Color& c ) { color_ = c; }

    // The type text is the translator group name of the kind.
    virtual const char*	getTypeStr() const	= 0;
    const char*		typeStr() const		{ return getTypeStr(); }
    virtual uiString	getUserTypeStr() const	= 0;
    virtual bool	isEmpty() const		= 0;

    bool		isFullyLoaded() const	{ return fullyloaded_; }
    void		setFullyLoaded( bool yn )	{ fullyloaded_ = yn; }
    bool		isChanged() const	{ return changed_; }
    void		setChanged( bool yn=true )	{ changed_ = yn; }

    // Writes the object into the entry of multiID(); the caller owns the
    // executor, which holds a reference to the object while it lives.
    virtual Executor*	saver();
    // Reads the whole object from the entry of multiID().
    virtual Executor*	loader();
    const uiString&	errMsg() const		{ return errmsg_; }

    // The serialised object: header keys and binary payload.
    virtual bool	fillStored(IOPar& hdr,std::string& payload,
				   uiString& err) const		= 0;
    virtual bool	useStored(const IOPar& hdr,const std::string& payload,
				  uiString& err)		= 0;
    virtual const char*	fileType() const		= 0;
    // Stored objects with a payload are checked against it.
    virtual bool	hasPayload() const		{ return false; }

    // Reads from the entry: false with a message naming object and file.
    bool		loadFromStore(uiString& err);
    bool		storeToEntry(uiString& err) const;

protected:
			EMObject();
			~EMObject();

    ObjectID		id_;
    MultiID		storageid_;
    BufferString	name_;
    OD::Color		color_ = OD::Color(0,0,255);
    bool		fullyloaded_ = false;
    bool		changed_ = false;
    uiString		errmsg_;
    int			survgen_ = 0;

    friend class	EMManager;
};

} // namespace EM
