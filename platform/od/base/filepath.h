#pragma once
// Paths built from parts; '/' separated.

#include "bufstringset.h"

class mExpBasic FilePath
{
public:
			FilePath()				{}
			FilePath( const char* p )		{ set( p ); }
			FilePath( const BufferString& p )	{ set( p.buf() ); }
    template <class... Ts>
			FilePath( const char* p, const Ts&... more )
			{ set( p ); (add(more), ...); }
    template <class... Ts>
			FilePath( const FilePath& p, const char* a,
				  const Ts&... more )
			    : FilePath(p) { add( a ); (add(more), ...); }
			FilePath( const FilePath& ) = default;
    FilePath&		operator=( const FilePath& ) = default;

    FilePath&		set(const char*);
    FilePath&		add(const char*);
    FilePath&		add( const BufferString& s )	{ return add(s.buf()); }
    FilePath&		add( const std::string& s )	{ return add(s.c_str()); }
    bool		isAbsolute() const		{ return isabs_; }
    bool		isEmpty() const	{ return lvls_.isEmpty() && !isabs_; }

    BufferString	fullPath() const;
    BufferString	fileName() const;
    BufferString	baseName() const;	// without extension
    BufferString	extension() const;
    BufferString	pathOnly() const;
    FilePath&		setFileName(const char*);
    FilePath&		setExtension(const char* ext,bool replace=true);
    int			nrLevels() const	{ return lvls_.size(); }
    const BufferString&	dir( int i ) const	{ return lvls_.get(i); }

    // A new, unguessable name in a private per-user temp directory (0700,
    // owned by us, no symlink); the file itself is not created.
    static BufferString	getTempFullPath(const char* prefix,const char* ext);
    // The private per-user temp directory; empty when it cannot be made safe.
    static BufferString	getTempDir();
    static const char*	dirSep()		{ return "/"; }

protected:
    BufferStringSet	lvls_;
    bool		isabs_ = false;
};
