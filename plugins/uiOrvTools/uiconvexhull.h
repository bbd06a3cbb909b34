#pragma once
// The dialog that makes a closed polygon, at one constant Z, around chosen
// navigation data (2D line ends, 3D area corners) or horizon data (the
// first and last defined nodes along each inline or line): their convex
// hull.

#include "uiorvtoolsmod.h"
#include "uimainwin.h"
#include "pickset.h"
#include "polygon.h"

class uiCheckBox;
class uiColorInput;
class uiGenInput;
namespace OrvLib { class ui2D3DDataSelGrp; class uiHorInputGrp; }

class mExpuiOrvTools uiConvexHull : public uiDialog
{ mODTextTranslationClass(uiConvexHull)
public:
			uiConvexHull(uiParent*);
			~uiConvexHull();

    // The hull as a new closed polygon named as asked, after acceptOK.
    RefMan<Pick::Set>	getPolygon() const;

    // Collect the points into the polygon, replacing what it held.
    void		fillPolyFromNav();
    // False (with the reason shown) when a horizon cannot be read.
    bool		fillPolyFromHorizon();
    const ODPolygon<double>& polygon() const	{ return poly_; }

    OrvLib::ui2D3DDataSelGrp* navGrp()		{ return navgrp_; }
    // Null when the data store holds no usable horizon.
    OrvLib::uiHorInputGrp* horGrp()		{ return horgrp_; }
    uiGenInput*		nameFld()		{ return namefld_; }
    uiGenInput*		zFld()			{ return zfld_; }
    uiColorInput*	colorFld()		{ return colfld_; }
    uiCheckBox*		useNavBox()		{ return usenavfld_; }
    uiCheckBox*		useHorBox()		{ return usehorfld_; }

protected:
    OrvLib::ui2D3DDataSelGrp* navgrp_;
    OrvLib::uiHorInputGrp* horgrp_ = nullptr;
    uiGenInput*		namefld_;
    uiGenInput*		zfld_;
    uiColorInput*	colfld_;
    uiCheckBox*		usenavfld_;
    uiCheckBox*		usehorfld_ = nullptr;
    BufferString	name_;
    ODPolygon<double>	poly_;
    float		z_ = mUdf(float);

    bool		acceptOK(CallBacker*) override;
    void		initDlg(CallBacker*);
    void		useNavCB(CallBacker*);
    void		useHorCB(CallBacker*);
    void		updateSensitivity();
    void		addPoint(const Coord&);
};
