/*
 * Decides which gridding fields are shown and editable, and turns the choices into one block of
 * keys and back. Scope and method steer the rest: their callbacks show, hide or lock the dependent
 * fields, and refresh runs both by hand after a restore. The method's index is shared by the
 * choice field, MethodNames and methodgrps_, so these must keep the same order. Writing stamps the
 * block with a version, and restoring does nothing unless that version matches.
 */
#include "uigridgrp.h"

#include "ui2d3dinterpol.h"
#include "ui3drangegrp.h"
#include "uipolygonparsel.h"
#include "gridder2d.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "iopar.h"
#include "ptrman.h"
#include "survinfo.h"

// A null list, a list without the version key and one with another version all give false, so
// usePar then leaves the fields as they stand.
static bool isCurrentVersion( const IOPar* iop )
{
    BufferString version;
    return iop && iop->get( orvGridder2D::sKeyVersion(), version ) &&
	   version == orvGridder2D::sCurrentVersion();
}


uiGridGrp::uiGridGrp( uiParent* p )
    : uiDlgGroup(p,tr("Gridding Parameters"))
{
    // One group, so that the horizon stands right next to the scope
    auto* scopegrp = new uiGroup( this, "Scope" );
    scopefld_ = new uiGenInput( scopegrp, tr("Grid Extent"),
			StringListInpSpec(orvGridder2D::ScopeTypeNames) );
    // Set before the callback is attached: scopeChgCB uses scopehorfld_ and rangegrp_, which are
    // not made yet.
    scopefld_->setValue( int(orvGridder2D::ConvexHull) );
    mAttachCB( scopefld_->valueChanged, uiGridGrp::scopeChgCB );

    scopehorfld_ = new uiSurfaceRead( scopegrp,
			uiIOSurface::Setup(EM::Horizon3D::typeStr()) );
    scopehorfld_->attach( rightOf, scopefld_ );
    mAttachCB( scopehorfld_->inpChange, uiGridGrp::scopeHorSelCB );
    scopegrp->setHAlignObj( scopefld_ );

    // Not snapped while it is built: the scope decides that at the end
    rangegrp_ = new OrvLib::ui3DRangeGrp( this, tr("Grid Area"), false );
    rangegrp_->attach( alignedBelow, scopegrp );
    rangegrp_->setSensitive( false, true );
    // The start and stop stay those of the survey and only the steps grow: with a factor of 5, a
    // step of 2 becomes 10.
    TrcKeySampling hs = SI().sampling( true ).hsamp_;
    hs.step_.inl() *= defaultStepFactor();
    hs.step_.crl() *= defaultStepFactor();
    rangegrp_->setTrcKeySampling( hs );

    methodfld_ = new uiGenInput( this, tr("Algorithm"),
			StringListInpSpec(orvGridder2D::MethodNames) );
    methodfld_->attach( alignedBelow, rangegrp_ );
    methodfld_->setValue( 0 );
    mAttachCB( methodfld_->valueChanged, uiGridGrp::methodChgCB );

    croppolyfld_ = new OrvLib::uiPolygonParSel( this, tr("Cropping Polygon"),
						false );
    croppolyfld_->attach( alignedBelow, methodfld_ );
    faultpolyfld_ = new OrvLib::uiPolygonParSel( this, tr("Fault Polygons"),
						 true );
    faultpolyfld_->attach( alignedBelow, croppolyfld_ );

    // A null entry ends the name table and stops the loop. The groups all hang below the same
    // field, as methodChgCB displays at most one of them.
    for ( int idx=0; orvGridder2D::MethodNames[idx]; idx++ )
    {
	ui2D3DInterpol* grp =
		ui2D3DInterpol::create( orvGridder2D::MethodNames[idx], this );
	if ( grp )
	    grp->attach( alignedBelow, faultpolyfld_ );
	// Kept by index, so that group i is method i
	methodgrps_ += grp;
    }

    setHAlignObj( methodfld_ );
    // The initial values were set before the callbacks were attached, so both are run once here to
    // hide and lock what does not apply.
    methodChgCB( nullptr );
    scopeChgCB( nullptr );
}


uiGridGrp::~uiGridGrp()
{
    // Cuts the callbacks made with mAttachCB, so that no field can call into a group that is being
    // destroyed.
    detachAllNotifiers();
}


int uiGridGrp::scopeType() const
{
    return scopefld_->getIntValue();
}


