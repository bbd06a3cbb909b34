// Plug-in entry points of LinalgKit: a library plug-in that registers
// nothing; its users link it directly.

#include "plugininfo.h"

mDefODPluginEarlyLoad(LinalgKit)

mDefODPluginInfo(LinalgKit)
{
    static const PluginInfo retpi = mOrvPluginInfo( "LinalgKit plugin",
		"Various Eigen based tools used in other plugins." );
    return &retpi;
}

mDefODInitPlugin(LinalgKit)
{
    return nullptr;
}
