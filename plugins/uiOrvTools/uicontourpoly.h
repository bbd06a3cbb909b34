#pragma once
// The dialog that names a new open polyline at one constant Z and gives it
// its colour. The polyline starts empty: its locations are picked in the
// scene afterwards, each taking that Z.

#include "uiorvtoolsmod.h"
#include "uimainwin.h"
#include "pickset.h"

class uiColorInput;
class uiGenInput;

class mExpuiOrvTools uiContourPoly : public uiDialog
{ mODTextTranslationClass(uiContourPoly)
public:
			uiContourPoly(uiParent*);
			~uiContourPoly();

    // After acceptOK: a new, empty open polyline with the name and colour.
    RefMan<Pick::Set>	getPolygon() const;
    // The Z its locations take, in survey units (after acceptOK).
    float		getZ() const		{ return z_; }

    uiGenInput*		nameFld()		{ return namefld_; }
    uiGenInput*		zFld()			{ return zfld_; }
    uiColorInput*	colorFld()		{ return colfld_; }

protected:
    uiGenInput*		namefld_;
    uiGenInput*		zfld_;
    uiColorInput*	colfld_;
    BufferString	name_;
    float		z_ = mUdf(float);

    bool		acceptOK(CallBacker*) override;
};
