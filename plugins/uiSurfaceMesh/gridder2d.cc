/*
 * Turns scattered samples into a regular grid of means plus a list of nodes still to fill, which
 * the concrete gridders work from. Preparation loads the input, settles the grid area, allocates
 * the grid and runs GridMask, which writes undefined into masked nodes and lists the rest in
 * nodestofill_. Binning has to come after that, because LocalInterpolator recognises masked nodes
 * by their undefined value and adds its sums onto a grid of zeros. It then swaps the raw samples
 * for one mean per reached node. Both tasks hold a reference to the gridder and work on its
 * arrays, so the gridder must outlive them.
 */
#include "gridder2d.h"

#include "errmsg.h"
#include "paralleltask.h"
#include "ptrman.h"
#include "survinfo.h"
#include "task.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>
#ifdef __linux__
# include <sys/mman.h>
#endif

// create() picks the class by position in this list, so the order here and the indices there must
// change together. The closing nullptr ends the loop in canHandleFaultPolygons().
const char* orvGridder2D::MethodNames[] =
{ "Local Thin-plate Spline", "Multilevel B-Splines",
  "Inverse Distance Weighted", "Nearest Neighbour", nullptr };

// Same order as the ScopeType enum, so that a scope value can serve as index.
const char* orvGridder2D::ScopeTypeNames[] =
{ "Range", "Bounding Box", "Convex Hull", "Horizon", nullptr };


// --- Tasks -------------------------------------------------------------------

// Buffers of megabytes written once from end to end: in large pages where
// the system has them, so that they do not fault in page by page
static void adviseLargePages( void* p, size_t nrbytes )
{
#ifdef MADV_HUGEPAGE
    // The start is rounded up and the stop down to 2 MiB, so that no memory outside the buffer is
    // touched by the advice. A buffer of 6 MiB starting at address 3 MiB gives 4 to 8 MiB; one
    // that holds no whole large page gives stop <= start and is left alone. The result of madvise
    // is ignored because the call is just a hint.
    const size_t cPage = size_t(2) << 20;
    const uintptr_t start = (uintptr_t(p) + cPage - 1) / cPage * cPage;
    const uintptr_t stop = (uintptr_t(p) + nrbytes) / cPage * cPage;
    if ( stop > start )
	madvise( (void*)start, stop-start, MADV_HUGEPAGE );
#endif
}

namespace
{

// Marks each node in scope and outside every closed fault polygon; the list
// of nodes to fill is compacted in ascending order once all threads are
// done, so that it does not depend on the thread timing.
class GridMask : public ParallelTask
{ mODTextTranslationClass(GridMasker)
public:
GridMask( orvGridder2D& gdr )
    : gdr_(gdr), totalnr_(gdr.getTrcKeySampling().totalNr())
    , masks_(gdr.masksNodes())
{ enableNrDoneCounting( true ); }

uiString uiMessage() const override	{ return tr("Mask grid"); }
uiString uiNrDoneText() const override	{ return sPosFinished(); }
od_int64 nrIterations() const override	{ return totalnr_; }

protected:

bool doPrepare( int ) override
{
    // Without a mask no flags are needed: doWork() then merely counts progress and doFinish()
    // lists all nodes.
    if ( !masks_ )
	return true;
    // The exception is turned into a flag here; allocateAndMask() reads it through outOfMemory()
    // and throws bad_alloc again on the calling thread.
    try { fill_.assign( size_t(totalnr_), 0 ); }
    catch ( const std::bad_alloc& ) { nomem_ = true; return false; }
    return true;
}

bool doWork( od_int64 start, od_int64 stop, int ) override
{
    float* grid = gdr_.grid()->getData();
    // Asked and counted per block: the flags all threads read and the
    // counter they write share a cache line
    for ( od_int64 bstart=start; bstart<=stop; bstart+=cBlockSize )
    {
	if ( !shouldContinue() )
	    return false;
	// Both ends are inclusive. A range of 0 to 9999 is done as 0-4095, 4096-8191 and 8192-9999,
	// and the last block counts 1808 nodes.
	const od_int64 bstop = std::min( stop, bstart+cBlockSize-1 );
	for ( od_int64 idx=bstart; masks_ && idx<=bstop; idx++ )
	{
	    const Coord pos = gdr_.nodePos( idx );
	    if ( gdr_.isInside(pos) && !gdr_.insideFaultPolygon(pos) )
		fill_[idx] = 1;
	    else
		grid[idx] = mUdf(float);	// this node belongs to this range
	}
	addToNrDone( bstop-bstart+1 );
    }
    return true;
}

bool doFinish( bool success ) override
{
    if ( !success )
	return false;
    // One allocation for the whole list, written once
    const od_int64 nr = masks_ ? std::count( fill_.begin(), fill_.end(), 1 )
			       : totalnr_;
    // This edits the gridder's own list in place. An index is pushed in the loop below for exactly
    // the nodes counted above, so the reserved space suffices and the buffer does not move.
    std::vector<od_int64>& tofill = gdr_.nodesToFillForEdit().vec();
    tofill.clear();
    try { tofill.reserve( size_t(nr) ); }
    catch ( const std::bad_alloc& ) { nomem_ = true; return false; }
    // Has to come between reserve() and the first push_back(), while the new pages have not been
    // written yet.
    adviseLargePages( tofill.data(), tofill.capacity()*sizeof(od_int64) );
    for ( od_int64 idx=0; idx<totalnr_; idx++ )
	if ( !masks_ || fill_[idx] )
	    tofill.push_back( idx );
    return true;
}

