/*
 * Exercises the help plug-in against process-wide state: the help provider factory, the
 * documentation location, the software folder, environment variables and the Python environment
 * path. Init puts the plug-in's creator under "dax" in the factory, and help keys are then turned
 * into page addresses on top of the base location. Icon and interpreter lookups run on files made
 * in a temporary folder that goes away with its TempTree. Because the state outlives a test, the
 * tests restore or clear the settings they change; the "dax" creator stays registered.
 */
#include "uidaxhelp.h"

#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "pythonaccess.h"
#include "uitesthelp.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

extern "C" const char* InituiDaxHelpPlugin();

namespace
{

// Its address differs from that of createDaxHelpProvider, which is how the test sees whose creator
// is registered.
HelpProvider* makeOther()	{ return new SimpleHelpProvider( "x:/" ); }

const char* sBase = "https://docs.test.example/orv/";

// Owns a temporary folder and removes it on destruction. Don't copy one: the first copy to go
// would delete the folder under the other.
struct TempTree
{
    TempTree() : root_(File::makeTempDir("daxhelp")) {}
    ~TempTree()	{ File::removeDir( root_.buf() ); }
    BufferString make( const char* rel, bool exec=false ) const
    {
	const BufferString path = FilePath( root_.buf(), rel ).fullPath();
	// The parent folders must exist before the file can be written.
	File::createDir( FilePath(path.buf()).pathOnly().buf() );
	BufferString err;
	EXPECT_TRUE( File::writeAtomic(path.buf(),BufferString("x"),err) );
	if ( exec )
	    ::chmod( path.buf(), 0700 );
	return path;
    }
    BufferString	root_;
};

} // namespace


TEST( DaxHelp, InitLeavesOneCreatorUnderDax )
{
    HelpProvider::Factory& fact = HelpProvider::factory();
    fact.remove( "dax" );
    fact.addCreator( makeOther, "dax", "someone else" );
    // Counted with the other creator already under "dax", so an unchanged size after Init means
    // that its entry was replaced, not joined by a second one.
    const int nrkeys = fact.size();
    EXPECT_EQ( InituiDaxHelpPlugin(), nullptr );
    EXPECT_EQ( InituiDaxHelpPlugin(), nullptr );
    EXPECT_EQ( fact.size(), nrkeys );
    const int idx = fact.indexOf( "dax" );
    ASSERT_GE( idx, 0 );
    EXPECT_EQ( fact.creator(idx), &createDaxHelpProvider );
    EXPECT_EQ( fact.getUserNames().get(idx), "" );
    int nrdax = 0;
    for ( const auto& key : fact.getKeys() )
	if ( key == "dax" ) nrdax++;
    EXPECT_EQ( nrdax, 1 );

    // With no "dax" entry to replace, Init has to add one.
    fact.remove( "dax" );
    EXPECT_EQ( InituiDaxHelpPlugin(), nullptr );
    EXPECT_EQ( fact.creator(fact.indexOf("dax")), &createDaxHelpProvider );
}


TEST( DaxHelp, PageKeysGiveTheirPages )
{
    uiDaxHelp::setDocBaseUrl( sBase );
    InituiDaxHelpPlugin();
    const struct { const char* key; const char* url; } cases[] = {
	{ "mistie",	"mistie/" },		// a folder per plug-in
	{ "surfmesh",	"surfmesh/" },
	{ "deh",	"orvtools/#deh" },	// the shared tools page
	{ "pcvx",	"orvtools/#pcvx" },
	{ "grad",	"gradient.html" },	// a single page
	{ "efd",	"efd/" },		// the EFD editors' key
    };
    for ( const auto& cs : cases )
    {
	const HelpKey key( "dax", cs.key );
	EXPECT_TRUE( HelpProvider::hasHelp(key) ) << cs.key;
	EXPECT_EQ( HelpProvider::getUrl(key), BufferString(sBase,cs.url) );
    }
    EXPECT_FALSE( HelpProvider::hasHelp(HelpKey("dax","nope")) );

    int nrrows = 0;
    const auto* links = uiDaxHelp::helpKeyLinks();
    // The table ends at a row whose key is null. That row is not counted, so adding or dropping a
    // key means changing the 16 below.
    for ( ; links[nrrows][0]; nrrows++ )
	EXPECT_TRUE( HelpProvider::hasHelp(HelpKey("dax",links[nrrows][0])) );
    EXPECT_EQ( nrrows, 16 );

    // Opening goes through the interaction driver, never a shell
    TestDriver drv;
    HelpProvider::provideHelp( HelpKey("dax","efd") );
    // This must stop the test on failure, as the next line reads the first record.
    ASSERT_EQ( drv.nrRecords("help"), 1 );
    EXPECT_EQ( drv.records()[0].extras_.get(0), BufferString(sBase,"efd/") );
    uiDaxHelp::setDocBaseUrl( nullptr );
}


