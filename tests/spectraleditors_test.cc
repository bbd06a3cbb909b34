// The spectral editors of three plug-ins as the attribute set editor uses
// them. The output frequency and step that uiCascadeCalc, uiLTFAttrib and
// uiEFDSpectrumAttrib share: the index and limit tables, depth units, a
// zero step and another input's sample rate. The test panel of all four
// editors on one trace of a synthetic 30 Hz sine: what it shows is, number
// for number, what the engine computes for that trace; Cancel, a missing
// input or a test description that cannot be made compute nothing; the
// editor may go while its panel and viewer are open.

#include "spectraledtesthelp.h"
#include "flatviewtesthelp.h"
#include "uitesthelp.h"
#include "file.h"
#include "filepath.h"
#include <QImage>
#include "uilineedit.h"
#include "attribengine.h"
#include <string>
#include <vector>

using namespace Attrib;

namespace
{

using namespace SpecEdTest;

const char* sVol4 = "mem:sine30_4ms";
const char* sVol8 = "mem:sine30_8ms";
const char* sVolZ = "mem:sine_depth";
const char* sTFButton = "Display Time/Frequency panel";

struct EdRow
{
    const char*	engine_;
    const char*	plugin_;
    const char*	attrnm_;
    const char*	button_;
    bool	modes_;
    // Values other than the defaults, as key=value.
    const char*	pars_;
};

void PrintTo( const EdRow& row, std::ostream* os ) { *os << row.attrnm_; }

const EdRow cSpectral[] =
{
    { "CascadeCalc", "uiCascadeCalc", "CascadeCalc", sTFButton, false,
      "gate=-28,32 step=5 reassign=Yes" },
    { "LocusCalc", "uiLocusCalc", "LTFAttrib", sTFButton, false,
      "gate=-24,24 step=5 niter=60" },
    { "BandCalc", "uiBandCalc", "EFDSpectrumAttrib", sTFButton, false,
      "nrmodes=3 step=5" },
};

const EdRow cModes =
    { "BandCalc", "uiBandCalc", "EFDModesAttrib", "Display EFD Modes panel",
      true, "nrmodes=4" };


// An editor of the factory on a set holding both sine volumes.
class SpectralEdTest : public ::testing::TestWithParam<EdRow>
{
protected:
    void SetUp() override
    {
	const EdRow& row = GetParam();
	ASSERT_TRUE( EdTest::loadPlugin(row.engine_) );
	ASSERT_TRUE( EdTest::loadPlugin(row.plugin_) );
	setSurvey( ZDomain::Def::Time, 0.004f );
	makeSine( sVol4, 0.004f );
	makeSine( sVol8, 0.008f );
	in4_ = ds_.getStoredID( sVol4, 0, "Sine 4ms" );
	in8_ = ds_.getStoredID( sVol8, 0, "Sine 8ms" );
	makeEditor();
    }
    void TearDown() override
    {
	ed_.reset();
	MemSeisData::remove( sVol4 );
	MemSeisData::remove( sVol8 );
	MemSeisData::remove( sVolZ );
	setSurvey( ZDomain::Def::Time, 0.004f );
    }

    // As the set editor does: a new description of the type, shown.
    void makeEditor( DescSet* ds=nullptr )
    {
	if ( !ds ) ds = &ds_;
	ed_ = EdTest::makeEditor( GetParam().attrnm_ );
	ASSERT_TRUE( ed_ );
	ed_->setDescSet( ds );
	desc_ = EdTest::newDesc( GetParam().attrnm_ );
	ASSERT_TRUE( desc_ );
	// The set editor keeps a new description out of the set until Add.
	if ( ds == &ds_ ) descid_ = ds->addDesc( desc_.ptr() );
	ASSERT_TRUE( ed_->setDesc(*desc_) );
    }

    void chooseInput( const char* userref )
    {
	auto* cb = EdTest::field<uiComboBox>( *ed_, "Input Data" );
	ASSERT_TRUE( cb );
	const BufferString item( "[", userref, "]" );
	ASSERT_TRUE( cb->isPresent(item) ) << cb->items().cat(", ").buf();
	cb->setCurrentItem( item.buf() );
    }