    static const od_int64 cBlockSize = 4096;

public:
    bool		outOfMemory() const	{ return nomem_; }
protected:
    orvGridder2D&	gdr_;
    od_int64		totalnr_;
    // Fixed at construction, so the scope, crop polygon and fault polygons must be final before
    // the task is made.
    const bool		masks_;
    // One char per node: threads write neighbouring elements without a data race, which the packed
    // bits of vector<bool> would not allow.
    std::vector<char>	fill_;		// when masks_
    bool		nomem_ = false;
};


// Spreads each sample onto its node, or onto the four corners of its cell
// with weight tanh(d2)/d2. The threads find the corners each sample
// reaches (the fault tests), their grid indices and weights; the sums are
// then made on one thread in sample order, so that the grid has the same
// bits whatever the number of threads and their timing.
class LocalInterpolator : public ParallelTask
{ mODTextTranslationClass(LocalInterpolator)
public:
LocalInterpolator( orvGridder2D& gdr )
    : gdr_(gdr), hs_(gdr.getTrcKeySampling())
    , grid_(*gdr.grid()), weights_(*gdr.weights())
{ enableNrDoneCounting( true ); }

uiString uiMessage() const override { return tr("Interpolate nearest"); }
uiString uiNrDoneText() const override	{ return sPosFinished(); }
od_int64 nrIterations() const override	{ return gdr_.points().size(); }

protected:

// Bits of reach_: corner i of the cell, or the node the sample is on
static const unsigned char sOnNode = 0x10;

// Takes no lock, as it is called from doFinish() alone. Weights are positive, so a weight sum of
// zero means the node is reached for the first time and counts once in nrreached_.
void add( size_t gidx, float val, float wt )
{
    float* grid = grid_.getData();
    float* wts = weights_.getData();
    if ( wts[gidx] == 0.f )
	nrreached_++;
    grid[gidx] = grid[gidx] + wt*val;
    wts[gidx] = wts[gidx] + wt;
}

// The cast to int holds because prepareForGridding() refuses grids of more than 2^31-1 nodes.
void setNode( od_int64 idx, int ic, const BinID& node )
{ nodes_[4*size_t(idx)+ic] = int( hs_.globalIdx(node) ); }

bool isUsable( const BinID& node ) const
{
    // Masked nodes never change while binning
    return hs_.includes( node ) &&
	!mIsUdf( grid_.get(hs_.lineIdx(node.inl()),hs_.trcIdx(node.crl())) );
}

// The node the sample is on (the first corner), or the corners of its cell
bool cellOf( const Coord& p, BinID corners[4] ) const
{
    // With steps of 1, sample (99.7,200.4) has nearest node (100,200). It lies below that inline
    // and above that crossline, so the cell starts at (99,200) and the corners are (99,200),
    // (100,200), (99,201) and (100,201). Corners may fall outside the grid; isUsable() drops
    // those.
    const BinID n = hs_.getNearest( BinID(mNINT32(p.x),mNINT32(p.y)) );
    if ( std::fabs(p.x-n.inl()) < 1e-10 && std::fabs(p.y-n.crl()) < 1e-10 )
	{ corners[0] = n; return true; }

    // Within the on-node tolerance of a grid line counts as on it, so
    // that rounding noise of a line's positions does not pick the cell
    const int inlstep = hs_.step_.inl();
    const int crlstep = hs_.step_.crl();
    const int inl0 = p.x < n.inl()-1e-10 ? n.inl() - inlstep : n.inl();
    const int crl0 = p.y < n.crl()-1e-10 ? n.crl() - crlstep : n.crl();
    corners[0] = BinID( inl0, crl0 );
    corners[1] = BinID( inl0+inlstep, crl0 );
    corners[2] = BinID( inl0, crl0+crlstep );
    corners[3] = BinID( inl0+inlstep, crl0+crlstep );
    return false;
}

bool doPrepare( int ) override
{
    try
    {
	// Zero means the sample reaches no node, which is how doFinish() skips samples outside the
	// grid, on masked nodes or cut off by faults.
	reach_.assign( size_t(nrIterations()), 0 );
	// Written for the corners reached, read only for those
	wts_.reset( new float[ 4*size_t(nrIterations()) ] );
	// Four slots per sample, addressed as 4*idx+corner. A sample on a node uses slot 0 alone.
	nodes_.reset( new int[ 4*size_t(nrIterations()) ] );
    }
    catch ( const std::bad_alloc& ) { nomem_ = true; return false; }
    return true;
}

bool doWork( od_int64 start, od_int64 stop, int ) override
{
    const TypeSet<Coord>& pts = gdr_.points();
    for ( od_int64 idx=start; idx<=stop; idx++ )
    {
	// Asking for a stop once in 64 samples keeps the shared state out of the inner loop while a
	// cancel still comes through quickly.
	if ( idx % 64 == 0 && !shouldContinue() )
	    return false;
	quickAddToNrDone( idx );
	const Coord& p = pts[int(idx)];
	BinID corners[4];
	unsigned char reach = 0;
	// A sample on a node needs no fault test, having no distance to cover. If that node is masked
	// or outside the grid the sample is dropped, not spread to the neighbours.
	if ( cellOf(p,corners) )
	{
	    if ( isUsable(corners[0]) )
		{ reach = sOnNode; setNode( idx, 0, corners[0] ); }
	}
	else
	{
	    for ( int ic=0; ic<4; ic++ )
	    {
		const BinID& c = corners[ic];
		// The cheap grid test goes first, and it also keeps the fault test away from corners that
		// could not be used anyway.
		if ( !isUsable(c) ||
		     gdr_.crossesFault(p,Coord(c.inl(),c.crl())) )
		    continue;
		// Bit ic stands for corner ic, so a reach of 5 means corners 0 and 2. These take bits 1 to
		// 8, which leaves 0x10 free for sOnNode.
		reach |= (unsigned char)( 1 << ic );
		setNode( idx, ic, c );
		const double d2 = p.sqHorDistTo( Coord(c.inl(),c.crl()) );
		// The weight tends to 1 as the distance goes to zero, in line with the weight 1 of a
		// sample on its node. For (99.7,200.4) and corner (100,200), d2 is 0.09+0.16 = 0.25 and
		// the weight about 0.98; for (99,200), d2 is 0.65 and the weight about 0.88. At the
		// nearest node d2 cannot be zero, since cellOf() has already taken out samples lying on
		// it.
		wts_[4*size_t(idx)+ic] = float( std::tanh(d2)/d2 );
	    }
	}
	reach_[size_t(idx)] = reach;
    }
    return true;
}

bool doFinish( bool success ) override
{
    if ( !success )
	return false;
    // The grid is written from here on; doWork() only read it, so the mask test there never saw a
    // partial sum.
    const TypeSet<float>& vals = gdr_.values();
    for ( size_t idx=0; idx<reach_.size(); idx++ )
    {
	const unsigned char reach = reach_[idx];
	if ( !reach )
	    continue;
	const float v = vals[int(idx)];
	const int* nodes = nodes_.get() + 4*idx;
	if ( reach & sOnNode )
	    { add( size_t(nodes[0]), v, 1.f ); continue; }
	for ( int ic=0; ic<4; ic++ )
	    if ( reach & (1 << ic) )
		add( size_t(nodes[ic]), v, wts_[4*idx+ic] );
    }
    return true;
}

