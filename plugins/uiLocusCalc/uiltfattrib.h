#pragma once
// The editor of the local time-frequency attribute: input, gate, output
// frequency and step, "Iterations", and the time-frequency test panel.

#include "uilocuscalcmod.h"
#include "uiorvattribed.h"
#include "uispectraldecomped.h"
#include "ltfattrib.h"

class uiLTFAttrib
	: public uiSpectralDecompEd<uiLTFAttrib,Attrib::LTFAttrib>
{ mODTextTranslationClass(uiLTFAttrib)
  mDeclOrvAttribEd(uiLTFAttrib,mExpuiLocusCalc)
public:
			uiLTFAttrib(uiParent*,bool is2d);
			~uiLTFAttrib();
			uiLTFAttrib(const uiLTFAttrib&) = delete;
    uiLTFAttrib&	operator=(const uiLTFAttrib&) = delete;

    uiLabeledSpinBox*	iterationsFld() const	{ return niterfld_; }

protected:
    uiLabeledSpinBox*	niterfld_;

    friend class	uiSpectralDecompEd<uiLTFAttrib,Attrib::LTFAttrib>;
    void		setLastPar(const Attrib::Desc&);
    void		getLastPar(Attrib::Desc&);
    void		fillLastTestPar(Attrib::Desc&) const;
};
