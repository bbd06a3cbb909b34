/*
 * Reads and sets environment variables and works out the platform's folders. The folders sit in
 * one static PlatformDirs, filled on the first call of Dirs(), and the Get functions return copies
 * from it. Because Dirs() hands out a plain reference without a lock, changes to it must not run
 * alongside readers.
 */
#include "envvars.h"
#include "filepath.h"
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <cstdio>

BufferString GetEnvVar( const char* nm )
{
    const char* v = nm ? std::getenv( nm ) : nullptr;
    return BufferString( v );
}

bool GetEnvVarYN( const char* nm, bool def )
{
    BufferString v = GetEnvVar( nm );
    v.trimBlanks();
    if ( v.isEmpty() ) return def;
    for ( const char* no : { "0", "n", "no", "false", "off" } )
	if ( caseInsensitiveEqual(v.buf(),no) )
	    return false;
    return true;
}

// A null value removes the variable, while an empty string sets it to empty.
void SetEnvVar( const char* nm, const char* val )
{
    if ( !nm ) return;
    if ( val ) ::setenv( nm, val, 1 ); else ::unsetenv( nm );
}

static BufferString thisLibDir()
{
    // Asks the loader which binary holds this very function, which gives the library's folder
    // without any configuration.
    Dl_info info;
    if ( ::dladdr((void*)&thisLibDir,&info) && info.dli_fname )
	return FilePath( info.dli_fname ).pathOnly();
    return BufferString();
}

namespace OD
{
static PlatformDirs& dirsStore()
{ static PlatformDirs dirs; return dirs; }

void resetDirsFromEnvironment()
{
    // Uses dirsStore() because Dirs() runs this function inside call_once, and calling Dirs() from
    // here would wait on itself. The order matters too: each fallback builds on the folder found
    // before it. With the library in /opt/orv/lib and no variables set, the software folder
    // becomes /opt/orv and the script folder /opt/orv/python.
    PlatformDirs& d = dirsStore();
    d.libplfdir_ = GetEnvVar( "ORV_LIBPLF_DIR" );
    if ( d.libplfdir_.isEmpty() ) d.libplfdir_ = thisLibDir();
    d.softwaredir_ = GetEnvVar( "ORV_SOFTWARE_DIR" );
    if ( d.softwaredir_.isEmpty() )
	d.softwaredir_ = FilePath( d.libplfdir_.buf() ).pathOnly();
    d.scriptdir_ = GetEnvVar( "ORV_SCRIPT_DIR" );
    if ( d.scriptdir_.isEmpty() )
	d.scriptdir_ = FilePath( d.softwaredir_.buf(), "python" ).fullPath();
    d.dataroot_ = GetEnvVar( "ORV_DATA_ROOT" );
    d.survey_ = GetEnvVar( "ORV_SURVEY" );
}

PlatformDirs& Dirs()
{
    static std::once_flag once;
    std::call_once( once, resetDirsFromEnvironment );
    return dirsStore();
}
}

BufferString GetSoftwareDir()	{ return OD::Dirs().softwaredir_; }
BufferString GetLibPlfDir()	{ return OD::Dirs().libplfdir_; }
BufferString GetScriptDir()	{ return OD::Dirs().scriptdir_; }
BufferString GetBaseDataDir()	{ return OD::Dirs().dataroot_; }
BufferString GetSurveyName()	{ return OD::Dirs().survey_; }
const char* GetPlfSubDir()	{ return "lux64"; }
const char* GetBinSubDir()	{ return "Release"; }

BufferString GetDataDir()
{
    // Both parts are required; with one missing, the result would be the data root or a bare
    // survey name.
    const OD::PlatformDirs& d = OD::Dirs();
    if ( d.dataroot_.isEmpty() || d.survey_.isEmpty() )
	return BufferString();
    return FilePath( d.dataroot_.buf(), d.survey_.buf() ).fullPath();
}

bool SharedLibAccess::getLibName( const char* base, char* buf, int bufsz )
{
    if ( !buf || bufsz < 1 ) return false;
    const int n = std::snprintf( buf, size_t(bufsz), "lib%s.so", base ? base : "" );
    // snprintf returns the full length even when it cuts the text. Base "abc" gives "libabc.so", 9
    // characters, so bufsz must be at least 10.
    return n > 0 && n < bufsz;
}
