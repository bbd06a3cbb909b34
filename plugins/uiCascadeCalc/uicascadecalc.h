#pragma once
// The editor of the recursive spectral decomposition attribute: input,
// gate, output frequency and step, "With Reassignment", and the
// time-frequency test panel.

#include "uicascadecalcmod.h"
#include "uiorvattribed.h"
#include "uispectraldecomped.h"
#include "cascadecalc.h"

class uiCheckBox;

class uiCascadeCalc
	: public uiSpectralDecompEd<uiCascadeCalc,Attrib::CascadeCalc>
{ mODTextTranslationClass(uiCascadeCalc)
  mDeclOrvAttribEd(uiCascadeCalc,mExpuiCascadeCalc)
public:
			uiCascadeCalc(uiParent*,bool is2d);
			~uiCascadeCalc();
			uiCascadeCalc(const uiCascadeCalc&) = delete;
    uiCascadeCalc&	operator=(const uiCascadeCalc&) = delete;

    uiCheckBox*		reassignFld() const	{ return reassignfld_; }

protected:
    uiCheckBox*		reassignfld_;

    friend class	uiSpectralDecompEd<uiCascadeCalc,Attrib::CascadeCalc>;
    void		setLastPar(const Attrib::Desc&);
    void		getLastPar(Attrib::Desc&);
    void		fillLastTestPar(Attrib::Desc&) const;
};
