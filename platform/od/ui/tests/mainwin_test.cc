// Main window, menus, tree menus, scene manager, help providers.
#include "uitesthelp.h"
#include "uiodmain.h"
#include "helpprovider.h"
#include "emmanager.h"
#include "pickset.h"
#include "surveyfixture.h"
#include "file.h"
#include "errmsg.h"

namespace
{
// A workflow manager as the plug-ins make them: entries put in at start and
// again on every rebuild.
struct WorkflowMgr : public CallBacker
{
    // The menus already exist when a manager is made, so it subscribes for later rebuilds and does
    // the first fill itself.
    WorkflowMgr()
    {
	mAttachCB( ODMainWin()->menuMgr().dTectMnuChanged, WorkflowMgr::updateMenu );
	updateMenu( nullptr );
    }
    // The main window's menu manager outlives this local object. Without detaching, the next
    // rebuild would call updateMenu() on a destroyed manager.
    ~WorkflowMgr()	{ detachAllNotifiers(); }
    // Inserts new actions without looking for earlier ones, so it relies on the rebuild having
    // emptied the menus before dTectMnuChanged is sent. The argument is not used, which is why a
    // direct call may pass null.
    void updateMenu( CallBacker* )
    {
	uiODMenuMgr& mm = ODMainWin()->menuMgr();
	mm.getBaseMnu( uiODApplMgr::Man )->insertAction(
	    new uiAction(uiString("Mistie Corrections"),mCB(this,WorkflowMgr,hit)) );
	// The entry can be absent, or be a plain action without a submenu. Both cases are tested
	// below, and then nothing is inserted.
	uiAction* hor = mm.procMnu()->findAction(
			uiActionSeparString("Create Horizon Output") );
	if ( hor && hor->getMenu() )
	    hor->getMenu()->insertAction(
		new uiAction(uiString("Create Data Extent Horizon..."),
			     mCB(this,WorkflowMgr,hit)), -1, nullptr );
    }
    void hit( CallBacker* )	{ nrhits++; }
    int nrhits = 0;
};

// Counts exact matches instead of using findAction(), which would succeed just as well when an
// entry is there twice.
int countText( const uiActionContainer& c, const char* t )
{
    int nr = 0;
    for ( const auto& s : c.actionTexts() ) if ( s == t ) nr++;
    return nr;
}
}


TEST( MainWin, MenusAndRebuildWithoutDuplicates )
{
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    ASSERT_TRUE( mm.getBaseMnu(uiODApplMgr::Exp) );
    ASSERT_TRUE( mm.getBaseMnu(1) );
    EXPECT_EQ( mm.getBaseMnu(1)->text().text(), "Export" );
    EXPECT_EQ( mm.getBaseMnu(2)->text().text(), "Manage" );
    ASSERT_TRUE( mm.createHorOutputMnu() );

    WorkflowMgr wf;
    // The manager inserted through uiODApplMgr::Man and the count reads menu 2, so this also ties
    // the enum value to the number.
    EXPECT_EQ( countText(*mm.getBaseMnu(2),"Mistie Corrections"), 1 );
    // Two rebuilds in a row: entries that survived the clearing would add up, and the count would
    // become 3 instead of 1.
    mm.updateMenus();
    mm.updateMenus();
    EXPECT_EQ( countText(*mm.getBaseMnu(2),"Mistie Corrections"), 1 );
    EXPECT_EQ( countText(*mm.createHorOutputMnu(),
			 "Create Data Extent Horizon..."), 1 );
    // Appended: last in the submenu.
    EXPECT_EQ( mm.createHorOutputMnu()->actionTexts().last(),
	       "Create Data Extent Horizon..." );

    // By path, as a user's choice.
    EXPECT_TRUE( mm.triggerAction(
	"Processing`Create Horizon Output`Create Data Extent Horizon...") );
    // Paths start at the menu bar with a backquote between levels, so Manage is reached here as a
    // submenu of Survey.
    EXPECT_TRUE( mm.triggerAction("Survey`Manage`Mistie Corrections") );
    // Both entries call the same hit(), so one run of each gives 2.
    EXPECT_EQ( wf.nrhits, 2 );
    EXPECT_FALSE( mm.triggerAction("Processing`No such entry") );
    EXPECT_EQ( mm.procMnu()->findAction(uiActionSeparString("Nothing")), nullptr );

    // A test removes the host's entry: the workflow then adds nothing there.
    mm.procMnu()->removeAction( mm.procMnu()->findAction(
			uiActionSeparString("Create Horizon Output")) );
    EXPECT_EQ( mm.createHorOutputMnu(), nullptr );
    // Called directly because updateMenus() would first bring the host's entry back. The lookup
    // now gives null, so the horizon part is skipped, while Manage gets a second Mistie entry that
    // lasts until the rebuild below.
    wf.updateMenu( nullptr );
    EXPECT_EQ( mm.menuBar()->findAction(
	uiActionSeparString("Create Data Extent Horizon...")), nullptr );
    // This also leaves the menus whole for other tests that use the same main window.
    mm.updateMenus();		// the host puts it back
    EXPECT_TRUE( mm.createHorOutputMnu() );
}


