/*
 * Holds the option groups of a GIS export dialog, one per kind of data, and two helpers for
 * counting stored objects and vetting the output file. The groups write nothing themselves: they
 * answer whether their data is to be exported and hand out the chosen ids. For most groups
 * choosing nothing means no export. The horizon group is the only one with state to keep up: its
 * callbacks refill the line chooser and area selection from the selected horizon, and follow
 * horizons being added or removed.
 */
#include "uigisoutputgrps.h"

#include "uibutton.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uipossubsel.h"
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"

#include "errmsg.h"
#include "file.h"
#include "ioman.h"
#include "pickset.h"
#include "uigeopackagewriter.h"

int GisOutput::nrEntries( const IOObjContext& ctxt )
{
    // The directory is read anew on each call, so the count follows changes in the data store.
    return IODirEntryList( IODir(ctxt.getSelKey()), ctxt ).size();
}


// True means the caller may go on. When it is false the user has already been told or has
// declined, so the caller needs no message of its own.
bool GisOutput::outputFileOK( const BufferString& fnm, bool append )
{
    if ( !File::exists(fnm) )
	return true;

    // Only a file of the user's is ever replaced or appended to
    if ( !File::isFile(fnm) )
    {
	uiMSG().error( uiString("The output '%1' is not a regular file")
			.arg(fnm) );
	return false;
    }
    // Appending keeps the existing content, so the user is asked only when the file would be
    // replaced.
    return append || uiMSG().askOverwrite( uiString(
	    "The file '%1' exists.\nDo you want to overwrite it?").arg(fnm) );
}

using GisOutput::nrEntries;


// uiSurveyGrp

uiSurveyGrp::uiSurveyGrp( uiParent* p )
    : uiDlgGroup(p,tr("Survey"))
{
    expfld_ = new uiGenInput( this, tr("Export Survey Box"),
		    BoolInpSpec(true,uiStrings::sYes(),uiStrings::sNo()) );
    setHAlignObj( expfld_ );
}


uiSurveyGrp::~uiSurveyGrp()
{}


bool uiSurveyGrp::doExport() const
{
    return expfld_->getBoolValue();
}


// ui2DLinesGrp

ui2DLinesGrp::ui2DLinesGrp( uiParent* p )
    : uiDlgGroup(p,tr("2D Lines"))
{
    stationsfld_ = new uiCheckBox( this, tr("Export 2D Stations") );
    linesel_ = new OrvLib::uiSeis2DLineSelGrp( this, OD::ChooseZeroOrMore );
    linesel_->attach( alignedBelow, stationsfld_ );
}


ui2DLinesGrp::~ui2DLinesGrp()
{}


bool ui2DLinesGrp::doLineExport() const
{
    return linesel_->nrChosen() > 0;
}


bool ui2DLinesGrp::doStationExport() const
{
    // Stations belong to chosen lines, so the checkbox counts for nothing while no line is chosen.
    return doLineExport() && stationsfld_->isChecked();
}


void ui2DLinesGrp::getGeomIDs( TypeSet<Pos::GeomID>& ids ) const
{
    linesel_->getChosen( ids );
}


// uiGisObjListGrp

uiGisObjListGrp::uiGisObjListGrp( uiParent* p, const uiString& caption,
				  const IOObjContext& ctxt,
				  const uiString& label )
    : uiDlgGroup(p,caption)
    , ctio_(ctxt)
{
    // ChooseZeroOrMore makes an empty choice valid; doExport() reads it as leaving this kind of
    // data out.
    selgrp_ = new uiIOObjSelGrp( this, ctio_.ctxt_, label,
		uiIOObjSelGrp::Setup(OD::ChooseZeroOrMore).withmanipbuts(false) );
    setHAlignObj( selgrp_ );
}


uiGisObjListGrp::~uiGisObjListGrp()
{}


bool uiGisObjListGrp::doExport() const
{
    return selgrp_->nrChosen() > 0;
}


void uiGisObjListGrp::getSelected( TypeSet<MultiID>& keys ) const
{
    selgrp_->getChosen( keys );
}


uiRandomLinesGrp::uiRandomLinesGrp( uiParent* p )
    : uiGisObjListGrp(p,tr("Random Lines"),
		      RandomLineSetTranslatorGroup::ioContext(),
		      uiStrings::sLine(true))
{}


// uiWellsGrp

