/*
 * Builds the export dialog with a page for each kind of data the survey turns out to hold, and
 * turns the state of those pages into one ExportSelection for the writer. A page that is not made
 * leaves its pointer null, so code that reads the pages tests the pointer first. On Export,
 * acceptOK runs checkInput, the test of the output file, getSelection and the writing in that
 * order; a refusal or a failed write returns false and keeps the dialog open.
 */
#include "uigisoutputmainwin.h"

#include "uibutton.h"
#include "uifileinput.h"
#include "uigisoutputgrps.h"
#include "uigroup.h"
#include "uiioobjsel.h"
#include "uimsg.h"

#include "envvars.h"
#include "filepath.h"
#include "gisoutputexport.h"
#include "ioman.h"
#include "seisioobjinfo.h"
#include "survinfo.h"

using GisOutput::nrEntries;

namespace
{

// Lines that are merely defined do not count: the 2D page appears only if the search for lines
// with data returns geometry IDs. The names are fetched because the call fills both lists.
bool has2DLinesWithData()
{
    BufferStringSet names;
    TypeSet<Pos::GeomID> ids;
    SeisIOObjInfo::getLinesWithData( names, ids );
    return !ids.isEmpty();
}

} // namespace


uiGisOutputMainWin::uiGisOutputMainWin( uiParent* p )
    : uiDialog(p,uiDialog::Setup(sCaption(),uiString(),
				 HelpKey("dax","geopkg")).modal(false))
{
    setCtrlStyle( OkAndCancel );
    setOkText( uiStrings::sExport() );
    setShrinkAllowed( true );

    tabstack_ = new uiTabStack( this, "Tab" );
    mAttachCB( tabstack_->selChange, uiGisOutputMainWin::tabSelCB );
    uiGroup* tabgrp = tabstack_->tabGroup();
    const bool has3d = SI().has3D();
    if ( has3d )
    {
	surveygrp_ = new uiSurveyGrp( tabgrp );
	tabstack_->addTab( surveygrp_ );
    }
    if ( SI().has2D() && has2DLinesWithData() )
    {
	lines2dgrp_ = new ui2DLinesGrp( tabgrp );
	tabstack_->addTab( lines2dgrp_ );
    }
    if ( has3d && nrEntries(RandomLineSetTranslatorGroup::ioContext()) > 0 )
    {
	randlinegrp_ = new uiRandomLinesGrp( tabgrp );
	tabstack_->addTab( randlinegrp_ );
    }
    if ( nrEntries(WellTranslatorGroup::ioContext()) > 0 )
    {
	wellsgrp_ = new uiWellsGrp( tabgrp );
	tabstack_->addTab( wellsgrp_ );
    }
    if ( nrEntries(uiPolyLinesGrp::polygonContext()) > 0 )
    {
	polylinesgrp_ = new uiPolyLinesGrp( tabgrp );
	tabstack_->addTab( polylinesgrp_ );
    }
    const bool has2dhor =
		nrEntries( EMHorizon2DTranslatorGroup::ioContext() ) > 0;
    const bool has3dhor =
		nrEntries( EMHorizon3DTranslatorGroup::ioContext() ) > 0;
    // One page serves both kinds, and the flags tell it which are present: with 2D horizons only
    // it is made with true, false.
    if ( has2dhor || has3dhor )
    {
	horizongrp_ = new uiHorizonGrp( tabgrp, has2dhor, has3dhor );
	tabstack_->addTab( horizongrp_ );
    }

    const BufferString miscdir =
		FilePath( GetDataDir().buf(), "Misc" ).fullPath();
    outfld_ = new uiFileInput( this, tr("Output file"),
		uiFileInput::Setup().forread(false).filter("*.gpkg")
				    .defseldir(miscdir).defaultext("gpkg") );
    outfld_->attach( alignedBelow, tabstack_ );
    appendfld_ = new uiCheckBox( this, tr("Append to Output") );
    appendfld_->attach( alignedBelow, outfld_ );

    // Covers the case that the horizon page is in front at opening: its selectors are then brought
    // up to date without a tab change.
    tabSelCB( nullptr );
}


uiGisOutputMainWin::~uiGisOutputMainWin()
{
    detachAllNotifiers();
}


