#pragma once
// The gridding window: the input and grid tabs, the output 3D horizon and
// "Display after create". It restores its fields from the survey's
// "surfmesh.par" when it opens; "Grid" writes that file, grids and stores
// the new horizon.

#include "uisurfacemeshmod.h"
#include "uimainwin.h"

class IOPar;
class uiGridGrp;
class uiInputGrp;
class uiSurfaceWrite;
class uiTabStack;

class mExpuiSurfaceMesh uiSurfaceMeshMainWin : public uiDialog
{ mODTextTranslationClass(uiSurfaceMeshMainWin)
public:
			uiSurfaceMeshMainWin(uiParent*);
			~uiSurfaceMeshMainWin();

    //! The survey's settings file: <survey>/Misc/surfmesh.par
    static BufferString	settingsFileName();
    static const char*	sSettingsFileType()	{ return "surfmesh"; }

    uiTabStack*		tabStack()		{ return tabstack_; }
    //! Null when the survey holds no stored horizon
    uiInputGrp*		inputGrp()		{ return inputgrp_; }
    uiGridGrp*		gridGrp()		{ return gridgrp_; }
    uiSurfaceWrite*	outputFld()		{ return outfld_; }

protected:
    uiTabStack*		tabstack_ = nullptr;
    uiInputGrp*		inputgrp_ = nullptr;
    uiGridGrp*		gridgrp_ = nullptr;
    uiSurfaceWrite*	outfld_ = nullptr;

    bool		acceptOK(CallBacker*) override;
    void		tabSelCB(CallBacker*);
    void		restoreSettings();
    BufferString	outputName() const;
    //! Logs the text and shows it with the reason; always false
    bool		failed(const char* msg,const uiString& why=uiString());
};
