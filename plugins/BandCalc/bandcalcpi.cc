// Plug-in entry points of BandCalc: registers the two EFD attributes.

#include "efdattribs.h"
#include "plugininfo.h"

mDefODPluginEarlyLoad(BandCalc)

mDefODPluginInfo(BandCalc)
{
    static const PluginInfo retpi = mOrvPluginInfo(
	"Empirical Fourier Decomposition seismic attributes (Base)",
	"Various seismic attributes using Empirical Fourier Decomposition" );
    return &retpi;
}

mDefODInitPlugin(BandCalc)
{
    Attrib::EFDSpectrumAttrib::initClass();
    Attrib::EFDModesAttrib::initClass();
    return nullptr;
}
