/*
 * Loads the built library at run time, looks up its three entry points and checks what they return
 * and register.
 */
#include "plugininfo.h"
#include "attribfactory.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <string>

// The host finds the entry points by their plain names in the built library.
TEST( MistiePlugin, EntryPoints )
{
    const std::string path = std::string(ORV_LIB_DIR) + "/libMistie.so";
    // RTLD_NOW resolves all functions at load time, so a missing one fails here with a message and
    // not at its first call.
    void* handle = dlopen( path.c_str(), RTLD_NOW | RTLD_LOCAL );
    ASSERT_NE( handle, nullptr ) << dlerror();

    using InfoFn = const PluginInfo* (*)();
    using InitFn = const char* (*)();
    using TypeFn = int (*)();
    // dlsym() knows only the exported symbol names, so this finds nothing if an entry point is
    // built with C++ name mangling.
    auto info = reinterpret_cast<InfoFn>( dlsym(handle,"GetMistiePluginInfo") );
    auto init = reinterpret_cast<InitFn>( dlsym(handle,"InitMistiePlugin") );
    auto type = reinterpret_cast<TypeFn>( dlsym(handle,"GetMistiePluginType") );
    ASSERT_NE( info, nullptr );
    ASSERT_NE( init, nullptr );
    ASSERT_NE( type, nullptr );

    const PluginInfo* pi = info();
    ASSERT_NE( pi, nullptr );
    // Both calls must return the same record, not a new one each time.
    EXPECT_EQ( pi, info() );
    EXPECT_STREQ( pi->dispname_, "Mistie analysis and correction (Base)" );
    EXPECT_STREQ( pi->productname_, "OrvPlugins" );
    EXPECT_STREQ( pi->creator_, "Ostrel Phandry (Orvane)" );
    EXPECT_STREQ( pi->version_, "7.0.0" );
    EXPECT_STREQ( pi->text_, "Mistie analysis and correction for OpendTect" );
    EXPECT_STREQ( pi->url_, "" );
    EXPECT_EQ( pi->spare_, 0 );
    EXPECT_EQ( type(), 1 );
    // Init registers the applier attribute, also when run again
    Attrib::PF().removeDesc( "MistieApplier" );
    ASSERT_FALSE( Attrib::PF().hasDesc("MistieApplier") );
    EXPECT_EQ( init(), nullptr );
    EXPECT_TRUE( Attrib::PF().hasDesc("MistieApplier") );
    EXPECT_EQ( init(), nullptr );
    EXPECT_TRUE( Attrib::PF().hasDesc("MistieApplier") );
    dlclose( handle );
}
