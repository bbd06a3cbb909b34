// The four gridding methods and their tasks.

#include "gridder2d.h"

#include "errmsg.h"
#include "idwconvolution.h"
#include "kdtree2d.h"
#include "latticesearch.h"
#include "mba2d.h"
#include "paralleltask.h"
#include "ptrman.h"
#include "task.h"
#include "threadlock.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The index in a search result is the position of the sample in points(), and so serves for
// values() as well.
typedef orvkd::KdTree2D<TypeSet<Coord> > PointTree;

// The tasks ask whether to go on once per 64 nodes: the state all threads
// read shares a cache line with the progress counter they all write.

// Node results of one doWork range. A node is in one range only, so the
// threads write apart, with no lock.
class NodeWriter
{
public:
		NodeWriter( orvGridder2D& gdr ) : gdr_(gdr)	{}
    void	set( od_int64 gidx, double val )
		{ gdr_.setNodeValue( gidx, val ); }
private:
    orvGridder2D&	gdr_;
};

// Sum of w*v / sum of w with w = 1/(d2 + 0.001); undefined without weight.
struct WeightedMean
{
    static double weight( double d2 )	{ return 1. / (d2 + 0.001); }
    void	add( double d2, double v )
		{ const double w = weight( d2 ); sumw_ += w; sumwv_ += w*v;
		  nr_++; }
    double	value() const
		{ return nr_ == 0 || std::fabs(sumw_) < 1e-10 ? mUdf(double)
						: sumwv_ / sumw_; }
    double	sumw_ = 0., sumwv_ = 0.;
    int		nr_ = 0;
};


// Sums of w and w*v over samples with w = 1/(d2 + 0.001), four lanes at a
// time. The lanes are explicit vectors so that every build (and both
// clones) adds in the same order and gives the same result.
typedef double Lanes4 __attribute__((vector_size(32)));

// ThreadSanitizer instruments the clones' resolver, which the loader runs
// before the sanitizer is set up: one plain function there
#if defined(__SANITIZE_THREAD__)
# define mInvDistClones
#else
# define mInvDistClones __attribute__((target_clones("avx2","default")))
#endif

mInvDistClones
void sumInvDist( const double* xs, const double* ys, const double* vs,
		 size_t n, double qx, double qy, double& sumw, double& sumwv )
{
    const Lanes4 qx4 = { qx, qx, qx, qx }, qy4 = { qy, qy, qy, qy };
    const Lanes4 eps4 = { 0.001, 0.001, 0.001, 0.001 };
    const Lanes4 one4 = { 1., 1., 1., 1. };
    Lanes4 sw = { 0., 0., 0., 0. }, swv = sw;
    size_t idx = 0;
    for ( ; idx+4<=n; idx+=4 )
    {
	Lanes4 x, y, v;
	std::memcpy( &x, xs+idx, sizeof(x) );
	std::memcpy( &y, ys+idx, sizeof(y) );
	std::memcpy( &v, vs+idx, sizeof(v) );
	const Lanes4 dx = x - qx4, dy = y - qy4;
	const Lanes4 w = one4 / (dx*dx + dy*dy + eps4);
	sw += w;
	swv += w * v;
    }
    double sumw0 = (sw[0] + sw[1]) + (sw[2] + sw[3]);
    double sumwv0 = (swv[0] + swv[1]) + (swv[2] + swv[3]);
    for ( ; idx<n; idx++ )
    {
	const double dx = xs[idx] - qx, dy = ys[idx] - qy;
	const double w = 1. / (dx*dx + dy*dy + 0.001);
	sumw0 += w;
	sumwv0 += w * vs[idx];
    }
    sumw = sumw0;
    sumwv = sumwv0;
}


