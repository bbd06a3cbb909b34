#pragma once
// The pages of the GeoPackage export dialog, one per kind of data: the
// survey outline, 2D lines and stations, random lines, wells with tracks
// and markers, polylines and polygons, one 2D and/or 3D horizon.

#include "uigisoutputmod.h"

#include "ioobj.h"
#include "multiid.h"
#include "posinfo.h"
#include "trckeysampling.h"
#include "uigroup.h"

class uiCheckBox;
class uiGenInput;
class uiIOObjSel;
class uiIOObjSelGrp;
class uiPosSubSel;
namespace OrvLib { class uiSeis2DLineSelGrp; }

namespace GisOutput
{
    //! Entries of the context in the data store
    mGlobal(uiGisOutput) int nrEntries(const IOObjContext&);
    /*!Whether the dialogs may write fnm: a new name, or an existing
       regular file that is appended to or that the user agrees to have
       replaced. Anything else that exists there is refused. */
    mGlobal(uiGisOutput) bool outputFileOK(const BufferString& fnm,
					   bool append);
}


mClass(uiGisOutput) uiSurveyGrp : public uiDlgGroup
{ mODTextTranslationClass(uiSurveyGrp)
public:
			uiSurveyGrp(uiParent*);
			~uiSurveyGrp();

    bool		doExport() const;

    uiGenInput*		exportFld()		{ return expfld_; }

protected:
    uiGenInput*		expfld_;
};


mClass(uiGisOutput) ui2DLinesGrp : public uiDlgGroup
{ mODTextTranslationClass(ui2DLinesGrp)
public:
			ui2DLinesGrp(uiParent*);
			~ui2DLinesGrp();

    bool		doLineExport() const;
			//! Lines chosen and the box checked
    bool		doStationExport() const;
    void		getGeomIDs(TypeSet<Pos::GeomID>&) const;

    uiCheckBox*		stationsFld()		{ return stationsfld_; }
    OrvLib::uiSeis2DLineSelGrp* lineSel()	{ return linesel_; }

protected:
    uiCheckBox*		stationsfld_;
    OrvLib::uiSeis2DLineSelGrp* linesel_;
};


//! A multiple choice among the entries of one kind, on a context of its own
mClass(uiGisOutput) uiGisObjListGrp : public uiDlgGroup
{
public:
			~uiGisObjListGrp();

    bool		doExport() const;
    void		getSelected(TypeSet<MultiID>&) const;
    uiIOObjSelGrp*	selGrp()		{ return selgrp_; }

protected:
			uiGisObjListGrp(uiParent*,const uiString& caption,
					const IOObjContext&,
					const uiString& label);

    CtxtIOObj		ctio_;
    uiIOObjSelGrp*	selgrp_;
};


mClass(uiGisOutput) uiRandomLinesGrp : public uiGisObjListGrp
{ mODTextTranslationClass(uiRandomLinesGrp)
public:
			uiRandomLinesGrp(uiParent*);
};


mClass(uiGisOutput) uiWellsGrp : public uiGisObjListGrp
{ mODTextTranslationClass(uiWellsGrp)
public:
			uiWellsGrp(uiParent*);

			//! Each of these needs wells chosen
    bool		doTrackExport() const;
    bool		doMarkerExport() const;
    bool		inFeet() const;

    uiCheckBox*		tracksFld()		{ return tracksfld_; }
    uiCheckBox*		markersFld()		{ return markersfld_; }
    uiCheckBox*		feetFld()		{ return feetfld_; }

protected:
    uiCheckBox*		tracksfld_;
    uiCheckBox*		markersfld_;
    uiCheckBox*		feetfld_;
};


//! Pick sets of "Type" "Polygon": closed ones as polygons, the others as
//! polylines
mClass(uiGisOutput) uiPolyLinesGrp : public uiGisObjListGrp
{ mODTextTranslationClass(uiPolyLinesGrp)
public:
			uiPolyLinesGrp(uiParent*);

    static IOObjContext	polygonContext();
};


/*!\brief One 2D horizon on chosen lines and/or one 3D horizon over an area,
  into one layer. The selectors' own check boxes say which is exported. */

mClass(uiGisOutput) uiHorizonGrp : public uiDlgGroup
{ mODTextTranslationClass(uiHorizonGrp)
public:
			uiHorizonGrp(uiParent*,bool has2dhor,bool has3dhor);
			~uiHorizonGrp();

			//! A checked selector with a chosen object
    bool		doHorizonExport() const;
			//! Undefined for a part that is not exported
    void		getHorIds(MultiID& hor2d,MultiID& hor3d) const;
    int			num2DLinesChosen() const;
    void		getGeoMids(TypeSet<Pos::GeomID>&) const;
			//! Undefined unless the 3D horizon is exported
    void		get3Dsel(TrcKeyZSampling&) const;
    BufferString	outputName() const;
    const char*		columnName() const;

    void		hor2Dsel(CallBacker*);
    void		hor3Dsel(CallBacker*);

    uiGenInput*		layerFld()		{ return layerfld_; }
    uiIOObjSel*		hor2DFld()		{ return hor2dfld_; }
    OrvLib::uiSeis2DLineSelGrp* lineSel()	{ return linesel_; }
    uiIOObjSel*		hor3DFld()		{ return hor3dfld_; }
    uiPosSubSel*	subSel()		{ return subsel_; }

protected:
    uiGenInput*		layerfld_;
    uiIOObjSel*		hor2dfld_;
    OrvLib::uiSeis2DLineSelGrp* linesel_;
    uiIOObjSel*		hor3dfld_;
    uiPosSubSel*	subsel_;
    bool		has2d_;
    bool		has3d_;

    void		checked2DCB(CallBacker*);
    void		checked3DCB(CallBacker*);
    void		storeChgCB(CallBacker*);
    void		updateAvailability();
};
