/*
 * Adds one checkbox to the editor built by the uiSpectralDecompEd template, with three functions
 * that carry its state between the box and a Desc.
 */
#include "uicascadecalc.h"
#include "uibutton.h"

using namespace Attrib;

mDefOrvAttribEd(uiCascadeCalc,"Recursive spectral decomposition",
		CascadeCalc::attribName(),"cascade")


uiCascadeCalc::uiCascadeCalc( uiParent* p, bool is2d )
    : uiSpectralDecompEd<uiCascadeCalc,CascadeCalc>(p,is2d,sHelpKey())
{
    reassignfld_ = new uiCheckBox( this, tr("With Reassignment") );
    reassignfld_->attach( alignedBelow, outputFld() );
    addTestButton( reassignfld_ );
}


uiCascadeCalc::~uiCascadeCalc()
{
    detachAllNotifiers();
}


void uiCascadeCalc::setLastPar( const Desc& desc )
{
    bool reassign;
    // Without a value to read, the box keeps its state.
    if ( OrvAttribEd::getBool(desc,CascadeCalc::reassignStr(),reassign) )
	reassignfld_->setChecked( reassign );
}


void uiCascadeCalc::getLastPar( Desc& desc )
{
    // An unchanged choice becomes explicitly set.
    OrvAttribEd::setBool( desc, CascadeCalc::reassignStr(),
			  reassignfld_->isChecked(), chtr_ );
}


void uiCascadeCalc::fillLastTestPar( Desc& desc ) const
{
    // Sets the parameter directly, without the change tracker, and does nothing if the description
    // lacks it.
    if ( ValParam* par = desc.getValParam(CascadeCalc::reassignStr()) )
	par->setValue( reassignfld_->isChecked() );
}
