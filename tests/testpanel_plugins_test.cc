// The time-frequency test panel is header code compiled into three
// plug-ins. Each keeps its own copy: a plug-in exports its entry points and
// its editor classes only, and with all three loaded into the global scope
// each one's panel still works after any other is unloaded, in every
// order, and each one really unloads.

#include "spectraledtesthelp.h"
#include "uitesthelp.h"
#include "plugins.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <sstream>
#include <string>

using namespace Attrib;

namespace
{

// The three strings serve different lookups: class_ is matched against exported symbols, attrnm_
// is the key in the editor and attribute factories, and button_ selects the panel to run. class_
// and attrnm_ can differ, as with uiLTFAttrib and LTFAttrib.
struct PanelEd { const char* class_; const char* attrnm_; const char* button_; };
struct UiPlugin
{
    const char*		name_;
    std::vector<PanelEd> eds_;
};

const char* sTF = "Display Time/Frequency panel";
const std::array<UiPlugin,3> cPlugins = {{
    { "uiCascadeCalc", { { "uiCascadeCalc", "CascadeCalc", sTF } } },
    { "uiLocusCalc", { { "uiLTFAttrib", "LTFAttrib", sTF } } },
    { "uiBandCalc", { { "uiEFDSpectrumAttrib", "EFDSpectrumAttrib", sTF },
		      { "uiEFDModesAttrib", "EFDModesAttrib",
			"Display EFD Modes panel" } } },
}};

std::string libPath( const char* nm )
{ return std::string(ORV_LIB_DIR) + "/lib" + nm + ".so"; }

std::string dynSymbols( const char* nm )
{
    // Standard error is merged in, so a failing nm yields text that the export test rejects. The
    // grep drops the section-boundary symbols the linker adds by itself.
    const std::string cmd = "nm -DC --defined-only '" + libPath(nm)
			  + "' 2>&1 | grep -v ' [ABD] _\\(edata\\|end\\|_bss_start\\)$'";
    std::string out;
    if ( FILE* fp = ::popen(cmd.c_str(),"r") )
    {
	// A demangled name longer than the buffer arrives in pieces. Appending them unsplit keeps it
	// on one line.
	char buf[512];
	while ( std::fgets(buf,sizeof(buf),fp) ) out += buf;
	::pclose( fp );
    }
    return out;
}

class TestPanelPlugins : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	// The engines, as the host's early pass loads them.
	for ( const char* nm : { "CascadeCalc", "LocusCalc", "LinalgKit",
				 "BandCalc" } )
	    EdTest::loadPlugin( nm );
    }
    void SetUp() override
    {
	SpecEdTest::setSurvey( ZDomain::Def::Time, 0.004f );
	SpecEdTest::makeSine( "mem:panel_plugins", 0.004f );
	ds_.getStoredID( "mem:panel_plugins", 0, "Sine" );
    }
    void TearDown() override
    { MemSeisData::remove( "mem:panel_plugins" ); }

    void* load( const UiPlugin& p )
    {
	// RTLD_GLOBAL lets libraries loaded later bind to this one's exported symbols, which is the
	// situation under test. RTLD_NOW makes an unresolved symbol fail here and not in the middle of
	// a panel run.
	void* h = ::dlopen( libPath(p.name_).c_str(), RTLD_NOW | RTLD_GLOBAL );
	// ASSERT macros need a void function, so this one records the failure and returns null for the
	// caller to assert on.
	EXPECT_TRUE( h ) << ::dlerror();
	if ( !h ) return nullptr;
	using InitFn = const char* (*)();
	auto init = reinterpret_cast<InitFn>( ::dlsym(h,
				(std::string("Init")+p.name_+"Plugin").c_str()) );
	EXPECT_TRUE( init ) << p.name_;
	// A null return means success; anything else is taken as an error message.
	if ( init ) EXPECT_FALSE( init() );
	return h;
    }

    void unload( const UiPlugin& p, void* h )
    {
	// The factory must not keep creators of code that is gone.
	for ( const auto& ed : p.eds_ )
	    uiAF().remove( ed.attrnm_ );
	ASSERT_EQ( ::dlclose(h), 0 ) << ::dlerror();
	// RTLD_NOLOAD gives a handle only if the library is still resident. Such a handle adds a
	// reference, which has to be closed again.
	void* still = ::dlopen( libPath(p.name_).c_str(),
				RTLD_NOW | RTLD_NOLOAD );
	EXPECT_FALSE( still ) << p.name_ << " stayed loaded";
	if ( still ) ::dlclose( still );
    }

    // Every editor of the plug-in computes its panel for one trace.
    void usePanels( const UiPlugin& p )
    {
	for ( const auto& pe : p.eds_ )
	{
	    SCOPED_TRACE( pe.attrnm_ );
	    // The editor is destroyed at the end of each pass, so none made here outlives the plug-in
	    // that holds its code.
	    std::unique_ptr<uiAttrDescEd> ed(
			uiAF().create(nullptr,pe.attrnm_,false) );
	    ASSERT_TRUE( ed );
	    ed->setDescSet( &ds_ );
	    RefMan<Desc> desc = PF().createDescCopy( pe.attrnm_ );
	    ASSERT_TRUE( desc );
	    ASSERT_TRUE( ed->setDesc(*desc) );
	    SpecEdTest::runPanel( drv_, *ed, pe.button_, SpecEdTest::cPos,
				  true );
	    const FlatDataPack* dp = SpecEdTest::shownPack( *ed );
	    ASSERT_TRUE( dp );
	    EXPECT_GT( dp->data().info().getSize(0), 1 );
	    EXPECT_EQ( dp->data().info().getSize(1), 251 );
	}
    }

    TestDriver	drv_;
    DescSet	ds_;
};

} // namespace


