/*
 * Renders the main window, menus and registered windows to PNG files, and inspects the layouts for
 * cut texts, overlaps and misaligned fields. Providers collect in one process-wide registry;
 * renderAll() first runs the sources, which may add more, then calls the makers in order and grabs
 * what they return. A maker talks back through two registry slots, set by setOwner() and notHere()
 * and cleared before it runs. The layout checks read the geometry of live Qt widgets, so they come
 * after the grab that laid the window out.
 */
#include "uiscreenshots.h"
#include "uiaction.h"
#include "uibutton.h"
#include "uigroup.h"
#include "uiodmain.h"
#include "uiqtutil.h"
#include "file.h"
#include "filepath.h"
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace
{
// names_, makers_ and alltabs_ run parallel: the same index in the three describes one provider,
// so they must grow and shrink together. owner_ and nothere_ carry a message from the maker now
// running to renderAll().
struct Registry
{
    BufferStringSet		names_;
    std::vector<uiScreenshots::Maker> makers_;
    std::vector<bool>		alltabs_;
    std::vector<std::function<void()>> sources_;
    uiBaseObject*		owner_ = nullptr;
    bool			nothere_ = false;
};
// Built at the first call, so code that registers during static initialisation finds it ready.
Registry& reg() { static Registry r; return r; }
}

void uiScreenshots::add( const char* nm, Maker m, bool alltabs )
{
    Registry& r = reg();
    const int idx = r.names_.indexOf( nm );
    if ( idx >= 0 )
    {
	// The slot is reused, so a replaced provider keeps its place in the rendering order.
	r.makers_[idx] = m;
	r.alltabs_[idx] = alltabs;
	return;
    }
    r.names_.add( nm );
    r.makers_.push_back( m );
    r.alltabs_.push_back( alltabs );
}

void uiScreenshots::remove( const char* nm )
{
    Registry& r = reg();
    const int idx = r.names_.indexOf( nm );
    if ( idx < 0 ) return;
    // The same index leaves the three lists, as a name finds its maker by position alone.
    r.names_.removeSingle( idx );
    r.makers_.erase( r.makers_.begin()+idx );
    r.alltabs_.erase( r.alltabs_.begin()+idx );
}

BufferStringSet uiScreenshots::names()
{ return reg().names_; }

void uiScreenshots::addSource( std::function<void()> src )
{ reg().sources_.push_back( src ); }

void uiScreenshots::setOwner( uiBaseObject* obj )
{ reg().owner_ = obj; }

uiBaseObject* uiScreenshots::notHere()
{
    // A null alone would count as a failure; this flag turns it into a skip. It has no effect when
    // the maker returns an object after all.
    reg().nothere_ = true;
    return nullptr;
}

bool uiScreenshots::grab( uiBaseObject& obj, const char* fnm )
{ return obj.grab( fnm ); }

// Pops the menu up off screen, because a menu is laid out when it opens. popup() returns at once,
// where exec() would block; processEvents() then handles pending layout and paint events before
// the grab. A null pixmap means there is no QMenu.
static QPixmap menuPixmap( uiMenu& m )
{
    QMenu* qm = m.getQMenu( nullptr );
    if ( !qm ) return QPixmap();
    qm->setAttribute( Qt::WA_DontShowOnScreen, true );
    qm->popup( QPoint(0,0) );
    QApplication::processEvents();
    const QPixmap pm = qm->grab();
    qm->hide();
    // The same menu may be opened for a user later, so the attribute must not stay on.
    qm->setAttribute( Qt::WA_DontShowOnScreen, false );
    return pm;
}

// The menu with its submenus opened beside it, one after the other.
bool uiScreenshots::grabMenu( uiMenu& m, const char* fnm )
{
    std::vector<QPixmap> pms( 1, menuPixmap(m) );
    if ( pms[0].isNull() ) return false;
    int totw = pms[0].width(), maxh = pms[0].height();
    for ( auto* a : m.actions() )
    {
	if ( !a->getMenu() ) continue;
	QPixmap pm = menuPixmap( *a->getMenu() );
	if ( pm.isNull() ) continue;
	// One level is followed: submenus of submenus stay closed. A further menu adds its width plus
	// an 8 px gap, so menus 120 and 90 px wide make an image of 218 px, with the second drawn at
	// x=128.
	totw += pm.width() + 8;
	maxh = std::max( maxh, pm.height() );
	pms.push_back( pm );
    }
    QPixmap all( totw, maxh );
    all.fill( Qt::white );
    QPainter pt( &all );
    int x = 0;
    for ( const auto& pm : pms )
    {
	pt.drawPixmap( x, 0, pm );
	x += pm.width() + 8;
    }
    pt.end();
    return all.save( uiQt::toQ(fnm), "PNG" );
}