uiWellsGrp::uiWellsGrp( uiParent* p )
    : uiGisObjListGrp(p,tr("Wells"),WellTranslatorGroup::ioContext(),
		      uiStrings::sWells())
{
    // These boxes can be ticked with no well chosen, so the getters below combine each with
    // doExport().
    tracksfld_ = new uiCheckBox( this, tr("Export Well Tracks") );
    tracksfld_->attach( alignedBelow, selgrp_ );
    markersfld_ = new uiCheckBox( this, tr("Export Markers") );
    markersfld_->attach( alignedBelow, tracksfld_ );
    feetfld_ = new uiCheckBox( this, tr("Depths in Feet") );
    feetfld_->attach( rightOf, markersfld_ );
}


bool uiWellsGrp::doTrackExport() const
{
    return doExport() && tracksfld_->isChecked();
}


bool uiWellsGrp::doMarkerExport() const
{
    return doExport() && markersfld_->isChecked();
}


bool uiWellsGrp::inFeet() const
{
    return doExport() && feetfld_->isChecked();
}


// uiPolyLinesGrp

IOObjContext uiPolyLinesGrp::polygonContext()
{
    IOObjContext ctxt( PickSetTranslatorGroup::ioContext() );
    // Narrows the general pick set context to sets marked as polygon, so plain pick sets are not
    // offered. The constructor below calls this for its base class argument, before any member
    // exists, so it must not use members.
    ctxt.toselect_.require_.set( Pick::Set::sKeyType(),
				 Pick::Set::sKeyPolygon() );
    return ctxt;
}


uiPolyLinesGrp::uiPolyLinesGrp( uiParent* p )
    : uiGisObjListGrp(p,tr("Polylines"),polygonContext(),
		      uiStrings::sPolyLine(true))
{}


// uiHorizonGrp

uiHorizonGrp::uiHorizonGrp( uiParent* p, bool has2dhor, bool has3dhor )
    : uiDlgGroup(p,tr("Horizon"))
    , has2d_(has2dhor)
    , has3d_(has3dhor)
{
    layerfld_ = new uiGenInput( this, tr("Output Layer"), StringInpSpec() );

    hor2dfld_ = new uiIOObjSel( this, EMHorizon2DTranslatorGroup::ioContext(),
		uiIOObjSel::Setup(uiStrings::s2DHorizon()).optional(true) );
    // Both selectors start unchecked, so doHorizonExport() is false until the user ticks one.
    hor2dfld_->setChecked( false );
    hor2dfld_->attach( alignedBelow, layerfld_ );
    linesel_ = new OrvLib::uiSeis2DLineSelGrp( this, OD::ChooseZeroOrMore );
    linesel_->attach( alignedBelow, hor2dfld_ );

    hor3dfld_ = new uiIOObjSel( this, EMHorizon3DTranslatorGroup::ioContext(),
		uiIOObjSel::Setup(uiStrings::s3DHorizon()).optional(true) );
    hor3dfld_->setChecked( false );
    hor3dfld_->attach( alignedBelow, linesel_ );
    subsel_ = new uiPosSubSel( this, uiPosSubSel::Setup(false,false)
		.seltxt(tr("Area subselection")).choicetype(2) );
    subsel_->attach( alignedBelow, hor3dfld_ );
    setHAlignObj( hor2dfld_ );

    // Attached only now because the handlers use linesel_ and subsel_, which must exist before any
    // of them can run.
    mAttachCB( hor2dfld_->selectionDone, uiHorizonGrp::hor2Dsel );
    mAttachCB( hor3dfld_->selectionDone, uiHorizonGrp::hor3Dsel );
    mAttachCB( hor2dfld_->optionalChecked, uiHorizonGrp::checked2DCB );
    mAttachCB( hor3dfld_->optionalChecked, uiHorizonGrp::checked3DCB );
    mAttachCB( IOM().entryAdded, uiHorizonGrp::storeChgCB );
    mAttachCB( IOM().entryRemoved, uiHorizonGrp::storeChgCB );
    updateAvailability();
}


uiHorizonGrp::~uiHorizonGrp()
{
    // IOM() outlives this group; without detaching, a later added or removed entry would call into
    // a destroyed object.
    detachAllNotifiers();
}


bool uiHorizonGrp::doHorizonExport() const
{
    MultiID hor2d, hor3d;
    getHorIds( hor2d, hor3d );
    // One horizon is enough: 2D and 3D can be exported alone or together.
    return !hor2d.isUdf() || !hor3d.isUdf();
}