class IDWGlobalInterpolator : public ParallelTask
{ mODTextTranslationClass(IDWGlobalInterpolator)
public:
//! With conv, the sums come from the convolution where it is precise
//! enough
IDWGlobalInterpolator( orvGridder2D& gdr,
		       const orvIDWConvolution* conv=nullptr )
    : gdr_(gdr), conv_(conv)
{ enableNrDoneCounting( true ); }
uiString uiMessage() const override
{ return tr("IDW global interpolation"); }
uiString uiNrDoneText() const override	{ return sPosFinished(); }
od_int64 nrIterations() const override	{ return gdr_.nodesToFill().size(); }

protected:
bool doPrepare( int ) override
{
    // Samples as separate coordinate arrays for the vector loop
    const TypeSet<Coord>& pts = gdr_.points();
    const TypeSet<float>& vals = gdr_.values();
    const size_t n = size_t( pts.size() );
    nextblock_ = 0;
    try { xs_.resize( n ); ys_.resize( n ); vs_.resize( n ); }
    catch ( ... ) { return false; }
    for ( size_t idx=0; idx<n; idx++ )
    {
	xs_[idx] = pts[int(idx)].x;
	ys_[idx] = pts[int(idx)].y;
	vs_[idx] = double( vals[int(idx)] );
    }
    return true;
}

// The nodes left to the direct sums (far from every sample) lie together:
// the threads take blocks of nodes in turn, not one range each, so that no
// thread is left with all of them
bool doWork( od_int64, od_int64, int ) override
{
    const od_int64 nrnodes = nrIterations();
    for ( od_int64 bstart=nextblock_.fetch_add(cBlockSize); bstart<nrnodes;
	  bstart=nextblock_.fetch_add(cBlockSize) )
    {
	if ( !shouldContinue() )
	    return false;
	const od_int64 bstop = std::min( nrnodes, bstart+cBlockSize ) - 1;
	doNodes( bstart, bstop );
	addToNrDone( bstop-bstart+1 );
    }
    return true;
}

void doNodes( od_int64 start, od_int64 stop )
{
    const TypeSet<Coord>& pts = gdr_.points();
    const TypeSet<float>& vals = gdr_.values();
    const bool hasfaults = !gdr_.faultPolygons().isEmpty();
    const int nrtrcs = gdr_.getTrcKeySampling().nrTrcs();
    NodeWriter writer( gdr_ );
    for ( od_int64 idx=start; idx<=stop; idx++ )
    {
	const od_int64 gidx = gdr_.nodesToFill()[int(idx)];
	double val;
	if ( conv_ && conv_->value(int(gidx/nrtrcs),int(gidx%nrtrcs),val) )
	{
	    writer.set( gidx, val );
	    continue;
	}
	const Coord q = gdr_.nodePos( gidx );
	WeightedMean mean;
	if ( hasfaults )
	{
	    for ( int ip=0; ip<pts.size(); ip++ )
	    {
		if ( gdr_.crossesFault(q,pts[ip]) )
		    continue;
		mean.add( pts[ip].sqHorDistTo(q), vals[ip] );
	    }
	}
	else
	{
	    sumInvDist( xs_.data(), ys_.data(), vs_.data(), xs_.size(),
			q.x, q.y, mean.sumw_, mean.sumwv_ );
	    mean.nr_ = int( xs_.size() );
	}
	writer.set( gidx, mean.value() );
    }
}

    static const od_int64 cBlockSize = 64;
    alignas(64) std::atomic<od_int64> nextblock_ = 0;
    orvGridder2D&	gdr_;
    const orvIDWConvolution* conv_;
    std::vector<double>	xs_, ys_, vs_;
};


class IDWKNNInterpolator : public ParallelTask
{ mODTextTranslationClass(IDWKNNInterpolator)
public:
IDWKNNInterpolator( orvGridder2D& gdr, const PointTree& tree )
    : gdr_(gdr), tree_(tree)	{ enableNrDoneCounting( true ); }
uiString uiMessage() const override
{ return tr("IDW KNN interpolation "); }
uiString uiNrDoneText() const override	{ return sPosFinished(); }
od_int64 nrIterations() const override	{ return gdr_.nodesToFill().size(); }

protected:
bool doWork( od_int64 start, od_int64 stop, int ) override
{
    const TypeSet<Coord>& pts = gdr_.points();
    const TypeSet<float>& vals = gdr_.values();
    const bool hasfaults = !gdr_.faultPolygons().isEmpty();
    // The tree caps k at the number of samples
    const size_t k = size_t( gdr_.maxPoints() );
    std::vector<PointTree::Found> found;
    NodeWriter writer( gdr_ );
    for ( od_int64 idx=start; idx<=stop; idx++ )
    {
	if ( idx % 64 == 0 && !shouldContinue() )
	    return false;
	const od_int64 gidx = gdr_.nodesToFill()[int(idx)];
	const Coord q = gdr_.nodePos( gidx );
	tree_.knnSearch( q.x, q.y, k, found );
	WeightedMean mean;
	for ( const auto& f : found )
	{
	    // Blocked samples are dropped, not replaced by farther ones
	    if ( hasfaults && gdr_.crossesFault(q,pts[int(f.first)]) )
		continue;
	    mean.add( f.second, vals[int(f.first)] );
	}
	writer.set( gidx, mean.value() );
	quickAddToNrDone( idx );
    }
    return true;
}
    orvGridder2D&	gdr_;
    const PointTree&	tree_;
};