bool uiScreenshots::grabMainWindow( const char* fnm )
{
    uiODMain* mw = ODMainWin();
    if ( !mw || !uiBaseObject::haveQtApp() ) return false;
    mw->finalise();
    QWidget* w = mw->ensureViewTree();
    if ( !w ) return false;
    w->setAttribute( Qt::WA_DontShowOnScreen, true );
    w->resize( 900, 260 );
    w->show();
    QApplication::processEvents();
    const QPixmap win = w->grab();

    std::vector<QPixmap> menus;
    int totw = 0, maxh = 0;
    for ( auto* a : mw->menuBar()->actions() )
    {
	if ( !a->getMenu() ) continue;
	QPixmap pm = menuPixmap( *a->getMenu() );
	if ( pm.isNull() ) continue;
	totw += pm.width() + 8;
	maxh = std::max( maxh, pm.height() );
	menus.push_back( pm );
    }
    // The menus stand side by side, 10 px below the window: under a window image 260 px high they
    // start at y=270. The wider of the two strips sets the width.
    QPixmap all( std::max(win.width(),totw), win.height() + 10 + maxh );
    all.fill( Qt::white );
    QPainter pt( &all );
    pt.drawPixmap( 0, 0, win );
    int x = 0;
    for ( const auto& pm : menus )
    {
	pt.drawPixmap( x, win.height()+10, pm );
	x += pm.width() + 8;
    }
    pt.end();
    w->hide();
    w->setAttribute( Qt::WA_DontShowOnScreen, false );
    return all.save( uiQt::toQ(fnm), "PNG" );
}

