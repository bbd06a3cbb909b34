/*
 * Finds plug-in libraries by file name, loads them with dlopen and runs their entry points,
 * keeping one record per plug-in name. The automatic pass and an explicit load end in the same
 * loading routine, which stores and logs a failure so that the plug-in is not tried again.
 * Dependency modules are looked up in the same folders but opened with global symbols. The loading
 * calls hold one shared lock.
 */
#include "plugins.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include <dlfcn.h>
#include <mutex>

PluginManager& PIM()
{ static PluginManager pim; return pim; }

OD::ModDepMgr& OD::ModDeps()
{ static OD::ModDepMgr mgr; return mgr; }

// Recursive because loadAuto() calls findData(), which locks again, and because an Init function
// runs with the lock held and may itself load a plug-in or module on the same thread.
static std::recursive_mutex& pimLock()
{ static std::recursive_mutex m; return m; }

BufferString PluginManager::nameFromLibFile( const char* fnm )
{
    const BufferString f( FilePath(fnm).fileName() );
    // "lib" and ".so" take 6 characters, so a bare "lib.so" has no name left and is refused.
    // "libuiFoo.so" has 11, which leaves the 5 of "uiFoo".
    if ( !f.startsWith("lib") || !f.endsWith(".so") || f.size() <= 6 )
	return BufferString();
    return BufferString( std::string( f.buf()+3, f.size()-6 ) );
}

BufferStringSet PluginManager::searchDirs() const
{
    BufferStringSet dirs;
    const BufferString plf = GetLibPlfDir();
    // Added first, so the platform folder wins over the user folder when both hold the same
    // library.
    if ( !plf.isEmpty() ) dirs.add( plf );
    // A user folder is taken only when set to an absolute path.
    if ( GetEnvVarYN("OD_USER_PLUGIN_DIR") )
    {
	const BufferString udir = GetEnvVar( "OD_USER_PLUGIN_DIR" );
	if ( FilePath(udir).isAbsolute() )
	    dirs.add( FilePath( udir.buf(), "bin", GetPlfSubDir(),
				GetBinSubDir() ).fullPath() );
    }
    return dirs;
}

BufferStringSet PluginManager::findCandidates() const
{
    BufferStringSet res;
    for ( const auto& dir : searchDirs() )
    {
	BufferStringSet fnms;
	File::listDir( dir.buf(), fnms, true );
	for ( const auto& f : fnms )
	    if ( !nameFromLibFile(f.buf()).isEmpty() )
		res.add( FilePath(dir.buf(),f.buf()).fullPath() );
    }
    return res;
}

const PluginManager::Data* PluginManager::findData( const char* nm ) const
{
    std::lock_guard<std::recursive_mutex> lock( pimLock() );
    for ( const auto& d : data_ )
	if ( d.name_ == nm ) return &d;
    return nullptr;
}

PluginManager::Data& PluginManager::getOrAdd( const char* nm, const char* path )
{
    // The name is the identity: a known plug-in keeps its first path, and the path given here is
    // then ignored.
    for ( auto& d : data_ )
	if ( d.name_ == nm ) return d;
    Data d;
    d.name_ = nm;
    d.libpath_ = path;
    d.isui_ = d.name_.startsWith( "ui" );
    data_.push_back( d );
    return data_.back();
}

void PluginManager::loadAuto( bool late, bool withui )
{
    std::lock_guard<std::recursive_mutex> lock( pimLock() );
    if ( late && !withui ) return;	// the late pass holds UI plug-ins only
    for ( const auto& path : findCandidates() )
    {
	const BufferString nm = nameFromLibFile( path.buf() );
	// The early pass skips names starting with "ui" and the late pass skips the others. For
	// "uiFoo" in the early pass, true != false, so it is left for later.
	if ( nm.startsWith("ui") != late )
	    continue;
	const Data* existing = findData( nm.buf() );
	if ( existing )
	    continue;	// first folder wins; a later copy is not loaded
	// Look before taking it in: platform libraries are no plug-ins.
	void* h = ::dlopen( path.buf(), RTLD_NOW | RTLD_LOCAL );
	// A library that cannot be opened is not skipped: it goes on to loadData(), which fails on it
	// again and records the reason.
	if ( h )
	{
	    const BufferString infofn( "Get", nm.buf(), "PluginInfo" );
	    const bool isplugin = ::dlsym( h, infofn.buf() );
	    ::dlclose( h );
	    if ( !isplugin ) continue;
	}
	Data& d = getOrAdd( nm.buf(), path.buf() );
	loadData( d );
    }
}