int uiGridGrp::methodIndex() const
{
    return methodfld_->getIntValue();
}


void uiGridGrp::methodChgCB( CallBacker* )
{
    const int method = methodIndex();
    for ( int idx=0; idx<methodgrps_.size(); idx++ )
	if ( methodgrps_[idx] )
	    methodgrps_[idx]->display( idx == method );
    // The index is tested before it is used on MethodNames. Hiding the fault field also has an
    // effect on the output, since fillPar writes fault polygons only while that field is
    // displayed.
    const bool withfaults = method >= 0 && method < methodgrps_.size() &&
	orvGridder2D::canHandleFaultPolygons( orvGridder2D::MethodNames[method] );
    faultpolyfld_->display( withfaults );
}


void uiGridGrp::scopeChgCB( CallBacker* )
{
    const int scope = scopeType();
    if ( scope == orvGridder2D::Horizon )
    {
	scopehorfld_->display( true );
	rangegrp_->displayFields( true );
	rangegrp_->setSensitive( false );
	// Snapping goes off before scopeHorSelCB fills in the area, so that the horizon's own range
	// and steps are taken over as they are.
	rangegrp_->setSnap( false );
	scopeHorSelCB( nullptr );
	return;
    }

    scopehorfld_->display( false );
    if ( scope == orvGridder2D::Range )
    {
	rangegrp_->displayFields( true );
	rangegrp_->setSensitive( true );
    }
    else
    {
	// The data decide where the grid starts and stops
	rangegrp_->displayFields( false, true );
	rangegrp_->setSensitive( false, true );
    }
    rangegrp_->setSnap( true );
}


void uiGridGrp::scopeHorSelCB( CallBacker* )
{
    // The horizon field can also change under another scope, for instance when usePar restores its
    // ID; this test keeps that from overwriting the area. Without a readable horizon the area
    // stays as it was.
    if ( scopeType() != orvGridder2D::Horizon )
	return;
    const IOObj* ioobj = scopehorfld_->selIOObj();
    if ( !ioobj )
	return;
    const EM::IOObjInfo info( ioobj );
    if ( !info.isOK() )
	return;
    const StepInterval<int> inl = info.getInlRange();
    const StepInterval<int> crl = info.getCrlRange();
    rangegrp_->setTrcKeySampling( TrcKeySampling(BinID(inl.start,crl.start),
			BinID(inl.stop,crl.stop), BinID(inl.step,crl.step)) );
}


void uiGridGrp::refresh()
{
    methodChgCB( nullptr );
    scopeChgCB( nullptr );
}


// An area typed in must be a real one: an empty field or a reversed range
// would give an absurd grid.
bool uiGridGrp::checkArea() const
{
    // Undefined numbers are very large, so an empty stop field would pass the comparison alone and
    // needs its own test. Equal ends are accepted: inlines 100 to 100 make a grid one line wide,
    // while 200 to 100 is refused.
    const TrcKeySampling hs = rangegrp_->getTrcKeySampling();
    const bool ok = !mIsUdf(hs.start_.inl()) && !mIsUdf(hs.stop_.inl()) &&
		    !mIsUdf(hs.start_.crl()) && !mIsUdf(hs.stop_.crl()) &&
		    hs.start_.inl() <= hs.stop_.inl() &&
		    hs.start_.crl() <= hs.stop_.crl();
    if ( !ok )
	uiMSG().error( tr("Please enter a valid grid area") );
    return ok;
}


