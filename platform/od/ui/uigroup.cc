/*
 * Builds the Qt widgets for groups, tab stacks, labels and separators. The objects hold the state;
 * createView() makes a widget, syncView() copies state into it, and setters call viewChanged()
 * after a change. In a tab stack control runs both ways: a page set from code reaches the
 * QTabWidget through syncView(), and a tab clicked by the user comes back through a signal into
 * the same setCurrentPage(). Button groups store no selection but read it from their children.
 */
#include "uigroup.h"
#include "uibutton.h"
#include "uiqtutil.h"
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

uiGroup::uiGroup( uiParent* p, const char* nm, bool )
    : uiObject(p,nm)
{}

namespace
{
// The size asked for is the one set as minimum: a group of fixed size.
class FixedScrollArea : public QScrollArea
{
public:
    FixedScrollArea( QWidget* p ) : QScrollArea(p)	{}
    // A minimum of 300 by 20 gives a hint of 300 by 40, as each side is raised to at least 40. The
    // contents have no influence, so a long form can't stretch the dialog around it.
    QSize sizeHint() const override
    { return minimumSize().expandedTo( QSize(40,40) ); }
    QSize minimumSizeHint() const override	{ return sizeHint(); }
};
}

QWidget* uiGroup::createView( QWidget* pv )
{
    // setFrame() and setScrollable() just store flags that are read here, so call them before the
    // view is made. Scrollable is tested first because the scroll area can draw the frame too.
    if ( scrollable_ )
    {
	auto* sa = new FixedScrollArea( pv );
	sa->setFrameShape( frame_ ? QFrame::StyledPanel : QFrame::NoFrame );
	sa->setWidgetResizable( true );
	sa->setHorizontalScrollBarPolicy( Qt::ScrollBarAsNeeded );
	auto* inner = new QWidget;
	inner->setObjectName( "contents" );
	// The scroll area takes ownership of inner, which is why it was created without a parent.
	sa->setWidget( inner );
	return sa;
    }
    if ( frame_ )
    {
	auto* f = new QFrame( pv );
	f->setFrameShape( QFrame::StyledPanel );
	return f;
    }
    return new QWidget( pv );
}


QWidget* uiGroup::childContainer()
{
    // Children of a scrollable group belong in the inner widget; placed on the scroll area itself
    // they would not scroll. Without a view the cast gives null and so does this method.
    if ( auto* sa = qobject_cast<QScrollArea*>(view_) )
	return sa->widget();
    return view_;
}


// The caption also becomes the object name, so it labels a tab added without a label and can be
// used to find the page by name. A later setCaption() leaves that name as it was.
uiDlgGroup::uiDlgGroup( uiParent* p, const uiString& caption )
    : uiGroup(p,caption.getFullString())
    , caption_(caption)
{}


uiTabStack::uiTabStack( uiParent* p, const char* nm, bool manage )
    : uiGroup(p,nm,manage)
    , selChange(this)
{}

uiTabStack::~uiTabStack()
{
    // The pages' views go after this object's members: their removal from
    // the tab widget must not come back here as a change of page.
    if ( view_ )
	if ( auto* tw = view_->findChild<QTabWidget*>("tabs") )
	    QObject::disconnect( tw, nullptr, nullptr, nullptr );
}

void uiTabStack::addTab( uiGroup* grp, const uiString& lbl )
{
    // A group can have one tab at most; adding it again changes nothing, not even the label.
    if ( !grp || tabs_.isPresent(grp) ) return;
    tabs_.add( grp );
    labels_.push_back( lbl );
    // The first page becomes current by itself. Group and label are stored before this, so a
    // selChange handler can already ask for them.
    if ( cur_ < 0 )
    {
	cur_ = 0;
	selChange.trigger();
    }
    viewChanged();
}

void uiTabStack::removeTab( uiGroup* grp )
{
    const int idx = tabs_.indexOf( grp );
    if ( idx < 0 ) return;
    tabs_.removeSingle( idx );
    // labels_ runs parallel to tabs_, so both lose the same index.
    labels_.erase( labels_.begin()+idx );
    // With three pages and the last one current, removing it moves cur_ from 2 to 1. Removing the
    // only page gives -1, meaning no page.
    if ( cur_ >= tabs_.size() ) { cur_ = tabs_.size()-1; selChange.trigger(); }
    viewChanged();
}

uiString uiTabStack::tabLabel( int idx ) const
{
    if ( !tabs_.validIdx(idx) ) return uiString();
    return labels_[idx].isEmpty() ? uiString(tabs_[idx]->name())
				  : labels_[idx];
}

uiGroup* uiTabStack::currentPage() const
{ return page( cur_ ); }

BufferString uiTabStack::currentPageName() const
{
    const uiGroup* g = currentPage();
    return g ? g->name() : BufferString();
}

void uiTabStack::setCurrentPage( int idx )
{
    // The test against cur_ also ends the round trip with the widget: when setCurrentIndex()
    // reports back a page that is already current, nothing happens.
    if ( !tabs_.validIdx(idx) || idx == cur_ ) return;
    cur_ = idx;
    viewChanged();
    selChange.trigger();
}

// A group that is not a page gives index -1, which is ignored.
void uiTabStack::setCurrentPage( uiGroup* g )
{ setCurrentPage( tabs_.indexOf(g) ); }

