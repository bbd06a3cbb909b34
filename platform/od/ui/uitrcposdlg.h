#pragma once
// The trace position dialog (non-modal): a 3D position (inline field and
// crossline spin box) or a 2D line and trace number, and a Z range.

#include "uimainwin.h"
#include "datapack.h"
#include "trckeysampling.h"

class uiComboBox;
class uiGenInput;
class uiSpinBox;

class mExpUi uiTrcPositionDlg : public uiDialog
{ mODTextTranslationClass(uiTrcPositionDlg)
public:
    struct LineKey
    {
	BufferString	linename_;
	const char*	lineName() const	{ return linename_.buf(); }
    };

			// On the positions of a flat data pack (x1 traces).
			uiTrcPositionDlg(uiParent*,const DataPack::FullID&);
			// On a sampling; in 2D the lines of the data set.
			uiTrcPositionDlg(uiParent*,const TrcKeyZSampling&,
					 bool is2d,const MultiID&);
			~uiTrcPositionDlg();

    // The one trace (start = stop) and the Z range.
    TrcKeyZSampling	getTrcKeyZSampling() const;
    LineKey		getLineKey() const;
    bool		is2D() const		{ return is2d_; }

    uiComboBox*		lineNmFld()		{ return linesfld_; }
    uiGenInput*		trcNrFld()		{ return trcnrfld_; }
    uiGenInput*		inlFld()		{ return inlfld_; }
    uiSpinBox*		crlFld()		{ return crlfld_; }
    uiGenInput*		zRangeFld()		{ return zrgfld_; }

    bool		acceptOK(CallBacker*) override;
    // On the line chooser: the trace range of the chosen line.
    void		lineSel(CallBacker*);

protected:
    bool		is2d_;
    TrcKeyZSampling	tkzs_;
    MultiID		mid_;
    DataPack::FullID	dpfid_;
    uiComboBox*		linesfld_ = nullptr;
    uiGenInput*		trcnrfld_ = nullptr;
    uiGenInput*		inlfld_ = nullptr;
    uiSpinBox*		crlfld_ = nullptr;
    uiGenInput*		zrgfld_ = nullptr;

    void		build3D();
    void		build2D(const BufferStringSet& lines);
    void		buildZ();
};
