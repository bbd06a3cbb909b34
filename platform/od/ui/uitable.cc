/*
 * Keeps texts, number flags and cell groups in row-by-column vectors and copies them into a
 * QTableWidget in syncView(). Changes made by code go through the setters, which update the
 * vectors and call viewChanged(). Changes made by the user arrive in the slots connected in
 * createView() and go on to editCell() or selectRow(), which also trigger notifiers. The vectors
 * must keep the shape nrrows_ by nrcols_, so a change of size has to treat cells_ and groups_
 * alike.
 */
#include "uitable.h"
#include "uiqtutil.h"
#include <QHeaderView>
#include <QTableWidget>

uiTable::uiTable( uiParent* p, const Setup& su, const char* nm )
    : uiObject(p,nm)
    , valueChanged(this), rowClicked(this), selectionChanged(this)
    , nrrows_(su.nrrows_), nrcols_(su.nrcols_ < 1 ? 1 : su.nrcols_)
{ resize(); }

uiTable::~uiTable()
{ detachAllNotifiers(); }

void uiTable::resize()
{
    cells_.resize( nrrows_ );
    for ( auto& r : cells_ ) r.resize( nrcols_ );
    const size_t oldnr = groups_.size();
    // groups_ holds raw pointers, so groups that fall outside must be deleted before the vectors
    // drop them. Going from 4 rows to 2 deletes the groups of rows 2 and 3; the loop further down
    // then trims the columns of the rows that stay.
    for ( size_t i=nrrows_; i<oldnr; i++ )
	for ( auto* g : groups_[i] ) delete g;
    groups_.resize( nrrows_ );
    for ( auto& r : groups_ )
    {
	for ( size_t c=nrcols_; c<r.size(); c++ ) delete r[c];
	r.resize( nrcols_, nullptr );
    }
    colro_.resize( nrcols_, false );
    // With no rows left this gives -1, which means no current row.
    if ( currow_ >= nrrows_ ) currow_ = nrrows_ - 1;
    viewChanged();
}

void uiTable::setNrRows( int n )	{ nrrows_ = n < 0 ? 0 : n; resize(); }
void uiTable::setNrCols( int n )	{ nrcols_ = n < 1 ? 1 : n; resize(); }

void uiTable::insertRows( int row, int nr )
{
    if ( nr < 1 ) return;
    if ( row < 0 ) row = 0;
    // Rows past the end are appended: insertRows(9,2) on 3 rows inserts at 3 and leaves 5.
    if ( row > nrrows_ ) row = nrrows_;
    cells_.insert( cells_.begin()+row, nr, std::vector<Cell>(nrcols_) );
    groups_.insert( groups_.begin()+row, nr, std::vector<uiGroup*>(nrcols_,nullptr) );
    nrrows_ += nr;
    viewChanged();
}

void uiTable::removeRow( int row )
{
    if ( row < 0 || row >= nrrows_ ) return;
    for ( auto* g : groups_[row] ) delete g;
    cells_.erase( cells_.begin()+row );
    groups_.erase( groups_.begin()+row );
    nrrows_--;
    if ( currow_ >= nrrows_ ) currow_ = nrrows_ - 1;
    viewChanged();
}

void uiTable::clearTable()
{
    NotifyStopper ns1( valueChanged ), ns2( selectionChanged );
    for ( auto& r : groups_ )
	for ( auto*& g : r ) { delete g; g = nullptr; }
    for ( auto& r : cells_ )
	for ( auto& c : r ) c = Cell();
    viewChanged();
}

// More labels than columns widen the table, 5 labels on 3 columns giving 5, but fewer labels do
// not narrow it.
void uiTable::setColumnLabels( const BufferStringSet& lbls )
{
    collbls_ = lbls;
    if ( lbls.size() > nrcols_ ) setNrCols( lbls.size() );
    viewChanged();
}

// Pads with empty labels up to col but adds no columns, so a label past the last column stays
// unseen until that column exists.
void uiTable::setColumnLabel( int col, const uiString& lbl )
{
    while ( collbls_.size() <= col ) collbls_.add( "" );
    collbls_.get( col ) = lbl.getFullString();
    viewChanged();
}

void uiTable::setRowLabel( int row, const uiString& lbl )
{
    while ( rowlbls_.size() <= row ) rowlbls_.add( "" );
    rowlbls_.get( row ) = lbl.getFullString();
    viewChanged();
}

