#pragma once
// Environment and the platform's folders.

#include "bufstring.h"

// Value, or empty when unset.
mGlobal(Basic) BufferString GetEnvVar(const char*);
// Unset or empty: def. False for "0", "n", "no", "false", "off" (any case,
// trimmed); anything else (a path too) is yes.
mGlobal(Basic) bool GetEnvVarYN(const char*,bool def=false);
mGlobal(Basic) void SetEnvVar(const char*,const char*);

// The one place the platform's folders come from. Real runs take them from
// the environment (ORV_SOFTWARE_DIR, ORV_LIBPLF_DIR, ORV_DATA_ROOT,
// ORV_SURVEY, ORV_SCRIPT_DIR) or from where the base library lives; tests
// set them here.
namespace OD
{
    struct mExpBasic PlatformDirs
    {
	BufferString	softwaredir_;	// installation root
	BufferString	libplfdir_;	// platform libraries and plug-ins
	BufferString	scriptdir_;	// script root
	BufferString	dataroot_;	// folder holding the surveys
	BufferString	survey_;	// current survey's folder name
    };
    mGlobal(Basic) PlatformDirs& Dirs();
    mGlobal(Basic) void resetDirsFromEnvironment();
}

mGlobal(Basic) BufferString GetSoftwareDir();
mGlobal(Basic) BufferString GetLibPlfDir();
mGlobal(Basic) BufferString GetScriptDir();
mGlobal(Basic) BufferString GetBaseDataDir();	// the data root
mGlobal(Basic) BufferString GetSurveyName();
// The current survey's folder (not the data root).
mGlobal(Basic) BufferString GetDataDir();
mGlobal(Basic) const char* GetPlfSubDir();	// "lux64"
mGlobal(Basic) const char* GetBinSubDir();	// "Release"

namespace SharedLibAccess
{
    // "lib" + base + ".so"; false when it does not fit.
    mGlobal(Basic) bool getLibName(const char* base,char* buf,int bufsz);
}
