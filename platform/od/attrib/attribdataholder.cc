/*
 * Keeps the series objects and their raw sample pointers in two parallel lists: each add appends
 * to both, null entries included, so one index fits both.
 */
#include "attribdataholder.h"

namespace Attrib
{

// A negative sample count becomes 0.
DataHolder::DataHolder( int z0, int nrsamples )
    : z0_(z0), nrsamples_(nrsamples<0?0:nrsamples)
{
    data_.allowNull( true );
}

DataHolder::~DataHolder()
{ deepErase( data_ ); }

ValueSeries<float>* DataHolder::add( bool addnull )
{
    ArrayValueSeries<float>* vs = addnull ? nullptr
			: new ArrayValueSeries<float>( nrsamples_ );
    data_.add( vs );
    arrs_.add( vs ? vs->arr() : nullptr );
    return vs;
}

ValueSeries<float>* DataHolder::addView( const float* arr )
{
    isview_ = true;
    // Read-only through the const holders the consumers get.
    float* a = const_cast<float*>( arr );
    ViewValueSeries<float>* vs = a ? new ViewValueSeries<float>( a, nrsamples_ )
				   : nullptr;
    data_.add( vs );
    arrs_.add( a );
    return vs;
}

void DataHolder::setView( int idx, const float* arr )
{
    // isview_ is what permits the static_cast below; null entries cannot be redirected.
    if ( !isview_ || !data_.validIdx(idx) || !data_[idx] ) return;
    float* a = const_cast<float*>( arr );
    static_cast<ViewValueSeries<float>*>( data_[idx] )->set( a, nrsamples_ );
    arrs_[idx] = a;
}

} // namespace Attrib
