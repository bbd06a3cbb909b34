#pragma once
// Radius searches over binned samples, which all lie on grid nodes: a fixed
// stencil of node offsets within the radius, sorted by squared distance,
// is walked from each node. The samples are listed in node order, so
// breaking ties by offset (line, then trace) gives the k-d tree's order of
// (squared distance, sample index) exactly: both searches visit the same
// samples in the same order, with the same squared distances.
//
// The stencil costs about the same at every node; the tree costs more
// where samples are dense. Sample counts per block tell, node by node,
// which of the two is cheaper. Where samples are few, the same walk turned
// around is cheaper still: per offset, in the stencil's order, every
// sample hands itself to the node at that offset, so each node still meets
// its samples in its own order, at a cost of samples, not nodes.

#include "coord.h"
#include "trckeysampling.h"
#include "typeset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

class orvLatticeSearch
{
public:
    //! Offsets up to this many: a larger stencil is never the cheaper one
    static int		maxNrOffsets()		{ return 1 << 14; }

    /*! A search of samples at pts (each on a node of hs, in node order)
	within the squared grid-space radius r2 (strict, as the tree);
	isOK() false when a sample is off the nodes or the stencil would be
	too large. */
			orvLatticeSearch( const TrcKeySampling& hs,
					  const TypeSet<Coord>& pts, double r2 )
			    : nrlines_(hs.nrLines()), nrtrcs_(hs.nrTrcs())
	{
	    const double istep = hs.step_.inl(), cstep = hs.step_.crl();
	    if ( !(r2 > 0.) || nrlines_ < 1 || nrtrcs_ < 1 )
		return;
	    const double r = std::sqrt( r2 );
	    reachl_ = int( std::min( double(nrlines_-1), r / istep ) );
	    reacht_ = int( std::min( double(nrtrcs_-1), r / cstep ) );
	    const double boxsz = (2.*reachl_+1.) * (2.*reacht_+1.);
	    if ( boxsz > 4. * maxNrOffsets() )
		return;

	    struct Offset { double d2_; int a_, b_; };
	    std::vector<Offset> offs;
	    for ( int a=-reachl_; a<=reachl_; a++ )
		for ( int b=-reacht_; b<=reacht_; b++ )
		{
		    const double dx = a*istep, dy = b*cstep;
		    const double d2 = dx*dx + dy*dy;
		    if ( d2 < r2 )
			offs.push_back( { d2, a, b } );
		}
	    if ( offs.empty() || int(offs.size()) > maxNrOffsets() )
		return;
	    // Lexicographic (a, b) is node order, that is sample order
	    std::sort( offs.begin(), offs.end(),
		       []( const Offset& o1, const Offset& o2 )
		       { return o1.d2_ < o2.d2_ ||
			   (o1.d2_ == o2.d2_ && (o1.a_ < o2.a_ ||
			    (o1.a_ == o2.a_ && o1.b_ < o2.b_))); } );

	    for ( const Offset& o : offs )
	    {
		d2s_.push_back( o.d2_ );
		lineoffs_.push_back( o.a_ );
		trcoffs_.push_back( o.b_ );
		flatoffs_.push_back( od_int64(o.a_)*nrtrcs_ + o.b_ );
	    }

	    // Sample counts per block of the stencil's half size: the box
	    // around a node is within 3 x 3 blocks. A sample off the nodes
	    // leaves the search not OK.
	    blockl_ = reachl_ + 1;
	    blockt_ = reacht_ + 1;
	    nrblockl_ = (nrlines_ + blockl_ - 1) / blockl_;
	    nrblockt_ = (nrtrcs_ + blockt_ - 1) / blockt_;
	    counts_.assign( size_t(nrblockl_)*nrblockt_, 0 );
	    nrsamples_ = pts.size();
	    for ( int idx=0; idx<pts.size(); idx++ )
	    {
		const Coord& p = pts[idx];
		const BinID b( int(p.x), int(p.y) );
		if ( double(b.inl()) != p.x || double(b.crl()) != p.y ||
		     !hs.includes(b) )
		    { d2s_.clear(); return; }
		const int li = hs.lineIdx( b.inl() ), ti = hs.trcIdx( b.crl() );
		counts_[ size_t(li/blockl_)*nrblockt_ + ti/blockt_ ]++;
	    }
	    const double nearsz = 9. * blockl_ * blockt_;
	    fillratio_ = std::min( 1., nrOffsets() / nearsz );
	}

    /*! The samples of the search, which it needs before forEachWithin:
	apart, as their table of nodes is the larger part of the cost */
    void		addSamples( const TrcKeySampling& hs,
				    const TypeSet<Coord>& pts )
	{
	    samples_.assign( size_t(nrlines_)*size_t(nrtrcs_), -1 );
	    for ( int idx=0; idx<pts.size(); idx++ )
	    {
		const BinID b( int(pts[idx].x), int(pts[idx].y) );
		samples_[ size_t(hs.globalIdx(b)) ] = idx;
	    }
	}

    /*! The samples of the search per line, which forEachInLines needs:
	apart, as a walk node by node has no use for them */
    void		addSampleLines( const TrcKeySampling& hs,
					const TypeSet<Coord>& pts )
	{
	    linestart_.assign( size_t(nrlines_)+1, 0 );
	    sampletrcs_.resize( size_t(pts.size()) );
	    for ( int idx=0; idx<pts.size(); idx++ )
	    {
		const BinID b( int(pts[idx].x), int(pts[idx].y) );
		linestart_[ size_t(hs.lineIdx(b.inl()))+1 ]++;
		sampletrcs_[idx] = hs.trcIdx( b.crl() );
	    }
	    for ( int li=0; li<nrlines_; li++ )
		linestart_[li+1] += linestart_[li];
	}

