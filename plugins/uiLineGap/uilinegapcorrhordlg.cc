#include "uilinegapcorrhordlg.h"

#include "mistieapplyhorizon.h"
#include "mistiecorrectiondata.h"
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"

#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include "uifileinput.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uitaskrunner.h"

namespace
{

bool variantIs2D( bool is2d )
{
    return is2d && SI().has2D()
	&& IOM().nrEntries( EMHorizon2DTranslatorGroup::ioContext() ) > 0;
}

} // namespace


uiLineGapCorrHorDlg::uiLineGapCorrHorDlg( uiParent* p, bool is2d )
    : uiDialog(p,uiDialog::Setup(tr("Apply Mistie Corrections to Horizon"),
				 uiString(),HelpKey("dax","mistie"))
			.modal(false))
    , is2d_(variantIs2D(is2d))
{
    const BufferString dir = FilePath( IOM().surveyDir().buf(),
			MistieCorrectionData::defDirStr() ).fullPath();
    corrfld_ = new uiFileInput( this, tr(sKeyCorrectionFile()),
		uiFileInput::Setup().forread(true)
			.filter(MistieCorrectionData::filtStr())
			.defseldir(dir) );
    corrfld_->setName( sKeyCorrectionFile() );

    horinpfld_ = new OrvLib::uiHorInputGrp( this, is2d_, !is2d_, false );
    horinpfld_->attach( alignedBelow, corrfld_ );

    outfld_ = new uiSurfaceWrite( this, is2d_
	? uiIOSurface::Setup( EM::Horizon2D::typeStr(),
			      EM::Horizon2D::userTypeStr() )
	: uiIOSurface::Setup( EM::Horizon3D::typeStr(),
			      EM::Horizon3D::userTypeStr() ) );
    outfld_->attach( alignedBelow, horinpfld_ );

    setOkText( uiStrings::sApply() );
    setShrinkAllowed( true );
}


uiLineGapCorrHorDlg::~uiLineGapCorrHorDlg()
{}


const IOObj* uiLineGapCorrHorDlg::outputObj()
{
    const IOObj* outobj = outfld_->selIOObj();
    if ( !outobj )
    {
	uiMSG().error( tr("Please enter a name for the output horizon") );
	return nullptr;
    }
    if ( EM::IOObjInfo(outobj).isOK()
      && !uiMSG().askOverwrite(uiString(BufferString("Horizon: ",
	    outobj->name().buf(),
	    "\nalready exists.\nDo you wish to overwrite it?"))) )
	return nullptr;
    return outobj;
}


// A new output entry that got no data is not left behind.
bool uiLineGapCorrHorDlg::run( Task& apply, const IOObj& outobj )
{
    const MultiID outkey = outobj.key();
    const bool isnew = !File::exists( outobj.mainFileName() );
    uiTaskRunner taskr( this );
    if ( taskr.execute(apply) )
	return true;
    if ( isnew && !File::exists(outobj.mainFileName()) )
	IOM().removeEntry( outkey );
    return false;
}


bool uiLineGapCorrHorDlg::acceptOK( CallBacker* )
{
    const BufferString corrfnm = corrfld_->fileName();
    if ( corrfld_->isEmpty() )
    {
	uiMSG().error( tr("Please specify an input mistie correction file "
			  "to apply") );
	return false;
    }
    // Refused here, the appliers never make an unshifted copy.
    MistieCorrectionData corrs;
    if ( !corrs.read(corrfnm) )
    {
	uiMSG().error( tr("Cannot read the mistie correction file"),
		       uiString(corrs.errMsg()) );
	return false;
    }
    if ( !is2d_ && corrs.getIndex("3D") < 0 )
    {
	uiMSG().error( tr("The correction file holds no 3D entry") );
	return false;
    }

    MultiID hor2d, hor3d;
    horinpfld_->getHorIds( hor2d, hor3d );
    if ( is2d_ && horinpfld_->hor2DFld()->ioobj(true)
	 && horinpfld_->num2DLinesChosen() < 1 )
    {
	uiMSG().error( tr("Please select the 2D line(s) to correct") );
	return false;
    }

    if ( !hor2d.isUdf() )
    {
	// Alive until the synchronous run ends: the task holds it.
	TypeSet<Pos::GeomID> lines;
	horinpfld_->getGeoMids( lines );
	bool anyentry = false;
	for ( const auto& gid : lines )
	    anyentry = anyentry || corrs.getIndex(Survey::GM().getName(gid)) >= 0;
	if ( !anyentry )
	    uiMSG().warning( tr("None of the chosen lines has an entry in the "
				"correction file: the copy is not shifted") );
	const IOObj* outobj = outputObj();
	if ( !outobj )
	    return false;
	MistieApplyToHorizon2D apply( hor2d, outobj->key(), lines, corrfnm );
	return run( apply, *outobj );
    }
    if ( !hor3d.isUdf() )
    {
	const IOObj* outobj = outputObj();
	if ( !outobj )
	    return false;
	MistieApplyToHorizon3D apply( hor3d, outobj->key(), corrfnm );
	return run( apply, *outobj );
    }
    return true;
}
