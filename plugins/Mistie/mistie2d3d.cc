/*
 * Finds where 2D lines run inside a 3D area and estimates the mistie over each such stretch, from
 * seismic traces or from horizons. Line3DOverlapFinder clips each line's bend-point polyline
 * against the inline/crossline rectangle and turns the surviving pieces into trace ranges. Both
 * estimators take such ranges, store one tie per range, then sample traces along it in doWork and
 * overwrite the tie with averages. In each parallel class doPrepare has to succeed before doWork,
 * since it sets up the slots or horizons the workers use.
 */
#include "mistie2d3d.h"
#include "mistieestimator.h"
#include "mistiekernel.h"

#include "bendpointfinder.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioobj.h"
#include "seisioobjinfo.h"
#include "seisseldata.h"
#include "seistrc.h"
#include "seistrcreader.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <cmath>

// Parametric line clipping: the segment is start + t*(dx,dy), and each box edge narrows the
// interval t0..t1, initially 0..1. With x running from -10 to 30 and a box of 0 to 20, the lower
// edge gives t = -10/-40 = 0.25 and the upper one 30/40 = 0.75, so x is cut to 0..20 and both
// moved flags are set. The output arguments are written only when true is returned.
bool Mistie::clipSegment( double x0, double y0, double x1, double y1,
		double xmin, double xmax, double ymin, double ymax,
		double& cx0, double& cy0, double& cx1, double& cy1,
		bool& startmoved, bool& endmoved )
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { x0-xmin, xmax-x0, y0-ymin, ymax-y0 };
    double t0 = 0., t1 = 1.;
    for ( int iedge=0; iedge<4; iedge++ )
    {
	// Parallel to this edge: there is no crossing to compute and dividing would fail, so only the
	// side on which the segment lies matters.
	if ( p[iedge] == 0. )
	{
	    if ( q[iedge] < 0. )
		return false;
	    continue;
	}
	const double t = q[iedge] / p[iedge];
	// A negative p means the segment enters across this edge, which can only raise t0; a positive
	// p means it leaves, which can only lower t1.
	if ( p[iedge] < 0. )
	    { if ( t > t0 ) t0 = t; }
	else if ( t < t1 )
	    t1 = t;
	// Equality passes, so a segment that just touches the box yields a piece of zero length.
	if ( t0 > t1 )
	    return false;
    }

    startmoved = t0 > 0.;
    endmoved = t1 < 1.;
    cx0 = x0 + t0*dx; cy0 = y0 + t0*dy;
    cx1 = x0 + t1*dx; cy1 = y0 + t1*dy;
    return true;
}


// Steps from first and stops short of last: 100 to 110 with step 5 gives 100 and 105. A zero step,
// or one larger than the range, gives just the middle trace, 105 here, so the list always holds at
// least one trace.
void Mistie::getSampledTraces( int first, int last, int trcstep,
			       TypeSet<int>& trcs )
{
    trcs.erase();
    const int k = trcstep != 0 ? std::abs( (first-last) / trcstep ) : 0;
    if ( k > 0 )
    {
	for ( int idx=0; idx<k; idx++ )
	    trcs.add( first + idx*trcstep );
    }
    else
	trcs.add( (first+last) / 2 );
}


// The two trace number slots of a tie hold the start and stop of the overlap on the same 2D line,
// not one trace per data set. The estimators' doWork reads them back as first and last. The values
// are neutral: no shift, no phase, amplitude factor 1, quality 0.
void Mistie::addOverlapTies( const char* namea,
			     const ObjectSet<Seis::RangeSelData>& ovlps,
			     MistieData& md )
{
    for ( const Seis::RangeSelData* sd : ovlps )
    {
	if ( !sd )
	    continue;
	const Interval<int> trcrg = sd->trcNrRange();
	md.add( namea, trcrg.start, Survey::GM().getName(sd->geomID()),
		trcrg.stop, Coord(0,0), 0.f, 0.f, 1.f, 0.f, false );
    }
}


// Line3DOverlapFinder

Line3DOverlapFinder::Line3DOverlapFinder( const EM::Horizon3D* hor,
				const ObjectSet<BendPoints>& lines )
    : lines_(lines)
{
    if ( hor )
	setBounds( hor->range() );
}


Line3DOverlapFinder::Line3DOverlapFinder( const IOObj* seis3d,
				const ObjectSet<BendPoints>& lines )
    : lines_(lines)
{
    if ( !seis3d )
	return;
    SeisIOObjInfo info( seis3d );
    TrcKeyZSampling tkzs( false );
    if ( info.isOK() && info.getRanges(tkzs) )
	setBounds( tkzs.hsamp_ );
}


