#pragma once
// One trace of an attribute, computed through the engine with every output,
// handed as a flat data pack (x1 outputs, x2 Z) to the display operation.

#include "uiattribmod.h"
#include "attribdescset.h"
#include "callback.h"
#include "datapack.h"
#include "trckeysampling.h"

class uiParent;

class mExpUiAttrib uiAttribPanel : public CallBacker
{
public:
			uiAttribPanel(uiParent*);
    virtual		~uiAttribPanel();

    // The caller keeps the set; an invalid id computes nothing (false).
    bool		compAndDispAttrib(Attrib::DescSet*,
					  const Attrib::DescID&,
					  const TrcKeyZSampling&,
					  const Pos::GeomID&);
    const uiString&	errMsg() const		{ return errmsg_; }
    // The pack of the last computation (referenced by the panel).
    FlatDataPack*	lastPack()		{ return pack_; }
    uiParent*		parent() const		{ return parent_; }

protected:
    // Virtual operations in slot order: display, then the processing text,
    // the pack name and the panel title.
    virtual void	showViewer(FlatDataPack*)	{}
    virtual const char*	getProcName() const	{ return "Compute attribute"; }
    virtual const char*	getPackName() const	{ return "Attribute"; }
    virtual const char*	getPanelName() const	{ return "Attribute panel"; }

    // Start and step of the output axis: the description's "step"
    // parameter (a spectrum's frequency step) when it has one, else the
    // output index.
    virtual StepInterval<double> outputAxis(const Attrib::Desc&,int nrout) const;

    uiParent*		parent_;
    FlatDataPack*	pack_ = nullptr;
    uiString		errmsg_;
};
