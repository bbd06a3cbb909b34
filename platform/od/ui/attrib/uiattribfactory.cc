/*
 * Keeps the attribute editors in one process-wide list and makes editors from it on request.
 * Lookups run through that list in order, by attribute name or by display name, and the other
 * methods build on them. Disabling an entry hides it from create() and getDisplayNames(), but the
 * lookups still find it.
 */
#include "uiattribfactory.h"
#include "uiattrdesced.h"

uiAttribFactory& uiAF()
{ static uiAttribFactory f; return f; }

int uiAttribFactory::indexOf( const char* nm ) const
{
    for ( size_t i=0; i<entries_.size(); i++ )
	if ( entries_[i].attrnm_ == nm ) return int(i);
    return -1;
}

int uiAttribFactory::indexOfDispName( const char* nm ) const
{
    for ( size_t i=0; i<entries_.size(); i++ )
	if ( entries_[i].dispnm_ == nm ) return int(i);
    return -1;
}

int uiAttribFactory::add( const char* dispnm, const char* attrnm,
			  const char* grpnm, Creator c, int dom, int dim )
{
    const int idx = indexOf( attrnm );
    Entry e;
    e.dispnm_ = dispnm; e.attrnm_ = attrnm; e.grpnm_ = grpnm;
    e.creator_ = c; e.domtyp_ = dom; e.dimtyp_ = dim;
    // A known attribute name keeps its id and its place in the list, but the new entry starts
    // enabled even if the old one was disabled.
    if ( idx >= 0 )
    {
	e.id_ = entries_[idx].id_;
	entries_[idx] = e;
	return e.id_;
    }
    e.id_ = nextid_++;
    entries_.push_back( e );
    return e.id_;
}

uiAttrDescEd* uiAttribFactory::create( uiParent* p, const char* nm, bool is2d,
				       bool isdispnm ) const
{
    const int idx = isdispnm ? indexOfDispName( nm ) : indexOf( nm );
    if ( idx < 0 || !entries_[idx].enabled_ || !entries_[idx].creator_ )
	return nullptr;
    return entries_[idx].creator_( p, is2d );
}

void uiAttribFactory::enable( const char* nm, bool yn )
{
    const int idx = indexOf( nm );
    if ( idx >= 0 ) entries_[idx].enabled_ = yn;
}

bool uiAttribFactory::isEnabled( const char* nm ) const
{
    const int idx = indexOf( nm );
    return idx >= 0 && entries_[idx].enabled_;
}

void uiAttribFactory::remove( const char* nm )
{
    const int idx = indexOf( nm );
    // Later entries move down one index, while their ids stay the same; nextid_ is not lowered, so
    // a removed id is not given out again.
    if ( idx >= 0 ) entries_.erase( entries_.begin()+idx );
}

BufferStringSet uiAttribFactory::getDisplayNames() const
{
    BufferStringSet res;
    for ( const auto& e : entries_ )
	if ( e.enabled_ ) res.add( e.dispnm_ );
    return res;
}