// Only ranges not yet passed on by doFinish are still here to delete.
Line3DOverlapFinder::~Line3DOverlapFinder()
{
    for ( auto& sds : perline_ )
	for ( auto* sd : sds )
	    delete sd;
}


// The bounds go to clipSegment as minimum and maximum, so start must not exceed stop.
void Line3DOverlapFinder::setBounds( const TrcKeySampling& tksin )
{
    TrcKeySampling tks( tksin );
    tks.normalise();
    inl0_ = tks.start_.inl(); inl1_ = tks.stop_.inl();
    crl0_ = tks.start_.crl(); crl1_ = tks.stop_.crl();
    boundsok_ = !mIsUdf(tks.start_.inl()) && !mIsUdf(tks.stop_.crl());
}


bool Line3DOverlapFinder::doPrepare( int )
{
    if ( !boundsok_ )
    {
	ErrMsg( "Line3DOverlapFinder::doPrepare - no 3D area" );
	return false;
    }
    // One slot per line lets doFinish collect the results in line order.
    perline_.assign( lines_.size(), {} );
    return true;
}


bool Line3DOverlapFinder::doWork( od_int64 start, od_int64 stop, int )
{
    const Pos::IdxPair2Coord& b2c = SI().binID2Coord();
    for ( od_int64 lidx=start; lidx<=stop && shouldContinue(); lidx++ )
    {
	const BendPoints* bp = lines_[int(lidx)];
	const Survey::Geometry* geom = bp ? Survey::GM().getGeometry(
						bp->geomid_ ) : nullptr;
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	if ( !geom2d )
	    { addToNrDone( 1 ); continue; }

	// Bend points are converted to fractional inline/crossline, without snapping, so that the area
	// is an axis-parallel rectangle whatever the survey's rotation.
	const TypeSet<PosInfo::Line2DPos>& posns = geom2d->data().positions();
	TypeSet<Geom::Point2D<double> > poly;
	for ( int idx : bp->idxs_ )
	    if ( posns.validIdx(idx) )
		poly.add( b2c.transformBackNoSnap(posns[idx].coord_) );

	// Consecutive segments join into one piece while the line stays inside. A line that leaves the
	// area and returns later gives two pieces, hence two separate ties.
	std::vector<std::vector<Geom::Point2D<double> > > pieces;
	bool inpiece = false;
	for ( int iseg=0; iseg+1<poly.size(); iseg++ )
	{
	    const Geom::Point2D<double>& p0 = poly[iseg];
	    const Geom::Point2D<double>& p1 = poly[iseg+1];
	    double cx0, cy0, cx1, cy1;
	    bool startmoved, endmoved;
	    if ( !Mistie::clipSegment(p0.x,p0.y,p1.x,p1.y,inl0_,inl1_,crl0_,
			crl1_,cx0,cy0,cx1,cy1,startmoved,endmoved) )
		{ inpiece = false; continue; }

	    // A moved start means the segment came in from outside, so it cannot continue the previous
	    // piece.
	    if ( !inpiece || startmoved )
	    {
		pieces.push_back( {} );
		pieces.back().push_back( Geom::Point2D<double>(cx0,cy0) );
		inpiece = true;
	    }
	    pieces.back().push_back( Geom::Point2D<double>(cx1,cy1) );
	    if ( endmoved )
		inpiece = false;
	}

	for ( const auto& piece : pieces )
	{
	    const int trc0 = geom2d->getPosByCoord(
				b2c.transform(piece.front()) );
	    const int trc1 = geom2d->getPosByCoord(
				b2c.transform(piece.back()) );
	    // A piece is dropped when either end has no trace number on the line.
	    if ( mIsUdf(trc0) || mIsUdf(trc1) )
		continue;
	    auto* sd = new Seis::RangeSelData( true );
	    sd->setGeomID( bp->geomid_ );
	    sd->setLineRange( Interval<int>(0,0) );
	    // Trace numbers may decrease along the piece: ends at 340 and 120 are stored as 120 to
	    // 340.
	    sd->setTrcNrRange( Interval<int>(std::min(trc0,trc1),
					     std::max(trc0,trc1)) );
	    Threads::Locker locker( lock_ );
	    perline_[int(lidx)].push_back( sd );
	}
	addToNrDone( 1 );
    }
    return true;
}


bool Line3DOverlapFinder::doFinish( bool )
{
    // Line order whatever the threads' timing: reproducible tie files
    for ( auto& sds : perline_ )
    {
	for ( auto* sd : sds )
	    seldata_.add( sd );
	// The pointers now sit in seldata_; clearing without deleting keeps the destructor from
	// deleting them too.
	sds.clear();
    }
    return true;
}


