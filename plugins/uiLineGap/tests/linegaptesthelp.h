#pragma once
// Surveys and windows for the workbench tests: a small demo survey with the
// 2D and 3D parts asked for (crossing 2D lines with planted misties, a 3D
// volume, 2D and 3D horizons), and the screenshot folder.

#include "uitesthelp.h"
#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "uiodmain.h"
#include "runcommand.h"
#include "uilinegapanalysismainwin.h"
#include "uilinegapmgr.h"
#include <cstdio>
#include <string>

namespace LineGapTest
{

// A demo survey of 41 x 41 bins, made current.
inline bool makeSurvey( bool with2d, bool with3d, BufferString& err,
			const char* nm="Demo", BufferString* rootdir=nullptr )
{
    Synth::DemoSetup su;
    su.inlrg_ = StepInterval<int>( 100, 140, 1 );
    su.crlrg_ = StepInterval<int>( 300, 340, 1 );
    su.with2d_ = with2d;
    su.with3d_ = with3d;
    Synth::DemoSurvey demo( su );
    const BufferString root = File::makeTempDir( "linegap" );
    if ( rootdir ) *rootdir = root;
    if ( demo.build(root,nm) )
	return true;
    err = demo.errMsg();
    return false;
}

inline BufferString screenshotPath( const char* nm )
{
    const BufferString dir( ORV_SCREENSHOT_DIR );
    File::createDir( dir );
    return FilePath( dir.buf(), BufferString(nm,".png").buf() ).fullPath();
}

inline BufferString miscDir()
{
    return FilePath( IOM().surveyDir().buf(), "Misc" ).fullPath();
}

using testutil::runCommand;

// The analysis window opened from the main window's menu, on the demo
// survey of makeSurvey.
class AnalysisWinTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TestDriver			drv_;
    BufferString		root_;
    uiLineGapMgr*		mgr_ = nullptr;
    uiLineGapAnalysisMainWin*	win_ = nullptr;
};

} // namespace LineGapTest

inline void LineGapTest::AnalysisWinTest::SetUp()
{
    BufferString err;
    ASSERT_TRUE( makeSurvey(true,true,err,"Demo",&root_) ) << err.buf();
    mgr_ = new uiLineGapMgr( ODMainWin() );
    ASSERT_TRUE( ODMainWin()->menuMgr().triggerAction(
		    "Analysis`Mistie Analysis") );
    win_ = mgr_->analysisWin();
    ASSERT_TRUE( win_ );
}

inline void LineGapTest::AnalysisWinTest::TearDown()
{
    delete mgr_;
    deleteODMainWin();
    drv_.expectAllUsed();
}
