// Plug-in entry points of uiScriptCalc.

#include "uiscriptcalc.h"
#include "odplugin.h"

// Gives the host the plug-in's static info and, at loading, registers the editor through
// uiScriptCalc::initClass().
mDefODPluginInfo(uiScriptCalc)
{
    static PluginInfo info = mOrvPluginInfo( "External Attribute (UI)",
	"Attribute calculation using an external process for OpendTect" );
    return &info;
}

mDefODInitPlugin(uiScriptCalc)
{
    uiScriptCalc::initClass();
    return nullptr;
}