    uiSpinBox* spin( const char* nm )
    { return EdTest::field<uiSpinBox>( *ed_, nm ); }
    uiSpinBox* outBox()	{ return spin( outLabel() ); }
    uiSpinBox* stepBox()	{ return spin( "Step" ); }
    static const char* outLabel()
    {
	return SI().zIsTime() ? "Output Frequency (Hz)"
	     : SI().zInFeet() ? "Output Wavenumber (/kft)"
			      : "Output Wavenumber (/km)";
    }

    // The editor's fields from key=value texts, as a user sets them.
    void setFields( const char* pars )
    {
	RefMan<Desc> d = new Desc( *desc_ );
	uiString err;
	ASSERT_TRUE( d->parseDefStr(BufferString(GetParam().attrnm_," ",pars),
				    err) ) << err.getFullString();
	ASSERT_TRUE( ed_->setParameters(*d) );
    }

    // The row's values on the 4 ms sine, the panel accepted at cPos.
    void runPanelOnFields()
    {
	chooseInput( "Sine 4ms" );
	setFields( GetParam().pars_ );
	ASSERT_TRUE( ed_->commit(*desc_) );
	runPanel( cPos, true );
    }

    int nrDialogs()	{ return windows<uiTrcPositionDlg>( *ed_ ).size(); }
    int nrViewers()	{ return windows<uiFlatViewMainWin>( *ed_ ).size(); }
    void runPanel( const BinID& pos, bool accept )
    { SpecEdTest::runPanel( drv_, *ed_, GetParam().button_, pos, accept ); }

    // What the engine computes for the position, output by output.
    std::vector<std::vector<float>> engineOutputs( const Desc& testdesc,
						   int& nrout )
    {
	std::vector<std::vector<float>> res;
	DescSet ds( ds_ );
	RefMan<Desc> d = new Desc( testdesc );
	d->setInput( 0, ds.getDesc(in4_) );
	const DescID id = ds.addDesc( d.ptr() );
	nrout = d->nrOutputs();
	TrcKeyZSampling tkzs( true );
	tkzs.hsamp_.start_ = tkzs.hsamp_.stop_ = cPos;
	for ( int out=0; out<nrout; out++ )
	{
	    d->selectOutput( out );
	    Engine eng( ds, id );
	    eng.setSampling( tkzs );
	    eng.setOutput( new MemOutputSink("mem:spectraled_ref") );
	    EXPECT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
	    RefMan<MemSeisData> md = MemSeisData::find( "mem:spectraled_ref" );
	    if ( !md ) { res.clear(); return res; }
	    const float* trc = md->trace( TrcKey(cPos) );
	    res.emplace_back( trc, trc+md->nrZ() );
	    MemSeisData::remove( "mem:spectraled_ref" );
	}
	return res;
    }

    TestDriver			drv_;
    DescSet			ds_;
    DescID			in4_, in8_, descid_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
};

class SpectralOutputTest : public SpectralEdTest {};
class TestPanelTest : public SpectralEdTest {};

} // namespace


TEST_P( SpectralOutputTest, IndexIsRoundedHalfAwayAndOffGridValuesWarn )
{
    chooseInput( "Sine 4ms" );
    stepBox()->setValue( 5 );
    EXPECT_EQ( outBox()->minValue(), 5 );
    EXPECT_EQ( outBox()->step(), 5 );
    EXPECT_TRUE( outBox()->snapping() );
    struct Case { float v_; int idx_; bool warns_; };
    const Case cases[] = { { 12.5f, 2, true }, { 15.f, 2, false },
			   { 12.f, 1, true }, { 5.f, 0, false },
			   { 117.6f, 23, true } };
    // As typed into a box that does not snap.
    outBox()->setStep( 5, false );
    for ( const auto& c : cases )
    {
	drv_.clear();
	EXPECT_EQ( ed_->getOutputIdx(c.v_), c.idx_ ) << c.v_;
	outBox()->setValue( c.v_ );
	ASSERT_EQ( outBox()->getFValue(), c.v_ );
	ASSERT_TRUE( ed_->getOutput(*desc_) );
	EXPECT_EQ( desc_->selectedOutput(), c.idx_ ) << c.v_;
	const auto* rec = drv_.findRecord( "warning", "does not fit" );
	EXPECT_EQ( rec != nullptr, c.warns_ ) << c.v_;
	if ( rec )
	    EXPECT_STREQ( rec->text_.buf(), "Chosen output frequency \ndoes not "
		"fit with frequency step \nand will be snapped to nearest "
		"suitable frequency" );
    }
    EXPECT_FLOAT_EQ( ed_->getOutputValue(2), 15.f );
    // A stored output is shown as its frequency.
    desc_->selectOutput( 8 );
    ASSERT_TRUE( ed_->setOutput(*desc_) );
    EXPECT_EQ( outBox()->getFValue(), 45.f );
}