TEST( MainWin, InsertActionAppendsAndAnchors )
{
    uiMenu m( nullptr, uiString("Test") );
    auto* a = new uiAction( uiString("a") );
    auto* b = new uiAction( uiString("b") );
    auto* c = new uiAction( uiString("c") );
    // Index -1 without an anchor appends, as do the default arguments: a, then a b. With b as the
    // anchor the new action goes just before it, which gives a c b.
    m.insertAction( a, -1, nullptr );
    m.insertAction( b );
    m.insertAction( c, -1, b );
    EXPECT_EQ( m.actionTexts(), BufferStringSet({"a","c","b"}) );
    // addMenu() wraps the menu in an action, appends that action and returns it; the menu itself
    // is then reached through getMenu().
    uiAction* sub = m.addMenu( new uiMenu(nullptr,uiString("OrvPlugins")) );
    EXPECT_EQ( m.actions()[m.nrActions()-1], sub );
    ASSERT_TRUE( sub->getMenu() );
    // The action's text is "c" without an ampersand, so the lookup has to ignore the shortcut
    // mark.
    EXPECT_EQ( m.findAction(uiActionSeparString("&c")), c );
    EXPECT_NE( a->getID(), b->getID() );
    EXPECT_EQ( m.findAction(b->getID()), b );
}


TEST( MainWin, TreeMenuNotifiersCarryMenuAndItem )
{
    // Acts as a plug-in would: it takes the menu and the tree item from the notification and adds
    // a submenu of its own.
    struct Listener : public CallBacker
    {
	void cb( CallBacker* cber )
	{
	    typedef uiMenu* MenuPtr;
	    mCBCapsuleUnpackWithCaller( MenuPtr, menu, caller, cber );
	    // Stored before the null test on the menu, so the sender is known even when no menu came
	    // along. The cast gives null for a sender that is not a tree item.
	    item = dynamic_cast<uiODTreeItem*>( caller );
	    if ( !menu ) return;
	    auto* sub = new uiMenu( nullptr, uiString("OrvPlugins") );
	    sub->insertAction( new uiAction(uiString("Add Convex Hull..."),
					    mCB(this,Listener,hit)) );
	    menu->addMenu( sub );
	}
	void hit( CallBacker* )	{ nrhits++; }
	uiODTreeItem* item = nullptr;
	int nrhits = 0;
    } lis;
    // The notifier belongs to the item class and not to one item, so it lives longer than lis. The
    // callback must therefore be removed before this test returns.
    uiODPolygonParentTreeItem::showMenuNotifier().notify(
					mCB(&lis,Listener,cb) );
    uiODSceneMgr& sm = ODMainWin()->sceneMgr();
    uiMenu m( nullptr, uiString("Polygon") );
    // Fills a menu without popping it up, so the notifier can be checked apart from the driver.
    sm.polygonParent().fillMenu( m );
    EXPECT_EQ( lis.item, &sm.polygonParent() );
    EXPECT_EQ( lis.item->sceneID(), sm.firstScene() );
    EXPECT_TRUE( m.findAction(uiActionSeparString("OrvPlugins`Add Convex Hull...")) );

    // The popup goes through the driver; the chosen entry runs.
    TestDriver drv;
    // The choice has to be queued before showSubMenu(), since the popup is answered while that
    // call runs.
    drv.queueMenuChoice( "OrvPlugins`Add Convex Hull..." );
    // This call takes no menu, so lis is notified again and adds its submenu to the one that pops
    // up. The entry in m is never triggered, which keeps the hit count at 1.
    EXPECT_TRUE( sm.polygonParent().showSubMenu() );
    EXPECT_EQ( lis.nrhits, 1 );
    uiODPolygonParentTreeItem::showMenuNotifier().remove( mCB(&lis,Listener,cb) );
    // The horizon item's notifier is another one.
    lis.item = nullptr;
    uiMenu hm( nullptr, uiString("Horizon") );
    sm.horizonParent().fillMenu( hm );
    EXPECT_EQ( lis.item, nullptr );
    EXPECT_TRUE( drv.allMet() );
}


