#pragma once
// Every UI object keeps its own logical state (texts, values, shown and
// sensitive flags, children) and works without any Qt object. A Qt view that
// mirrors the state is made only when the object is shown or grabbed while a
// QApplication exists; edits in the view go through the logical setters.

#include "uimod.h"
#include "callback.h"
#include "typeset.h"
#include "uistring.h"
#include <map>
#include <utility>

class QWidget;
class uiParent;

namespace OD
{
    // 3 is the multiple choice (with check boxes).
    enum ChoiceMode	{ ChooseNone=0, ChooseOnlyOne=1, ChooseAtLeastOne=2,
			  ChooseZeroOrMore=3 };
    inline bool		isMultiChoice( ChoiceMode m )
			{ return m==ChooseAtLeastOne || m==ChooseZeroOrMore; }
    inline bool		isMultiChoice( int m )
			{ return isMultiChoice( ChoiceMode(m) ); }
    enum Orientation	{ Horizontal=0, Vertical=1 };
}

class mExpUi uiBaseObject : public CallBacker
{
public:
    enum AttachType	{ alignedBelow, rightOf, leftOf, ensureBelow,
			  rightAlignedBelow, alignedAbove, ensureRightOf };
    // Size policies of the host; values as the callers pass them.
    enum SzPolicy	{ Undef=0, Small=1, Medium=2, Wide=3, WideMax=4,
			  WideVar=5, SmallMax=6, MedMax=7, SmallVar=8,
			  MedVar=9 };

			uiBaseObject(uiParent*,const char* nm);
    virtual		~uiBaseObject();

    const BufferString&	name() const		{ return name_; }
    void		setName(const char*);
    uiParent*		parent() const		{ return parent_; }

    // Own flag; an object counts as visible when it and all its parents are
    // displayed.
    virtual void	display(bool yn,bool shrink=false,bool maximise=false);
    bool		isDisplayed() const	{ return shown_; }
    bool		isVisibleInTree() const;
    virtual void	setSensitive(bool yn);
    bool		sensitive() const	{ return sensitive_; }
    bool		isSensitiveInTree() const;
    void		setToolTip( const uiString& t )	{ tooltip_ = t; }
    const uiString&	toolTip() const		{ return tooltip_; }

    void		attach(AttachType,uiBaseObject*,int margin=-1,
			       bool reciprocal=true);
    void		setHSzPol( SzPolicy p )	{ hszpol_ = p; }
    void		setVSzPol( SzPolicy p )	{ vszpol_ = p; }
    void		setHSzPol( int p )	{ hszpol_ = SzPolicy(p); }
    SzPolicy		hSzPol() const		{ return hszpol_; }
    void		setPrefWidthInChar( int n )	{ prefwidthchar_ = n; }
    void		setPrefWidthInChar( float n )	{ prefwidthchar_ = int(n); }
    void		setPrefHeightInChar( int n )	{ prefheightchar_ = n; }
    void		setPrefWidth( int px )		{ prefwidth_ = px; }
    void		setPrefHeight( int px )		{ prefheight_ = px; }
    void		setStretch( int h, int v )	{ hstretch_=h; vstretch_=v; }

    // Fires postFinalise once, children first, after layout and before the
    // first show; show() and go() call it, tests may call it directly.
    void		finalise();
    bool		finalised() const	{ return finalised_; }
    Notifier<uiBaseObject>& postFinalize()	{ return postfinalise_; }
    Notifier<uiBaseObject>& postFinalise()	{ return postfinalise_; }

    // The view: made on first use when a QApplication exists, else null.
    QWidget*		getWidget();
    // The view of this object and of every child made since.
    QWidget*		ensureViewTree();
    bool		hasView() const		{ return view_; }
    // PNG of the view (made and laid out when needed).
    bool		grab(const char* fnm);

    const ObjectSet<uiBaseObject>& children() const { return children_; }
    uiBaseObject*	findChild(const char* nm,bool recursive=true);

    static bool		haveQtApp();

