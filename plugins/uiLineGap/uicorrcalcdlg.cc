/*
 * Asks for the settings of a mistie correction calculation and runs it when the user accepts. The
 * constructor fills the reference line list from the ties and gives each field its default. On OK,
 * the ties are first tested against the minimum quality; if one qualifies, the Z, phase and
 * amplitude corrections are computed in turn into corrections_, which is emptied beforehand.
 */
#include "uicorrcalcdlg.h"

#include "mistiecorrectiondata.h"
#include "mistiedata.h"
#include "uibufferstringsetselgrp.h"

#include "survinfo.h"
#include "uigeninput.h"
#include "uilistbox.h"
#include "uimsg.h"
#include "uispinbox.h"
#include <cmath>

uiCorrCalcDlg::uiCorrCalcDlg( uiParent* p, const MistieData& misties,
			      float minquality, MistieCorrectionData& cor )
    : uiDialog(p,uiDialog::Setup(tr("Calculate Mistie Corrections"),
				 uiString(),HelpKey(nullptr,"-1")))
    , misties_(misties)
    , corrections_(cor)
    , minquality_(minquality)
{
    BufferStringSet lines;
    // Only lines that occur in the ties can be chosen as reference; choosing none is allowed and
    // passes on an empty list.
    misties_.getAllLines( lines );
    reflinesel_ = new OrvLib::uiBufferStringSetSelGrp( this,
					OD::ChooseZeroOrMore, lines );
    reflinesel_->setName( "Reference Line(s)" );
    reflinesel_->listBox()->setLabelText( tr("Reference Line(s)") );

    maxiterfld_ = new uiLabeledSpinBox( this, tr("Maximum Iterations"), 0,
					"Maximum Iterations" );
    maxiterfld_->box()->setInterval( 1, 500, 1 );
    maxiterfld_->box()->setValue( 200 );
    maxiterfld_->attach( alignedBelow, reflinesel_ );

    const BufferString zlbl( "Minimum RMS Z Mistie Change ",
			     SI().zDomain().unitStr(true) );
    // The value is in the Z unit shown in the label and goes to computeZCor as typed.
    minzchgfld_ = new uiGenInput( this, uiString(zlbl), FloatInpSpec(0.01f) );
    minzchgfld_->setName( zlbl );
    minzchgfld_->attach( alignedBelow, maxiterfld_ );
    const char* phlbl = "Minimum RMS Phase Change (deg)";
    minphchgfld_ = new uiGenInput( this, tr(phlbl), FloatInpSpec(0.01f) );
    minphchgfld_->setName( phlbl );
    minphchgfld_->attach( alignedBelow, minzchgfld_ );
    const char* amplbl = "Minimum RMS Amplitude Change";
    minampchgfld_ = new uiGenInput( this, tr(amplbl), FloatInpSpec(0.001f) );
    minampchgfld_->setName( amplbl );
    minampchgfld_->attach( alignedBelow, minphchgfld_ );

    for ( uiGenInput* fld : { minzchgfld_, minphchgfld_, minampchgfld_ } )
	mAttachCB( fld->valueChanged, uiCorrCalcDlg::minChangeCB );
    setOkText( uiStrings::sCalculate() );
}


uiCorrCalcDlg::~uiCorrCalcDlg()
{
    // Detached first, so no field can call back into a dialog that is being destroyed.
    detachAllNotifiers();
}


// A change below zero means "no minimum".
void uiCorrCalcDlg::minChangeCB( CallBacker* )
{
    // Setting 0 may notify again, but that call finds nothing below zero and ends there.
    for ( uiGenInput* fld : { minzchgfld_, minphchgfld_, minampchgfld_ } )
	if ( fld->getFValue() < 0.f )
	    fld->setValue( 0.f );
}


bool uiCorrCalcDlg::qualifies( const MistieData& md, int idx, float minq )
{
    const float q = md.getQuality( idx );
    return std::isfinite(q) && q > 0.f && q >= minq;
}


bool uiCorrCalcDlg::acceptOK( CallBacker* )
{
    bool anyusable = false;
    for ( int idx=0; idx<misties_.size() && !anyusable; idx++ )
	anyusable = qualifies( misties_, idx, minquality_ );
    // Also reached when there are no ties. Returning before the erase below keeps the earlier
    // corrections and leaves the dialog open.
    if ( !anyusable )
    {
	uiMSG().error( tr("No ties of sufficient quality to calculate "
			  "corrections") );
	return false;
    }

    BufferStringSet reflines;
    reflinesel_->getChosen( reflines );
    const int maxiter = maxiterfld_->box()->getIntValue();
    corrections_.erase();
    corrections_.computeZCor( misties_, reflines, minquality_, maxiter,
			      damping(), minzchgfld_->getFValue() );
    corrections_.computePhaseCor( misties_, reflines, minquality_, maxiter,
				  damping(), minphchgfld_->getFValue() );
    corrections_.computeAmpCor( misties_, reflines, minquality_, maxiter,
				damping(), minampchgfld_->getFValue() );
    return true;
}
