#include "uibaseobject.h"
#include "uiqtutil.h"
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLayout>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>

uiBaseObject::uiBaseObject( uiParent* p, const char* nm )
    : name_(nm)
    , parent_(p)
    , postfinalise_(this)
{
    if ( parent_ )
	parent_->addChild( this );
}


uiBaseObject::~uiBaseObject()
{
    // Receivers hear of the deletion while the object is still whole.
    detachAllNotifiers();
    while ( !children_.isEmpty() )
	delete children_.last();	// each removes itself
    if ( parent_ )
	parent_->removeChild( this );
    if ( view_ )
    {
	QWidget* v = view_;
	// Cleared before the delete, so nothing reached during the widget's destruction finds it
	// through this object.
	view_ = nullptr;
	uiQt::forgetOwner( v );
	// After the application is gone the process is ending: leave it.
	if ( QCoreApplication::instance() )
	    delete v;
    }
}


void uiBaseObject::addChild( uiBaseObject* c )
{
    children_.addIfNew( c );
}


void uiBaseObject::removeChild( uiBaseObject* c )
{
    children_ -= c;
    // Siblings may still hold attach rules that point to the leaving child; these go too, or the
    // layout would compare against a dead pointer.
    for ( auto* o : children_ )
    {
	auto& at = o->attachs_;
	at.erase( std::remove_if(at.begin(),at.end(),
		  [c](const Attachment& a){ return a.other_==c; }), at.end() );
    }
}


void uiBaseObject::setName( const char* nm )
{
    name_ = nm;
    updateView();
}


void uiBaseObject::display( bool yn, bool, bool )
{
    shown_ = yn;
    if ( view_ ) applyCommonViewState();
}


bool uiBaseObject::isVisibleInTree() const
{
    // One hidden ancestor is enough to make the object count as hidden, whatever its own flag
    // says.
    for ( const uiBaseObject* o = this; o; o = o->parent_ )
	if ( !o->shown_ ) return false;
    return true;
}


void uiBaseObject::setSensitive( bool yn )
{
    sensitive_ = yn;
    if ( view_ ) applyCommonViewState();
}


bool uiBaseObject::isSensitiveInTree() const
{
    for ( const uiBaseObject* o = this; o; o = o->parent_ )
	if ( !o->sensitive_ ) return false;
    return true;
}


void uiBaseObject::attach( AttachType t, uiBaseObject* other, int, bool )
{
    if ( !other || other == this ) return;
    // The rule is only recorded here; layoutChildren() applies it. The order of calls matters,
    // since the first usable rule decides the cell.
    attachs_.push_back( Attachment{t,other} );
}


void uiBaseObject::finalise()
{
    if ( finalised_ ) return;
    // Set before the work starts, so a call that comes back here from a child or a receiver
    // returns at once.
    finalised_ = true;
    // The size is read again on each round, so children appended while others are finalised get
    // their turn too.
    for ( int i=0; i<children_.size(); i++ )
	children_[i]->finalise();
    finaliseThis();
    postfinalise_.trigger();
}


// A plain QCoreApplication does not count, as widgets need a QApplication; without an instance the
// cast gives null.
bool uiBaseObject::haveQtApp()
{ return qobject_cast<QApplication*>( QCoreApplication::instance() ); }


QWidget* uiBaseObject::createView( QWidget* parentview )
{
    return new QWidget( parentview );
}


QWidget* uiBaseObject::getWidget()
{
    if ( view_ ) return view_;
    if ( !haveQtApp() ) return nullptr;
    QWidget* pv = nullptr;
    if ( parent_ )
    {
	if ( !parent_->getWidget() ) return nullptr;
	if ( view_ ) return view_;	// the parent made it
	pv = parent_->childContainer();
    }
    // Set before the children are visited: their getWidget() calls this one again and must find
    // the view already there.
    view_ = createView( pv );
    if ( !view_ ) return nullptr;
    uiQt::setOwner( view_, this );
    // Qt deletes child widgets with their parent widget. Clearing the pointer keeps the destructor
    // from deleting the view a second time.
    QObject::connect( view_, &QObject::destroyed,
		      [this](QObject*){ view_ = nullptr; } );
    view_->setObjectName( QString::fromUtf8(name_.buf()) );
    updateView();
    for ( int i=0; i<children_.size(); i++ )
	children_[i]->getWidget();
    // Comes after the loop because children without a view are left out of the grid.
    layoutChildren();
    return view_;
}


void uiBaseObject::updateView()
{
    if ( !view_ ) return;
    // A counter rather than a flag, so nested updates and a ViewEdit can overlap and the outer one
    // still holds when the inner one ends.
    viewupdating_++;
    syncView();
    applyCommonViewState();
    viewupdating_--;
}


