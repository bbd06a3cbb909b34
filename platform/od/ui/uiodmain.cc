/*
 * Builds the application's main window, its menus, the tree parents and the list of scene items.
 * ODMainWin() creates the single window on first use, and its constructor makes the menu manager,
 * which fills the menu bar, and then the scene manager. Menus can be rebuilt at run time, after
 * which dTectMnuChanged tells listeners to add their entries again. Scene items are plain records
 * found by id or name, and those with a pick set hold a reference to it.
 */
#include "uiodmain.h"
#include "uigroup.h"
#include "uimsg.h"
#include "emmanager.h"
#include "ioman.h"
#include "pickset.h"
#include <QCoreApplication>
#include <cstdlib>

// --- menus -----------------------------------------------------------------

uiODMenuMgr::uiODMenuMgr( uiODMain& appl )
    : dTectMnuChanged(this)
    , appl_(appl)
    , mb_(appl.menuBar())
{
    fillHostMenus();
}

uiODMenuMgr::~uiODMenuMgr()
{ detachAllNotifiers(); }

static uiMenu* addSub( uiActionContainer& cont, const char* txt )
{
    auto* m = new uiMenu( nullptr, uiString(txt) );
    cont.addMenu( m );
    return m;
}

static void addItems( uiMenu& m, std::initializer_list<const char*> txts )
{
    for ( const char* t : txts )
    {
	// Wrapped in a BufferString so that the text is compared and not the pointer.
	if ( BufferString(t) == "---" ) m.insertSeparator();
	else m.insertAction( new uiAction(uiString(t)) );
    }
}

void uiODMenuMgr::fillHostMenus()
{
    // Each run makes new menus and overwrites these members, so a pointer fetched with
    // getBaseMnu() before updateMenus() no longer belongs to the menu bar.
    survmnu_ = addSub( *mb_, "&Survey" );
    addItems( *survmnu_, {"Select/Setup...","---"} );
    impmnu_ = addSub( *survmnu_, "Import" );
    addItems( *impmnu_, {"Seismics","Horizons","Faults","Pick Sets/Polygons"} );
    expmnu_ = addSub( *survmnu_, "Export" );
    addItems( *expmnu_, {"Seismics","Horizons","Pick Sets/Polygons"} );
    manmnu_ = addSub( *survmnu_, "Manage" );
    addItems( *manmnu_, {"Seismics","Horizons","Faults","Pick Sets/Polygons",
			 "Wells"} );
    addItems( *survmnu_, {"---","Exit"} );

    analmnu_ = addSub( *mb_, "&Analysis" );
    addItems( *analmnu_, {"Attributes...","Volume Builder...","Cross-plot Data"} );

    procmnu_ = addSub( *mb_, "&Processing" );
    uiMenu* seisout = addSub( *procmnu_, "Create Seismic Output" );
    addItems( *seisout, {"Attribute","Multi Attribute..."} );
    uiMenu* horout = addSub( *procmnu_, "Create Horizon Output" );
    addItems( *horout, {"Attribute...","Stratal Amplitude..."} );

    scenemnu_ = addSub( *mb_, "S&cenes" );
    addItems( *scenemnu_, {"New","Tile"} );
    viewmnu_ = addSub( *mb_, "&View" );
    addItems( *viewmnu_, {"Work Area...","Z-Scale..."} );
    utilmnu_ = addSub( *mb_, "&Utilities" );
    addItems( *utilmnu_, {"Settings","Show Log File..."} );
    helpmnu_ = addSub( *mb_, "&Help" );
    helpmnu_->insertAction( new uiAction(uiString("About..."),
				mCB(this,uiODMenuMgr,aboutCB)) );
}

void uiODMenuMgr::aboutCB( CallBacker* )
{
    uiMSG().message( uiString("OrvPlugins on the platform stand-in") );
}

uiMenu* uiODMenuMgr::getBaseMnu( uiODApplMgr::ActType t )
{
    switch ( t )
    {
	case uiODApplMgr::Imp:	return impmnu_;
	case uiODApplMgr::Exp:	return expmnu_;
	case uiODApplMgr::Man:	return manmnu_;
    }
    return nullptr;
}

uiMenu* uiODMenuMgr::createHorOutputMnu()
{
    // Looked up by its text, which must stay equal to the one used in fillHostMenus(); otherwise
    // the result is null.
    uiAction* a = procmnu_ ? procmnu_->findAction(
			uiActionSeparString("Create Horizon Output") ) : nullptr;
    return a ? a->getMenu() : nullptr;
}

void uiODMenuMgr::updateMenus()
{
    // The bar is emptied first or every menu would appear twice, and the notifier fires last so
    // that listeners find the new menus.
    mb_->removeAllActions();
    fillHostMenus();
    appl_.updateCaption();
    dTectMnuChanged.trigger();
}

