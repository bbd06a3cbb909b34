#pragma once
// Single-line text fields and combo boxes.

#include "uibaseobject.h"
#include "bufstringset.h"

class mExpUi uiLineEdit : public uiObject
{
public:
			uiLineEdit(uiParent*,const char* nm);
    const char*		text() const		{ return text_.buf(); }
    // Fires valueChanged when the text changes ("as if typed").
    void		setText(const char*);
    bool		isEmpty() const		{ return text_.isEmpty(); }
    // Empty or not a number: undefined.
    int			getIntValue() const;
    float		getFValue() const;
    double		getDValue() const;
    void		setValue(int);
    void		setValue(float);
    void		setValue(double);
    void		setReadOnly( bool yn )	{ readonly_ = yn; viewChanged(); }
    bool		isReadOnly() const	{ return readonly_; }
    void		setPlaceholderText( const uiString& t )
			{ placeholder_ = t; viewChanged(); }
    // As the user pressing Return.
    void		pressReturn()		{ returnPressed.trigger(); }
    // A text wider than the field shows its start and its end while the
    // field is not being edited, the whole text as the tool tip (paths).
    // Set before the field is shown.
    void		setElideMiddle( bool yn )	{ elidemiddle_ = yn; }
    // No wider than this many characters (numbers); 0: as wide as the
    // layout makes it.
    void		setMaxWidthInChar( int n )	{ maxwidthchar_ = n; }

    Notifier<uiLineEdit> valueChanged;
    Notifier<uiLineEdit> returnPressed;
    Notifier<uiLineEdit> editingFinished;
protected:
    BufferString	text_;
    bool		typedpending_ = false;	// typed, not yet notified
    bool		readonly_ = false;
    bool		elidemiddle_ = false;
    int			maxwidthchar_ = 0;
    uiString		placeholder_;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


class mExpUi uiComboBox : public uiObject
{
public:
			uiComboBox(uiParent*,const char* nm);
			// The first entry becomes current without a notification.
			uiComboBox(uiParent*,const BufferStringSet&,
				   const char* nm);
    int			size() const		{ return items_.size(); }
    bool		isEmpty() const		{ return items_.isEmpty(); }
    void		setEmpty();
    void		addItem(const uiString&);
    void		addItem( const char* s )	{ addItem( uiString(s) ); }
    void		addItems(const BufferStringSet&);
    const BufferStringSet& items() const	{ return items_; }
    // An index out of range gives an empty string, so text() also works with no current entry.
    const char*		textOfItem( int i ) const
			{ return items_.validIdx(i) ? items_.get(i).buf() : ""; }
    int			indexOf( const char* s ) const	{ return items_.indexOf(s); }
    bool		isPresent( const char* s ) const { return indexOf(s) >= 0; }
    int			currentItem() const	{ return cur_; }
    const char*		text() const		{ return textOfItem( cur_ ); }
    // Fires selectionChanged when the choice changes.
    void		setCurrentItem(int);
    // A text that is not among the entries leaves the choice unchanged.
    void		setCurrentItem( const char* s )	{ setCurrentItem( indexOf(s) ); }
    void		setText( const char* s )	{ setCurrentItem( s ); }
    void		setReadOnly( bool yn )	{ readonly_ = yn; }

    Notifier<uiComboBox> selectionChanged;
protected:
    BufferStringSet	items_;
    int			cur_ = -1;
    bool		readonly_ = true;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
    int			viewContentWidth() const override;
};