    /*! Visits the samples within the radius of every node of lines
	[l0, l1): take(node line, node trace, sample index, offset index),
	to each node in the order forEachWithin visits them. Sample by
	sample: cheaper than node by node where samples are few. */
    template <class Fn>
    void		forEachInLines( int l0, int l1, Fn&& take ) const
	{
	    const int nroffs = nrOffsets();
	    for ( int ioff=0; ioff<nroffs; ioff++ )
	    {
		const int a = lineoffs_[ioff], b = trcoffs_[ioff];
		const int sl0 = std::max( 0, l0+a );
		const int sl1 = std::min( nrlines_, l1+a );
		for ( int sl=sl0; sl<sl1; sl++ )
		    for ( int ip=linestart_[sl]; ip<linestart_[sl+1]; ip++ )
		    {
			const int t = sampletrcs_[ip] - b;
			if ( unsigned(t) < unsigned(nrtrcs_) )
			    take( sl-a, t, ip, ioff );
		    }
	    }
	}

    //! The cost of a walk node by node: nodecost(samples expected within
    //! the radius) summed over the nodes with samples around them
    template <class CostFn>
    double		nodeWalkCost( CostFn&& nodecost ) const
	{
	    double cost = 0.;
	    for ( int bl=0; bl<nrblockl_; bl++ )
	    {
		const int nrl = std::min( blockl_, nrlines_-bl*blockl_ );
		for ( int bt=0; bt<nrblockt_; bt++ )
		{
		    const int nrt = std::min( blockt_, nrtrcs_-bt*blockt_ );
		    const double expected = nrExpectedInBlock( bl, bt );
		    if ( expected > 0. )
			cost += double(nrl) * nrt * nodecost( expected );
		}
	    }
	    return cost;
	}

    //! Samples of the search
    int			nrSamples() const	{ return nrsamples_; }

    //! The most samples expected within the radius of any node
    double		maxExpected() const
	{
	    double maxnr = 0.;
	    for ( int bl=0; bl<nrblockl_; bl++ )
		for ( int bt=0; bt<nrblockt_; bt++ )
		    maxnr = std::max( maxnr, nrExpectedInBlock(bl,bt) );
	    return maxnr;
	}

    bool		isOK() const		{ return !d2s_.empty(); }
    int			nrOffsets() const	{ return int(d2s_.size()); }

    //! Samples expected within the radius of node (li, ti), from the
    //! samples in the blocks around it
    double		nrExpected( int li, int ti ) const
	{ return nrExpectedInBlock( li/blockl_, ti/blockt_ ); }
    double		nrExpectedInBlock( int bl, int bt ) const
	{
	    int nr = 0;
	    for ( int il=std::max(0,bl-1); il<=std::min(nrblockl_-1,bl+1); il++ )
		for ( int it=std::max(0,bt-1); it<=std::min(nrblockt_-1,bt+1);
		      it++ )
		    nr += counts_[ size_t(il)*nrblockt_ + it ];
	    return nr * fillratio_;
	}

    //! Squared distance of offset ioff, in the stencil's order
    double		d2( int ioff ) const	{ return d2s_[ioff]; }

    /*! Visits the samples within the radius of node (li, ti) in (squared
	distance, index) order, calling take(sample index, offset index)
	until it returns false. The offsets are walked in chunks: first the
	samples present are gathered without a branch per offset, then
	taken. */
    template <class Fn>
    void		forEachWithin( int li, int ti, Fn&& take ) const
	{
	    const int* at = samples_.data() + od_int64(li)*nrtrcs_ + ti;
	    const bool inside = li >= reachl_ && li+reachl_ < nrlines_ &&
				ti >= reacht_ && ti+reacht_ < nrtrcs_;
	    const int nroffs = nrOffsets();
	    const od_int64* flat = flatoffs_.data();
	    int found[cChunk], foundoff[cChunk];
	    for ( int chunk=0; chunk<nroffs; chunk+=cChunk )
	    {
		const int end = std::min( nroffs, chunk+cChunk );
		int nr = 0;
		if ( inside )
		    for ( int ioff=chunk; ioff<end; ioff++ )
		    {
			const int idx = at[ flat[ioff] ];
			found[nr] = idx;
			foundoff[nr] = ioff;
			nr += idx >= 0;
		    }
		else
		    for ( int ioff=chunk; ioff<end; ioff++ )
		    {
			if ( unsigned(li+lineoffs_[ioff]) >= unsigned(nrlines_)
			  || unsigned(ti+trcoffs_[ioff]) >= unsigned(nrtrcs_) )
			    continue;
			const int idx = at[ flat[ioff] ];
			found[nr] = idx;
			foundoff[nr] = ioff;
			nr += idx >= 0;
		    }
		for ( int ifound=0; ifound<nr; ifound++ )
		    if ( !take(found[ifound],foundoff[ifound]) )
			return;
	    }
	}

private:
    static const int	cChunk = 64;

    int			nrlines_, nrtrcs_;
    int			reachl_ = 0, reacht_ = 0;
    // The stencil, in its order
    std::vector<double>	d2s_;
    std::vector<od_int64> flatoffs_;
    std::vector<int>	lineoffs_, trcoffs_;
    std::vector<int>	samples_;	// per node: its sample, or -1
    std::vector<int>	linestart_;	// per line: its first sample
    std::vector<int>	sampletrcs_;	// per sample: its trace index
    int			nrsamples_ = 0;
    int			blockl_ = 1, blockt_ = 1;
    int			nrblockl_ = 0, nrblockt_ = 0;
    std::vector<int>	counts_;	// per block
    double		fillratio_ = 1.;
};