bool uiODMenuMgr::triggerAction( const char* path )
{
    uiAction* a = mb_->findAction( uiActionSeparString(path) );
    // A path that leads to a submenu is refused just like an unknown one, since only a final entry
    // can be triggered.
    if ( !a || a->getMenu() ) return false;
    a->trigger();
    return true;
}


// --- trees -----------------------------------------------------------------

uiTreeItem::uiTreeItem( const uiString& nm )
    : name_(nm)
{}

uiTreeItem::~uiTreeItem()
{
    detachAllNotifiers();
    // A parent owns its children, so deleting an item deletes the whole branch below it.
    deepErase( children_ );
}

void uiTreeItem::addChild( uiTreeItem* c )
{
    if ( !c ) return;
    c->parent_ = this;
    children_.addIfNew( c );
}

void uiTreeItem::removeChild( uiTreeItem* c )
{
    // The child is taken out of the list and deleted, so the caller's pointer is dead afterwards.
    children_ -= c;
    delete c;
}

uiODTreeItem::uiODTreeItem( const uiString& nm, SceneID sid )
    : uiTreeItem(nm), sceneid_(sid)
{}

uiODHorizonParentTreeItem::uiODHorizonParentTreeItem( SceneID sid )
    : uiODTreeItem(uiString("Horizon"),sid)
{}

// One notifier serves all items of this class, so listeners can attach before any item exists. It
// has no fixed sender; fillMenu() passes the item itself when it triggers.
CNotifier<uiTreeItem,uiMenu*>& uiODHorizonParentTreeItem::showMenuNotifier()
{ static CNotifier<uiTreeItem,uiMenu*> n( nullptr ); return n; }

void uiODHorizonParentTreeItem::fillMenu( uiMenu& m )
{
    addItems( m, {"Add...","Add with Color...","New..."} );
    // Fired after the standard entries are in, so entries added by listeners come below them.
    showMenuNotifier().trigger( &m, this );
}

bool uiODHorizonParentTreeItem::showSubMenu()
{
    // Built anew for each call, so listeners' entries do not pile up. A negative exec() result
    // gives false.
    uiMenu m( nullptr, uiString("Horizon") );
    fillMenu( m );
    return m.exec() >= 0;
}

uiODPolygonParentTreeItem::uiODPolygonParentTreeItem( SceneID sid )
    : uiODTreeItem(uiString("Polygon"),sid)
{}

CNotifier<uiTreeItem,uiMenu*>& uiODPolygonParentTreeItem::showMenuNotifier()
{ static CNotifier<uiTreeItem,uiMenu*> n( nullptr ); return n; }

void uiODPolygonParentTreeItem::fillMenu( uiMenu& m )
{
    addItems( m, {"Add...","New..."} );
    showMenuNotifier().trigger( &m, this );
}

bool uiODPolygonParentTreeItem::showSubMenu()
{
    uiMenu m( nullptr, uiString("Polygon") );
    fillMenu( m );
    return m.exec() >= 0;
}


// --- scene manager ---------------------------------------------------------

uiODSceneMgr::uiODSceneMgr( uiODMain& appl )
    : treeUpdated(this), appl_(appl)
{
    horparent_ = new uiODHorizonParentTreeItem( firstScene() );
    polyparent_ = new uiODPolygonParentTreeItem( firstScene() );
}

uiODSceneMgr::~uiODSceneMgr()
{
    detachAllNotifiers();
    // Gives back the references that addPickSetItem() took.
    for ( auto& itm : items_ )
	if ( itm.ps_ ) itm.ps_->unRef();
    delete horparent_;
    delete polyparent_;
}

VisID uiODSceneMgr::addEMItem( const EM::ObjectID& emid, SceneID sid )
{
    Item itm;
    // The counter goes up with each item and is not set back on removal, so a stale id does not
    // hit a newer item.
    itm.id_ = VisID( nextid_++ );
    itm.sceneid_ = sid.isUdf() ? firstScene() : sid;
    itm.emid_ = emid;
    const EM::EMObject* obj = EM::EMM().getObject( emid );
    // Copied once, so a later rename of the object is not followed by getIDFromName(). An unknown
    // object gives an empty name.
    itm.name_ = obj ? obj->name() : BufferString();
    items_.push_back( itm );
    return itm.id_;
}

VisID uiODSceneMgr::addPickSetItem( Pick::Set& ps, SceneID sid )
{
    Item itm;
    itm.id_ = VisID( nextid_++ );
    itm.sceneid_ = sid.isUdf() ? firstScene() : sid;
    itm.name_ = ps.name();
    // Keeps the set alive while the item exists; removeTreeItem() or the destructor releases it.
    ps.ref();
    itm.ps_ = &ps;
    items_.push_back( itm );
    return itm.id_;
}