void uiBaseObject::applyCommonViewState()
{
    if ( !view_ ) return;
    // A parent that places this object itself (a tab stack) also shows it
    if ( !view_->isWindow() && !(parent_ && parent_->placesChildItself(this)) )
	view_->setVisible( shown_ );
    view_->setEnabled( sensitive_ );
    if ( !tooltip_.isEmpty() )
	view_->setToolTip( uiQt::toQ(tooltip_) );
    int minw = viewContentWidth();
    if ( prefwidthchar_ > 0 )
	minw = std::max( minw,
		view_->fontMetrics().averageCharWidth() * prefwidthchar_ );
    if ( prefwidth_ > 0 ) minw = std::max( minw, prefwidth_ );
    if ( minw > 0 ) view_->setMinimumWidth( minw );
    if ( prefheight_ > 0 ) view_->setMinimumHeight( prefheight_ );
}


// The attach rules map onto cells of a grid.
void uiBaseObject::layoutChildren()
{
    QWidget* cont = childContainer();
    if ( !cont ) return;
    auto* grid = qobject_cast<QGridLayout*>( cont->layout() );
    if ( !grid )
    {
	if ( cont->layout() ) return;	// the object lays out itself
	grid = new QGridLayout( cont );
	// A row of buttons starts where a field beside a label would.
	const int hmargin = placesChildrenInRow() ? 0 : 4;
	grid->setContentsMargins( hmargin, 4, hmargin, 4 );
	grid->setHorizontalSpacing( 6 );
	grid->setVerticalSpacing( 4 );
    }
    while ( grid->count() )
	delete grid->takeAt( 0 );

    std::map<const uiBaseObject*,std::pair<int,int>> pos;
    std::map<std::pair<int,int>,bool> used;
    int nextrow = 0;
    auto place = [&]( const uiBaseObject* o, int r, int c )
    {
	while ( used[{r,c}] ) r++;
	used[{r,c}] = true;
	pos[o] = {r,c};
	if ( r >= nextrow ) nextrow = r+1;
    };
    for ( auto* c : children_ )
    {
	if ( placesChildItself(c) || !c->view_ ) continue;
	if ( c->view_->isWindow() ) continue;
	bool placed = false;
	for ( const auto& a : c->attachs_ )
	{
	    auto it = pos.find( a.other_ );
	    if ( it == pos.end() ) continue;
	    const int r = it->second.first, col = it->second.second;
	    switch ( a.type_ )
	    {
		case alignedBelow: case rightAlignedBelow:
		    place( c, r+1, col ); break;
		case ensureBelow:
		    place( c, nextrow, 0 ); break;
		case alignedAbove:
		    place( c, r>0 ? r-1 : r+1, col ); break;
		case rightOf: case ensureRightOf:
		{
		    int cc = col+1;
		    while ( used[{r,cc}] ) cc++;
		    used[{r,cc}] = true; pos[c] = {r,cc};
		    break;
		}
		case leftOf:
		{
		    int cc = col-1;
		    if ( cc < 0 || used[{r,cc}] )
		    { cc = col+1; while ( used[{r,cc}] ) cc++; }
		    used[{r,cc}] = true; pos[c] = {r,cc};
		    break;
		}
	    }
	    placed = true;
	    break;
	}
	if ( !placed && placesChildrenInRow() )
	{
	    int cc = 0;
	    while ( used[{0,cc}] ) cc++;
	    place( c, 0, cc );
	}
	else if ( !placed )
	    place( c, nextrow, 0 );
	const auto p = pos[c];
	// A field beside another one is centred on it, a block of several
	// rows starts at the top of its row.
	const bool tall = c->view_->sizeHint().height()
			> 3 * c->view_->fontMetrics().height() + 8;
	const Qt::Alignment valign = tall ? Qt::AlignTop : Qt::AlignVCenter;
	grid->addWidget( c->view_, p.first, p.second,
			 c->fillsColumn() ? valign : Qt::AlignLeft | valign );
    }
    alignLabels();
    grid->setColumnStretch( grid->columnCount(), 1 );
    grid->setRowStretch( grid->rowCount(), 1 );
}


