#pragma once
// A run's claim on the output it is about to make, taken before any work:
// a data-store entry (a name of one object kind) or a plain file or folder.
// While a process holds a claim, another run for the same output is refused
// unless it replaces it too (then both write; each write replaces the
// output whole, so the last to finish wins). The claim goes when the object
// is destroyed, on success, failure and unwinding alike; the claim of a
// process that died (its pid and start time) is cleared by the next claim.
//
// Store entries: the entry is made at once, pending with this process as
// its writer (see IOMan); refused when an object of the name exists and
// replace is off. Files and folders: a file ".<name>.<pid>.claim" beside
// the target, made under a lock on the folder; refused when the target
// exists (unless replace or mustnotexist is off). With mustnotexist off the
// caller checks what exists itself, after the claim is held.
//
//   OutputClaim claim( outdir, overwrite, false );
//   if ( claim.exists() ) ... refuse with the command's "exists" message
//   if ( !claim.isOK() ) ... refuse with claim.errMsg()

#include "ioobj.h"

class mExpGeo OutputClaim
{
public:
			// A plain file or folder.
			OutputClaim(const char* path,bool replace,
				    bool mustnotexist=true);
			// A data-store entry of the context's object kind.
			OutputClaim(const IOObjContext&,const char* name,
				    bool replace);
			~OutputClaim();
			OutputClaim( const OutputClaim& ) = delete;
    OutputClaim&	operator=( const OutputClaim& ) = delete;

    bool		isOK() const		{ return state_ == Claimed; }
    // Refused: the output exists, or another live run is making it.
    bool		exists() const		{ return state_ == Exists; }
    bool		isBeingMade() const	{ return byother_; }
    const BufferString&	errMsg() const		{ return errmsg_; }
    // Store claims: the entry (existing or new), null when refused.
    const IOObj*	ioObj() const		{ return ioobj_; }
    // Store claims: the entry existed with data before.
    bool		replacesExisting() const { return existed_; }
    void		release();

    // Claim files of processes that died, in the folder; how many went.
    static int		removeStale(const char* dir);
    static bool		isClaimFileName(const char* filenm,int& pid,
					BufferString* targetnm=nullptr);

protected:
    enum State		{ Claimed, Exists, Failed, Released };
    State		state_ = Failed;
    bool		byother_ = false;
    bool		existed_ = false;
    BufferString	errmsg_;
    BufferString	claimfnm_;	// plain outputs
    IOObj*		ioobj_ = nullptr;	// store outputs
};
