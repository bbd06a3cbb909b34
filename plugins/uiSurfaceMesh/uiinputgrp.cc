#include "uiinputgrp.h"

#include "uipolygonparsel.h"
#include "uiseis2dlineselgrp.h"
#include "gridder2d.h"
#include "uiioobjsel.h"
#include "uipossubsel.h"
#include "emioobjinfo.h"
#include "emsurfaceiodata.h"
#include "errmsg.h"
#include "ioman.h"
#include "iopar.h"
#include "ptrman.h"

namespace
{

bool isCurrentVersion( const IOPar* iop )
{
    BufferString version;
    return iop && iop->get( orvGridder2D::sKeyVersion(), version ) &&
	   version == orvGridder2D::sCurrentVersion();
}

// The entry shown in a reading selector, also while its box is off (a
// selector's own ioobj() is null then).
PtrMan<IOObj> shownEntry( const uiIOObjSel& sel )
{
    const BufferString nm( sel.getInput() );
    if ( nm.isEmpty() )
	return PtrMan<IOObj>();
    return PtrMan<IOObj>( IOM().getLocal(nm,sel.ctxt().trgroup_) );
}

// The indexed keys "<key>.0" .. of a count; a count cannot exceed the keys
// present, so a damaged count costs no endless look-ups.
int boundedCount( const IOPar& iop, const char* countkey )
{
    int nr = 0;
    iop.get( countkey, nr );
    return std::max( 0, std::min(nr,iop.size()) );
}

} // namespace


uiInputGrp::uiInputGrp( uiParent* p, bool has2d, bool has3d )
    : uiDlgGroup(p,tr("Input Data"))
{
    hor2dfld_ = new uiIOObjSel( this, EMHorizon2DTranslatorGroup::ioContext(),
		uiIOObjSel::Setup(uiStrings::s2DHorizon()).optional(true) );
    linesel_ = new OrvLib::uiSeis2DLineSelGrp( this, OD::ChooseZeroOrMore );
    linesel_->attach( alignedBelow, hor2dfld_ );

    hor3dfld_ = new uiIOObjSel( this, EMHorizon3DTranslatorGroup::ioContext(),
		uiIOObjSel::Setup(uiStrings::s3DHorizon()).optional(true) );
    hor3dfld_->attach( alignedBelow, linesel_ );
    subsel_ = new uiPosSubSel( this, uiPosSubSel::Setup(false,false)
		.seltxt(tr("Area subselection")).choicetype(2) );
    subsel_->attach( alignedBelow, hor3dfld_ );

    contourfld_ = new OrvLib::uiPolygonParSel( this,
			tr("Contour Polygons/Polylines"), true );
    contourfld_->attach( alignedBelow, subsel_ );

    hor2dfld_->setSensitive( has2d );
    linesel_->setSensitive( has2d );
    hor3dfld_->setSensitive( has3d );
    subsel_->setSensitive( has3d );
    hor2dfld_->setChecked( false );
    hor3dfld_->setChecked( false );

    mAttachCB( hor2dfld_->selectionDone, uiInputGrp::hor2DselCB );
    mAttachCB( hor3dfld_->selectionDone, uiInputGrp::hor3DselCB );
    mAttachCB( hor2dfld_->optionalChecked, uiInputGrp::availabilityCB );
    mAttachCB( hor3dfld_->optionalChecked, uiInputGrp::availabilityCB );
    mAttachCB( IOM().entryAdded, uiInputGrp::availabilityCB );
    mAttachCB( IOM().entryRemoved, uiInputGrp::availabilityCB );

    setHAlignObj( hor2dfld_ );
    refresh();
}


uiInputGrp::~uiInputGrp()
{
    detachAllNotifiers();
}


void uiInputGrp::hor2DselCB( CallBacker* )
{
    PtrMan<IOObj> ioobj = shownEntry( *hor2dfld_ );
    if ( !ioobj )
	{ linesel_->clear(); return; }

    const EM::IOObjInfo info( ioobj.ptr() );
    if ( !info.isOK() )
    {
	ErrMsg( BufferString("uiInputGrp::hor2DselCB - cannot read ",
			     ioobj->name()) );
	return;
    }

    TypeSet<Pos::GeomID> kept;
    if ( hor2dfld_->isChecked() )
	linesel_->getChosen( kept );
    BufferStringSet nms;
    TypeSet<Pos::GeomID> ids;
    info.getLineNames( nms );
    info.getGeomIDs( ids );
    linesel_->setInput( nms, ids );
    linesel_->setChosen( kept );
}


void uiInputGrp::hor3DselCB( CallBacker* )
{
    PtrMan<IOObj> ioobj = shownEntry( *hor3dfld_ );
    if ( !ioobj )
	return;

    const BufferString nm( ioobj->name() );
    const EM::IOObjInfo info( ioobj.ptr() );
    if ( !info.isOK() )
    {
	ErrMsg( BufferString("uiInputGrp::hor3DselCB - cannot read ",nm) );
	return;
    }
    EM::SurfaceIOData sd;
    uiString err;
    if ( !info.getSurfaceData(sd,err) )
    {
	ErrMsg( BufferString("uiInputGrp::hor3DselCB - cannot read surface "
			     "data for ",nm).add(" - ").add(err.getFullString()) );
	return;
    }
    TrcKeyZSampling tkzs;
    tkzs.hsamp_ = sd.rg;
    subsel_->setInput( tkzs );
}