// MistieEstimatorFromSeismic2D3D

MistieEstimatorFromSeismic2D3D::MistieEstimatorFromSeismic2D3D(
		const IOObj* seis3d, const IOObj* seis2d,
		const ManagedObjectSet<Seis::RangeSelData>& ovlps,
		Interval<float> zgate, float maxshift, int trcstep, bool full )
    : seis3d_(seis3d)
    , seis2d_(seis2d)
    , zgate_(zgate)
    , maxshift_(maxshift)
    , trcstep_(trcstep)
    , full_(full)
{
    const BufferString namea( "3D_", seis3d ? seis3d->name().buf() : "" );
    Mistie::addOverlapTies( namea, ovlps, misties_ );
}


bool MistieEstimatorFromSeismic2D3D::doWork( od_int64 start, od_int64 stop,
					     int )
{
    // The readers and trace buffers are local to this call, so threads do not share a read
    // position.
    SeisTrcReader rdr2d( seis2d_ ), rdr3d( seis3d_ );
    auto* sd2 = new Seis::RangeSelData( true );
    sd2->setZRange( zgate_ );
    rdr2d.setSelData( sd2 );
    auto* sd3 = new Seis::RangeSelData( false );
    sd3->setZRange( zgate_ );
    rdr3d.setSelData( sd3 );
    // Unusable readers do not abort the run: each trace is then reported and skipped, and the ties
    // end up with the neutral values.
    const bool rdrok = seis2d_ && seis3d_ && rdr2d.isOK() && rdr3d.isOK()
		    && rdr2d.prepareWork() && rdr3d.prepareWork();

    SeisTrc trc2d, trc3d;
    TypeSet<int> trcs;
    for ( od_int64 idx=start; idx<=stop && shouldContinue(); idx++ )
    {
	const int tidx = int( idx );
	BufferString linea, lineb;
	int first, last;
	if ( !misties_.get(tidx,linea,first,lineb,last) )
	{
	    ErrMsg( BufferString("MistieEstimator2D3D::doWork - could not get "
		"intersection details at index: ",tidx) );
	    addToNrDone( 1 );
	    continue;
	}

	const Pos::GeomID gid = Survey::GM().getGeomID( lineb );
	const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	Mistie::getSampledTraces( first, last, trcstep_, trcs );
	double zsum = 0, ampsum = 0, qsum = 0, cossum = 0, sinsum = 0;
	int nrpairs = 0;
	for ( int trcnr : trcs )
	{
	    if ( !rdrok || !rdr2d.getAt(TrcKey(gid,trcnr),trc2d)
		 || trc2d.isNull() )
	    {
		ErrMsg( BufferString("MistieEstimator2D3D::doWork - could not "
		    "get 2D trace data for line: ",lineb," Trace: ",trcnr) );
		continue;
	    }

	    // The line's geometry places the trace number; the trace headers
	    // of a computed data set may not hold a position
	    Coord pos = geom2d ? geom2d->getPosByTrcNr( trcnr ) : Coord::udf();
	    if ( !pos.isDefined() )
		pos = trc2d.info().coord;
	    // The 2D position is converted to a bin, and the 3D trace at that bin is the partner for
	    // the comparison.
	    const BinID bid = SI().transform( pos );
	    if ( !rdr3d.getAt(TrcKey(bid),trc3d) || trc3d.isNull() )
	    {
		ErrMsg( BufferString("MistieEstimator2D3D::doWork - could not "
		    "get 3D trace at Inl/Crl: ",bid.inl(),"/",bid.crl()) );
		continue;
	    }

	    float z, ph, amp, q;
	    // Both traces must be on a common sampling within the gate before they can be compared. A
	    // pair failing either step is left out of the averages.
	    if ( !Mistie::equaliseSampling(trc3d,trc2d,zgate_)
	      || !Mistie::estimateTie(trc3d,trc2d,maxshift_,full_,z,ph,amp,q) )
		continue;

	    nrpairs++;
	    zsum += z; ampsum += amp; qsum += q;
	    // Phase is averaged as a direction because it wraps around: 170 and -170 degrees average
	    // to 180 in size, where a plain mean would give 0.
	    cossum += std::cos( ph * M_PI / 180. );
	    sinsum += std::sin( ph * M_PI / 180. );
	}

	if ( nrpairs > 0 )
	    misties_.set( tidx, float(zsum/nrpairs),
			  float(std::atan2(sinsum,cossum) * 180. / M_PI),
			  float(ampsum/nrpairs), float(qsum/nrpairs) );
	else
	    misties_.set( tidx, 0.f, 0.f, 1.f, 0.f );
	// Quality 0 distinguishes a tie without a usable pair from a measured zero shift.
	addToNrDone( 1 );
    }
    return true;
}