TEST_F( TestPanelPlugins, ExportOnlyEntryPointsAndEditorClasses )
{
    for ( const auto& p : cPlugins )
    {
	SCOPED_TRACE( p.name_ );
	const std::string pref[] = { std::string("Get")+p.name_+"PluginInfo",
				     std::string("Init")+p.name_+"Plugin" };
	int nrentries = 0;
	std::istringstream lines( dynSymbols(p.name_) );
	std::string line;
	while ( std::getline(lines,line) )
	{
	    // "<address> <type> <demangled name>"
	    const size_t sp = line.find( ' ', line.find(' ')+1 );
	    ASSERT_NE( sp, std::string::npos ) << line;
	    // For "0000000000001139 T InituiBandCalcPlugin" the second space is at 18, so the name
	    // starts at 19. Later spaces stay part of the name.
	    const std::string nm = line.substr( sp+1 );
	    if ( nm == pref[0] || nm == pref[1] )
		{ nrentries++; continue; }
	    bool editor = false;
	    // Searching backwards from position 0 matches only a prefix. The "::" stops a longer class
	    // name with the same beginning from passing.
	    for ( const auto& ed : p.eds_ )
		editor = editor || nm.rfind( std::string(ed.class_)+"::", 0 ) == 0;
	    EXPECT_TRUE( editor ) << "exports " << nm;
	}
	// Also catches empty nm output, for which the loop would check nothing.
	EXPECT_EQ( nrentries, 2 );
    }
}


TEST_F( TestPanelPlugins, EachWorksAfterAnyOtherIsUnloaded )
{
    // Must start sorted: next_permutation then visits all six orders before it returns false.
    std::array<int,3> order = { 0, 1, 2 };
    int nrorders = 0;
    do
    {
	SCOPED_TRACE( std::string(cPlugins[order[0]].name_) + " "
		    + cPlugins[order[1]].name_ + " "
		    + cPlugins[order[2]].name_ );
	std::array<void*,3> handles = {};
	// Loading order is fixed; only the unloading order varies.
	for ( int idx=0; idx<3; idx++ )
	{
	    handles[idx] = load( cPlugins[idx] );
	    ASSERT_TRUE( handles[idx] );
	}
	for ( const auto& p : cPlugins )
	    usePanels( p );
	for ( int step=0; step<3; step++ )
	{
	    const int gone = order[step];
	    unload( cPlugins[gone], handles[gone] );
	    // Null marks a plug-in as gone. With order 1, 0, 2, the panels of 0 and 2 run after the
	    // first step, those of 2 after the second, and none after the last.
	    handles[gone] = nullptr;
	    for ( int idx=0; idx<3; idx++ )
		if ( handles[idx] )
		    usePanels( cPlugins[idx] );
	}
	nrorders++;
    } while ( std::next_permutation(order.begin(),order.end()) );
    EXPECT_EQ( nrorders, 6 );
}
