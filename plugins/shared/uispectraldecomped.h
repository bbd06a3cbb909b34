#pragma once
// What the two spectral decomposition editors share: the input, the gate,
// the output frequency with its step, and the test panel button. Ed is the
// editor (it adds its last parameter field and reads and writes it), Attr
// the attribute class whose keys it uses.
//
// Header code: each editor plug-in compiles its own copy (hidden there).

#include "uiattribtestpanel.h"
#include "uiorvattribed.h"
#include "uispectraloutput.h"
#include "uibutton.h"
#include "uigeninput.h"

/*!Ed provides:
    uiObject* lastParFld();		// below the output field
    void setLastPar(const Attrib::Desc&);
    void getLastPar(Attrib::Desc&);
    void fillLastTestPar(Attrib::Desc&) const;
  and calls addTestButton() at the end of its constructor. */

template <class Ed,class Attr>
class uiSpectralDecompEd : public uiAttrDescEd, public TestPanelAdaptor
{
public:
    uiSpectralDecompEd( uiParent* p, bool is2d, const HelpKey& hk )
	: uiAttrDescEd(p,is2d,hk)
    {
	inpfld_ = createInpFld( is2d );
	DoubleInpIntervalSpec gatespec;
	gatespec.setName( "Z start", 0 ).setName( "Z stop", 1 );
	gatefld_ = new uiGenInput( this, gateLabel(), gatespec );
	gatefld_->attach( alignedBelow, inpfld_ );
	outflds_ = new SpectralOutputFields( this );
	outflds_->outputFld()->attach( alignedBelow, gatefld_ );
	setHAlignObj( inpfld_ );
	mAttachCB( outflds_->stepFld()->box()->valueChanged,
		   uiSpectralDecompEd::stepChg );
	// Another input moves the limits too, not only a loaded one.
	mAttachCB( inpfld_->selectionDone, uiSpectralDecompEd::inputSel );
	stepChg( nullptr );
    }

    ~uiSpectralDecompEd() override
    {
	detachAllNotifiers();
	delete testpanel_;
	delete outflds_;
    }

    const char*	attribName() const override	{ return Attr::attribName(); }

    void getEvalParams( TypeSet<EvalParam>& eps ) const override
    {
	eps.add( SpectralOutputFields::frequencyEvalParam() );
	eps.add( EvalParam(uiString(timegatestr()),Attr::gateStr()) );
    }

    bool setParameters( const Attrib::Desc& desc ) override
    {
	if ( !OrvAttribEd::isOwnDesc(*this,desc) ) return false;
	Interval<float> gate;
	if ( OrvAttribEd::getInterval(desc,Attr::gateStr(),gate) )
	    gatefld_->setValue( gate );
	outflds_->setStep( desc, Attr::stepStr() );
	ed().setLastPar( desc );
	stepChg( nullptr );
	return true;
    }

    bool getParameters( Attrib::Desc& desc ) override
    {
	if ( !OrvAttribEd::isOwnDesc(*this,desc) ) return false;
	OrvAttribEd::setInterval( desc, Attr::gateStr(), gateFldValue(),
				  chtr_ );
	outflds_->writeStep( desc, Attr::stepStr(), chtr_ );
	ed().getLastPar( desc );
	return true;
    }

    bool setInput( const Attrib::Desc& desc ) override
    {
	putInp( inpfld_, desc, 0 );
	inputSel( nullptr );
	return true;
    }

    bool getInput( Attrib::Desc& desc ) override
    {
	inpfld_->processInput();
	fillInp( inpfld_, desc, 0 );
	return true;
    }

    bool setOutput( const Attrib::Desc& desc ) override
    { outflds_->setOutput( desc ); return true; }
    bool getOutput( Attrib::Desc& desc ) override
    { outflds_->getOutput( desc, *this ); return true; }

    int getOutputIdx( float v ) const override
    { return outflds_->getOutputIdx( v ); }
    float getOutputValue( int idx ) const override
    { return outflds_->getOutputValue( idx ); }

    void fillTestParams( Attrib::Desc* desc ) const override
    {
	if ( !desc ) return;
	if ( Attrib::ValParam* gate = desc->getValParam(Attr::gateStr()) )
	{
	    const Interval<float> g = gateFldValue();
	    gate->setValue( g.start, 0 );
	    gate->setValue( g.stop, 1 );
	}
	ed().fillLastTestPar( *desc );
	SpectralOutputFields::setTestStep( *desc, Attr::stepStr() );
    }

    bool		checkOutValSnapped() const
			{ return outflds_->checkOutValSnapped(); }

    uiAttrSel*		inputFld() const	{ return inpfld_; }
    uiGenInput*		gateFld() const		{ return gatefld_; }
    uiLabeledSpinBox*	outputFld() const	{ return outflds_->outputFld(); }
    uiLabeledSpinBox*	stepFld() const		{ return outflds_->stepFld(); }
    uiPushButton*	testButton() const	{ return testbut_; }
    uiAttribTestPanel<Ed>* testPanel() const	{ return testpanel_; }

protected:
    uiAttrSel*		inpfld_;
    uiGenInput*		gatefld_;
    SpectralOutputFields* outflds_;
    uiPushButton*	testbut_ = nullptr;
    uiAttribTestPanel<Ed>* testpanel_ = nullptr;

    Ed&			ed()		{ return static_cast<Ed&>( *this ); }
    const Ed&		ed() const	{ return static_cast<const Ed&>(*this); }

    void addTestButton( uiObject* below )
    {
	testbut_ = new uiPushButton( this,
			uiString("Display Time/Frequency panel"),
			mCB(this,uiSpectralDecompEd,showPosDlgCB), true );
	testbut_->attach( alignedBelow, below );
    }

    static uiString gateLabel()
    {
	return uiString( SI().zIsTime() ? "Time gate (ms)"
		       : SI().zInFeet() ? "Depth gate (ft)" : "Depth gate (m)" );
    }

    // An undefined end reads as 1e30.
    Interval<float> gateFldValue() const
    { return Interval<float>( gatefld_->getFValue(0), gatefld_->getFValue(1) ); }

    void stepChg( CallBacker* )		{ outflds_->stepChg(); }
    void inputSel( CallBacker* )	{ outflds_->inputSel( *inpfld_ ); }
    void showPosDlgCB( CallBacker* )
    {
	uiAttribTestPanel<Ed>::openNew( ed(), *inpfld_, testpanel_,
					TestPanelTexts::spectrum() );
    }
};
