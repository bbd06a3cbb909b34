#pragma once
// The "Input Data" tab: a stored 2D horizon with the lines to use, a stored
// 3D horizon with the area to use, each behind its own check box, and
// contour polylines whose points carry Z; it writes and restores the
// "Input" block of the run.

#include "uisurfacemeshmod.h"
#include "uigroup.h"

class IOPar;
class uiIOObjSel;
class uiPosSubSel;
namespace OrvLib { class uiPolygonParSel; class uiSeis2DLineSelGrp; }

class mExpuiSurfaceMesh uiInputGrp : public uiDlgGroup
{ mODTextTranslationClass(uiHorizonGrp)
public:
			uiInputGrp(uiParent*,bool has2dhors,bool has3dhors);
			~uiInputGrp();

    bool		fillPar(IOPar&) const;
    //! Restores the "Input" block of the list; a block of another version
    //! is ignored
    void		usePar(const IOPar&);
    void		refresh();

    uiIOObjSel*		hor2DFld()		{ return hor2dfld_; }
    OrvLib::uiSeis2DLineSelGrp* lineSel()	{ return linesel_; }
    uiIOObjSel*		hor3DFld()		{ return hor3dfld_; }
    uiPosSubSel*	subSel()		{ return subsel_; }
    OrvLib::uiPolygonParSel* contourFld()	{ return contourfld_; }

protected:
    uiIOObjSel*		hor2dfld_;
    OrvLib::uiSeis2DLineSelGrp* linesel_;
    uiIOObjSel*		hor3dfld_;
    uiPosSubSel*	subsel_;
    OrvLib::uiPolygonParSel* contourfld_;

    void		hor2DselCB(CallBacker*);
    void		hor3DselCB(CallBacker*);
    void		availabilityCB(CallBacker*);
};
