/*
 * Separates the stick geometry, a plain container with index checks, from the EM objects that own
 * one and can store it. FaultBase holds the geometry and does the storing for both concrete
 * classes, which add only their type names and file type.
 */
#pragma once
// Faults and fault stick sets: sticks of knots (X, Y, Z in survey units).

#include "emobject.h"
#include "coord.h"
#include "typeset.h"
#include <vector>

namespace Geometry
{

class mExpGeo FaultStickSet
{
public:
    int			nrSticks() const	{ return int(sticks_.size()); }
    // Null for an index out of range.
    const TypeSet<Coord3>* getStick(int) const;
    int			nrKnots(int stick) const;
    Coord3		getKnot(int stick,int knot) const;
    // The new stick's index.
    int			addStick(const TypeSet<Coord3>&);
    bool		insertKnot(int stick,int knotidx,const Coord3&);
    bool		removeStick(int);
    void		setEmpty()		{ sticks_.clear(); }
    // A stick without knots still counts, so a set holding only such sticks is not empty.
    bool		isEmpty() const		{ return sticks_.empty(); }

protected:
    // A stick's index is its place in this vector; knots keep the order in which they were given
    // or inserted.
    std::vector<TypeSet<Coord3> > sticks_;
};

} // namespace Geometry


namespace EM
{

class mExpGeo FaultBase : public EMObject
{
public:
    // Edits through this reference act directly on the object's own sticks.
    Geometry::FaultStickSet&	geometry()		{ return sticks_; }
    const Geometry::FaultStickSet& geometry() const	{ return sticks_; }
    bool		isEmpty() const override	{ return sticks_.isEmpty(); }

    bool		fillStored(IOPar&,std::string&,uiString&) const override;
    bool		useStored(const IOPar&,const std::string&,
				  uiString&) override;
protected:
    // The namespace is needed: inside EM, the plain name FaultStickSet means the EM object below.
    Geometry::FaultStickSet sticks_;
};


class mExpGeo Fault3D : public FaultBase
{ mODTextTranslationClass(Fault3D)
public:
			Fault3D()		{}
    static const char*	typeStr();
    static uiString	userTypeStr()	{ return tr("Fault"); }
    const char*		getTypeStr() const override	{ return typeStr(); }
    uiString		getUserTypeStr() const override
						{ return userTypeStr(); }
    const char*		fileType() const override	{ return "Fault"; }
protected:
			// Being protected, it keeps outside code from deleting the object directly or putting
			// it on the stack.
			~Fault3D()		{}
};


class mExpGeo FaultStickSet : public FaultBase
{ mODTextTranslationClass(FaultStickSet)
public:
			FaultStickSet()		{}
    static const char*	typeStr();
    static uiString	userTypeStr()	{ return tr("Fault Stick Set"); }
    const char*		getTypeStr() const override	{ return typeStr(); }
    uiString		getUserTypeStr() const override
						{ return userTypeStr(); }
    const char*		fileType() const override
					{ return "Fault Stick Set"; }
protected:
			~FaultStickSet()	{}
};

} // namespace EM
