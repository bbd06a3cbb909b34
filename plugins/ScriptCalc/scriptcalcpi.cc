// Plug-in entry points of ScriptCalc.

#include "scriptcalc.h"
#include "odplugin.h"

mDefODPluginEarlyLoad(ScriptCalc)

mDefODPluginInfo(ScriptCalc)
{
    static PluginInfo info = mOrvPluginInfo( "External Attribute (Base)",
	"Attribute calculation using an external process for OpendTect" );
    return &info;
}

mDefODInitPlugin(ScriptCalc)
{
    // Registers the attribute and its parameters with the factory; the null returned below reports
    // success to the plug-in manager.
    Attrib::ScriptCalc::initClass();
    return nullptr;
}