const char* uiTable::text( const RowCol& rc ) const
{ return validCell(rc) ? cells_[rc.row()][rc.col()].txt_.buf() : ""; }

void uiTable::setText( const RowCol& rc, const char* t )
{ setCell( rc, t, false ); }

// The common path for texts and values set by code; it does not trigger valueChanged, which is
// left to editCell(). An empty text is not flagged as a number.
void uiTable::setCell( const RowCol& rc, const char* t, bool isnum )
{
    if ( !validCell(rc) ) return;
    Cell& cell = cells_[rc.row()][rc.col()];
    cell.txt_ = t;
    cell.isnum_ = isnum && !cell.txt_.isEmpty();
    viewChanged();
}

double uiTable::getDValue( const RowCol& rc ) const
{
    double v;
    const char* t = text( rc );
    return t && *t && OD::parseNum(t,v) ? v : mUdf(double);
}

float uiTable::getFValue( const RowCol& rc ) const
{
    const double v = getDValue( rc );
    return mIsUdf(v) ? mUdf(float) : float(v);
}

int uiTable::getIntValue( const RowCol& rc ) const
{
    const double v = getDValue( rc );
    // Rounds to the nearest integer, so "2.6" gives 3.
    return mIsUdf(v) ? mUdf(int) : mNINT32(v);
}

void uiTable::setValue( const RowCol& rc, double v, int nrdec )
{
    if ( mIsUdf(v) ) { setText( rc, "" ); return; }
    setCell( rc, nrdec >= 0 ? OD::numText(v,nrdec).c_str()
			    : OD::numText(v).c_str(), true );
}

void uiTable::setValue( const RowCol& rc, float v, int nrdec )
{
    if ( mIsUdf(v) ) { setText( rc, "" ); return; }
    setCell( rc, nrdec >= 0 ? OD::numText(double(v),nrdec).c_str()
			    : OD::numText(v).c_str(), true );
}

// An undefined value gives an empty text, for which setCell() drops the number flag.
void uiTable::setValue( const RowCol& rc, int v )
{ setCell( rc, mIsUdf(v) ? "" : OD::numText(v).c_str(), true ); }

void uiTable::setCellGroup( const RowCol& rc, uiGroup* g )
{
    // Ownership passes even when the cell does not exist, so the caller must not use g after a
    // call with a bad position.
    if ( !validCell(rc) ) { delete g; return; }
    delete groups_[rc.row()][rc.col()];
    groups_[rc.row()][rc.col()] = g;
    viewChanged();
}

uiGroup* uiTable::getCellGroup( const RowCol& rc ) const
{ return validCell(rc) ? groups_[rc.row()][rc.col()] : nullptr; }

void uiTable::setColumnReadOnly( int col, bool yn )
{
    if ( col >= 0 && col < nrcols_ ) colro_[col] = yn;
    viewChanged();
}

bool uiTable::isCellReadOnly( const RowCol& rc ) const
{ return readonly_ || (validCell(rc) && colro_[rc.col()]); }

void uiTable::selectRow( int row )
{
    // Selecting the current row again is silent, so a repeated click gives rowClicked without
    // selectionChanged.
    if ( row < 0 || row >= nrrows_ || row == currow_ ) return;
    currow_ = row;
    viewChanged();
    selectionChanged.trigger();
}

void uiTable::editCell( const RowCol& rc, const char* t )
{
    if ( !validCell(rc) || isCellReadOnly(rc) ) return;
    Cell& cell = cells_[rc.row()][rc.col()];
    if ( cell.txt_ == t ) return;
    cell.txt_ = t;
    double num;
    // Typed text is judged by its content: "1001" entered here becomes a number, while setText()
    // with "1001" leaves it a name.
    cell.isnum_ = !cell.txt_.isEmpty() && OD::parseNum( t, num );
    // Set before the trigger, so that handlers can ask notifiedCell() which cell changed.
    notifcell_ = rc;
    viewChanged();
    valueChanged.trigger();
}

