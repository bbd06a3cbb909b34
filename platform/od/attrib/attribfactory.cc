/*
 * Keeps attribute templates with their creation functions in a list searched by name, and makes
 * description copies and providers from it. One mutex guards lookups and changes. It is released
 * before updateParams() or a creation function runs, so these may call the factory again without
 * deadlock.
 */
#include "attribfactory.h"
#include "attribprovider.h"

namespace Attrib
{

ProviderFactory& PF()
{
    static ProviderFactory pf;
    return pf;
}

ProviderFactory::ProviderFactory() {}

ProviderFactory::~ProviderFactory()
{
    for ( auto& e : entries_ )
	e.desc_->unRef();
}

// Takes no lock: callers already hold lock_, which is not recursive, so locking here would
// deadlock.
int ProviderFactory::indexOf( const char* nm ) const
{
    for ( size_t idx=0; idx<entries_.size(); idx++ )
	if ( BufferString(entries_[idx].desc_->attribName()) == nm )
	    return int(idx);
    return -1;
}

void ProviderFactory::addDesc( Desc* d, ProviderCreater pc )
{
    if ( !d ) return;
    // Comes before the old entry's unRef(): registering the same object again goes from 1 to 2
    // references and back to 1, not through 0.
    d->ref();
    std::lock_guard<std::mutex> lock( lock_ );
    const int idx = indexOf( d->attribName() );
    if ( idx >= 0 )
    {
	Desc* old = entries_[idx].desc_;
	entries_[idx] = { d, pc };
	old->unRef();
    }
    else
	entries_.push_back( { d, pc } );
}

void ProviderFactory::removeDesc( const char* nm )
{
    std::lock_guard<std::mutex> lock( lock_ );
    const int idx = indexOf( nm );
    if ( idx < 0 ) return;
    entries_[idx].desc_->unRef();
    entries_.erase( entries_.begin()+idx );
}

bool ProviderFactory::hasDesc( const char* nm ) const
{
    std::lock_guard<std::mutex> lock( lock_ );
    return indexOf( nm ) >= 0;
}

void ProviderFactory::getAttribNames( BufferStringSet& nms ) const
{
    std::lock_guard<std::mutex> lock( lock_ );
    for ( const auto& e : entries_ )
	nms.add( e.desc_->attribName() );
}

ProviderCreater ProviderFactory::getCreater( const char* nm ) const
{
    std::lock_guard<std::mutex> lock( lock_ );
    const int idx = indexOf( nm );
    return idx < 0 ? nullptr : entries_[idx].creater_;
}

Desc* ProviderFactory::createDescCopy( const char* nm ) const
{
    Desc* cp = nullptr;
    {
	std::lock_guard<std::mutex> lock( lock_ );
	const int idx = indexOf( nm );
	if ( idx < 0 ) return nullptr;
	// Copied under the lock, as another thread could otherwise replace or remove the template
	// meanwhile.
	cp = new Desc( *entries_[idx].desc_ );
    }
    cp->updateDefaults();
    cp->updateParams();
    return cp;
}

Provider* ProviderFactory::create( Desc& d ) const
{
    ProviderCreater pc = getCreater( d.attribName() );
    if ( !pc ) return nullptr;
    d.updateParams();
    return pc( d );
}

} // namespace Attrib