    orvGridder2D&	gdr_;
    const TrcKeySampling hs_;
    Array2DImpl<float>& grid_;
    Array2DImpl<float>& weights_;
    std::vector<unsigned char> reach_;
    // Per sample, of each corner reached: its weight and grid index
    std::unique_ptr<float[]> wts_;
    std::unique_ptr<int[]> nodes_;
    bool		nomem_ = false;
    od_int64		nrreached_ = 0;

public:
    bool		outOfMemory() const	{ return nomem_; }
    //! Nodes that received a weight
    od_int64		nrReached() const	{ return nrreached_; }
};

} // namespace


// --- orvGridder2D --------------------------------------------------------

orvGridder2D::orvGridder2D()
    : radius_(mUdf(float))
    , maxnrpoints_(mUdf(int))
{}


// The three arrays may be null here: after takeGrid() or fillHorizon() grid_ belongs to someone
// else and is null, so that delete does nothing.
orvGridder2D::~orvGridder2D()
{
    for ( int idx=0; idx<faultpolygons_.size(); idx++ )
	delete faultpolygons_[idx];
    delete grid_;
    delete weights_;
    delete dblgrid_;
}


// Returns false in all cases, so that a failing step can log, store the message and leave in one
// return statement.
bool orvGridder2D::fail( const char* msg )
{
    ErrMsg( msg );
    errmsg_ = uiString( msg );
    return false;
}


