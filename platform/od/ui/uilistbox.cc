/*
 * Holds a list of items with a choice, narrows it by a filter text, and saves or restores the
 * choice in a file. uiListBox keeps the items, the check marks and the current row, and the rows
 * on screen are rebuilt from these. uiListBoxFilter holds the full item list with its choices and
 * puts the matching items in the list box; it follows selectionChanged to pick up new choices.
 * uiListBoxChoiceIO works on the full list when there is a filter and on the list box otherwise,
 * and leaves it to listeners to translate between items and keys.
 */
#include "uilistbox.h"
#include "uifiledlg.h"
#include "uiqtutil.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "iopar.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QRegularExpression>

uiListBox::uiListBox( uiParent* p, const Setup& su, const char* nm )
    : uiGroup(p,nm)
    , selectionChanged(this), itemChosen(this), doubleClicked(this)
    , cm_(su.cm_), lbl_(su.lbl_), nrlines_(su.nrlines_)
{}

uiListBox::uiListBox( uiParent* p, const char* nm, OD::ChoiceMode cm )
    : uiListBox(p,Setup(cm),nm)
{}

uiListBox::~uiListBox()
{
    detachAllNotifiers();
}

void uiListBox::setEmpty()
{
    const bool hadchoice = nrChosen() > 0 || cur_ >= 0;
    items_.setEmpty();
    chosen_.clear();
    cur_ = -1;
    viewChanged();
    if ( hadchoice ) selectionChanged.trigger();
}

void uiListBox::addItem( const char* s )
{
    items_.add( s );
    chosen_.push_back( false );
    viewChanged();
}

void uiListBox::addItems( const BufferStringSet& s )
{
    // chosen_ must stay as long as items_, because isChosen() indexes it after checking only
    // items_.
    for ( const auto& itm : s ) { items_.add( itm ); chosen_.push_back( false ); }
    viewChanged();
}

void uiListBox::setItems( const BufferStringSet& s )
{
    const bool hadchoice = nrChosen() > 0;
    items_ = s;
    chosen_.assign( items_.size(), false );
    cur_ = -1;
    viewChanged();
    if ( hadchoice ) selectionChanged.trigger();
}

void uiListBox::removeItem( int idx )
{
    if ( !items_.validIdx(idx) ) return;
    const bool was = isChosen( idx );
    items_.removeSingle( idx );
    chosen_.erase( chosen_.begin()+idx );
    // Keeps the current row inside the list: with three items and row 2 current, removing row 2
    // gives row 1. Removing the only item gives -1.
    if ( cur_ >= items_.size() ) cur_ = items_.size()-1;
    viewChanged();
    if ( was ) selectionChanged.trigger();
}

void uiListBox::setItemText( int idx, const char* s )
{
    if ( !items_.validIdx(idx) ) return;
    items_.get( idx ) = s;
    viewChanged();
}

void uiListBox::setCurrentItem( int idx )
{
    if ( !items_.validIdx(idx) || idx == cur_ ) return;
    cur_ = idx;
    viewChanged();
    // With multiple choice the choice is in chosen_, so moving the current row changes nothing
    // that is chosen.
    if ( !isMultiChoice() )
	selectionChanged.trigger();
}

bool uiListBox::isChosen( int idx ) const
{
    if ( !items_.validIdx(idx) || cm_ == OD::ChooseNone ) return false;
    return isMultiChoice() ? bool(chosen_[idx]) : idx == cur_;
}

int uiListBox::nrChosen() const
{
    int nr = 0;
    for ( int i=0; i<size(); i++ )
	if ( isChosen(i) ) nr++;
    return nr;
}

int uiListBox::firstChosen() const
{
    for ( int i=0; i<size(); i++ )
	if ( isChosen(i) ) return i;
    return -1;
}

void uiListBox::setChosen( int idx, bool yn )
{
    if ( !items_.validIdx(idx) || cm_ == OD::ChooseNone ) return;
    if ( !isMultiChoice() )
    {
	// A single choice can be replaced here but not cleared, so a false yn is ignored.
	if ( yn ) setCurrentItem( idx );
	return;
    }
    if ( chosen_[idx] == yn ) return;
    chosen_[idx] = yn;
    viewChanged();
    itemChosen.trigger();
    selectionChanged.trigger();
}