/*! Rough costs per node, in stencil offsets visited: a tree search costs
  about cTreeBase plus cTreePerFound per sample it finds (and sorts); the
  stencil walk costs its offsets up to the last sample taken. found: the
  samples expected within the radius; maxnr 0: no maximum. */
double stencilCost( int nroffs, double found, int maxnr )
{
    return maxnr > 0 && found > maxnr ? nroffs * double(maxnr) / found
				      : double(nroffs);
}

double treeCost( double found, int maxnr, bool radiusfirst )
{
    static const double cTreeBase = 80., cTreePerFound = 25.;
    const bool knn = maxnr > 0 && found > maxnr && !radiusfirst;
    return cTreeBase + cTreePerFound * (knn ? maxnr : found);
}

bool stencilCheaper( int nroffs, double found, int maxnr, bool radiusfirst )
{
    return stencilCost(nroffs,found,maxnr) < treeCost(found,maxnr,radiusfirst);
}

/*! The walk sample by sample, in the same units: each pair of an offset
  and a sample costs about cPerPair, each node of the lines walked one. */
double sampleWalkCost( int nroffs, int nrsamples, double nrnodes )
{
    static const double cPerPair = 2.;
    return cPerPair * double(nroffs) * nrsamples + nrnodes;
}


class IDWLocalInterpolator : public ParallelTask
{ mODTextTranslationClass(IDWLocalInterpolator)
public:
//! Without a lattice, or when needsTree(), give the tree (setTree) before
//! running
IDWLocalInterpolator( orvGridder2D& gdr, orvLatticeSearch* lattice,
		      int search )
    : gdr_(gdr), search_(search)
{
    enableNrDoneCounting( true );
    const int maxnr = gdr.maxPoints();
    if ( !mIsUdf(maxnr) )
	radiusfirst_ = expectedWithin( gdr.gridRadius2() ) <= 8. * maxnr;

    if ( !lattice || !lattice->isOK() )
	return;
    counts_ = lattice;
    if ( search == orvIDWGridder2D::TreeSearch )
	return;

    // Sample by sample when that is cheaper than node by node, each node
    // by the cheaper way; the stencil only where some node may find it
    // cheaper
    const int nroffs = lattice->nrOffsets();
    const int cap = mIsUdf(maxnr) ? 0 : maxnr;
    bool walk = search == orvIDWGridder2D::SampleWalk;
    bool stencil = search == orvIDWGridder2D::StencilSearch;
    if ( search == orvIDWGridder2D::AutoSearch )
    {
	const double nodebynode = lattice->nodeWalkCost( [&]( double found )
	    { return std::min( stencilCost(nroffs,found,cap),
			       treeCost(found,cap,radiusfirst_) ); } );
	const double nrnodes = double( gdr.getTrcKeySampling().totalNr() );
	walk = sampleWalkCost( nroffs, lattice->nrSamples(), nrnodes )
		< nodebynode + nrnodes;
	stencil = !walk && ::stencilCheaper( nroffs, lattice->maxExpected(),
					     cap, radiusfirst_ );
    }
    if ( !walk && !stencil )
	return;
    if ( walk )
	lattice->addSampleLines( gdr.getTrcKeySampling(), gdr.points() );
    else
	lattice->addSamples( gdr.getTrcKeySampling(), gdr.points() );
    lattice_ = lattice;
    walk_ = walk;
    for ( int ioff=0; ioff<nroffs; ioff++ )
	stencilwts_.push_back( WeightedMean::weight(lattice->d2(ioff)) );
}

//! The walk sample by sample finds every node's samples itself
bool needsTree() const			{ return !walk_; }
void setTree( const PointTree& tree )	{ tree_ = &tree; }

//! Samples expected within the radius of a node, at the mean density
double expectedWithin( double r2 ) const
{
    const TypeSet<Coord>& pts = gdr_.points();
    if ( pts.isEmpty() )
	return 0.;
    Interval<double> xrg( pts[0].x, pts[0].x ), yrg( pts[0].y, pts[0].y );
    for ( int idx=1; idx<pts.size(); idx++ )
	{ xrg.include( pts[idx].x, false ); yrg.include( pts[idx].y, false ); }
    const double area = (xrg.width(false)+1.) * (yrg.width(false)+1.);
    return std::min( double(pts.size()), pts.size() * M_PI * r2 / area );
}
uiString uiMessage() const override
{ return tr("IDW local interpolation"); }
uiString uiNrDoneText() const override	{ return sPosFinished(); }
od_int64 nrIterations() const override	{ return gdr_.nodesToFill().size(); }

protected:
bool doWork( od_int64 start, od_int64 stop, int ) override
{
    const TypeSet<Coord>& pts = gdr_.points();
    const TypeSet<float>& vals = gdr_.values();
    const bool hasfaults = !gdr_.faultPolygons().isEmpty();
    const double r2 = gdr_.gridRadius2();
    const int maxnr = gdr_.maxPoints();
    const bool capped = !mIsUdf(maxnr);
    const size_t firstk = capped ? size_t(2)*size_t(maxnr) : 64;
    std::vector<PointTree::Found> work;
    NodeWriter writer( gdr_ );
    const int nrtrcs = gdr_.getTrcKeySampling().nrTrcs();
    const int nrlines = gdr_.getTrcKeySampling().nrLines();
    Band band;
    int band0 = 0, band1 = 0;	// the lines of the band walked
    for ( od_int64 idx=start; idx<=stop; idx++ )
    {
	if ( idx % 64 == 0 && !shouldContinue() )
	    return false;
	const od_int64 gidx = gdr_.nodesToFill()[int(idx)];
	WeightedMean mean;
	const int li = int( gidx / nrtrcs ), ti = int( gidx % nrtrcs );
	if ( walk_ )
	{
	    if ( li < band0 || li >= band1 )
	    {
		band0 = li;
		band1 = std::min( nrlines, li+cBandLines );
		walkBand( band0, band1, band );
	    }
	    const size_t bidx = size_t(li-band0)*nrtrcs + ti;
	    mean.sumw_ = band.sumw_[bidx]; mean.sumwv_ = band.sumwv_[bidx];
	    mean.nr_ = band.nr_[bidx];
	    writer.set( gidx, mean.value() );
	    quickAddToNrDone( idx );
	    continue;
	}
	if ( counts_ && counts_->nrExpected(li,ti) == 0. )
	{
	    // Not a sample around: none within the radius
	    writer.set( gidx, mean.value() );
	    quickAddToNrDone( idx );
	    continue;
	}
	const Coord q = gdr_.nodePos( gidx );
	if ( lattice_ && (search_ == orvIDWGridder2D::StencilSearch ||
			  (search_ == orvIDWGridder2D::AutoSearch &&
			   stencilCheaper(li,ti,capped ? maxnr : 0))) )
	{
	    // The same samples in the same order as the tree's searches,
	    // summed as WeightedMean::add does
	    double sumw = 0., sumwv = 0.;
	    int nr = 0;
	    const int maxtaken = capped ? maxnr : INT_MAX;
	    lattice_->forEachWithin( li, ti, [&]( int ip, int ioff )
	    {
		if ( hasfaults && gdr_.crossesFault(q,pts[ip]) )
		    return true;
		const double w = stencilwts_[ioff];
		sumw += w;
		sumwv += w * double(vals[ip]);
		return ++nr < maxtaken;
	    } );
	    mean.sumw_ = sumw; mean.sumwv_ = sumwv; mean.nr_ = nr;
	    writer.set( gidx, mean.value() );
	    quickAddToNrDone( idx );
	    continue;
	}
	if ( !capped )
	{
	    // Every sample within the radius counts: no order needed
	    tree_->radiusSearch( q.x, q.y, r2, work );
	    for ( const auto& f : work )
		if ( !hasfaults || !gdr_.crossesFault(q,pts[int(f.first)]) )
		    mean.add( f.second, vals[int(f.first)] );
	    writer.set( gidx, mean.value() );
	    quickAddToNrDone( idx );
	    continue;
	}
	if ( !hasfaults )
	{
	    // The m nearest within the radius, ties by index as below. Both
	    // searches give that set; the radius one is cheaper when few
	    // samples lie within the radius (no far neighbours visited).
	    if ( radiusfirst_ )
		tree_->radiusSearch( q.x, q.y, r2, work );
	    else
		tree_->knnSearch( q.x, q.y, size_t(maxnr), work );
	    const size_t nr = std::min( work.size(), size_t(maxnr) );
	    for ( size_t ifound=0; ifound<nr; ifound++ )
	    {
		const PointTree::Found& f = work[ifound];
		if ( f.second < r2 )
		    mean.add( f.second, vals[int(f.first)] );
	    }
	    writer.set( gidx, mean.value() );
	    quickAddToNrDone( idx );
	    continue;
	}
	// Nearest first: a blocked sample gives its place to a farther one
	tree_->forEachWithin( q.x, q.y, r2,
	    [&]( PointTree::Index ip, double d2 )
	    {
		if ( hasfaults && gdr_.crossesFault(q,pts[int(ip)]) )
		    return true;
		mean.add( d2, vals[int(ip)] );
		return !capped || mean.nr_ < maxnr;
	    }, work, firstk );
	writer.set( gidx, mean.value() );
	quickAddToNrDone( idx );
    }
    return true;
}
// The sums of the nodes of a few lines, from the walk sample by sample
struct Band
{
    std::vector<double>	sumw_, sumwv_;
    std::vector<int>	nr_;
};
static const int	cBandLines = 16;

/*! Sums for the nodes of lines [l0, l1) as the stencil's walk would make
  them: the same samples in the same order, the same operations. */
void walkBand( int l0, int l1, Band& band ) const
{
    const TrcKeySampling& hs = gdr_.getTrcKeySampling();
    const int nrtrcs = hs.nrTrcs();
    const size_t sz = size_t(l1-l0) * nrtrcs;
    band.sumw_.assign( sz, 0. );
    band.sumwv_.assign( sz, 0. );
    band.nr_.assign( sz, 0 );
    const TypeSet<Coord>& pts = gdr_.points();
    const TypeSet<float>& vals = gdr_.values();
    const bool hasfaults = !gdr_.faultPolygons().isEmpty();
    const int maxnr = gdr_.maxPoints();
    const int maxtaken = mIsUdf(maxnr) ? INT_MAX : maxnr;
    lattice_->forEachInLines( l0, l1, [&]( int li, int ti, int ip, int ioff )
    {
	const size_t bidx = size_t(li-l0)*nrtrcs + ti;
	if ( band.nr_[bidx] >= maxtaken )
	    return;
	if ( hasfaults &&
	     gdr_.crossesFault(gdr_.nodePos(od_int64(li)*nrtrcs+ti),pts[ip]) )
	    return;
	const double w = stencilwts_[ioff];
	band.sumw_[bidx] += w;
	band.sumwv_[bidx] += w * double(vals[ip]);
	band.nr_[bidx]++;
    } );
}

bool stencilCheaper( int li, int ti, int maxnr ) const
{
    return ::stencilCheaper( lattice_->nrOffsets(),
			     lattice_->nrExpected(li,ti), maxnr, radiusfirst_ );
}