void uiInputGrp::availabilityCB( CallBacker* )
{
    const int nr2d = IOM().nrEntries( EMHorizon2DTranslatorGroup::ioContext() );
    const int nr3d = IOM().nrEntries( EMHorizon3DTranslatorGroup::ioContext() );
    hor2dfld_->setSensitive( nr2d > 0 );
    hor2dfld_->updateInput();
    linesel_->setSensitive( nr2d > 0 && hor2dfld_->isChecked() );
    hor3dfld_->setSensitive( nr3d > 0 );
    hor3dfld_->updateInput();
    subsel_->setSensitive( nr3d > 0 && hor3dfld_->isChecked() );
}


void uiInputGrp::refresh()
{
    if ( hor2dfld_->isChecked() )
	hor2DselCB( nullptr );
    if ( hor3dfld_->isChecked() )
	hor3DselCB( nullptr );
}


bool uiInputGrp::fillPar( IOPar& iop ) const
{
    IOPar par;
    par.set( orvGridder2D::sKeyVersion(), orvGridder2D::sCurrentVersion() );

    const IOObj* hor2d = hor2dfld_->ioobj( true );
    TypeSet<Pos::GeomID> geomids;
    linesel_->getChosen( geomids );
    if ( hor2d && !geomids.isEmpty() )
    {
	par.set( orvGridder2D::sKey2DHorizonID(), hor2d->key() );
	par.set( orvGridder2D::sKey2DLineIDNr(), geomids.size() );
	for ( int idx=0; idx<geomids.size(); idx++ )
	    par.set( IOPar::compKey(orvGridder2D::sKey2DLineID(),idx),
		     geomids[idx].asInt() );
    }

    if ( const IOObj* hor3d = hor3dfld_->ioobj(true) )
    {
	par.set( orvGridder2D::sKey3DHorizonID(), hor3d->key() );
	subsel_->envelope().hsamp_.fillPar( par );
    }

    const TypeSet<MultiID>& contourids = contourfld_->selPolygonIDs();
    par.set( orvGridder2D::sKeyContourPolyNr(), contourids.size() );
    for ( int idx=0; idx<contourids.size(); idx++ )
	par.set( IOPar::compKey(orvGridder2D::sKeyContourPolyID(),idx),
		 contourids[idx] );

    iop.mergeComp( par, orvGridder2D::sKeyInput() );
    return true;
}


void uiInputGrp::usePar( const IOPar& iop )
{
    PtrMan<IOPar> par = iop.subselect( orvGridder2D::sKeyInput() );
    if ( !isCurrentVersion(par.ptr()) )
	return;

    MultiID hor3d;
    if ( par->get(orvGridder2D::sKey3DHorizonID(),hor3d) &&
	 EM::IOObjInfo(hor3d).isOK() )
    {
	hor3dfld_->setSensitive( true );
	subsel_->setSensitive( true );
	hor3dfld_->setChecked( true );
	hor3dfld_->setInput( hor3d );
	TrcKeyZSampling tkzs;
	tkzs.usePar( *par );
	subsel_->setInput( tkzs, true );
    }

    MultiID hor2d;
    if ( par->get(orvGridder2D::sKey2DHorizonID(),hor2d) &&
	 EM::IOObjInfo(hor2d).isOK() )
    {
	hor2dfld_->setSensitive( true );
	linesel_->setSensitive( true );
	hor2dfld_->setChecked( true );
	// The stored horizon's own lines are the ones to choose from
	hor2dfld_->setInput( hor2d );
	hor2DselCB( nullptr );
	const int nrlines = boundedCount( *par, orvGridder2D::sKey2DLineIDNr() );
	TypeSet<Pos::GeomID> geomids;
	for ( int idx=0; idx<nrlines; idx++ )
	{
	    int geomid;
	    if ( par->get(IOPar::compKey(orvGridder2D::sKey2DLineID(),idx),
			  geomid) )
		geomids += Pos::GeomID( geomid );
	}
	if ( nrlines > 0 )
	    linesel_->setChosen( geomids );
    }

    contourfld_->setEmpty();
    const int nrcontours = boundedCount( *par,
					 orvGridder2D::sKeyContourPolyNr() );
    TypeSet<MultiID> contourids;
    for ( int idx=0; idx<nrcontours; idx++ )
    {
	MultiID mid;
	if ( !par->get(IOPar::compKey(orvGridder2D::sKeyContourPolyID(),idx),
		       mid) )
	    return;
	contourids += mid;
    }
    if ( !contourids.isEmpty() )
	contourfld_->setSelectedPolygons( contourids );
}
