// The tools manager: its menu entries, the data-extent window's life, and
// how the polygon dialogs' results are stored and shown.
#include "toolsuitesthelp.h"
#include "uicontourpoly.h"
#include "uiconvexhull.h"
#include "uidehmainwin.h"
#include "uifaultpoly.h"

#include "ui2d3ddataselgrp.h"
#include "uiseis2dlineselgrp.h"

#include "uiaction.h"
#include "uibutton.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiodmain.h"

using namespace ToolsTest;

namespace
{
// Runs the tools through the host's menus and dialogs without a user: a test queues its menu
// choices, dialog handlers and answers with the TestDriver first, and only then makes the call
// that opens the menu or dialog. The results are then checked in three places that must agree: the
// data store, the pick-set manager and the scene tree. Tests that store something make a demo
// survey before initPlugin(). Tree counts are taken relative to what is there at the start, and
// allMet() at the end checks that what was queued was also used.
const char* sDehEntry = "Create Data Extent Horizon...";
const char* sDehWin = "Create Horizon Covering 2D-3D Data Extent";

// Counts exact matches, so that an entry added twice shows up as 2; a search by findAction() could
// not tell one from two.
int countText( const uiActionContainer& c, const char* t )
{
    int nr = 0;
    for ( const auto& s : c.actionTexts() ) if ( s == t ) nr++;
    return nr;
}

// The tree menu as the host fills it before showing it.
BufferStringSet orvEntries( uiODTreeItem& item, bool polygon, int& nrsubs )
{
    // A new menu for each call, so that nrsubs counts what this one fill added. The flag must
    // match the item, because the static_casts below are not checked at run time.
    uiMenu m( nullptr, uiString("Tree") );
    if ( polygon )
	static_cast<uiODPolygonParentTreeItem&>(item).fillMenu( m );
    else
	static_cast<uiODHorizonParentTreeItem&>(item).fillMenu( m );
    // Set before the submenu is looked up, so the caller gets a valid count even when the returned
    // list is empty for want of a submenu.
    nrsubs = countText( m, "OrvPlugins" );
    uiAction* sub = m.findAction( uiActionSeparString("OrvPlugins") );
    return sub && sub->getMenu() ? sub->getMenu()->actionTexts()
				 : BufferStringSet();
}

// Finds the window by its title at each call instead of keeping a pointer, since a survey change
// deletes it. Null when there is no such window, or when the child found is of another type.
uidehMainWin* dehWindow()
{
    return dynamic_cast<uidehMainWin*>( ODMainWin()->findChild(sDehWin,false) );
}

// The choice is queued first because showSubMenu() acts on it before returning. True does not mean
// that anything was made: a cancelled dialog gives true as well.
bool runPolygonTool( TestDriver& drv, const char* entry )
{
    drv.queueMenuChoice( BufferString("OrvPlugins`",entry) );
    return ODMainWin()->sceneMgr().polygonParent().showSubMenu();
}

// Asks the data store anew at each call and counts exact names, so an overwrite that adds a second
// entry gives 2. The objects filled in by getEntries() belong to this function, hence the
// deepErase().
int nrEntriesNamed( const char* nm )
{
    ObjectSet<IOObj> objs;
    IOM().getEntries( PickSetTranslatorGroup::ioContext(), objs );
    int nr = 0;
    for ( const IOObj* o : objs ) if ( o->name() == nm ) nr++;
    deepErase( objs );
    return nr;
}
}


