#pragma once
// The flat viewer: a 2D data pack as variable density (destination 1) or
// wiggles (destination 0), with the annotation of both axes.

#include "uimainwin.h"
#include "coord.h"
#include "datapack.h"
#include "typeset.h"
#include "uigroup.h"
#include "zdomain.h"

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
    // Shown values are the positions times this (1000: seconds in ms).
    double		factor_ = 1;
};

// Annotation values on round steps: 1, 2 or 5 times a power of ten, the
// smallest such step that gives at most maxnr values between start and stop
// (either order); with intonly a whole step of at least 1.
mExpUi double roundAnnotStep(double start,double stop,int maxnr,
			     bool intonly=false);
mExpUi TypeSet<double> roundAnnotValues(double start,double stop,int maxnr,
					bool intonly=false);
// The title of a Z axis with its unit: "Time (ms)", "Depth (m)", "Depth (ft)".
mExpUi BufferString zAxisName(const ZDomain::Def&);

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
    // A vertical display also titles x2 as the survey's Z with its unit.
    void		setGeoDefaults(bool isvert);
};

// Where a viewer of a given size draws, in pixels of its canvas.
class mExpUi Layout
{
public:
    struct Box
    {
	int		x_ = 0, y_ = 0, w_ = 0, h_ = 0;
	bool		isEmpty() const		{ return w_ < 1 || h_ < 1; }
	int		right() const		{ return x_ + w_; }
	int		bottom() const		{ return y_ + h_; }
    };
    struct Tick
    {
	double		value_;		// as shown (times the axis factor)
	double		pos_;		// x for x1, y for x2
    };

    Box			data_;
    // Beside a variable-density display only.
    Box			colbar_;
    Interval<float>	colrange_ = Interval<float>( 0.f, 1.f );
    std::vector<Tick>	x1ticks_, x2ticks_;
    // Pixels between two traces along x1, and between two samples along x2.
    double		tracedist_ = 0, sampledist_ = 0;
};

// A trace as wiggle: its base line and the excursion of each sample.
struct WiggleLine
{
    double		basex_ = 0;
    TypeSet<Geom::Point2D<double> > pts_;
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

    // The geometry of the drawing at a canvas size, and the wiggles of the
    // wiggle pack; what the view paints.
    FlatView::Layout	layout(const uiSize&) const;
    std::vector<FlatView::WiggleLine> wiggles(const FlatView::Layout&) const;
    // The canvas's current size (the initial size before it is shown).
    uiSize		canvasSize() const;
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
