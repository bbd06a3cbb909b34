#pragma once
// Help providers, one per provider key ("dax", ...), made by the one
// factory of the process. A page opens through the interaction driver.

#include "uimod.h"
#include "bufstringset.h"
#include "helpkey.h"
#include "iopar.h"
#include <vector>

class mExpUi HelpProvider
{
public:
    typedef HelpProvider* (*Creator)();
    virtual		~HelpProvider()		{}

    virtual bool	hasHelp(const char* arg) const		= 0;
    virtual void	provideHelp(const char* arg) const	= 0;
    virtual BufferString description(const char*) const	{ return ""; }
    virtual BufferString getUrl(const char*) const		{ return ""; }

    // Through the provider of the key's name; a key without a page does
    // nothing (logged).
    static void		provideHelp(const HelpKey&);
    static bool		hasHelp(const HelpKey&);
    static BufferString	description(const HelpKey&);
    static BufferString	getUrl(const HelpKey&);

    class mExpUi Factory
    {
    public:
	// -1 when absent.
	int		indexOf(const char* key) const;
	// Appends; returns the index.
	int		addCreator(Creator,const char* key,const char* dispnm);
	void		setNames(int idx,const char* key,const char* dispnm);
	void		setCreator(int idx,Creator);
	// A new provider owned by the caller, or null.
	HelpProvider*	create(const char* key) const;
	int		size() const	{ return int(keys_.size()); }
	const BufferStringSet& getKeys() const	{ return keys_; }
	const BufferStringSet& getUserNames() const { return dispnms_; }
	Creator		creator( int idx ) const
			{ return idx>=0 && idx<size() ? creators_[idx] : nullptr; }
	void		remove(const char* key);
    protected:
	BufferStringSet	keys_;
	BufferStringSet	dispnms_;
	std::vector<Creator> creators_;
    };
    static Factory&	factory();
};


// Pages under one base location: base + page of the key.
class mExpUi SimpleHelpProvider : public HelpProvider
{
public:
			// The key file, when given, holds "key: page" lines.
			SimpleHelpProvider(const char* baseurl,
					   const char* keyfile=nullptr);
    void		addKeyLink(const char* key,const char* page);
    bool		hasHelp(const char* arg) const override;
    void		provideHelp(const char* arg) const override;
    BufferString	description(const char* arg) const override;
    BufferString	getUrl(const char* arg) const override;
    const BufferString&	baseUrl() const		{ return baseurl_; }
    const IOPar&	links() const		{ return links_; }
protected:
    BufferString	baseurl_;
    IOPar		links_;
    BufferString	providername_;
};
