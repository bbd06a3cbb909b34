// Every plug-in built loads through the plug-in manager with its exact
// record, type function where it must have one, and undecorated names.

#include "envvars.h"
#include "filepath.h"
#include "plugins.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cstdio>
#include <sys/wait.h>
#include <map>
#include <string>

namespace
{
// The texts are compared in full, character by character. hastype tells whether the library must
// export a type function, and a false value requires that it does not.
struct Expected { const char* disp; const char* desc; bool hastype; };

// Keys are the names used in the built plug-in list. A newly built plug-in needs an entry here, or
// both tests below stop at their lookup. The static map is built once, so references and iterators
// into it stay valid between calls.
const std::map<std::string,Expected>& expectedRecords()
{
    static const std::map<std::string,Expected> recs = {
{"uiSurfaceMesh",{"Grid 2D and 3D horizon plugin","Grid 2D and 3D OpendTect horizon data.",false}},
{"Mistie",{"Mistie analysis and correction (Base)","Mistie analysis and correction for OpendTect",true}},
{"ScriptCalc",{"External Attribute (Base)","Attribute calculation using an external process for OpendTect",true}},
{"uiGisOutput",{"Geopackage Export plugin","Export OpendTect data to a Geopackage database.",false}},
{"uiLineGap",{"Mistie analysis and correction (UI)","Mistie analysis and correction for OpendTect",false}},
{"uiDaxHelp",{"uiDaxHelp plugin","Help provider for the OrvPlugin's collection.",false}},
{"uiOrvTools",{"uiOrvTools plugin","Miscellaneous tools to make life with OpendTect easier.",false}},
{"CalmCalc",{"Mean of Least Variance Filter Attribute (Base)","Mean of least variance structure preserving filter for OpendTect",true}},
{"LinalgKit",{"LinalgKit plugin","Various Eigen based tools used in other plugins.",true}},
{"uiScriptCalc",{"External Attribute (UI)","Attribute calculation using an external process for OpendTect",false}},
{"TiltCalc",{"AVO Polarization Attributes (Base)","AVO Polarization attributes for OpendTect",true}},
{"LocusCalc",{"Local seismic attributes (Base)","Various local seismic attributes as per Madagascar but without the dependencies",true}},
{"CascadeCalc",{"Recursive spectral decomposition attribute (Base)","Recursive spectral decomposition attribute for OpendTect",true}},
{"uiCascadeCalc",{"Recursive spectral decomposition attribute (UI)","Recursive spectral decomposition attribute for OpendTect",false}},
{"uiLocusCalc",{"Local seismic attributes (UI)","Various local seismic attributes as per Madagascar but without the dependencies",false}},
{"uiBandCalc",{"Empirical Fourier Decomposition Attributes (UI)","Empirical Fourier Decomposition attribute for OpendTect",false}},
{"DeltaCalc",{"Gradient Attribute (Base)","Inline, crossline and Z gradients for OpendTect",true}},
{"BandCalc",{"Empirical Fourier Decomposition seismic attributes (Base)","Various seismic attributes using Empirical Fourier Decomposition",true}},
{"uiTiltCalc",{"AVO Polarization Attributes (UI)","AVO Polarization attribute for OpendTect",false}},
{"uiOffsetCalc",{"AVO Attributes (UI)","Simple AVO for OpendTect",false}},
{"OffsetCalc",{"AVO Attributes (Base)","Simple AVO for OpendTect",true}},
{"uiCalmCalc",{"Mean of Least Variance Filter Attribute (UI)","Mean of least variance structure preserving filter for OpendTect",false}},
{"uiDeltaCalc",{"Gradient Attribute (UI)","Inline, crossline and Z gradients for OpendTect",false}},
    };
    return recs;
}

// Splits the comma-separated build list and skips empty items. For "Mistie,,DeltaCalc" the first
// item ends at 6, the second starts and ends at 7 and is dropped, and the last runs from 8 to the
// end at 17.
BufferStringSet builtPlugins()
{
    BufferStringSet res;
    const std::string csv = ORV_BUILT_PLUGINS;
    size_t pos = 0;
    while ( pos < csv.size() )
    {
	const size_t comma = csv.find( ',', pos );
	const size_t end = comma == std::string::npos ? csv.size() : comma;
	if ( end > pos ) res.add( csv.substr(pos,end-pos) );
	pos = end + 1;
    }
    return res;
}

// Lists only the symbols the library itself defines for dynamic linking, leaving out those it
// imports. Messages from nm are merged in, so they show up when a symbol check fails.
std::string dynSymbols( const char* lib )
{
    const BufferString cmd( "nm -D --defined-only '", lib, "' 2>&1" );
    std::string out;
    if ( FILE* fp = ::popen(cmd.buf(),"r") )
    {
	char buf[512];
	while ( std::fgets(buf,sizeof(buf),fp) ) out += buf;
	::pclose( fp );
    }
    return out;
}
}

