#pragma once
// The host's main window with its menus, trees and scene manager.

#include "uimainwin.h"
#include "uiaction.h"
#include "emobject.h"

namespace Pick { class Set; class Location; }
class uiODMain;
class uiODSceneMgr;

// Id of a displayed object or a scene.
class VisID
{
public:
			VisID() : id_(mUdf(int))	{}
    explicit		VisID( int id ) : id_(id)	{}
    static VisID	udf()			{ return VisID(); }
    int			asInt() const		{ return id_; }
    bool		isUdf() const		{ return mIsUdf(id_); }
    bool		isValid() const		{ return !isUdf(); }
    bool		operator==( const VisID& o ) const { return id_==o.id_; }
    bool		operator!=( const VisID& o ) const { return id_!=o.id_; }
protected:
    int			id_;
};
typedef VisID SceneID;


class mExpUi uiODApplMgr
{
public:
    // 0 import, 1 export, 2 the survey manage menu.
    enum ActType	{ Imp=0, Exp=1, Man=2 };
};


// A rebuild clears all menus, puts back the host's entries and then fires
// dTectMnuChanged (the menus-rebuilt notification), on which every workflow
// manager adds its entries again.
class mExpUi uiODMenuMgr : public CallBacker
{ mODTextTranslationClass(uiODMenuMgr)
public:
			uiODMenuMgr(uiODMain&);
			~uiODMenuMgr();

    uiMenu*		getBaseMnu(uiODApplMgr::ActType);
    uiMenu*		getBaseMnu( int t )
			{ return getBaseMnu( uiODApplMgr::ActType(t) ); }
    uiMenu*		surveyMnu()		{ return survmnu_; }
    uiMenu*		analMnu()		{ return analmnu_; }
    uiMenu*		procMnu()		{ return procmnu_; }
    uiMenu*		sceneMnu()		{ return scenemnu_; }
    uiMenu*		viewMnu()		{ return viewmnu_; }
    uiMenu*		utilMnu()		{ return utilmnu_; }
    uiMenu*		helpMnu()		{ return helpmnu_; }
    // The submenu of "Create Horizon Output"; null once a test removed it.
    uiMenu*		createHorOutputMnu();
    uiMenuBar*		menuBar()		{ return mb_; }

    void		updateMenus();
    Notifier<uiODMenuMgr> dTectMnuChanged;
    Notifier<uiODMenuMgr>& menusRebuilt()	{ return dTectMnuChanged; }

    // As a user's menu choice: the action of the path ("Processing`Create
    // Horizon Output`..."); false when absent.
    bool		triggerAction(const char* path);

protected:
    uiODMain&		appl_;
    uiMenuBar*		mb_;
    uiMenu*		survmnu_ = nullptr;
    uiMenu*		impmnu_ = nullptr;
    uiMenu*		expmnu_ = nullptr;
    uiMenu*		manmnu_ = nullptr;
    uiMenu*		analmnu_ = nullptr;
    uiMenu*		procmnu_ = nullptr;
    uiMenu*		scenemnu_ = nullptr;
    uiMenu*		viewmnu_ = nullptr;
    uiMenu*		utilmnu_ = nullptr;
    uiMenu*		helpmnu_ = nullptr;

    void		fillHostMenus();
    void		aboutCB(CallBacker*);
};


// Tree items of a scene.
class mExpUi uiTreeItem : public CallBacker
{
public:
			uiTreeItem(const uiString& nm);
    virtual		~uiTreeItem();
    const uiString&	name() const		{ return name_; }
    uiTreeItem*		parent() const		{ return parent_; }
    void		addChild(uiTreeItem*);
    void		removeChild(uiTreeItem*);
    int			nrChildren() const	{ return children_.size(); }
    uiTreeItem*		getChild( int i )	{ return children_[i]; }
    // The right-click menu: filled, announced, then run through the driver.
    virtual bool	showSubMenu()		{ return false; }
protected:
    uiString		name_;
    uiTreeItem*		parent_ = nullptr;
    ObjectSet<uiTreeItem> children_;
};


