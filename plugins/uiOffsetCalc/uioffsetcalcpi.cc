// Plug-in entry points of uiOffsetCalc.

#include "uioffsetcalc.h"
#include "odplugin.h"

mDefODPluginInfo(uiOffsetCalc)
{
    // Static, because the caller gets a pointer that must outlive this call.
    static PluginInfo info = mOrvPluginInfo( "AVO Attributes (UI)",
					     "Simple AVO for OpendTect" );
    return &info;
}

mDefODInitPlugin(uiOffsetCalc)
{
    uiOffsetCalc::initClass();
    // Null reports success.
    return nullptr;
}