namespace
{

// Names a widget for the report by class and object name. An unnamed one borrows its parent's
// name, so the inner parts of a compound widget can still be traced.
BufferString widgetDesc( const QWidget* w )
{
    BufferString nm = uiQt::fromQ( w->objectName() );
    if ( nm.isEmpty() )
	if ( const QWidget* p = w->parentWidget() )
	    nm = uiQt::fromQ( p->objectName() );
    BufferString res( w->metaObject()->className() );
    res.add( " '" ).add( nm ).add( "'" );
    return res;
}

int textWidth( const QWidget* w, const QString& txt )
{
    int wdth = 0;
    for ( const QString& ln : txt.split('\n') )
	wdth = std::max( wdth, w->fontMetrics().horizontalAdvance(ln) );
    return wdth;
}

// Gives a line such as: QLabel 'depth' cuts off "Depth range" (80 px in 64).
void addCut( BufferStringSet& res, const QWidget* w, const QString& txt,
	     int need, int have )
{
    res.add( BufferString(widgetDesc(w)," cuts off \"",uiQt::fromQ(txt))
	     .add("\" (").add(need).add(" px in ").add(have).add(")") );
}

bool isHostIconName( const QString& txt )
{ return uiQt::themeIconName( uiQt::fromQ(txt) ); }

// A widget's own texts against its width.
void checkTexts( const QWidget* w, BufferStringSet& res )
{
    if ( auto* lbl = qobject_cast<const QLabel*>(w) )
    {
	// Wrapped text has no single width to compare, and measuring rich text would count its markup.
	if ( lbl->wordWrap() || lbl->text().isEmpty()
	  || lbl->textFormat() == Qt::RichText || Qt::mightBeRichText(lbl->text()) )
	    return;
	const int need = textWidth( lbl, lbl->text() );
	const int have = lbl->contentsRect().width() - 2*lbl->margin();
	if ( need > have ) addCut( res, lbl, lbl->text(), need, have );
    }
    else if ( auto* cb = qobject_cast<const QComboBox*>(w) )
    {
	QStyleOptionComboBox opt;
	opt.initFrom( cb );
	opt.editable = cb->isEditable();
	const QRect fld = cb->style()->subControlRect( QStyle::CC_ComboBox,
				&opt, QStyle::SC_ComboBoxEditField, cb );
	// Looks at the items that could be chosen, not just the current one, and stops at the first
	// too wide, so a combo box gives one line at most.
	for ( int idx=0; idx<cb->count(); idx++ )
	{
	    const QString txt = cb->itemText( idx );
	    const int need = textWidth( cb, txt );
	    if ( need > fld.width() )
		{ addCut( res, cb, txt, need, fld.width() ); break; }
	}
    }
    else if ( auto* le = qobject_cast<const QLineEdit*>(w) )
    {
	// The editors inside a combo or spin box are sized by their box.
	const QWidget* box = le->parentWidget();
	if ( qobject_cast<const QComboBox*>(box)
	  || qobject_cast<const QAbstractSpinBox*>(box) )
	    return;
	// The frame and the text margins of the style take about 8 px.
	const int need = textWidth( le, le->text() );
	const int have = le->contentsRect().width() - 8;
	if ( need > have ) addCut( res, le, le->text(), need, have );
    }
    else if ( auto* tb = qobject_cast<const QToolButton*>(w) )
    {
	if ( tb->defaultAction() && tb->defaultAction()->isSeparator() )
	    return;
	// An arrow button draws its arrow without an icon, so it passes.
	if ( tb->icon().isNull() && !tb->arrowType() )
	    res.add( BufferString(widgetDesc(tb)," '",uiQt::fromQ(tb->text()))
		     .add("' shows no icon") );
	if ( tb->toolButtonStyle() != Qt::ToolButtonIconOnly
	  && isHostIconName(tb->text()) )
	    res.add( BufferString(widgetDesc(tb)," shows its icon name '",
				  uiQt::fromQ(tb->text())).add("'") );
    }
    else if ( auto* bar = qobject_cast<const QTabBar*>(w) )
    {
	// Every tab whole, no scroll arrows to reach the others.
	for ( const QToolButton* arrow : bar->findChildren<QToolButton*>() )
	    if ( arrow->isVisibleTo(bar) )
	    {
		res.add( BufferString(widgetDesc(bar),
				      " needs scroll arrows for its tabs") );
		break;
	    }
	for ( int idx=0; idx<bar->count(); idx++ )
	{
	    const QRect r = bar->tabRect( idx );
	    const int need = textWidth( bar, bar->tabText(idx) ) + 8;
	    // The width reported is the part of the tab inside the bar. In a bar 200 px wide, a tab at
	    // x=170 and 60 px wide has right() 229, so it sticks out and has min(60, 200-170) = 30 px.
	    if ( r.left() < 0 || r.right() >= bar->width() || need > r.width() )
		addCut( res, bar, bar->tabText(idx), need,
			std::max(0,std::min(r.width(),
					    bar->width()-std::max(r.left(),0))) );
	}
    }
    else if ( auto* cbx = qobject_cast<const QCheckBox*>(w) )
    {
	// The size hint includes the indicator, so both widths are of the whole check box, not of its
	// text alone.
	if ( cbx->width() < cbx->sizeHint().width() )
	    addCut( res, cbx, cbx->text(), cbx->sizeHint().width(),
		    cbx->width() );
    }
    else if ( auto* rb = qobject_cast<const QRadioButton*>(w) )
    {
	if ( rb->width() < rb->sizeHint().width() )
	    addCut( res, rb, rb->text(), rb->sizeHint().width(), rb->width() );
    }
    else if ( auto* pb = qobject_cast<const QPushButton*>(w) )
    {
	// Some room is left for the button's bevel.
	const int need = textWidth( pb, pb->text() ) + 6;
	if ( need > pb->contentsRect().width() )
	    addCut( res, pb, pb->text(), need, pb->contentsRect().width() );
    }
}

// In a list or table; the contents of a scrolling group are laid out as
// any other.
bool inScrollArea( const QWidget* w, const QWidget* top )
{
    // QScrollArea is itself a QAbstractScrollArea, so it has to be ruled out separately.
    for ( const QWidget* p = w->parentWidget(); p && p != top;
	  p = p->parentWidget() )
	if ( qobject_cast<const QAbstractScrollArea*>(p)
	  && !qobject_cast<const QScrollArea*>(p) )
	    return true;
    return false;
}

// The views of the ui objects placed in one widget: over one another, or
// beyond its edge.
void checkPlacement( const QWidget* par, const QWidget* top,
		     BufferStringSet& res )
{
    // Restricted to widgets of ui objects: the inner widgets Qt makes for itself carry no owner
    // and may overlap on purpose.
    if ( !uiQt::owner(par) || inScrollArea(par,top) )
	return;
    std::vector<const QWidget*> kids;
    for ( QObject* o : par->children() )
    {
	auto* w = qobject_cast<QWidget*>( o );
	// isVisibleTo() rather than isVisible(), as the window itself may be hidden by now.
	if ( w && !w->isWindow() && uiQt::owner(w) && w->isVisibleTo(top)
	  && !w->size().isEmpty() )
	    kids.push_back( w );
    }
    const QRect inside = par->rect();
    for ( size_t i=0; i<kids.size(); i++ )
    {
	const QRect gi = kids[i]->geometry();
	// right() and bottom() name the last pixel inside, hence the +1: a widget at x=90 and 20 px
	// wide in a parent of 100 is reported as 110.
	if ( !inside.contains(gi) )
	    res.add( BufferString(widgetDesc(kids[i])," goes beyond ",
				  widgetDesc(par)).add(" (")
		     .add(gi.right()+1).add(",").add(gi.bottom()+1)
		     .add(" in ").add(inside.width()).add("x")
		     .add(inside.height()).add(")") );
	// Starting at i+1 takes each pair once. Widgets that just touch, say 0 to 49 and 50 to 99, do
	// not intersect.
	for ( size_t j=i+1; j<kids.size(); j++ )
	    if ( gi.intersects(kids[j]->geometry()) )
		res.add( BufferString(widgetDesc(kids[i])," and ",
			widgetDesc(kids[j])).add(" cover one another") );
    }
}

// Buttons count too, so a check box can be the field of one row and the label of another;
// fieldLeft() skips the one it took as label.
bool isField( const QWidget* w )
{
    return qobject_cast<const QLineEdit*>(w)
	|| qobject_cast<const QComboBox*>(w)
	|| qobject_cast<const QAbstractButton*>(w)
	|| qobject_cast<const QAbstractSpinBox*>(w);
}

// In a framed box, a table or a tab stack inside the widget (or being one):
// laid out on its own.
bool inBox( const QWidget* w, const QWidget* outer )
{
    for ( const QWidget* p = w->parentWidget(); p; p = p->parentWidget() )
    {
	auto* frm = qobject_cast<const QFrame*>( p );
	if ( qobject_cast<const QTabWidget*>(p)
	  || qobject_cast<const QAbstractScrollArea*>(p)
	  || (frm && frm->frameShape() != QFrame::NoFrame) )
	    return true;
	// Comes after the tests, so that outer itself is tested before the walk ends.
	if ( p == outer ) break;
    }
    return false;
}

// The text of a label, or of a check box that stands in a label's place.
QString labelText( const QWidget* w )
{
    if ( auto* l = qobject_cast<const QLabel*>(w) )
	return l->text();
    if ( auto* cb = qobject_cast<const QCheckBox*>(w) )
	return cb->text();
    return QString();
}

// Where the field of the labelled row that starts the widget begins (in
// the window), with that row's label; -1 when the widget does not start
// with a label and a field beside it.
int fieldLeft( const QWidget* w, const QWidget* top, const QWidget*& lbl )
{
    lbl = nullptr;
    const QRect wr( w->mapTo(top,QPoint(0,0)), w->size() );
    std::vector<const QWidget*> cands( 1, w );
    for ( const QWidget* c : w->findChildren<QWidget*>() )
	if ( c->isVisibleTo(top) )
	    cands.push_back( c );
    QRect lr;
    for ( const QWidget* c : cands )
    {
	const QWidget* l = c;
	if ( labelText(c).isEmpty() || inBox(l,w) ) continue;
	const QRect r( l->mapTo(top,QPoint(0,0)), l->size() );
	// A label may sit up to 16 px in from the widget's left edge; of those that do, the topmost
	// wins, and on a tie the one found first.
	if ( r.left() > wr.left() + 16 ) continue;
	if ( !lbl || r.top() < lr.top() )
	    { lbl = l; lr = r; }
    }
    if ( !lbl ) return -1;
    int left = -1;
    for ( const QWidget* c : cands )
    {
	if ( c == lbl || !isField(c) || !c->isVisibleTo(top) ) continue;
	const QRect r( c->mapTo(top,QPoint(0,0)), c->size() );
	// The field must start right of the label and span its mid-height. A label at x=10, y=100,
	// sized 80x20, has right() 89 and centre y 109; a field at x=95 covering y 98 to 121 passes
	// and gives 95.
	if ( r.left() < lr.right() || r.top() > lr.center().y()
	  || r.bottom() < lr.center().y() )
	    continue;
	if ( left < 0 || r.left() < left )
	    left = r.left();
    }
    return left;
}

// Labelled rows stacked one below the other in a column of one grid: their
// fields start in one column.
void checkFieldColumns( const QWidget* par, const QWidget* top,
			BufferStringSet& res )
{
    auto* grid = qobject_cast<const QGridLayout*>( par->layout() );
    if ( !grid ) return;
    for ( int col=0; col<grid->columnCount(); col++ )
    {
	const QWidget* prevlbl = nullptr;
	int prevleft = -1;
	for ( int row=0; row<grid->rowCount(); row++ )
	{
	    QLayoutItem* it = grid->itemAtPosition( row, col );
	    const QWidget* w = it ? it->widget() : nullptr;
	    // Empty cells and hidden or unowned widgets leave the previous row in force, so the rows
	    // around them are still compared.
	    if ( !w || !w->isVisibleTo(top) || !uiQt::owner(w) ) continue;
	    const QWidget* lbl = nullptr;
	    const int left = fieldLeft( w, top, lbl );
	    if ( left >= 0 && prevleft >= 0 && left != prevleft )
		res.add( BufferString("the fields after '",
			uiQt::fromQ(labelText(prevlbl)),"' and '")
			.add(uiQt::fromQ(labelText(lbl))).add("' in ")
			.add(widgetDesc(par)).add(" start at x=")
			.add(prevleft).add(" and x=").add(left) );
	    // Stored even when left is -1, so a row without a labelled field ends the run. Starts of
	    // 95, 95, 110 give one report, for the last two; 95, -1, 110 give none.
	    prevlbl = lbl; prevleft = left;
	}
    }
}

} // namespace


