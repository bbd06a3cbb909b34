#pragma once
// Surveys and windows for the workbench tests: a small demo survey with the
// 2D and 3D parts asked for (crossing 2D lines with planted misties, a 3D
// volume, 2D and 3D horizons), and the screenshot folder.

#include "uitesthelp.h"
#include "demosurvey.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "uiodmain.h"
#include "runcommand.h"
#include "uiaction.h"
#include "uibutton.h"
#include "uifileinput.h"
#include "uifilterestdlg.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uilinegapanalysismainwin.h"
#include "uilinegapestimatemainwin.h"
#include "uilinegapmgr.h"
#include "uiseis2dlineselgrp.h"
#include "uispinbox.h"
#include "ptrman.h"
#include "seisioobjinfo.h"
#include "survinfo.h"
#include <cmath>
#include "uimergeestdlg.h"
#include <cstdio>
#include <string>

namespace LineGapTest
{

// The data roots made by makeSurvey, removed when the test program ends
// (ORV_KEEP_TEST_DATA keeps them): a survey takes some 11 MB of the disk
// every test process shares, and the suite runs many times a day.
inline BufferStringSet& madeRoots()
{ static BufferStringSet roots; return roots; }

class RootRemover : public ::testing::Environment
{
public:
    void TearDown() override
    {
	if ( !GetEnvVarYN("ORV_KEEP_TEST_DATA") )
	    for ( const auto& root : madeRoots() )
		File::removeDir( root );
	madeRoots().setEmpty();
    }
};
inline ::testing::Environment* const sRootRemover =
			::testing::AddGlobalTestEnvironment( new RootRemover );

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
    if ( !root.isEmpty() )
	madeRoots().add( root );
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

inline MultiID keyOf( const char* nm, const IOObjContext& ctxt )
{
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, ctxt.trgroup_ );
    return ioobj ? ioobj->key() : MultiID::udf();
}

inline IOObj* firstEntry( const IOObjContext& ctxt )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( ctxt, objs );
    return objs.isEmpty() ? nullptr : objs.removeSingle( 0 );
}

// The settings od_batch mistie uses: the whole Z range, 20 samples of
// maximum shift, a 2D-3D trace step of 10, the full estimate; on the demo's
// 2D data set or another one.
inline void setBatchSettings( uiLineGapEstimateBySeismic& grp, bool with3d,
		const char* seis2dnm=Synth::DemoSurvey::sKey2DDataSet() )
{
    ASSERT_TRUE( grp.input2DFld()->setInput(
		keyOf(seis2dnm,SeisTrc2DTranslatorGroup::ioContext())) );
    grp.lineSel()->chooseAll( true );
    const StepInterval<float> zrg = SI().zRange( false );
    const float fac = float( SI().zDomain().userFactor() );
    grp.zGateFld()->setValue( Interval<float>(zrg.start*fac,zrg.stop*fac) );
    grp.maxShiftFld()->box()->setValue( int(std::lround(20*zrg.step*fac)) );
    grp.include3DBox()->setChecked( with3d );
    if ( with3d )
    {
	PtrMan<IOObj> seis3d = firstEntry( SeisTrcTranslatorGroup::ioContext() );
	ASSERT_TRUE( seis3d );
	ASSERT_TRUE( grp.input3DFld()->setInput(seis3d->key()) );
	grp.traceStepFld()->setValue( 10 );
    }
}

// The tie table as a file in the survey's Misc folder.
inline BufferString writeTies( const MistieData& md, const char* nm )
{
    const BufferString fnm = FilePath( miscDir().buf(), nm ).fullPath();
    File::createDir( miscDir() );
    EXPECT_TRUE( md.write(fnm) ) << md.errMsg().buf();
    return fnm;
}

// The merge dialog (of misties or corrections) from the tool bar's "plus",
// OK pressed without a file: refused with the message, then cancelled.
inline void expectMergeRefusesNoFile( uiScriptedInteraction& drv,
				      const char* title, uiToolBar& tb )
{
    drv.clear();
    drv.onDialog( title, []( uiDialog& d )
    {
	EXPECT_TRUE( dynamic_cast<uiMergeEstDlg*>(&d) );
	EXPECT_FALSE( d.pressOK() );
	d.pressCancel();
    } );
    ASSERT_TRUE( tb.trigger("plus") );
    const auto* rec = drv.findRecord( "error" );
    ASSERT_TRUE( rec );
    EXPECT_EQ( rec->text_, "Please specify an input file to merge" );
}

// The merge dialog (of misties or corrections) answered: file, choice, OK.
inline void answerMerge( uiScriptedInteraction& drv, const char* title,
			 const char* fnm, bool replace )
{
    drv.onDialog( title, [fnm,replace]( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiMergeEstDlg&>( d );
	dlg.fileField()->setFileName( fnm );
	if ( replace ) dlg.replaceBox()->click();
	EXPECT_EQ( dlg.replaceExisting(), replace );
	EXPECT_NE( dlg.keepBox()->isChecked(), replace );
	EXPECT_TRUE( dlg.pressOK() );
    } );
}

// The analysis window opened from the main window's menu, on the demo
// survey of makeSurvey.
class AnalysisWinTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The tool bar's entries as a user works them.
    void open( const char* fnm )
    {
	drv_.queueFile( fnm, "Load Mistie File" );
	ASSERT_TRUE( win_->toolBar()->trigger("open") );
    }
    void merge( const char* fnm, bool replace )
    {
	answerMerge( drv_, "Merge Other Mistie File", fnm, replace );
	ASSERT_TRUE( win_->toolBar()->trigger("plus") );
    }
    void filter( float minq, bool on )
    {
	drv_.onDialog( "Filters on Mistie Estimates", [minq,on]( uiDialog& d )
	{
	    auto& dlg = dynamic_cast<uiFilterEstDlg&>( d );
	    dlg.qualityField()->setChecked( on );
	    dlg.qualityField()->setValue( minq );
	    EXPECT_TRUE( dlg.pressOK() );
	} );
	ASSERT_TRUE( win_->toolBar()->trigger("minus") );
    }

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
