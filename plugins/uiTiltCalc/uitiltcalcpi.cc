// Plug-in entry points of uiTiltCalc.

#include "uitiltcalc.h"
#include "odplugin.h"

mDefODPluginInfo(uiTiltCalc)
{
    // Static, so the address returned below stays valid after the call.
    static PluginInfo info = mOrvPluginInfo( "AVO Polarization Attributes (UI)",
			"AVO Polarization attribute for OpendTect" );
    return &info;
}

mDefODInitPlugin(uiTiltCalc)
{
    uiTiltCalc::initClass();
    // Null reports no error message.
    return nullptr;
}
