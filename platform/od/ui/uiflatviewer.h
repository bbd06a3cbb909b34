/*
 * Separates what is shown from how it is painted. FlatView::Viewer holds the references to a
 * density and a wiggle pack, and the Appearance with axis annotation and display switches.
 * uiFlatViewer joins it to a uiObject by turning packChanged() into viewChanged(). Changes made
 * through the non-const appearance() don't announce themselves, so a caller follows them with
 * handleChange(). Controls refer to their viewer, and the main window lists its viewers by index.
 */
#pragma once
// The flat viewer: a 2D data pack as variable density (destination 1) or
// wiggles (destination 0), with the annotation of both axes.

#include "uimainwin.h"
#include "datapack.h"
#include "uigroup.h"

namespace FlatView
{
class mExpUi AxisAnnot
{
public:
    bool		showannot_ = false;
    bool		showgridlines_ = false;
    // Annotation sampling (start, step); undefined: the pack's.
    StepInterval<double> sampling_;
    BufferString	name_;
    // Whole numbers along the axis (mode numbers).
    bool		annotinint_ = false;
    bool		reversed_ = false;
};

class mExpUi Annotation
{
public:
    AxisAnnot		x1_;
    AxisAnnot		x2_;
    BufferString	title_;
    bool		allowuserchangereversedaxis_ = true;
    void		setAxesAnnot( bool yn )
			{ x1_.showannot_ = x2_.showannot_ = yn; }
};

class mExpUi DataDispPars
{
public:
    // The show_ switches start with density on and wiggles off. setPack rewrites the one for its
    // destination, so a switch set by hand has to come after it.
    struct VD
    {
	bool		show_ = true;
	BufferString	colortab_ = "Grey scales";
	bool		symmidval_ = false;
    } vd_;
    struct WVA
    {
	bool		show_ = false;
	float		overlap_ = 1.f;
	bool		allowoverlapclipping_ = false;
	bool		fillpositive_ = true;
    } wva_;
};

class mExpUi Appearance
{
public:
    Annotation		annot_;
    DataDispPars	ddpars_;
    bool		darkbg_ = true;
    // Vertical seismic display: Z down along x2.
    bool		geodefaults_ = false;
    void		setDarkBG( bool yn )	{ darkbg_ = yn; }
    // Also writes reversed_ of x2, so a value set there before is lost.
    void		setGeoDefaults( bool isvert )
			{ geodefaults_ = isvert; annot_.x2_.reversed_ = isvert; }
};

class mExpUi Viewer
{
public:
    enum Destination	{ WVA=0, VD=1, Both=2 };
    virtual		~Viewer();
    Appearance&		appearance()		{ return app_; }
    const Appearance&	appearance() const	{ return app_; }
    // Holds a reference; destination 1 variable density, 0 wiggles.
    virtual void	setPack(int dest,FlatDataPack*,bool usedefs=true);
    // Forwards to the int overload, which is the virtual one. A subclass that overrides that one
    // hides this one unless it adds a using declaration.
    void		setPack( Destination d, FlatDataPack* p, bool u=true )
			{ setPack( int(d), p, u ); }
    // Null when that slot is empty. The viewer's reference is the one that counts, so a caller
    // that keeps the pack needs its own.
    FlatDataPack*	getPack( bool wva ) const
			{ return wva ? wvapack_ : vdpack_; }
    int			lastDestination() const	{ return lastdest_; }
    void		removePacks();
protected:
    Appearance		app_;
    FlatDataPack*	vdpack_ = nullptr;
    FlatDataPack*	wvapack_ = nullptr;
    // Stays -1 until the first setPack.
    int			lastdest_ = -1;
    // Called at the end of setPack, with slots and switches already updated; removePacks doesn't
    // call it.
    virtual void	packChanged()		{}
};
}


class mExpUi uiFlatViewer : public uiObject, public FlatView::Viewer
{
public:
			uiFlatViewer(uiParent*);
    void		setInitialSize( const uiSize& sz ) { initsz_ = sz; viewChanged(); }
    const uiSize&	initialSize() const	{ return initsz_; }
    void		handleChange()		{ viewChanged(); }
protected:
    uiSize		initsz_ = uiSize(400,400);
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
    void		packChanged() override	{ viewChanged(); }
};


class mExpUi uiFlatViewControl : public uiGroup
{
public:
			uiFlatViewControl(uiFlatViewer&);
    uiFlatViewer&	viewer()		{ return vwr_; }
protected:
    // A reference, so the viewer has to outlive its control.
    uiFlatViewer&	vwr_;
};

// Zoom and pan buttons.
class mExpUi uiFlatViewStdControl : public uiFlatViewControl
{
public:
    class Setup
    {
    public:
			Setup()		{}
	bool		withzoom_ = true;
	bool		withedit_ = false;
    };
			uiFlatViewStdControl(uiFlatViewer&,const Setup&);
    int			zoomLevel() const	{ return zoom_; }
protected:
    int			zoom_ = 0;
    void		zoomInCB(CallBacker*);
    void		zoomOutCB(CallBacker*);
};


class mExpUi uiFlatViewMainWin : public uiMainWin
{
public:
    class Setup
    {
    public:
			Setup( const uiString& capt ) : wintitle_(capt)	{}
	Setup&		nrviewers( int n )	{ nrviewers_ = n; return *this; }
	Setup&		deleteonclose( bool y )	{ delonclose_ = y; return *this; }
	uiString	wintitle_;
	int		nrviewers_ = 1;
	bool		delonclose_ = false;
    };
			uiFlatViewMainWin(uiParent*,const Setup&);
    uiFlatViewer*	viewer( int idx=0 )
			{ return vwrs_.validIdx(idx) ? vwrs_[idx] : nullptr; }
    int			nrViewers() const	{ return vwrs_.size(); }
    void		addControl(uiFlatViewControl*);
    uiFlatViewControl*	control()		{ return ctrl_; }
protected:
    ObjectSet<uiFlatViewer> vwrs_;
    uiFlatViewControl*	ctrl_ = nullptr;
};
