#include "uilinegapapplier.h"

#include "mistieapplier.h"
#include "mistiecorrectiondata.h"

#include "filepath.h"
#include "ioman.h"
#include "uibutton.h"
#include "uifileinput.h"

using namespace Attrib;

mDefOrvAttribEd(uiLineGapApplier,"Mistie Application",sAttribName(),"mistie")

uiLineGapApplier::uiLineGapApplier( uiParent* p, bool is2d )
    : uiAttrDescEd(p,is2d,sHelpKey())
{
    inpfld_ = createInpFld( is2d );

    const BufferString dir = FilePath( IOM().surveyDir().buf(),
			MistieCorrectionData::defDirStr() ).fullPath();
    corrfld_ = new uiFileInput( this, tr("Mistie Database"),
		uiFileInput::Setup().forread(true)
			.filter(MistieCorrectionData::filtStr())
			.defseldir(dir) );
    corrfld_->setName( "Mistie Database" );
    corrfld_->attach( alignedBelow, inpfld_ );

    // The label and its choices as one row below the file.
    auto* choicerow = new uiGroup( this, "Apply Corrections row" );
    auto* lbl = new uiLabel( choicerow, tr("Apply Corrections for") );
    choicegrp_ = new uiButtonGroup( choicerow, "Apply Corrections for",
				    OD::Horizontal );
    choicegrp_->setExclusive( false );
    shiftfld_ = new uiCheckBox( choicegrp_, tr("Z shift") );
    phasefld_ = new uiCheckBox( choicegrp_, tr("Phase") );
    ampfld_ = new uiCheckBox( choicegrp_, tr("Amplitude") );
    choicegrp_->attach( rightOf, lbl );
    choicerow->attach( alignedBelow, corrfld_ );

    setHAlignObj( inpfld_ );
}


uiLineGapApplier::~uiLineGapApplier()
{}


std::array<uiLineGapApplier::BoolKey,3> uiLineGapApplier::boolKeys() const
{
    return { BoolKey{ MistieApplier::applyShiftStr(), shiftfld_ },
	     BoolKey{ MistieApplier::applyPhaseStr(), phasefld_ },
	     BoolKey{ MistieApplier::applyAmpStr(), ampfld_ } };
}


bool uiLineGapApplier::setParameters( const Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    BufferString fnm;
    if ( OrvAttribEd::getString(desc,MistieApplier::mistieFileStr(),fnm) )
	corrfld_->setFileName( fnm );
    for ( const BoolKey& bk : boolKeys() )
    {
	bool yn;
	if ( OrvAttribEd::getBool(desc,bk.key_,yn) )
	    bk.box_->setChecked( yn );
    }
    return true;
}


bool uiLineGapApplier::getParameters( Desc& desc )
{
    if ( !OrvAttribEd::isOwnDesc(*this,desc) )
	return false;

    // The name as shown stays as stored (a relative one too).
    const ValParam* fpar = desc.getValParam( MistieApplier::mistieFileStr() );
    BufferString shown( corrfld_->text() );
    shown.trimBlanks();
    if ( fpar && shown != fpar->getStringValue() )
	OrvAttribEd::setString( desc, MistieApplier::mistieFileStr(),
				corrfld_->fileName(), chtr_ );
    for ( const BoolKey& bk : boolKeys() )
	OrvAttribEd::setBool( desc, bk.key_, bk.box_->isChecked(), chtr_ );
    return true;
}


bool uiLineGapApplier::setInput( const Desc& desc )
{
    putInp( inpfld_, desc, 0 );
    return true;
}


bool uiLineGapApplier::getInput( Desc& desc )
{
    fillInp( inpfld_, desc, 0 );
    return true;
}