class PluginRecord : public ::testing::TestWithParam<std::string> {};

TEST_P( PluginRecord, LoadsWithItsRecord )
{
    const std::string nm = GetParam();
    SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
    // The directory must be set before loadAuto, so that the libraries just built are the ones
    // searched.
    OD::Dirs().libplfdir_ = ORV_LIB_DIR;
    PIM().loadAuto( false, true );
    PIM().loadAuto( true, true );
    const PluginManager::Data* d = PIM().findData( nm.c_str() );
    ASSERT_TRUE( d ) << nm << " was not found by the plug-in manager";
    // A failed initialisation does not end the test, so the record is still compared. The checks
    // on d, info_ and the map lookup do end it, because the lines after them dereference the
    // results.
    EXPECT_TRUE( d->inited_ ) << d->errmsg_;
    ASSERT_TRUE( d->info_ );
    const auto it = expectedRecords().find( nm );
    ASSERT_NE( it, expectedRecords().end() ) << "no expected record for " << nm;
    const Expected& exp = it->second;
    // These fields are C strings, so the contents are compared; a plain equality check would
    // compare addresses.
    EXPECT_STREQ( d->info_->dispname_, exp.disp );
    EXPECT_STREQ( d->info_->productname_, "OrvPlugins" );
    EXPECT_STREQ( d->info_->creator_, "Ostrel Phandry (Orvane)" );
    EXPECT_STREQ( d->info_->version_, "7.0.0" );
    EXPECT_STREQ( d->info_->text_, exp.desc );
    EXPECT_STREQ( d->info_->url_, "" );
    EXPECT_EQ( d->info_->spare_, 0 );
    EXPECT_EQ( d->hastype_, exp.hastype );
    if ( exp.hastype ) EXPECT_EQ( d->type_, 1 );

    const std::string syms = dynSymbols( d->libpath_.buf() );
    // The " T " before the name and the newline after it pin down a whole exported function name.
    // A C++ mangled form such as _Z19GetMistiePluginInfov does not match, so the functions need C
    // linkage.
    EXPECT_NE( syms.find(" T Get"+nm+"PluginInfo\n"), std::string::npos ) << syms;
    EXPECT_NE( syms.find(" T Init"+nm+"Plugin\n"), std::string::npos ) << syms;
    // Works in both directions: a missing type function fails where one is expected, and an extra
    // one fails where none is.
    EXPECT_EQ( syms.find(" T Get"+nm+"PluginType\n") != std::string::npos,
	       exp.hastype ) << syms;
}

// With nothing built, the placeholder still yields one test case. It has no expected record, so
// that case cannot pass and an empty build does not go unnoticed.
static std::vector<std::string> paramList()
{
    std::vector<std::string> res;
    for ( const auto& p : builtPlugins() ) res.push_back( p.stdStr() );
    if ( res.empty() ) res.push_back( "none-built" );
    return res;
}

INSTANTIATE_TEST_SUITE_P( Built, PluginRecord, ::testing::ValuesIn(paramList()),
    []( const auto& info ) { std::string n = info.param;
	// GoogleTest allows only letters, digits and underscores in these names, so "none-built"
	// becomes "none_built". The cast is needed because isalnum is undefined for negative char
	// values.
	for ( auto& c : n ) if ( !std::isalnum((unsigned char)c) ) c = '_';
	return n; } );

// Checks the same plug-ins from a separate process, which does not share the directory setting
// made in the test above.
TEST( PluginTable, BatchListsEveryPluginLoaded )
{
    const BufferString cmd( ORV_BIN_DIR, "/od_batch plugins 2>&1" );
    std::string out;
    FILE* fp = ::popen( cmd.buf(), "r" );
    ASSERT_TRUE( fp );
    char buf[1024];
    while ( std::fgets(buf,sizeof(buf),fp) ) out += buf;
    const int status = ::pclose( fp );
    for ( const auto& p : builtPlugins() )
    {
	// The output is searched for the display name, not the library name: Mistie must appear as
	// "Mistie analysis and correction (Base)".
	const auto it = expectedRecords().find( p.stdStr() );
	ASSERT_NE( it, expectedRecords().end() );
	EXPECT_NE( out.find(it->second.disp), std::string::npos ) << out;
    }
    EXPECT_EQ( out.find("FAILED"), std::string::npos ) << out;
    // Checked last, so a failing run first reports which plug-ins are absent from the list.
    EXPECT_EQ( WEXITSTATUS(status), 0 ) << out;
}
