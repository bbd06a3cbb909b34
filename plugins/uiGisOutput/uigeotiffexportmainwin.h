#pragma once
// The "Geotiff Export" dialog: one 3D horizon's Z values and chosen
// attributes into a georeferenced TIFF.

#include "uigisoutputmod.h"
#include "uimainwin.h"

class uiCheckBox;
class uiFileInput;
class uiSurfaceRead;


mClass(uiGisOutput) uiGeotiffExportMainWin : public uiDialog
{ mODTextTranslationClass(uiGeotiffExportMainWin)
public:
			uiGeotiffExportMainWin(uiParent*);
			~uiGeotiffExportMainWin();

			//! The fields are null when the project has no 3D
			//! horizon
    uiFileInput*	outputFld()		{ return outfld_; }
    uiSurfaceRead*	horizonFld()		{ return inpfld_; }
    uiCheckBox*		zFld()			{ return zfld_; }

    static uiString	sCaption()		{ return tr("Geotiff Export"); }

protected:
    uiFileInput*	outfld_		= nullptr;
    uiSurfaceRead*	inpfld_		= nullptr;
    uiCheckBox*		zfld_		= nullptr;

    bool		acceptOK(CallBacker*) override;
};
