#pragma once
// Inverse-distance sums over all binned samples at every node at once. The
// samples lie on the grid's nodes, so at a node the sums of w and of w v,
// with w = 1/(d2 + 0.001), are the convolution of the sample grid with the
// weights of the node offsets: FFT convolutions on a grid padded to twice
// the size, O(N log N) in place of O(nodes x samples).
//
// Only the far offsets (d2 >= nearRadius2()) go through the transforms;
// the near ones, which hold the large weights, are added exactly sample by
// sample. The values are taken about their mean c, so the second sum is of
// w (v - c). The transforms' rounding is about the largest of their sums
// times the machine precision and the log of the size; a node where that
// is not far below its own sums (far from every sample, or with a spread of
// values too wide for it) is left to the direct sum.

#include "orvfft.h"
#include "paralleltask.h"
#include "trckeysampling.h"
#include "typeset.h"
#include "coord.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <new>
#include <vector>
#ifdef __linux__
# include <sys/mman.h>
#endif

class orvIDWConvolution
{
public:
    typedef std::complex<double> Cplx;

    //! Relative error of a value above which its node is summed directly
    static double	maxRelError()		{ return 1e-13; }
    //! Offsets nearer than this (squared, grid space) are summed exactly
    static double	nearRadius2()		{ return 64.; }
    static double	weight( double d2 )	{ return 1. / (d2 + 0.001); }

			orvIDWConvolution( const TrcKeySampling& hs )
			    : hs_(hs), nrl_(hs.nrLines()), nrt_(hs.nrTrcs())
			    , p_(2*OrvFFT::fastSize(nrl_))
			    , q_(2*OrvFFT::fastSize(nrt_))	{}

    //! Transform points in the padded grid
    double		size() const		{ return double(p_)*q_; }
    /*! Rough cost in pair sums of the direct way (nodes x samples): on a
      1001 x 1001 grid the convolution takes about as long as the direct
      sums of a million nodes over 400 to 500 samples. */
    double		cost() const
			{ return 5. * size() * std::log2( size() ); }
    //! Memory the sums may take at most
    static double	maxNrBytes()		{ return 1024.*1024.*1024.; }
    //! Memory it needs
    double		nrBytes() const
			{ return double(p_) * (q_/2+1) * 3. * sizeof(double)
			       + 2. * nrl_ * nrt_ * sizeof(double); }

    /*! The sums for samples pts (on the nodes of hs, in node order) with
      values vals; false when a sample is off the nodes or out of order, or
      memory runs out. Runs on nrthreads pool threads. */
    bool		compute( const TypeSet<Coord>& pts,
				 const TypeSet<float>& vals, int nrthreads )
	{
	    if ( pts.isEmpty() || pts.size() != vals.size() )
		return false;
	    try { return doCompute( pts, vals, nrthreads ); }
	    catch ( const std::bad_alloc& )
	    {
		kspec_.reset(); specbuf_.reset();
		sumw_.reset(); sumwx_.reset();
		return false;
	    }
	}

    /*! The weighted mean at node (li, ti); false when the sums are not
      precise enough there and the node needs the direct sum. */
    bool		value( int li, int ti, double& val ) const
	{
	    const size_t idx = size_t(li)*nrt_ + ti;
	    const double sw = sumw_[idx], swx = sumwx_[idx];
	    if ( !(sw > 1e-9) )
		return false;
	    const double dev = swx / sw;
	    val = centre_ + dev;
	    const double err = (errwx_ + std::fabs(dev)*errw_) / sw;
	    return err <= maxRelError() * std::max( 1., std::fabs(val) );
	}

private:

