// Plug-in entry points of CalmCalc.

#include "mlvfilter.h"
#include "odplugin.h"

mDefODPluginEarlyLoad(CalmCalc)
mDefODPluginInfo(CalmCalc)
{
    static PluginInfo info = mOrvPluginInfo(
		"Mean of Least Variance Filter Attribute (Base)",
		"Mean of least variance structure preserving filter for OpendTect" );
    return &info;
}

mDefODInitPlugin(CalmCalc)
{
    // The filter must be registered here before a description can create it by name; the nullptr
    // returned below reports success.
    Attrib::MLVFilter::initClass();
    return nullptr;
}