// The caller owns the returned gridder. An unknown name is logged and gives null.
orvGridder2D* orvGridder2D::create( const char* nm )
{
    const BufferString name( nm );
    if ( name == MethodNames[0] ) return new orvLTPSGridder2D;
    if ( name == MethodNames[2] ) return new orvIDWGridder2D;
    if ( name == MethodNames[1] ) return new orvMBAGridder2D;
    if ( name == MethodNames[3] ) return new orvNRNGridder2D;
    ErrMsg( "orvGridder2D::create - unrecognised method name" );
    return nullptr;
}


bool orvGridder2D::canHandleFaultPolygons( const char* nm )
{
    const BufferString name( nm );
    for ( int idx=0; MethodNames[idx]; idx++ )
	if ( name == MethodNames[idx] )
	    return true;
    ErrMsg( "orvGridder2D::canHandleFaultPolygons - unrecognised method name" );
    return false;
}


// Positions may be fractional and may lie outside the grid. The value is stored at the same index
// as its position, so points_ and values_ must stay equally long.
void orvGridder2D::setPoint( const Geom::Point2D<double>& pos, float val )
{
    // Stored NaN or infinity is no sample
    if ( !std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(val)
      || mIsUdf(val) )
	return;
    points_ += Coord( pos );
    values_ += val;
    // The first sample sets both ends of both ranges, and later ones widen them. Testing xrg_ is
    // enough because the two ranges are set together.
    if ( xrg_.isUdf() )
    {
	xrg_.start = xrg_.stop = pos.x;
	yrg_.start = yrg_.stop = pos.y;
    }
    else
    {
	xrg_.include( pos.x, false );
	yrg_.include( pos.y, false );
    }
}


void orvGridder2D::setCropPolygon( const ODPolygon<double>& poly )
{
    croppoly_ = poly;
    croppoly_.setClosed( true );
}


// Takes ownership: the polygon is deleted by the destructor or when loadFaultPolygons() replaces
// the list, so it must come from new and appear once.
void orvGridder2D::addFaultPolygon( ODPolygon<double>* poly )
{
    if ( poly )
	faultpolygons_ += poly;
}


