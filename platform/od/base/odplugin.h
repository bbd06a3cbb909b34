#pragma once
// What every plug-in uses: the record and entry-point macros (plugininfo.h),
// and for the workflow plug-ins the one manager per process.

#include "plugininfo.h"
#include "ptrman.h"
#include <mutex>

namespace OD
{
// The workflow plug-ins' manager: kept in one function-local static owning
// pointer, made on the first Init only and deleted at program exit.
// Returns true when this call made it; a second call makes nothing.
template <class Mgr,class MakeFn>
bool makePluginManagerOnce( MakeFn make, Mgr*& mgr )
{
    static PtrMan<Mgr> holder;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard( lock );
    if ( holder ) { mgr = holder.ptr(); return false; }
    holder = make();
    mgr = holder.ptr();
    return mgr != nullptr;
}
}
