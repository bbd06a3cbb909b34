#pragma once
// "Apply Mistie Corrections to Horizon": a corrected copy of a 2D horizon
// (each chosen line shifted by its line's Z correction) or of a 3D horizon
// (shifted by the 3D entry's), by the horizon appliers. A correction file
// that cannot be read or does not fit is refused before anything is
// written; an existing output is replaced only after the user agrees.

#include "uilinegapmod.h"
#include "uimainwin.h"

class IOObj;
class Task;
class uiFileInput;
class uiSurfaceWrite;
namespace OrvLib { class uiHorInputGrp; }

class mExpuiLineGap uiLineGapCorrHorDlg : public uiDialog
{ mODTextTranslationClass(uiLineGapCorrHorDlg)
public:
			// The 2D variant needs 2D data and a stored 2D
			// horizon; otherwise the dialog is the 3D one.
			uiLineGapCorrHorDlg(uiParent*,bool is2d);
			~uiLineGapCorrHorDlg();

    bool		is2D() const		{ return is2d_; }
    bool		acceptOK(CallBacker*) override;

    uiFileInput*	correctionFileFld()	{ return corrfld_; }
    OrvLib::uiHorInputGrp* horInput()		{ return horinpfld_; }
    uiSurfaceWrite*	outputFld()		{ return outfld_; }

    static const char*	sKeyCorrectionFile()	{ return "Mistie Database"; }

protected:
    bool		is2d_;
    uiFileInput*	corrfld_;
    OrvLib::uiHorInputGrp* horinpfld_;
    uiSurfaceWrite*	outfld_;

    // The output entry; null (with the reason shown) when there is none
    // or the user keeps the existing horizon.
    const IOObj*	outputObj();
    bool		run(Task&,const IOObj& output);
};
