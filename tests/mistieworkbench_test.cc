// The whole mistie workflow as an interpreter runs it in od_main, from the
// main window's menus only, on the demo survey with every plug-in loaded as
// od_main loads them: estimate the ties, filter them, calculate and save the
// corrections, apply them to a 2D horizon and, through the mistie applier
// attribute made in the attribute set editor, to the 2D seismic, then
// estimate again on the corrected seismic. The RMS Z mistie drops by at
// least 90%, and every file equals what od_batch mistie writes for the same
// choices; od_batch attrib computes the stored definition alike. Screenshots
// of every workbench window with the demo data in it.

#include "linegaptesthelp.h"
#include "uishottesthelp.h"
#include "uicorrcalcdlg.h"
#include "uicorrviewer.h"
#include "uilinegapapplier.h"
#include "uilinegapcorrhordlg.h"
#include "uilinegapcorrmainwin.h"
#include "uimergecordlg.h"

#include "emhorizon2d.h"
#include "emmanager.h"
#include "envvars.h"
#include "plugins.h"
#include "seiscompare.h"
#include "survgeom2d.h"
#include "uiattribdescseted.h"
#include "uiattrvolout.h"
#include "uibufferstringsetselgrp.h"
#include "uihorinputgrp.h"
#include "uitable.h"
#include <QImage>
#include <cmath>

namespace
{

const char* sCorrectedSeis = "Seismic 2D workbench corrected";
const char* sCorrectedHor = "2D Horizon workbench corrected";
const char* sApplierRef = "Mistie corrected";
const char* sSetName = "Mistie correction set";

template <class T>
T* findWindow( std::function<bool(T&)> ok=nullptr )
{
    ObjectSet<T> wins;
    findAllOfType<T>( ODMainWin(), wins );
    for ( T* w : wins )
	if ( !ok || ok(*w) ) return w;
    return nullptr;
}

// A look at the window as it is now: kept below the build tree, checked
// for size and content.
void shoot( uiBaseObject& win, const char* nm )
{
    const BufferString fnm = LineGapTest::screenshotPath( nm );
    ASSERT_TRUE( win.grab(fnm) ) << nm;
    QImage img;
    ASSERT_TRUE( img.load(QString::fromUtf8(fnm.buf())) ) << fnm.buf();
    EXPECT_GT( img.width(), 250 ) << nm;
    EXPECT_GT( img.height(), 80 ) << nm;
    EXPECT_GT( uiShotTest::nrColours(img), 10 ) << nm;
}

double rmsZ( const char* fnm )
{
    MistieData md;
    EXPECT_TRUE( md.read(fnm,false,false) ) << md.errMsg().buf();
    double sum = 0;
    int nr = 0;
    for ( int idx=0; idx<md.size(); idx++ )
	if ( md.getQuality(idx) > 0.f )
	    { sum += double(md.getZMistie(idx))*md.getZMistie(idx); nr++; }
    EXPECT_GT( nr, 3 ) << fnm;
    return nr ? std::sqrt( sum/nr ) : 0.;
}

void expectSameFile( const char* got, const char* exp )
{
    BufferString g, e;
    ASSERT_TRUE( File::getContent(got,g) ) << got;
    ASSERT_TRUE( File::getContent(exp,e) ) << exp;
    EXPECT_GT( e.size(), 100 ) << exp;
    EXPECT_TRUE( std::string(g.buf(),g.size()) == std::string(e.buf(),e.size()) )
	<< got << " differs from " << exp;
}

// Every trace of two 2D data sets, line by line: same traces, same bits.
void expectSame2DData( const char* nm1, const char* nm2 )
{
    testutil::TraceCount cnt;
    testutil::expectSameTraces( nm1, nm2, true, cnt );
    EXPECT_GT( cnt.nrtrcs_, 50 );
    EXPECT_GT( cnt.nrnonzero_, cnt.nrtrcs_/2 );
}

void expectSame2DHorizon( const char* nm1, const char* nm2 )
{
    const IOObjContext ctxt = EMHorizon2DTranslatorGroup::ioContext();
    RefMan<EM::EMObject> o1 = EM::EMM().loadIfNotFullyLoaded(
				LineGapTest::keyOf(nm1,ctxt) );
    RefMan<EM::EMObject> o2 = EM::EMM().loadIfNotFullyLoaded(
				LineGapTest::keyOf(nm2,ctxt) );
    auto* h1 = dynamic_cast<EM::Horizon2D*>( o1.ptr() );
    auto* h2 = dynamic_cast<EM::Horizon2D*>( o2.ptr() );
    ASSERT_TRUE( h1 && h2 ) << nm1 << " / " << nm2;
    ASSERT_EQ( h1->geometry().nrLines(), h2->geometry().nrLines() );
    int nrdef = 0;
    for ( int lidx=0; lidx<h1->geometry().nrLines(); lidx++ )
    {
	const Pos::GeomID gid = h1->geometry().geomID( lidx );
	const StepInterval<int> trcs = h1->geometry().colRange( gid );
	ASSERT_EQ( trcs, h2->geometry().colRange(gid) );
	for ( int trc=trcs.start; trc<=trcs.stop; trc+=trcs.step )
	{
	    const float z1 = h1->getZ( gid, trc ), z2 = h2->getZ( gid, trc );
	    EXPECT_TRUE( z1 == z2 || (mIsUdf(z1) && mIsUdf(z2)) ) << trc;
	    if ( !mIsUdf(z1) ) nrdef++;
	}
    }
    EXPECT_GT( nrdef, 50 );
}

} // namespace


