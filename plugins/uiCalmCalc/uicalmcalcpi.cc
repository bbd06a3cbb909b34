// Plug-in entry points of uiCalmCalc.

#include "uicalmcalc.h"
#include "odplugin.h"

mDefODPluginInfo(uiCalmCalc)
{
    // Static, so the returned pointer stays valid after the call.
    static PluginInfo info = mOrvPluginInfo(
	"Mean of Least Variance Filter Attribute (UI)",
	"Mean of least variance structure preserving filter for OpendTect" );
    return &info;
}

mDefODInitPlugin(uiCalmCalc)
{
    uiCalmCalc::initClass();
    // Null tells the caller there was no error.
    return nullptr;
}
