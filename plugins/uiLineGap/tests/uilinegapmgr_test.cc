// The manager: its entries where they belong, once after any number of menu
// rebuilds and Init calls, in 2D-only and 3D-only surveys too; a survey
// change closes the window and the next menu choice gives a fresh one.
#include "linegaptesthelp.h"
#include "uilinegapanalysismainwin.h"
#include "uilinegapmgr.h"

#include "uiaction.h"
#include "uitable.h"
#include <dlfcn.h>

namespace
{
int nrEntries( uiMenu* mnu, const char* txt )
{
    int nr = 0;
    if ( mnu )
	for ( const auto& t : mnu->actionTexts() )
	    if ( t == txt ) nr++;
    return nr;
}
}

class LineGapMgr : public ::testing::TestWithParam<int>
{
protected:
    TestDriver drv_;
};

// 0: 2D and 3D, 1: 2D only, 2: 3D only.
TEST_P( LineGapMgr, EntriesOnceWhereTheyBelong )
{
    const int kind = GetParam();
    BufferString err;
    ASSERT_TRUE( LineGapTest::makeSurvey(kind!=2,kind!=1,err) ) << err.buf();
    uiODMain* appl = ODMainWin();
    uiODMenuMgr& mnumgr = appl->menuMgr();
    mnumgr.updateMenus();
    {
	uiLineGapMgr mgr( appl );
	EXPECT_EQ( nrEntries(mnumgr.analMnu(),"Mistie Analysis"), 1 );
	mnumgr.updateMenus();
	mnumgr.updateMenus();
	EXPECT_EQ( nrEntries(mnumgr.analMnu(),"Mistie Analysis"), 1 );
	// The host's own entries stay, ours comes last.
	const BufferStringSet txts = mnumgr.analMnu()->actionTexts();
	EXPECT_EQ( txts.get(txts.size()-1), "Mistie Analysis" );
	EXPECT_TRUE( txts.isPresent("Attributes...") );

	ASSERT_TRUE( mnumgr.triggerAction("Analysis`Mistie Analysis") );
	uiLineGapAnalysisMainWin* win = mgr.analysisWin();
	ASSERT_TRUE( win );
	EXPECT_FALSE( win->isHidden() );
	EXPECT_EQ( win->caption().getString(), "Mistie Analysis" );
	// A second choice shows the same window.
	win->close();
	ASSERT_TRUE( mnumgr.triggerAction("Analysis`Mistie Analysis") );
	EXPECT_EQ( mgr.analysisWin(), win );
	EXPECT_FALSE( win->isHidden() );
    }
    // Gone with the manager's callbacks: a rebuild adds nothing.
    mnumgr.updateMenus();
    EXPECT_EQ( nrEntries(mnumgr.analMnu(),"Mistie Analysis"), 0 );
    deleteODMainWin();
    drv_.expectAllUsed();
}

static std::string surveyKind( const ::testing::TestParamInfo<int>& info )
{
    const char* nms[] = { "both", "only2D", "only3D" };
    return nms[info.param];
}
INSTANTIATE_TEST_SUITE_P( Surveys, LineGapMgr, ::testing::Values(0,1,2),
			  surveyKind );


TEST( LineGapMgrSurvey, SurveyChangeGivesAFreshEmptyWindow )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( LineGapTest::makeSurvey(true,true,err,"First") ) << err.buf();
    uiODMain* appl = ODMainWin();
    uiLineGapMgr mgr( appl );
    ASSERT_TRUE( appl->menuMgr().triggerAction("Analysis`Mistie Analysis") );
    uiLineGapAnalysisMainWin* win = mgr.analysisWin();
    ASSERT_TRUE( win );
    bool deleted = false;
    struct Watch : public CallBacker
    {
	bool& flag_;
	Watch( bool& f ) : flag_(f) {}
	void cb( CallBacker* ) { flag_ = true; }
    } watch( deleted );
    watch.attachCB( win->objectToBeDeleted(), mCB(&watch,Watch,cb) );

    ASSERT_TRUE( LineGapTest::makeSurvey(true,false,err,"Second") ) << err.buf();
    EXPECT_TRUE( deleted );
    EXPECT_EQ( mgr.analysisWin(), nullptr );
    ASSERT_TRUE( appl->menuMgr().triggerAction("Analysis`Mistie Analysis") );
    ASSERT_TRUE( mgr.analysisWin() );
    EXPECT_EQ( mgr.analysisWin()->misties().size(), 0 );
    EXPECT_EQ( mgr.analysisWin()->table()->nrRows(), 10 );
    EXPECT_STREQ( mgr.analysisWin()->table()->text(RowCol(0,0)), "" );
    deleteODMainWin();
    drv.expectAllUsed();
}


// Through the plug-in's entry point: the second Init makes nothing new.
TEST( LineGapPlugin, SecondInitAddsNothing )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( LineGapTest::makeSurvey(true,true,err) ) << err.buf();
    void* lib = ::dlopen( ORV_LIB_DIR "/libuiLineGap.so", RTLD_NOW );
    ASSERT_TRUE( lib ) << ::dlerror();
    using InitFn = const char* (*)();
    auto init = reinterpret_cast<InitFn>( ::dlsym(lib,"InituiLineGapPlugin") );
    ASSERT_TRUE( init );
    uiODMenuMgr& mnumgr = ODMainWin()->menuMgr();
    EXPECT_EQ( init(), nullptr );
    EXPECT_EQ( nrEntries(mnumgr.analMnu(),"Mistie Analysis"), 1 );
    EXPECT_EQ( init(), nullptr );
    mnumgr.updateMenus();
    EXPECT_EQ( nrEntries(mnumgr.analMnu(),"Mistie Analysis"), 1 );
    // The plug-in's manager lives on, without a main window to serve.
    deleteODMainWin();
    drv.expectAllUsed();
}