TEST( ToolsMgr, MenuEntriesOnceAndOnlyWhereTheyBelong )
{
    TestDriver drv;
    initPlugin();
    // The second call must report no error and must not hook up the menus again; the counts of 1
    // below would become 2 if it did.
    EXPECT_EQ( InituiOrvToolsPlugin(), nullptr );	// a second Init
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    // Two rebuilds in a row: the entry has to come back after each one without piling up.
    mm.updateMenus();
    mm.updateMenus();
    ASSERT_TRUE( mm.createHorOutputMnu() );
    EXPECT_EQ( countText(*mm.createHorOutputMnu(),sDehEntry), 1 );
    EXPECT_EQ( mm.createHorOutputMnu()->actionTexts().last(), sDehEntry );

    uiODSceneMgr& sm = ODMainWin()->sceneMgr();
    int nrsubs = 0;
    EXPECT_EQ( orvEntries(sm.polygonParent(),true,nrsubs),
	       BufferStringSet({"Add Convex Hull...",
				"Add Fault Polygons/Polylines...",
				"Add Constant Z Polyline..."}) );
    EXPECT_EQ( nrsubs, 1 );
    EXPECT_EQ( orvEntries(sm.horizonParent(),false,nrsubs),
	       BufferStringSet({"Add Data Extent Horizon..."}) );
    EXPECT_EQ( nrsubs, 1 );

    // Without the host's entry, or with one without a submenu: only the
    // tree menu offers the data-extent horizon.
    uiMenu* proc = mm.procMnu();
    proc->removeAction( proc->findAction(
			uiActionSeparString("Create Horizon Output")) );
    // The notifier is triggered by itself, since updateMenus() would put the host's entry back and
    // undo the removal. It does just that at the end of the test, where the count is 1 again.
    mm.dTectMnuChanged.trigger();
    EXPECT_FALSE( mm.menuBar()->findAction(uiActionSeparString(sDehEntry)) );
    // The same text as the host's entry, but a plain action: finding it by name is not enough, it
    // must also have a submenu to add to.
    proc->insertAction( new uiAction(uiString("Create Horizon Output")) );
    mm.dTectMnuChanged.trigger();
    EXPECT_FALSE( mm.menuBar()->findAction(uiActionSeparString(sDehEntry)) );
    EXPECT_EQ( orvEntries(sm.horizonParent(),false,nrsubs).size(), 1 );
    mm.updateMenus();
    EXPECT_EQ( countText(*mm.createHorOutputMnu(),sDehEntry), 1 );
}


TEST( ToolsMgr, DataExtentWindowMadeOnceUntilSurveyChange )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(true,true,err) ) << err.buf();
    initPlugin();
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    ASSERT_TRUE( mm.triggerAction(
		BufferString("Processing`Create Horizon Output`",sDehEntry)) );
    uidehMainWin* win = dehWindow();
    ASSERT_TRUE( win );
    EXPECT_FALSE( win->isHidden() );
    EXPECT_FALSE( win->isModal() );
    // A value that differs from the initial 0, to recognise the window by later.
    win->zFld()->setValue( 123.f );
    win->close();

    // Again, from the menu and from the horizon tree: the same window.
    ASSERT_TRUE( mm.triggerAction(
		BufferString("Processing`Create Horizon Output`",sDehEntry)) );
    // Closing has only hidden the window, so the second trigger shows the same object again.
    EXPECT_EQ( dehWindow(), win );
    EXPECT_FALSE( win->isHidden() );
    drv.queueMenuChoice( "OrvPlugins`Add Data Extent Horizon..." );
    EXPECT_TRUE( ODMainWin()->sceneMgr().horizonParent().showSubMenu() );
    EXPECT_EQ( dehWindow(), win );
    // The value typed before closing is still there, so the window was neither made again nor
    // reset on showing.
    EXPECT_FLOAT_EQ( win->zFld()->getFValue(), 123.f );

    // A new survey: the window goes; the next one starts afresh.
    ASSERT_TRUE( makeDemoSurvey(true,true,err) ) << err.buf();
    // The old window is deleted here and win dangles, so from now on the window is looked up again
    // through dehWindow().
    EXPECT_FALSE( dehWindow() );
    drv.queueMenuChoice( "OrvPlugins`Add Data Extent Horizon..." );
    EXPECT_TRUE( ODMainWin()->sceneMgr().horizonParent().showSubMenu() );
    ASSERT_TRUE( dehWindow() );
    // The field tells a new window from the old one; comparing addresses would not, as a new
    // object may get the address of a deleted one.
    EXPECT_FLOAT_EQ( dehWindow()->zFld()->getFValue(), 0.f );
    EXPECT_TRUE( drv.allMet() );
}