bool PluginManager::load( const char* libpath )
{
    std::lock_guard<std::recursive_mutex> lock( pimLock() );
    const BufferString nm = nameFromLibFile( libpath );
    if ( nm.isEmpty() )
    {
	ErrMsg( BufferString("PluginManager::load - not a plug-in file name: ",
			     libpath) );
	return false;
    }
    Data& d = getOrAdd( nm.buf(), libpath );
    // A plug-in that failed before is not retried; the call just returns false.
    if ( !d.inited_ && d.errmsg_.isEmpty() )
	loadData( d );
    return d.inited_;
}

void PluginManager::loadData( Data& d )
{
    if ( d.loaded_ || !d.errmsg_.isEmpty() ) return;
    auto fail = [&d]( const BufferString& why )
    {
	d.errmsg_ = why;
	ErrMsg( BufferString("PluginManager::load - ",d.name_.buf(),": ")
		.add(why) );
    };

    ::dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call. RTLD_LOCAL keeps one
    // plug-in's symbols from being used to resolve those of another.
    d.handle_ = ::dlopen( d.libpath_.buf(), RTLD_NOW | RTLD_LOCAL );
    if ( !d.handle_ )
    {
	const char* err = ::dlerror();
	return fail( BufferString("cannot load library: ", err ? err : "?") );
    }

    typedef const PluginInfo* (*InfoFn)();
    typedef const char* (*InitFn)();
    typedef int (*TypeFn)();
    const BufferString infonm( "Get", d.name_.buf(), "PluginInfo" );
    const BufferString initnm( "Init", d.name_.buf(), "Plugin" );
    const BufferString typenm( "Get", d.name_.buf(), "PluginType" );
    auto infofn = reinterpret_cast<InfoFn>( ::dlsym(d.handle_,infonm.buf()) );
    auto initfn = reinterpret_cast<InitFn>( ::dlsym(d.handle_,initnm.buf()) );
    auto typefn = reinterpret_cast<TypeFn>( ::dlsym(d.handle_,typenm.buf()) );
    if ( !infofn )
	return fail( BufferString("missing entry point ",infonm.buf()) );
    if ( !initfn )
	return fail( BufferString("missing entry point ",initnm.buf()) );
    d.info_ = infofn();
    if ( typefn ) { d.hastype_ = true; d.type_ = typefn(); }
    // Set before Init runs: if Init asks to load this same plug-in, the test at the top returns
    // and Init is not entered twice.
    d.loaded_ = true;

    // Null means success; other results are the error text. After such an error the plug-in stays
    // loaded_ but not inited_.
    const char* initres = initfn();
    if ( initres )
	return fail( BufferString("Init failed: ",initres) );
    d.inited_ = true;
}

bool OD::ModDepMgr::ensureLoaded( const char* nm )
{
    std::lock_guard<std::recursive_mutex> lock( pimLock() );
    if ( !nm || !*nm ) return false;
    if ( loaded_.isPresent(nm) ) return true;
    const BufferString libnm( "lib", nm, ".so" );
    for ( const auto& dir : PIM().searchDirs() )
    {
	const BufferString path = FilePath( dir.buf(), libnm.buf() ).fullPath();
	// The first folder that has the file decides. If that copy does not load, later folders are
	// not tried.
	if ( !File::isFile(path.buf()) ) continue;
	// RTLD_GLOBAL lets libraries opened afterwards resolve their symbols against this module, so
	// it must be loaded before the plug-ins that need it.
	if ( ::dlopen(path.buf(),RTLD_NOW | RTLD_GLOBAL) )
	{
	    loaded_.add( nm );
	    return true;
	}
	const char* err = ::dlerror();
	ErrMsg( BufferString("OD::ModDepMgr::ensureLoaded - ",nm,": ")
		.add(err ? err : "cannot load") );
	return false;
    }
    // Only successes are remembered, so a later call searches again.
    ErrMsg( BufferString("OD::ModDepMgr::ensureLoaded - ",nm,
			 ": library not found") );
    return false;
}

bool OD::ModDepMgr::isLoaded( const char* nm ) const
{ return loaded_.isPresent( nm ); }