// Runs of other characters collapse into one underscore, written when a further letter or digit
// follows, so none stands at either end: "Save &As..." becomes "save_as". A title without letters
// or digits gives an empty string.
BufferString uiScreenshots::fileNamePart( const char* title )
{
    BufferString res;
    bool sep = false;
    const BufferString txt = uiQt::plainText( title );
    for ( const char* p=txt.buf(); *p; p++ )
    {
	// isalnum() and tolower() are undefined for negative char values, which bytes beyond ASCII can
	// have.
	const unsigned char ch = (unsigned char)*p;
	if ( std::isalnum(ch) )
	{
	    if ( sep && !res.isEmpty() ) res.add( '_' );
	    res.add( char(std::tolower(ch)) );
	    sep = false;
	}
	else
	    sep = true;
    }
    return res;
}


BufferStringSet uiScreenshots::layoutProblems( uiBaseObject& obj )
{
    BufferStringSet res;
    // The view as it was laid out (making missing views would lay it out
    // anew, and a hidden window only later).
    QWidget* w = obj.getWidget();
    if ( !w ) return res;
    QWidget* top = w->window();
    std::vector<QWidget*> all( 1, top );
    // Child dialogs are descendants too but have a window of their own, so they are left out.
    for ( QWidget* c : top->findChildren<QWidget*>() )
	if ( c->window() == top && c->isVisibleTo(top) )
	    all.push_back( c );
    for ( const QWidget* c : all )
    {
	checkTexts( c, res );
	checkPlacement( c, top, res );
	checkFieldColumns( c, top, res );
    }
    return res;
}