void uiHorizonGrp::getHorIds( MultiID& hor2d, MultiID& hor3d ) const
{
    // An unchecked selector gives no object
    const IOObj* ioobj2d = hor2dfld_->ioobj( true );
    hor2d = ioobj2d ? ioobj2d->key() : MultiID::udf();
    const IOObj* ioobj3d = hor3dfld_->ioobj( true );
    hor3d = ioobj3d ? ioobj3d->key() : MultiID::udf();
}


int uiHorizonGrp::num2DLinesChosen() const
{
    // Lines remain chosen in the list when the 2D horizon is unchecked, so the check state
    // decides, here and in getGeoMids().
    return hor2dfld_->isChecked() ? linesel_->nrChosen() : 0;
}


void uiHorizonGrp::getGeoMids( TypeSet<Pos::GeomID>& ids ) const
{
    // Emptied first, so a list passed in with old ids comes back empty when the 2D horizon is
    // unchecked.
    ids.setEmpty();
    if ( hor2dfld_->isChecked() )
	linesel_->getChosen( ids );
}


void uiHorizonGrp::get3Dsel( TrcKeyZSampling& tkzs ) const
{
    // tkzs is overwritten either way, so the caller does not keep an earlier area when the 3D
    // horizon is unchecked.
    if ( hor3dfld_->isChecked() )
	tkzs = subsel_->envelope();
    else
	tkzs.init( false );
}


BufferString uiHorizonGrp::outputName() const
{
    return BufferString( layerfld_->text() );
}


const char* uiHorizonGrp::columnName() const
{
    // The column name is fixed, unlike the layer name, which the user types in.
    return uiGeopackageWriter::sKeyZVals();
}


// Makes the line chooser follow the selected 2D horizon; without one the list is cleared, so lines
// of an earlier horizon cannot be exported.
void uiHorizonGrp::hor2Dsel( CallBacker* )
{
    const IOObj* ioobj = hor2dfld_->ioobj( true );
    if ( !ioobj )
	{ linesel_->clear(); return; }
    if ( !OrvLib::setHorizonLines(*linesel_,*ioobj,hor2dfld_->isChecked()) )
	ErrMsg( BufferString("uiHorizonGrp::hor2Dsel - cannot read ",
			     ioobj->name()) );
}


void uiHorizonGrp::hor3Dsel( CallBacker* )
{
    const IOObj* ioobj = hor3dfld_->ioobj( true );
    if ( !ioobj )
	return;
    TrcKeyZSampling tkzs;
    BufferString why;
    // The area selection changes only when the horizon's area could be read. Otherwise it keeps
    // its previous input and the reason goes to the error log.
    if ( OrvLib::getHorizonArea(*ioobj,tkzs.hsamp_,why) )
	subsel_->setInput( tkzs );
    else
	ErrMsg( BufferString("uiHorizonGrp::hor3Dsel - ",why) );
}


void uiHorizonGrp::checked2DCB( CallBacker* )
{
    // Availability comes first, so the chooser is enabled before it is filled. Unchecking only
    // disables it and leaves its lines as they are.
    updateAvailability();
    // The chooser offers the lines of the horizon now in the selector
    if ( hor2dfld_->isChecked() )
	hor2Dsel( nullptr );
}


// Works as checked2DCB() does, with the area selection in place of the line chooser.
void uiHorizonGrp::checked3DCB( CallBacker* )
{
    updateAvailability();
    if ( hor3dfld_->isChecked() )
	hor3Dsel( nullptr );
}


void uiHorizonGrp::storeChgCB( CallBacker* )
{
    updateAvailability();
}


// Sets the enabled state of the four fields from two facts: whether a horizon of that kind exists
// and whether its selector is checked. If the last 2D horizon is removed while checked, has2d_
// turns false and both the selector and the line chooser are disabled.
void uiHorizonGrp::updateAvailability()
{
    // Horizons may have been added or removed since the dialog was made
    has2d_ = nrEntries( EMHorizon2DTranslatorGroup::ioContext() ) > 0;
    has3d_ = nrEntries( EMHorizon3DTranslatorGroup::ioContext() ) > 0;
    hor2dfld_->setSensitive( has2d_ );
    hor2dfld_->updateInput();
    linesel_->setSensitive( has2d_ && hor2dfld_->isChecked() );
    hor3dfld_->setSensitive( has3d_ );
    hor3dfld_->updateInput();
    subsel_->setSensitive( has3d_ && hor3dfld_->isChecked() );
}