    orvGridder2D&	gdr_;
    const PointTree*	tree_ = nullptr;
    const orvLatticeSearch* lattice_ = nullptr;	// stencil or walk used
    bool		walk_ = false;	// sample by sample
    const orvLatticeSearch* counts_ = nullptr;	// its counts, when known
    const int		search_;
    std::vector<double>	stencilwts_;	// the weight of each offset
    bool		radiusfirst_ = false;
};


class LTPSInterpolator : public ParallelTask
{ mODTextTranslationClass(LTPSInterpolator)
public:
LTPSInterpolator( orvGridder2D& gdr, const PointTree& tree )
    : gdr_(gdr), tree_(tree)	{ enableNrDoneCounting( true ); }
uiString uiMessage() const override	{ return tr("LTPS interpolation"); }
uiString uiNrDoneText() const override	{ return sPosFinished(); }
od_int64 nrIterations() const override	{ return gdr_.nodesToFill().size(); }

protected:
bool doWork( od_int64 start, od_int64 stop, int ) override
{
    const TypeSet<Coord>& pts = gdr_.points();
    const TypeSet<float>& resids = gdr_.values();
    const bool hasfaults = !gdr_.faultPolygons().isEmpty();
    const double r2 = gdr_.gridRadius2();
    const int nrsect = orvLTPSGridder2D::nrSectors();
    const od_int64 cap = od_int64( gdr_.maxPoints() );
    const od_int64 maxtaken = cap * nrsect;
    const double sectwidth = 2. * M_PI / nrsect;

    std::vector<PointTree::Found> work;
    std::vector<int> taken;
    std::vector<double> takend2;
    for ( od_int64 idx=start; idx<=stop; idx++ )
    {
	if ( idx % 64 == 0 && !shouldContinue() )
	    return false;
	quickAddToNrDone( idx );
	const od_int64 gidx = gdr_.nodesToFill()[int(idx)];
	const Coord q = gdr_.nodePos( gidx );

	std::array<od_int64,8> persect;
	persect.fill( 0 );
	taken.clear();
	takend2.clear();
	tree_.forEachWithin( q.x, q.y, r2,
	    [&]( PointTree::Index ip, double d2 )
	    {
		const Coord& p = pts[int(ip)];
		double theta = std::atan2( p.y-q.y, p.x-q.x );
		if ( theta < 0 ) theta += 2.*M_PI;
		int sect = int( std::floor(theta/sectwidth) );
		if ( sect >= nrsect ) sect = nrsect - 1;
		if ( sect < 0 ) sect = 0;
		if ( persect[sect] >= cap || (hasfaults &&
					      gdr_.crossesFault(p,q)) )
		    return true;
		persect[sect]++;
		taken.push_back( int(ip) );
		takend2.push_back( d2 / r2 );
		return od_int64(taken.size()) < maxtaken;
	    }, work, size_t(4*maxtaken) );

	int nrocc = 0;
	for ( int isect=0; isect<nrsect; isect++ )
	    if ( persect[isect] > 0 )
		nrocc++;
	if ( nrocc < 5 )
	    continue;	// the node keeps the trend

	const int n = int( taken.size() );
	Eigen::MatrixXd kmat( n, n );
	Eigen::VectorXd cvec( n ), bvec( n );
	double mu = 0.;
	for ( int i=0; i<n; i++ )
	    mu += double( resids[taken[i]] );
	mu /= n;
	for ( int i=0; i<n; i++ )
	{
	    const Coord& pi = pts[taken[i]];
	    for ( int j=i; j<n; j++ )
	    {
		const double rho = pi.sqHorDistTo(pts[taken[j]]) / r2 + 1e-4;
		kmat(i,j) = kmat(j,i) = orvLTPSGridder2D::kernel( rho );
	    }
	    cvec(i) = orvLTPSGridder2D::kernel( takend2[i] + 1e-4 );
	    bvec(i) = double( resids[taken[i]] ) - mu;
	}
	Eigen::MatrixXd sys = kmat.transpose() * kmat;
	sys.diagonal().array() += 0.01;
	const Eigen::VectorXd rhs = kmat.transpose() * bvec;
	const Eigen::VectorXd w = sys.colPivHouseholderQr().solve( rhs );
	const double refinement = w.dot( cvec ) + mu;

	Threads::Locker locker( lock_ );
	float* grid = gdr_.grid()->getData();
	const double trend = grid[gidx];
	grid[gidx] = float( trend + refinement );
	if ( gdr_.doubleGrid() )
	    gdr_.doubleGrid()->getData()[gidx] += refinement;
    }
    return true;
}
    orvGridder2D&	gdr_;
    const PointTree&	tree_;
    alignas(64) Threads::Lock lock_;	// apart from the data read per node
};


