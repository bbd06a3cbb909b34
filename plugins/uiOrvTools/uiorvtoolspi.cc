// The uiOrvTools plug-in: its record, and one tools manager per process.

#include "uiorvtoolsmgr.h"
#include "odplugin.h"
#include "uiodmain.h"

mDefODPluginInfo(uiOrvTools)
{
    static PluginInfo info = mOrvPluginInfo( "uiOrvTools plugin",
		"Miscellaneous tools to make life with OpendTect easier." );
    return &info;
}


mDefODInitPlugin(uiOrvTools)
{
    uiOrvToolsMgr* mgr = nullptr;
    OD::makePluginManagerOnce<uiOrvToolsMgr>(
		[] { return new uiOrvToolsMgr( ODMainWin() ); }, mgr );
    return mgr ? nullptr : "Cannot instantiate OrvTools plugin";
}
