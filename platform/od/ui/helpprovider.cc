/*
 * Finds the provider for a help key and opens its page through the interaction driver. The static
 * functions each make a provider from the factory, ask it one thing and delete it again, so a
 * provider keeps no state between calls. SimpleHelpProvider answers from a table of page links
 * that is filled from a key file, by addKeyLink() or both.
 */
#include "helpprovider.h"
#include "errmsg.h"
#include "uiinteraction.h"
#include <memory>

HelpProvider::Factory& HelpProvider::factory()
{ static Factory f; return f; }

int HelpProvider::Factory::indexOf( const char* key ) const
{ return keys_.indexOf( key ); }

// Keys, display names and creators are three parallel lists; an index means the same entry in
// each, so they must grow and shrink together.
int HelpProvider::Factory::addCreator( Creator c, const char* key,
				       const char* dispnm )
{
    keys_.add( key );
    dispnms_.add( dispnm );
    creators_.push_back( c );
    return size() - 1;
}

void HelpProvider::Factory::setNames( int idx, const char* key,
				      const char* dispnm )
{
    if ( idx < 0 || idx >= size() ) return;
    keys_.get( idx ) = key;
    dispnms_.get( idx ) = dispnm;
}

void HelpProvider::Factory::setCreator( int idx, Creator c )
{
    if ( idx >= 0 && idx < size() ) creators_[idx] = c;
}

void HelpProvider::Factory::remove( const char* key )
{
    const int idx = indexOf( key );
    if ( idx < 0 ) return;
    // All three lists drop the same index, which moves later entries down by one; indices from
    // addCreator() held elsewhere then no longer match.
    keys_.removeSingle( idx );
    dispnms_.removeSingle( idx );
    creators_.erase( creators_.begin()+idx );
}

HelpProvider* HelpProvider::Factory::create( const char* key ) const
{
    const int idx = indexOf( key );
    // An unknown key gives index -1, which creator() turns into null, so no separate check is
    // needed here.
    Creator c = creator( idx );
    return c ? c() : nullptr;
}

void HelpProvider::provideHelp( const HelpKey& key )
{
    std::unique_ptr<HelpProvider> p( factory().create(key.providername_) );
    if ( !p || !p->hasHelp(key.argument_) )
    {
	ErrMsg( BufferString("HelpProvider::provideHelp - no help for '",
		key.providername_,"' page '").add(key.argument_).add("'") );
	return;
    }
    // The page is shown from here with the provider's key; the provider's own virtual
    // provideHelp() is not called.
    uiDriver().showHelp( key.providername_, key.argument_,
			 p->getUrl(key.argument_) );
}

bool HelpProvider::hasHelp( const HelpKey& key )
{
    std::unique_ptr<HelpProvider> p( factory().create(key.providername_) );
    return p && p->hasHelp( key.argument_ );
}

BufferString HelpProvider::description( const HelpKey& key )
{
    std::unique_ptr<HelpProvider> p( factory().create(key.providername_) );
    return p ? p->description( key.argument_ ) : BufferString();
}

BufferString HelpProvider::getUrl( const HelpKey& key )
{
    std::unique_ptr<HelpProvider> p( factory().create(key.providername_) );
    return p ? p->getUrl( key.argument_ ) : BufferString();
}


SimpleHelpProvider::SimpleHelpProvider( const char* baseurl,
					const char* keyfile )
    : baseurl_(baseurl)
{
    if ( keyfile && *keyfile )
    {
	IOPar iop;
	if ( iop.read(keyfile,nullptr) )
	    links_.merge( iop );
	else
	    ErrMsg( BufferString("SimpleHelpProvider - cannot read ",keyfile) );
    }
}

void SimpleHelpProvider::addKeyLink( const char* key, const char* page )
{ links_.set( key, page ); }

bool SimpleHelpProvider::hasHelp( const char* arg ) const
{ return arg && *arg && links_.hasKey( arg ); }

BufferString SimpleHelpProvider::getUrl( const char* arg ) const
{
    const char* page = links_.find( arg );
    if ( !page ) return BufferString();
    // Base and page are joined as they stand, so the base must end in its own separator: "docs/"
    // and "a.html" give "docs/a.html".
    return BufferString( baseurl_, page );
}

BufferString SimpleHelpProvider::description( const char* arg ) const
{
    if ( !hasHelp(arg) ) return BufferString();
    return BufferString( "Help page at ", getUrl(arg) );
}

void SimpleHelpProvider::provideHelp( const char* arg ) const
{
    if ( !hasHelp(arg) )
    {
	ErrMsg( BufferString("SimpleHelpProvider::provideHelp - no page for ",arg) );
	return;
    }
    uiDriver().showHelp( "", arg, getUrl(arg) );
}