// Samples and domain corners are both in inline/crossline numbers, which is also how the result
// must be evaluated. The caller owns the returned object and has to test isOK() before using it.
orvmba::MBA2D* makeMBA( const orvGridder2D& gdr, unsigned maxlevels )
{
    const TrcKeySampling hs = gdr.getTrcKeySampling();
    const BinID last = hs.corner( 3 );
    const orvmba::Pt lo = { double(hs.start_.inl()), double(hs.start_.crl()) };
    const orvmba::Pt hi = { double(last.inl()), double(last.crl()) };
    std::vector<orvmba::Pt> coo;
    std::vector<double> vals;
    coo.reserve( gdr.points().size() );
    vals.reserve( gdr.points().size() );
    for ( int idx=0; idx<gdr.points().size(); idx++ )
    {
	coo.push_back( { gdr.points()[idx].x, gdr.points()[idx].y } );
	vals.push_back( double(gdr.values()[idx]) );
    }
    return new orvmba::MBA2D( lo, hi, {2,2}, coo, vals, maxlevels,
			      1e-8, 0.5 );
}

} // namespace


// --- orvLTPSGridder2D ----------------------------------------------------

double orvLTPSGridder2D::kernel( double rho )
{
    // Falls from 1 near rho = 0 to 0 at rho = 1, where its slope, log(rho), is also 0, so samples
    // fade out smoothly at the radius. For rho = 0.25 it gives about 0.40. rho must be above zero,
    // which callers ensure by adding 1e-4.
    return rho <= 1. ? (std::log(rho) - 1.) * rho + 1. : 0.;
}


