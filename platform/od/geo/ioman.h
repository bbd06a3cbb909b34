#pragma once
// The data store: a data root holds surveys; each survey folder holds its
// ".survey" file, "Misc", and one folder per object kind with an index file
// ".omf" of its entries (key, name, group, translator, file, pars).
//
// Any number of processes may change one index: each change takes the
// folder's lock file ".omf.lock", reads the index afresh, applies itself and
// renames the new index over the old one before the lock goes. Readers see
// the old or the new index, never a half one. A new entry is "pending" (its
// writers are named in it) until its data file exists: other processes do
// not see it before, and the next change removes it when its writers died
// without data. Damaged entries are left out with a message naming the
// index and the entry, and kept in the file as they are.

#include "bufstringset.h"
#include "callback.h"
#include "ioobj.h"
#include "survinfo.h"
#include <functional>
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
    // The name for this process's new data (see OutputClaim): a new
    // pending entry, or this process joins the writers of a pending one
    // (only when replacing), or the existing complete object (only when
    // replacing). Null when refused; 'exists' tells whether it was refused
    // because the object exists ('bymaker': another live run makes it).
    IOObj*		claimEntry(const IOObjContext&,const char* name,
				   bool replace,bool& exists,bool& bymaker,
				   bool& hasdata);
    // This process stops writing the entry: it goes when no writer is left
    // and it has no data.
    bool		releaseClaim(const MultiID&);
    bool		commitChanges(const IOObj&);
    bool		removeEntry(const MultiID&);
    // The writers of an entry's data call this once the data is in place:
    // a new entry then stops being pending.
    bool		setDataComplete(const MultiID&);
    // Why the last change of the data store failed.
    BufferString	errMsg() const;
    // Reads every folder's index; false with the messages when an index or
    // one of its entries is damaged, edited by hand or without its data.
    bool		checkIndexes(BufferStringSet& msgs) const;
    // Object IDs stay below the undefined value.
    static int		maxObjectID()	{ return mUdf(int) - 1; }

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
	BufferStringSet	writers_;	// while pending: process stamps
    };
    struct Dir
    {
	bool		read_ = false;
	od_int64	stamp_[4] = { -1, -1, -1, -1 };
	std::vector<Entry> entries_;
	std::vector<IOPar> damaged_;	// kept as read
	IOPar		extra_;		// lines of no entry, kept as read
	BufferStringSet	problems_;
	// Told but no damage: an index edited by hand (it is re-stamped
	// at the next change) or an entry whose data file went.
	BufferStringSet	warnings_;
	bool		unreadable_ = false;	// refuses changes
	BufferString	whyunreadable_;
	od_int64	nextid_ = 1;
	std::vector<int> damagedids_;
    };
    BufferString	survdir_;
    mutable std::map<int,Dir> dirs_;
    mutable std::recursive_mutex lock_;
    mutable BufferString mystamp_;
    mutable int		mypid_ = -1;
    const BufferString&	myStamp() const;
    mutable BufferString errmsg_;

    Dir*		getDir(int grpid) const;
    BufferString	dirPath(int grpid) const;
    BufferString	indexPath(int grpid) const;
    IOObj*		toIOObj(int grpid,const Entry&) const;
    bool		isVisible(int grpid,const Entry&) const;
    bool		hasData(int grpid,const Entry&) const;
    void		readIndex(int grpid,Dir&) const;
    bool		writeIndex(int grpid,const Dir&) const;
    bool		tidy(int grpid,Dir&) const;
    // Under the folder's lock on a fresh read: the change, then the write.
    bool		changeDir(int grpid,const std::function<bool(Dir&)>&);
    bool		addNewEntry(int grpid,Dir&,const IOObjContext&,
				    const char* nm,MultiID&);
    void		dropUnfinished();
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
