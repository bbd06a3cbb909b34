// Plug-in entry points of OffsetCalc.

#include "offsetcalc.h"
#include "odplugin.h"

mDefODPluginEarlyLoad(OffsetCalc)
mDefODPluginInfo(OffsetCalc)
{
    // Static, so the returned pointer stays valid and each call gives the same record.
    static PluginInfo info = mOrvPluginInfo( "AVO Attributes (Base)",
					     "Simple AVO for OpendTect" );
    return &info;
}

mDefODInitPlugin(OffsetCalc)
{
    Attrib::OffsetCalc::initClass();
    return nullptr;
}
