/*
 * Hooks actions into the host's processing menu and its horizon and polygon tree menus, and runs
 * the window or dialog behind each. The polygon tools depend on polytreeitem_, recorded when the
 * polygon menu opens, because results are shown in its scene. Hulls and fault polylines are stored
 * first and then displayed; a constant-Z polyline is displayed first and stored from the callback
 * on a pick. The plain pointers to the main window, the tree item and the horizon window are
 * cleared through objectDeletedCB, and a survey change drops the horizon window and the held
 * polylines.
 */
#include "uiorvtoolsmgr.h"
#include "uicontourpoly.h"
#include "uiconvexhull.h"
#include "uidehmainwin.h"
#include "uifaultpoly.h"

#include "uiaction.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uiodmain.h"

#include "ioman.h"
#include "pickset.h"
#include "refcount.h"

uiOrvToolsMgr::uiOrvToolsMgr( uiODMain* appl )
    : appl_(appl)
{
    if ( appl_ )
    {
	mAttachCB( appl_->menuMgr().dTectMnuChanged, uiOrvToolsMgr::updateMenu );
	mAttachCB( appl_->objectToBeDeleted(), uiOrvToolsMgr::objectDeletedCB );
    }
    mAttachCB( IOM().surveyChanged, uiOrvToolsMgr::surveyChangeCB );
    mAttachCB( uiODPolygonParentTreeItem::showMenuNotifier(),
	       uiOrvToolsMgr::polygonTreeMenuCB );
    mAttachCB( uiODHorizonParentTreeItem::showMenuNotifier(),
	       uiOrvToolsMgr::horizonTreeMenuCB );
    // Called once by hand, because the notifier tells only of later changes and a menu that
    // already stands would lack the entry.
    updateMenu( nullptr );
}


uiOrvToolsMgr::~uiOrvToolsMgr()
{
    // Detached first, so that deleting dehwin_ below cannot call objectDeletedCB on a manager that
    // is being destroyed.
    detachAllNotifiers();
    forgetPolylines();
    delete dehwin_;
}


void uiOrvToolsMgr::updateMenu( CallBacker* )
{
    uiMenu* procmnu = appl_ ? appl_->menuMgr().procMnu() : nullptr;
    uiAction* horout = procmnu ? procmnu->findAction(
			uiActionSeparString("Create Horizon Output") ) : nullptr;
    if ( !horout || !horout->getMenu() )
	return;
    horout->getMenu()->insertAction( new uiAction(
		uiStrings::phrThreeDots(tr("Create Data Extent Horizon")),
		mCB(this,uiOrvToolsMgr,dataExtentHorizonCB)), -1, nullptr );
}


void uiOrvToolsMgr::surveyChangeCB( CallBacker* )
{
    forgetPolylines();
    if ( !dehwin_ )
	return;
    uidehMainWin* win = dehwin_;
    // Cleared before the close and delete, so that nothing called on the way sees a pointer to a
    // dying window.
    dehwin_ = nullptr;
    win->close();
    delete win;
}


void uiOrvToolsMgr::horizonTreeMenuCB( CallBacker* cb )
{
    typedef uiMenu* MenuPtr;
    mCBCapsuleUnpack( MenuPtr, menu, cb );
    if ( !menu )
	return;
    auto* sub = new uiMenu( nullptr, tr("OrvPlugins") );
    sub->insertAction( new uiAction(
		uiStrings::phrThreeDots(tr("Add Data Extent Horizon")),
		mCB(this,uiOrvToolsMgr,dataExtentHorizonCB)) );
    menu->addMenu( sub );
}


void uiOrvToolsMgr::polygonTreeMenuCB( CallBacker* cb )
{
    typedef uiMenu* MenuPtr;
    mCBCapsuleUnpackWithCaller( MenuPtr, menu, caller, cb );
    if ( !menu )
	return;
    auto* sub = new uiMenu( nullptr, tr("OrvPlugins") );
    sub->insertAction( new uiAction(
		uiStrings::phrThreeDots(tr("Add Convex Hull")),
		mCB(this,uiOrvToolsMgr,convexHullCB)) );
    sub->insertAction( new uiAction(
		uiStrings::phrThreeDots(tr("Add Fault Polygons/Polylines")),
		mCB(this,uiOrvToolsMgr,faultPolyCB)) );
    sub->insertAction( new uiAction(
		uiStrings::phrThreeDots(tr("Add Constant Z Polyline")),
		mCB(this,uiOrvToolsMgr,contourPolyCB)) );
    menu->addMenu( sub );

    auto* item = dynamic_cast<uiODTreeItem*>( caller );
    // The same item shown again keeps its one subscription; for another item the old subscription
    // is dropped before the pointer moves on.
    if ( !item || item == polytreeitem_ )
	return;
    if ( polytreeitem_ )
	mDetachCB( polytreeitem_->objectToBeDeleted(),
		   uiOrvToolsMgr::objectDeletedCB );
    polytreeitem_ = item;
    mAttachCB( polytreeitem_->objectToBeDeleted(),
	       uiOrvToolsMgr::objectDeletedCB );
}