bool orvGridder2D::usePar( const IOPar& par )
{
    // The lists are appended to below, so without this a second call would load the earlier
    // objects again.
    hor2did_.setUdf();
    hor3did_.setUdf();
    scopehorid_.setUdf();
    croppolyid_.setUdf();
    geomids_.erase();
    contourids_.erase();
    faultids_.erase();
    radius_ = mUdf(float);
    maxnrpoints_ = mUdf(int);

    PtrMan<IOPar> inpar = par.subselect( sKeyInput() );
    PtrMan<IOPar> gridpar = par.subselect( sKeyGridDef() );
    if ( !inpar || inpar->isEmpty() )
	return fail( "orvGridder2D::usePar - no \"Input\" block" );
    if ( !gridpar || gridpar->isEmpty() )
	return fail( "orvGridder2D::usePar - no \"GridDef\" block" );

    if ( inpar->get(sKey2DHorizonID(),hor2did_) )
    {
	int nrlines = 0;
	inpar->get( sKey2DLineIDNr(), nrlines );
	// A count cannot exceed the keys present: no endless look-ups
	nrlines = std::min( nrlines, inpar->size() );
	for ( int idx=0; idx<nrlines; idx++ )
	{
	    int geomid;
	    // A missing line key merely skips that line, whereas a missing contour or fault key below
	    // fails the whole call.
	    if ( inpar->get(IOPar::compKey(sKey2DLineID(),idx),geomid) )
		geomids_ += Pos::GeomID( geomid );
	}
    }

    if ( inpar->get(sKey3DHorizonID(),hor3did_) )
	hs3d_.usePar( *inpar );

    int nrcontours = 0;
    inpar->get( sKeyContourPolyNr(), nrcontours );
    for ( int idx=0; idx<nrcontours; idx++ )
    {
	MultiID mid;
	if ( !inpar->get(IOPar::compKey(sKeyContourPolyID(),idx),mid) )
	    return fail( "orvGridder2D::usePar - missing contour polyline key" );
	contourids_ += mid;
    }

    int scope = Range;
    if ( gridpar->get(sKeyScopeType(),scope) )
	scopetype_ = scope;
    gridpar->get( sKeyScopeHorID(), scopehorid_ );
    gridpar->get( sKeyClipPolyID(), croppolyid_ );

    int nrfaults = 0;
    gridpar->get( sKeyFaultPolyNr(), nrfaults );
    for ( int idx=0; idx<nrfaults; idx++ )
    {
	MultiID mid;
	if ( !gridpar->get(IOPar::compKey(sKeyFaultPolyID(),idx),mid) )
	    return fail( "orvGridder2D::usePar - missing fault polygon key" );
	faultids_ += mid;
    }

    gridpar->get( sKeySearchRadius(), radius_ );
    gridpar->get( sKeyMaxPoints(), maxnrpoints_ );
    hs_.usePar( *gridpar );
    return true;
}


// points_ is not emptied, so samples given earlier through setPoint() are kept and count as input.
// The hull vertices do start afresh, and come from the loaders, not from setPoint().
bool orvGridder2D::loadData()
{
    hullpoly_.setEmpty();
    if ( !loadHorizon3D() || !loadHorizon2D() || !loadContours() ||
	 !loadCropPolygon() || !loadFaultPolygons() )
	return false;

    if ( points_.isEmpty() )
	return fail( "orvGridder2D::loadData - no input samples" );
    return true;
}


static bool isValidSampling( const TrcKeySampling& hs )
{
    return !hs.start_.isUdf() && !hs.stop_.isUdf() &&
	   hs.start_.inl() <= hs.stop_.inl() &&
	   hs.start_.crl() <= hs.stop_.crl();
}


