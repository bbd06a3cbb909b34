// Plug-in entry points of DeltaCalc.

#include "deltacalc.h"
#include "odplugin.h"

mDefODPluginEarlyLoad(DeltaCalc)
mDefODPluginInfo(DeltaCalc)
{
    // Static, so the pointer returned below outlives the call.
    static PluginInfo info = mOrvPluginInfo( "Gradient Attribute (Base)",
		"Inline, crossline and Z gradients for OpendTect" );
    return &info;
}

// Registers the attribute; a null return means no error.
mDefODInitPlugin(DeltaCalc)
{
    Attrib::DeltaCalc::initClass();
    return nullptr;
}
