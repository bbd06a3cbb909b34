#pragma once
// The "Geopackage Export" dialog: a page per kind of data the project
// holds, the output file and "Append to Output".

#include "uigisoutputmod.h"
#include "uimainwin.h"

class uiCheckBox;
class uiFileInput;
class uiTabStack;
class ui2DLinesGrp;
class uiHorizonGrp;
class uiPolyLinesGrp;
class uiRandomLinesGrp;
class uiSurveyGrp;
class uiWellsGrp;
namespace GisOutput { struct ExportSelection; }


mClass(uiGisOutput) uiGisOutputMainWin : public uiDialog
{ mODTextTranslationClass(uiGisOutputMainWin)
public:
			uiGisOutputMainWin(uiParent*);
			~uiGisOutputMainWin();

    void		tabSelCB(CallBacker*);

			//! Null when its kind of data is absent
    uiSurveyGrp*	surveyGrp()		{ return surveygrp_; }
    ui2DLinesGrp*	lines2DGrp()		{ return lines2dgrp_; }
    uiRandomLinesGrp*	randomLinesGrp()	{ return randlinegrp_; }
    uiWellsGrp*		wellsGrp()		{ return wellsgrp_; }
    uiPolyLinesGrp*	polyLinesGrp()		{ return polylinesgrp_; }
    uiHorizonGrp*	horizonGrp()		{ return horizongrp_; }
    uiTabStack*		tabStack()		{ return tabstack_; }
    uiFileInput*	outputFld()		{ return outfld_; }
    uiCheckBox*		appendFld()		{ return appendfld_; }

			//! What the pages say is to be written
    void		getSelection(GisOutput::ExportSelection&) const;

    static uiString	sCaption()		{ return tr("Geopackage Export"); }

protected:
    uiFileInput*	outfld_;
    uiTabStack*		tabstack_;
    uiCheckBox*		appendfld_;
    uiSurveyGrp*	surveygrp_	= nullptr;
    ui2DLinesGrp*	lines2dgrp_	= nullptr;
    uiRandomLinesGrp*	randlinegrp_	= nullptr;
    uiWellsGrp*		wellsgrp_	= nullptr;
    uiPolyLinesGrp*	polylinesgrp_	= nullptr;
    uiHorizonGrp*	horizongrp_	= nullptr;

    bool		acceptOK(CallBacker*) override;
    bool		checkInput();
};