// Replaces values_ by what the trend leaves over: a sample of 1500 where the trend is 1490 becomes
// 10. The original values are gone after this, so a second call would fit the residuals.
bool orvLTPSGridder2D::fitTrend()
{
    PtrMan<orvmba::MBA2D> mba = makeMBA( *this, 8 );
    if ( !mba->isOK() )
	return fail( BufferString("orvLTPSGridder2D::executeGridding - ",
				  mba->errMsg().c_str()).buf() );
    for ( int idx=0; idx<points_.size(); idx++ )
    {
	const Coord& p = points_[idx];
	values_[idx] = float( double(values_[idx]) - (*mba)({p.x,p.y}) );
    }
    for ( int idx=0; idx<nodestofill_.size(); idx++ )
    {
	const od_int64 gidx = nodestofill_[idx];
	const Coord q = nodePos( gidx );
	// Nodes outside get no trend here and keep what they held.
	if ( !isInside(q) )
	    continue;
	const double trend = (*mba)( {q.x,q.y} );
	grid_->getData()[gidx] = float( trend );
	// Rounded through float on purpose, so that both grids start from the same trend before the
	// refinement is added to each.
	if ( dblgrid_ )
	    dblgrid_->getData()[gidx] = double( float(trend) );
    }
    return true;
}


