// Plug-in entry points of uiDeltaCalc.

#include "uideltacalc.h"
#include "odplugin.h"

mDefODPluginInfo(uiDeltaCalc)
{
    // Static, because its address is returned and has to stay valid after the call.
    static PluginInfo info = mOrvPluginInfo( "Gradient Attribute (UI)",
			"Inline, crossline and Z gradients for OpendTect" );
    return &info;
}

mDefODInitPlugin(uiDeltaCalc)
{
    uiDeltaCalc::initClass();
    return nullptr;
}