    struct Free { void operator()( double* p ) const { std::free( p ); } };
    typedef std::unique_ptr<double[],Free> Buffer;

/*! Uninitialised, in large pages where the system has them: these buffers
  are tens of megabytes, first touched by all threads at once, and page
  faults by the thousand would serialise them. */
static Buffer allocate( size_t nr )
{
    const size_t cPage = size_t(2) << 20;
    const size_t nrbytes = (nr*sizeof(double) + cPage - 1) / cPage * cPage;
    void* p = std::aligned_alloc( cPage, nrbytes );
    if ( !p )
	throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise( p, nrbytes, MADV_HUGEPAGE );
#endif
    return Buffer( static_cast<double*>(p) );
}

bool doCompute( const TypeSet<Coord>& pts, const TypeSet<float>& vals,
		int nrthreads )
{
    const int qc = q_/2 + 1;
    // Not zeroed here: every pass writes all it reads, and the pages are
    // first touched on the threads
    const size_t nrnodes = size_t(nrl_)*nrt_, specsz = size_t(p_)*qc;
    sumw_ = allocate( nrnodes );
    sumwx_ = allocate( nrnodes );
    kspec_ = allocate( specsz );
    specbuf_ = allocate( 2*specsz );
    Cplx* spectrum = reinterpret_cast<Cplx*>( specbuf_.get() );

    double sumv = 0., maxdev = 0.;
    for ( int idx=0; idx<vals.size(); idx++ )
	sumv += double( vals[idx] );
    centre_ = sumv / vals.size();
    // The samples of each line: they come in node order
    std::vector<int> linestart( size_t(nrl_)+1, 0 );
    std::vector<int> trcidx( size_t(pts.size()) );
    od_int64 prevgidx = -1;
    for ( int idx=0; idx<pts.size(); idx++ )
    {
	const BinID b( int(pts[idx].x), int(pts[idx].y) );
	if ( double(b.inl()) != pts[idx].x || double(b.crl()) != pts[idx].y
	  || !hs_.includes(b) || hs_.globalIdx(b) < prevgidx )
	    return false;
	prevgidx = hs_.globalIdx( b );
	const int li = hs_.lineIdx( b.inl() );
	trcidx[idx] = hs_.trcIdx( b.crl() );
	linestart[ size_t(li)+1 ]++;
	maxdev = std::max( maxdev, std::fabs(double(vals[idx])-centre_) );
    }
    for ( int li=0; li<nrl_; li++ )
	linestart[li+1] += linestart[li];

    // The far weights of the offsets, wrapped around the padded grid. A
    // row that is all zero says so.
    const double istep = hs_.step_.inl(), cstep = hs_.step_.crl();
    auto kernelRow = [&]( int a, double* row )
    {
	const int da = a <= p_/2 ? a : p_ - a;
	if ( da >= nrl_ )
	    return false;
	for ( int b=0; b<q_; b++ )
	{
	    const int db = b <= q_/2 ? b : q_ - b;
	    const double dx = da*istep, dy = db*cstep;
	    const double d2 = dx*dx + dy*dy;
	    row[b] = db >= nrt_ || d2 < nearRadius2() ? 0. : weight( d2 );
	}
	return true;
    };
    auto sampleRow = [&]( bool devs )
    {
	return [&,devs]( int li, double* row )
	{
	    if ( li >= nrl_ || linestart[li] == linestart[li+1] )
		return false;
	    std::fill( row, row+q_, 0. );
	    for ( int idx=linestart[li]; idx<linestart[li+1]; idx++ )
		row[ trcidx[idx] ] += devs ? double(vals[idx]) - centre_ : 1.;
	    return true;
	};
    };

    // Rows, then columns, on the threads; each with its own transform
    std::atomic<int> next( 0 );
    auto rowsForward = [&]( const auto& fill )
    {
	next = 0;
	Threads::runOnPool( nrthreads, [&]( int )
	{
	    OrvFFT::Transform<double> fft;
	    std::vector<double> row( q_ );
	    for ( int r=next++; r<p_; r=next++ )
	    {
		Cplx* out = spectrum + size_t(r)*qc;
		if ( fill(r,row.data()) )
		    fft.forwardReal( row.data(), out, q_ );
		else
		    std::fill( out, out+qc, Cplx() );
	    }
	} );
    };
    // Columns, a block of them at a time (rows are read in runs). The
    // kernel is even in both directions, so its spectrum is real: kept by
    // column. The samples' columns are multiplied by it and go back.
    const int cBlock = 8;
    const int nrblocks = (qc + cBlock - 1) / cBlock;
    auto columns = [&]( bool kernel )
    {
	next = 0;
	Threads::runOnPool( nrthreads, [&]( int )
	{
	    OrvFFT::Transform<double> fft;
	    std::vector<Cplx> cols( size_t(p_)*cBlock );
	    for ( int blk=next++; blk<nrblocks; blk=next++ )
	    {
		const int c0 = blk*cBlock, nrc = std::min( cBlock, qc-c0 );
		for ( int r=0; r<p_; r++ )
		    for ( int ic=0; ic<nrc; ic++ )
			cols[ size_t(ic)*p_+r ] = spectrum[ size_t(r)*qc+c0+ic ];
		for ( int ic=0; ic<nrc; ic++ )
		{
		    Cplx* col = cols.data() + size_t(ic)*p_;
		    double* kcol = kspec_.get() + size_t(c0+ic)*p_;
		    fft.forward( col, col, p_ );
		    if ( kernel )
		    {
			for ( int r=0; r<p_; r++ )
			    kcol[r] = col[r].real();
			continue;
		    }
		    for ( int r=0; r<p_; r++ )
			col[r] *= kcol[r];
		    fft.inverse( col, col, p_ );
		}
		if ( kernel )
		    continue;
		for ( int r=0; r<p_; r++ )
		    for ( int ic=0; ic<nrc; ic++ )
			spectrum[ size_t(r)*qc+c0+ic ] = cols[ size_t(ic)*p_+r ];
	    }
	} );
    };
    // Back, with the largest magnitude of each line
    std::vector<double> linemax( nrl_ );
    auto rowsInverse = [&]( double* out )
    {
	next = 0;
	const double scale = 1. / size();
	Threads::runOnPool( nrthreads, [&]( int )
	{
	    OrvFFT::Transform<double> fft;
	    std::vector<double> row( q_ );
	    for ( int r=next++; r<nrl_; r=next++ )
	    {
		fft.inverseReal( spectrum+size_t(r)*qc, row.data(), q_ );
		double* outrow = out + size_t(r)*nrt_;
		double mx = 0.;
		for ( int t=0; t<nrt_; t++ )
		{
		    outrow[t] = row[t] * scale;
		    mx = std::max( mx, std::fabs(outrow[t]) );
		}
		linemax[r] = mx;
	    }
	} );
	return *std::max_element( linemax.begin(), linemax.end() );
    };

    rowsForward( kernelRow );
    columns( true );
    double maxw[2];
    for ( bool devs : { false, true } )
    {
	rowsForward( sampleRow(devs) );
	columns( false );
	maxw[devs] = rowsInverse( devs ? sumwx_.get() : sumw_.get() );
    }
    kspec_.reset();
    specbuf_.reset();

    // The rounding of the transforms, relative to their largest sums
    const double eps = std::numeric_limits<double>::epsilon()
		     * 4. * std::log2( size() );
    errw_ = eps * maxw[0];
    errwx_ = eps * std::max( maxw[1], maxdev * maxw[0] );
    addNear( linestart, trcidx, vals, nrthreads );
    return true;
}

/*! The near offsets, sample by sample: each thread adds to the nodes of
  its own lines, from the samples of the lines around them. */
void addNear( const std::vector<int>& linestart,
	      const std::vector<int>& trcidx, const TypeSet<float>& vals,
	      int nrthreads )
{
    // Per line offset a: the trace offsets b within the near radius and
    // their weights
    const double istep = hs_.step_.inl(), cstep = hs_.step_.crl();
    const int reachl = int( std::sqrt(nearRadius2()) / istep );
    std::vector<std::vector<std::pair<int,double> > > byline( 2*reachl+1 );
    for ( int a=-reachl; a<=reachl; a++ )
    {
	const int reacht = int( std::sqrt(nearRadius2()) / cstep );
	for ( int b=-reacht; b<=reacht; b++ )
	{
	    const double dx = a*istep, dy = b*cstep;
	    const double d2 = dx*dx + dy*dy;
	    if ( d2 < nearRadius2() )
		byline[a+reachl].push_back( { b, weight(d2) } );
	}
    }

    std::atomic<int> next( 0 );
    Threads::runOnPool( nrthreads, [&]( int )
    {
	for ( int li=next++; li<nrl_; li=next++ )
	{
	    double* sw = sumw_.get() + size_t(li)*nrt_;
	    double* swx = sumwx_.get() + size_t(li)*nrt_;
	    for ( int a=-reachl; a<=reachl; a++ )
	    {
		const int sl = li + a;
		if ( sl < 0 || sl >= nrl_ )
		    continue;
		for ( int idx=linestart[sl]; idx<linestart[sl+1]; idx++ )
		{
		    const int st = trcidx[idx];
		    const double dev = double(vals[idx]) - centre_;
		    for ( const auto& bw : byline[a+reachl] )
		    {
			const int t = st - bw.first;
			if ( t < 0 || t >= nrt_ )
			    continue;
			sw[t] += bw.second;
			swx[t] += bw.second * dev;
		    }
		}
	    }
	}
    } );
}

private:
    const TrcKeySampling hs_;
    const int		nrl_, nrt_;
    const int		p_, q_;		// padded sizes, even
    double		centre_ = 0.;
    double		errw_ = 0., errwx_ = 0.;
    // The kernel's spectrum by column; the samples' spectrum (complex);
    // the sums per node
    Buffer		kspec_, specbuf_, sumw_, sumwx_;
};
