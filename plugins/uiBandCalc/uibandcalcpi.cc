// Plug-in entry points of uiBandCalc: registers the editors of the EFD
// spectrum and EFD modes attributes.

#include "uiefdattribs.h"
#include "plugininfo.h"

mDefODPluginInfo(uiBandCalc)
{
    static const PluginInfo retpi = mOrvPluginInfo(
	"Empirical Fourier Decomposition Attributes (UI)",
	"Empirical Fourier Decomposition attribute for OpendTect" );
    return &retpi;
}

mDefODInitPlugin(uiBandCalc)
{
    uiEFDSpectrumAttrib::initClass();
    uiEFDModesAttrib::initClass();
    return nullptr;
}
