#pragma once
// The output frequency and its step, as the spectral editors show them.
// Output j is the frequency (j+1) x step; there are as many outputs as
// whole steps below the Nyquist frequency of the input, counted in single
// precision as the attribute counts them, so the highest frequency the
// field allows is always an output the attribute has. Depth surveys show
// wavenumbers per km (or kft) and store them per metre (or foot).
//
// Header code: each editor plug-in compiles its own copy (hidden there).

#include "uiattrdesced.h"
#include "uiorvattribed.h"
#include "uimsg.h"
#include "uispinbox.h"
#include "attribspectral.h"
#include "survinfo.h"
#include <algorithm>
#include <cmath>

class SpectralOutputFields
{
public:
    // The output field, and the step field right of it.
    SpectralOutputFields( uiParent* p )
	: zstep_(SI().zStep())
    {
	outfld_ = new uiLabeledSpinBox( p, outputLabel(), 1 );
	outfld_->box()->setStep( 1, true );
	stepfld_ = new uiLabeledSpinBox( p, uiStrings::sStep(), 1 );
	stepfld_->attach( uiBaseObject::rightOf, outfld_ );
    }

    uiLabeledSpinBox*	outputFld() const	{ return outfld_; }
    uiLabeledSpinBox*	stepFld() const		{ return stepfld_; }

    static uiString	outputLabel()
    {
	return uiString( SI().zIsTime() ? "Output Frequency (Hz)"
		       : SI().zInFeet() ? "Output Wavenumber (/kft)"
					: "Output Wavenumber (/km)" );
    }
    // Shown values are stored values times this.
    static float	displayFactor()
			{ return SI().zIsTime() ? 1.f : 1000.f; }

    float		step() const	{ return stepfld_->box()->getFValue(); }
    float		storedStep() const	{ return step() / displayFactor(); }
    float		output() const	{ return outfld_->box()->getFValue(); }
    // The Z step the limits stand on: the input's, or the survey's.
    float		zStep() const		{ return zstep_; }

    // Whole steps below Nyquist: the attribute's count for the survey, or
    // fewer when the input is coarser.
    int nrOutputs() const
    {
	const float st = storedStep();
	return std::min( Attrib::SpectralOutputs::nrFrequencies(zstep_,st),
		Attrib::SpectralOutputs::nrFrequencies(SI().zStep(),st) );
    }

    int getOutputIdx( float v ) const
    {
	const float s = step();
	if ( !(s > 0.f) ) return 0;
	const int idx = roundHalfAway( v / s ) - 1;
	const int last = std::max( nrOutputs()-1, 0 );
	return idx < 0 ? 0 : ( idx > last ? last : idx );
    }

    float getOutputValue( int idx ) const	{ return step() * float(idx+1); }

    // A value off the step grid is snapped: say so. True when it warned.
    bool checkOutValSnapped() const
    {
	const float v = output();
	if ( v <= 0.5f || v == getOutputValue(getOutputIdx(v)) )
	    return false;
	uiMSG().warning( uiString("Chosen output frequency \ndoes not fit with "
		"frequency step \nand will be snapped to nearest suitable "
		"frequency"), uiString(), uiString() );
	return true;
    }

    // A step of 0 becomes 1; the output follows the step.
    void stepChg()
    {
	const float s = step();
	uiSpinBox& stepbox = *stepfld_->box();
	if ( std::fabs(s) < 1e-10f )
	{
	    stepbox.setValue( 1 );
	    stepbox.setStep( 1, true );
	    return;
	}
	uiSpinBox& outbox = *outfld_->box();
	outbox.setMinValue( s );
	outbox.setStep( s, true );
	outbox.setMaxValue( s * float(std::max(nrOutputs(),1)) );
    }

    // The limits of a newly chosen input's Z step.
    void inputSel( const uiAttrSel& inpfld )
    {
	if ( BufferString(inpfld.getInput()).isEmpty() ) return;
	TrcKeyZSampling tkzs( true );
	if ( !inpfld.getRanges(tkzs) || !(tkzs.zsamp_.step > 0.f) )
	    tkzs = SI().sampling( false );
	zstep_ = tkzs.zsamp_.step;
	const float nyq = 0.5f / zstep_ * displayFactor();
	// Half steps from the start: with snapping on, whole steps from 0.5
	// would move a step of 5 to 5.5 on the way.
	uiSpinBox& stepbox = *stepfld_->box();
	stepbox.setInterval( StepInterval<float>(0.5f,nyq/2.f,0.5f) );
	stepbox.setStep( 0.5, true );
	stepChg();
    }

    // "step" of the description, shown.
    void setStep( const Attrib::Desc& desc, const char* stepkey )
    {
	float st;
	if ( OrvAttribEd::getFloat(desc,stepkey,st) && !mIsUdf(st) )
	    stepfld_->box()->setValue( st * displayFactor() );
    }

    void writeStep( Attrib::Desc& desc, const char* stepkey,
		    ChangeTracker& chtr ) const
    { OrvAttribEd::setFloat( desc, stepkey, storedStep(), chtr ); }

    // The step of a test description: every 1 Hz, or 1 per km.
    static void setTestStep( Attrib::Desc& desc, const char* stepkey )
    {
	if ( Attrib::ValParam* par = desc.getValParam(stepkey) )
	    par->setValue( SI().zIsTime() ? 1.f : 0.001f );
    }

    void setOutput( const Attrib::Desc& desc )
    { outfld_->box()->setValue( getOutputValue(desc.selectedOutput()) ); }

    void getOutput( Attrib::Desc& desc, uiAttrDescEd& ed ) const
    {
	checkOutValSnapped();
	ed.fillOutput( desc, getOutputIdx(output()) );
    }

    // The evaluation varies the output.
    static EvalParam frequencyEvalParam()
    {
	EvalParam ep( uiString("Frequency"), "" );
	ep.evaloutput_ = true;
	return ep;
    }

protected:
    uiLabeledSpinBox*	outfld_;
    uiLabeledSpinBox*	stepfld_;
    float		zstep_;
};
