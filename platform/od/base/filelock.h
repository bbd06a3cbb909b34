#pragma once
// An exclusive lock between processes (and threads) on a lock file, held
// for the object's lifetime. The lock file itself stays: removing it would
// let a waiting process lock a file that is no longer the one others open.

#include "bufstring.h"

namespace File
{

class mExpBasic ExclusiveLock
{
public:
			// Waits up to maxwaitsecs for other holders.
			ExclusiveLock(const char* lockfnm,double maxwaitsecs=60);
			~ExclusiveLock();
			ExclusiveLock( const ExclusiveLock& ) = delete;
    ExclusiveLock&	operator=( const ExclusiveLock& ) = delete;

    bool		isLocked() const	{ return fd_ >= 0; }
    const BufferString&	errMsg() const		{ return errmsg_; }
    void		release();

protected:
    int			fd_ = -1;
    BufferString	errmsg_;
};

}
