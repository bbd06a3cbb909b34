/*
 * Shows the number of modes and the output of two attributes in fields, and moves them between
 * those fields and an attribute description. The base template builds the input and mode fields;
 * each derived constructor hangs its output fields and then the test button below them. Reading
 * parameters also resets the limits of the output field, so an output has to be set after the
 * parameters it depends on. Parameters are written through the change tracker, while the test
 * panel's description is filled without it.
 */
#include "uiefdattribs.h"
#include "uibutton.h"

using namespace Attrib;

mDefOrvAttribEd(uiEFDModesAttrib,"EFD Modes",EFDModesAttrib::attribName(),
		"efd")
mDefOrvAttribEd(uiEFDSpectrumAttrib,"EFD Spectral Decomposition",
		EFDSpectrumAttrib::attribName(),"efd")

// Shown when a description leaves the number undefined without a default.
static const int cDefNrModes = 5;


// uiEFDAttribEd

template <class Ed>
uiEFDAttribEd<Ed>::uiEFDAttribEd( uiParent* p, bool is2d, const HelpKey& hk )
    : uiAttrDescEd(p,is2d,hk)
{
    inpfld_ = createInpFld( is2d );
    nrmodesfld_ = new uiLabeledSpinBox( this, uiString("Number of Modes"), 0 );
    // The minimum of 1 also keeps the highest mode index, this number minus 1, from falling below
    // 0.
    nrmodesfld_->box()->setInterval( 1, 100, 1 );
    nrmodesfld_->box()->setValue( cDefNrModes );
    nrmodesfld_->attach( alignedBelow, inpfld_ );
    setHAlignObj( inpfld_ );
}


template <class Ed>
uiEFDAttribEd<Ed>::~uiEFDAttribEd()
{
    // Callbacks are cut first, so none can reach an object that is being destroyed. The panel
    // belongs to this editor; the pointer is null if none was opened.
    detachAllNotifiers();
    delete testpanel_;
}


// Called by the derived constructors, because the field above the button does not exist yet while
// the base is being built.
template <class Ed>
void uiEFDAttribEd<Ed>::addTestButton( const uiString& txt, uiObject* below )
{
    testbut_ = new uiPushButton( this, txt,
				 mCB(this,uiEFDAttribEd<Ed>,showPosDlgCB), true );
    testbut_->attach( alignedBelow, below );
}


template <class Ed>
bool uiEFDAttribEd<Ed>::getInput( Desc& desc )
{
    // The field works in its current text before its selection is stored as input 0.
    inpfld_->processInput();
    fillInp( inpfld_, desc, 0 );
    return true;
}


template <class Ed>
void uiEFDAttribEd<Ed>::readNrModes( const Desc& desc )
{
    // If the parameter can't be read, the field keeps its value. An undefined number is replaced
    // here, so the undefined marker never reaches the spin box.
    int nrmodes;
    if ( OrvAttribEd::getInt(desc,EFDAttribBase::nrmodesStr(),nrmodes) )
	nrmodesfld_->box()->setValue( mIsUdf(nrmodes) ? cDefNrModes : nrmodes );
}


template <class Ed>
void uiEFDAttribEd<Ed>::writeNrModes( Desc& desc )
{
    OrvAttribEd::setInt( desc, EFDAttribBase::nrmodesStr(),
			 nrmodesfld_->box()->getIntValue(), chtr_ );
}


template <class Ed>
EvalParam uiEFDAttribEd<Ed>::nrModesEvalParam() const
{ return EvalParam( uiString("Number of Modes"), EFDAttribBase::nrmodesStr() ); }


template <class Ed>
void uiEFDAttribEd<Ed>::showPosDlgCB( CallBacker* )
{
    // The cast holds because each editor passes itself as Ed. testPanelTexts() is pure virtual in
    // this base, which is fine from a button click but would not be from the base constructor.
    uiAttribTestPanel<Ed>::openNew( static_cast<Ed&>(*this), *inpfld_,
				    testpanel_, testPanelTexts() );
}