TEST_P( SpectralOutputTest, HighestFrequencyAllowedIsAnOutput )
{
    chooseInput( "Sine 4ms" );
    // nyq = 0.5/0.004 in single precision, just below 125.
    EXPECT_EQ( stepBox()->minValue(), 0.5 );
    EXPECT_EQ( stepBox()->maxValue(), 62.5 );
    struct Case { float step_; double maxout_; int nrout_; };
    const Case cases[] = { { 5.f, 120., 24 }, { 0.5f, 124.5, 249 },
			   { 62.5f, 62.5, 1 }, { 7.f, 119., 17 } };
    for ( const auto& c : cases )
    {
	stepBox()->setValue( c.step_ );
	ASSERT_EQ( stepBox()->getFValue(), c.step_ );
	EXPECT_DOUBLE_EQ( outBox()->maxValue(), c.maxout_ ) << c.step_;
	outBox()->setValue( 1e6 );
	ASSERT_TRUE( ed_->commit(*desc_) );
	EXPECT_EQ( desc_->nrOutputs(), c.nrout_ ) << c.step_;
	EXPECT_EQ( desc_->selectedOutput(), c.nrout_-1 ) << c.step_;
    }
}


TEST_P( SpectralOutputTest, AnotherInputsSampleRateMovesTheLimits )
{
    chooseInput( "Sine 4ms" );
    stepBox()->setValue( 5 );
    EXPECT_EQ( stepBox()->maxValue(), 62.5 );
    EXPECT_EQ( outBox()->maxValue(), 120 );
    // Chosen in the field, not loaded: 0.5/0.008 is just below 62.5.
    chooseInput( "Sine 8ms" );
    EXPECT_DOUBLE_EQ( stepBox()->maxValue(), 31.2 );
    EXPECT_EQ( outBox()->maxValue(), 60 );
    chooseInput( "Sine 4ms" );
    EXPECT_EQ( outBox()->maxValue(), 120 );
}


TEST_P( SpectralOutputTest, ZeroStepBecomesOne )
{
    // Nothing to choose as input yet: the step may be typed as 0.
    DescSet empty;
    makeEditor( &empty );
    stepBox()->setValue( 0 );
    EXPECT_EQ( stepBox()->getFValue(), 1.f );
    EXPECT_EQ( outBox()->minValue(), 1 );
    EXPECT_EQ( outBox()->step(), 1 );
}