QWidget* uiTable::createView( QWidget* pv )
{
    auto* tw = new QTableWidget( pv );
    QObject::connect( tw, &QTableWidget::cellChanged, [this,tw](int r,int c)
    {
	// Qt emits cellChanged also for changes made by code, such as the setText() in syncView(), not
	// just for typing.
	if ( fromView() ) return;
	ViewEdit ve( *this );
	editCell( RowCol(r,c), uiQt::fromQ(tw->item(r,c)->text()) );
    } );
    QObject::connect( tw, &QTableWidget::cellClicked, [this](int r,int)
    {
	if ( fromView() ) return;
	ViewEdit ve( *this );
	// Done first, so that rowClicked handlers find currentRow() on the clicked row.
	selectRow( r );
	rowClicked.trigger();
    } );
    return tw;
}

void uiTable::syncView()
{
    auto* tw = static_cast<QTableWidget*>( view_ );
    // The counts come first, because labels and items need their rows and columns to exist.
    tw->setRowCount( nrrows_ );
    tw->setColumnCount( nrcols_ );
    QStringList hl;
    for ( int c=0; c<nrcols_; c++ )
	hl << (c < collbls_.size() ? uiQt::toQ(collbls_.get(c)) : QString());
    tw->setHorizontalHeaderLabels( hl );
    tw->verticalHeader()->setVisible( !lefthdrhidden_ );
    tw->horizontalHeader()->setVisible( !tophdrhidden_ );
    tw->setShowGrid( grid_ );
    tw->setFrameShape( frame_ ? QFrame::StyledPanel : QFrame::NoFrame );
    for ( int r=0; r<nrrows_; r++ )
	for ( int c=0; c<nrcols_; c++ )
	{
	    QTableWidgetItem* it = tw->item( r, c );
	    if ( !it ) { it = new QTableWidgetItem; tw->setItem( r, c, it ); }
	    const Cell& cell = cells_[r][c];
	    it->setText( uiQt::toQ(cell.txt_) );
	    // Numbers right-aligned, so that their decimals line up; names
	    // (even "1001") left.
	    it->setTextAlignment( cell.isnum_ ? Qt::AlignRight|Qt::AlignVCenter
					      : Qt::AlignLeft|Qt::AlignVCenter );
	    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
	    if ( !isCellReadOnly(RowCol(r,c)) ) fl |= Qt::ItemIsEditable;
	    it->setFlags( fl );
	    uiGroup* g = groups_[r][c];
	    QWidget* gw = g ? g->ensureViewTree() : nullptr;
	    // Setting a cell widget replaces the one there, so a widget already in place is left
	    // alone.
	    if ( gw && tw->cellWidget(r,c) != gw ) tw->setCellWidget( r, c, gw );
	}
    const auto mode = colresize_ == ResizeToContents
		    ? QHeaderView::ResizeToContents
		    : (colresize_ == Stretch || stretch_ ? QHeaderView::Stretch
						       : QHeaderView::Interactive);
    tw->horizontalHeader()->setSectionResizeMode( mode );
    bool hasgroups = false;
    for ( const auto& r : groups_ )
	for ( const auto* g : r ) hasgroups = hasgroups || g;
    // No empty strip right of the last column. Rows of fields keep the
    // width of their fields instead.
    tw->horizontalHeader()->setStretchLastSection( !hasgroups );
    if ( rowresize_ == ResizeToContents )
	tw->verticalHeader()->setSectionResizeMode( QHeaderView::ResizeToContents );
    if ( !(bgcol_ == OD::Color::NoColor()) )
	tw->setStyleSheet( QString("background-color: rgb(%1,%2,%3)")
			   .arg(bgcol_.r()).arg(bgcol_.g()).arg(bgcol_.b()) );
    // Two font heights are added to the rows: a preference of 5 asks for 7.
    if ( prefrows_ > 0 )
	tw->setMinimumHeight( tw->fontMetrics().height() * (prefrows_+2) );
    // Rows of fields that follow their contents show whole, without
    // scrolling within the field list.
    if ( hasgroups && rowresize_ == ResizeToContents && prefrows_ <= 0 )
    {
	// Sections must be fitted before length() is read below, or the minimum size would follow
	// their old sizes.
	tw->resizeRowsToContents();
	tw->resizeColumnsToContents();
	const int frame = 2 * tw->frameWidth() + 4;
	int h = tw->verticalHeader()->length() + frame;
	if ( !tophdrhidden_ ) h += tw->horizontalHeader()->height();
	int w = tw->horizontalHeader()->length() + frame;
	if ( !lefthdrhidden_ ) w += tw->verticalHeader()->width();
	tw->setMinimumSize( w, h );
    }
    if ( currow_ >= 0 ) tw->selectRow( currow_ );
}
