/*
 * Gives each pack its own id, lets flat packs own their array and keeps added packs alive through
 * one reference each in the manager.
 */
#include "datapack.h"
#include <atomic>

// Atomic, so packs made in different threads still get different ids.
static std::atomic<int> nextpackid_( 1 );

DataPack::DataPack( const char* cat )
    : category_(cat), id_(nextpackid_++)
{}

void FlatPosData::setRange( bool x1, const StepInterval<double>& r )
{ (x1 ? x1rg_ : x2rg_) = r; }

double FlatPosData::position( bool x1, int idx ) const
{ const auto& r = range( x1 ); return r.start + idx * r.step; }

FlatDataPack::FlatDataPack( const char* cat, Array2D<float>* arr )
    : DataPack(cat), arr_(arr)
{
    // An empty array stands in for null, because data() dereferences arr_ without a check.
    if ( !arr_ ) arr_.reset( new Array2DImpl<float>(0,0) );
}

FlatDataPack::~FlatDataPack()
{}

DataPackMgr::~DataPackMgr()
{
    for ( auto* p : packs_ ) p->unRef();
}

DataPack::ID DataPackMgr::add( DataPack* p )
{
    if ( !p ) return mUdf(int);
    // Adding a pack twice takes no second reference, so one release() undoes it.
    for ( auto* q : packs_ ) if ( q == p ) return p->id();
    p->ref();
    packs_.push_back( p );
    return p->id();
}

DataPack* DataPackMgr::get( DataPack::ID id ) const
{
    for ( auto* p : packs_ ) if ( p->id() == id ) return p;
    return nullptr;
}

void DataPackMgr::release( DataPack::ID id )
{
    for ( size_t i=0; i<packs_.size(); i++ )
	if ( packs_[i]->id() == id )
	{
	    DataPack* p = packs_[i];
	    packs_.erase( packs_.begin()+i );
	    p->unRef();
	    return;
	}
}

DataPackMgr& DPM()
{ static DataPackMgr mgr; return mgr; }