namespace
{

void addProblems( uiBaseObject& obj, const char* fnm,
		  BufferStringSet* problems )
{
    if ( !problems ) return;
    const BufferString shot = FilePath( fnm ).fileName();
    for ( const auto& pr : uiScreenshots::layoutProblems(obj) )
	problems->add( BufferString(shot.buf(),": ",pr.buf()) );
}

} // namespace


bool uiScreenshots::renderAll( const char* dir, BufferStringSet& written,
			       BufferString& errmsg, BufferStringSet* problems )
{
    written.setEmpty();
    errmsg.setEmpty();
    if ( !File::isDirectory(dir) && !File::createDir(dir) )
    {
	errmsg = BufferString( "Cannot create ", dir );
	return false;
    }
    bool allok = true;
    const BufferString mainfnm = FilePath( dir, "main_window.png" ).fullPath();
    if ( grabMainWindow(mainfnm) )
    {
	written.add( mainfnm );
	addProblems( *ODMainWin(), mainfnm, problems );
    }
    else
    { allok = false; errmsg.add( "main window failed\n" ); }

    if ( uiMenu* hm = ODMainWin()->menuMgr().createHorOutputMnu() )
    {
	const BufferString fnm = FilePath( dir,
			"menu_create_horizon_output.png" ).fullPath();
	if ( grabMenu(*hm,fnm) ) written.add( fnm );
    }
    // The tree menus with the plug-ins' entries.
    uiODSceneMgr& scenes = ODMainWin()->sceneMgr();
    {
	uiMenu hormnu( nullptr, uiString("Horizon") );
	scenes.horizonParent().fillMenu( hormnu );
	const BufferString fnm = FilePath( dir, "menu_horizon_tree.png" )
					.fullPath();
	if ( grabMenu(hormnu,fnm) ) written.add( fnm );
	uiMenu polymnu( nullptr, uiString("Polygon") );
	scenes.polygonParent().fillMenu( polymnu );
	const BufferString polyfnm = FilePath( dir, "menu_polygon_tree.png" )
					.fullPath();
	if ( grabMenu(polymnu,polyfnm) ) written.add( polyfnm );
    }

    Registry& r = reg();
    // Sources run at each renderAll(); add() replaces by name, so a second run makes no
    // duplicates. A source must not call addSource(), which could reallocate the vector being
    // walked.
    for ( const auto& src : r.sources_ )
	src();
    for ( int i=0; i<r.names_.size(); i++ )
    {
	const BufferString nm = r.names_.get( i );
	const BufferString fnm = FilePath( dir,
		BufferString(nm,".png").buf() ).fullPath();
	// Cleared per provider, or one maker's message would be taken for the next one's.
	r.owner_ = nullptr;
	r.nothere_ = false;
	uiBaseObject* obj = r.makers_[i]( ODMainWin() );
	// Deletes at the end of this round, also on continue. When the maker named an owner, that is
	// deleted in place of obj, so obj must belong to it.
	std::unique_ptr<uiBaseObject> owner( r.owner_ ? r.owner_ : obj );
	r.owner_ = nullptr;
	if ( !obj && r.nothere_ )
	    continue;
	if ( !obj || !obj->grab(fnm) )
	{
	    allok = false;
	    errmsg.add( nm ).add( " failed\n" );
	    continue;
	}
	written.add( fnm );
	addProblems( *obj, fnm, problems );

	// Every other page of its tab stacks, as the user turns to it.
	ObjectSet<uiTabStack> stacks;
	if ( r.alltabs_[i] )
	    findAllOfType<uiTabStack>( obj, stacks );
	for ( auto* ts : stacks )
	{
	    const int shown = ts->currentPageId();
	    for ( int idx=0; idx<ts->size(); idx++ )
	    {
		// The page shown at first is already in the provider's main PNG.
		if ( idx == shown ) continue;
		ts->setCurrentPage( idx );
		const BufferString tabfnm = FilePath( dir, BufferString(nm,"_",
			fileNamePart(ts->tabLabel(idx).getFullString())).add(".png").buf() )
			.fullPath();
		if ( obj->grab(tabfnm) )
		{
		    written.add( tabfnm );
		    // Checked while this page is turned to, as layoutProblems() looks at visible widgets.
		    addProblems( *obj, tabfnm, problems );
		}
		else
		{
		    allok = false;
		    errmsg.add( tabfnm ).add( " failed\n" );
		}
	    }
	    // The next stack is then rendered with this one back on its first page shown.
	    ts->setCurrentPage( shown );
	}
    }
    return allok;
}
