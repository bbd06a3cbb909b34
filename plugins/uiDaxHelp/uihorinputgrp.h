#pragma once
// Input of horizon-based tools: a 2D horizon with a choice of its lines and
// a 3D horizon with an area subselection, either part optional.

#include "uidaxhelpmod.h"
#include "uigroup.h"
#include "multiid.h"
#include "posinfo.h"
#include "ranges.h"
#include "trckeysampling.h"

class IOObj;
class uiCheckBox;
class uiIOObjSel;
class uiPosSubSel;

namespace OrvLib
{
class uiSeis2DLineSelGrp;

class mExpuiDaxHelp uiHorInputGrp : public uiDlgGroup
{ mODTextTranslationClass(uiHorInputGrp)
public:
    // "Include 3D horizon": made only with both parts; read directly.
    uiCheckBox*		inc3dhorfld_ = nullptr;

			uiHorInputGrp(uiParent*,bool with2d,bool with3d,
				      bool showsubsel);
			~uiHorInputGrp();

    // Undefined unless the part counts: the 2D horizon with at least one
    // line chosen; the 3D horizon without a 2D part or with the include
    // box checked.
    void		getHorIds(MultiID& hor2d,MultiID& hor3d) const;
    void		getGeoMids(TypeSet<Pos::GeomID>&) const;
    // Empty ("nothing") without an area subselection.
    void		get3Dsel(TrcKeyZSampling&) const;
    int			num2DLinesChosen() const;

    bool		fillPar(IOPar&) const;
    // Also selects the stored 2D horizon, so that its lines are the ones
    // chosen from.
    bool		usePar(const IOPar&);
    // Inline and crossline bounds of the chosen input; false (with the
    // reason in the error log) when a horizon cannot be read.
    bool		getInputRange(Interval<int>& inl,Interval<int>& crl);

    static const char*	sKey2DHorizonID()	{ return "2DHorizonID"; }
    static const char*	sKey2DLineIDNr()	{ return "2DLineIDNr"; }
    static const char*	sKey2DLineID()		{ return "2DLineID"; }
    static const char*	sKey3DHorizonID()	{ return "3DHorizonID"; }

    uiCheckBox*		include3DBox()		{ return inc3dhorfld_; }
    uiIOObjSel*		hor2DFld()		{ return hor2dfld_; }
    uiSeis2DLineSelGrp*	lineSel()		{ return linesel_; }
    uiIOObjSel*		hor3DFld()		{ return hor3dfld_; }
    uiPosSubSel*	subSel()		{ return subsel_; }

protected:
    uiIOObjSel*		hor2dfld_ = nullptr;
    uiSeis2DLineSelGrp*	linesel_ = nullptr;
    uiIOObjSel*		hor3dfld_ = nullptr;
    uiPosSubSel*	subsel_ = nullptr;

    bool		counts3D() const;
    void		hor2DselCB(CallBacker*);
    void		hor3DselCB(CallBacker*);
    void		exp3DselCB(CallBacker*);
    void		initGrp(CallBacker*);
};


/*!The chooser lists the 2D horizon's lines; with keepchosen the lines
   chosen before stay chosen where the horizon has them. False, with the
   chooser unchanged, when the horizon cannot be read. */
mGlobal(uiDaxHelp) bool setHorizonLines(uiSeis2DLineSelGrp&,
					const IOObj& hor2d,bool keepchosen);
/*!The stored inline/crossline sampling of the 3D horizon. False when it
   cannot be had, why then being "cannot read <name>" or "cannot read
   surface data for <name> - <reason>". */
mGlobal(uiDaxHelp) bool getHorizonArea(const IOObj& hor3d,TrcKeySampling&,
				       BufferString& why);

} // namespace OrvLib
