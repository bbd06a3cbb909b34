#pragma once
// The dialog that traces where chosen 3D faults cut a 3D horizon: one open
// polyline per fault, through the intersections of its stick segments with
// the horizon's triangulated grid.

#include "uiorvtoolsmod.h"
#include "uimainwin.h"
#include "emhorizon3d.h"
#include "pickset.h"

class uiColorInput;
class uiFaultParSel;
class uiGenInput;
class uiIOObjSel;

class mExpuiOrvTools uiFaultPoly : public uiDialog
{ mODTextTranslationClass(uiFaultPoly)
public:
			uiFaultPoly(uiParent*);
			~uiFaultPoly();

    int			nrFaults() const;
    // After acceptOK: the polyline of the chosen fault of that index (it
    // may hold no location), or null after the reason was shown.
    RefMan<Pick::Set>	getPolyForFault(int) const;

    uiIOObjSel*		horizonFld()		{ return horfld_; }
    uiFaultParSel*	faultFld()		{ return faultfld_; }
    uiGenInput*		prefixFld()		{ return prefixfld_; }
    uiColorInput*	colorFld()		{ return colfld_; }

protected:
    uiGenInput*		prefixfld_;
    uiColorInput*	colfld_;
    uiIOObjSel*		horfld_;
    uiFaultParSel*	faultfld_;
    BufferString	prefix_;
    RefMan<EM::Horizon3D> hor_;

    bool		acceptOK(CallBacker*) override;
};
