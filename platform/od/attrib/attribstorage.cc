/*
 * Feeds stored seismic samples into the attribute engine. StoredSources::open turns a data set id
 * into a trace source, trying the in-memory registry first, then the registered openers, then
 * SeisTraceSource. StorageProvider opens its source on construction, checks its dimension, Z
 * sampling and component count, and in computeAt hands out a position's samples either as views
 * into the source's memory or as copies. MemSeisData keeps the samples of all its traces in one
 * block, and its registry holds a reference to each data set. Both registries are guarded by their
 * own mutex; the sample blocks are not.
 */
#include "attribstorage.h"
#include "attribseisio.h"
#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <cmath>

namespace Attrib
{

void StoredTraceSource::getComponentNames( BufferStringSet& nms ) const
{
    nms.setEmpty();
    for ( int idx=0; idx<nrComponents(); idx++ )
	nms.add( BufferString("Component ",idx+1) );
}


namespace
{
struct OpenerReg
{
    std::mutex lock_;
    std::vector<std::pair<BufferString,StoredSourceOpener>> openers_;
    static OpenerReg& inst() { static OpenerReg r; return r; }
};

struct MemReg
{
    std::mutex lock_;
    std::map<std::string,MemSeisData*> sets_;
    static MemReg& inst() { static MemReg r; return r; }
    // Gives back the reference that MemSeisData::add took for each entry.
    ~MemReg() { for ( auto& e : sets_ ) e.second->unRef(); }
};
}


void StoredSources::addOpener( const char* nm, const StoredSourceOpener& op )
{
    OpenerReg& reg = OpenerReg::inst();
    std::lock_guard<std::mutex> lock( reg.lock_ );
    // A known name has its opener replaced in place, so it keeps its turn in the order that open()
    // tries them.
    for ( auto& e : reg.openers_ )
	if ( e.first == nm ) { e.second = op; return; }
    reg.openers_.emplace_back( BufferString(nm), op );
}


namespace
{
// Reads from a MemSeisData through the source interface. Its RefMan keeps the data set alive after
// MemSeisData::remove has taken it out of the registry.
class MemSource : public StoredTraceSource
{
public:
    MemSource( MemSeisData* d ) : data_(d) {}
    bool isOK() const override		{ return data_; }
    bool is2D() const override		{ return data_->is2D(); }
    int nrComponents() const override	{ return data_->nrComponents(); }
    void getComponentNames( BufferStringSet& nms ) const override
    {
	if ( data_->componentNames().size() == nrComponents() )
	    nms = data_->componentNames();
	else
	    StoredTraceSource::getComponentNames( nms );
    }
    StepInterval<float> zSampling() const override
    { return data_->zSampling(); }
    TrcKeySampling horSampling() const override
    { return data_->horSampling(); }
    void getGeomIDs( TypeSet<Pos::GeomID>& ids ) const override
    { data_->getGeomIDs( ids ); }
    bool getTrcRange( Pos::GeomID g, StepInterval<int>& rg ) const override
    { return data_->getTrcRange( g, rg ); }
    bool getTrace( const TrcKey& tk, TypeSet<float>& vals ) override
    {
	if ( !data_->isPresent(tk) ) return false;
	const int nz = data_->nrZ();
	vals.setSize( nz*nrComponents() );
	for ( int comp=0; comp<nrComponents(); comp++ )
	{
	    const float* trc = data_->trace( tk, comp );
	    std::copy( trc, trc+nz, vals.arr()+comp*nz );
	}
	return true;
    }
    const float* traceData( const TrcKey& tk, int comp ) const override
    {
	// The data keeps samples for absent traces too, so the flag decides, not the pointer: null
	// here sends computeAt() to getTrace(), which then returns false.
	if ( !data_->isPresent(tk) ) return nullptr;
	return data_->trace( tk, comp );
    }
protected:
    RefMan<MemSeisData> data_;
};
}


StoredTraceSource* StoredSources::open( const char* id, uiString& err )
{
    err.setEmpty();
    RefMan<MemSeisData> mem = MemSeisData::find( id );
    if ( mem )
	return new MemSource( mem.ptr() );

    // The openers are copied so that they run without the lock held; one that calls addOpener()
    // would otherwise lock the mutex twice.
    std::vector<StoredSourceOpener> ops;
    {
	OpenerReg& reg = OpenerReg::inst();
	std::lock_guard<std::mutex> lock( reg.lock_ );
	for ( auto& e : reg.openers_ ) ops.push_back( e.second );
    }
    for ( auto& op : ops )
    {
	StoredTraceSource* src = op( id, err );
	if ( src ) return src;
	if ( !err.isEmpty() ) return nullptr;
    }
    StoredTraceSource* src = SeisTraceSource::open( id, err );
    if ( src || !err.isEmpty() ) return src;
    err = uiString( BufferString("No stored data found for '",id,"'") );
    return nullptr;
}


namespace
{
// Zeroed samples that cost nothing until written: large volumes are mapped
// from the system (in huge pages where it allows) and their pages are
// first touched by the threads that write them.
const size_t sMapFromBytes = size_t(8) << 20;

float* allocZeroed( size_t nrbytes, bool& mapped )
{
    mapped = nrbytes >= sMapFromBytes;
    // calloc(0) may return null, which would read as out of memory, hence at least one byte.
    if ( !mapped )
	return static_cast<float*>( std::calloc( nrbytes ? nrbytes : 1, 1 ) );
    void* p = mmap( nullptr, nrbytes, PROT_READ|PROT_WRITE,
		    MAP_PRIVATE|MAP_ANONYMOUS, -1, 0 );
    if ( p == MAP_FAILED ) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise( p, nrbytes, MADV_HUGEPAGE );
#endif
    return static_cast<float*>( p );
}

// nrbytes and mapped must be those of the allocation: munmap needs the full length, and mapped
// memory may not go to free().
void freeZeroed( float* p, size_t nrbytes, bool mapped )
{
    if ( !p ) return;
    if ( mapped ) munmap( p, nrbytes );
    else std::free( p );
}
}

// --- MemSeisData -----------------------------------------------------------

MemSeisData::MemSeisData( const TrcKeySampling& hs,
			  const StepInterval<float>& zs, int nrcomps )
    : is2d_(false), nrcomps_(nrcomps<1?1:nrcomps), hs_(hs), zs_(zs)
{ resize( hs_.totalNr() ); }

MemSeisData::MemSeisData( const StepInterval<float>& zs, int nrcomps )
    : is2d_(true), nrcomps_(nrcomps<1?1:nrcomps), hs_(false), zs_(zs)
{}

MemSeisData::~MemSeisData()
{ freeZeroed( data_, datasz_*sizeof(float), mapped_ ); }

// Grows the block to hold nrtrcs traces, keeping the samples already there; the block never
// shrinks. A growth can move it, so pointers taken from trace() earlier must be fetched again.
void MemSeisData::resize( od_int64 nrtrcs )
{
    const size_t sz = size_t(nrtrcs) * nrZ() * nrcomps_;
    if ( data_ && mapped_ && sz > datasz_ )
    {
	// Grows without copying (2D lines are added one by one); the new
	// pages are zero.
	void* p = mremap( data_, datasz_*sizeof(float), sz*sizeof(float),
			  MREMAP_MAYMOVE );
	if ( p == MAP_FAILED ) throw std::bad_alloc();
	data_ = static_cast<float*>( p );
	datasz_ = sz;
    }
    else if ( sz > datasz_ || !data_ )
    {
	bool mapped = false;
	float* d = allocZeroed( sz*sizeof(float), mapped );
	if ( !d ) throw std::bad_alloc();
	if ( data_ ) std::copy( data_, data_+datasz_, d );
	// mapped_ and datasz_ still describe the old block here; they are overwritten only after it is
	// freed.
	freeZeroed( data_, datasz_*sizeof(float), mapped_ );
	data_ = d;
	mapped_ = mapped;
	datasz_ = sz;
    }
    // Only the added flags become 1; those of earlier traces keep their value.
    present_.resize( size_t(nrtrcs), 1 );
}

void MemSeisData::addLine( Pos::GeomID g, const StepInterval<int>& rg )
{
    if ( !is2d_ ) return;
    // The new line starts where the earlier ones end: after lines of 100 and 50 traces its offset
    // is 150.
    od_int64 off = 0;
    for ( const Line& l : lines_ ) off += l.trcrg_.nrfeat();
    lines_.push_back( { g, rg, off } );
    resize( off + rg.nrfeat() );
}

void MemSeisData::getGeomIDs( TypeSet<Pos::GeomID>& ids ) const
{
    ids.erase();
    for ( const Line& l : lines_ ) ids.add( l.geomid_ );
}

bool MemSeisData::getTrcRange( Pos::GeomID g, StepInterval<int>& rg ) const
{
    for ( const Line& l : lines_ )
	if ( l.geomid_ == g ) { rg = l.trcrg_; return true; }
    return false;
}

// Maps a position to its trace number, or -1 outside the data. In 2D the first line with the
// geometry id decides: for offset 150 and traces 100 to 200 step 5, trace 110 gives 152 and trace
// 112 gives -1.
od_int64 MemSeisData::traceIndex( const TrcKey& tk ) const
{
    if ( is2d_ )
    {
	for ( const Line& l : lines_ )
	{
	    if ( l.geomid_ != tk.geomID() ) continue;
	    const int trcnr = tk.trcNr();
	    const StepInterval<int>& rg = l.trcrg_;
	    if ( trcnr < rg.start || trcnr > rg.stop
	      || (trcnr-rg.start) % rg.step ) return -1;
	    return l.offset_ + (trcnr-rg.start)/rg.step;
	}
	return -1;
    }
    if ( tk.is2D() || !hs_.includes(tk.binID()) ) return -1;
    return hs_.globalIdx( tk.binID() );
}

float* MemSeisData::trace( const TrcKey& tk, int comp )
{
    const od_int64 ti = traceIndex( tk );
    if ( ti < 0 || comp < 0 || comp >= nrcomps_ ) return nullptr;
    // Samples lie by trace, then component, then Z. With 2 components of 100 samples, trace 3,
    // component 1 starts at float (3*2+1)*100 = 700.
    return data_ + (ti*nrcomps_ + comp) * nrZ();
}

const float* MemSeisData::trace( const TrcKey& tk, int comp ) const
{ return const_cast<MemSeisData*>(this)->trace( tk, comp ); }

bool MemSeisData::isPresent( const TrcKey& tk ) const
{
    const od_int64 ti = traceIndex( tk );
    return ti >= 0 && present_[ti];
}

void MemSeisData::setPresent( const TrcKey& tk, bool yn )
{
    const od_int64 ti = traceIndex( tk );
    if ( ti >= 0 ) present_[ti] = yn ? 1 : 0;
}

void MemSeisData::setAll( float v )
{ std::fill( data_, data_+datasz_, v ); }

void MemSeisData::setTrace( od_int64 ti, float v )
{
    if ( ti < 0 || ti >= nrTraces() ) return;
    const od_int64 n = od_int64(nrcomps_) * nrZ();
    std::fill( data_+ti*n, data_+(ti+1)*n, v );
}

void MemSeisData::setAllPresent( bool yn )
{ std::fill( present_.begin(), present_.end(), yn ? 1 : 0 ); }

od_int64 MemSeisData::nrTraces() const	{ return od_int64(present_.size()); }

od_int64 MemSeisData::nrPresent() const
{
    od_int64 nr = 0;
    for ( char c : present_ ) nr += c ? 1 : 0;
    return nr;
}

void MemSeisData::add( const char* id, MemSeisData* d )
{
    if ( !d ) return;
    // Referenced before the old entry is released: adding the same object again under its id could
    // otherwise delete it in between.
    d->ref();
    MemReg& reg = MemReg::inst();
    std::lock_guard<std::mutex> lock( reg.lock_ );
    auto it = reg.sets_.find( id );
    if ( it != reg.sets_.end() )
	{ it->second->unRef(); it->second = d; }
    else
	reg.sets_[id] = d;
}

RefMan<MemSeisData> MemSeisData::find( const char* id )
{
    MemReg& reg = MemReg::inst();
    std::lock_guard<std::mutex> lock( reg.lock_ );
    auto it = reg.sets_.find( id ? id : "" );
    // The RefMan is made while the lock is held, so a remove() on another thread cannot delete the
    // data set first.
    return RefMan<MemSeisData>( it == reg.sets_.end() ? nullptr : it->second );
}

bool MemSeisData::remove( const char* id )
{
    MemReg& reg = MemReg::inst();
    std::lock_guard<std::mutex> lock( reg.lock_ );
    auto it = reg.sets_.find( id ? id : "" );
    if ( it == reg.sets_.end() ) return false;
    it->second->unRef();
    reg.sets_.erase( it );
    return true;
}


// --- StorageProvider -------------------------------------------------------

mAttribCreateInstance( StorageProvider )

Provider* StorageProvider::create( Desc& desc, uiString& err )
{
    StorageProvider* res = new StorageProvider( desc );
    // Held by a reference during the check, so unRef() disposes of a failed provider. On success
    // the count is given back without deletion and the caller gets an unreferenced object.
    res->ref();
    if ( res->isOK() )
	{ res->unRefNoDelete(); return res; }
    err = res->errMsg();
    res->unRef();
    return nullptr;
}

StorageProvider::StorageProvider( Desc& desc )
    : Provider(desc)
{
    // The base constructor may have failed already; its error is then left standing.
    if ( !isOK() ) return;
    const BufferString id = desc.getStoredIDStr();
    uiString err;
    source_ = StoredSources::open( id.buf(), err );
    if ( !source_ || !source_->isOK() )
    {
	isok_ = false;
	errmsg_ = !err.isEmpty() ? err : source_ ? source_->errMsg()
		: uiString( BufferString("Cannot open '",id.buf(),"'") );
	return;
    }
    if ( source_->is2D() != is2D() )
    {
	isok_ = false;
	errmsg_ = uiString( BufferString("'",desc.userRef(),"' is ",
			    source_->is2D() ? "2D" : "3D"," data, the attribute"
			    " set is for ",is2D() ? "2D" : "3D") );
	return;
    }
    zs_ = source_->zSampling();
    // Written as a negation so that a NaN step is refused too.
    if ( !(zs_.step > 0) || zs_.isUdf() )
    {
	isok_ = false;
	errmsg_ = uiString( BufferString("'",desc.userRef(),
					 "' has no valid Z sampling") );
	return;
    }
    const int nrcomps = source_->nrComponents();
    if ( desc.nrOutputs() != nrcomps )
	desc.setNrOutputs( 7, nrcomps );
    if ( desc.selectedOutput() >= nrcomps )
    {
	isok_ = false;
	errmsg_ = uiString( BufferString("'",desc.userRef(),"' has no "
			    "component ",desc.selectedOutput()+1) );
	return;
    }
    outputinterest_.setSize( nrcomps, false );
    refstep_ = zs_.step;
    // Index of the first sample on the grid of whole steps: start 100 with step 4 gives 25.
    firstidx_ = roundHalfAway( zs_.start / zs_.step );
    // The first sample must lie on the grid k * step: the attributes work
    // with absolute sample positions.
    if ( std::fabs(zs_.start - firstidx_*zs_.step) > 1e-3f*zs_.step )
    {
	isok_ = false;
	errmsg_ = uiString( BufferString("'",desc.userRef(),"' starts at Z ",
			    zs_.start," which is not a multiple of its step ",
			    zs_.step) );
    }
}

StorageProvider::~StorageProvider()
{ delete source_; }

void StorageProvider::getCompNames( BufferStringSet& nms ) const
{
    if ( source_ ) source_->getComponentNames( nms );
    else Provider::getCompNames( nms );
}

// In 2D the step comes from the provider's own line, else from the first line of the source, else
// it is 1.
BinID StorageProvider::getStepoutStep() const
{
    if ( !source_ ) return Provider::getStepoutStep();
    if ( is2D() )
    {
	StepInterval<int> rg;
	TypeSet<Pos::GeomID> ids;
	if ( source_->getTrcRange(geomid_,rg) ) return BinID( 1, rg.step );
	source_->getGeomIDs( ids );
	if ( !ids.isEmpty() && source_->getTrcRange(ids[0],rg) )
	    return BinID( 1, rg.step );
	return BinID( 1, 1 );
    }
    return source_->horSampling().step_;
}

DataHolder* StorageProvider::computeAt( const BinID& pos )
{
    if ( !source_ || needed_.isUdf() ) return nullptr;
    const TrcKey tk = is2D() ? TrcKey( geomid_, pos.trcNr() ) : TrcKey( pos );
    const int nz = zs_.nrSteps() + 1;
    const int nrcomps = source_->nrComponents();
    trcs_.assign( size_t(nrcomps), nullptr );
    bool direct = true;
    for ( int comp=0; comp<nrcomps; comp++ )
    {
	if ( !isOutputEnabled(comp) ) continue;
	trcs_[comp] = source_->traceData( tk, comp );
	if ( !trcs_[comp] ) { direct = false; break; }
    }
    if ( !direct )
    {
	if ( !source_->getTrace(tk,buf_) || buf_.size() < nz*nrcomps )
	    return nullptr;
	for ( int comp=0; comp<nrcomps; comp++ )
	    trcs_[comp] = buf_.arr() + comp*nz;
    }

    // Steps differ only when the engine found another reference step;
    // then the stored samples are taken at the nearest position.
    const bool samestep = std::fabs( refstep_-zs_.step ) < 1e-6f*zs_.step;
    // Counts from the first stored sample, and has meaning only when the steps agree: needed_
    // counts in refstep_, firstidx_ in zs_.step.
    const int first = needed_.start - firstidx_;
    const int nrneeded = needed_.stop - needed_.start + 1;
    // buf_ is overwritten at the next position, so only samples in the source's memory may be
    // viewed.
    if ( direct && samestep && first >= 0 && first+nrneeded <= nz )
    {
	// Samples kept in memory and wholly inside: read in place.
	DataHolder* dh = newViewHolder();
	for ( int comp=0; comp<nrOutputs(); comp++ )
	    if ( trcs_[comp] ) dh->setView( comp, trcs_[comp]+first );
	return dh;
    }

    DataHolder* dh = newOutputHolder( false );
    for ( int comp=0; comp<nrOutputs(); comp++ )
    {
	float* arr = dh->arrays()[comp];
	if ( !arr ) continue;
	const float* trc = trcs_[comp];
	if ( samestep )
	{
	    // The overlap copied, undefined outside the data.
	    const int lo = std::min( std::max( -first, 0 ), dh->nrsamples_ );
	    // Never below lo, so a window wholly outside copies nothing. With first -5, 11 stored
	    // samples and 21 wanted, lo is 5 and hi 16: samples 5 to 15 are copied, the rest
	    // undefined.
	    const int hi = std::max( std::min( nz-first, dh->nrsamples_ ), lo );
	    std::fill( arr, arr+lo, mUdf(float) );
	    std::copy( trc+(first+lo), trc+(first+hi), arr+lo );
	    std::fill( arr+hi, arr+dh->nrsamples_, mUdf(float) );
	    continue;
	}
	for ( int idx=0; idx<dh->nrsamples_; idx++ )
	{
	    const int absidx = dh->z0_ + idx;
	    // With refstep_ 3 and a trace from 100 in steps of 4, index 35 lies at 105, 1.25 steps in,
	    // so stored sample 1 is taken.
	    const int sidx =
		roundHalfAway( (absidx*refstep_ - zs_.start) / zs_.step );
	    arr[idx] = sidx >= 0 && sidx < nz ? trc[sidx] : mUdf(float);
	}
    }
    return dh;
}

} // namespace Attrib