bool orvLTPSGridder2D::executeGridding( TaskRunner* taskr )
{
    // Written as !(radius_ > 0) so that a NaN is refused along with zero and negative values.
    if ( mIsUdf(radius_) || !(radius_ > 0.f) ||
	 mIsUdf(maxnrpoints_) || maxnrpoints_ < 1 )
	return fail( "orvLTPSGridder2D::executeGridding - "
		     "search radius and maximum points must be positive" );
    // Each node solves a dense system of up to this count times the number of sectors, and the
    // work grows with the cube of that size.
    if ( maxnrpoints_ > maxPointsPerSector() )
	return fail( BufferString("orvLTPSGridder2D::executeGridding - "
		"maximum points per sector above ",maxPointsPerSector()).buf() );
    if ( !(gridRadius2() > 0.) )
	return fail( "orvLTPSGridder2D::executeGridding - "
		     "search radius too large" );

    if ( !localInterpolate(taskr,true) ||
	 !checkSamples("orvLTPSGridder2D::executeGridding") ||
	 !fitTrend() )
	return false;

    // The tree depends on positions alone, so it does not matter that fitTrend() has changed the
    // values.
    const PointTree tree( points_ );
    if ( !tree.isOK() )
	return fail( "orvLTPSGridder2D::executeGridding - too many samples" );
    LTPSInterpolator interp( *this, tree );
    interp.setName( "Refine grid" );
    if ( !TaskRunner::execute(taskr,interp) )
	return fail( "orvLTPSGridder2D::executeGridding - "
		     "refinement was stopped" );
    return true;
}


// --- orvMBAGridder2D -----------------------------------------------------

bool orvMBAGridder2D::prepareForGridding( TaskRunner* taskr )
{
    return orvGridder2D::prepareForGridding( taskr );
}


bool orvMBAGridder2D::executeGridding( TaskRunner* taskr )
{
    if ( !localInterpolate(taskr,true) ||
	 !checkSamples("orvMBAGridder2D::executeGridding") )
	return false;

    PtrMan<orvmba::MBA2D> mba = makeMBA( *this, unsigned(maxlevels_) );
    if ( !mba->isOK() )
	return fail( BufferString("orvMBAGridder2D::executeGridding - ",
				  mba->errMsg().c_str()).buf() );
    // Runs in the calling thread, so setNodeValue() needs no lock here, unlike in the parallel
    // tasks.
    for ( int idx=0; idx<nodestofill_.size(); idx++ )
    {
	const od_int64 gidx = nodestofill_[idx];
	const Coord q = nodePos( gidx );
	setNodeValue( gidx, (*mba)({q.x,q.y}) );
    }
    return true;
}


