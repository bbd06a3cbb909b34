/*
 * Measures the ties at crossings of 2D lines and stores the results in a tie table. The
 * constructors enter the crossings with quality 0; doWork then takes a range of rows, fetches both
 * ends of each tie and writes the outcome into that same row. Threads share the table but work on
 * different rows, so its size and names must not change during a run. One variant correlates two
 * seismic traces, the other subtracts two horizon picks and depends on doPrepare to load the
 * horizon and doFinish to let go of it.
 */
#include "mistieestimator.h"
#include "mistiekernel.h"

#include "emhorizon2d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioobj.h"
#include "line2dintersection.h"
#include "seisseldata.h"
#include "seistrc.h"
#include "seistrcreader.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <cmath>

void Mistie::addCrossingTies( const Line2DInterSectionSet& crossings,
			      MistieData& md )
{
    for ( const Line2DInterSection* entry : crossings )
    {
	if ( !entry )
	    continue;
	const Pos::GeomID gida = entry->geomID();
	const BufferString linea = Survey::GM().getName( gida );
	const Survey::Geometry* geom = Survey::GM().getGeometry( gida );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	for ( int ipt=0; ipt<entry->size(); ipt++ )
	{
	    const Line2DInterSection::Point& pt = entry->getPoint( ipt );
	    const BufferString lineb = Survey::GM().getName( pt.line );
	    const Coord pos = geom2d ? geom2d->getPosByTrcNr( pt.mytrcnr )
				     : Coord::udf();
	    // A crossing met again from its other line has the same key in the table. Without replace
	    // the row entered first stays, with its own line as A.
	    md.add( linea, pt.mytrcnr, lineb, pt.linetrcnr, pos,
		    0.f, 0.f, 1.f, 0.f, false );
	}
    }
}


bool Mistie::equaliseSampling( SeisTrc& a, SeisTrc& b,
			       const Interval<float>& zgate )
{
    const float sra = a.info().sampling.step;
    const float srb = b.info().sampling.step;
    if ( mIsEqual(sra,srb,1e-6f*std::fabs(sra)) )
	return true;

    // The trace with the larger step is refined, so the finer one keeps all its samples.
    SeisTrc& coarse = sra > srb ? a : b;
    const float finesr = sra > srb ? srb : sra;
    coarse.info().pick = 0.f;	// the gate is absolute Z
    SeisTrc* res = coarse.getRelTrc( ZGate(zgate.start,zgate.stop), finesr );
    if ( !res )
	return false;
    coarse = *res;
    delete res;
    return true;
}


bool Mistie::estimateTie( const SeisTrc& a, const SeisTrc& b, float maxshift,
			  bool full, float& z, float& ph, float& amp,
			  float& q )
{
    z = 0.f; ph = 0.f; amp = 1.f; q = 0.f;
    const bool ok = full ? estimateMistie( a, b, maxshift, z, ph, amp, q )
			 : estimateZMistie( a, b, maxshift, z, q );
    // The outputs are reset as a group, because the kernel may have filled some of them before
    // another proved unusable. A ratio that is not positive is refused too, since corrections and
    // reversal work by division.
    if ( !ok || !std::isfinite(z) || !std::isfinite(ph)
	     || !std::isfinite(amp) || !std::isfinite(q) || amp <= 0.f )
    {
	z = 0.f; ph = 0.f; amp = 1.f; q = 0.f;
	return false;
    }
    return true;
}


// MistieEstimatorFromSeismic

MistieEstimatorFromSeismic::MistieEstimatorFromSeismic( const IOObj* seis2d,
		Line2DInterSectionSet& crossings, Interval<float> zgate,
		float maxshift, bool full )
    : seis2d_(seis2d)
    , zgate_(zgate)
    , maxshift_(maxshift)
    , full_(full)
{
    Mistie::addCrossingTies( crossings, misties_ );
}


MistieEstimatorFromSeismic::MistieEstimatorFromSeismic(
			const MistieEstimatorFromSeismic& oth )
    : MistieEstimator(oth.name(),oth.misties_)
    , seis2d_(oth.seis2d_)
    , zgate_(oth.zgate_)
    , maxshift_(oth.maxshift_)
    , full_(oth.full_)
{}


