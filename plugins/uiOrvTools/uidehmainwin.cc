/*
 * Turns a choice of 2D lines, the 3D survey area or both into an inline/crossline area, and saves
 * a flat horizon over it. The range group holds the working area: a change of lines rewrites its
 * ranges, after which the 3D survey area is merged in if its box is ticked. Accepting reads the
 * area back from that group, so later edits there count. It then creates the horizon, saves it
 * under the chosen entry and, if asked, adds it to the scene.
 */
#include "uidehmainwin.h"
#include "orvtoolsgeom.h"
#include "uiorvtoolsinput.h"

#include "ui3drangegrp.h"
#include "uiseis2dlineselgrp.h"

#include "uibutton.h"
#include "uigeninput.h"
#include "uigroup.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uiodmain.h"
#include "uitaskrunner.h"
#include "uiscreenshots.h"

#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "errmsg.h"
#include "task.h"
#include "ptrman.h"
#include "seisioobjinfo.h"
#include "survgeom2d.h"
#include "survinfo.h"

uidehMainWin::uidehMainWin( uiParent* p )
    : uiDialog(p,uiDialog::Setup(tr("Create Horizon Covering 2D-3D Data Extent"),
				 uiString(),HelpKey("dax","deh")).modal(false))
{
    setCtrlStyle( OkAndCancel );
    setOkText( tr("Create") );
    setShrinkAllowed( true );
    enableSaveButton( tr("Display after create") );

    zfld_ = OrvTools::makeZField( this );

    auto* sep1 = new uiSeparator( this, "Hor Sep Data Extent" );
    sep1->attach( ensureBelow, zfld_ );
    auto* extentlbl = new uiLabel( this, tr("Data Extent") );
    extentlbl->attach( ensureBelow, sep1 );
    // This tracks the lowest control built so far. The line list and the 3D box are both optional,
    // so what follows is attached to whichever came last.
    uiBaseObject* last = extentlbl;

    BufferStringSet linenames;
    TypeSet<Pos::GeomID> geomids;
    SeisIOObjInfo::getLinesWithData( linenames, geomids );
    if ( SI().has2D() && !geomids.isEmpty() )
    {
	linesel_ = new OrvLib::uiSeis2DLineSelGrp( this, OD::ChooseZeroOrMore );
	linesel_->attach( alignedBelow, last );
	last = linesel_;
    }

    if ( SI().has3D() )
    {
	inc3dfld_ = new uiCheckBox( this, tr("Include 3D survey area") );
	inc3dfld_->setChecked( true );
	inc3dfld_->attach( alignedBelow, last );
	last = inc3dfld_;
    }

    auto* sep2 = new uiSeparator( this, "Output" );
    sep2->attach( ensureBelow, last );
    auto* outlbl = new uiLabel( this, tr("Output Horizon") );
    outlbl->attach( ensureBelow, sep2 );
    outfld_ = new uiSurfaceWrite( this, uiSurfaceWrite::Setup(
		EM::Horizon3D::typeStr(), EM::Horizon3D::userTypeStr()) );
    outfld_->attach( alignedBelow, outlbl );
    rangegrp_ = new OrvLib::ui3DRangeGrp( this, tr("Area Selection"), true );
    rangegrp_->attach( alignedBelow, outfld_ );

    if ( linesel_ )
	mAttachCB( linesel_->selectionChanged, uidehMainWin::lineSelChgCB );
    if ( inc3dfld_ )
    {
	mAttachCB( inc3dfld_->activated, uidehMainWin::include3DCB );
	// The box was ticked before its callback was attached, so the starting area has to be set by a
	// direct call.
	if ( inc3dfld_->isChecked() )
	    include3DCB( nullptr );
    }
}


uidehMainWin::~uidehMainWin()
{
    detachAllNotifiers();
}


void uidehMainWin::getLineEnds( const TypeSet<Pos::GeomID>& geomids,
				TypeSet<Coord>& ends )
{
    ends.erase();
    for ( const Pos::GeomID& gid : geomids )
    {
	const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	// A line without positions adds nothing, so three lines of which one is empty give four
	// points, in pairs of first and last.
	if ( !geom2d || geom2d->data().isEmpty() )
	    continue;
	const TypeSet<PosInfo::Line2DPos>& posns = geom2d->data().positions();
	ends.add( posns.first().coord_ );
	ends.add( posns.last().coord_ );
    }
}


