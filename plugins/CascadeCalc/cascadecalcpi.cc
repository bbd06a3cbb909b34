// Plug-in entry points of CascadeCalc: registers the recursive spectral
// decomposition attribute.

#include "cascadecalc.h"
#include "plugininfo.h"

mDefODPluginEarlyLoad(CascadeCalc)

mDefODPluginInfo(CascadeCalc)
{
    static const PluginInfo retpi = mOrvPluginInfo(
	"Recursive spectral decomposition attribute (Base)",
	"Recursive spectral decomposition attribute for OpendTect" );
    return &retpi;
}

mDefODInitPlugin(CascadeCalc)
{
    Attrib::CascadeCalc::initClass();
    return nullptr;
}