class MistieWorkbenchInODMain : public ::testing::Test
{
protected:
    void SetUp() override
    {
	BufferString err;
	ASSERT_TRUE( LineGapTest::makeSurvey(true,true,err,"Demo",&root_) )
	    << err.buf();
	// As od_main: the main window with the set editor's menu, then both
	// passes of the plug-in manager.
	SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
	OD::Dirs().libplfdir_ = ORV_LIB_DIR;
	ODMainWin();
	uiAttribDescSetEd::initMainWinMenu();
	PIM().loadAuto( false, true );
	PIM().loadAuto( true, true );
	for ( const char* nm : { "Mistie", "uiLineGap" } )
	{
	    const PluginManager::Data* d = PIM().findData( nm );
	    ASSERT_TRUE( d && d->inited_ ) << nm;
	}
	outdir_ = File::makeTempDir( "workbench" );
	PtrMan<IOObj> seis3d = LineGapTest::firstEntry(
				SeisTrcTranslatorGroup::ioContext() );
	ASSERT_TRUE( seis3d );
	ref3d_ = BufferString( "3D_", seis3d->name() );
	PtrMan<IOObj> hor = LineGapTest::firstEntry(
				EMHorizon2DTranslatorGroup::ioContext() );
	ASSERT_TRUE( hor );
	hor2d_ = hor->name();
    }
    void TearDown() override
    {
	uiAttribDescSetEd::deleteMainWinEditors();
	deleteODMainWin();
	drv_.expectAllUsed();
	if ( !GetEnvVarYN("ORV_KEEP_TEST_DATA") )
	{
	    File::removeDir( outdir_ );
	    File::removeDir( root_ );
	}
    }
    BufferString out( const char* nm ) const
    { return FilePath( outdir_.buf(), nm ).fullPath(); }
    bool menu( const char* path )
    { return ODMainWin()->menuMgr().triggerAction( path ); }

    // New in the analysis window: the estimation with od_batch's settings.
    void estimate( uiLineGapAnalysisMainWin& aw, const char* seis2d,
		   const char* shot )
    {
	drv_.onDialog( "Mistie Estimation", [seis2d,shot]( uiDialog& d )
	{
	    auto& dlg = dynamic_cast<uiLineGapEstimateMainWin&>( d );
	    LineGapTest::setBatchSettings( *dlg.seismicGroup(), true, seis2d );
	    if ( shot ) shoot( dlg, shot );
	    EXPECT_TRUE( dlg.pressOK() );
	} );
	ASSERT_TRUE( aw.toolBar()->trigger("new") );
    }