// --- orvIDWGridder2D -----------------------------------------------------

orvIDWGridder2D::Variant orvIDWGridder2D::variant() const
{
    // A radius decides for Local whether or not a maximum is set; the maximum then acts as a cap.
    // Without a radius, a maximum alone means KNN and neither means Global.
    if ( !mIsUdf(radius_) )
	return Local;
    return mIsUdf(maxnrpoints_) ? Global : KNN;
}


bool orvIDWGridder2D::executeGridding( TaskRunner* taskr )
{
    const Variant var = variant();
    if ( !mIsUdf(maxnrpoints_) && maxnrpoints_ < 1 )
	return fail( "orvIDWGridder2D::executeGridding - "
		     "maximum points must be positive" );
    if ( var == Local )
    {
	if ( !(radius_ > 0.f) )
	    return fail( "orvIDWGridder2D::executeGridding - "
			 "search radius must be positive" );
	if ( !(gridRadius2() > 0.) )
	    return fail( "orvIDWGridder2D::executeGridding - "
			 "search radius too large" );
    }

    if ( !localInterpolate(taskr,true) ||
	 !checkSamples("orvIDWGridder2D::executeGridding") )
	return false;

    bool res = false;
    if ( var == Global )
    {
	// By convolution when that is cheaper and its memory is within bounds
	// (not across faults: they cut the sums node by node)
	PtrMan<orvIDWConvolution> conv = new orvIDWConvolution( hs_ );
	const double nrpairs = double(nodestofill_.size()) * points_.size();
	const bool useconv = faultpolygons_.isEmpty() &&
	    conv->nrBytes() <= orvIDWConvolution::maxNrBytes() &&
	    (global_ == Convolution ||
	     (global_ == AutoSum && nrpairs > conv->cost()));
	if ( !useconv ||
	     !conv->compute(points_,values_,Threads::getNrThreads()) )
	    conv.set( nullptr );
	IDWGlobalInterpolator interp( *this, conv.ptr() );
	interp.setName( "IDW interpolation" );
	res = TaskRunner::execute( taskr, interp );
    }
    else
    {
	// The tree only where a search uses it
	PtrMan<orvLatticeSearch> lattice;
	PtrMan<PointTree> tree;
	if ( var == Local )
	    lattice = new orvLatticeSearch( hs_, points_, gridRadius2() );
	PtrMan<IDWLocalInterpolator> local = var == Local
	    ? new IDWLocalInterpolator( *this, lattice.ptr(), search_ ) : nullptr;
	if ( !local || local->needsTree() )
	{
	    tree = new PointTree( points_ );
	    if ( !tree->isOK() )
		return fail( "orvIDWGridder2D::executeGridding - "
			     "too many samples" );
	}
	if ( var == KNN )
	{
	    IDWKNNInterpolator interp( *this, *tree );
	    interp.setName( "IDW interpolation" );
	    res = TaskRunner::execute( taskr, interp );
	}
	else
	{
	    if ( tree )
		local->setTree( *tree );
	    local->setName( "IDW interpolation" );
	    res = TaskRunner::execute( taskr, *local );
	}
    }
    if ( !res )
	return fail( "orvIDWGridder2D::executeGridding - "
		     "interpolation was stopped" );
    return true;
}


// --- orvNRNGridder2D -----------------------------------------------------

bool orvNRNGridder2D::executeGridding( TaskRunner* taskr )
{
    if ( !localInterpolate(taskr,false) ||
	 !checkSamples("orvNRNGridder2D::executeGridding") )
	return false;
    float* grid = grid_->getData();
    double* dblgrid = dblgrid_ ? dblgrid_->getData() : nullptr;
    for ( int idx=0; idx<nodestofill_.size(); idx++ )
    {
	const od_int64 gidx = nodestofill_[idx];
	if ( mIsUdf(grid[gidx]) || grid[gidx] != 0.f )
	    continue;
	grid[gidx] = mUdf(float);
	if ( dblgrid )
	    dblgrid[gidx] = mUdf(double);
    }
    return true;
}
