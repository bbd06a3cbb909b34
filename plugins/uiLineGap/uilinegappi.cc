// Plug-in entry points of uiLineGap: the mistie workbench. Init makes the
// manager once and registers the applier attribute's editor; a second Init
// does nothing.

#include "plugininfo.h"
#include "uilinegapapplier.h"
#include "uilinegapmgr.h"
#include "uiodmain.h"
#include "ptrman.h"

#include <mutex>

mDefODPluginInfo(uiLineGap)
{
    static const PluginInfo retpi = mOrvPluginInfo(
		"Mistie analysis and correction (UI)",
		"Mistie analysis and correction for OpendTect" );
    return &retpi;
}

static PtrMan<uiLineGapMgr>& theManager()
{
    static PtrMan<uiLineGapMgr> mgr;
    return mgr;
}

mDefODInitPlugin(uiLineGap)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard( lock );
    PtrMan<uiLineGapMgr>& mgr = theManager();
    if ( mgr )
	return nullptr;
    mgr = new uiLineGapMgr( ODMainWin() );
    if ( !mgr )
	return "Cannot instantiate Mistie plugin";
    uiLineGapApplier::initClass();
    return nullptr;
}
