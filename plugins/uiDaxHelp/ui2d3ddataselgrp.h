#pragma once
// Input of navigation-based tools: a choice of 2D lines holding seismic data
// and an optional 3D survey area.

#include "uidaxhelpmod.h"
#include "uigroup.h"
#include "posinfo.h"
#include "trckeysampling.h"

class uiCheckBox;
class uiPosSubSel;

namespace OrvLib
{
class uiSeis2DLineSelGrp;

class mExpuiDaxHelp ui2D3DDataSelGrp : public uiDlgGroup
{ mODTextTranslationClass(ui2D3DDataSelGrp)
public:
			ui2D3DDataSelGrp(uiParent*);
			~ui2D3DDataSelGrp();

    void		get2DGeomIDs(TypeSet<Pos::GeomID>&) const;
    // Empty ("nothing") unless a 3D area is included.
    void		get3Dsel(TrcKeyZSampling&) const;
    int			num2DLinesChosen() const;

    // Each null when the survey does not offer it.
    uiSeis2DLineSelGrp*	lineSel()		{ return linesel_; }
    uiCheckBox*		include3DBox()		{ return inc3dfld_; }
    uiPosSubSel*	subSel()		{ return subsel_; }

protected:
    uiSeis2DLineSelGrp*	linesel_ = nullptr;
    uiCheckBox*		inc3dfld_ = nullptr;
    uiPosSubSel*	subsel_ = nullptr;

    void		include3DCB(CallBacker*);
    void		initGrp(CallBacker*);
};

} // namespace OrvLib