TEST( DaxHelp, BaseLocationIsASettingEndingInASlash )
{
    uiDaxHelp::setDocBaseUrl( "https://a.example/doc" );
    EXPECT_EQ( uiDaxHelp::docBaseUrl(), "https://a.example/doc/" );
    // Clears the location set in code, so that the environment variable is what counts next; with
    // that cleared too, the default remains.
    uiDaxHelp::setDocBaseUrl( nullptr );
    SetEnvVar( uiDaxHelp::sKeyDocUrlEnv(), "https://b.example/" );
    EXPECT_EQ( uiDaxHelp::docBaseUrl(), "https://b.example/" );
    SetEnvVar( uiDaxHelp::sKeyDocUrlEnv(), nullptr );
    EXPECT_EQ( uiDaxHelp::docBaseUrl(), uiDaxHelp::sDefDocUrl() );
}


struct IconCase
{
    const char*	name;
    bool	inuser, insoftware, usrfirst;
    int		usrdirset;	//!< 0 unset, 1 empty, 2 the folder
    int		expect;		//!< 0 none, 1 the user's, 2 the software's
    bool	logged;		//!< the software path was logged
};

class DaxIcons : public ::testing::TestWithParam<IconCase> {};

// In the table the software path is logged whenever the result isn't the user's icon, even if the
// software's icon exists and is returned.
TEST_P( DaxIcons, UserOrSoftwareFolder )
{
    const IconCase& ic = GetParam();
    TempTree tree;
    const BufferString usr = FilePath( tree.root_.buf(), "usr" ).fullPath();
    const BufferString sw = FilePath( tree.root_.buf(), "sw" ).fullPath();
    const BufferString usricon = FilePath( usr.buf(), "data",
					   "icons.Default", "a.png" ).fullPath();
    const BufferString swicon = FilePath( sw.buf(), "data",
					  "icons.Default", "a.png" ).fullPath();
    if ( ic.inuser ) tree.make( "usr/data/icons.Default/a.png" );
    if ( ic.insoftware ) tree.make( "sw/data/icons.Default/a.png" );
    // The software folder is a global setting, so the old value is kept and put back after the
    // lookup.
    const BufferString keepsw = OD::Dirs().softwaredir_;
    OD::Dirs().softwaredir_ = sw;
    SetEnvVar( "OD_USER_PLUGIN_DIR", ic.usrdirset == 0 ? nullptr
				   : ic.usrdirset == 1 ? "" : usr.buf() );

    OD::LogRecorder log;
    const BufferString got = uiDaxHelp::GetIconFileName( "a.png", ic.usrfirst );
    EXPECT_EQ( got, ic.expect == 0 ? BufferString()
		  : ic.expect == 1 ? usricon : swicon );
    EXPECT_EQ( log.hasError(swicon.buf()), ic.logged );

    OD::Dirs().softwaredir_ = keepsw;
    SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
}

// The names become part of the gtest test names, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P( Cases, DaxIcons, ::testing::Values(
    IconCase{ "bothusrfirst", true, true, true, 2, 1, false },
    IconCase{ "bothswfirst", true, true, false, 2, 2, true },
    IconCase{ "useronly", true, false, true, 2, 1, false },
    IconCase{ "softwareonly", false, true, true, 2, 2, true },
    IconCase{ "nowhere", false, false, true, 2, 0, true },
    IconCase{ "usrdirunset", true, true, true, 0, 2, true },
    IconCase{ "usrdirempty", true, true, true, 1, 2, true } ),
    []( const auto& info ) { return std::string( info.param.name ); } );


TEST( DaxHelp, IconNamesArePlainFileNames )
{
    OD::LogRecorder log;
    EXPECT_EQ( uiDaxHelp::GetIconFileName("../../etc/passwd"), "" );
    EXPECT_EQ( uiDaxHelp::GetIconFileName("sub/a.png"), "" );
    EXPECT_EQ( uiDaxHelp::GetIconFileName(""), "" );
    // A refused name never gets as far as the software folder, whose path would otherwise be
    // logged as in the "nowhere" case.
    EXPECT_TRUE( log.errors().empty() );
}


TEST( DaxHelp, InterpreterOfTheActiveEnvironment )
{
    TempTree tree;
    const BufferString env = tree.root_;
    const BufferString py3 = FilePath( env.buf(), "bin", "python3" ).fullPath();
    const BufferString py = FilePath( env.buf(), "bin", "python" ).fullPath();

    OD::PythA().setPythonEnvPath( nullptr );
    EXPECT_TRUE( uiDaxHelp::GetPythonInterpPath().isEmpty() );

    OD::PythA().setPythonEnvPath( env.buf() );
    EXPECT_EQ( uiDaxHelp::GetPythonInterpPath().fullPath(), py3 );  // neither
    // "python" is made before "python3" so that the fallback can be seen; once both exist,
    // "python3" wins.
    tree.make( "bin/python", true );
    EXPECT_EQ( uiDaxHelp::GetPythonInterpPath().fullPath(), py );
    tree.make( "bin/python3", true );
    EXPECT_EQ( uiDaxHelp::GetPythonInterpPath().fullPath(), py3 );
    OD::PythA().setPythonEnvPath( nullptr );
}