// Replaces the whole choice and notifies at most once, without itemChosen. With multiple choice,
// indices out of range are dropped; otherwise only the first index counts and an empty set changes
// nothing.
void uiListBox::setChosen( const TypeSet<int>& idxs )
{
    if ( !isMultiChoice() )
    {
	if ( !idxs.isEmpty() ) setChosen( idxs.first(), true );
	return;
    }
    std::vector<bool> nw( items_.size(), false );
    for ( int idx : idxs )
	if ( items_.validIdx(idx) ) nw[idx] = true;
    if ( nw == chosen_ ) return;
    chosen_ = nw;
    viewChanged();
    selectionChanged.trigger();
}

void uiListBox::chooseAll( bool yn )
{
    if ( !isMultiChoice() ) return;
    std::vector<bool> nw( items_.size(), yn );
    if ( nw == chosen_ ) return;
    chosen_ = nw;
    viewChanged();
    selectionChanged.trigger();
}

void uiListBox::getChosen( TypeSet<int>& idxs ) const
{
    idxs.setEmpty();
    for ( int i=0; i<size(); i++ )
	if ( isChosen(i) ) idxs.add( i );
}

void uiListBox::getChosen( BufferStringSet& nms ) const
{
    nms.setEmpty();
    for ( int i=0; i<size(); i++ )
	if ( isChosen(i) ) nms.add( items_.get(i) );
}

// Only stores the text for display; the items are narrowed by uiListBoxFilter::setFilter().
void uiListBox::setFilterText( const char* t )
{
    filtertxt_ = t;
    viewChanged();
}

QWidget* uiListBox::createView( QWidget* pv )
{
    auto* w = new QWidget( pv );
    auto* lay = new QVBoxLayout( w );
    lay->setContentsMargins( 0, 0, 0, 0 );
    auto* lbl = new QLabel( w );
    // syncView() finds the label, filter and list widgets by their object names, so both places
    // must agree.
    lbl->setObjectName( "label" );
    lay->addWidget( lbl );
    auto* filt = new QLineEdit( w );
    filt->setObjectName( "filter" );
    filt->setPlaceholderText( "Filter" );
    lay->addWidget( filt );
    auto* lw = new QListWidget( w );
    lw->setObjectName( "list" );
    lw->setMinimumHeight( lw->fontMetrics().height() * (nrlines_+1) );
    lay->addWidget( lw );
    QObject::connect( filt, &QLineEdit::textEdited, [this](const QString& s)
    {
	if ( !filter_ ) return;
	ViewEdit ve( *this );
	filter_->setFilter( uiQt::fromQ(s) );
	updateView();
    } );
    QObject::connect( lw, &QListWidget::itemChanged, [this,lw](QListWidgetItem* it)
    {
	if ( fromView() ) return;
	ViewEdit ve( *this );
	setChosen( lw->row(it), it->checkState() == Qt::Checked );
    } );
    QObject::connect( lw, &QListWidget::currentRowChanged, [this](int row)
    {
	if ( fromView() ) return;
	ViewEdit ve( *this );
	setCurrentItem( row );
    } );
    QObject::connect( lw, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*)
		      { doubleClicked.trigger(); } );
    return w;
}

void uiListBox::syncView()
{
    auto* lbl = view_->findChild<QLabel*>( "label" );
    lbl->setText( uiQt::toQ(lbl_) );
    lbl->setVisible( !lbl_.isEmpty() );
    auto* filt = view_->findChild<QLineEdit*>( "filter" );
    filt->setVisible( filter_ );
    // Left alone when equal, to keep the cursor in place while the user types a filter.
    if ( filt->text() != uiQt::toQ(filtertxt_) )
	filt->setText( uiQt::toQ(filtertxt_) );
    auto* lw = view_->findChild<QListWidget*>( "list" );
    lw->clear();
    for ( int i=0; i<size(); i++ )
    {
	auto* it = new QListWidgetItem( uiQt::toQ(items_.get(i)), lw );
	if ( isMultiChoice() )
	{
	    it->setFlags( it->flags() | Qt::ItemIsUserCheckable );
	    it->setCheckState( chosen_[i] ? Qt::Checked : Qt::Unchecked );
	}
    }
    lw->setCurrentRow( cur_ );
}


// --- filter ----------------------------------------------------------------

uiListBoxFilter::uiListBoxFilter( uiListBox& lb )
    : lb_(lb)
{
    lb_.filter_ = this;
    // The list is taken over as it stands, choices included, and at first each row maps to itself
    // in shown_.
    all_ = lb_.items();
    allchosen_.assign( all_.size(), false );
    for ( int i=0; i<all_.size(); i++ )
    {
	allchosen_[i] = lb_.isChosen( i );
	shown_.add( i );
    }
    mAttachCB( lb_.selectionChanged, uiListBoxFilter::listChg );
    lb_.viewChanged();
}