bool orvGridder2D::setGridArea()
{
    // Has to precede the area computation, where the steps are divisors.
    if ( hs_.step_.inl() < 1 || hs_.step_.crl() < 1 ||
	 mIsUdf(hs_.step_.inl()) || mIsUdf(hs_.step_.crl()) )
	return fail( "orvGridder2D::setGridArea - grid steps must be at least 1" );

    if ( scopetype_ == BoundingBox || scopetype_ == ConvexHull )
    {
	if ( xrg_.isUdf() || yrg_.isUdf() )
	    return fail( "orvGridder2D::setGridArea - no input samples" );

	BinID step = hs_.step_;
	SI().snapStep( step, BinID(-1,-1) );
	BinID first( int(std::floor(xrg_.start)), int(std::floor(yrg_.start)) );
	BinID last( int(std::floor(xrg_.stop)), int(std::floor(yrg_.stop)) );
	SI().snap( first, BinID(-1,-1) );
	SI().snap( last, BinID(1,1) );
	// Moves the last node up to a whole number of steps from the first. From 100 to 107 with step
	// 5, nrsteps is (7+4)/5 = 2 and the stop becomes 110; a stop of 110 stays as it is.
	auto raise = []( int start, int stop, int st )
	{
	    const int nrsteps = (stop - start + st - 1) / st;
	    return start + nrsteps*st;
	};
	last.inl() = raise( first.inl(), last.inl(), step.inl() );
	last.crl() = raise( first.crl(), last.crl(), step.crl() );
	hs_ = TrcKeySampling( first, last, step );

	if ( scopetype_ == ConvexHull )
	{
	    hullpoly_.convexHull();
	    // A single sample, or samples all on one line, span no area.
	    if ( hullpoly_.size() < 3 )
		return fail( "orvGridder2D::setGridArea - the convex hull of "
			     "the input has no area" );
	}
	else
	    hullpoly_.setEmpty();
    }
    else if ( scopetype_ == Horizon && !scopehorid_.isUdf() )
    {
	if ( !setAreaFromHorizon() )
	    return false;
    }

    if ( !isValidSampling(hs_) )
	return fail( "orvGridder2D::setGridArea - "
		     "the grid area is undefined or reversed" );
    return true;
}


bool orvGridder2D::prepareForGridding( TaskRunner* taskr )
{
    if ( !loadData() || !setGridArea() )
	return false;

    // The size is checked before anything is allocated, since the node list and the binning
    // indices rely on the limit.
    const od_int64 nrnodes = hs_.totalNr();
    if ( nrnodes < 1 || nrnodes > maxNrNodes() )
	return fail( BufferString("orvGridder2D::prepareForGridding - "
		"grid size out of range: ").add( nrnodes ).add( " nodes (at "
		"most " ).add( maxNrNodes() ).add( ")" ).buf() );
    try
    {
	// Both the allocations made here directly and those inside GridMask end up in the handler
	// below, which reports the grid size.
	return allocateAndMask( taskr );
    }
    catch ( const std::bad_alloc& )
    {
	nodestofill_.erase();
	return fail( BufferString("orvGridder2D::prepareForGridding - not "
		"enough memory for a grid of ").add( nrnodes )
		.add( " nodes" ).buf() );
    }
}


bool orvGridder2D::allocateAndMask( TaskRunner* taskr )
{
    // The grid is reused when the gridder still owns one; after a hand-over grid_ is null and a
    // new one is made.
    if ( grid_ )
	grid_->setSize( hs_.nrLines(), hs_.nrTrcs() );
    else
	grid_ = new Array2DImpl<float>( hs_.nrLines(), hs_.nrTrcs() );
    if ( !grid_->isOK() )
	return fail( "orvGridder2D::prepareForGridding - "
		     "allocation of array for grid failed" );

    // A new size is all zero
    nodestofill_.erase();
    delete dblgrid_; dblgrid_ = nullptr;
    if ( keepdbl_ )
    {
	dblgrid_ = new Array2DImpl<double>( hs_.nrLines(), hs_.nrTrcs() );
	// The double copy is optional: when it cannot be allocated, gridding goes on without it and
	// getDoubleGrid() returns null.
	if ( !dblgrid_->isOK() )
	    { delete dblgrid_; dblgrid_ = nullptr; }
	else
	    dblgrid_->setAll( mUdf(double) );
    }

    GridMask masker( *this );
    masker.setName( "Mask grid" );
    // The grid must exist by now, because the task writes undefined values straight into it.
    if ( !TaskRunner::execute(taskr,masker) )
    {
	if ( masker.outOfMemory() )
	    throw std::bad_alloc();
	return fail( "orvGridder2D::prepareForGridding - masking the grid "
		     "was stopped" );
    }
    if ( nodestofill_.isEmpty() )
	return fail( "orvGridder2D::prepareForGridding - "
		     "no grid node in scope" );
    return true;
}


