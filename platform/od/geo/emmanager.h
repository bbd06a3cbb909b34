#pragma once
// The one earth-model object manager of the process.

#include "emobject.h"
#include "threadlock.h"
#include "typeset.h"

class TaskRunner;
class ZAxisTransform;

namespace EM
{
class SurfaceIOData;

class mExpGeo EMManager : public CallBacker
{ mODTextTranslationClass(EMManager)
public:
			EMManager();
			~EMManager();

    // The loaded object of that key when it is fully loaded, else the object
    // read from the data store, or null (the reason goes to the error log).
    // No reference is taken for the caller: ref it at once and release it
    // once; the last release deletes the object.
    EMObject*		loadIfNotFullyLoaded(const MultiID&,
					     TaskRunner* =nullptr,
					     ZAxisTransform* =nullptr);
    // A new, empty object of the type (type text or translator group
    // name), without a reference; null for an unknown type.
    EMObject*		createTempObject(const char* type);

    int			nrLoadedObjects() const;
    ObjectID		objectID(int idx) const;
    // The object of that key (preferring a fully loaded one), or undefined.
    ObjectID		getObjectID(const MultiID&) const;
    MultiID		getMultiID(const ObjectID&) const;
    EMObject*		getObject(const ObjectID&);
    const EMObject*	getObject(const ObjectID&) const;

    // The stored header of the object of that key.
    bool		getSurfaceData(const MultiID&,SurfaceIOData&,
				       uiString& err) const;

    // The error of the last failed load.
    const uiString&	errMsg() const		{ return errmsg_; }

    CNotifier<EMManager,ObjectID> addRemove;

protected:
    mutable Threads::Lock lock_;
    ObjectSet<EMObject>	objects_;
    int			nextid_ = 1;
    // Objects of an earlier survey are never handed out by key.
    int			survgen_ = 0;
    void		surveyChangedCB(CallBacker*);
    uiString		errmsg_;

    friend class	EMObject;
    void		addObject(EMObject*);
    void		removeObject(EMObject*);
};

mGlobal(Geo) EMManager& EMM();

} // namespace EM