void uiGisOutputMainWin::tabSelCB( CallBacker* )
{
    // The first page added is announced while the others are being made
    if ( !horizongrp_ || tabstack_->currentPageName() != horizongrp_->name() )
	return;

    if ( horizongrp_->hor2DFld()->isChecked() )
	horizongrp_->hor2Dsel( nullptr );
    if ( horizongrp_->hor3DFld()->isChecked() )
	horizongrp_->hor3Dsel( nullptr );
}


void uiGisOutputMainWin::getSelection( GisOutput::ExportSelection& sel ) const
{
    // Starting afresh clears whatever the caller passed in, and absent pages leave their parts at
    // the defaults.
    sel = GisOutput::ExportSelection();
    sel.survey_ = surveygrp_ && surveygrp_->doExport();
    if ( lines2dgrp_ && lines2dgrp_->doLineExport() )
    {
	lines2dgrp_->getGeomIDs( sel.lines_ );
	sel.stations_ = lines2dgrp_->doStationExport();
    }
    if ( randlinegrp_ )
	randlinegrp_->getSelected( sel.randomlines_ );
    if ( wellsgrp_ )
    {
	wellsgrp_->getSelected( sel.wells_ );
	sel.tracks_ = wellsgrp_->doTrackExport();
	sel.markers_ = wellsgrp_->doMarkerExport();
	sel.feet_ = wellsgrp_->inFeet();
    }
    if ( polylinesgrp_ )
	polylinesgrp_->getSelected( sel.polylines_ );
    if ( horizongrp_ && horizongrp_->doHorizonExport() )
    {
	sel.layer_ = horizongrp_->outputName();
	horizongrp_->getHorIds( sel.hor2d_, sel.hor3d_ );
	horizongrp_->getGeoMids( sel.horlines_ );
	// Only the horizontal part of the sampling is passed on; the Z range is dropped. Without a 3D
	// horizon the area stays undefined.
	TrcKeyZSampling area;
	horizongrp_->get3Dsel( area );
	sel.area_ = area.hsamp_;
    }
}


bool uiGisOutputMainWin::checkInput()
{
    if ( outfld_->isEmpty() )
    {
	uiMSG().error( tr("Please specify an output file") );
	return false;
    }
    if ( !horizongrp_ || !horizongrp_->doHorizonExport() )
	return true;

    MultiID hor2d, hor3d;
    horizongrp_->getHorIds( hor2d, hor3d );
    // Lines are demanded only with a 2D horizon: exporting a 3D one alone leaves hor2d undefined
    // and skips this test.
    if ( !hor2d.isUdf() && horizongrp_->num2DLinesChosen() < 1 )
    {
	tabstack_->setCurrentPage( horizongrp_ );
	uiMSG().error( tr("Please select the 2D line(s) to export") );
	return false;
    }
    if ( horizongrp_->outputName().isEmpty() )
    {
	tabstack_->setCurrentPage( horizongrp_ );
	uiMSG().error(
		tr("Please specify an output layer name for the horizon") );
	return false;
    }
    return true;
}


bool uiGisOutputMainWin::acceptOK( CallBacker* )
{
    if ( !checkInput() )
	return false;

    const BufferString fnm = outfld_->fileName();
    const bool append = appendfld_->isChecked();
    if ( !GisOutput::outputFileOK(fnm,append) )
	return false;

    GisOutput::ExportSelection sel;
    getSelection( sel );
    int nrfailures = 0;
    BufferString errmsg;
    // Failure has two grades: false gives an error and leaves the dialog open for another try,
    // while a nonzero nrfailures gives a warning and still counts as accepted.
    const bool written = GisOutput::writeGeopackage( fnm, append, sel,
		nrfailures, errmsg,
		[this]( const char* capt ) { setCaption( tr(capt) ); } );
    // Progress texts may have replaced the title, so it is put back before either outcome is
    // reported.
    setCaption( sCaption() );
    if ( !written )
    {
	uiMSG().error( tr("Cannot write the GeoPackage: %1").arg(errmsg) );
	return false;
    }
    if ( nrfailures > 0 )
	uiMSG().warning( tr("Export finished with errors, see the log") );
    return true;
}
