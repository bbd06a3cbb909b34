#pragma once
// Actions, menus, menu bars and the containers that hold them.

#include "uibaseobject.h"

class uiActionContainer;
class uiMenu;
class QAction;
class QMenu;
class QWidget;

// A path of action texts, separated by "`" ("Processing`Create Horizon
// Output"); a single text is a path of one.
class mExpUi uiActionSeparString
{
public:
			uiActionSeparString( const char* s=nullptr );
			uiActionSeparString( const BufferStringSet& parts )
			    : parts_(parts)	{}
    static char		sSep()		{ return '`'; }
    const BufferStringSet& parts() const { return parts_; }
    BufferString	buf() const;
protected:
    BufferStringSet	parts_;
};


class mExpUi uiAction : public CallBacker
{
public:
			uiAction(const uiString& txt,
				 const CallBack& cb=CallBack(),
				 const char* iconnm=nullptr);
			// Takes the submenu.
			uiAction(const uiString& txt,uiMenu* submenu);
			~uiAction();

    const uiString&	text() const		{ return text_; }
    void		setText(const uiString&);
    const BufferString&	iconName() const	{ return iconnm_; }
    void		setIcon( const char* nm )	{ iconnm_ = nm; }
    const uiString&	toolTip() const		{ return tooltip_; }
    void		setToolTip( const uiString& t )	{ tooltip_ = t; }
    uiMenu*		getMenu()		{ return menu_; }
    const uiMenu*	getMenu() const		{ return menu_; }
    void		setMenu(uiMenu*);
    bool		isSeparator() const	{ return separator_; }

    void		setCheckable( bool yn )	{ checkable_ = yn; }
    bool		isCheckable() const	{ return checkable_; }
    void		setChecked(bool);
    bool		isChecked() const	{ return checked_; }
    void		setEnabled(bool);
    bool		isEnabled() const	{ return enabled_; }
    void		setVisible( bool yn )	{ visible_ = yn; }
    bool		isVisible() const	{ return visible_; }
    int			getID() const		{ return id_; }
    uiActionContainer*	parentContainer() const	{ return parentcont_; }

    // As a user's click: toggles a checkable action, fires triggered and
    // runs the callback. Nothing when disabled.
    void		trigger();
    Notifier<uiAction>	triggered;
    Notifier<uiAction>	toggled;

    static uiAction*	separator();

protected:
    uiString		text_;
    uiString		tooltip_;
    BufferString	iconnm_;
    CallBack		cb_;
    uiMenu*		menu_ = nullptr;
    bool		checkable_ = false;
    bool		checked_ = false;
    bool		enabled_ = true;
    bool		visible_ = true;
    bool		separator_ = false;
    int			id_ = -1;
    uiActionContainer*	parentcont_ = nullptr;

    friend class	uiActionContainer;
};


// Owns its actions (and through them the submenus).
class mExpUi uiActionContainer
{
public:
    virtual		~uiActionContainer();

    // Appends (or inserts before the anchor); id -1: a new id. Returns the id.
    int			insertAction(uiAction*,int id=-1,
				     const uiAction* before=nullptr);
    // Appends a submenu in an action of its own; takes the menu.
    uiAction*		addMenu(uiMenu*,const uiAction* before=nullptr);
    uiAction*		insertSeparator();
    // By text (without "&") or by path; the first part is looked for in the
    // submenus too, the rest below it. Null when absent.
    uiAction*		findAction(const uiActionSeparString&);
    uiAction*		findAction(const uiMenu*);
    uiAction*		findAction(int id);
    const uiAction*	findAction( const uiActionSeparString& s ) const
			{ return const_cast<uiActionContainer*>(this)
				->findAction( s ); }
    // Removes and deletes.
    void		removeAction(uiAction*);
    void		removeAllActions();
    int			nrActions() const	{ return actions_.size(); }
    const ObjectSet<uiAction>& actions() const	{ return actions_; }
    uiAction*		actionAt( int i )	{ return actions_[i]; }
    // Texts of all actions, one level, separators as "---".
    BufferStringSet	actionTexts() const;

protected:
    ObjectSet<uiAction>	actions_;
    static int		nextid_;
    uiAction*		findDirect(const char*) const;
    uiAction*		findDeep(const char*) const;
    virtual void	actionsChanged()	{}
    friend class	uiAction;
};


class mExpUi uiMenu : public uiActionContainer, public CallBacker
{
public:
			uiMenu(uiParent* p=nullptr,
			       const uiString& txt=uiString(),
			       const char* iconnm=nullptr);
			uiMenu( const uiString& txt, const char* iconnm=nullptr )
			    : uiMenu(nullptr,txt,iconnm)	{}
			~uiMenu();
    const uiString&	text() const		{ return text_; }
    void		setText( const uiString& t )	{ text_ = t; }
    const BufferString&	iconName() const	{ return iconnm_; }
    uiParent*		parent() const		{ return parent_; }

    // Popup through the interaction driver: the chosen action (triggered)
    // or -1.
    int			exec();

    // The Qt menu mirroring the actions (made on demand).
    QMenu*		getQMenu(QWidget* parent=nullptr);

protected:
    uiString		text_;
    BufferString	iconnm_;
    uiParent*		parent_;
    QMenu*		qmenu_ = nullptr;
    void		actionsChanged() override;
    friend class	uiAction;
};


class mExpUi uiMenuBar : public uiActionContainer, public CallBacker
{
public:
			uiMenuBar(uiParent*,const char* nm);
			~uiMenuBar();
    // Fills the Qt menu bar from the actions.
    void		fillQMenuBar(QWidget* qmenubar);
    Notifier<uiMenuBar>	changed;
protected:
    uiParent*		parent_;
    void		actionsChanged() override	{ changed.trigger(); }
};


// A text with a callback, for tool bars and tree menus.
class mExpUi MenuItem
{
public:
			MenuItem( const uiString& txt=uiString(),
				  const CallBack& cb=CallBack(),
				  const char* iconnm=nullptr, int id=-1 )
			    : text(txt), cb(cb), iconfnm(iconnm), id(id) {}
			MenuItem( const uiString& txt, const char* iconnm,
				  const CallBack& cb=CallBack() )
			    : text(txt), cb(cb), iconfnm(iconnm)	{}
			MenuItem( const uiString& txt, const char* iconnm,
				  const uiString& tip, const CallBack& cb )
			    : text(txt), tooltip(tip), cb(cb), iconfnm(iconnm) {}
    uiString		text;
    uiString		tooltip;
    CallBack		cb;
    BufferString	iconfnm;
    int			id = -1;
    bool		checkable = false;
    bool		checked = false;
    bool		enabled = true;
};


class mExpUi uiToolBar : public uiParent, public uiActionContainer
{
public:
    enum ToolBarArea	{ Left=1, Right=2, Top=4, Bottom=8 };
			uiToolBar(uiParent*,const uiString& nm,
				  ToolBarArea a=Top,bool newline=false);
			~uiToolBar();
    int			insertAction(const MenuItem&);
    int			insertAction( uiAction* a, int id=-1,
				      const uiAction* before=nullptr )
			{ return uiActionContainer::insertAction(a,id,before); }
    void		addSeparator()		{ insertSeparator(); }
    // A tool bar action by its text or icon name; null when absent.
    uiAction*		findByTextOrIcon(const char*);
    // As a user's click; false when absent.
    bool		trigger(const char* textoricon);
    const uiString&	label() const		{ return label_; }
    void		clear()			{ removeAllActions(); }

protected:
    uiString		label_;
    ToolBarArea		area_;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
    void		actionsChanged() override	{ viewChanged(); }
};
