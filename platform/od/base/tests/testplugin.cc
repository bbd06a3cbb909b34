// A configurable plug-in for the plug-in manager tests.
#include "plugininfo.h"

// An argument next to # is not expanded, so mStr2(TESTPLUG_NAME) would give that very word. The
// extra step through mStr gives the name it is defined as.
#define mStr2(x) #x
#define mStr(x) mStr2(x)
#define mCat3(a,b,c) a##b##c
// Pasting with ## blocks expansion in the same way, hence the step through mFn.
#define mFn(pre,nm,post) mCat3(pre,nm,post)

#ifdef TESTPLUG_UNRESOLVED
extern "C" int orv_symbol_nobody_defines();
// Initialising this static needs a function that is only declared, so opening the library fails on
// the unresolved symbol.
static int forceref = orv_symbol_nobody_defines();
#endif

#ifndef TESTPLUG_NoInfo
extern "C" mOrvExport const PluginInfo* mFn(Get,TESTPLUG_NAME,PluginInfo)()
{
    static PluginInfo info = mOrvPluginInfo( mStr(TESTPLUG_NAME) " display",
					     "A plug-in for tests" );
    return &info;
}
#endif

#ifndef TESTPLUG_UI
extern "C" mOrvExport int mFn(Get,TESTPLUG_NAME,PluginType)() { return 1; }
#endif

static int nrinits = 0;
extern "C" mOrvExport int mFn(TESTPLUG_NAME,NrInits,)() { return nrinits; }

#ifndef TESTPLUG_NoInit
extern "C" mOrvExport const char* mFn(Init,TESTPLUG_NAME,Plugin)()
{
    nrinits++;
#ifdef TESTPLUG_BadInit
    return "this plug-in refuses to start";
#else
    return nullptr;
#endif
}
#endif