// uiEFDModesAttrib

uiEFDModesAttrib::uiEFDModesAttrib( uiParent* p, bool is2d )
    : uiEFDAttribEd<uiEFDModesAttrib>(p,is2d,sHelpKey())
{
    outmodefld_ = new uiLabeledSpinBox( this, tr("Output Mode"), 0 );
    outmodefld_->attach( alignedBelow, nrmodesfld_ );
    addTestButton( tr("Display EFD Modes panel"), outmodefld_ );
    mAttachCB( nrmodesfld_->box()->valueChanged,
	       uiEFDModesAttrib::nrmodesChgCB );
    // The base set the number of modes before this callback was attached, so the first limits, 0
    // to 4, are set by hand.
    nrmodesChgCB( nullptr );
}


uiEFDModesAttrib::~uiEFDModesAttrib()
{
    // Also done here and not just in the base: nrmodesChgCB uses outmodefld_, which is gone by the
    // time the base destructor runs.
    detachAllNotifiers();
}


const char* uiEFDModesAttrib::attribName() const
{ return EFDModesAttrib::attribName(); }


void uiEFDModesAttrib::getEvalParams( TypeSet<EvalParam>& eps ) const
{
    EvalParam mode( tr("Mode"), "" );
    mode.evaloutput_ = true;
    eps.add( mode );
    eps.add( nrModesEvalParam() );
}


// The output mode stays one of the modes.
void uiEFDModesAttrib::nrmodesChgCB( CallBacker* )
{
    // The current mode is read before setInterval, which may itself move the value. With mode 6
    // shown and the number lowered to 3, last is 2 and the mode becomes 2; with mode 1 shown it
    // stays 1.
    const int last = nrmodesfld_->box()->getIntValue() - 1;
    uiSpinBox& box = *outmodefld_->box();
    const int cur = box.getIntValue();
    box.setInterval( 0, last, 1 );
    box.setValue( cur < last ? cur : last );
}


bool uiEFDModesAttrib::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) ) return false;
    readNrModes( desc );
    // Called directly, so the limits fit the number just read even if setting the spin box did not
    // notify.
    nrmodesChgCB( nullptr );
    return true;
}


bool uiEFDModesAttrib::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) ) return false;
    writeNrModes( desc );
    return true;
}


bool uiEFDModesAttrib::setInput( const Desc& desc )
{
    putInp( inpfld_, desc, 0 );
    return true;
}


bool uiEFDModesAttrib::setOutput( const Desc& desc )
{
    // Needs the limits from setParameters: with the starting five modes, a stored mode 6 would be
    // cut to 4.
    outmodefld_->box()->setValue( desc.selectedOutput() );
    return true;
}


bool uiEFDModesAttrib::getOutput( Desc& desc )
{
    fillOutput( desc, outmodefld_->box()->getIntValue() );
    return true;
}


void uiEFDModesAttrib::fillTestParams( Desc* desc ) const
{
    // The number comes from the field, so the panel shows what the user sees now, committed or
    // not.
    if ( !desc ) return;
    if ( ValParam* par = desc->getValParam(EFDAttribBase::nrmodesStr()) )
	par->setValue( nrmodesfld_->box()->getIntValue() );
}


// uiEFDSpectrumAttrib

uiEFDSpectrumAttrib::uiEFDSpectrumAttrib( uiParent* p, bool is2d )
    : uiEFDAttribEd<uiEFDSpectrumAttrib>(p,is2d,sHelpKey())
{
    // Must come first: outputFld() and stepFld() go through this pointer.
    outflds_ = new SpectralOutputFields( this );
    outputFld()->attach( alignedBelow, nrmodesfld_ );
    addTestButton( tr("Display Time/Frequency panel"), outputFld() );
    mAttachCB( inpfld_->selectionDone, uiEFDSpectrumAttrib::inputSel );
    mAttachCB( stepFld()->box()->valueChanged, uiEFDSpectrumAttrib::stepChg );
    // Gives the output field its first limits, as no notification has come in yet.
    stepChg( nullptr );
}


