#pragma once
// The data store: a data root holds surveys; each survey folder holds its
// ".survey" file, "Misc", and one folder per object kind with an index file
// ".omf" of its entries (key, name, group, translator, file, pars).

#include "callback.h"
#include "ioobj.h"
#include "survinfo.h"
#include <map>
#include <mutex>

class mExpGeo IOMan : public CallBacker
{
public:
			IOMan();
			~IOMan();

    // Makes the survey current (reads its ".survey"); raises
    // surveyToBeChanged before and surveyChanged after.
    bool		setSurvey(const char* dataroot,const char* survdirnm,
				  BufferString& errmsg);
    // New survey folder with its sub-folders; does not make it current.
    static bool		createSurvey(const char* dataroot,const char* survdirnm,
				     const SurveyInfo&,BufferString& errmsg);
    bool		isBad() const	{ return survdir_.isEmpty(); }
    const BufferString&	surveyDir() const	{ return survdir_; }

    // A new object owned by the caller, or null.
    IOObj*		get(const MultiID&) const;
    IOObj*		getLocal(const char* name,const char* trgroup) const;
    IOObj*		getByName( const char* nm, const char* trgrp ) const
			{ return getLocal( nm, trgrp ); }
    bool		isPresent( const MultiID& k ) const
			{ IOObj* o = get(k); const bool yn = o; delete o; return yn; }
    // Entries matching the context, in index order; the caller owns them.
    void		getEntries(const IOObjContext&,ObjectSet<IOObj>&) const;
    int			nrEntries(const IOObjContext&) const;

    // A new entry for the name in the context's folder, or the existing
    // entry of that name and kind. Caller owns the result.
    IOObj*		createEntry(const IOObjContext&,const char* name);
    bool		commitChanges(const IOObj&);
    bool		removeEntry(const MultiID&);

    CNotifier<IOMan,MultiID>	entryAdded;
    CNotifier<IOMan,MultiID>	entryRemoved;
    Notifier<IOMan>		surveyToBeChanged;
    Notifier<IOMan>		surveyChanged;

protected:
    struct Entry
    {
	int		objid_;
	BufferString	name_, group_, translator_, fnm_;
	IOPar		pars_;
    };
    struct Dir
    {
	bool		read_ = false;
	std::vector<Entry> entries_;
	int		nextid_ = 1;
    };
    BufferString	survdir_;
    mutable std::map<int,Dir> dirs_;
    mutable std::recursive_mutex lock_;

    Dir*		getDir(int grpid) const;
    bool		writeDir(int grpid) const;
    BufferString	dirPath(int grpid) const;
    IOObj*		toIOObj(int grpid,const Entry&) const;
};

mGlobal(Geo) IOMan& IOM();

// The entries of one folder matching a context.
class mExpGeo IODir
{
public:
			IODir( const MultiID& selkey ) : key_(selkey) {}
    const MultiID&	key() const	{ return key_; }
protected:
    MultiID		key_;
};

class mExpGeo IODirEntryList
{
public:
			IODirEntryList(const IODir&,const IOObjContext&);
    int			size() const	{ return nr_; }
protected:
    int			nr_ = 0;
};
