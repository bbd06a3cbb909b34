#pragma once
// The "Gridding Parameters" tab: the grid's extent (scope), its area and
// steps, the method with its parameters, the cropping polygon and the fault
// polygons; it writes and restores the "GridDef" block of the run.

#include "uisurfacemeshmod.h"
#include "uigroup.h"

class IOPar;
class ui2D3DInterpol;
class uiGenInput;
class uiSurfaceRead;
namespace OrvLib { class ui3DRangeGrp; class uiPolygonParSel; }

class mExpuiSurfaceMesh uiGridGrp : public uiDlgGroup
{ mODTextTranslationClass(uiGridGrp)
public:
			uiGridGrp(uiParent*);
			~uiGridGrp();

    //! False (after telling the user) when the area or a method value is
    //! not valid; then no "GridDef" key reaches the list
    bool		fillPar(IOPar&) const;
    //! Restores the "GridDef" block of the list; a block of another
    //! version is ignored
    void		usePar(const IOPar&);
    void		refresh();

    int			scopeType() const;
    int			methodIndex() const;

    // The fields, for the window's tests and screenshots
    uiGenInput*		scopeFld()		{ return scopefld_; }
    uiSurfaceRead*	scopeHorFld()		{ return scopehorfld_; }
    OrvLib::uiPolygonParSel* cropPolyFld()	{ return croppolyfld_; }
    OrvLib::ui3DRangeGrp* rangeGrp()		{ return rangegrp_; }
    uiGenInput*		methodFld()		{ return methodfld_; }
    OrvLib::uiPolygonParSel* faultPolyFld()	{ return faultpolyfld_; }
    ui2D3DInterpol*	methodGrp( int idx )
			{ return methodgrps_.validIdx(idx) ? methodgrps_[idx]
							   : nullptr; }

    static int		defaultStepFactor()	{ return 5; }

protected:
    uiGenInput*		scopefld_;
    uiSurfaceRead*	scopehorfld_;
    OrvLib::uiPolygonParSel* croppolyfld_;
    OrvLib::ui3DRangeGrp* rangegrp_;
    uiGenInput*		methodfld_;
    OrvLib::uiPolygonParSel* faultpolyfld_;
    ObjectSet<ui2D3DInterpol> methodgrps_;

    bool		checkArea() const;
    void		methodChgCB(CallBacker*);
    void		scopeChgCB(CallBacker*);
    void		scopeHorSelCB(CallBacker*);
};
