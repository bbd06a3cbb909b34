// Plug-in entry points of uiCascadeCalc: registers the editor of the
// recursive spectral decomposition attribute.

#include "uicascadecalc.h"
#include "plugininfo.h"

mDefODPluginInfo(uiCascadeCalc)
{
    static const PluginInfo retpi = mOrvPluginInfo(
	"Recursive spectral decomposition attribute (UI)",
	"Recursive spectral decomposition attribute for OpendTect" );
    return &retpi;
}

mDefODInitPlugin(uiCascadeCalc)
{
    uiCascadeCalc::initClass();
    return nullptr;
}