void uiOrvToolsMgr::objectDeletedCB( CallBacker* cb )
{
    // The windows and tree items die with the main window, maybe first.
    if ( cb == static_cast<CallBacker*>(dehwin_) )
	dehwin_ = nullptr;
    if ( cb == static_cast<CallBacker*>(polytreeitem_) )
	polytreeitem_ = nullptr;
    // With dehwin_ null as well, the delete in the destructor does nothing when the main window
    // went first.
    if ( cb == static_cast<CallBacker*>(appl_) )
	{ appl_ = nullptr; dehwin_ = nullptr; polytreeitem_ = nullptr; }
}


void uiOrvToolsMgr::dataExtentHorizonCB( CallBacker* )
{
    if ( !dehwin_ )
    {
	dehwin_ = new uidehMainWin( appl_ );
	mAttachCB( dehwin_->objectToBeDeleted(),
		   uiOrvToolsMgr::objectDeletedCB );
    }
    dehwin_->show();
    dehwin_->raise();
}


void uiOrvToolsMgr::convexHullCB( CallBacker* )
{
    uiConvexHull dlg( appl_ );
    // The tree item is tested after go() because it can be deleted while the dialog is open.
    if ( !dlg.go() || !polytreeitem_ )
	return;
    RefMan<Pick::Set> ps = dlg.getPolygon();
    if ( ps && ps->size() > 0 )
	saveAndDisplayPickSet( *ps, false );
}


void uiOrvToolsMgr::faultPolyCB( CallBacker* )
{
    uiFaultPoly dlg( appl_ );
    if ( !dlg.go() || !polytreeitem_ )
	return;
    // A fault that yields null or an empty set is passed over, and the remaining faults are still
    // handled.
    for ( int idx=0; idx<dlg.nrFaults(); idx++ )
    {
	RefMan<Pick::Set> ps = dlg.getPolyForFault( idx );
	if ( ps && ps->size() > 0 )
	    saveAndDisplayPickSet( *ps, false );
    }
}


void uiOrvToolsMgr::contourPolyCB( CallBacker* )
{
    uiContourPoly dlg( appl_ );
    if ( !dlg.go() || !polytreeitem_ || !appl_ )
	return;
    RefMan<Pick::Set> ps = dlg.getPolygon();
    if ( !ps )
	return;

    // Stored once the user has picked its first location.
    ps->ref();
    // The entry holds a plain pointer, so the reference just taken belongs to it; forgetPolylines
    // gives it back.
    polylines_.push_back( PickedPolyline{ps.ptr(),dlg.getZ(),false} );
    mAttachCB( ps->locationAdded, uiOrvToolsMgr::polylineLocAddedCB );
    appl_->sceneMgr().addPickSetItem( *ps, polytreeitem_->sceneID() );
}


void uiOrvToolsMgr::polylineLocAddedCB( CallBacker* cb )
{
    mCBCapsuleUnpackWithCaller( int, locidx, caller, cb );
    for ( auto& pl : polylines_ )
    {
	if ( static_cast<CallBacker*>(pl.set_) != caller )
	    continue;
	Pick::Set& ps = *pl.set_;
	// The Z of the pick itself is replaced by the dialog's, which keeps the polyline at constant
	// Z. An index out of range changes no location.
	if ( locidx >= 0 && locidx < ps.size() )
	    ps.get( locidx ).setZ( pl.z_ );
	// A failed store (shown to the user) is tried again at the next pick.
	if ( !pl.stored_ )
	    pl.stored_ = storePickSet( ps, false );
	return;
    }
}


void uiOrvToolsMgr::forgetPolylines()
{
    for ( auto& pl : polylines_ )
    {
	// Detached before unRef, which may delete the set and its notifier.
	mDetachCB( pl.set_->locationAdded, uiOrvToolsMgr::polylineLocAddedCB );
	pl.set_->unRef();
    }
    polylines_.clear();
}


bool uiOrvToolsMgr::storePickSet( Pick::Set& ps, bool askoverwrite )
{
    RefMan<Pick::Set> keep( &ps );
    CtxtIOObj ctio( PickSetTranslatorGroup::ioContext() );
    ctio.setName( ps.name() );
    if ( !uiIOObj::fillCtio(ctio,askoverwrite) || !ctio.ioobj_ )
	return false;

    IOM().commitChanges( *ctio.ioobj_ );
    uiString errmsg;
    if ( !PickSetTranslator::store(ps,ctio.ioobj_,errmsg) )
    {
	uiMSG().error( tr("%1").arg(errmsg) );
	return false;
    }

    // Registered only after a successful store, so a failed write leaves nothing new under this
    // key in the manager.
    Pick::SetMgr::getMgr( nullptr ).set( ctio.ioobj_->key(), &ps );
    return true;
}


bool uiOrvToolsMgr::saveAndDisplayPickSet( Pick::Set& ps, bool askoverwrite )
{
    RefMan<Pick::Set> keep( &ps );
    if ( !storePickSet(ps,askoverwrite) )
	return false;

    // The set in hand: the manager may have put it in place of an older
    // one of the same key, so its last set need not be this one.
    if ( appl_ )
	appl_->sceneMgr().addPickSetItem( ps, polytreeitem_
			? polytreeitem_->sceneID() : SceneID::udf() );
    // True means stored: without a main window nothing is displayed, yet the result is the same.
    return true;
}
