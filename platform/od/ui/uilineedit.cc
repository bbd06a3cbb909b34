/*
 * Keeps the text of a line edit and the items and choice of a combo box in the objects themselves,
 * with the Qt widgets as views of them. A change by the program updates the members, calls
 * viewChanged() and then notifies; syncView() copies the members to the widget. User input comes
 * the other way through the connections made in createView(): typed text is stored at once but
 * reported when the edit ends, while a combo box pick goes through setCurrentItem() like any
 * other.
 */
#include "uilineedit.h"
#include "uiqtutil.h"
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <QLineEdit>

uiLineEdit::uiLineEdit( uiParent* p, const char* nm )
    : uiObject(p,nm)
    , valueChanged(this), returnPressed(this), editingFinished(this)
{}

void uiLineEdit::setText( const char* t )
{
    const BufferString nt( t );
    // Equal text ends here, so a listener that writes the same value back does not start an
    // endless round.
    if ( nt == text_ ) return;
    text_ = nt;
    viewChanged();
    valueChanged.trigger();
}

// Parsed as a double and rounded, so "12.6" gives 13. The range is tested first, as a double
// beyond it cannot be converted to an int.
int uiLineEdit::getIntValue() const
{
    double v;
    if ( text_.isEmpty() || !OD::parseNum(text_.buf(),v) || mIsUdf(v) )
	return mUdf(int);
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

// An undefined value becomes an empty text, which the getters read back as undefined.
void uiLineEdit::setValue( int v )
{ setText( mIsUdf(v) ? "" : OD::numText(v).c_str() ); }

void uiLineEdit::setValue( float v )
{ setText( mIsUdf(v) ? "" : OD::numText(v).c_str() ); }

void uiLineEdit::setValue( double v )
{ setText( mIsUdf(v) ? "" : OD::numText(v).c_str() ); }

namespace
{
// Shows the whole text while it is edited, else as much of its start and
// end as fits.
class ElidingLineEdit : public QLineEdit
{
public:
    ElidingLineEdit( QWidget* p ) : QLineEdit(p)	{}

    void setFullText( const QString& t )
    {
	full_ = t;
	refresh();
    }

protected:
    void refresh()
    {
	QString shown = full_;
	// With the focus, the full text must be in the widget, or the user would be editing the
	// shortened one. Without it, a field with 200 pixels inside has 192 for text, and a text of
	// 250 is cut in the middle.
	if ( !hasFocus() )
	{
	    // The frame and the style's text margins.
	    const int avail = contentsRect().width() - 8;
	    if ( fontMetrics().horizontalAdvance(full_) > avail )
		shown = fontMetrics().elidedText( full_, Qt::ElideMiddle,
						  avail );
	}
	// Skipping an equal text leaves the cursor where it is during typing. QLineEdit::setText()
	// does not emit textEdited, so a shortened text never gets into text_.
	if ( text() != shown )
	{
	    setText( shown );
	    setCursorPosition( 0 );
	}
	setToolTip( shown == full_ ? QString() : full_ );
    }
    void focusInEvent( QFocusEvent* ev ) override
    { QLineEdit::focusInEvent( ev ); refresh(); }
    // The base class emits editingFinished, so the text is shortened after the listeners have run.
    void focusOutEvent( QFocusEvent* ev ) override
    { QLineEdit::focusOutEvent( ev ); refresh(); }
    void resizeEvent( QResizeEvent* ev ) override
    { QLineEdit::resizeEvent( ev ); refresh(); }

    QString	full_;
};
}


QWidget* uiLineEdit::createView( QWidget* pv )
{
    // The casts to ElidingLineEdit below and in syncView() rely on elidemiddle_ still having the
    // value used here.
    QLineEdit* le = elidemiddle_ ? new ElidingLineEdit( pv )
				 : new QLineEdit( pv );
    // Typing keeps the text; listeners hear of it once the edit is done
    // (Return or leaving the field), so nobody rewrites a half-typed value.
    QObject::connect( le, &QLineEdit::textEdited, [this,le](const QString& s)
    {
	text_ = uiQt::fromQ( s );
	typedpending_ = true;
	// Keeps full_ up to date; otherwise losing the focus would bring the old text back.
	if ( elidemiddle_ )
	    static_cast<ElidingLineEdit*>( le )->setFullText( s );
    } );
    // Qt emits this before editingFinished, so after typing, returnPressed listeners run ahead of
    // valueChanged; text_ is already current.
    QObject::connect( le, &QLineEdit::returnPressed, [this]
		      { returnPressed.trigger(); } );
    QObject::connect( le, &QLineEdit::editingFinished, [this]
    {
	// Leaving a field without typing triggers editingFinished only. The flag is cleared before
	// notifying, so a listener that takes the focus away does not cause a second valueChanged.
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
    if ( elidemiddle_ )
	static_cast<ElidingLineEdit*>( le )->setFullText( t );
    else if ( le->text() != t )
	le->setText( t );
    le->setReadOnly( readonly_ );
    // Ten characters of 7 pixels on average give 7*10 + 12 = 82 pixels; at 0 no maximum is set.
    if ( maxwidthchar_ > 0 )
	// The frame and the style's text margins come on top of the text.
	le->setMaximumWidth( le->fontMetrics().averageCharWidth()*maxwidthchar_
			     + 12 );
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

// cur_ is reset before notifying, so listeners already see an empty box; without a previous choice
// there is no notification.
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

// The items are all in place before the first is chosen, so a listener sees the complete list; an
// existing choice stays.
void uiComboBox::addItems( const BufferStringSet& s )
{
    for ( const auto& itm : s ) items_.add( itm );
    viewChanged();
    if ( cur_ < 0 && !items_.isEmpty() ) setCurrentItem( 0 );
}

// An invalid index, such as the -1 for a name not found, leaves the choice unchanged; only
// setEmpty() takes it away.
void uiComboBox::setCurrentItem( int idx )
{
    if ( !items_.validIdx(idx) || idx == cur_ ) return;
    cur_ = idx;
    viewChanged();
    selectionChanged.trigger();
}

QWidget* uiComboBox::createView( QWidget* pv )
{
    auto* cb = new QComboBox( pv );
    // Wide enough for its longest item, whichever is chosen.
    cb->setSizeAdjustPolicy( QComboBox::AdjustToContents );
    // The activated signal comes from user actions only, so setCurrentIndex() in syncView() does
    // not come back here.
    QObject::connect( cb, QOverload<int>::of(&QComboBox::activated),
		      [this](int idx)
    {
	ViewEdit ve( *this );
	setCurrentItem( idx );
    } );
    return cb;
}

int uiComboBox::viewContentWidth() const
{
    const auto* cb = static_cast<const QComboBox*>( view_ );
    if ( !cb ) return 0;
    int textw = 0;
    for ( const auto& itm : items_ )
	textw = std::max( textw,
		cb->fontMetrics().horizontalAdvance(uiQt::toQ(itm)) );
    // The edit field is what is left beside the arrow, inside the frame.
    QStyleOptionComboBox opt;
    opt.initFrom( cb );
    // The width of 1000 is only a measure: if the style leaves 970 for the edit field, arrow and
    // frame take 30, and a longest item of 120 gives 150.
    opt.rect = QRect( 0, 0, 1000, cb->height() );
    const QRect fld = cb->style()->subControlRect( QStyle::CC_ComboBox, &opt,
					QStyle::SC_ComboBoxEditField, cb );
    return textw + 1000 - fld.width();
}

void uiComboBox::syncView()
{
    auto* cb = static_cast<QComboBox*>( view_ );
    bool same = cb->count() == items_.size();
    for ( int i=0; same && i<items_.size(); i++ )
	same = cb->itemText(i) == uiQt::toQ(items_.get(i));
    // The widget is refilled only when its items differ, so a mere change of choice leaves them
    // alone.
    if ( !same )
    {
	cb->clear();
	for ( const auto& s : items_ ) cb->addItem( uiQt::toQ(s) );
    }
    // Must come after the refill, as QComboBox selects the first item added to an empty box by
    // itself; -1 shows no choice.
    cb->setCurrentIndex( cur_ );
}
