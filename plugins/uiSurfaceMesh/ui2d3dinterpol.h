#pragma once
// The parameter groups of the gridding methods, one per method; the grid
// group shows the chosen method's group only.

#include "uisurfacemeshmod.h"
#include "uigroup.h"

class IOPar;
class uiGenInput;

class mExpuiSurfaceMesh ui2D3DInterpol : public uiGroup
{ mODTextTranslationClass(ui2D3DInterpol)
public:
			ui2D3DInterpol(uiParent*);
			~ui2D3DInterpol();

    //! Writes the method's keys; false (after telling the user) when a
    //! value is not valid
    virtual bool	fillPar(IOPar&) const		{ return true; }
    virtual void	usePar(const IOPar&)		{}

    //! Null (and a log line) for a name outside orvGridder2D::MethodNames
    static ui2D3DInterpol* create(const char* methodname,uiParent*);

    static float	defaultSearchRadius()		{ return 8000.f; }

protected:
    //! A defined radius above 0, else the message
    static bool		checkRadius(float);
    static bool		checkMaxPoints(int);
};


//! Local thin-plate spline: search radius and points per sector
class mExpuiSurfaceMesh uiLTPS : public ui2D3DInterpol
{ mODTextTranslationClass(uiLTPS)
public:
			uiLTPS(uiParent*);

    bool		fillPar(IOPar&) const override;
    //! A list without a radius restores 12000, not the initial 8000
    void		usePar(const IOPar&) override;

    uiGenInput*		radiusFld()			{ return radiusfld_; }
    uiGenInput*		maxPointsFld()			{ return maxptsfld_; }

    static float	restoredSearchRadius()		{ return 12000.f; }
    static int		defaultMaxPoints()		{ return 4; }

protected:
    uiGenInput*		radiusfld_;
    uiGenInput*		maxptsfld_;
};


//! Multilevel B-splines: nothing to set
class mExpuiSurfaceMesh uiMBA : public ui2D3DInterpol
{ mODTextTranslationClass(uiMBA)
public:
			uiMBA( uiParent* p ) : ui2D3DInterpol(p)	{}
};


//! Inverse distance: a radius and a maximum, each with a box; a box that
//! is off writes no key
class mExpuiSurfaceMesh uiIDW : public ui2D3DInterpol
{ mODTextTranslationClass(uiIDW)
public:
			uiIDW(uiParent*);

    bool		fillPar(IOPar&) const override;
    void		usePar(const IOPar&) override;

    uiGenInput*		radiusFld()			{ return radiusfld_; }
    uiGenInput*		maxPointsFld()			{ return maxptsfld_; }

    static int		defaultMaxPoints()		{ return 50; }

protected:
    uiGenInput*		radiusfld_;
    uiGenInput*		maxptsfld_;
};


//! Nearest neighbour: nothing to set
class mExpuiSurfaceMesh uiNearestNeighbour : public ui2D3DInterpol
{ mODTextTranslationClass(uiNearestNeighbour)
public:
			uiNearestNeighbour( uiParent* p )
			    : ui2D3DInterpol(p)			{}
};
