/*
 * Keeps a tree of actions and mirrors it into Qt menus and tool bars. A container owns its
 * actions, an action owns its submenu, and a submenu is again a container, so searches and
 * deletion recurse. Changes of text, check or enabled state call the container's actionsChanged(),
 * from which each kind of container refreshes its view in its own way. The QActions are rebuilt
 * from the tree by fillQtActions(), and a click on one comes back through uiAction::trigger().
 */
#include "uiaction.h"
#include "uiinteraction.h"
#include "uimainwin.h"
#include "uiqtutil.h"
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// One counter for all containers, so automatic ids differ between a menu and its submenus; ids
// given by the caller are not checked against it.
int uiActionContainer::nextid_ = 1000;

uiActionSeparString::uiActionSeparString( const char* s )
{
    // Null or empty text gives no parts at all, whereas "A`" gives two: "A" and an empty one.
    if ( !s || !*s ) return;
    BufferString cur;
    for ( const char* p=s; *p; p++ )
    {
	if ( *p == sSep() ) { parts_.add( cur ); cur.setEmpty(); }
	else cur.add( *p );
    }
    parts_.add( cur );
}

BufferString uiActionSeparString::buf() const
{ return parts_.cat( "`" ); }


uiAction::uiAction( const uiString& txt, const CallBack& cb, const char* icon )
    : triggered(this), toggled(this), text_(txt), iconnm_(icon), cb_(cb)
{}

uiAction::uiAction( const uiString& txt, uiMenu* submenu )
    : triggered(this), toggled(this), text_(txt)
{ setMenu( submenu ); }

uiAction::~uiAction()
{
    // Listeners are detached first, then the submenu goes with its own actions.
    detachAllNotifiers();
    delete menu_;
}

uiAction* uiAction::separator()
{
    auto* a = new uiAction( uiString() );
    a->separator_ = true;
    return a;
}

void uiAction::setText( const uiString& t )
{
    text_ = t;
    if ( parentcont_ ) parentcont_->actionsChanged();
}

void uiAction::setMenu( uiMenu* m )
{
    // Without this return, setting the same menu again would delete it and keep a dangling
    // pointer.
    if ( m == menu_ ) return;
    delete menu_;
    menu_ = m;
    if ( menu_ && text_.isEmpty() ) text_ = menu_->text();
}

void uiAction::setChecked( bool yn )
{
    // Setting the present state again gives no notice and no refresh.
    if ( checked_ == yn ) return;
    checked_ = yn;
    toggled.trigger();
    if ( parentcont_ ) parentcont_->actionsChanged();
}

void uiAction::setEnabled( bool yn )
{
    enabled_ = yn;
    if ( parentcont_ ) parentcont_->actionsChanged();
}

void uiAction::trigger()
{
    if ( !enabled_ || separator_ ) return;
    // The state flips first, so toggled listeners, triggered listeners and then the callback all
    // see the new value.
    if ( checkable_ ) setChecked( !checked_ );
    triggered.trigger();
    cb_.doCall( this );
}


uiActionContainer::~uiActionContainer()
{
    deepErase( actions_ );
}

int uiActionContainer::insertAction( uiAction* a, int id, const uiAction* before )
{
    if ( !a ) return -1;
    // An action already held here keeps its place and id; the new id and anchor are ignored.
    if ( actions_.isPresent(a) ) return a->id_;
    a->id_ = id >= 0 ? id : nextid_++;
    a->parentcont_ = this;
    // An anchor that is not in this container, such as one inside a submenu, gives -1 and the
    // action is appended.
    const int idx = before ? actions_.indexOf( before ) : -1;
    if ( idx >= 0 )
	actions_.insertAt( a, idx );
    else
	actions_.add( a );
    actionsChanged();
    return a->id_;
}

uiAction* uiActionContainer::addMenu( uiMenu* m, const uiAction* before )
{
    if ( !m ) return nullptr;
    auto* a = new uiAction( m->text(), m );
    insertAction( a, -1, before );
    return a;
}

uiAction* uiActionContainer::insertSeparator()
{
    uiAction* a = uiAction::separator();
    insertAction( a );
    return a;
}

uiAction* uiActionContainer::findDirect( const char* txt ) const
{
    const BufferString want = uiQt::plainText( txt );
    for ( auto* a : actions_ )
	if ( !a->isSeparator()
	  && uiQt::plainText(a->text().getFullString()) == want )
	    return a;
    return nullptr;
}

