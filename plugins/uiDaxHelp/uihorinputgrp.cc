/*
 * Lets the user choose a 2D horizon with some of its lines, a 3D horizon with an area, or both,
 * and turns that choice into ids, stored parameters and inline/crossline bounds. Selecting a
 * horizon refills the field below it: the line list through setHorizonLines, the area through
 * getHorizonArea. getHorIds decides which part counts; fillPar and getInputRange both start from
 * it, so a part that is left out is neither stored nor measured. The callbacks are first run by
 * initGrp, once the group is finalised.
 */
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"
#include "uibutton.h"
#include "uiioobjsel.h"
#include "uimainwin.h"
#include "uipossubsel.h"
#include "uiscreenshots.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioman.h"
#include "survgeom2d.h"
#include "survinfo.h"

namespace OrvLib
{

static uiPosSubSel::Setup areaSetup()
{
    return uiPosSubSel::Setup( false, false )
		.seltxt( uiString("Area subselection") ).choicetype( 2 );
}


uiHorInputGrp::uiHorInputGrp( uiParent* p, bool with2d, bool with3d,
			      bool showsubsel )
    : uiDlgGroup(p,tr("Input Data"))
{
    uiBaseObject* prev = nullptr;
    if ( with2d )
    {
	hor2dfld_ = new uiIOObjSel( this, EMHorizon2DTranslatorGroup::ioContext(),
				    uiStrings::s2DHorizon() );
	mAttachCB( hor2dfld_->selectionDone, uiHorInputGrp::hor2DselCB );
	// Zero lines must be a possible choice: it is how the 2D part is left out, see getHorIds.
	linesel_ = new uiSeis2DLineSelGrp( this, OD::ChooseZeroOrMore );
	linesel_->attach( alignedBelow, hor2dfld_ );
	prev = linesel_;
    }

    if ( with3d )
    {
	if ( with2d )
	{
	    inc3dhorfld_ = new uiCheckBox( this, tr("Include 3D horizon") );
	    inc3dhorfld_->setChecked( true );
	    inc3dhorfld_->attach( alignedBelow, prev );
	    mAttachCB( inc3dhorfld_->activated, uiHorInputGrp::exp3DselCB );
	    prev = inc3dhorfld_;
	}
	hor3dfld_ = new uiIOObjSel( this, EMHorizon3DTranslatorGroup::ioContext(),
				    uiStrings::s3DHorizon() );
	if ( prev )
	    hor3dfld_->attach( alignedBelow, prev );
	mAttachCB( hor3dfld_->selectionDone, uiHorInputGrp::hor3DselCB );
	subsel_ = new uiPosSubSel( this, areaSetup() );
	subsel_->attach( alignedBelow, hor3dfld_ );
	// Only the display depends on showsubsel. A hidden area field still follows the 3D horizon,
	// and get3Dsel and fillPar still read it.
	subsel_->display( showsubsel );
    }

    // At least one part has to be made, as otherwise both pointers are null here.
    setHAlignObj( hor2dfld_ ? hor2dfld_ : hor3dfld_ );
    mAttachCB( postFinalise(), uiHorInputGrp::initGrp );
}


uiHorInputGrp::~uiHorInputGrp()
{
    detachAllNotifiers();
}


bool uiHorInputGrp::counts3D() const
{
    return hor3dfld_ && (!hor2dfld_ || (inc3dhorfld_ && inc3dhorfld_->isChecked()));
}


void uiHorInputGrp::getHorIds( MultiID& hor2d, MultiID& hor3d ) const
{
    // Reset first, so that a part that does not count leaves no earlier id in the caller's
    // variables.
    hor2d.setUdf();
    hor3d.setUdf();
    if ( hor2dfld_ && num2DLinesChosen() > 0 )
	if ( const IOObj* ioobj = hor2dfld_->ioobj(true) )
	    hor2d = ioobj->key();
    if ( counts3D() )
	if ( const IOObj* ioobj = hor3dfld_->ioobj(true) )
	    hor3d = ioobj->key();
}


void uiHorInputGrp::getGeoMids( TypeSet<Pos::GeomID>& ids ) const
{
    ids.setEmpty();
    if ( linesel_ )
	linesel_->getChosen( ids );
}


void uiHorInputGrp::get3Dsel( TrcKeyZSampling& tkzs ) const
{
    tkzs.init( false );
    if ( subsel_ )
	tkzs = subsel_->envelope();
}


int uiHorInputGrp::num2DLinesChosen() const
{
    return linesel_ ? linesel_->nrChosen() : 0;
}


bool uiHorInputGrp::fillPar( IOPar& iop ) const
{
    MultiID hor2d, hor3d;
    getHorIds( hor2d, hor3d );
    if ( !hor2d.isUdf() )
    {
	TypeSet<Pos::GeomID> ids;
	getGeoMids( ids );
	iop.set( sKey2DHorizonID(), hor2d );
	iop.set( sKey2DLineIDNr(), ids.size() );
	// The count goes with numbered keys: two chosen lines give a count of 2 and ids under index 0
	// and 1. A defined hor2d means that at least one line is chosen.
	for ( int idx=0; idx<ids.size(); idx++ )
	    iop.set( IOPar::compKey(sKey2DLineID(),idx), ids[idx].asInt() );
    }
    if ( !hor3d.isUdf() )
    {
	iop.set( sKey3DHorizonID(), hor3d );
	TrcKeyZSampling tkzs;
	get3Dsel( tkzs );
	// Only the inline/crossline part of the area is stored, not its Z range.
	tkzs.hsamp_.fillPar( iop );
    }
    return true;
}


bool uiHorInputGrp::usePar( const IOPar& iop )
{
    // Off until the list proves to hold a 3D horizon, so a list without one leaves the 3D part
    // out. A group with only a 3D part has no box and keeps its present horizon.
    if ( inc3dhorfld_ )
	inc3dhorfld_->setChecked( false );

    MultiID hor3d;
    if ( iop.get(sKey3DHorizonID(),hor3d) && hor3dfld_ && subsel_ )
    {
	hor3dfld_->setInput( hor3d );
	TrcKeyZSampling tkzs;
	tkzs.usePar( iop );
	// Has to follow the choice of horizon, because hor3DselCB puts the horizon's own sampling in
	// this field and would overwrite the stored area.
	subsel_->setInput( tkzs );
	if ( inc3dhorfld_ )
	    inc3dhorfld_->setChecked( true );
    }

    MultiID hor2d;
    if ( iop.get(sKey2DHorizonID(),hor2d) && linesel_ )
    {
	// Its lines are listed before choosing among them.
	const IOObj* cur = hor2dfld_->ioobj( true );
	if ( !cur || cur->key() != hor2d )
	    hor2dfld_->setInput( hor2d );
	// Stays 0 when the key is absent, and the present choice of lines is then left alone. An index
	// without an id is skipped.
	int nrlines = 0;
	iop.get( sKey2DLineIDNr(), nrlines );
	TypeSet<Pos::GeomID> ids;
	for ( int idx=0; idx<nrlines; idx++ )
	{
	    int id;
	    if ( iop.get(IOPar::compKey(sKey2DLineID(),idx),id) )
		ids.add( Pos::GeomID(id) );
	}
	if ( nrlines > 0 )
	    linesel_->setChosen( ids );
    }
    return true;
}


bool uiHorInputGrp::getInputRange( Interval<int>& inl, Interval<int>& crl )
{
    // Both stay undefined when no position is found, and the result is still true. Callers have to
    // test the ranges as well as the return value.
    inl = Interval<int>( mUdf(int), mUdf(int) );
    crl = Interval<int>( mUdf(int), mUdf(int) );
    MultiID hor2d, hor3d;
    getHorIds( hor2d, hor3d );

    // An undefined inl.start means that nothing has been included yet, so the first position sets
    // both ranges. Positions 100/500 and then 90/520 give inlines 90 to 100 and crosslines 500 to
    // 520.
    auto include = [&]( int i, int c )
    {
	if ( mIsUdf(inl.start) )
	    { inl = Interval<int>( i, i ); crl = Interval<int>( c, c ); return; }
	inl.start = std::min( inl.start, i ); inl.stop = std::max( inl.stop, i );
	crl.start = std::min( crl.start, c ); crl.stop = std::max( crl.stop, c );
    };

    if ( !hor2d.isUdf() )
    {
	const EM::IOObjInfo info( hor2d );
	if ( !info.isOK() )
	{
	    ErrMsg( "uiHorInputGrp::getInputRange - reading 2D horizon failed" );
	    return false;
	}
	TypeSet<StepInterval<int> > trcrgs;
	TypeSet<Pos::GeomID> horids;
	if ( !info.getTrcRanges(trcrgs) || !info.getGeomIDs(horids) )
	{
	    ErrMsg( "uiHorInputGrp::getInputRange - reading 2D horizon trace "
		    "ranges failed" );
	    return false;
	}
	TypeSet<Pos::GeomID> chosen;
	getGeoMids( chosen );
	for ( const Pos::GeomID& gid : chosen )
	{
	    const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	    const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	    // trcrgs and horids run parallel, so the line's place in one is its index in the other. A
	    // chosen line that the horizon lacks is passed over without an error.
	    const int lidx = horids.indexOf( gid );
	    if ( !geom2d || lidx < 0 || !trcrgs.validIdx(lidx) )
		continue;
	    for ( int trcnr : { trcrgs[lidx].start, trcrgs[lidx].stop } )
	    {
		// A trace number the geometry lacks has no position.
		const Coord crd = geom2d->getPosByTrcNr( trcnr );
		if ( !crd.isDefined() )
		    continue;
		// Brings the 2D position into the survey's inline/crossline numbers, so that it can share
		// one pair of bounds with the 3D horizon.
		const BinID bid = SI().transform( crd );
		include( bid.inl(), bid.crl() );
	    }
	}
    }

    if ( !hor3d.isUdf() )
    {
	// The reference is held until the ranges have been read, so the object cannot be deleted
	// meanwhile.
	RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( hor3d );
	if ( !obj )
	{
	    ErrMsg( "uiHorInputGrp::getInputRange - loading 3D horizon failed" );
	    return false;
	}
	const auto* hor = dynamic_cast<const EM::Horizon3D*>( obj.ptr() );
	if ( !hor )
	{
	    ErrMsg( "uiHorInputGrp::getInputRange - casting 3D horizon failed" );
	    return false;
	}
	const StepInterval<int> rows = hor->geometry().rowRange();
	const StepInterval<int> cols = hor->geometry().colRange();
	if ( !mIsUdf(rows.start) && !mIsUdf(cols.start) )
	{
	    // Rows are inlines and columns crosslines; two opposite corners are enough to bound the
	    // rectangle.
	    include( rows.start, cols.start );
	    include( rows.stop, cols.stop );
	}
    }
    return true;
}


void uiHorInputGrp::hor2DselCB( CallBacker* )
{
    if ( !hor2dfld_ || !linesel_ )
	return;

    const IOObj* ioobj = hor2dfld_->ioobj( true );
    if ( !ioobj )
	{ linesel_->clear(); return; }
    // Keeping the choice lets lines that both horizons have stay chosen when the user switches
    // from one to the other.
    if ( !setHorizonLines(*linesel_,*ioobj,true) )
	ErrMsg( BufferString("uiHorInputGrp::hor2DselCB - cannot read ",
			     ioobj->name()) );
}


void uiHorInputGrp::hor3DselCB( CallBacker* )
{
    if ( !hor3dfld_ || !subsel_ )
	return;

    const IOObj* ioobj = hor3dfld_->ioobj( true );
    if ( !ioobj )
	return;
    TrcKeyZSampling tkzs;
    BufferString why;
    // On failure the area field keeps what it had, and only the log tells.
    if ( getHorizonArea(*ioobj,tkzs.hsamp_,why) )
	subsel_->setInput( tkzs );
    else
	ErrMsg( BufferString("uiHorInputGrp::hor3DselCB - ",why) );
}


// Greys out the 3D fields while the box is unchecked. Their contents stay, so checking it again
// brings back the same horizon and area.
void uiHorInputGrp::exp3DselCB( CallBacker* )
{
    const bool sens = !hor2dfld_ || !inc3dhorfld_ || inc3dhorfld_->isChecked();
    if ( hor3dfld_ )
    {
	hor3dfld_->setSensitive( sens );
	for ( uiBaseObject* child : hor3dfld_->children() )
	    child->setSensitive( sens );
    }
    if ( subsel_ )
	subsel_->setSensitive( sens );
}


// Treats the horizons present at the start as if they had just been selected, so that the lines,
// the area and the greying agree with them from the outset.
void uiHorInputGrp::initGrp( CallBacker* )
{
    if ( hor2dfld_ )
	hor2DselCB( nullptr );
    if ( hor3dfld_ )
    {
	hor3DselCB( nullptr );
	exp3DselCB( nullptr );
    }
}


bool setHorizonLines( uiSeis2DLineSelGrp& linesel, const IOObj& hor2d,
		      bool keepchosen )
{
    const EM::IOObjInfo info( &hor2d );
    if ( !info.isOK() )
	return false;

    // Read before setInput replaces the list. With A and B chosen and a new horizon on B and C,
    // only B is chosen afterwards. Without keepchosen this stays empty, and setChosen then leaves
    // no line chosen.
    TypeSet<Pos::GeomID> kept;
    if ( keepchosen )
	linesel.getChosen( kept );
    BufferStringSet nms;
    TypeSet<Pos::GeomID> ids;
    info.getLineNames( nms );
    info.getGeomIDs( ids );
    linesel.setInput( nms, ids );
    linesel.setChosen( kept );
    return true;
}


bool getHorizonArea( const IOObj& hor3d, TrcKeySampling& tks,
		     BufferString& why )
{
    const BufferString nm( hor3d.name() );
    const EM::IOObjInfo info( &hor3d );
    if ( !info.isOK() )
    {
	why = BufferString( "cannot read ", nm );
	return false;
    }
    EM::SurfaceIOData sd;
    uiString err;
    if ( !info.getSurfaceData(sd,err) )
    {
	why = BufferString( "cannot read surface data for ", nm );
	why.add( " - " ).add( err.getFullString() );
	return false;
    }
    // The only write to tks, so after a failure the caller's sampling is as it was.
    tks = sd.rg;
    return true;
}

} // namespace OrvLib


// For od_main --screenshot: both parts where the survey has them, the area
// shown, two lines chosen.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvlib_horizon_input_group", []( uiParent* p )
    {
	auto* dlg = new uiDialog( p, uiDialog::Setup(
		uiString("Horizon input group"),uiString("Input Data")) );
	const bool with2d = SI().has2D()
	    && IOM().nrEntries(EMHorizon2DTranslatorGroup::ioContext()) > 0;
	const bool with3d = SI().has3D()
	    && IOM().nrEntries(EMHorizon3DTranslatorGroup::ioContext()) > 0;
	// With neither kind of horizon in the survey the 2D part is made anyway, as the group needs
	// one.
	auto* grp = new OrvLib::uiHorInputGrp( dlg, with2d || !with3d, with3d,
					       true );
	// Sets off initGrp, so that the lines picked below come from the horizon's own list.
	grp->finalise();
	if ( OrvLib::uiSeis2DLineSelGrp* ls = grp->lineSel() )
	{
	    TypeSet<Pos::GeomID> ids;
	    for ( int idx=0; idx<ls->geomIDs().size() && idx<2; idx++ )
		ids.add( ls->geomIDs()[idx] );
	    ls->setChosen( ids );
	}
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
