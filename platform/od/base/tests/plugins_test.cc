/*
 * Loads a set of small test plug-ins, some sound and others broken in one way each, and checks
 * what the plug-in manager records and logs about them. An environment object points the platform
 * at their folder before the first test starts. The manager and the loaded libraries are shared by
 * the whole process, so a test may meet plug-ins that an earlier one has loaded.
 */
#include "plugins.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include <gtest/gtest.h>
#include <dlfcn.h>

namespace
{
// Points the platform at the test plug-in folder for the whole program.
struct TestPluginEnv : ::testing::Environment
{
    void SetUp() override
    {
	// A user folder set in the calling shell would bring in plug-ins from outside the test set.
	SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
	OD::Dirs().libplfdir_ = ORV_TESTPLUGIN_DIR;
    }
};
// Initialisation at namespace scope happens before the tests run, which is when gtest needs to
// know the environment. gtest takes ownership, so nothing here deletes the object.
const auto* env = ::testing::AddGlobalTestEnvironment( new TestPluginEnv );

// An unknown name is reported as a failure but still gives a reference to an empty record, so the
// caller can go on reading fields without a null test.
const PluginManager::Data& dataOf( const char* nm )
{
    const PluginManager::Data* d = PIM().findData( nm );
    EXPECT_TRUE( d ) << nm << " not recorded";
    static PluginManager::Data none;
    return d ? *d : none;
}
}

TEST( PluginManager, LoadsGoodAndReportsEachFailureWithReason )
{
    // The recorder has to exist before the loading starts, as the log checks at the end look for
    // errors raised by it.
    OD::LogRecorder rec;
    PIM().loadAuto( false, true );
    PIM().loadAuto( true, true );

    const auto& good = dataOf( "TestPlugGood" );
    EXPECT_TRUE( good.inited_ );
    EXPECT_TRUE( good.errmsg_.isEmpty() );
    ASSERT_TRUE( good.info_ );
    EXPECT_STREQ( good.info_->dispname_, "TestPlugGood display" );
    EXPECT_STREQ( good.info_->productname_, "OrvPlugins" );
    EXPECT_TRUE( good.hastype_ );
    EXPECT_EQ( good.type_, 1 );

    const auto& badinit = dataOf( "TestPlugBadInit" );
    // The library was opened and its Init was reached, but Init returned an error text. Hence
    // loaded_ is true and inited_ false.
    EXPECT_TRUE( badinit.loaded_ );
    EXPECT_FALSE( badinit.inited_ );
    EXPECT_TRUE( badinit.errmsg_.contains("this plug-in refuses to start") )
	<< badinit.errmsg_;

    const auto& noinit = dataOf( "TestPlugNoInit" );
    EXPECT_FALSE( noinit.inited_ );
    EXPECT_TRUE( noinit.errmsg_.contains("InitTestPlugNoInitPlugin") )
	<< noinit.errmsg_;

    const auto& unres = dataOf( "TestPlugUnresolved" );
    // Here opening the library fails already, so loaded_ is false too, and the message has to name
    // the symbol that could not be found.
    EXPECT_FALSE( unres.loaded_ );
    EXPECT_TRUE( unres.errmsg_.contains("orv_symbol_nobody_defines") )
	<< unres.errmsg_;

    // Without the info entry point a library is not a plug-in at all.
    EXPECT_EQ( PIM().findData("TestPlugNoInfo"), nullptr );

    const auto& ui = dataOf( "uiTestPlugUI" );
    EXPECT_TRUE( ui.inited_ );
    EXPECT_TRUE( ui.isui_ );
    // The UI build of the test plug-in leaves out the type function, so no type can be recorded.
    EXPECT_FALSE( ui.hastype_ );

    EXPECT_TRUE( rec.hasError("TestPlugBadInit") );
    EXPECT_TRUE( rec.hasError("TestPlugNoInit") );
    EXPECT_TRUE( rec.hasError("TestPlugUnresolved") );
    EXPECT_FALSE( rec.hasError("TestPlugGood") );
}

TEST( PluginManager, InitRunsOncePerProcess )
{
    PIM().loadAuto( false, true );
    PIM().loadAuto( false, true );
    ASSERT_TRUE( PIM().isLoaded("TestPlugGood") );
    // RTLD_NOLOAD gives a handle only if the library is in memory already. The counter read below
    // is therefore the one that the manager's own loading has raised. The handle counts as a
    // reference, hence the dlclose.
    void* h = ::dlopen( dataOf("TestPlugGood").libpath_.buf(), RTLD_NOW|RTLD_NOLOAD );
    ASSERT_TRUE( h );
    auto nrinits = reinterpret_cast<int(*)()>( ::dlsym(h,"TestPlugGoodNrInits") );
    ASSERT_TRUE( nrinits );
    EXPECT_EQ( nrinits(), 1 );
    ::dlclose( h );
}

TEST( PluginManager, EntryPointsHaveUndecoratedNames )
{
    // Read the dynamic symbol table as the host's loader would see it.
    const BufferString lib = FilePath( ORV_TESTPLUGIN_DIR,
				       "libTestPlugGood.so" ).fullPath();
    // popen runs the command through a shell, and the quotes keep a path with blanks together as
    // one argument.
    const BufferString cmd( "nm -D --defined-only '", lib.buf(), "'" );
    FILE* fp = ::popen( cmd.buf(), "r" );
    ASSERT_TRUE( fp );
    BufferString out; char buf[512];
    while ( std::fgets(buf,sizeof(buf),fp) ) out.add( buf );
    ::pclose( fp );
    // nm marks a global function in the code section with T. The blank before and the line break
    // after the name demand the whole name, so a mangled C++ name does not match.
    EXPECT_TRUE( out.contains(" T GetTestPlugGoodPluginInfo\n") ) << out;
    EXPECT_TRUE( out.contains(" T InitTestPlugGoodPlugin\n") ) << out;
    EXPECT_TRUE( out.contains(" T GetTestPlugGoodPluginType\n") ) << out;
}

TEST( PluginManager, UserPluginFolderOnlyWhenAbsolute )
{
    SetEnvVar( "OD_USER_PLUGIN_DIR", "relative/dir" );
    EXPECT_EQ( PIM().searchDirs().size(), 1 );
    SetEnvVar( "OD_USER_PLUGIN_DIR", "/opt/userplugins" );
    const BufferStringSet dirs = PIM().searchDirs();
    ASSERT_EQ( dirs.size(), 2 );
    // The user folder comes second, after the platform's own, and gets the subfolder for binaries
    // added.
    EXPECT_EQ( dirs.get(1), "/opt/userplugins/bin/lux64/Release" );
    SetEnvVar( "OD_USER_PLUGIN_DIR", "no" );
    EXPECT_EQ( PIM().searchDirs().size(), 1 );
    // The variable belongs to the process, so it is cleared to keep it from reaching later tests.
    SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
}

TEST( ModDeps, EnsureLoadedIsIdempotentAndNonFatal )
{
    OD::LogRecorder rec;
    EXPECT_TRUE( OD::ModDeps().ensureLoaded("TestPlugGood") );
    EXPECT_TRUE( OD::ModDeps().ensureLoaded("TestPlugGood") );
    // An unknown module must give false and a logged error, and must not end the program.
    EXPECT_FALSE( OD::ModDeps().ensureLoaded("NoSuchModule") );
    EXPECT_TRUE( rec.hasError("NoSuchModule") );
}
