/*
 * Runs one node of an attribute computation: per position it pulls the input traces, computes the
 * enabled outputs over the needed sample range and keeps the result for later requests. A
 * consumer's getData looks in the cache and on a miss goes through computeAt, which places the
 * inputs at the same position, gathers them, obtains a holder and runs computeData, split over
 * threads where allowed. Inputs, outputs, needed range and reach have to be set before positions
 * are requested, because holder layout and cache retention depend on them. Holders belong to the
 * provider that made them and circulate between the cache and two spare lists.
 */
#include "attribprovider.h"
#include "attribdescset.h"
#include "paralleltask.h"
#include "survinfo.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Attrib
{

Provider::Provider( Desc& desc )
    : desc_(desc)
    , is2d_(desc.is2D())
    , zistime_(SI().zIsTime())
    , zfactor_(float(SI().zDomain().userFactor()))
    , refstep_(SI().zStep())
    , geomid_(Pos::GeomID::get3D())
{
    desc_.ref();
    inputs_.allowNull( true );
    // Written as a negated comparison so that a NaN step also gets the fallback.
    if ( !(refstep_ > 0) || mIsUdf(refstep_) )
	refstep_ = zistime_ ? 0.004f : 10.f;
    for ( int idx=0; idx<desc_.nrInputs(); idx++ )
    {
	// A null placeholder per described input keeps inputs_ and dataidxs_ index-aligned with the
	// description until setInput connects the real providers.
	inputs_.add( nullptr );
	const Desc* inp = desc_.getInput( idx );
	dataidxs_.add( inp ? inp->selectedOutput() : -1 );
    }
    outputinterest_.setSize( desc_.nrOutputs(), 0 );
    uiString msg;
    if ( !desc_.isSatisfied(&msg) )
	{ isok_ = false; errmsg_ = msg; }
}


Provider::~Provider()
{
    clearCache();
    for ( Provider* p : inputs_ )
	if ( p ) p->unRef();
    desc_.unRef();
}


void Provider::getCompNames( BufferStringSet& nms ) const
{
    nms.setEmpty();
    for ( int idx=0; idx<nrOutputs(); idx++ )
	nms.add( nrOutputs()==1 ? BufferString(desc_.userRef())
		 : BufferString(desc_.userRef()," ",idx+1) );
}


// Stops at the first connected input without a trace, which makes computeAt return null for the
// position.
bool Provider::getInputData( const BinID& relpos, int )
{
    // A plain attribute without its own gathering: every input must be there.
    for ( Provider* inp : inputs_ )
	if ( inp && !inp->getData(relpos) ) return false;
    return true;
}

bool Provider::computeData( const DataHolder&, const BinID&, int, int,
			    int ) const
{ return false; }


void Provider::setInput( int idx, Provider* p )
{
    if ( !inputs_.validIdx(idx) ) return;
    // The new provider is referenced before the old one is released, so setting the same provider
    // again cannot drop its last reference.
    if ( p ) p->ref();
    Provider* old = inputs_.replace( idx, p );
    if ( old ) old->unRef();
    const Desc* inp = desc_.getInput( idx );
    dataidxs_[idx] = inp ? inp->selectedOutput() : -1;
}


BinID Provider::getStepoutStep() const
{
    // The first connected input decides, recursively down the chain; the survey steps apply only
    // where nothing is connected.
    for ( const Provider* p : inputs_ )
	if ( p ) return p->getStepoutStep();
    return is2d_ ? BinID(1,1) : BinID( SI().inlStep(), SI().crlStep() );
}

float Provider::inldist() const
{ return float( SI().inlDistance() / (SI().inlStep() ? SI().inlStep() : 1) ); }
float Provider::crldist() const
{ return float( SI().crlDistance() / (SI().crlStep() ? SI().crlStep() : 1) ); }


void Provider::enableOutput( int out, bool yn )
{
    if ( outputinterest_.size() < desc_.nrOutputs() )
	outputinterest_.setSize( desc_.nrOutputs(), 0 );
    if ( outputinterest_.validIdx(out) ) outputinterest_[out] = yn ? 1 : 0;
}

void Provider::enableAllOutputs()
{
    outputinterest_.setSize( desc_.nrOutputs(), 0 );
    outputinterest_.setAll( 1 );
}

void Provider::includeNeeded( const Interval<int>& rg )
{
    // The range only grows: -5 to 10 followed by 0 to 20 gives -5 to 20.
    Interval<int> r( rg ); r.sort();
    if ( needed_.isUdf() ) needed_ = r;
    else needed_.include( r, false );
}

void Provider::includeReach( const BinID& r )
{
    // Each axis keeps its own largest distance, sign dropped: (-2,3) and then (1,-5) give a reach
    // of (2,5).
    reach_.inl() = std::max( reach_.inl(), std::abs(r.inl()) );
    reach_.crl() = std::max( reach_.crl(), std::abs(r.crl()) );
}


void Provider::clearCache()
{
    // Releasing moves holders to the spare lists, so those lists must be emptied after the cache,
    // not before.
    for ( auto& e : cache_ ) releaseHolder( e.second );
    cache_.clear();
    deepErase( spare_ );
    deepErase( spareviews_ );
}

void Provider::releaseHolder( DataHolder* dh )
{
    if ( !dh ) return;
    // Views are kept apart because their arrays point at samples held elsewhere, which
    // newOutputHolder would overwrite when re-using one. Each list is capped at 1024 holders.
    ObjectSet<DataHolder>& spare = dh->isView() ? spareviews_ : spare_;
    if ( spare.size() < 1024 ) spare.add( dh );
    else delete dh;
}

void Provider::purgeCache( const BinID& pos )
{
    for ( auto it=cache_.begin(); it!=cache_.end(); )
    {
	const BinID& b = it->first;
	// In 2D, traces ahead of the position stay and those further behind than the reach go; another
	// line's traces all go. In 3D whole inlines stay or go, whatever the crossline.
	const bool keep = is2d_
	    ? b.lineNr()==pos.lineNr() && b.trcNr() >= pos.trcNr()-reach_.crl()
	    : std::abs( b.inl()-pos.inl() ) <= reach_.inl();
	if ( keep ) { ++it; continue; }
	releaseHolder( it->second );
	it = cache_.erase( it );
    }
}


const DataHolder* Provider::getData( const BinID& relpos, int )
{
    const BinID pos( curpos_.first + relpos.first,
		     curpos_.second + relpos.second );
    auto it = cache_.find( pos );
    // A cached null counts as found, so a failed position is not computed again while its entry is
    // kept.
    if ( it != cache_.end() ) return it->second;
    // While computing, the provider's position is the one computed.
    const BinID consumerpos = curpos_;
    curpos_ = pos;
    DataHolder* dh = computeAt( pos );
    curpos_ = consumerpos;
    cache_[pos] = dh;
    return dh;
}


DataHolder* Provider::computeTrace( const BinID& pos )
{
    // Bypasses the cache and, unlike getData, leaves the current position at pos.
    curpos_ = pos;
    return computeAt( pos );
}


// Four samples a store: a plain fill with this (non-zero) pattern is a
// scalar loop at -O2, a fifth of the engine's time per trace of a copy.
static void fillUndefined( float* arr, int nr )
{
    // Copying the vector with memcpy puts no alignment demand on arr. For nr = 10, two stores
    // cover eight samples and the scalar loop the last two.
    typedef float Float4 __attribute__((vector_size(16)));
    const float u = mUdf(float);
    const Float4 u4 = { u, u, u, u };
    int idx = 0;
    for ( ; idx+4<=nr; idx+=4 )
	std::memcpy( arr+idx, &u4, sizeof(u4) );
    for ( ; idx<nr; idx++ )
	arr[idx] = u;
}


namespace
{
// Of a run of nrsamples samples from absolute index z0, the part
// [first,stop) a holder's samples cover (first == stop: none).
void coveredPart( const DataHolder& h, int z0, int nrsamples,
		  int& first, int& stop )
{
    // For a holder of 50 samples from index 100, a run of 20 from 95 gives off = -5 and the part
    // [5,20); a run from 140 gives [0,10). The 64-bit difference avoids integer overflow.
    const od_int64 off = od_int64(z0) - h.z0_;
    first = int( std::clamp<od_int64>( -off, 0, nrsamples ) );
    stop = int( std::clamp<od_int64>( h.nrsamples_-off, first, nrsamples ) );
}

float* seriesArray( const DataHolder& h, int idx )
{
    // The unsigned comparison also rejects negative indices, such as the -1 of an input without a
    // description.
    const TypeSet<float*>& arrs = h.arrays();
    return unsigned(idx) < unsigned(arrs.size()) ? arrs[idx] : nullptr;
}
}


void Provider::getInputValues( const DataHolder& h, int dataidx, int z0,
			       int nrsamples, float* vals )
{
    if ( nrsamples < 1 ) return;
    const float* arr = seriesArray( h, dataidx );
    // With a null series both stay 0, so the last fill sets the whole run undefined.
    int first = 0, stop = 0;
    if ( arr ) coveredPart( h, z0, nrsamples, first, stop );
    fillUndefined( vals, first );
    if ( stop > first )
	std::memcpy( vals+first, arr + (od_int64(z0)-h.z0_+first),
		     size_t(stop-first)*sizeof(float) );
    fillUndefined( vals+stop, nrsamples-stop );
}


void Provider::setOutputValues( const DataHolder& h, int outidx, int z0,
				int nrsamples, const float* vals )
{
    float* arr = seriesArray( h, outidx );
    if ( !arr || nrsamples < 1 ) return;
    int first, stop;
    coveredPart( h, z0, nrsamples, first, stop );
    if ( stop > first )
	std::memcpy( arr + (od_int64(z0)-h.z0_+first), vals+first,
		     size_t(stop-first)*sizeof(float) );
}


void Provider::copyInputValues( const DataHolder& in, int dataidx,
				const DataHolder& out, int outidx, int z0,
				int nrsamples )
{
    float* outarr = seriesArray( out, outidx );
    if ( !outarr || nrsamples < 1 ) return;
    int ofirst, ostop;
    coveredPart( out, z0, nrsamples, ofirst, ostop );
    if ( ostop <= ofirst ) return;
    // Within the written part: the samples the input holds, undefined
    // around them.
    const float* inarr = seriesArray( in, dataidx );
    // Starting both at ostop makes the first fill cover the entire written part when the input
    // series is null.
    int ifirst = ostop, istop = ostop;
    if ( inarr ) coveredPart( in, z0, nrsamples, ifirst, istop );
    // Clamping keeps the three pieces in order and inside the output: with a written part [0,20)
    // and input for [5,15), five samples are filled, ten copied and five filled.
    ifirst = std::clamp( ifirst, ofirst, ostop );
    istop = std::clamp( istop, ifirst, ostop );
    const od_int64 ooff = od_int64(z0) - out.z0_;
    fillUndefined( outarr+(ooff+ofirst), ifirst-ofirst );
    if ( istop > ifirst )
	std::memcpy( outarr+(ooff+ifirst), inarr+(od_int64(z0)-in.z0_+ifirst),
		     size_t(istop-ifirst)*sizeof(float) );
    fillUndefined( outarr+(ooff+istop), ostop-istop );
}


DataHolder* Provider::newOutputHolder( bool fill )
{
    if ( needed_.isUdf() ) return nullptr;
    // Both ends are included: 10 to 20 is 11 samples.
    const int nrsamp = needed_.stop - needed_.start + 1;
    while ( !spare_.isEmpty() )
    {
	DataHolder* dh = spare_.pop();
	// A spare fits only if its length, series count and pattern of null series match the current
	// setup. Others are deleted, so leftovers of an earlier setup drain away.
	bool fits = dh->nrsamples_ == nrsamp && dh->nrSeries() == nrOutputs();
	for ( int out=0; fits && out<nrOutputs(); out++ )
	    fits = (dh->arrays()[out] != nullptr) == isOutputEnabled( out );
	if ( !fits ) { delete dh; continue; }
	dh->z0_ = needed_.start;
	// A re-used holder still contains another position's samples.
	if ( fill )
	    for ( float* arr : dh->arrays() )
		if ( arr ) fillUndefined( arr, nrsamp );
	return dh;
    }
    DataHolder* dh = new DataHolder( needed_.start, nrsamp );
    for ( int out=0; out<nrOutputs(); out++ )
	dh->add( !isOutputEnabled(out) );
    return dh;
}


DataHolder* Provider::newViewHolder()
{
    if ( needed_.isUdf() ) return nullptr;
    const int nrsamp = needed_.stop - needed_.start + 1;
    while ( !spareviews_.isEmpty() )
    {
	DataHolder* dh = spareviews_.pop();
	bool fits = dh->nrsamples_ == nrsamp && dh->nrSeries() == nrOutputs();
	for ( int out=0; fits && out<nrOutputs(); out++ )
	    fits = (dh->series(out) != nullptr) == isOutputEnabled( out );
	if ( !fits ) { delete dh; continue; }
	// The re-used views still point at earlier samples, so the caller must call setView on every
	// enabled series before anything reads them.
	dh->z0_ = needed_.start;
	return dh;
    }
    // Placeholder arrays until pointed at the samples.
    static const float none = mUdf(float);
    DataHolder* dh = new DataHolder( needed_.start, nrsamp );
    for ( int out=0; out<nrOutputs(); out++ )
	dh->addView( isOutputEnabled(out) ? &none : nullptr );
    return dh;
}


DataHolder* Provider::computeAt( const BinID& pos )
{
    // Inputs resolve relative positions against their own current position, so it has to be set
    // before getInputData.
    for ( Provider* inp : inputs_ )
	if ( inp ) inp->setCurrentPosition( pos );
    const BinID relpos( 0, 0 );
    if ( !getInputData(relpos,0) )
	return nullptr;
    DataHolder* dh = newOutputHolder( !setsEverySample() );
    if ( !dh ) return nullptr;
    if ( !runComputeData(*dh,relpos,dh->z0_,dh->nrsamples_) )
	{ releaseHolder( dh ); return nullptr; }
    return dh;
}


bool Provider::runComputeData( const DataHolder& out, const BinID& relpos,
			       int z0, int nrsamples ) const
{
    int nrchunks = 1;
    if ( nrcompthreads_ > 1 && allowParallelComputation() )
    {
	// Chunks hold at least minChunkSize samples: 200 samples with four threads give 200/64 = 3
	// chunks, [0,66), [66,133) and [133,200). Fewer than 128 samples run as one call.
	nrchunks = std::min( nrcompthreads_, nrsamples / minChunkSize() );
	if ( nrchunks < 1 ) nrchunks = 1;
    }
    if ( nrchunks == 1 )
	return computeData( out, relpos, z0, nrsamples, 0 );

    // Atomic because several chunks may clear it at once. One failing chunk fails the whole
    // position, though the others still run.
    std::atomic<bool> allok( true );
    Threads::runOnPool( nrchunks, [&]( int ichunk )
    {
	const int start = int( od_int64(nrsamples) * ichunk / nrchunks );
	const int stop = int( od_int64(nrsamples) * (ichunk+1) / nrchunks );
	if ( !computeData(out,relpos,z0+start,stop-start,ichunk) )
	    allok = false;
    } );
    return allok;
}

} // namespace Attrib