uiListBoxFilter::~uiListBoxFilter()
{
    detachAllNotifiers();
    // Another filter may have registered itself since, and must then stay. The list box is still
    // used here, so it has to outlive the filter.
    if ( lb_.filter_ == this ) lb_.filter_ = nullptr;
}

// Ignores case. Without wildcards the text may be anywhere in the item; with them the pattern must
// cover the whole item. So "hor" finds "Top Horizon" but "hor*" does not, while "*hor*" does.
bool uiListBoxFilter::matches( const char* itm, const char* filt )
{
    const BufferString f( filt );
    if ( f.isEmpty() ) return true;
    const QString qi = uiQt::toQ( itm );
    if ( f.contains('*') || f.contains('?') )
    {
	const QRegularExpression re(
		QRegularExpression::wildcardToRegularExpression(uiQt::toQ(f)),
		QRegularExpression::CaseInsensitiveOption );
	return re.match( qi ).hasMatch();
    }
    return qi.contains( uiQt::toQ(f), Qt::CaseInsensitive );
}

void uiListBoxFilter::setItems( const BufferStringSet& itms )
{
    all_ = itms;
    allchosen_.assign( all_.size(), false );
    fillList();
}

// Copies the choice of the visible rows to the full list. Items hidden by the filter keep what
// they had, and the bounds cover a list box that was changed outside the filter.
void uiListBoxFilter::syncFromList()
{
    for ( int i=0; i<shown_.size() && i<lb_.size(); i++ )
	if ( shown_[i] < int(allchosen_.size()) )
	    allchosen_[shown_[i]] = lb_.isChosen( i );
}

void uiListBoxFilter::listChg( CallBacker* )
{
    if ( !updating_ ) syncFromList();
}

void uiListBoxFilter::fillList()
{
    // lb_.setItems() drops the choice and may fire selectionChanged; without this flag listChg()
    // would then write the cleared state over allchosen_.
    updating_ = true;
    shown_.setEmpty();
    BufferStringSet vis;
    TypeSet<int> ch;
    for ( int i=0; i<all_.size(); i++ )
	if ( matches(all_.get(i),filt_) )
	{
	    // The size of shown_ before the item is added is its row. With items Top, Base and Top2,
	    // filter "top" and Top2 chosen, shown_ becomes 0, 2 and ch holds row 1.
	    if ( allchosen_[i] ) ch.add( shown_.size() );
	    shown_.add( i );
	    vis.add( all_.get(i) );
	}
    lb_.setItems( vis );
    lb_.setChosen( ch );
    if ( !lb_.isMultiChoice() && !ch.isEmpty() )
	lb_.setCurrentItem( ch.first() );
    updating_ = false;
}

void uiListBoxFilter::setFilter( const char* f )
{
    // Must come first, while shown_ still matches the rows in the list box.
    syncFromList();
    filt_ = f;
    lb_.setFilterText( f );
    fillList();
}

// Gives indices in the full list, hidden items included, after taking in the latest choice of the
// visible rows.
void uiListBoxFilter::getChosen( TypeSet<int>& idxs ) const
{
    const_cast<uiListBoxFilter*>(this)->syncFromList();
    idxs.setEmpty();
    for ( int i=0; i<int(allchosen_.size()); i++ )
	if ( allchosen_[i] ) idxs.add( i );
}

void uiListBoxFilter::getChosen( BufferStringSet& nms ) const
{
    TypeSet<int> idxs;
    getChosen( idxs );
    nms.setEmpty();
    for ( int idx : idxs ) nms.add( all_.get(idx) );
}

void uiListBoxFilter::setChosen( const TypeSet<int>& idxs )
{
    allchosen_.assign( all_.size(), false );
    for ( int idx : idxs )
	if ( idx >= 0 && idx < all_.size() ) allchosen_[idx] = true;
    fillList();
}

int uiListBoxFilter::nrChosen() const
{
    TypeSet<int> idxs;
    getChosen( idxs );
    return idxs.size();
}

// Turns a list row into an index in the full list, or -1 when there is no such row: with items 0
// and 2 shown, row 1 gives 2.
int uiListBoxFilter::fullIndex( int listidx ) const
{ return shown_.validIdx(listidx) ? shown_[listidx] : -1; }


// --- choice storage --------------------------------------------------------

uiListBoxChoiceIO::uiListBoxChoiceIO( uiListBox& lb, const char* typekey )
    : storeRequested(this), readDone(this)
    , lb_(lb), typekey_(typekey)
{}

