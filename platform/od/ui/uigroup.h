#pragma once
// Groups, dialog groups, tab stacks, button groups, labels, separators.

#include "uibaseobject.h"

class mExpUi uiGroup : public uiObject
{
public:
			uiGroup(uiParent*,const char* nm="uiGroup",
				bool manage=true);
    void		setHAlignObj( uiBaseObject* o )	{ halignobj_ = o; }
    uiBaseObject*	hAlignObj() const	{ return halignobj_; }
    void		setFrame( bool yn )	{ frame_ = yn; }
    // Asks for its preferred size only (setPrefWidth, setPrefHeight);
    // contents beyond it scroll.
    void		setScrollable( bool yn )	{ scrollable_ = yn; }
protected:
    uiBaseObject*	halignobj_ = nullptr;
    bool		frame_ = false;
    bool		scrollable_ = false;
    QWidget*		createView(QWidget*) override;
    QWidget*		childContainer() override;
};


// A group that can stand in a dialog or a tab, with a caption.
class mExpUi uiDlgGroup : public uiGroup
{
public:
			uiDlgGroup(uiParent*,const uiString& caption);
    const uiString&	getCaption() const	{ return caption_; }
    void		setCaption( const uiString& c )	{ caption_ = c; }
    // The three hooks return true by default, so a subclass overrides just those where it has
    // something to check or undo.
    virtual bool	acceptOK()		{ return true; }
    virtual bool	rejectOK()		{ return true; }
    virtual bool	revertChanges()		{ return true; }
protected:
    uiString		caption_;
};


class mExpUi uiTabStack : public uiGroup
{
public:
			uiTabStack(uiParent*,const char* nm,bool manage=true);
			~uiTabStack();
    // The label shows on the tab; an empty label shows the group's name.
    void		addTab(uiGroup*,const uiString& label=uiString());
    void		removeTab(uiGroup*);
    int			size() const		{ return tabs_.size(); }
    uiGroup*		tabGroup() const	{ return const_cast<uiTabStack*>(this); }
    int			currentPageId() const	{ return cur_; }
    uiGroup*		currentPage() const;
    BufferString	currentPageName() const;
    void		setCurrentPage(int idx);
    void		setCurrentPage(uiGroup*);
    void		setCurrentPage(const char* grpnm);
    uiGroup*		page( int idx ) const
			{ return tabs_.validIdx(idx) ? const_cast<uiGroup*>(tabs_[idx]) : nullptr; }
    uiString		tabLabel(int idx) const;
    Notifier<uiTabStack> selChange;
protected:
    ObjectSet<uiGroup>	tabs_;
    std::vector<uiString> labels_;
    int			cur_ = -1;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
    bool		placesChildItself(const uiBaseObject*) const override;
    bool		fillsColumn() const override	{ return true; }
};


class mExpUi uiButtonGroup : public uiGroup
{
public:
			uiButtonGroup(uiParent*,const char* nm,
				      OD::Orientation);
    // Exclusive: one checked button at a time (radio behaviour).
    void		setExclusive(bool);
    bool		isExclusive() const	{ return exclusive_; }
    int			selectedId() const;
    void		selectButton(int id);
    // Counts all children, so it equals the number of buttons as long as nothing else is put in
    // the group.
    int			nrButtons() const	{ return children_.size(); }
    OD::Orientation	orientation() const	{ return orient_; }
protected:
    OD::Orientation	orient_;
    bool		exclusive_ = true;
    bool		placesChildrenInRow() const override
			{ return orient_ == OD::Horizontal; }
public:
    // A button of the group got checked.
    void		buttonChecked(uiBaseObject*);
};


class mExpUi uiLabel : public uiObject
{
public:
			uiLabel(uiParent*,const uiString&);
			// Placed left of the object.
			uiLabel(uiParent*,const uiString&,uiBaseObject*);
    void		setText(const uiString&);
    const uiString&	text() const		{ return text_; }
    void		setAlignment( int a )	{ align_ = a; viewChanged(); }
protected:
    uiString		text_;
    int			align_ = 0;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


class mExpUi uiSeparator : public uiObject
{
public:
			uiSeparator(uiParent*,const char* nm="Separator",
				    OD::Orientation o=OD::Horizontal,
				    bool raised=true);
protected:
    OD::Orientation	orient_;
    QWidget*		createView(QWidget*) override;
};
