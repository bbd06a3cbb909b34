#pragma once
// Horizon gridders: scattered horizon samples in inline/crossline number
// space ("grid space": x inline, y crossline) are binned onto a regular grid
// and the remaining nodes are filled by one of four methods.

#include "surfacemeshmod.h"
#include "arraynd.h"
#include "coord.h"
#include "iopar.h"
#include "multiid.h"
#include "polygon.h"
#include "posinfo.h"
#include "ranges.h"
#include "trckeysampling.h"
#include "typeset.h"
#include "uistring.h"

class TaskRunner;
namespace EM { class Horizon3D; }

/*!
  Calling order: create, usePar, prepareForGridding, executeGridding,
  getTrcKeySampling, fillHorizon (or takeGrid), destruction. Every failing
  step logs "Class::method - what failed" and keeps it in errMsg().
  The operations that run tasks take the runner the caller wants them on
  (a window's runner, a text runner, null for a plain run).
*/
class mExpSurfaceMesh orvGridder2D
{ mODTextTranslationClass(orvGridder2D)
public:
    enum ScopeType	{ Range=0, BoundingBox, ConvexHull, Horizon };
    static const char*	MethodNames[];
    static const char*	ScopeTypeNames[];

    virtual		~orvGridder2D();

    virtual void	setPoint(const Geom::Point2D<double>&,float);
    virtual bool	prepareForGridding(TaskRunner*);
    virtual bool	executeGridding(TaskRunner*)	= 0;
    virtual bool	usePar(const IOPar&);

    static orvGridder2D* create(const char* methodname);
    static bool		canHandleFaultPolygons(const char* methodname);

    TrcKeySampling	getTrcKeySampling() const	{ return hs_; }
    //! Hands the grid to the horizon's geometry; the horizon owns it after
    bool		fillHorizon(EM::Horizon3D&);
    //! The grid (lines by traces, undefined is 1e30), owned by the gridder
    const Array2D<float>* getGrid() const		{ return grid_; }
    //! The grid, now owned by the caller
    Array2D<float>*	takeGrid()
			{ Array2D<float>* g = grid_; grid_ = nullptr;
			  return g; }
    //! Keep a double-precision copy of every computed node (reference
    //! checks); call before executeGridding
    void		keepDoubleGrid(bool yn)		{ keepdbl_ = yn; }
    const Array2D<double>* getDoubleGrid() const	{ return dblgrid_; }

    const uiString&	errMsg() const		{ return errmsg_; }

    // Grid-space geometry shared by the methods
    bool		isInside(const Geom::Point2D<double>&) const;
    bool		insideFaultPolygon(const Geom::Point2D<double>&) const;
    //! False when every node is inside and outside every fault polygon
    bool		masksNodes() const;
    bool		crossesFault(const Geom::Point2D<double>&,
				     const Geom::Point2D<double>&) const;

    //! Polygons set directly (grid space); stored fault polygon ids
    //! replace the list when loaded
    void		setCropPolygon(const ODPolygon<double>&);
    void		addFaultPolygon(ODPolygon<double>*);	// owned

    //! Search radius in survey XY units as a squared grid-space radius;
    //! negative when there is no radius or it does not convert to a
    //! finite one
    double		gridRadius2() const;

    // Read-only access for the method tasks and for checks
    const TypeSet<Coord>& points() const	{ return points_; }
    const TypeSet<float>& values() const	{ return values_; }
    TypeSet<float>&	values()		{ return values_; }
    const TypeSet<od_int64>& nodesToFill() const { return nodestofill_; }
    float		searchRadius() const	{ return radius_; }
    int			maxPoints() const	{ return maxnrpoints_; }
    int			scopeType() const	{ return scopetype_; }
    const ODPolygon<double>& hullPolygon() const { return hullpoly_; }
    const ObjectSet<ODPolygon<double> >& faultPolygons() const
					{ return faultpolygons_; }

    // Key names of the run parameters
    static const char*	sKeyInput()		{ return "Input"; }
    static const char*	sKeyGridDef()		{ return "GridDef"; }
    static const char*	sKeyVersion()		{ return "Version"; }
    static const char*	sCurrentVersion()	{ return "7.0.0"; }
    static const char*	sKeyMethod()		{ return "Method"; }
    static const char*	sKey2DHorizonID()	{ return "2DHorizonID"; }
    static const char*	sKey2DLineIDNr()	{ return "2DLineIDNr"; }
    static const char*	sKey2DLineID()		{ return "2DLineID"; }
    static const char*	sKey3DHorizonID()	{ return "3DHorizonID"; }
    static const char*	sKeyContourPolyNr()	{ return "ContourPolyNr"; }
    static const char*	sKeyContourPolyID()	{ return "ContourPolyID"; }
    static const char*	sKeyScopeType()		{ return "ScopeType"; }
    static const char*	sKeyScopeHorID()	{ return "ScopeHorID"; }
    static const char*	sKeyClipPolyID()	{ return "ClipPolyID"; }
    static const char*	sKeyFaultPolyNr()	{ return "FaultPolyNr"; }
    static const char*	sKeyFaultPolyID()	{ return "FaultPolyID"; }
    static const char*	sKeySearchRadius()	{ return "SearchRadius"; }
    static const char*	sKeyMaxPoints()		{ return "MaxPoints"; }

