/*
 * Keeps the text of a line edit, and the entries and choice of a combo box, in plain members with
 * the Qt widget as a view on them. Changes made by code go to the members first, then to the view
 * through viewChanged(), then to listeners. User edits come in through the Qt signals connected in
 * createView(), and syncView() copies the members back to the widget.
 */
#include "uilineedit.h"
#include "uiqtutil.h"
#include <QComboBox>
#include <QLineEdit>

uiLineEdit::uiLineEdit( uiParent* p, const char* nm )
    : uiObject(p,nm)
    , valueChanged(this), returnPressed(this), editingFinished(this)
{}

void uiLineEdit::setText( const char* t )
{
    const BufferString nt( t );
    // Setting the text already held does nothing, so a listener that sets the same value again
    // does not start a loop.
    if ( nt == text_ ) return;
    text_ = nt;
    viewChanged();
    valueChanged.trigger();
}

int uiLineEdit::getIntValue() const
{
    // Parsing goes through double, so a text such as 12.6 is accepted and comes back as 13.
    double v;
    if ( text_.isEmpty() || !OD::parseNum(text_.buf(),v) || mIsUdf(v) )
	return mUdf(int);
    // Values at or past these limits come back undefined, before any conversion to int.
    if ( v >= 2109876543. || v <= -2109876543. ) return mUdf(int);
    return mNINT32( v );
}

static float lineEditFloat( const BufferString& t )
{
    float v;
    if ( t.isEmpty() || !OD::parseNum(t.buf(),v) ) return mUdf(float);
    return v;
}

float uiLineEdit::getFValue() const
{ return lineEditFloat( text_ ); }

double uiLineEdit::getDValue() const
{
    double v;
    if ( text_.isEmpty() || !OD::parseNum(text_.buf(),v) ) return mUdf(double);
    return v;
}

// An undefined value empties the field, so reading it back gives undefined again.
void uiLineEdit::setValue( int v )
{ setText( mIsUdf(v) ? "" : OD::numText(v).c_str() ); }

void uiLineEdit::setValue( float v )
{ setText( mIsUdf(v) ? "" : OD::numText(v).c_str() ); }

void uiLineEdit::setValue( double v )
{ setText( mIsUdf(v) ? "" : OD::numText(v).c_str() ); }

QWidget* uiLineEdit::createView( QWidget* pv )
{
    auto* le = new QLineEdit( pv );
    // Typing keeps the text; listeners hear of it once the edit is done
    // (Return or leaving the field), so nobody rewrites a half-typed value.
    QObject::connect( le, &QLineEdit::textEdited, [this](const QString& s)
    {
	text_ = uiQt::fromQ( s );
	typedpending_ = true;
    } );
    QObject::connect( le, &QLineEdit::returnPressed, [this]
		      { returnPressed.trigger(); } );
    QObject::connect( le, &QLineEdit::editingFinished, [this]
    {
	if ( typedpending_ )
	{
	    // Listeners may rewrite the value; their text reaches the view.
	    typedpending_ = false;
	    valueChanged.trigger();
	}
	editingFinished.trigger();
    } );
    return le;
}

void uiLineEdit::syncView()
{
    auto* le = static_cast<QLineEdit*>( view_ );
    const QString t = uiQt::toQ( text_ );
    // Setting the text in Qt moves the cursor to the end, so it is left alone when equal.
    if ( le->text() != t ) le->setText( t );
    le->setReadOnly( readonly_ );
    le->setPlaceholderText( uiQt::toQ(placeholder_) );
}


uiComboBox::uiComboBox( uiParent* p, const char* nm )
    : uiObject(p,nm)
    , selectionChanged(this)
{}

uiComboBox::uiComboBox( uiParent* p, const BufferStringSet& itms,
			const char* nm )
    : uiComboBox(p,nm)
{
    items_ = itms;
    cur_ = items_.isEmpty() ? -1 : 0;
}

void uiComboBox::setEmpty()
{
    items_.setEmpty();
    const bool changed = cur_ != -1;
    cur_ = -1;
    viewChanged();
    if ( changed ) selectionChanged.trigger();
}

void uiComboBox::addItem( const uiString& s )
{
    items_.add( s.getFullString() );
    viewChanged();
    if ( cur_ < 0 ) setCurrentItem( 0 );
}

void uiComboBox::addItems( const BufferStringSet& s )
{
    for ( const auto& itm : s ) items_.add( itm );
    viewChanged();
    if ( cur_ < 0 && !items_.isEmpty() ) setCurrentItem( 0 );
}

void uiComboBox::setCurrentItem( int idx )
{
    // An index out of range, such as -1, leaves the choice as it is and notifies nobody.
    if ( !items_.validIdx(idx) || idx == cur_ ) return;
    cur_ = idx;
    viewChanged();
    selectionChanged.trigger();
}

QWidget* uiComboBox::createView( QWidget* pv )
{
    auto* cb = new QComboBox( pv );
    // Qt emits activated for user action only, so the setCurrentIndex() in syncView() does not
    // come back here.
    QObject::connect( cb, QOverload<int>::of(&QComboBox::activated),
		      [this](int idx)
    {
	ViewEdit ve( *this );
	setCurrentItem( idx );
    } );
    return cb;
}

void uiComboBox::syncView()
{
    auto* cb = static_cast<QComboBox*>( view_ );
    bool same = cb->count() == items_.size();
    for ( int i=0; same && i<items_.size(); i++ )
	same = cb->itemText(i) == uiQt::toQ(items_.get(i));
    if ( !same )
    {
	cb->clear();
	for ( const auto& s : items_ ) cb->addItem( uiQt::toQ(s) );
    }
    // Refilling moves Qt's own current index, so it is set last; -1 shows no entry.
    cb->setCurrentIndex( cur_ );
}
