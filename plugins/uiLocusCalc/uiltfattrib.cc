/*
 * Adds the iteration count to the shared spectral decomposition editor. The base class, a friend,
 * can reach three hooks: one loads the box from a description, one writes it back and reports
 * changes through chtr_, and one fills a test description without touching the change tracker.
 */
#include "uiltfattrib.h"

using namespace Attrib;

mDefOrvAttribEd(uiLTFAttrib,"Spectral Decomposition by Local Attribute",
		LTFAttrib::attribName(),"ltf")


uiLTFAttrib::uiLTFAttrib( uiParent* p, bool is2d )
    : uiSpectralDecompEd<uiLTFAttrib,LTFAttrib>(p,is2d,sHelpKey())
{
    niterfld_ = new uiLabeledSpinBox( this, tr("Iterations"), 0 );
    // Fewer iterations leave the smooth divisions unconverged.
    niterfld_->box()->setInterval( 50, LTFAttrib::maxNrIterations(), 10 );
    // Typed values snap to the step: 64 becomes 60.
    niterfld_->box()->setStep( 10, true );
    niterfld_->attach( alignedBelow, outputFld() );
    addTestButton( niterfld_ );
}


uiLTFAttrib::~uiLTFAttrib()
{
    detachAllNotifiers();
}


void uiLTFAttrib::setLastPar( const Desc& desc )
{
    int niter;
    // A missing or undefined count leaves the box as it was.
    if ( OrvAttribEd::getInt(desc,LTFAttrib::niterStr(),niter)
      && !mIsUdf(niter) )
	niterfld_->box()->setValue( niter );
}


void uiLTFAttrib::getLastPar( Desc& desc )
{
    OrvAttribEd::setInt( desc, LTFAttrib::niterStr(),
			 niterfld_->box()->getIntValue(), chtr_ );
}


void uiLTFAttrib::fillLastTestPar( Desc& desc ) const
{
    if ( ValParam* par = desc.getValParam(LTFAttrib::niterStr()) )
	par->setValue( niterfld_->box()->getIntValue() );
}