uiAction* uiActionContainer::findDeep( const char* txt ) const
{
    // A match at this level wins over one in a submenu, even when that submenu comes earlier in
    // the list.
    if ( uiAction* a = findDirect(txt) ) return a;
    for ( auto* a : actions_ )
	if ( a->getMenu() )
	    if ( uiAction* r = a->getMenu()->findDeep(txt) ) return r;
    return nullptr;
}

uiAction* uiActionContainer::findAction( const uiActionSeparString& path )
{
    const BufferStringSet& parts = path.parts();
    if ( parts.isEmpty() ) return nullptr;
    // For "Processing`Create Horizon Output", "Processing" may be found at any depth, but "Create
    // Horizon Output" must then be directly in its menu. A part that is not found, or an action
    // without a menu before the last part, ends the loop with null.
    uiAction* cur = findDeep( parts.get(0) );
    for ( int i=1; cur && i<parts.size(); i++ )
    {
	uiMenu* m = cur->getMenu();
	cur = m ? m->findDirect( parts.get(i) ) : nullptr;
    }
    return cur;
}

uiAction* uiActionContainer::findAction( const uiMenu* m )
{
    for ( auto* a : actions_ )
    {
	if ( a->getMenu() == m ) return a;
	if ( a->getMenu() )
	    if ( uiAction* r = a->getMenu()->findAction(m) ) return r;
    }
    return nullptr;
}

uiAction* uiActionContainer::findAction( int id )
{
    for ( auto* a : actions_ )
    {
	if ( a->getID() == id ) return a;
	if ( a->getMenu() )
	    if ( uiAction* r = a->getMenu()->findAction(id) ) return r;
    }
    return nullptr;
}

void uiActionContainer::removeAction( uiAction* a )
{
    // Looks at this level only: an action inside a submenu is left alone and not deleted.
    const int idx = actions_.indexOf( a );
    if ( idx < 0 ) return;
    actions_.removeSingle( idx );
    delete a;
    actionsChanged();
}

void uiActionContainer::removeAllActions()
{
    deepErase( actions_ );
    actionsChanged();
}

BufferStringSet uiActionContainer::actionTexts() const
{
    BufferStringSet res;
    for ( auto* a : actions_ )
	res.add( a->isSeparator() ? "---" : a->text().getFullString() );
    return res;
}


// --- Qt mirrors ------------------------------------------------------------

static void fillQtActions( QWidget* w, const ObjectSet<uiAction>& acts );

// Plain actions and separators become children of w, but a submenu yields the action that belongs
// to its QMenu. fillQtActions() relies on this difference when it deletes.
static QAction* makeQAction( QWidget* w, uiAction* a )
{
    QAction* qa = nullptr;
    if ( a->isSeparator() )
    {
	qa = new QAction( w );
	qa->setSeparator( true );
	return qa;
    }
    if ( uiMenu* m = a->getMenu() )
    {
	QMenu* qm = m->getQMenu( w );
	qm->setTitle( uiQt::toQ(a->text()) );
	return qm->menuAction();
    }
    qa = new QAction( uiQt::toQ(a->text()), w );
    qa->setEnabled( a->isEnabled() );
    qa->setCheckable( a->isCheckable() );
    // QAction::setChecked() emits toggled, not triggered, so copying the state does not run the
    // action.
    qa->setChecked( a->isChecked() );
    qa->setVisible( a->isVisible() );
    if ( !a->toolTip().isEmpty() ) qa->setToolTip( uiQt::toQ(a->toolTip()) );
    QObject::connect( qa, &QAction::triggered, [a](bool){ a->trigger(); } );
    return qa;
}

static void fillQtActions( QWidget* w, const ObjectSet<uiAction>& acts )
{
    for ( auto* qa : w->actions() )
    {
	w->removeAction( qa );
	// Only the actions made for this widget are deleted; a submenu's action is merely taken out,
	// because its QMenu owns it and is used again.
	if ( !qa->menu() && qa->parent() == w ) delete qa;
    }
    for ( auto* a : acts )
	w->addAction( makeQAction(w,a) );
}


uiMenu::uiMenu( uiParent* p, const uiString& txt, const char* icon )
    : text_(txt), iconnm_(icon), parent_(p)
{}

uiMenu::~uiMenu()
{
    detachAllNotifiers();
    deepErase( actions_ );
    // Deleting the QMenu emits destroyed, whose handler clears qmenu_ while this object still
    // exists. Once the application object is gone, the QMenu is not touched.
    if ( qmenu_ && QCoreApplication::instance() )
	delete qmenu_;
}