    void calculateAndSave( uiLineGapAnalysisMainWin& );
    void correctHorizon();
    void correctSeismic( MultiID& setkey );
    void correctionEditorShots();

    TestDriver		drv_;
    BufferString	root_, outdir_, ref3d_, hor2d_;
};


// The choices of od_batch mistie: the filter at 0.3, the 3D volume as
// reference, 200 iterations and its minimum changes, typed.
void MistieWorkbenchInODMain::calculateAndSave( uiLineGapAnalysisMainWin& aw )
{
    const BufferString ref = ref3d_;
    drv_.onDialog( "Calculate Mistie Corrections", [ref]( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiCorrCalcDlg&>( d );
	dlg.refLineSel()->setChosen( BufferStringSet({ref.buf()}) );
	dlg.maxIterFld()->box()->setValue( 200 );
	dlg.minZChangeFld()->setText( "0.0001" );
	dlg.minPhaseChangeFld()->setText( "0.001" );
	dlg.minAmpChangeFld()->setText( "0.00001" );
	shoot( dlg, "mistie_corrections_calculation" );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    ASSERT_TRUE( aw.toolBar()->trigger("attributes") );
    uiCorrViewer* vwr = aw.corrViewer();
    ASSERT_TRUE( vwr );
    EXPECT_EQ( vwr->table()->nrRows(), aw.corrections().size() );
    shoot( aw, "mistie_analysis_with_corrections" );
    shoot( *vwr, "mistie_correction_viewer" );
    drv_.queueFile( out("misties.miscor"), "Save Mistie Corrections" );
    ASSERT_TRUE( vwr->toolBar()->trigger("saveas") );
    ASSERT_TRUE( File::exists(out("misties.miscor")) );
}


// The first 2D horizon, all its lines, as od_batch corrects it.
void MistieWorkbenchInODMain::correctHorizon()
{
    ASSERT_TRUE( menu("Processing`Create Horizon Output`"
		      "Apply Mistie Corrections`2D...") );
    uiLineGapCorrHorDlg* dlg = findWindow<uiLineGapCorrHorDlg>(
		[]( uiLineGapCorrHorDlg& d ) { return d.is2D(); } );
    ASSERT_TRUE( dlg );
    dlg->correctionFileFld()->setFileName( out("misties.miscor") );
    OrvLib::uiHorInputGrp& inp = *dlg->horInput();
    ASSERT_TRUE( inp.hor2DFld()->setInput(LineGapTest::keyOf(hor2d_,
			EMHorizon2DTranslatorGroup::ioContext())) );
    inp.lineSel()->chooseAll( true );
    EXPECT_EQ( inp.num2DLinesChosen(), 4 );
    dlg->outputFld()->getObjSel()->setInputText( sCorrectedHor );
    shoot( *dlg, "mistie_horizon_correction_2d" );
    ASSERT_TRUE( dlg->pressOK() );
    EXPECT_TRUE( dlg->isHidden() );

    // The 3D one, looked at only.
    ASSERT_TRUE( menu("Processing`Create Horizon Output`"
		      "Apply Mistie Corrections`3D...") );
    uiLineGapCorrHorDlg* dlg3d = findWindow<uiLineGapCorrHorDlg>(
		[]( uiLineGapCorrHorDlg& d ) { return !d.is2D(); } );
    ASSERT_TRUE( dlg3d );
    dlg3d->correctionFileFld()->setFileName( out("misties.miscor") );
    dlg3d->outputFld()->getObjSel()->setInputText( "Horizon 1 corrected" );
    shoot( *dlg3d, "mistie_horizon_correction_3d" );
    dlg3d->pressCancel();
}


// The applier defined in the 2D attribute set editor, the set stored, and
// computed into a new 2D data set from the Processing menu.
void MistieWorkbenchInODMain::correctSeismic( MultiID& setkey )
{
    ASSERT_TRUE( menu("Analysis`Attributes 2D...") );
    uiAttribDescSetEd* ed = uiAttribDescSetEd::mainWinEditor( true, false );
    ASSERT_TRUE( ed );
    ed->setGroup( "OrvPlugins" );
    ASSERT_TRUE( ed->typeNames().isPresent("Mistie Application") );
    ASSERT_TRUE( ed->setAttribType("Mistie Application") );
    auto* aed = dynamic_cast<uiLineGapApplier*>( ed->curEditor() );
    ASSERT_TRUE( aed );
    // A new definition applies all three corrections.
    EXPECT_TRUE( aed->shiftBox()->isChecked() && aed->phaseBox()->isChecked()
		 && aed->ampBox()->isChecked() );
    ASSERT_TRUE( aed->inputFld()->setStoredInput(LineGapTest::keyOf(
		Synth::DemoSurvey::sKey2DDataSet(),
		SeisTrc2DTranslatorGroup::ioContext())) );
    aed->correctionFileFld()->setFileName( out("misties.miscor") );
    ed->setAttribName( sApplierRef );
    ASSERT_TRUE( ed->addAttrib() );
    shoot( *ed, "mistie_applier_editor" );
    drv_.onDialog( "Save Attribute Set", []( uiDialog& dlg )
    {
	auto* fld = findByName<uiIOObjSel>( dlg, "Output Attribute Set" );
	ASSERT_TRUE( fld );
	fld->setInputText( sSetName );
	dlg.pressOK();
    } );
    ASSERT_TRUE( ed->saveSet() );
    setkey = ed->storedID();
    ed->close();

    ASSERT_TRUE( menu("Processing`Create Seismic Output`Attribute`2D...") );
    uiAttrVolOut* vo = uiAttrVolOut::mainWinDialog( true, false );
    ASSERT_TRUE( vo );
    ASSERT_TRUE( vo->setFld()->setInput(setkey) );
    ASSERT_EQ( vo->attribNames(), BufferStringSet({sApplierRef}) );
    vo->outputFld()->setInputText( sCorrectedSeis );
    shoot( *vo, "mistie_applier_output" );
    ASSERT_TRUE( vo->pressOK() );
    EXPECT_TRUE( drv_.findRecord("task",BufferString("Computing ",
						     sApplierRef)) );
}


// The correction editor on the saved corrections, and its merge dialog.
void MistieWorkbenchInODMain::correctionEditorShots()
{
    ASSERT_TRUE( menu("Survey`Manage`Mistie Corrections") );
    uiLineGapCorrMainWin* ed = findWindow<uiLineGapCorrMainWin>();
    ASSERT_TRUE( ed );
    EXPECT_EQ( ed->table()->nrRows(), 4 );
    drv_.queueFile( out("misties.miscor"), "Load Mistie Corrections" );
    ASSERT_TRUE( ed->toolBar()->trigger("open") );
    EXPECT_EQ( ed->table()->nrRows(), 5 );
    shoot( *ed, "mistie_correction_editor" );
    const BufferString fnm = out( "misties.miscor" );
    drv_.onDialog( "Merge Other Correction File", [fnm]( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiMergeCorDlg&>( d );
	dlg.fileField()->setFileName( fnm );
	shoot( dlg, "mistie_correction_merge" );
	dlg.pressCancel();
    } );
    ASSERT_TRUE( ed->toolBar()->trigger("plus") );
    ed->close();
}


TEST_F( MistieWorkbenchInODMain, MenusOnlyWorkflowEqualsBatch )
{
    ASSERT_TRUE( menu("Analysis`Mistie Analysis") );
    uiLineGapAnalysisMainWin* aw = findWindow<uiLineGapAnalysisMainWin>();
    ASSERT_TRUE( aw );

    // Estimate, save the ties, filter, calculate and save the corrections.
    estimate( *aw, Synth::DemoSurvey::sKey2DDataSet(), nullptr );
    ASSERT_GT( aw->misties().size(), 6 );
    drv_.queueFile( out("misties.mistie"), "Save Misties" );
    ASSERT_TRUE( aw->toolBar()->trigger("save") );
    ASSERT_TRUE( File::exists(out("misties.mistie")) );
    drv_.onDialog( "Filters on Mistie Estimates", []( uiDialog& d )
    {
	auto& dlg = dynamic_cast<uiFilterEstDlg&>( d );
	dlg.qualityField()->setChecked( true );
	dlg.qualityField()->setValue( 0.3f );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    ASSERT_TRUE( aw->toolBar()->trigger("minus") );
    calculateAndSave( *aw );

    // Apply to the 2D horizon and, through the attribute, to the seismic.
    correctHorizon();
    MultiID setkey;
    correctSeismic( setkey );
    ASSERT_FALSE( setkey.isUdf() );

    // Estimated again on the corrected seismic.
    estimate( *aw, sCorrectedSeis, "mistie_estimation_corrected" );
    drv_.queueFile( out("misties_corrected.mistie"), "Save Misties" );
    ASSERT_TRUE( aw->toolBar()->trigger("saveas") );
    shoot( *aw, "mistie_analysis_corrected" );
    const double before = rmsZ( out("misties.mistie") );
    const double after = rmsZ( out("misties_corrected.mistie") );
    std::printf( "RMS Z mistie: %g ms before, %g ms after (%.1f%% less)\n",
		 before, after, before > 0 ? 100.*(1.-after/before) : 0. );
    EXPECT_GT( before, 1. );
    EXPECT_LE( after, 0.1*before ) << "RMS Z mistie " << before << " ms, "
				   << after << " ms after";
    correctionEditorShots();

    // od_batch mistie with the same choices, on the same survey.
    const BufferString batchdir = out( "batch" );
    int status = 0;
    std::string log = LineGapTest::runCommand( std::string(ORV_BIN_DIR)
	+ "/od_batch mistie --dataroot '" + root_.buf() + "' --survey Demo"
	+ " --seis '" + Synth::DemoSurvey::sKey2DDataSet() + "' --horizon '"
	+ hor2d_.buf() + "' --out '" + batchdir.buf() + "'", status );
    ASSERT_EQ( status, 0 ) << log;
    for ( const char* nm : { "misties.mistie", "misties.miscor",
			     "misties_corrected.mistie" } )
    {
	SCOPED_TRACE( nm );
	expectSameFile( out(nm), FilePath(batchdir.buf(),nm).fullPath() );
    }
    // The other processes added entries: read the survey again.
    BufferString err;
    ASSERT_TRUE( IOM().setSurvey(root_,"Demo",err) ) << err.buf();
    const BufferString batchseis( Synth::DemoSurvey::sKey2DDataSet(),
				  " mistie corrected" );
    expectSame2DData( sCorrectedSeis, batchseis );
    expectSame2DHorizon( sCorrectedHor,
			 BufferString(hor2d_," mistie corrected") );

    // The stored definition through od_batch attrib.
    PtrMan<IOObj> setobj = IOM().get( setkey );
    ASSERT_TRUE( setobj );
    log = LineGapTest::runCommand( std::string(ORV_BIN_DIR)
	+ "/od_batch attrib '" + setobj->mainFileName().buf() + "' --2d -a '"
	+ sApplierRef + "' -o 'From the set' --survey '" + root_.buf()
	+ "' Demo", status );
    ASSERT_EQ( status, 0 ) << log;
    ASSERT_TRUE( IOM().setSurvey(root_,"Demo",err) ) << err.buf();
    expectSame2DData( "From the set", batchseis );
}
