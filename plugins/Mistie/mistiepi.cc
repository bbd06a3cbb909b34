// Plug-in entry points of Mistie: a library plug-in; its Init registers the
// mistie applier attribute.

#include "plugininfo.h"
#include "mistieapplier.h"

mDefODPluginEarlyLoad(Mistie)

mDefODPluginInfo(Mistie)
{
    static const PluginInfo retpi = mOrvPluginInfo(
		"Mistie analysis and correction (Base)",
		"Mistie analysis and correction for OpendTect" );
    return &retpi;
}

mDefODInitPlugin(Mistie)
{
    Attrib::MistieApplier::initClass();
    return nullptr;
}