TEST( MainWin, SceneManagerKeepsItems )
{
    const BufferString root = File::makeTempDir( "uiscene" );
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,20,1), StepInterval<int>(1,30,1),
		  StepInterval<float>(0,1,0.004f) );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(root,"S",si,err) ) << err.buf();

    uiODSceneMgr& sm = ODMainWin()->sceneMgr();
    RefMan<Pick::Set> ps = new Pick::Set( "Hull 1" );
    // An undefined scene ID is accepted and stands for the first scene, as the check on the EM
    // item further down shows.
    const VisID id = sm.addPickSetItem( *ps, SceneID::udf() );
    EXPECT_TRUE( id.isValid() );
    // One reference is held by ps and one by the scene's item. Removing the item must bring the
    // count back to 1, or the set would leak.
    EXPECT_EQ( ps->nrRefs(), 2 );		// the scene holds one
    EXPECT_EQ( sm.getIDFromName("Hull 1"), id );
    EXPECT_TRUE( sm.getIDFromName("absent").isUdf() );
    // The location is added by item ID but must end up in the very set that was passed in, not in
    // a copy.
    EXPECT_TRUE( sm.addPickedLocation(id,Pick::Location(10,20,0.5)) );
    EXPECT_EQ( ps->size(), 1 );
    EXPECT_FALSE( sm.addPickedLocation(VisID(99999),Pick::Location(1,2)) );
    // Compared as a difference, because the scene manager is shared and may have counted updates
    // before this test.
    const int before = sm.nrUpdates();
    sm.updateTrees();
    EXPECT_EQ( sm.nrUpdates(), before+1 );
    sm.removeTreeItem( id );
    EXPECT_TRUE( sm.getIDFromName("Hull 1").isUdf() );
    EXPECT_EQ( ps->nrRefs(), 1 );
    // This test makes no EM object with this ID; the tree item is added all the same.
    const VisID emid = sm.addEMItem( EM::ObjectID(12345), SceneID::udf() );
    EXPECT_EQ( sm.getItem(emid)->sceneid_, sm.firstScene() );
    sm.removeTreeItem( emid );
    File::removeDir( root );
}


namespace
{
HelpProvider* makeTestProvider()
{
    auto* p = new SimpleHelpProvider( "https://docs.example.org/orv/" );
    p->addKeyLink( "mistie", "mistie/" );
    p->addKeyLink( "deh", "tools.html#deh" );
    return p;
}
// Has no key links. It only fills the factory slot until makeTestProvider replaces it.
HelpProvider* makeOtherProvider()
{ return new SimpleHelpProvider( "https://other.example.org/" ); }
}

TEST( MainWin, HelpProviderFactoryAndDriver )
{
    HelpProvider::Factory& f = HelpProvider::factory();
    // Clears a registration that may be left from before, so the checks on the index start from a
    // known state.
    f.remove( "uitest" );
    EXPECT_EQ( f.indexOf("uitest"), -1 );
    const int idx = f.addCreator( makeOtherProvider, "uitest", "first" );
    EXPECT_EQ( f.indexOf("uitest"), idx );
    // Registering again at the existing index replaces the creator.
    f.setNames( idx, "uitest", "" );
    // Names and creator are both set at idx, so the entry keeps its place while the test provider
    // takes over.
    f.setCreator( idx, makeTestProvider );
    EXPECT_EQ( f.getUserNames().get(idx), "" );

    TestDriver drv;
    // Must exist before the provideHelp() calls, as the two failing ones are checked through their
    // log messages.
    OD::LogRecorder log;
    HelpProvider::provideHelp( HelpKey("uitest","mistie") );
    HelpProvider::provideHelp( HelpKey("uitest","deh") );
    HelpProvider::provideHelp( HelpKey("uitest","nokey") );	// logged only
    HelpProvider::provideHelp( HelpKey("noprovider","x") );
    // Four requests give two records: the unknown key and the unknown provider open nothing. It is
    // an ASSERT because the records are indexed next.
    ASSERT_EQ( drv.nrRecords("help"), 2 );
    EXPECT_EQ( drv.records()[0].extras_.get(0),
	       "https://docs.example.org/orv/mistie/" );
    EXPECT_EQ( drv.records()[1].extras_.get(0),
	       "https://docs.example.org/orv/tools.html#deh" );
    EXPECT_TRUE( log.hasError("nokey") );
    EXPECT_TRUE( log.hasError("noprovider") );
    EXPECT_TRUE( HelpProvider::hasHelp(HelpKey("uitest","mistie")) );
    EXPECT_FALSE( HelpProvider::hasHelp(HelpKey("uitest","nokey")) );
    // The factory is shared by the whole program, so the test entry is taken out again.
    f.remove( "uitest" );
}
