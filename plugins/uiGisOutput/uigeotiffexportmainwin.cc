/*
 * Shows the dialog that collects a 3D horizon, its attributes, a Z switch and an output name, and
 * hands them to uiGeotiffWriter. The constructor builds the fields only when the project has a 3D
 * horizon. acceptOK() checks the file name, runs the export under a task runner and shows any
 * failure, returning true only on success.
 */
#include "uigeotiffexportmainwin.h"

#include "uibutton.h"
#include "uifileinput.h"
#include "uigisoutputgrps.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uitaskrunner.h"

#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "uigeotiffwriter.h"


uiGeotiffExportMainWin::uiGeotiffExportMainWin( uiParent* p )
    : uiDialog(p,uiDialog::Setup(sCaption(),uiString(),
				 HelpKey("dax","geotiff")).modal(false))
{
    setCtrlStyle( OkAndCancel );
    setOkText( uiStrings::sExport() );
    setShrinkAllowed( true );
    // With no horizon the fields stay null, and acceptOK() relies on that: it tests inpfld_ before
    // touching the others.
    if ( GisOutput::nrEntries(EMHorizon3DTranslatorGroup::ioContext()) < 1 )
	return;

    zfld_ = new uiCheckBox( this, tr("Export Z value") );
    zfld_->setChecked( true );
    inpfld_ = new uiSurfaceRead( this,
	    uiIOSurface::Setup(EMHorizon3DTranslatorGroup::sGroupName())
		.withattribfld(true) );
    inpfld_->attach( alignedBelow, zfld_ );
    const BufferString miscdir =
		FilePath( GetDataDir().buf(), "Misc" ).fullPath();
    outfld_ = new uiFileInput( this, uiStrings::sOutputFile(),
		uiFileInput::Setup().forread(false).filter("*.tif")
				    .defseldir(miscdir).defaultext("tif") );
    outfld_->attach( alignedBelow, inpfld_ );
}


uiGeotiffExportMainWin::~uiGeotiffExportMainWin()
{
    detachAllNotifiers();
}


bool uiGeotiffExportMainWin::acceptOK( CallBacker* )
{
    if ( !inpfld_ )
	return false;
    if ( outfld_->isEmpty() )
    {
	uiMSG().error( tr("Please specify an output file") );
	return false;
    }

    const BufferString fnm = outfld_->fileName();
    // The writer refuses whatever else is there, saying so with the rest
    if ( File::isFile(fnm) && !GisOutput::outputFileOK(fnm,false) )
	return false;

    // With nothing selected the id is undefined, which writeHorizon() turns down with its own
    // message, so no separate check is needed here.
    const IOObj* ioobj = inpfld_->selIOObj();
    const MultiID horid = ioobj ? ioobj->key() : MultiID::udf();
    BufferStringSet attribnms;
    if ( inpfld_->haveAttrSel() )
	inpfld_->getSelAttributes( attribnms );

    uiTaskRunner taskr( this );
    uiRetVal ret;
    {
	// Closed (and in place only when complete) as the writer goes
	uiGeotiffWriter wrr( horid, fnm, true );
	// The result is kept outside the block, so the writer is destroyed before any message appears.
	ret = wrr.writeHorizon( &taskr, zfld_->isChecked(), attribnms );
    }
    if ( !ret.isOK() )
	uiMSG().errorWithDetails( ret, tr("Error saving geotiff") );
    return ret.isOK();
}