TEST( ToolsMgr, ConvexHullStoredAndShownAndOverwritten )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(true,true,err) ) << err.buf();
    initPlugin();
    uiODSceneMgr& sm = ODMainWin()->sceneMgr();

    BufferString hullnm( "Hull tool" );
    // Captures hullnm by reference, so the one handler serves all three runs: the name it types is
    // the one set just before each run. A failed ASSERT_TRUE leaves only the lambda, not the test.
    auto fill = [&]( uiDialog& d )
    {
	auto* dlg = dynamic_cast<uiConvexHull*>( &d );
	ASSERT_TRUE( dlg );
	dlg->nameFld()->setText( hullnm );
	dlg->zFld()->setValue( 500.f );
	dlg->navGrp()->lineSel()->setChosen(
		TypeSet<Pos::GeomID>({lineID("Line A"),lineID("Line B")}) );
	// Without the survey box the input is just the two ends of each of the two lines. All four are
	// corners of the hull, hence the size of 4 below; the closing side comes from the Close
	// connection, not from a repeated first point.
	dlg->navGrp()->include3DBox()->setChecked( false );
	dlg->pressOK();
    };
    drv.onDialog( "Create Convex Hull Polygon", fill );
    const int nritems = sm.nrItems();
    EXPECT_TRUE( runPolygonTool(drv,"Add Convex Hull...") );
    RefMan<Pick::Set> stored = readPickSet( "Hull tool" );
    ASSERT_TRUE( stored );
    EXPECT_EQ( stored->size(), 4 );
    EXPECT_EQ( stored->connection(), Pick::Set::Disp::Close );
    EXPECT_TRUE( stored->isPolygon() );
    ASSERT_EQ( sm.nrItems(), nritems+1 );
    const uiODSceneMgr::Item& first = sm.item( sm.nrItems()-1 );
    EXPECT_EQ( first.name_, BufferString("Hull tool") );
    EXPECT_EQ( first.sceneid_, sm.polygonParent().sceneID() );
    ASSERT_TRUE( first.ps_ );
    EXPECT_EQ( first.ps_->size(), 4 );
    Pick::SetMgr& psm = Pick::SetMgr::getMgr();
    const MultiID key = keyOf( "Hull tool", PickSetTranslatorGroup::ioContext() );
    ASSERT_GE( psm.indexOf(key), 0 );
    // The tree must show the very object registered under the key, not a copy, or a change to one
    // would not reach the other.
    EXPECT_EQ( &psm.get(psm.indexOf(key)), first.ps_ );
    const Pick::Set* firstset = first.ps_;

    // Another one, then the first name again, overwritten: the new set is
    // the one shown, though the pick-set manager keeps it at the first's
    // place, before the other one.
    hullnm = "Hull other";
    drv.onDialog( "Create Convex Hull Polygon", fill );
    EXPECT_TRUE( runPolygonTool(drv,"Add Convex Hull...") );
    hullnm = "Hull tool";
    drv.onDialog( "Create Convex Hull Polygon", fill );
    // Answer 1 lets the overwrite go ahead, as the replaced set below shows.
    drv.answer( 1, "Overwrite existing 'Hull tool'?" );
    EXPECT_TRUE( runPolygonTool(drv,"Add Convex Hull...") );
    // Three more than at the start: the overwritten set gets an item of its own and the item of
    // the first set stays.
    ASSERT_EQ( sm.nrItems(), nritems+3 );
    const uiODSceneMgr::Item& second = sm.item( sm.nrItems()-1 );
    EXPECT_EQ( second.name_, BufferString("Hull tool") );
    EXPECT_NE( second.ps_, firstset );
    // Taking the manager's last set as the new one would show "Hull other" here; the set has to be
    // found by its key.
    EXPECT_NE( &psm.get(psm.size()-1), second.ps_ );
    EXPECT_EQ( &psm.get(psm.indexOf(key)), second.ps_ );
    EXPECT_EQ( nrEntriesNamed("Hull tool"), 1 );

    // Cancelled: nothing stored, nothing shown.
    drv.onDialog( "Create Convex Hull Polygon", []( uiDialog& d )
	{ d.pressCancel(); } );
    EXPECT_TRUE( runPolygonTool(drv,"Add Convex Hull...") );
    EXPECT_EQ( sm.nrItems(), nritems+3 );
    EXPECT_EQ( drv.nrRecords("error"), 0 );
    EXPECT_TRUE( drv.allMet() );
}