bool uiGridGrp::fillPar( IOPar& iop ) const
{
    // The block is gathered in a list of its own, so the early returns below leave the caller's
    // list untouched; mergeComp later adds the keys under the GridDef prefix.
    IOPar par;
    par.set( orvGridder2D::sKeyVersion(), orvGridder2D::sCurrentVersion() );
    const int scope = scopeType();
    par.set( orvGridder2D::sKeyScopeType(), scope );
    if ( scope == orvGridder2D::Horizon )
	if ( const IOObj* ioobj = scopehorfld_->selIOObj() )
	    par.set( orvGridder2D::sKeyScopeHorID(), ioobj->key() );

    const TypeSet<MultiID>& cropids = croppolyfld_->selPolygonIDs();
    // No choice writes no key, which usePar reads back as an empty field.
    if ( cropids.size() == 1 )
	par.set( orvGridder2D::sKeyClipPolyID(), cropids[0] );

    const TypeSet<MultiID>& faultids = faultpolyfld_->selPolygonIDs();
    // Polygons chosen earlier stay in the field when the method changes to one that cannot use
    // them, but are not written. Two polygons give a count of 2 and IDs numbered 0 and 1.
    if ( faultpolyfld_->isDisplayed() && !faultids.isEmpty() )
    {
	par.set( orvGridder2D::sKeyFaultPolyNr(), faultids.size() );
	for ( int idx=0; idx<faultids.size(); idx++ )
	    par.set( IOPar::compKey(orvGridder2D::sKeyFaultPolyID(),idx),
		     faultids[idx] );
    }

    const TrcKeySampling hs = rangegrp_->getTrcKeySampling();
    // The steps are checked for every scope, whereas the start and stop are checked only for
    // Range, where the user types them.
    if ( mIsUdf(hs.step_.inl()) || mIsUdf(hs.step_.crl()) ||
	 hs.step_.inl() < 1 || hs.step_.crl() < 1 )
    {
	uiMSG().error( uiStrings::phrEnter(
			tr("positive integer value for steps")) );
	return false;
    }
    if ( scope == orvGridder2D::Range && !checkArea() )
	return false;

    rangegrp_->fillPar( par );
    const int method = methodIndex();
    // The const_cast is needed because methodGrp is not const; nothing is changed through it. An
    // index out of range gives null and returns before MethodNames is read with it.
    ui2D3DInterpol* grp = const_cast<uiGridGrp*>(this)->methodGrp( method );
    if ( !grp )
	return false;
    par.set( orvGridder2D::sKeyMethod(), orvGridder2D::MethodNames[method] );
    const bool res = grp->fillPar( par );
    iop.mergeComp( par, orvGridder2D::sKeyGridDef() );
    return res;
}


void uiGridGrp::usePar( const IOPar& iop )
{
    PtrMan<IOPar> par = iop.subselect( orvGridder2D::sKeyGridDef() );
    if ( !isCurrentVersion(par.ptr()) )
	return;

    // A missing or unknown scope number leaves the current choice. The test relies on Range being
    // the lowest scope value and Horizon the highest.
    int scope = -1;
    if ( par->get(orvGridder2D::sKeyScopeType(),scope) &&
	 scope >= orvGridder2D::Range && scope <= orvGridder2D::Horizon )
	scopefld_->setValue( scope );
    MultiID scopehorid;
    if ( par->get(orvGridder2D::sKeyScopeHorID(),scopehorid) )
	scopehorfld_->setInput( scopehorid );

    // Emptied first, so that a block without a cropping polygon clears an earlier choice instead
    // of keeping it.
    croppolyfld_->setEmpty();
    MultiID cropid;
    if ( par->get(orvGridder2D::sKeyClipPolyID(),cropid) )
	croppolyfld_->setSelectedPolygons( TypeSet<MultiID>(1,cropid) );

    faultpolyfld_->setEmpty();
    int nrfaults = 0;
    par->get( orvGridder2D::sKeyFaultPolyNr(), nrfaults );
    // A count cannot exceed the keys present: no endless look-ups
    nrfaults = std::min( nrfaults, par->size() );
    // The IDs are collected first and handed over in one call, so a gap in the numbering leaves
    // the field empty, not half filled.
    TypeSet<MultiID> faultids;
    for ( int idx=0; idx<nrfaults; idx++ )
    {
	MultiID mid;
	if ( !par->get(IOPar::compKey(orvGridder2D::sKeyFaultPolyID(),idx),
		       mid) )
	    { refresh(); return; }
	faultids += mid;
    }
    if ( !faultids.isEmpty() )
	faultpolyfld_->setSelectedPolygons( faultids );

    rangegrp_->usePar( *par );

    BufferString methodnm;
    par->get( orvGridder2D::sKeyMethod(), methodnm );
    // The method is stored by name and looked up here, so the stored block does not depend on the
    // table's order. An unknown name keeps the current method, and only the matching group reads
    // its parameters.
    for ( int idx=0; orvGridder2D::MethodNames[idx]; idx++ )
    {
	if ( methodnm != orvGridder2D::MethodNames[idx] )
	    continue;
	methodfld_->setValue( idx );
	if ( ui2D3DInterpol* grp = methodGrp(idx) )
	    grp->usePar( *par );
	break;
    }
    // Under the Horizon scope this reads the chosen horizon again, and its range, if readable,
    // replaces the area restored just above.
    refresh();
}
