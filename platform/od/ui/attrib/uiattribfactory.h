#pragma once
// The attribute-editor factory: per attribute its display name, group and
// the editor's creator.

#include "uiattribmod.h"
#include "bufstringset.h"
#include <vector>

class uiAttrDescEd;
class uiParent;

class mExpUiAttrib uiAttribFactory
{
public:
    typedef uiAttrDescEd* (*Creator)(uiParent*,bool is2d);

    // The id of the entry; adding an attribute name again replaces its
    // entry (same id). The two trailing ints are the domain and dimension
    // types (0, 0).
    int			add(const char* dispnm,const char* attrnm,
			    const char* grpnm,Creator,int domtyp=0,
			    int dimtyp=0);
    // By attribute name, or by display name when asked; null when absent
    // or disabled.
    uiAttrDescEd*	create(uiParent*,const char* nm,bool is2d,
			       bool isdispnm=false) const;
    void		enable(const char* attrnm,bool yn);
    bool		isEnabled(const char* attrnm) const;
    void		remove(const char* attrnm);

    int			size() const		{ return int(entries_.size()); }
    int			indexOf(const char* attrnm) const;
    int			indexOfDispName(const char* dispnm) const;
    const char*		getDisplayName( int i ) const { return entries_[i].dispnm_.buf(); }
    const char*		getAttribName( int i ) const { return entries_[i].attrnm_.buf(); }
    const char*		getGroupName( int i ) const { return entries_[i].grpnm_.buf(); }
    int			domainType( int i ) const { return entries_[i].domtyp_; }
    int			dimensionType( int i ) const { return entries_[i].dimtyp_; }
    int			getID( int i ) const	{ return entries_[i].id_; }
    // Display names of the enabled entries.
    BufferStringSet	getDisplayNames() const;

protected:
    struct Entry
    {
	BufferString	dispnm_, attrnm_, grpnm_;
	Creator		creator_;
	int		domtyp_, dimtyp_, id_;
	bool		enabled_ = true;
    };
    std::vector<Entry>	entries_;
    int			nextid_ = 0;
};

mGlobal(UiAttrib) uiAttribFactory& uiAF();
