#pragma once
// A small tmpfs mounted on a folder for one test, for runs that meet a full
// disk. Mounting needs root; why it could not be had is kept for the skip.

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace testutil
{

class SmallTmpfs
{
public:
    SmallTmpfs( const std::string& dir, int megabytes )
	: dir_(dir)
    {
	if ( ::geteuid() != 0 )
	    { why_ = "mounting a small tmpfs needs root; not run"; return; }
	const std::string opts = "size=" + std::to_string(megabytes)
			       + "m,mode=0700";
	if ( ::mount("tmpfs",dir_.c_str(),"tmpfs",MS_NOSUID|MS_NODEV,
		     opts.c_str()) != 0 )
	    { why_ = std::string("cannot mount a tmpfs: ")
		   + std::strerror(errno); return; }
	mounted_ = true;
    }
    ~SmallTmpfs()
    { if ( mounted_ ) ::umount2( dir_.c_str(), MNT_DETACH ); }
    SmallTmpfs( const SmallTmpfs& ) = delete;
    SmallTmpfs& operator=( const SmallTmpfs& ) = delete;

    bool		isMounted() const	{ return mounted_; }
    const std::string&	whyNot() const		{ return why_; }

private:
    std::string	dir_, why_;
    bool	mounted_ = false;
};

} // namespace testutil
