// Plug-in entry points of TiltCalc.

#include "tiltcalc.h"
#include "odplugin.h"

mDefODPluginEarlyLoad(TiltCalc)
mDefODPluginInfo(TiltCalc)
{
    // Static, because the caller receives its address.
    static PluginInfo info = mOrvPluginInfo(
		"AVO Polarization Attributes (Base)",
		"AVO Polarization attributes for OpendTect" );
    return &info;
}

mDefODInitPlugin(TiltCalc)
{
    // Makes the attribute known to the factory; null reports success.
    Attrib::TiltCalc::initClass();
    return nullptr;
}