uiEFDSpectrumAttrib::~uiEFDSpectrumAttrib()
{
    detachAllNotifiers();
    // Deleted after the callbacks are detached, since inputSel and stepChg use it. This frees the
    // helper alone; it has no destructor that deletes the fields.
    delete outflds_;
}


const char* uiEFDSpectrumAttrib::attribName() const
{ return EFDSpectrumAttrib::attribName(); }


void uiEFDSpectrumAttrib::getEvalParams( TypeSet<EvalParam>& eps ) const
{
    eps.add( SpectralOutputFields::frequencyEvalParam() );
    eps.add( nrModesEvalParam() );
}


// An empty input leaves the limits alone. In time, a Z step of 0.004 s gives a Nyquist frequency
// of 125 Hz and a step field running from 0.5 to 62.5 Hz.
void uiEFDSpectrumAttrib::inputSel( CallBacker* )
{ outflds_->inputSel( *inpfld_ ); }

void uiEFDSpectrumAttrib::stepChg( CallBacker* )
{ outflds_->stepChg(); }

bool uiEFDSpectrumAttrib::checkOutValSnapped() const
{ return outflds_->checkOutValSnapped(); }

// With a step of 5, 17 gives 3.4, rounds to 3 and becomes index 2, which getOutputValue turns back
// into 15. Results are held between 0 and the last output.
int uiEFDSpectrumAttrib::getOutputIdx( float v ) const
{ return outflds_->getOutputIdx( v ); }

float uiEFDSpectrumAttrib::getOutputValue( int idx ) const
{ return outflds_->getOutputValue( idx ); }


bool uiEFDSpectrumAttrib::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) ) return false;
    readNrModes( desc );
    // The step goes in before stepChg, which derives the minimum, the step and the maximum of the
    // output field from it.
    outflds_->setStep( desc, EFDSpectrumAttrib::stepStr() );
    stepChg( nullptr );
    return true;
}


bool uiEFDSpectrumAttrib::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) ) return false;
    writeNrModes( desc );
    // Depth values are divided by 1000 on the way: a shown step of 2 per km is stored as 0.002 per
    // metre.
    outflds_->writeStep( desc, EFDSpectrumAttrib::stepStr(), chtr_ );
    return true;
}


bool uiEFDSpectrumAttrib::setInput( const Desc& desc )
{
    putInp( inpfld_, desc, 0 );
    // Called directly, so the limits follow the stored input without waiting for selectionDone.
    inputSel( nullptr );
    return true;
}


bool uiEFDSpectrumAttrib::setOutput( const Desc& desc )
{
    // The index is shown as (index+1) times the step in the field, so the step must have been read
    // before: index 2 is 15 with a step of 5, but 3 with a step of 1.
    outflds_->setOutput( desc );
    return true;
}


bool uiEFDSpectrumAttrib::getOutput( Desc& desc )
{
    // Warns first if the typed value is off the step grid, then stores the nearest output all the
    // same.
    outflds_->getOutput( desc, *this );
    return true;
}


void uiEFDSpectrumAttrib::fillTestParams( Desc* desc ) const
{
    if ( !desc ) return;
    if ( ValParam* par = desc->getValParam(EFDAttribBase::nrmodesStr()) )
	par->setValue( nrmodesfld_->box()->getIntValue() );
    // Fixed whatever the step field shows, so the panel's sampling does not depend on the chosen
    // step.
    SpectralOutputFields::setTestStep( *desc, EFDSpectrumAttrib::stepStr() );
}

// The template's members are defined in this source and not in the header, so other sources link
// to these two instantiations. Another editor on the same base needs its own line here.
template class uiEFDAttribEd<uiEFDModesAttrib>;
template class uiEFDAttribEd<uiEFDSpectrumAttrib>;
