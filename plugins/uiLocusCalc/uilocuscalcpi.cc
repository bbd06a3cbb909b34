// Plug-in entry points of uiLocusCalc: registers the editor of the local
// time-frequency attribute.

#include "uiltfattrib.h"
#include "plugininfo.h"

mDefODPluginInfo(uiLocusCalc)
{
    static const PluginInfo retpi = mOrvPluginInfo(
	"Local seismic attributes (UI)",
	"Various local seismic attributes as per Madagascar but without the "
	"dependencies" );
    return &retpi;
}

mDefODInitPlugin(uiLocusCalc)
{
    uiLTFAttrib::initClass();
    return nullptr;
}