// The labels that start the rows of one column: as wide as the widest, the
// text against the fields. Rows inside groups of that column count too
// (their own margins included), so that the fields of stacked groups start
// in one column; a framed group is a box of its own.
void uiBaseObject::alignLabels()
{
    QWidget* cont = childContainer();
    auto* grid = cont ? qobject_cast<QGridLayout*>( cont->layout() ) : nullptr;
    if ( !grid ) return;

    // A label, or a check box in its place.
    struct RowLabel { QWidget* lbl_; int offs_; };
    // The labels of the rows of one grid in the given column.
    std::function<void(QGridLayout*,int,int,std::vector<RowLabel>&)> collect;
    collect = [&collect]( QGridLayout* g, int col, int offs,
			  std::vector<RowLabel>& res )
    {
	for ( int idx=0; idx<g->count(); idx++ )
	{
	    int r, c, rs, cs;
	    g->getItemPosition( idx, &r, &c, &rs, &cs );
	    QWidget* w = g->itemAt( idx )->widget();
	    const uiBaseObject* o = w ? uiQt::owner( w ) : nullptr;
	    if ( c != col || !o || o->view_ != w ) continue;
	    if ( auto* lbl = qobject_cast<QLabel*>(w) )
	    {
		// A label with a field beside it
		if ( g->itemAtPosition(r,c+1) )
		    res.push_back( RowLabel{lbl,offs} );
		continue;
	    }
	    if ( const uiBaseObject* lo = o->alignLabel() )
	    {
		QWidget* lbl = lo->view_;
		if ( lbl && lbl->parentWidget() == w )
		{
		    const QLayout* lay = w->layout();
		    res.push_back( RowLabel{ lbl, offs + w->contentsRect().left()
			+ (lay ? lay->contentsMargins().left() : 0) } );
		}
		continue;
	    }
	    auto* frm = qobject_cast<QFrame*>( w );
	    if ( frm && frm->frameShape() != QFrame::NoFrame )
		continue;
	    uiBaseObject* co = const_cast<uiBaseObject*>( o );
	    QWidget* inner = co->childContainer();
	    auto* ig = inner && inner == w
		     ? qobject_cast<QGridLayout*>( inner->layout() ) : nullptr;
	    if ( ig )
		collect( ig, 0, offs + w->contentsRect().left()
				+ ig->contentsMargins().left(), res );
	}
    };

    for ( int col=0; col<grid->columnCount(); col++ )
    {
	std::vector<RowLabel> lbls;
	collect( grid, col, 0, lbls );
	if ( lbls.size() < 2 ) continue;
	int right = 0;
	for ( const auto& rl : lbls )
	    right = std::max( right, rl.offs_ + rl.lbl_->sizeHint().width() );
	for ( const auto& rl : lbls )
	{
	    // Never narrower than a group around it made it.
	    const int wdth = right - rl.offs_;
	    if ( wdth > rl.lbl_->minimumWidth() )
		rl.lbl_->setMinimumWidth( wdth );
	    if ( auto* lbl = qobject_cast<QLabel*>(rl.lbl_) )
		lbl->setAlignment( Qt::AlignRight | Qt::AlignVCenter );
	}
    }
}


QWidget* uiBaseObject::ensureViewTree()
{
    const bool had = view_;
    QWidget* w = getWidget();
    if ( !w ) return nullptr;
    bool newchild = false;
    for ( int i=0; i<children_.size(); i++ )
    {
	uiBaseObject* c = children_[i];
	// Noted before the call, to tell a child that gains its view now from one that had it.
	const bool childhad = c->view_;
	c->ensureViewTree();
	if ( !childhad && c->view_ ) newchild = true;
    }
    // A view made just now was laid out and synced by getWidget(). An older one needs a new layout
    // if a child joined, else a refresh of its state.
    if ( had && newchild )
	layoutChildren();
    else if ( had )
	updateView();
    return w;
}


uiBaseObject* uiBaseObject::findChild( const char* nm, bool recursive )
{
    for ( auto* c : children_ )
    {
	if ( c->name() == nm ) return c;
	// Goes down into this child before looking at the next sibling, so a deep match in an earlier
	// branch wins.
	if ( recursive )
	    if ( auto* r = c->findChild(nm,true) ) return r;
    }
    return nullptr;
}


bool uiBaseObject::grab( const char* fnm )
{
    finalise();
    QWidget* w = ensureViewTree();
    if ( !w ) return false;
    QWidget* top = w->window();
    const bool wasvisible = top->isVisible();
    if ( !wasvisible )
    {
	top->setAttribute( Qt::WA_DontShowOnScreen, true );
	top->show();
    }
    // Sizes set while the view was hidden reached no layout: all are
    // measured anew.
    QApplication::processEvents();
    for ( QLayout* lay : top->findChildren<QLayout*>() )
	lay->invalidate();
    if ( top->layout() ) top->layout()->activate();
    // The size the window asks for; adjustSize() would cap it at two
    // thirds of the (offscreen: small) screen and squeeze the contents.
    top->resize( top->sizeHint().expandedTo(top->minimumSizeHint()) );
    QApplication::processEvents();
    const QPixmap pm = w->grab();
    if ( !wasvisible )
    {
	top->hide();
	top->setAttribute( Qt::WA_DontShowOnScreen, false );
    }
    return !pm.isNull() && pm.save( QString::fromUtf8(fnm), "PNG" );
}


uiParent* uiParent::mainwin()
{
    // An object without a parent returns itself, as a tool bar does because it passes null to its
    // base class.
    uiParent* p = this;
    while ( p->parent() ) p = p->parent();
    return p;
}
