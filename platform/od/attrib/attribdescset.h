#pragma once
// A set of attribute descriptions with ids, for 3D or 2D data, and its stored
// form: an IOPar with per description id i the keys "i.Definition" (the
// attribute name and key=value pairs), "i.UserRef", "i.Hidden",
// "i.Input.k" (the input's id) and "i.Output"; plus "Type" ("2D" or "3D").

#include "attribdesc.h"
#include "iopar.h"

class IOObj;

namespace Attrib
{

class mExpAttrib DescSet
{
public:
			DescSet(bool is2d=false);
    // Copies every description; inputs are linked to the copies.
			DescSet(const DescSet&);
			~DescSet();
    DescSet&		operator=(const DescSet&);

    bool		is2D() const		{ return is2d_; }
    void		setIs2D( bool yn )	{ is2d_ = yn; }
    int			size() const		{ return descs_.size(); }
    bool		isEmpty() const		{ return descs_.isEmpty(); }

    // Takes a reference; an undefined id gives the next free one. Null or
    // an id in use gives an undefined id.
    DescID		addDesc(Desc*,DescID id=DescID());
    Desc*		getDesc(const DescID&);
    const Desc*		getDesc(const DescID&) const;
    Desc*		desc( int idx )		{ return descs_[idx]; }
    const Desc*		desc( int idx ) const	{ return descs_[idx]; }
    DescID		getID( int idx ) const	{ return ids_[idx]; }
    DescID		getID(const Desc&) const;
    // The first description with this user reference.
    DescID		getID(const char* userref) const;
    bool		removeDesc(const DescID&);
    void		removeAll();

    // A new description of a registered attribute (PF()), added to the set.
    DescID		createDesc(const char* attribname,
				   const char* userref=nullptr);
    // The stored-data description of a data set and component; an equal one
    // already in the set is re-used.
    DescID		getStoredID(const char* storedid,int compnr=0,
				    const char* userref=nullptr);

    void		fillPar(IOPar&) const;
    // Replaces the contents; descriptions of attributes not registered in
    // PF() and dangling inputs fail with a message.
    bool		usePar(const IOPar&,uiString& errmsg);
    // Atomic write of the IOPar file.
    bool		store(const char* fnm,uiString& errmsg) const;
    bool		load(const char* fnm,uiString& errmsg);
    // Through the data store entry's file.
    bool		store(const IOObj&,uiString& errmsg) const;
    bool		load(const IOObj&,uiString& errmsg);
    static const char*	sFileType()		{ return "Attribute Set"; }

protected:
    bool		is2d_;
    ObjectSet<Desc>	descs_;
    TypeSet<DescID>	ids_;
};

} // namespace Attrib
