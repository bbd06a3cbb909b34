// Plug-in entry points of LocusCalc: registers the local time-frequency
// attribute.

#include "ltfattrib.h"
#include "plugininfo.h"

mDefODPluginEarlyLoad(LocusCalc)

mDefODPluginInfo(LocusCalc)
{
    static const PluginInfo retpi = mOrvPluginInfo(
	"Local seismic attributes (Base)",
	"Various local seismic attributes as per Madagascar but without the "
	"dependencies" );
    return &retpi;
}

mDefODInitPlugin(LocusCalc)
{
    Attrib::LTFAttrib::initClass();
    return nullptr;
}