TEST_P( SpectralOutputTest, DepthShowsWavenumbersPerKilometre )
{
    for ( const bool feet : { false, true } )
    {
	setSurvey( feet ? ZDomain::Def::DepthFeet : ZDomain::Def::DepthMeter,
		   5.f );
	makeSine( sVolZ, 5.f );
	if ( !feet ) ds_.getStoredID( sVolZ, 0, "Depth data" );
	makeEditor();
	ASSERT_TRUE( outBox() ) << (feet ? "feet" : "metres");
	chooseInput( "Depth data" );
	// nyq 0.1 per metre (or foot): 100 per km.
	EXPECT_EQ( stepBox()->maxValue(), 50 );
	desc_->getValParam( "step" )->setValue( 0.005f );
	ASSERT_TRUE( ed_->setParameters(*desc_) );
	EXPECT_EQ( stepBox()->getFValue(), 5.f );
	// A number left undefined is filled in once.
	ASSERT_TRUE( ed_->getParameters(*desc_) );
	unsigned int nrchg = 0;
	ed_->setChangeTracker( ChangeTracker(&nrchg) );
	ASSERT_TRUE( ed_->getParameters(*desc_) );
	EXPECT_EQ( nrchg, 0u );
	EXPECT_EQ( desc_->getValParam("step")->getFValue(), 0.005f );
	stepBox()->setValue( 2.5 );
	ASSERT_TRUE( ed_->getParameters(*desc_) );
	EXPECT_EQ( nrchg, 1u );
	EXPECT_EQ( desc_->getValParam("step")->getFValue(), 0.0025f );
	outBox()->setValue( 1e6 );
	ASSERT_TRUE( ed_->commit(*desc_) );
	EXPECT_EQ( outBox()->getFValue(), 100.f );
	EXPECT_EQ( desc_->selectedOutput(), desc_->nrOutputs()-1 );
	EXPECT_EQ( desc_->nrOutputs(), 40 );	// 0.1/0.0025 in floats
	// The test computes every 1 per km: 0.001 per metre (or foot).
	runPanel( cPos, true );
	const FlatDataPack* dp = shownPack( *ed_ );
	ASSERT_TRUE( dp );
	EXPECT_EQ( dp->data().info().getSize(0), 100 );
	EXPECT_NEAR( dp->posData().range(true).step, 0.001, 1e-9 );
	uiFlatViewMainWin* win = windows<uiFlatViewMainWin>( *ed_ ).first();
	EXPECT_EQ( win->viewer(0)->appearance().annot_.x2_.name_,
		   feet ? "Depth (ft)" : "Depth (m)" );
	EXPECT_EQ( win->viewer(0)->appearance().annot_.x2_.factor_, 1 );
    }
}

INSTANTIATE_TEST_SUITE_P( Editors, SpectralOutputTest,
    ::testing::ValuesIn(cSpectral),
    []( const auto& info ) { return std::string(info.param.attrnm_); } );


TEST_P( TestPanelTest, ShowsTheEnginesOutputsForTheTrace )
{
    const EdRow& row = GetParam();
    runPanelOnFields();
    EXPECT_EQ( drv_.nrRecords("error"), 0 );

    ASSERT_EQ( nrViewers(), 1 );
    uiFlatViewMainWin* win = windows<uiFlatViewMainWin>( *ed_ ).first();
    EXPECT_FALSE( win->isHidden() );
    EXPECT_FALSE( win->deleteOnClose() );
    EXPECT_STREQ( win->caption().getFullString(), row.modes_
	? "Empirical Fourier Decomposition" : "Time Frequency spectrum" );
    ASSERT_EQ( win->nrViewers(), 1 );
    uiFlatViewer& vwr = *win->viewer( 0 );
    EXPECT_EQ( vwr.initialSize(), uiSize(400,600) );
    EXPECT_TRUE( win->control() );
    const FlatView::Appearance& app = vwr.appearance();
    EXPECT_TRUE( app.annot_.x1_.showannot_ && app.annot_.x2_.showannot_ );
    EXPECT_EQ( app.annot_.x1_.name_, row.modes_ ? "Mode" : "Frequency" );
    EXPECT_EQ( app.annot_.x1_.annotinint_, row.modes_ );
    EXPECT_FALSE( app.darkbg_ );
    EXPECT_TRUE( app.geodefaults_ );
    // Spectra as variable density, modes as wiggles.
    EXPECT_EQ( vwr.lastDestination(), row.modes_ ? 0 : 1 );
    const FlatDataPack* dp = vwr.getPack( row.modes_ );
    ASSERT_TRUE( dp );
    EXPECT_FALSE( vwr.getPack(!row.modes_) );
    EXPECT_STREQ( dp->name().buf(), row.modes_ ? "Mode Decomposition"
		: "Spectral Decomposition time/frequency spectrum" );

    // The editor's definition with the test's step: every 1 Hz.
    RefMan<Desc> testdesc = new Desc( *desc_ );
    if ( !row.modes_ )
	testdesc->getValParam( "step" )->setValue( 1.f );
    testdesc->updateParams();
    int nrout = 0;
    const auto ref = engineOutputs( *testdesc, nrout );
    ASSERT_EQ( int(ref.size()), nrout );
    EXPECT_EQ( nrout, row.modes_ ? 4 : 124 );
    const Array2D<float>& arr = dp->data();
    ASSERT_EQ( arr.info().getSize(0), nrout );
    ASSERT_EQ( arr.info().getSize(1), 251 );
    int nrdiff = 0;
    for ( int out=0; out<nrout; out++ )
	for ( int iz=0; iz<251; iz++ )
	    if ( arr.get(out,iz) != ref[out][iz] && nrdiff++ < 5 )
		ADD_FAILURE() << "output " << out << " sample " << iz << ": "
			      << arr.get(out,iz) << " vs " << ref[out][iz];
    EXPECT_EQ( nrdiff, 0 );
    const StepInterval<double> x1 = dp->posData().range( true );
    const StepInterval<double> x2 = dp->posData().range( false );
    EXPECT_EQ( x1.start, row.modes_ ? 0 : 1 );
    EXPECT_EQ( x1.step, 1 );
    EXPECT_EQ( app.annot_.x1_.sampling_.start, x1.start );
    EXPECT_DOUBLE_EQ( x2.start, 0 );
    EXPECT_NEAR( x2.step, 0.004, 1e-7 );

    if ( row.modes_ )
	return;
    // The strongest frequency of the sine, mid-trace: 30 Hz.
    int best = 0;
    for ( int out=1; out<nrout; out++ )
	if ( arr.get(out,125) > arr.get(best,125) )
	    best = out;
    EXPECT_NEAR( best, 29, 1 );
}