QMenu* uiMenu::getQMenu( QWidget* parent )
{
    if ( !uiBaseObject::haveQtApp() ) return nullptr;
    // The parent counts only when the QMenu is first made; later calls refill and return the same
    // one.
    if ( !qmenu_ )
    {
	qmenu_ = new QMenu( uiQt::toQ(text_), parent );
	// A parent widget may delete the QMenu before this object goes; clearing the pointer prevents
	// a second delete and lets getQMenu() make a new one.
	QObject::connect( qmenu_, &QObject::destroyed,
			  [this](QObject*){ qmenu_ = nullptr; } );
	QObject::connect( qmenu_, &QMenu::aboutToShow,
			  [this]{ fillQtActions( qmenu_, actions_ ); } );
    }
    fillQtActions( qmenu_, actions_ );
    return qmenu_;
}

void uiMenu::actionsChanged()
{
    // A hidden menu can wait, as it is refilled in getQMenu() and again just before it shows.
    if ( qmenu_ && qmenu_->isVisible() )
	fillQtActions( qmenu_, actions_ );
}

int uiMenu::exec()
{
    const int id = uiDriver().popupMenu( *this );
    if ( id < 0 ) return -1;
    // The id is looked up through the submenus too, and is returned even if the action is disabled
    // and trigger() does nothing.
    if ( uiAction* a = findAction(id) ) a->trigger();
    return id;
}


uiMenuBar::uiMenuBar( uiParent* p, const char* )
    : changed(this), parent_(p)
{}

uiMenuBar::~uiMenuBar()
{ detachAllNotifiers(); deepErase( actions_ ); }

void uiMenuBar::fillQMenuBar( QWidget* w )
{
    if ( w ) fillQtActions( w, actions_ );
}


uiToolBar::uiToolBar( uiParent* p, const uiString& nm, ToolBarArea a, bool )
    : uiParent(nullptr,nm.getFullString())
    , label_(nm), area_(a)
{
    // Without a parent, or outside a uiMainWin, the tool bar is not added to any window.
    if ( auto* mw = dynamic_cast<uiMainWin*>( p ? p->mainwin() : nullptr ) )
	mw->addToolBar( this );
}

uiToolBar::~uiToolBar()
{ deepErase( actions_ ); }

int uiToolBar::insertAction( const MenuItem& itm )
{
    // The state is set before insertion, while the action has no container yet, so the view is
    // told once instead of at each setter.
    auto* a = new uiAction( itm.text, itm.cb, itm.iconfnm.buf() );
    a->setToolTip( itm.tooltip.isEmpty() ? itm.text : itm.tooltip );
    a->setCheckable( itm.checkable );
    a->setChecked( itm.checked );
    a->setEnabled( itm.enabled );
    return uiActionContainer::insertAction( a, itm.id );
}

uiAction* uiToolBar::findByTextOrIcon( const char* s )
{
    const BufferString want( s );
    for ( auto* a : actions_ )
	if ( !a->isSeparator()
	  && (a->iconName() == want
	   || uiQt::plainText(a->text().getFullString()) == uiQt::plainText(s)) )
	    return a;
    return nullptr;
}

bool uiToolBar::trigger( const char* s )
{
    uiAction* a = findByTextOrIcon( s );
    if ( !a ) return false;
    a->trigger();
    // True means that the action was found; a disabled one still gives true although nothing ran.
    return true;
}

QWidget* uiToolBar::createView( QWidget* pv )
{
    auto* tb = new QToolBar( uiQt::toQ(label_), pv );
    tb->setToolButtonStyle( Qt::ToolButtonIconOnly );
    tb->setIconSize( QSize(22,22) );
    return tb;
}

void uiToolBar::syncView()
{
    auto* tb = static_cast<QToolBar*>( view_ );
    fillQtActions( tb, actions_ );
    // Each button shows its icon, the action's name as its tool tip.
    const QList<QAction*> qacts = tb->actions();
    // Pairing by index works because fillQtActions() adds one QAction per action in the same
    // order, separators included.
    for ( int i=0; i<actions_.size() && i<qacts.size(); i++ )
    {
	const uiAction& a = *actions_[i];
	if ( a.isSeparator() ) continue;
	qacts[i]->setIcon( uiQt::icon(a.iconName()) );
	if ( a.toolTip().isEmpty() )
	    qacts[i]->setToolTip( uiQt::toQ(a.text()) );
    }
}