uiListBoxChoiceIO::~uiListBoxChoiceIO()
{ detachAllNotifiers(); }

BufferString uiListBoxChoiceIO::defaultFileName() const
{
    const BufferString dd = GetDataDir();
    if ( dd.isEmpty() ) return BufferString();
    return FilePath( dd.buf(), "Misc",
		     BufferString(typekey_,".choice").buf() ).fullPath();
}

bool uiListBoxChoiceIO::store( const char* fnm )
{
    errmsg_.setEmpty();
    BufferString fn( fnm );
    if ( fn.isEmpty() ) fn = defaultFileName();
    if ( fn.isEmpty() )
    {
	errmsg_ = uiString( "No survey to store the choice in" );
	return false;
    }
    keys_.setEmpty();
    // Listeners can fill keys_ here. It needs one key for each item of the full list, in the same
    // order, and not just for the chosen ones.
    storeRequested.trigger();

    BufferStringSet all;
    TypeSet<int> chosen;
    if ( lb_.filter() )
    {
	all = lb_.filter()->allItems();
	lb_.filter()->getChosen( chosen );
    }
    else
    {
	all = lb_.items();
	lb_.getChosen( chosen );
    }
    // A key count that differs from the item count, such as two keys for three items, makes the
    // names be stored instead.
    const bool usekeys = !keys_.isEmpty() && keys_.size() == all.size();
    IOPar iop( "Choice" );
    iop.set( "Type", typekey_ );
    iop.setYN( "Names", !usekeys );
    iop.set( "Nr", chosen.size() );
    for ( int i=0; i<chosen.size(); i++ )
	iop.set( IOPar::compKey("Key",i),
		 usekeys ? keys_.get(chosen[i]) : all.get(chosen[i]) );
    const BufferString dir = FilePath( fn.buf() ).pathOnly();
    if ( !dir.isEmpty() && !File::isDirectory(dir) )
	File::createDir( dir );
    if ( !iop.write(fn,"Choice") )
    {
	errmsg_ = uiString( BufferString("Cannot write ",fn) );
	return false;
    }
    return true;
}

bool uiListBoxChoiceIO::read( const char* fnm )
{
    errmsg_.setEmpty();
    BufferString fn( fnm );
    if ( fn.isEmpty() ) fn = defaultFileName();
    IOPar iop;
    if ( fn.isEmpty() || !iop.read(fn,"Choice",true) )
    {
	errmsg_ = uiString( BufferString("Cannot read ",fn) );
	return false;
    }
    BufferString type;
    // A file without a type is accepted; only a different type is refused.
    if ( iop.get("Type",type) && type != typekey_ )
    {
	errmsg_ = uiString( BufferString(fn," holds a choice of ",type) );
	return false;
    }
    int nr = 0;
    iop.get( "Nr", nr );
    keys_.setEmpty();
    for ( int i=0; i<nr; i++ )
    {
	BufferString k;
	if ( iop.get(IOPar::compKey("Key",i),k) ) keys_.add( k );
    }
    bool names = false;
    iop.getYN( "Names", names );
    // Names are applied to the list here. Keys are not, and are left in keys_ for the readDone
    // listeners to apply.
    if ( names )
    {
	if ( lb_.filter() )
	{
	    // Clearing the filter first makes the whole restored choice visible.
	    lb_.filter()->setFilter( "" );
	    const BufferStringSet& all = lb_.filter()->allItems();
	    TypeSet<int> idxs;
	    for ( int i=0; i<all.size(); i++ )
		if ( keys_.isPresent(all.get(i)) ) idxs.add( i );
	    lb_.filter()->setChosen( idxs );
	}
	else
	{
	    TypeSet<int> idxs;
	    for ( int i=0; i<lb_.size(); i++ )
		if ( keys_.isPresent(lb_.textOfItem(i)) ) idxs.add( i );
	    lb_.setChosen( idxs );
	}
    }
    readDone.trigger();
    return true;
}

// Gives false both when the user cancels and when store() fails; a cancel leaves errmsg_ as it
// was.
bool uiListBoxChoiceIO::storeWithDialog()
{
    uiFileDialog dlg( nullptr, false, defaultFileName(), "*.choice",
		      uiString("Save choice") );
    dlg.setDefaultExtension( "choice" );
    return dlg.go() && store( dlg.fileName() );
}

bool uiListBoxChoiceIO::readWithDialog()
{
    uiFileDialog dlg( nullptr, true, defaultFileName(), "*.choice",
		      uiString("Read choice") );
    return dlg.go() && read( dlg.fileName() );
}