    struct Attachment	{ AttachType type_; uiBaseObject* other_; };
    const std::vector<Attachment>& attachments() const { return attachs_; }

protected:
    BufferString	name_;
    uiParent*		parent_;
    ObjectSet<uiBaseObject> children_;
    bool		shown_ = true;
    bool		sensitive_ = true;
    bool		finalised_ = false;
    uiString		tooltip_;
    SzPolicy		hszpol_ = Undef;
    SzPolicy		vszpol_ = Undef;
    int			prefwidthchar_ = -1;
    int			prefheightchar_ = -1;
    int			prefwidth_ = -1;
    int			prefheight_ = -1;
    int			hstretch_ = -1, vstretch_ = -1;
    std::vector<Attachment> attachs_;
    Notifier<uiBaseObject> postfinalise_;

    QWidget*		view_ = nullptr;
    int			viewupdating_ = 0;

    // The view of this object alone; children are placed into
    // childContainer() by the layout.
    virtual QWidget*	createView(QWidget* parentview);
    virtual QWidget*	childContainer()	{ return view_; }
    // Pushes the logical state into the view.
    virtual void	syncView()		{}
    // The width the view needs for its content whatever the preferred
    // width (a combo box: its longest item); 0 when it needs nothing.
    virtual int		viewContentWidth() const	{ return 0; }
    // The label before the object's fields: the fields of objects aligned
    // one below the other start in one column when their labels take the
    // same width.
    virtual uiBaseObject* alignLabel() const	{ return nullptr; }
    void		updateView();
    void		layoutChildren();
    void		alignLabels();
    // Children that the object lays out itself (not by the grid).
    virtual bool	placesChildItself( const uiBaseObject* ) const
			{ return false; }
    // Children without an attach rule go side by side, not one below the
    // other.
    virtual bool	placesChildrenInRow() const	{ return false; }
    // Takes the whole width of its column (not only the width it needs).
    virtual bool	fillsColumn() const		{ return false; }
    virtual void	finaliseThis()		{}
    bool		fromView() const	{ return viewupdating_ > 0; }
    void		applyCommonViewState();

    friend class	uiParent;
    void		addChild(uiBaseObject*);
    void		removeChild(uiBaseObject*);
    void		viewDestroyed();

public:
    // For the views: set while the view itself calls a logical setter.
    struct ViewEdit
    {
			ViewEdit( uiBaseObject& o ) : o_(o) { o_.viewupdating_++; }
			~ViewEdit()	{ o_.viewupdating_--; }
	uiBaseObject&	o_;
    };
    void		viewChanged()	{ if ( !fromView() ) updateView(); }
};


// Anything that holds UI objects. Children are deleted with their parent.
class mExpUi uiParent : public uiBaseObject
{
public:
			uiParent( uiParent* p, const char* nm )
			    : uiBaseObject(p,nm)	{}
    // The window this object is in (itself for a window).
    virtual uiParent*	mainwin();
};

// A widget placed in a parent.
class mExpUi uiObject : public uiParent
{
public:
			uiObject( uiParent* p, const char* nm )
			    : uiParent(p,nm)		{}
};


// Depth-first search by object name.
template <class T>
inline T* findByName( uiBaseObject* root, const char* nm )
{
    if ( !root ) return nullptr;
    if ( root->name() == nm )
	if ( T* t = dynamic_cast<T*>(root) ) return t;
    for ( auto* c : root->children() )
	if ( T* t = findByName<T>( c, nm ) ) return t;
    return nullptr;
}
template <class T>
inline T* findByName( uiBaseObject& root, const char* nm )
{ return findByName<T>( &root, nm ); }

// Every object of the type below root, depth-first.
template <class T>
inline void findAllOfType( uiBaseObject* root, ObjectSet<T>& res )
{
    if ( !root ) return;
    if ( T* t = dynamic_cast<T*>(root) ) res.add( t );
    for ( auto* c : root->children() ) findAllOfType<T>( c, res );
}

class uiSize
{
public:
			uiSize( int w=0, int h=0 ) : w_(w), h_(h)	{}
    int			width() const		{ return w_; }
    int			height() const		{ return h_; }
    int			hNrPics() const		{ return w_; }
    int			vNrPics() const		{ return h_; }
    bool		operator==( const uiSize& o ) const
			{ return w_==o.w_ && h_==o.h_; }
protected:
    int			w_, h_;
};