VisID uiODSceneMgr::getIDFromName( const char* nm ) const
{
    // With duplicate names the item added first wins.
    for ( const auto& itm : items_ )
	if ( itm.name_ == nm ) return itm.id_;
    return VisID::udf();
}

void uiODSceneMgr::removeTreeItem( VisID id )
{
    for ( size_t i=0; i<items_.size(); i++ )
	if ( items_[i].id_ == id )
	{
	    if ( items_[i].ps_ ) items_[i].ps_->unRef();
	    items_.erase( items_.begin()+i );
	    // Ids are unique, so the search stops here and does not go on over the shifted indexes.
	    return;
	}
}

void uiODSceneMgr::updateTrees()
{
    nrupdates_++;
    treeUpdated.trigger();
}

// The pointer leads into items_, so don't keep it while items are added or removed.
const uiODSceneMgr::Item* uiODSceneMgr::getItem( VisID id ) const
{
    for ( const auto& itm : items_ )
	if ( itm.id_ == id ) return &itm;
    return nullptr;
}

Pick::Set* uiODSceneMgr::getPickSet( VisID id )
{
    const Item* itm = getItem( id );
    return itm ? itm->ps_ : nullptr;
}

bool uiODSceneMgr::addPickedLocation( VisID id, const Pick::Location& loc )
{
    Pick::Set* ps = getPickSet( id );
    // Covers an unknown id as well as an item that has no pick set.
    if ( !ps ) return false;
    ps->add( loc );
    return true;
}


// --- main window -----------------------------------------------------------

uiODMain::uiODMain()
    : uiMainWin(nullptr,uiMainWin::Setup(uiString("OpendTect"))
				.withmenubar(true).nrstatusflds(2))
{
    setName( "OpendTect Main Window" );
    // Needs the menu bar made by the base constructor, hence withmenubar(true) above: the menu
    // manager uses its pointer without a null check.
    menumgr_ = new uiODMenuMgr( *this );
    scenemgr_ = new uiODSceneMgr( *this );
    // Must exist before updateCaption(), which sets its text.
    survlbl_ = new uiLabel( this, uiString() );
    survlbl_->setName( "Survey" );
    updateCaption();
    mAttachCB( IOM().surveyChanged, uiODMain::survChgCB );
}

uiODMain::~uiODMain()
{
    detachAllNotifiers();
    // Both managers go while the base part is intact, because the menu bar they work with is
    // deleted in ~uiMainWin().
    delete scenemgr_;
    delete menumgr_;
}

void uiODMain::survChgCB( CallBacker* )
{ updateCaption(); }

void uiODMain::updateCaption()
{
    // SI() is consulted only when IOM() is in order; otherwise a fixed text replaces the survey
    // name.
    const BufferString nm = IOM().isBad() ? BufferString("(no survey)")
					  : BufferString(SI().name());
    setCaption( uiString(BufferString("OpendTect Main Window: ",nm)) );
    BufferString txt( "Survey: ", nm );
    // With survey "Demo", inlines 100 to 750 and crosslines 300 to 1250, the label reads "Survey:
    // Demo   Inline 100-750   Crossline 300-1250", followed by a 2D remark if there is 2D data.
    if ( !IOM().isBad() )
    {
	const TrcKeyZSampling cs = SI().sampling( false );
	txt.add( "   Inline " ).add( cs.hsamp_.start_.inl() ).add( "-" )
	   .add( cs.hsamp_.stop_.inl() ).add( "   Crossline " )
	   .add( cs.hsamp_.start_.crl() ).add( "-" ).add( cs.hsamp_.stop_.crl() );
	if ( SI().has2D() ) txt.add( SI().has3D() ? "   2D and 3D" : "   2D only" );
    }
    survlbl_->setText( uiString(txt) );
    toStatusBar( uiString(nm), 0 );
}


static uiODMain* theodmain_ = nullptr;

static void postRoutine()
{ deleteODMainWin(); }

uiODMain* ODMainWin()
{
    if ( !theodmain_ )
    {
	theodmain_ = new uiODMain;
	// Static, so a window made again after deleteODMainWin() does not register the clean-up twice.
	static bool postadded = false;
	if ( !postadded )
	{
	    // With an application the window goes before it does.
	    if ( QCoreApplication::instance() )
		qAddPostRoutine( postRoutine );
	    else
		std::atexit( postRoutine );
	    postadded = true;
	}
    }
    return theodmain_;
}

void deleteODMainWin()
{
    // The global is cleared before the delete, so the exit routine after an explicit call finds
    // null and deletes nothing.
    uiODMain* m = theodmain_;
    theodmain_ = nullptr;
    delete m;
}