// The border counts as inside for both crop polygon and hull, within 1e-10. A crop id that is set
// counts as a crop even when its polygon is empty, so the polygon is still asked. Other scopes
// need no test, as the grid area itself is the limit.
bool orvGridder2D::isInside( const Geom::Point2D<double>& pos ) const
{
    const bool hascrop = !croppoly_.isEmpty() || !croppolyid_.isUdf();
    if ( hascrop && !croppoly_.isInside(pos,true,1e-10) )
	return false;
    if ( scopetype_ == ConvexHull )
	return hullpoly_.isInside( pos, true, 1e-10 );
    return true;
}


// Must mirror the conditions in isInside() and insideFaultPolygon(). If a new kind of mask is
// added there but not here, GridMask skips its tests and lists all nodes.
bool orvGridder2D::masksNodes() const
{
    if ( !croppoly_.isEmpty() || !croppolyid_.isUdf() ||
	 scopetype_ == ConvexHull )
	return true;
    for ( const ODPolygon<double>* poly : faultpolygons_ )
	if ( poly->isClosed() )
	    return true;
    return false;
}


bool orvGridder2D::insideFaultPolygon( const Geom::Point2D<double>& pos ) const
{
    for ( int idx=0; idx<faultpolygons_.size(); idx++ )
    {
	const ODPolygon<double>& poly = *faultpolygons_[idx];
	// Nodes on the border are kept, unlike those in the interior. Open polygons have no interior
	// and so mask nothing, but they still count in crossesFault().
	if ( poly.isClosed() && poly.isInside(pos,false,1e-10) )
	    return true;
    }
    return false;
}


static bool overlaps( double a0, double a1, double b0, double b1 )
{
    // Segment ends come in either order, so both pairs are sorted first. Ranges that merely touch
    // count as overlapping.
    if ( a0 > a1 ) std::swap( a0, a1 );
    if ( b0 > b1 ) std::swap( b0, b1 );
    return a0 <= b1 && b0 <= a1;
}


bool orvGridder2D::crossesFault( const Geom::Point2D<double>& p1,
				 const Geom::Point2D<double>& p2 ) const
{
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    for ( int ipoly=0; ipoly<faultpolygons_.size(); ipoly++ )
    {
	const ODPolygon<double>& poly = *faultpolygons_[ipoly];
	const int nr = poly.size();
	if ( nr < 2 )
	    continue;
	// Ranges are kept by the polygon itself: read-only here
	const Interval<double> xrg = poly.getRange( true );
	const Interval<double> yrg = poly.getRange( false );
	// Comparing with the range of the whole polygon first spares the loop over its edges for most
	// segments far from it.
	if ( !overlaps(p1.x,p2.x,xrg.start,xrg.stop) ||
	     !overlaps(p1.y,p2.y,yrg.start,yrg.stop) )
	    continue;

	for ( int idx=0; idx<nr; idx++ )
	{
	    const Geom::Point2D<double>& q1 = poly.getVertex( idx );
	    const Geom::Point2D<double>& q2 = poly.getVertex( (idx+1)%nr );
	    if ( !overlaps(p1.x,p2.x,q1.x,q2.x) ||
		 !overlaps(p1.y,p2.y,q1.y,q2.y) )
		continue;
	    const double ex = q2.x - q1.x, ey = q2.y - q1.y;
	    const double den = dx*ey - dy*ex;
	    // Parallel segments, and edges of zero length from a repeated vertex, would divide by
	    // about zero; they do not count as crossing.
	    if ( std::fabs(den) < 1e-10 )
		continue;
	    // Solves p1 + s*(p2-p1) = q1 + t*(q2-q1). For (0,0)-(2,0) against (1,-1)-(1,3), den is 8,
	    // s is 0.5 and t is 0.25, so they cross at (1,0). With both in 0 to 1 the point lies on
	    // both segments, and touching an end counts.
	    const double s = ((p1.y-q1.y)*ex - (p1.x-q1.x)*ey) / den;
	    const double t = (dx*(p1.y-q1.y) - dy*(p1.x-q1.x)) / den;
	    if ( s >= 0 && s <= 1 && t >= 0 && t <= 1 )
		return true;
	}
    }
    return false;
}