TEST_P( TestPanelTest, CancelComputesNothing )
{
    chooseInput( "Sine 4ms" );
    runPanel( cPos, false );
    EXPECT_TRUE( nrViewers() == 0 );
    EXPECT_EQ( drv_.nrRecords("error"), 0 );
    // The dialog stays the panel's until the next press or the editor goes.
    EXPECT_EQ( nrDialogs(), 1 );
}


TEST_P( TestPanelTest, NoInputGivesTheErrorAndOpensNothing )
{
    DescSet empty;
    makeEditor( &empty );
    auto* but = EdTest::field<uiPushButton>( *ed_, GetParam().button_ );
    ASSERT_TRUE( but );
    but->click();
    EXPECT_TRUE( drv_.findRecord("error","Please fill in the Input Data field") );
    EXPECT_TRUE( nrDialogs() == 0 );
    EXPECT_TRUE( nrViewers() == 0 );
}


TEST_P( TestPanelTest, TestDescriptionThatCannotBeMadeIsNotComputed )
{
    chooseInput( "Sine 4ms" );
    auto* but = EdTest::field<uiPushButton>( *ed_, GetParam().button_ );
    ASSERT_TRUE( but );
    but->click();
    ASSERT_EQ( nrDialogs(), 1 );
    uiTrcPositionDlg* dlg = windows<uiTrcPositionDlg>( *ed_ ).first();
    // The input left the set meanwhile.
    ASSERT_TRUE( ds_.removeDesc(in4_) );
    drv_.close( *dlg, true );
    EXPECT_TRUE( drv_.findRecord("error","Cannot create the test attribute") );
    EXPECT_TRUE( nrViewers() == 0 );
}


TEST_P( TestPanelTest, EditorMayGoWhilePanelAndViewerAreOpen )
{
    chooseInput( "Sine 4ms" );
    runPanel( cPos, true );
    ASSERT_EQ( nrViewers(), 1 );
    // A second press: a new dialog, the old panel with its viewer gone.
    auto* but = EdTest::field<uiPushButton>( *ed_, GetParam().button_ );
    ASSERT_TRUE( but );
    but->click();
    EXPECT_EQ( nrDialogs(), 1 );
    EXPECT_TRUE( nrViewers() == 0 );
    runPanel( BinID(118,338), true );
    ASSERT_EQ( nrViewers(), 1 );
    // Open dialog and viewer: both go with the editor.
    but->click();
    ed_.reset();
    makeEditor();
    chooseInput( "Sine 4ms" );
    runPanel( cPos, true );
    ed_.reset();
}

