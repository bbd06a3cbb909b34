#pragma once
// List boxes with a choice (check boxes in multiple-choice mode), the filter
// over a list and the storage of a choice.

#include "uigroup.h"
#include "bufstringset.h"

class uiListBoxFilter;

class mExpUi uiListBox : public uiGroup
{
public:
    class Setup
    {
    public:
			Setup( OD::ChoiceMode cm=OD::ChooseOnlyOne,
			       const uiString& lbl=uiString() )
			    : cm_(cm), lbl_(lbl)	{}
			Setup( int cm, const uiString& lbl=uiString() )
			    : cm_(OD::ChoiceMode(cm)), lbl_(lbl)	{}
	Setup&		cm( OD::ChoiceMode m )	{ cm_ = m; return *this; }
	Setup&		lbl( const uiString& l ) { lbl_ = l; return *this; }
	Setup&		prefNrLines( int n )	{ nrlines_ = n; return *this; }
	OD::ChoiceMode	cm_;
	uiString	lbl_;
	int		nrlines_ = 8;
    };

			uiListBox(uiParent*,const Setup&,const char* nm);
			uiListBox(uiParent*,const char* nm,
				  OD::ChoiceMode cm=OD::ChooseOnlyOne);
			~uiListBox();

    OD::ChoiceMode	choiceMode() const	{ return cm_; }
    bool		isMultiChoice() const	{ return OD::isMultiChoice(cm_); }
    const uiString&	label() const		{ return lbl_; }
    // The text above the list (none when empty).
    void		setLabelText( const uiString& t ) { lbl_ = t; viewChanged(); }

    int			size() const		{ return items_.size(); }
    bool		isEmpty() const		{ return items_.isEmpty(); }
    void		setEmpty();
    void		addItem(const char*);
    void		addItems(const BufferStringSet&);
    void		setItems(const BufferStringSet&);
    void		removeItem(int);
    const BufferStringSet& items() const	{ return items_; }
    const char*		textOfItem( int i ) const
			{ return items_.validIdx(i) ? items_.get(i).buf() : ""; }
    int			indexOf( const char* s ) const	{ return items_.indexOf(s); }
    bool		isPresent( const char* s ) const { return indexOf(s)>=0; }
    void		setItemText(int,const char*);

    int			currentItem() const	{ return cur_; }
    const char*		getText() const		{ return textOfItem( cur_ ); }
    void		setCurrentItem(int);
    void		setCurrentItem( const char* s )	{ setCurrentItem( indexOf(s) ); }

    // Choice: in single choice the chosen item is the current one.
    bool		isChosen(int) const;
    int			nrChosen() const;
    void		setChosen(int,bool yn=true);
    void		setChosen(const TypeSet<int>&);
    void		chooseAll(bool yn=true);
    void		getChosen(TypeSet<int>&) const;
    void		getChosen(BufferStringSet&) const;
    int			firstChosen() const;

    uiListBoxFilter*	filter() const		{ return filter_; }

    // Any change of the choice (or current item in single choice).
    Notifier<uiListBox>	selectionChanged;
    Notifier<uiListBox>	itemChosen;
    Notifier<uiListBox>	doubleClicked;

protected:
    OD::ChoiceMode	cm_;
    uiString		lbl_;
    int			nrlines_;
    BufferStringSet	items_;
    std::vector<bool>	chosen_;
    int			cur_ = -1;
    uiListBoxFilter*	filter_ = nullptr;
    BufferString	filtertxt_;

    friend class	uiListBoxFilter;
    void		setFilterText(const char*);
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


// Shows the items of a full list that match a filter text (glob with "*"
// and "?", otherwise a case-insensitive "contains"); chosen items are kept
// per item of the full list.
class mExpUi uiListBoxFilter : public CallBacker
{
public:
			uiListBoxFilter(uiListBox&);
			~uiListBoxFilter();
    void		setItems(const BufferStringSet&);
    const BufferStringSet& allItems() const	{ return all_; }
    // "" clears the filter.
    void		setFilter(const char*);
    const char*		getFilter() const	{ return filt_.buf(); }
    bool		isFiltered() const	{ return !filt_.isEmpty(); }
    // Indexes into the unfiltered list.
    void		getChosen(TypeSet<int>&) const;
    void		getChosen(BufferStringSet&) const;
    void		setChosen(const TypeSet<int>&);
    int			nrChosen() const;
    // Index in the full list of a shown item, -1 when none.
    int			fullIndex(int listidx) const;
    static bool		matches(const char* itm,const char* filt);

protected:
    uiListBox&		lb_;
    BufferStringSet	all_;
    std::vector<bool>	allchosen_;
    TypeSet<int>	shown_;		// full index of each list item
    BufferString	filt_;
    bool		updating_ = false;

    void		syncFromList();
    void		fillList();
    void		listChg(CallBacker*);
    friend class	uiListBox;
};


// Stores and restores the choice of a multiple-choice list. Before storing
// storeRequested fires so that the owner fills keys() aligned with the
// items; after reading, keys() holds the stored keys of the chosen items
// and readDone fires. Without keys the item names are stored and the
// matching items chosen. File: an IOPar ("Choice" type) in <survey>/Misc.
class mExpUi uiListBoxChoiceIO : public CallBacker
{
public:
			uiListBoxChoiceIO(uiListBox&,const char* typekey);
			~uiListBoxChoiceIO();

    BufferStringSet&	keys()			{ return keys_; }
    const BufferStringSet& keys() const		{ return keys_; }
    const BufferString&	typeKey() const		{ return typekey_; }

    // Default file: <survey>/Misc/<typekey>.choice
    BufferString	defaultFileName() const;
    bool		store(const char* fnm=nullptr);
    bool		read(const char* fnm=nullptr);
    // As the list's Save/Open buttons: the file through the driver.
    bool		storeWithDialog();
    bool		readWithDialog();
    const uiString&	errMsg() const		{ return errmsg_; }

    Notifier<uiListBoxChoiceIO> storeRequested;
    Notifier<uiListBoxChoiceIO> readDone;

protected:
    uiListBox&		lb_;
    BufferString	typekey_;
    BufferStringSet	keys_;
    uiString		errmsg_;
};