TEST( ToolsMgr, FaultPolygonsOnlyForFaultsThatCut )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(false,true,err) ) << err.buf();
    initPlugin();
    // A flat horizon at 1 s and three faults: two cross it, one stays above.
    RefMan<EM::Horizon3D> flat = EM::Horizon3D::createWithConstZ( 1.f,
					SI().sampling(false).hsamp_ );
    const MultiID horid = storeEMObject( flat.ptr(),
		EMHorizon3DTranslatorGroup::ioContext(), "Flat" );
    // Stores a fault of three sticks with one segment each, so a stick can cross the flat horizon
    // once at most. F1 runs from 0.5 to 1.5 s and meets 1 s halfway, at inline 106.5; F3 runs
    // upwards from 1.6 to 0.4 s and meets it at 116.5; F2 ends at 0.6 s and never gets there.
    auto store = [&]( const char* nm, double inl, double z0, double z1 )
    {
	auto* flt = dynamic_cast<EM::Fault3D*>(
		EM::EMM().createTempObject(EM::Fault3D::typeStr()) );
	for ( double crl : { 305.5, 315.5, 325.5 } )
	    flt->geometry().addStick( TypeSet<Coord3>({
		Coord3(xyAt(inl,crl),z0), Coord3(xyAt(inl+2,crl),z1)}) );
	return storeEMObject( flt, EMFault3DTranslatorGroup::ioContext(), nm );
    };
    const TypeSet<MultiID> faults( { store("F1",105.5,0.5,1.5),
	store("F2 above",110.5,0.2,0.6), store("F3",115.5,1.6,0.4) } );

    drv.onDialog( "Create Fault Polygons/Polylines", [&]( uiDialog& d )
    {
	auto* dlg = dynamic_cast<uiFaultPoly*>( &d );
	ASSERT_TRUE( dlg );
	dlg->horizonFld()->setInput( horid );
	dlg->faultFld()->setSelectedFaults( faults );
	// The blank at the end of the prefix is dropped, giving "CutF1", while the one inside "F2
	// above" is kept.
	dlg->prefixFld()->setText( "Cut " );
	dlg->pressOK();
    } );
    uiODSceneMgr& sm = ODMainWin()->sceneMgr();
    const int nritems = sm.nrItems();
    EXPECT_TRUE( runPolygonTool(drv,"Add Fault Polygons/Polylines...") );
    EXPECT_EQ( sm.nrItems(), nritems+2 );
    for ( const char* nm : { "CutF1", "CutF3" } )
    {
	RefMan<Pick::Set> ps = readPickSet( nm );
	ASSERT_TRUE( ps ) << nm;
	// Three sticks with one crossing each, listed forward and then backward: 3 * 2 = 6.
	EXPECT_EQ( ps->size(), 6 ) << nm;
	EXPECT_EQ( ps->connection(), Pick::Set::Disp::Open );
	for ( const auto& loc : ps->locations() )
	    EXPECT_NEAR( loc.pos().z, 1.0, 1e-9 ) << nm;
	EXPECT_TRUE( sm.getIDFromName(nm).isValid() ) << nm;
    }
    // A fault without a crossing gives no empty set in the store, and is not reported as an error
    // either.
    EXPECT_FALSE( readPickSet("CutF2 above") );
    EXPECT_EQ( drv.nrRecords("error"), 0 );
    EXPECT_TRUE( drv.allMet() );
}


