#pragma once
// The window that creates a flat 3D horizon, at one constant Z, over the
// area of chosen 2D lines and, when asked, the 3D survey area.

#include "uiorvtoolsmod.h"
#include "uimainwin.h"
#include "coord.h"
#include "posinfo.h"
#include "trckeysampling.h"

class uiCheckBox;
class uiGenInput;
class uiSurfaceWrite;
namespace OrvLib { class ui3DRangeGrp; class uiSeis2DLineSelGrp; }

class mExpuiOrvTools uidehMainWin : public uiDialog
{ mODTextTranslationClass(uidehMainWin)
public:
			uidehMainWin(uiParent*);
			~uidehMainWin();

    /* The area the chosen lines give: the group's sampling with its ranges
       over the lines' end points (steps kept), or the default sampling
       when no end point is there; not yet snapped or widened. */
    static TrcKeySampling linesArea(const TypeSet<Pos::GeomID>&,
				    const TrcKeySampling& current);
    // The first and last position of each line that has one.
    static void		getLineEnds(const TypeSet<Pos::GeomID>&,
				    TypeSet<Coord>&);

    // Each null when the survey does not offer it.
    OrvLib::uiSeis2DLineSelGrp* lineSel()	{ return linesel_; }
    uiCheckBox*		include3DBox()		{ return inc3dfld_; }
    uiGenInput*		zFld()			{ return zfld_; }
    OrvLib::ui3DRangeGrp* areaGrp()		{ return rangegrp_; }
    uiSurfaceWrite*	outputFld()		{ return outfld_; }

protected:
    uiGenInput*		zfld_;
    OrvLib::uiSeis2DLineSelGrp* linesel_ = nullptr;
    uiCheckBox*		inc3dfld_ = nullptr;
    OrvLib::ui3DRangeGrp* rangegrp_;
    uiSurfaceWrite*	outfld_;

    bool		acceptOK(CallBacker*) override;
    void		include3DCB(CallBacker*);
    void		lineSelChgCB(CallBacker*);
};