class mExpUi uiODTreeItem : public uiTreeItem
{
public:
			uiODTreeItem(const uiString& nm,SceneID sid);
    SceneID		sceneID() const		{ return sceneid_; }
protected:
    SceneID		sceneid_;
};


class mExpUi uiODHorizonParentTreeItem : public uiODTreeItem
{ mODTextTranslationClass(uiODHorizonParentTreeItem)
public:
			uiODHorizonParentTreeItem(SceneID);
    // Carries the menu about to be shown; the tree item is the caller.
    static CNotifier<uiTreeItem,uiMenu*>& showMenuNotifier();
    bool		showSubMenu() override;
    // The host's own entries, then the notification (no popup).
    void		fillMenu(uiMenu&);
};


class mExpUi uiODPolygonParentTreeItem : public uiODTreeItem
{ mODTextTranslationClass(uiODPolygonParentTreeItem)
public:
			uiODPolygonParentTreeItem(SceneID);
    static CNotifier<uiTreeItem,uiMenu*>& showMenuNotifier();
    bool		showSubMenu() override;
    void		fillMenu(uiMenu&);
};


// Keeps what was added to the scenes: earth-model objects and pick sets
// (holding a reference), each under a new display id.
class mExpUi uiODSceneMgr : public CallBacker
{ mODTextTranslationClass(uiODSceneMgr)
public:
			uiODSceneMgr(uiODMain&);
			~uiODSceneMgr();

    struct Item
    {
	VisID		id_;
	SceneID		sceneid_;
	BufferString	name_;
	EM::ObjectID	emid_;
	Pick::Set*	ps_ = nullptr;		// referenced
    };

    // Undefined scene: the first scene.
    VisID		addEMItem(const EM::ObjectID&,SceneID);
    VisID		addPickSetItem(Pick::Set&,SceneID);
    // Undefined when no item carries the name.
    VisID		getIDFromName(const char*) const;
    void		removeTreeItem(VisID);
    void		updateTrees();
    int			nrUpdates() const	{ return nrupdates_; }

    int			nrItems() const		{ return int(items_.size()); }
    const Item*		getItem(VisID) const;
    const Item&		item( int i ) const	{ return items_[i]; }
    Pick::Set*		getPickSet(VisID);

    SceneID		firstScene() const	{ return SceneID(1); }
    uiODHorizonParentTreeItem& horizonParent()	{ return *horparent_; }
    uiODPolygonParentTreeItem& polygonParent()	{ return *polyparent_; }

    // Test hook: a picked location added to a pick set item.
    bool		addPickedLocation(VisID,const Pick::Location&);

    Notifier<uiODSceneMgr> treeUpdated;

protected:
    uiODMain&		appl_;
    std::vector<Item>	items_;
    int			nextid_ = 100;
    int			nrupdates_ = 0;
    uiODHorizonParentTreeItem* horparent_;
    uiODPolygonParentTreeItem* polyparent_;
};


class mExpUi uiODMain : public uiMainWin
{ mODTextTranslationClass(uiODMain)
public:
			uiODMain();
			~uiODMain();

    uiODMenuMgr&	menuMgr()		{ return *menumgr_; }
    uiODSceneMgr&	sceneMgr()		{ return *scenemgr_; }
    // Shows the current survey's name in the caption and status bar.
    void		updateCaption();

protected:
    uiODMenuMgr*	menumgr_;
    uiODSceneMgr*	scenemgr_;
    class uiLabel*	survlbl_;
    void		survChgCB(CallBacker*);
};

// The one main window; made on first use.
mGlobal(Ui) uiODMain* ODMainWin();
// Deletes it (at the end of a program or test).
mGlobal(Ui) void deleteODMainWin();