void uiTabStack::setCurrentPage( const char* nm )
{
    for ( int i=0; i<tabs_.size(); i++ )
	if ( tabs_[i]->name() == nm ) { setCurrentPage( i ); return; }
}

// The cast is used just to compare addresses, so c need not really be a group.
bool uiTabStack::placesChildItself( const uiBaseObject* c ) const
{ return tabs_.isPresent( static_cast<const uiGroup*>(c) ); }

QWidget* uiTabStack::createView( QWidget* pv )
{
    auto* w = new QWidget( pv );
    // Not a grid: the grid of the attach rules would take the tab widget out
    auto* lay = new QVBoxLayout( w );
    lay->setContentsMargins( 0, 0, 0, 0 );
    auto* tw = new QTabWidget( w );
    tw->setObjectName( "tabs" );
    // Every tab shows: the stack is at least as wide as its tab bar.
    tw->setUsesScrollButtons( false );
    tw->setElideMode( Qt::ElideNone );
    lay->addWidget( tw );
    QObject::connect( tw, &QTabWidget::currentChanged, [this](int idx)
    {
	// QTabWidget reports -1 when its last tab goes, which is no page to select.
	if ( fromView() || idx < 0 ) return;
	ViewEdit ve( *this );
	setCurrentPage( idx );
    } );
    return w;
}

void uiTabStack::syncView()
{
    auto* tw = view_->findChild<QTabWidget*>( "tabs" );
    if ( !tw ) return;
    for ( int i=0; i<tabs_.size(); i++ )
    {
	QWidget* gw = tabs_[i]->getWidget();
	// A page whose widget does not exist yet is skipped and gets its tab in a later sync.
	if ( !gw ) continue;
	const int at = tw->indexOf( gw );
	if ( at < 0 )
	    tw->insertTab( i, gw, uiQt::toQ(tabLabel(i)) );
	else
	    tw->setTabText( at, uiQt::toQ(tabLabel(i)) );
    }
    // cur_ can be ahead of the widget while pages still lack a tab, hence the check against
    // count().
    if ( cur_ >= 0 && cur_ < tw->count() )
	tw->setCurrentIndex( cur_ );
}


uiButtonGroup::uiButtonGroup( uiParent* p, const char* nm, OD::Orientation o )
    : uiGroup(p,nm)
    , orient_(o)
{}

void uiButtonGroup::setExclusive( bool yn )
{ exclusive_ = yn; }

// The id is the index among all children, not just buttons: with a label first, the first button
// has id 1. If several are checked, the lowest index is returned.
int uiButtonGroup::selectedId() const
{
    for ( int i=0; i<children_.size(); i++ )
    {
	if ( auto* cb = dynamic_cast<const uiCheckBox*>(children_[i]) )
	    { if ( cb->isChecked() ) return i; }
	else if ( auto* rb = dynamic_cast<const uiRadioButton*>(children_[i]) )
	    { if ( rb->isChecked() ) return i; }
    }
    return -1;
}

void uiButtonGroup::selectButton( int id )
{
    if ( !children_.validIdx(id) ) return;
    if ( auto* cb = dynamic_cast<uiCheckBox*>(children_[id]) )
	cb->setChecked( true );
    else if ( auto* rb = dynamic_cast<uiRadioButton*>(children_[id]) )
	rb->setChecked( true );
}

void uiButtonGroup::buttonChecked( uiBaseObject* b )
{
    // A non-exclusive group leaves the other buttons as they are. Otherwise each check box and
    // radio button except b is unchecked, and other kinds of children are passed over.
    if ( !exclusive_ ) return;
    for ( auto* c : children_ )
    {
	if ( c == b ) continue;
	if ( auto* cb = dynamic_cast<uiCheckBox*>(c) ) cb->setChecked( false );
	else if ( auto* rb = dynamic_cast<uiRadioButton*>(c) ) rb->setChecked( false );
    }
}


uiLabel::uiLabel( uiParent* p, const uiString& txt )
    : uiObject(p,txt.getFullString())
    , text_(txt)
{}

uiLabel::uiLabel( uiParent* p, const uiString& txt, uiBaseObject* obj )
    : uiLabel(p,txt)
{
    // The object is attached to the label, not the label to the object, so the label takes its
    // place first.
    if ( obj ) obj->attach( rightOf, this );
}

void uiLabel::setText( const uiString& t )
{
    text_ = t;
    viewChanged();
}

QWidget* uiLabel::createView( QWidget* pv )
{ return new QLabel( pv ); }

// The cast relies on createView() above making a QLabel; change the two together.
void uiLabel::syncView()
{ static_cast<QLabel*>(view_)->setText( uiQt::toQ(text_) ); }


uiSeparator::uiSeparator( uiParent* p, const char* nm, OD::Orientation o, bool )
    : uiObject(p,nm)
    , orient_(o)
{}

QWidget* uiSeparator::createView( QWidget* pv )
{
    auto* f = new QFrame( pv );
    f->setFrameShape( orient_ == OD::Horizontal ? QFrame::HLine : QFrame::VLine );
    f->setFrameShadow( QFrame::Sunken );
    // A bare line has next to no width of its own, so a horizontal one asks for at least 200
    // pixels.
    f->setMinimumWidth( orient_ == OD::Horizontal ? 200 : 2 );
    return f;
}
