#include "attribdataholder.h"

namespace Attrib
{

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

} // namespace Attrib