// The viewer as the user sees it, kept as a PNG below the build tree: the
// Z axis in ms, the frequency or mode axis on round values, the spectrum's
// colour bar with the pack's range, the modes' wiggles each within its own
// column.
TEST_P( TestPanelTest, ViewerIsAnnotatedAndScaled )
{
    const EdRow& row = GetParam();
    runPanelOnFields();
    ASSERT_EQ( nrViewers(), 1 );
    uiFlatViewMainWin* win = windows<uiFlatViewMainWin>( *ed_ ).first();
    uiFlatViewer& vwr = *win->viewer( 0 );
    const FlatView::AxisAnnot& zax = vwr.appearance().annot_.x2_;
    EXPECT_EQ( zax.name_, "Time (ms)" );
    EXPECT_EQ( zax.factor_, 1000 );

    const BufferString dir = FilePath( ORV_BINARY_DIR, "screenshots" ).fullPath();
    File::createDir( dir );
    const BufferString fnm = FilePath( dir.buf(),
		BufferString("testpanel_",row.attrnm_,".png").buf() ).fullPath();
    ASSERT_TRUE( win->grab(fnm) );
    QImage img( fnm.buf() );
    ASSERT_FALSE( img.isNull() );
    EXPECT_GE( img.width(), 400 );
    EXPECT_GE( img.height(), 600 );

    const FlatView::Layout lo = vwr.layout( vwr.canvasSize() );
    const std::vector<double> x1 = FlatViewTest::tickValues( lo.x1ticks_ );
    const std::vector<double> x2 = FlatViewTest::tickValues( lo.x2ticks_ );
    const FlatDataPack* dp = vwr.getPack( row.modes_ );
    ASSERT_TRUE( dp );
    const int n1 = dp->data().info().getSize( 0 );
    const int n2 = dp->data().info().getSize( 1 );
    const StepInterval<double> r1 = dp->posData().range( true );
    FlatViewTest::expectRoundTicks( x1, r1.start, r1.start+(n1-1)*r1.step,
				    1000, row.modes_, "x1", false );
    FlatViewTest::expectRoundTicks( x2, 0, 1000, 1000, false, "x2", false );
    EXPECT_GE( x1.size(), row.modes_ ? 4u : 5u );
    EXPECT_EQ( x2.front(), 0 );
    EXPECT_EQ( x2.back(), 1000 );
    if ( row.modes_ )
	EXPECT_EQ( x1, std::vector<double>({0,1,2,3}) );

    if ( !row.modes_ )
    {
	float mn = 1e30f, mx = -1e30f;
	for ( int i=0; i<n1; i++ )
	    for ( int j=0; j<n2; j++ )
	    {
		mn = std::min( mn, dp->data().get(i,j) );
		mx = std::max( mx, dp->data().get(i,j) );
	    }
	ASSERT_FALSE( lo.colbar_.isEmpty() );
	EXPECT_GT( lo.colbar_.x_, lo.data_.right() );
	EXPECT_LT( lo.colbar_.right(), vwr.canvasSize().width() );
	EXPECT_FLOAT_EQ( lo.colrange_.start, mn );
	EXPECT_FLOAT_EQ( lo.colrange_.stop, mx );
	return;
    }
    EXPECT_TRUE( lo.colbar_.isEmpty() );
    const std::vector<FlatView::WiggleLine> lines = vwr.wiggles( lo );
    ASSERT_EQ( int(lines.size()), n1 );
    const double half = 0.5 * lo.data_.w_ / n1;
    for ( const auto& wl : lines )
	for ( int j=0; j<wl.pts_.size(); j++ )
	    EXPECT_LT( std::fabs(wl.pts_[j].x-wl.basex_), half ) << j;
}

INSTANTIATE_TEST_SUITE_P( Editors, TestPanelTest,
    ::testing::Values(cSpectral[0],cSpectral[1],cSpectral[2],cModes),
    []( const auto& info ) { return std::string(info.param.attrnm_); } );
