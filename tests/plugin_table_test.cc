// Every plug-in built loads through the plug-in manager with its exact
// record, type function where it must have one, and undecorated names.

#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "plugins.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <sys/wait.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// What the plug-in manager must report for one plug-in; hastype also tells whether its library
// must export a Get...PluginType function.
struct Expected { const char* disp; const char* desc; bool hastype; };

const std::map<std::string,Expected>& expectedRecords()
{
    // Keyed by library name without "lib" and ".so". Being static, it is one object for all
    // callers, so an iterator from one call may be compared with end() of another.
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

BufferStringSet builtPlugins()
{
    BufferStringSet res;
    const std::string csv = ORV_BUILT_PLUGINS;
    // Splits at the commas and skips empty names. For "Mistie,uiLineGap" the first comma is at 6,
    // so pos becomes 7; the second search finds none, end is 16, the size, and pos 17 ends the
    // loop.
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

std::string dynSymbols( const char* lib )
{
    // Error output is merged in, so when nm fails its message shows up in the text that the failed
    // expectations print.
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
    // The directory must be set before loadAuto, which looks there for the libraries of this
    // build.
    OD::Dirs().libplfdir_ = ORV_LIB_DIR;
    PIM().loadAuto( false, true );
    PIM().loadAuto( true, true );
    const PluginManager::Data* d = PIM().findData( nm.c_str() );
    ASSERT_TRUE( d ) << nm << " was not found by the plug-in manager";
    // Not fatal: a plug-in that failed to initialise still has its record compared below, and its
    // error message is printed.
    EXPECT_TRUE( d->inited_ ) << d->errmsg_;
    ASSERT_TRUE( d->info_ );
    const auto it = expectedRecords().find( nm );
    ASSERT_NE( it, expectedRecords().end() ) << "no expected record for " << nm;
    const Expected& exp = it->second;
    EXPECT_STREQ( d->info_->dispname_, exp.disp );
    EXPECT_STREQ( d->info_->productname_, "OrvPlugins" );
    EXPECT_STREQ( d->info_->creator_, "Ostrel Phandry (Orvane)" );
    EXPECT_STREQ( d->info_->version_, "7.0.0" );
    EXPECT_STREQ( d->info_->text_, exp.desc );
    EXPECT_STREQ( d->info_->url_, "" );
    EXPECT_EQ( d->info_->spare_, 0 );
    EXPECT_EQ( d->hastype_, exp.hastype );
    // The type value is compared only where a type function is expected; for the other plug-ins it
    // is not looked at.
    if ( exp.hastype )
	{ EXPECT_EQ( d->type_, 1 ); }

    const std::string syms = dynSymbols( d->libpath_.buf() );
    // " T " marks a function defined in the library. The space before and the newline after make
    // the whole name match, so a decorated _Z19GetMistiePluginInfov would not pass for
    // GetMistiePluginInfo.
    EXPECT_NE( syms.find(" T Get"+nm+"PluginInfo\n"), std::string::npos ) << syms;
    EXPECT_NE( syms.find(" T Init"+nm+"Plugin\n"), std::string::npos ) << syms;
    // Works both ways: a missing type function fails, and so does one exported by a plug-in that
    // should have none.
    EXPECT_EQ( syms.find(" T Get"+nm+"PluginType\n") != std::string::npos,
	       exp.hastype ) << syms;
}

namespace
{
// "<address> <type> <demangled name>" per exported symbol.
struct Symbol { char type_; std::string name_; };
std::vector<Symbol> demangledSymbols( const char* lib )
{
    std::vector<Symbol> res;
    const BufferString cmd( "nm -DC --defined-only '", lib, "' 2>&1" );
    FILE* fp = ::popen( cmd.buf(), "r" );
    // An empty result stands for failure here; the caller asserts that there are symbols.
    if ( !fp ) return res;
    char buf[4096];
    while ( std::fgets(buf,sizeof(buf),fp) )
    {
	std::string line( buf );
	if ( !line.empty() && line.back() == '\n' ) line.pop_back();
	// In "0000000000001a2c T Foo::bar(int)" the spaces are at 16 and 18, with the one-letter type
	// between them at 17. Lines of another shape, such as messages from nm, are skipped. The name
	// runs to the end of the line because it may hold spaces itself.
	const size_t sp1 = line.find( ' ' );
	const size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ',sp1+1);
	if ( sp2 == std::string::npos || sp2 != sp1+2 ) continue;
	res.push_back( { line[sp1+1], line.substr(sp2+1) } );
    }
    ::pclose( fp );
    return res;
}

// The class or namespace a function belongs to: "A::B" of
// "A::B::f(C<int>) const", "" for a free function.
std::string scopeOf( const std::string& fn )
{
    // Counts open template brackets, so that a "::" between them is not taken for a separator.
    // "A<B::C>::f(int)" has its last separator at 7, which gives "A<B::C>". The scan stops at the
    // parameter list, whose types may hold "::" too; a parenthesis at the very start, as in
    // "(anonymous namespace)::f", does not stop it.
    int depth = 0;
    size_t lastsep = std::string::npos;
    for ( size_t idx=0; idx<fn.size(); idx++ )
    {
	const char c = fn[idx];
	if ( c == '<' ) depth++;
	else if ( c == '>' ) depth--;
	else if ( c == '(' && depth == 0 && idx > 0 )
	    break;
	else if ( c == ':' && depth == 0 && idx+1 < fn.size() && fn[idx+1] == ':' )
	    { lastsep = idx; idx++; }
    }
    return lastsep == std::string::npos ? std::string() : fn.substr( 0, lastsep );
}
}

// A plug-in keeps its copies of header code and templates to itself: a
// weak symbol it exports must be of a class whose own members it defines
// (its vtable and type info). Weak copies of platform classes or of the
// standard library would be bound to by every plug-in loaded after it.
TEST_P( PluginRecord, ExportsNoWeakCopiesOfOthersCode )
{
    const std::string nm = GetParam();
    const std::string lib = std::string(ORV_LIB_DIR) + "/lib" + nm + ".so";
    ASSERT_TRUE( File::exists(lib.c_str()) ) << lib;
    const std::vector<Symbol> syms = demangledSymbols( lib.c_str() );
    // Without symbols the loops below would find nothing foreign and the test would pass
    // unchecked.
    ASSERT_FALSE( syms.empty() ) << lib;
    std::set<std::string> own;
    for ( const auto& s : syms )
	if ( s.type_ == 'T' )
	    own.insert( scopeOf(s.name_) );
    // Free functions have an empty scope. Left in, the plug-in's own entry points would make every
    // weak free function count as its own.
    own.erase( "" );
    std::string foreign;
    for ( const auto& s : syms )
    {
	// W and V are weak symbols, u is a unique global one; the rest cannot be a shared copy of
	// header code in this sense.
	if ( s.type_ != 'W' && s.type_ != 'V' && s.type_ != 'u' )
	    continue;
	// A vtable or type info symbol names the class itself, a member function only contains it:
	// "vtable for A::B" and "A::B::f()" must both come out as "A::B" to be looked up in own.
	std::string subject = s.name_;
	bool isclass = false;
	for ( const char* pref : { "vtable for ", "typeinfo for ",
				   "typeinfo name for ", "VTT for " } )
	    if ( subject.rfind(pref,0) == 0 )
		{ subject = subject.substr( std::strlen(pref) ); isclass = true; }
	const std::string cls = isclass ? subject : scopeOf( subject );
	// Unique symbols are refused even for the plug-in's own classes, since the dynamic linker
	// keeps a single definition of them for the whole process.
	if ( s.type_ == 'u' || !own.count(cls) )
	    foreign += std::string(1,s.type_) + " " + s.name_ + "\n";
    }
    EXPECT_EQ( foreign, "" ) << nm << " exports weak symbols of code that is"
	" not its own (list its classes with orv_plugin_exports)";
}

namespace
{
// The other deliverables each plug-in links at load time.
const std::map<std::string,std::set<std::string>>& expectedLinks()
{
    // The keys also serve as the list of deliverables in linkedDeliverables. A plug-in without an
    // entry would be followed like a core library instead of being reported, so one that links no
    // others still needs its empty set.
    static const std::map<std::string,std::set<std::string>> links = {
{"uiSurfaceMesh",{"uiDaxHelp"}}, {"Mistie",{}}, {"ScriptCalc",{"uiDaxHelp"}},
{"uiGisOutput",{"uiDaxHelp","featurestore"}}, {"uiLineGap",{"uiDaxHelp","Mistie"}},
{"uiDaxHelp",{}}, {"uiOrvTools",{"uiDaxHelp"}}, {"CalmCalc",{}},
{"LinalgKit",{}}, {"uiScriptCalc",{"uiDaxHelp","ScriptCalc"}},
{"TiltCalc",{}}, {"LocusCalc",{}}, {"CascadeCalc",{}},
{"uiCascadeCalc",{"CascadeCalc"}}, {"uiLocusCalc",{"LocusCalc"}},
{"uiBandCalc",{"BandCalc"}}, {"DeltaCalc",{}}, {"BandCalc",{"LinalgKit"}},
{"uiTiltCalc",{}}, {"uiOffsetCalc",{"OffsetCalc"}}, {"OffsetCalc",{}},
{"uiCalmCalc",{}}, {"uiDeltaCalc",{}},
    };
    return links;
}

std::vector<std::string> neededLibs( const std::string& libnm )
{
    std::vector<std::string> res;
    const BufferString cmd( "readelf -d '", ORV_LIB_DIR, "/lib" );
    const std::string full = std::string(cmd.buf()) + libnm + ".so' 2>&1";
    FILE* fp = ::popen( full.c_str(), "r" );
    if ( !fp ) return res;
    char buf[512];
    while ( std::fgets(buf,sizeof(buf),fp) )
    {
	const std::string line( buf );
	// "[libMistie.so]" gives "Mistie". A name with a version after it, like "[libstdc++.so.6]",
	// has no ".so]" and is dropped, which leaves out most system libraries.
	const size_t a = line.find( "(NEEDED)" ), b = line.find( "[lib" ),
		     e = line.find( ".so]" );
	if ( a != std::string::npos && b != std::string::npos
	  && e != std::string::npos && e > b+4 )
	    res.push_back( line.substr(b+4,e-b-4) );
    }
    ::pclose( fp );
    return res;
}

// Deliverables linked directly, or through a library of the project that
// is neither a deliverable nor the platform (a plug-in's core library).
void linkedDeliverables( const std::string& libnm,
			 std::set<std::string>& res, int depth=0 )
{
    // Libraries that are neither reported nor searched for further links.
    static const std::set<std::string> platform = { "odbase", "odgeo",
	"odattrib", "odui", "oduiattrib", "odprocess", "gpkg", "mba" };
    for ( const auto& nm : neededLibs(libnm) )
    {
	// A deliverable is recorded but not followed: uiBandCalc links BandCalc, and the LinalgKit
	// that BandCalc links is not counted for uiBandCalc. Other libraries are followed only if they
	// are in the build's library directory, at most three levels deep, which also ends any cycle.
	if ( expectedLinks().count(nm) || nm == "featurestore" )
	    res.insert( nm );
	else if ( !platform.count(nm) && depth < 3 && File::exists(
		BufferString(ORV_LIB_DIR,"/lib",nm.c_str()).add(".so").buf()) )
	    linkedDeliverables( nm, res, depth+1 );
    }
}
}

TEST_P( PluginRecord, LinksTheDeliverablesItShouldAndNoOthers )
{
    const std::string nm = GetParam();
    const auto it = expectedLinks().find( nm );
    ASSERT_NE( it, expectedLinks().end() ) << "no expected links for " << nm;
    std::set<std::string> linked;
    linkedDeliverables( nm, linked );
    auto show = []( const std::set<std::string>& s )
    { std::string r; for ( const auto& x : s ) r += x + " "; return r; };
    // The sets must be equal, so a link that is missing fails as much as one too many.
    EXPECT_EQ( linked, it->second ) << nm << " links " << show(linked);
}

static std::vector<std::string> paramList()
{
    std::vector<std::string> res;
    for ( const auto& p : builtPlugins() ) res.push_back( p.stdStr() );
    // With an empty list no test would be made and nothing would fail. This name has no library
    // and no expected entries, so the tests made for it fail.
    if ( res.empty() ) res.push_back( "none-built" );
    return res;
}

INSTANTIATE_TEST_SUITE_P( Built, PluginRecord, ::testing::ValuesIn(paramList()),
    []( const auto& info ) { std::string n = info.param;
	// Test names may hold only letters, digits and underscores: "none-built" becomes "none_built".
	// The cast is needed because isalnum is undefined for negative char values.
	for ( auto& c : n ) if ( !std::isalnum((unsigned char)c) ) c = '_';
	return n; } );

TEST( PluginTable, BatchListsEveryPluginLoaded )
{
    const BufferString cmd( ORV_BIN_DIR, "/od_batch plugins 2>&1" );
    std::string out;
    FILE* fp = ::popen( cmd.buf(), "r" );
    ASSERT_TRUE( fp );
    char buf[1024];
    while ( std::fgets(buf,sizeof(buf),fp) ) out += buf;
    // pclose gives a wait status, not the exit code, hence WEXITSTATUS below.
    const int status = ::pclose( fp );
    for ( const auto& p : builtPlugins() )
    {
	const auto it = expectedRecords().find( p.stdStr() );
	ASSERT_NE( it, expectedRecords().end() );
	EXPECT_NE( out.find(it->second.disp), std::string::npos ) << out;
    }
    EXPECT_EQ( out.find("FAILED"), std::string::npos ) << out;
    EXPECT_EQ( WEXITSTATUS(status), 0 ) << out;
}


// A build with the user interface makes every plug-in of the collection;
// one left out of the build must not pass unnoticed.
TEST( PluginTable, EveryPluginOfTheCollectionIsBuilt )
{
    const BufferStringSet built = builtPlugins();
    for ( const auto& rec : expectedRecords() )
    {
#ifndef ORV_WITH_UI_PLUGINS
	// Without the user interface the plug-ins whose name starts with "ui" are not expected; rfind
	// from position 0 tests just the start.
	if ( rec.first.rfind("ui",0) == 0 )
	    continue;
#endif
	EXPECT_TRUE( built.isPresent(rec.first.c_str()) ) << rec.first;
    }
    // The loop checks only what the table lists, so a record dropped from it would go unseen
    // without this count. A new plug-in needs a record, an entry in expectedLinks and a higher
    // count here.
    EXPECT_EQ( expectedRecords().size(), 23u );
}