TrcKeySampling uidehMainWin::linesArea( const TypeSet<Pos::GeomID>& geomids,
					const TrcKeySampling& current )
{
    TypeSet<Coord> ends;
    getLineEnds( geomids, ends );
    Interval<int> inlrg, crlrg;
    // No line with a position: as when none is chosen, not an area of
    // undefined numbers.
    if ( !OrvTools::lineEndsRange(ends,SI().binID2Coord(),inlrg,crlrg) )
	return TrcKeySampling();

    // Copying the current sampling keeps the step set in the group: a step of 2 stays 2 even if
    // the survey's is 1. Only undefined steps or steps below 1 are taken from the survey.
    TrcKeySampling tks( current );
    // The group starts without steps in a survey without 3D data.
    const BinID survstep = SI().sampling(false).hsamp_.step_;
    if ( mIsUdf(tks.step_.inl()) || tks.step_.inl() < 1 )
	tks.step_.inl() = survstep.inl();
    if ( mIsUdf(tks.step_.crl()) || tks.step_.crl() < 1 )
	tks.step_.crl() = survstep.crl();
    tks.start_ = BinID( inlrg.start, crlrg.start );
    tks.stop_ = BinID( inlrg.stop, crlrg.stop );
    return tks;
}


void uidehMainWin::lineSelChgCB( CallBacker* )
{
    TypeSet<Pos::GeomID> geomids;
    if ( linesel_ )
	linesel_->getChosen( geomids );
    // The group is set before include3DCB is called, because that method reads the area back and
    // widens it. With lines over inlines 110-130 and a survey of 100-124, the ticked box gives
    // 100-130.
    rangegrp_->setTrcKeySampling( geomids.isEmpty() ? TrcKeySampling()
		: linesArea(geomids,rangegrp_->getTrcKeySampling()) );
    include3DCB( nullptr );
}


void uidehMainWin::include3DCB( CallBacker* )
{
    // Unchecking leaves the area as it is.
    if ( !inc3dfld_ || !inc3dfld_->isChecked() )
	return;
    TrcKeySampling tks = rangegrp_->getTrcKeySampling();
    tks.include( SI().sampling(false).hsamp_, false );
    rangegrp_->setTrcKeySampling( tks );
}


bool uidehMainWin::acceptOK( CallBacker* )
{
    float z;
    if ( !OrvTools::getSurveyZ(*zfld_,z) )
	return false;

    const IOObj* ioobj = outfld_->selIOObj();
    if ( !ioobj )
	return false;

    if ( EM::IOObjInfo(ioobj).isOK() )
    {
	const uiString msg = tr("Horizon: %1\nalready exists.\n"
				"Do you wish to overwrite it?").arg(ioobj->name());
	// Declining leaves the window open with nothing created.
	if ( !uiMSG().askOverwrite(msg) )
	    return false;
    }

    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( z,
					rangegrp_->getTrcKeySampling() );
    if ( !hor )
    {
	ErrMsg( "uidehMainWin::acceptOK - creation of output horizon failed" );
	return false;
    }

    // The key ties the new horizon to the chosen entry, and is set before the saver is made from
    // it.
    hor->setMultiID( ioobj->key() );
    PtrMan<Executor> saver = hor->saver();
    uiTaskRunner taskrunner( this );
    // A missing saver and a save that did not complete are treated alike: the display step is
    // skipped and the window stays open.
    if ( !saver || !TaskRunner::execute(&taskrunner,*saver) )
    {
	ErrMsg( "uidehMainWin::acceptOK - saving output horizon failed" );
	return false;
    }

    if ( saveButtonChecked() )
    {
	// When a horizon is overwritten, an item of that name may still be in the scene. It is removed
	// first so that the new one does not appear beside it.
	uiODSceneMgr& scenemgr = ODMainWin()->sceneMgr();
	const VisID oldid = scenemgr.getIDFromName( hor->name() );
	if ( oldid.isValid() )
	    scenemgr.removeTreeItem( oldid );
	scenemgr.addEMItem( hor->id(), SceneID::udf() );
	scenemgr.updateTrees();
    }
    return true;
}


// For od_main --screenshot: the first two lines chosen, an output named.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvtools_data_extent_horizon", []( uiParent* p )
    {
	auto* win = new uidehMainWin( p );
	if ( OrvLib::uiSeis2DLineSelGrp* ls = win->lineSel() )
	{
	    TypeSet<Pos::GeomID> ids;
	    for ( int idx=0; idx<ls->geomIDs().size() && idx<2; idx++ )
		ids.add( ls->geomIDs()[idx] );
	    ls->setChosen( ids );
	}
	win->outputFld()->getObjSel()->setInputText( "Data extent" );
	return static_cast<uiBaseObject*>( win );
    } );
    return true;
}();