bool MistieEstimatorFromSeismic::doWork( od_int64 start, od_int64 stop, int )
{
    // One reader per thread: random access to any line of the data set
    SeisTrcReader rdr( seis2d_ );
    Seis::RangeSelData* sd = new Seis::RangeSelData( true );
    sd->setZRange( zgate_ );
    rdr.setSelData( sd );
    // Without a working reader the loop still runs, so the rows it reaches are set to quality 0
    // and counted as done.
    const bool rdrok = seis2d_ && rdr.isOK() && rdr.prepareWork();

    SeisTrc trca, trcb;
    for ( od_int64 idx=start; idx<=stop && shouldContinue(); idx++ )
    {
	const int tidx = int( idx );
	float z = 0.f, ph = 0.f, amp = 1.f, q = 0.f;
	BufferString linea, lineb;
	int trcnra, trcnrb;
	if ( !misties_.get(tidx,linea,trcnra,lineb,trcnrb) )
	{
	    ErrMsg( BufferString("MistieEstimatorFromSeismic::doWork - could "
		"not get intersection details at index: ",tidx) );
	    addToNrDone( 1 );
	    continue;
	}

	const Pos::GeomID gida = Survey::GM().getGeomID( linea );
	const Pos::GeomID gidb = Survey::GM().getGeomID( lineb );
	const bool haveboth = rdrok
	    && rdr.getAt( TrcKey(gida,trcnra), trca ) && !trca.isNull()
	    && rdr.getAt( TrcKey(gidb,trcnrb), trcb ) && !trcb.isNull();
	if ( !haveboth )
	    ErrMsg( BufferString("MistieEstimatorFromSeismic::doWork - could "
		"not get trace data for: ",linea," ",lineb) );
	else if ( Mistie::equaliseSampling(trca,trcb,zgate_) )
	    Mistie::estimateTie( trca, trcb, maxshift_, full_, z, ph, amp, q );

	// Failures arrive here too, with the neutral values from the top of the loop. This set touches
	// only the measured values of one row, not the names or the index.
	misties_.set( tidx, z, ph, amp, q );
	addToNrDone( 1 );
    }
    return true;
}


// MistieEstimatorFromHorizon

MistieEstimatorFromHorizon::MistieEstimatorFromHorizon( const MultiID& key,
		Line2DInterSectionSet& crossings )
    : horid_(key)
{
    Mistie::addCrossingTies( crossings, misties_ );
}


MistieEstimatorFromHorizon::MistieEstimatorFromHorizon(
			const MistieEstimatorFromHorizon& oth )
    : MistieEstimator(oth.name(),oth.misties_)
    , horid_(oth.horid_)
    , hor_(oth.hor_)
{
    // Each copy holds its own reference, which its destructor gives back.
    if ( hor_ )
	hor_->ref();
}


MistieEstimatorFromHorizon::~MistieEstimatorFromHorizon()
{
    release();
}


void MistieEstimatorFromHorizon::release()
{
    if ( hor_ )
	hor_->unRef();
    // With the pointer cleared, a second call, such as the destructor's after doFinish, does not
    // give the reference back twice.
    hor_ = nullptr;
}


// doWork uses hor_ without a test, so it relies on this having returned true. The release at the
// start gives back the reference of an earlier run, which would otherwise be lost.
bool MistieEstimatorFromHorizon::doPrepare( int )
{
    release();
    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( horid_ );
    if ( !obj )
    {
	ErrMsg( "MistieEstimatorFromHorizon::doPrepare - loading 2D horizon "
		"failed" );
	return false;
    }

    // The reference is taken before the cast, so the failure branch has one to give back.
    obj->ref();
    hor_ = dynamic_cast<EM::Horizon2D*>( obj );
    if ( !hor_ )
    {
	ErrMsg( "MistieEstimatorFromHorizon - casting 2D horizon failed" );
	obj->unRef();
	return false;
    }
    return true;
}


bool MistieEstimatorFromHorizon::doWork( od_int64 start, od_int64 stop, int )
{
    const float uf = float( SI().zDomain().userFactor() );
    for ( od_int64 idx=start; idx<=stop && shouldContinue(); idx++ )
    {
	const int tidx = int( idx );
	BufferString linea, lineb;
	int trcnra, trcnrb;
	if ( !misties_.get(tidx,linea,trcnra,lineb,trcnrb) )
	{
	    ErrMsg( BufferString("MistieEstimatorFromHorizon::doWork - could "
		"not get intersection details at index: ",tidx) );
	    addToNrDone( 1 );
	    continue;
	}

	// The result is B minus A in display units, the same sign as in the trace kernel: picks at
	// 1.000 and 1.012 with a factor of 1000 give 12.
	const float za = hor_->getZ( Survey::GM().getGeomID(linea), trcnra );
	const float zb = hor_->getZ( Survey::GM().getGeomID(lineb), trcnrb );
	if ( mIsUdf(za) || mIsUdf(zb) )
	    misties_.set( tidx, 0.f, 0.f, 1.f, 0.f );	// a missing pick
	else
	    misties_.set( tidx, (zb-za)*uf, 0.f, 1.f, 1.f );
	addToNrDone( 1 );
    }
    return true;
}


bool MistieEstimatorFromHorizon::doFinish( bool )
{
    release();
    return true;
}