    //! Largest grid the gridders allocate (nodes)
    // The list of nodes to fill counts in int
    static od_int64	maxNrNodes()	{ return (od_int64(1) << 31) - 1; }

    // Shared steps
    bool		loadData();
    bool		allocateAndMask(TaskRunner*);
    bool		setGridArea();
    //! Bins the samples onto the grid; false when cancelled
    bool		localInterpolate(TaskRunner*,bool keepnodes);

    // Used by the tasks, under their locks
    Array2DImpl<float>*	grid()			{ return grid_; }
    Array2DImpl<float>*	weights()		{ return weights_; }
    Array2DImpl<double>* doubleGrid()		{ return dblgrid_; }
    void		setNodeValue(od_int64 gidx,double);
    void		addNodeToFill( od_int64 gidx )
			{ nodestofill_ += gidx; }
    TypeSet<od_int64>&	nodesToFillForEdit()	{ return nodestofill_; }
    //! Grid-space position of a node
    Coord		nodePos( od_int64 gidx ) const
			{ const BinID b = hs_.atIndex( gidx );
			  return Coord( b.inl(), b.crl() ); }

protected:
			orvGridder2D();

    bool		fail(const char*);
    //! Logs and fails when binning left no sample
    bool		checkSamples(const char* where);
    bool		loadHorizon3D();
    bool		loadHorizon2D();
    bool		loadContours();
    bool		loadCropPolygon();
    bool		loadFaultPolygons();
    bool		setAreaFromHorizon();

    MultiID		hor2did_;
    TypeSet<Pos::GeomID> geomids_;
    MultiID		hor3did_;
    TrcKeySampling	hs3d_;
    MultiID		croppolyid_;
    ODPolygon<double>	croppoly_;
    TypeSet<MultiID>	contourids_;
    TypeSet<MultiID>	faultids_;
    ObjectSet<ODPolygon<double> > faultpolygons_;
    int			scopetype_ = Range;
    MultiID		scopehorid_;
    ODPolygon<double>	hullpoly_;
    float		radius_;
    int			maxnrpoints_;
    TypeSet<float>	values_;
    TypeSet<Coord>	points_;
    Interval<double>	xrg_;
    Interval<double>	yrg_;
    Array2DImpl<float>*	grid_ = nullptr;
    Array2DImpl<float>*	weights_ = nullptr;
    TypeSet<od_int64>	nodestofill_;
    TrcKeySampling	hs_;

    bool		keepdbl_ = false;
    Array2DImpl<double>* dblgrid_ = nullptr;
    uiString		errmsg_;
};


//! Local thin-plate spline: a multilevel B-spline trend refined per node by
//! a regularised thin-plate-spline fit of nearby residuals, chosen by sectors
class mExpSurfaceMesh orvLTPSGridder2D : public orvGridder2D
{ mODTextTranslationClass(orvLTPSGridder2D)
public:
			orvLTPSGridder2D()	{}
    bool		executeGridding(TaskRunner*) override;

    static int		nrSectors()		{ return 8; }
    //! Largest "MaxPoints" per sector: bounds the per-node system
    static int		maxPointsPerSector()	{ return 64; }
    //! Kernel of the refinement: (ln r - 1) r + 1 for r <= 1, else 0
    static double	kernel(double rho);

protected:
    bool		fitTrend();
};


//! Multilevel B-spline approximation of the binned samples
class mExpSurfaceMesh orvMBAGridder2D : public orvGridder2D
{ mODTextTranslationClass(orvMBAGridder2D)
public:
			orvMBAGridder2D()	{}
    bool		prepareForGridding(TaskRunner*) override;
    bool		executeGridding(TaskRunner*) override;
protected:
    int			maxlevels_ = 10;
};


//! Inverse-distance weighting: all samples, the k nearest, or those within
//! the search radius (optionally capped)
class mExpSurfaceMesh orvIDWGridder2D : public orvGridder2D
{ mODTextTranslationClass(orvIDWGridder2D)
public:
    enum Variant	{ Global, KNN, Local };
			orvIDWGridder2D()	{}
    bool		executeGridding(TaskRunner*) override;
    Variant		variant() const;

    /*! How the local variant finds the samples within the radius: the
      k-d tree, the stencil of node offsets, the stencil's walk turned
      around (sample by sample), or the cheapest (the default: the walk
      sample by sample, or node by node the cheaper of the other two).
      The results are the same; checks and benchmarks choose. */
    enum NodeSearch	{ AutoSearch, TreeSearch, StencilSearch, SampleWalk };
    void		setNodeSearch( NodeSearch s )	{ search_ = s; }
    /*! How the global variant sums over all samples: one node at a time,
      by convolution (the nodes where that is not precise enough one at a
      time), or the cheaper of the two (the default). Without faults the
      results agree to about 1e-13 relative. */
    enum GlobalSum	{ AutoSum, DirectSum, Convolution };
    void		setGlobalSum( GlobalSum s )	{ global_ = s; }

protected:
    NodeSearch		search_ = AutoSearch;
    GlobalSum		global_ = AutoSum;
};


//! Binned samples only; every other node in scope is undefined
class mExpSurfaceMesh orvNRNGridder2D : public orvGridder2D
{ mODTextTranslationClass(orvNRNGridder2D)
public:
			orvNRNGridder2D()	{}
    bool		executeGridding(TaskRunner*) override;
};