bool orvGridder2D::localInterpolate( TaskRunner* taskr, bool keepnodes )
{
    if ( !grid_ )
	return false;
    if ( !weights_ )
	weights_ = new Array2DImpl<float>( hs_.nrLines(), hs_.nrTrcs() );
    else
	weights_->setSize( hs_.nrLines(), hs_.nrTrcs() );
    if ( !weights_->isOK() )
    {
	ErrMsg( "orvGridder2D::prepareForGridding - "
		"allocation of array for confidence grid failed" );
	return true;	// the methods work on the raw samples
    }
    // All zero: a new size

    LocalInterpolator binner( *this );
    binner.setName( "Interpolate to grid" );
    if ( !TaskRunner::execute(taskr,binner) )
	return fail( binner.outOfMemory()
	    ? BufferString("orvGridder2D::localInterpolate - not enough memory "
			   "to bin ").add( points_.size() ).add( " samples" ).buf()
	    : "orvGridder2D::localInterpolate - binning was stopped" );

    // From here points_ and values_ hold node positions and means, no longer the raw input. They
    // end up in ascending node order.
    points_.erase();
    values_.erase();
    points_.vec().reserve( size_t(binner.nrReached()) );
    values_.vec().reserve( size_t(binner.nrReached()) );

    // The nodes in scope are those listed, in ascending order; without
    // keepnodes the list keeps only those that received nothing
    float* grid = grid_->getData();
    const float* wts = weights_->getData();
    double* dblgrid = dblgrid_ ? dblgrid_->getData() : nullptr;
    od_int64* nodes = nodestofill_.arr();
    const od_int64* const nodesend = nodes + nodestofill_.size();
    // The list is compacted in place, which works because left never gets ahead of node. With
    // nodes 3, 4, 7, 9 and weights on 4 and 9, it becomes 3, 7 and is cut to size 2.
    od_int64* left = nodes;
    for ( const od_int64* node=nodes; node<nodesend; node++ )
    {
	const od_int64 idx = *node;
	const float w = wts[idx];
	if ( w != 0.f )
	{
	    // The weighted mean: values 2 with weight 1 and 5 with weight 0.5 give 4.5/1.5 = 3.
	    const float val = grid[idx] / w;
	    grid[idx] = val;
	    if ( dblgrid )
		dblgrid[idx] = val;
	    points_ += nodePos( idx );
	    values_ += val;
	}
	else if ( !keepnodes )
	    *left++ = idx;
    }
    const int nrleft = int( left - nodes );
    if ( !keepnodes )
	nodestofill_.setSize( nrleft );
    return true;
}


bool orvGridder2D::checkSamples( const char* where )
{
    if ( !points_.isEmpty() )
	return true;
    return fail( BufferString(where," - no samples to grid").buf() );
}


// Undefined is translated explicitly, so that the float grid gets its own undefined value and not
// a converted double. The index is not checked.
void orvGridder2D::setNodeValue( od_int64 gidx, double val )
{
    grid_->getData()[gidx] = mIsUdf(val) ? mUdf(float) : float(val);
    if ( dblgrid_ )
	dblgrid_->getData()[gidx] = val;
}


double orvGridder2D::gridRadius2() const
{
    // Written as a negated comparison so that a NaN radius is refused too.
    if ( mIsUdf(radius_) || !(radius_ > 0.f) )
	return -1.;
    // The distances are per survey step; grid space counts numbers
    const double inlstep = std::abs( SI().inlStep() ? SI().inlStep() : 1 );
    const double crlstep = std::abs( SI().crlStep() ? SI().crlStep() : 1 );
    const double perinl = SI().inlDistance() / inlstep;
    const double percrl = SI().crlDistance() / crlstep;
    // Dividing by the sum and doubling below equals dividing by the mean spacing per inline and
    // crossline number. With 30 and 20 per number and a radius of 500, quot is 10, r is 20 and the
    // result is 400.
    const float quot = radius_ / float( percrl + perinl );
    if ( !std::isfinite(quot) || !(quot > 0.f) )
	return -1.;
    const double r = 2. * double( quot );
    const double r2 = r * r;
    return std::isfinite(r2) ? r2 : -1.;
}
