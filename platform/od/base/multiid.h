#pragma once
// Data-store key of an object: group (object kind) and object number.
// Text form "group.object"; undefined when either part is.

#include "bufstring.h"
#include "undefval.h"

class mExpBasic MultiID
{
public:
			MultiID()	: grpid_(mUdf(int)), objid_(mUdf(int)) {}
			MultiID( int g, int o ) : grpid_(g), objid_(o)	{}
    static MultiID	udf()				{ return MultiID(); }
    bool		isUdf() const
			{ return mIsUdf(grpid_) || mIsUdf(objid_); }
    void		setUdf()	{ *this = MultiID(); }
    int			groupID() const		{ return grpid_; }
    int			objectID() const	{ return objid_; }
    void		setGroupID( int g )	{ grpid_ = g; }
    void		setObjectID( int o )	{ objid_ = o; }

    bool		operator==( const MultiID& o ) const
			{ return grpid_==o.grpid_ && objid_==o.objid_; }
    bool		operator!=( const MultiID& o ) const
			{ return !(*this == o); }
    bool		operator<( const MultiID& o ) const
			{ return grpid_<o.grpid_
			      || (grpid_==o.grpid_ && objid_<o.objid_); }

    BufferString	toString() const;
    // False (and untouched) for anything but "<int>.<int>".
    bool		fromString(const char*);
    static MultiID	getFrom( const char* s )
			{ MultiID m; m.fromString( s ); return m; }

protected:
    int			grpid_;
    int			objid_;
};
