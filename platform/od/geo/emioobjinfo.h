#pragma once
// What the data store holds for an earth-model entry, read from the stored
// header only.

#include "emsurfaceiodata.h"
#include "ioobj.h"
#include "uistring.h"

namespace EM
{

class mExpGeo IOObjInfo
{ mODTextTranslationClass(IOObjInfo)
public:
    enum ObjectType	{ Unknown, Horizon3D, Horizon2D, FaultStickSet, Fault };

			IOObjInfo(const MultiID&);
			IOObjInfo(const IOObj*);
			IOObjInfo(const IOObjInfo&);
			~IOObjInfo();
    IOObjInfo&		operator=(const IOObjInfo&) = delete;

    // The entry exists and its stored object can be read.
    bool		isOK() const;
    const IOObj*	ioObj() const		{ return ioobj_; }
    BufferString	name() const;
    ObjectType		type() const		{ return type_; }
    bool		is2D() const		{ return type_ == Horizon2D; }

    bool		getSurfaceData(SurfaceIOData&,uiString& err) const;
    bool		getLineNames(BufferStringSet&) const;
    bool		getGeomIDs(TypeSet<Pos::GeomID>&) const;
    bool		getTrcRanges(TypeSet<StepInterval<int> >&) const;
    bool		getAttribNames(BufferStringSet&) const;
    // Stored inline/crossline ranges of a 3D horizon; undefined otherwise.
    StepInterval<int>	getInlRange() const;
    StepInterval<int>	getCrlRange() const;
    const uiString&	errMsg() const		{ return errmsg_; }

protected:
    IOObj*		ioobj_ = nullptr;
    ObjectType		type_ = Unknown;
    bool		ok_ = false;
    SurfaceIOData	sd_;
    uiString		errmsg_;

    void		init();
};

} // namespace EM