// The polyline is stored only once the user picked a location in the
// scene; every location takes its Z.
TEST( ToolsMgr, ConstantZPolylineStoredAtItsFirstPick )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(false,true,err) ) << err.buf();
    initPlugin();
    uiODSceneMgr& sm = ODMainWin()->sceneMgr();

    drv.onDialog( "Create Constant Z Polyline", []( uiDialog& d )
	{ d.pressCancel(); } );
    const int nritems = sm.nrItems();
    EXPECT_TRUE( runPolygonTool(drv,"Add Constant Z Polyline...") );
    EXPECT_EQ( sm.nrItems(), nritems );

    drv.onDialog( "Create Constant Z Polyline", []( uiDialog& d )
    {
	auto* dlg = dynamic_cast<uiContourPoly*>( &d );
	ASSERT_TRUE( dlg );
	dlg->nameFld()->setText( "Contour at 1.5" );
	// Typed in milliseconds and kept in seconds: 1500 becomes the 1.5 of the locations below.
	dlg->zFld()->setValue( 1500.f );
	dlg->pressOK();
    } );
    EXPECT_TRUE( runPolygonTool(drv,"Add Constant Z Polyline...") );
    ASSERT_EQ( sm.nrItems(), nritems+1 );
    const VisID id = sm.getIDFromName( "Contour at 1.5" );
    ASSERT_TRUE( id.isValid() );
    EXPECT_EQ( sm.getItem(id)->sceneid_, sm.polygonParent().sceneID() );
    Pick::Set* ps = sm.getPickSet( id );
    ASSERT_TRUE( ps );
    // The empty set is already in the tree, where the user can pick into it, but has no entry in
    // the data store yet.
    EXPECT_EQ( ps->size(), 0 );
    EXPECT_EQ( ps->connection(), Pick::Set::Disp::Open );
    EXPECT_EQ( nrEntriesNamed("Contour at 1.5"), 0 );

    // Picked at 0.3 on purpose, so that the 1.5 read back can only come from the dialog.
    ASSERT_TRUE( sm.addPickedLocation(id,Pick::Location(xyAt(105,310),0.3)) );
    EXPECT_DOUBLE_EQ( ps->get(0).z(), 1.5 );
    EXPECT_EQ( nrEntriesNamed("Contour at 1.5"), 1 );
    RefMan<Pick::Set> stored = readPickSet( "Contour at 1.5" );
    ASSERT_TRUE( stored );
    ASSERT_EQ( stored->size(), 1 );
    EXPECT_DOUBLE_EQ( stored->get(0).z(), 1.5 );
    EXPECT_EQ( stored->connection(), Pick::Set::Disp::Open );
    EXPECT_TRUE( stored->isPolygon() );
    const MultiID key = keyOf( "Contour at 1.5",
			       PickSetTranslatorGroup::ioContext() );
    Pick::SetMgr& psm = Pick::SetMgr::getMgr();
    ASSERT_GE( psm.indexOf(key), 0 );
    // Storing registers the set already shown in the scene, so later picks go into the same
    // object.
    EXPECT_EQ( &psm.get(psm.indexOf(key)), ps );

    // Later picks keep the Z; the set is not stored as a new entry again,
    // nor shown twice.
    ASSERT_TRUE( sm.addPickedLocation(id,Pick::Location(xyAt(110,320),2.0)) );
    EXPECT_EQ( ps->size(), 2 );
    EXPECT_DOUBLE_EQ( ps->get(1).z(), 1.5 );
    EXPECT_EQ( nrEntriesNamed("Contour at 1.5"), 1 );
    EXPECT_EQ( sm.nrItems(), nritems+1 );
    EXPECT_EQ( drv.nrRecords("error"), 0 );
    EXPECT_TRUE( drv.allMet() );
}
