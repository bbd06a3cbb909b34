/*
 * Pairs a provider key with a page key, so that a window can name its help page without knowing
 * how the page is found.
 */
#pragma once
// Key of a help page: the provider's key and the page key.

#include "uimod.h"
#include "bufstring.h"

class mExpUi HelpKey
{
public:
			HelpKey()			{}
			HelpKey( const char* providername, const char* key )
			    : providername_(providername), argument_(key) {}
    static HelpKey	emptyHelpKey()		{ return HelpKey(); }
    // A key with only one of its two parts also counts as empty.
    bool		isEmpty() const
			{ return providername_.isEmpty() || argument_.isEmpty(); }
    bool		operator==( const HelpKey& o ) const
			{ return providername_==o.providername_
			      && argument_==o.argument_; }

    BufferString	providername_;
    BufferString	argument_;
};

#define mODHelpKey(key) HelpKey( "od", key )
#define mNoHelpKey HelpKey::emptyHelpKey()