// MistieEstimatorFromHorizon2D3D

MistieEstimatorFromHorizon2D3D::MistieEstimatorFromHorizon2D3D(
		const MultiID& hor3d, const MultiID& hor2d,
		const ManagedObjectSet<Seis::RangeSelData>& ovlps,
		int trcstep )
    : hor3did_(hor3d)
    , hor2did_(hor2d)
    , trcstep_(trcstep)
{
    Mistie::addOverlapTies( "3D", ovlps, misties_ );
}


MistieEstimatorFromHorizon2D3D::~MistieEstimatorFromHorizon2D3D()
{
    release();
}


// Clearing the pointers makes repeated calls harmless; doPrepare, doFinish and the destructor all
// call this.
void MistieEstimatorFromHorizon2D3D::release()
{
    if ( hor2d_ ) hor2d_->unRef();
    if ( hor3d_ ) hor3d_->unRef();
    hor2d_ = nullptr;
    hor3d_ = nullptr;
}


bool MistieEstimatorFromHorizon2D3D::doPrepare( int )
{
    release();
    if ( hor3did_.isUdf() || hor2did_.isUdf() )
	return false;

    RefMan<EM::EMObject> obj2d = EM::EMM().loadIfNotFullyLoaded( hor2did_ );
    if ( !obj2d )
    {
	ErrMsg( "MistieEstimatorFromHorizon2D3D::doPrepare - loading 2D input "
		"horizon failed" );
	return false;
    }
    RefMan<EM::EMObject> obj3d = EM::EMM().loadIfNotFullyLoaded( hor3did_ );
    if ( !obj3d )
    {
	ErrMsg( "MistieEstimatorFromHorizon2D3D::doPrepare - loading 3D input "
		"horizon failed" );
	return false;
    }

    auto* h3 = dynamic_cast<EM::Horizon3D*>( obj3d.ptr() );
    auto* h2 = dynamic_cast<EM::Horizon2D*>( obj2d.ptr() );
    if ( !h3 || !h2 )
    {
	ErrMsg( "MistieEstimatorFromHorizon2D3D::doPrepare - casting horizons "
		"failed" );
	return false;
    }

    // These references keep the horizons alive for doWork after the local RefMan objects go out of
    // scope.
    h3->ref(); h2->ref();
    hor3d_ = h3; hor2d_ = h2;
    return true;
}


bool MistieEstimatorFromHorizon2D3D::doWork( od_int64 start, od_int64 stop,
					     int )
{
    // Converts Z differences to display units, for example seconds to milliseconds with a factor
    // of 1000.
    const float uf = float( SI().zDomain().userFactor() );
    TypeSet<int> trcs;
    for ( od_int64 idx=start; idx<=stop && shouldContinue(); idx++ )
    {
	const int tidx = int( idx );
	BufferString linea, lineb;
	int first, last;
	if ( !misties_.get(tidx,linea,first,lineb,last) )
	{
	    ErrMsg( BufferString("MistieEstimatorFromHorizon2D3D::doWork - "
		"could not get intersection details at index: ",tidx) );
	    addToNrDone( 1 );
	    continue;
	}

	const Pos::GeomID gid = Survey::GM().getGeomID( lineb );
	Mistie::getSampledTraces( first, last, trcstep_, trcs );
	double sum = 0;
	int count = 0;
	for ( int trcnr : trcs )
	{
	    // Traces where either horizon has no value are skipped and do not count in the average.
	    const Coord3 pos = hor2d_->getPos( gid, trcnr );
	    if ( !pos.isDefined() )
		continue;
	    const float z3d = hor3d_->getZ( SI().transform(pos.coord()) );
	    if ( mIsUdf(z3d) )
		continue;
	    // 2D minus 3D, so a positive result means the 2D horizon has the larger Z: 1.204 s against
	    // 1.200 s adds +4 ms.
	    sum += (pos.z - z3d) * uf;
	    count++;
	}

	Threads::Locker locker( lock_ );
	// Horizons carry no phase or amplitude, so those stay neutral; quality is 1 as soon as one
	// trace contributed, otherwise 0.
	if ( count > 0 )
	    misties_.set( tidx, float(sum/count), 0.f, 1.f, 1.f );
	else
	    misties_.set( tidx, 0.f, 0.f, 1.f, 0.f );
	addToNrDone( 1 );
    }
    return true;
}


bool MistieEstimatorFromHorizon2D3D::doFinish( bool )
{
    release();
    return true;
}
