#pragma once
// The one registry of attribute templates in the process: each attribute's
// initClass() hands its description and creation function to PF().

#include "attribdesc.h"
#include <mutex>

namespace Attrib
{

class mExpAttrib ProviderFactory
{
public:
			ProviderFactory();
			~ProviderFactory();

    // Takes a reference; a second template of the same name replaces the
    // first (and drops its reference).
    void		addDesc(Desc*,ProviderCreater);
    void		removeDesc(const char* attribname);
    bool		hasDesc(const char* attribname) const;
    void		getAttribNames(BufferStringSet&) const;

    // A deep copy of the template (reference count 0), with the
    // survey-dependent defaults and the description update applied; null
    // for an unknown name.
    Desc*		createDescCopy(const char* attribname) const;
    // The attribute's provider on the description, or null (unknown name,
    // or the provider is not OK).
    Provider*		create(Desc&) const;
    ProviderCreater	getCreater(const char* attribname) const;

protected:
    struct Entry
    {
	Desc*		desc_;
	ProviderCreater	creater_;
    };
    std::vector<Entry>	entries_;
    mutable std::mutex	lock_;
    int			indexOf(const char*) const;
};

mGlobal(Attrib) ProviderFactory& PF();

} // namespace Attrib
