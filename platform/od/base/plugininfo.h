#pragma once
// The record every plug-in hands to the host, and the macros that export its
// entry points under plain (undecorated) names.

#define mOrvExport __attribute__((visibility("default")))

// Extern "C" entry point with default visibility, e.g.
//   mDefODPluginInfo(LinalgKit) { static PluginInfo info = {...}; return &info; }
#define mDefODPluginEarlyLoad(nm) \
    extern "C" mOrvExport int Get##nm##PluginType() { return 1; }
#define mDefODPluginInfo(nm) \
    extern "C" mOrvExport const PluginInfo* Get##nm##PluginInfo()
#define mDefODInitPlugin(nm) \
    extern "C" mOrvExport const char* Init##nm##Plugin()

// Read by the host, never freed; field order is fixed.
struct PluginInfo
{
    const char* dispname_;
    const char* productname_;
    const char* creator_;
    const char* version_;
    const char* text_;
    const char* url_;
    int         spare_;
};

#define mOrvProductName "OrvPlugins"
#define mOrvCreator     "Ostrel Phandry (Orvane)"
#define mOrvVersion     "7.0.0"

// One record per plug-in: only the display name and description differ.
#define mOrvPluginInfo(dispnm,desc) \
    { dispnm, mOrvProductName, mOrvCreator, mOrvVersion, desc, "", 0 }
