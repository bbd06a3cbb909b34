// The test panel on a small editor of its own: the accepted position is
// kept ("ID" in 3D, "Line name" and "Trace number" in 2D) and put into the
// next dialog, Cancel keeps it, a second computation re-uses the viewer
// window, and the test description is a hidden copy on the chosen input
// with the panel's title as its name.

#include "spectraledtesthelp.h"
#include "uiattribtestpanel.h"
#include "uitesthelp.h"
#include "demosurvey.h"
#include "file.h"
#include "ioman.h"
#include "ptrman.h"
#include "testproviders.h"

using namespace Attrib;

namespace
{

// "TestMulti" (three outputs) with a panel.
class uiPanelTestEd : public uiAttrDescEd, public TestPanelAdaptor
{
public:
    uiPanelTestEd( uiParent* p, bool is2d, const char* attrnm="TestMulti" )
	: uiAttrDescEd(p,is2d,HelpKey("dax","paneltest"))
	, attrnm_(attrnm)
    { inpfld_ = createInpFld( is2d ); }
    ~uiPanelTestEd() override		{ delete panel_; }

    const char* attribName() const override	{ return attrnm_.buf(); }
    void fillTestParams( Desc* d ) const override
    { filled_.push_back( d ); }
    void press()
    {
	uiAttribTestPanel<uiPanelTestEd>::openNew( *this, *inpfld_, panel_,
					TestPanelTexts::spectrum() );
    }

    BufferString		attrnm_;
    uiAttrSel*			inpfld_;
    uiAttribTestPanel<uiPanelTestEd>* panel_ = nullptr;
    mutable std::vector<Desc*>	filled_;
};

uiTrcPositionDlg* theDialog( uiBaseObject& ed )
{
    ObjectSet<uiTrcPositionDlg> dlgs =
		SpecEdTest::windows<uiTrcPositionDlg>( ed );
    EXPECT_EQ( dlgs.size(), 1 );
    return dlgs.size() == 1 ? dlgs.first() : nullptr;
}

struct PanelTest : public ::testing::Test
{
    void SetUp() override
    {
	AttrTest::initTestProviders();
	SpecEdTest::setSurvey( ZDomain::Def::Time, 0.004f );
	SpecEdTest::makeSine( "mem:paneltest", 0.004f );
	inp_ = ds_.getStoredID( "mem:paneltest", 0, "Sine" );
	ed_ = std::make_unique<uiPanelTestEd>( nullptr, false );
	ed_->setDescSet( &ds_ );
    }
    void TearDown() override
    {
	ed_.reset();
	MemSeisData::remove( "mem:paneltest" );
    }
    void accept( const BinID& pos )
    {
	uiTrcPositionDlg* dlg = theDialog( *ed_ );
	ASSERT_TRUE( dlg );
	dlg->inlFld()->setValue( pos.inl() );
	dlg->crlFld()->setValue( pos.crl() );
	drv_.close( *dlg, true );
    }

    TestDriver			drv_;
    DescSet			ds_;
    DescID			inp_;
    std::unique_ptr<uiPanelTestEd> ed_;
};

} // namespace


TEST_F( PanelTest, PositionIsKeptAndShownInTheNextDialog )
{
    ed_->press();
    ASSERT_TRUE( ed_->panel_ );
    EXPECT_TRUE( ed_->panel_->lastPosition().isEmpty() );
    accept( SpecEdTest::cPos );
    BinID bid;
    ASSERT_TRUE( ed_->panel_->lastPosition().get("ID",bid) );
    EXPECT_EQ( bid, SpecEdTest::cPos );
    uiFlatViewMainWin* win = ed_->panel_->panel()->viewerWindow();
    ASSERT_TRUE( win );
    const FlatDataPack* dp = SpecEdTest::shownPack( *ed_ );
    ASSERT_TRUE( dp );
    EXPECT_EQ( dp->data().info().getSize(0), 3 );
    // TestMulti's first output is the input: the sine of this trace.
    EXPECT_FLOAT_EQ( dp->data().get(0,10),
		     float(1.04*std::sin(2.*M_PI*30.*10*0.004)) );

    // The dialog again: made anew, with the position in it.
    ed_->panel_->showPosDlg();
    uiTrcPositionDlg* dlg = theDialog( *ed_ );
    ASSERT_TRUE( dlg );
    EXPECT_EQ( dlg->inlFld()->getIntValue(), 120 );
    EXPECT_EQ( dlg->crlFld()->getIntValue(), 340 );
    // Cancel keeps the position and computes nothing.
    drv_.close( *dlg, false );
    ASSERT_TRUE( ed_->panel_->lastPosition().get("ID",bid) );
    EXPECT_EQ( bid, SpecEdTest::cPos );
    EXPECT_EQ( SpecEdTest::shownPack(*ed_), dp );

    // Another trace in the same window.
    ed_->panel_->showPosDlg();
    accept( BinID(118,344) );
    EXPECT_EQ( ed_->panel_->panel()->viewerWindow(), win );
    EXPECT_EQ( SpecEdTest::windows<uiFlatViewMainWin>(*ed_).size(), 1 );
    const FlatDataPack* dp2 = SpecEdTest::shownPack( *ed_ );
    ASSERT_TRUE( dp2 );
    EXPECT_NE( dp2, dp );
    EXPECT_FLOAT_EQ( dp2->data().get(0,10),
		     float(1.08*std::sin(2.*M_PI*30.*10*0.004)) );
    ASSERT_TRUE( ed_->panel_->lastPosition().get("ID",bid) );
    EXPECT_EQ( bid, BinID(118,344) );
    // A window the user closed is shown again by the next computation,
    // annotated for the Z range of that one.
    win->close();
    ed_->panel_->showPosDlg();
    uiTrcPositionDlg* zdlg = theDialog( *ed_ );
    ASSERT_TRUE( zdlg );
    zdlg->zRangeFld()->setValue( 0.2f, 0 );
    zdlg->zRangeFld()->setValue( 0.6f, 1 );
    accept( SpecEdTest::cPos );
    EXPECT_FALSE( win->isHidden() );
    const FlatDataPack* dp3 = SpecEdTest::shownPack( *ed_ );
    ASSERT_TRUE( dp3 );
    EXPECT_EQ( dp3->data().info().getSize(1), 101 );
    const FlatView::AxisAnnot& x2 = win->viewer(0)->appearance().annot_.x2_;
    EXPECT_NEAR( x2.sampling_.start, 0.2, 1e-6 );
    EXPECT_NEAR( x2.sampling_.step, 0.004, 1e-7 );
}


TEST_F( PanelTest, TestDescriptionIsAHiddenCopyOnTheInput )
{
    ed_->press();
    ASSERT_TRUE( ed_->panel_ );
    DescSet copy( ds_ );
    const DescID id = ed_->panel_->createTestDesc( &copy );
    ASSERT_TRUE( id.isValid() );
    const Desc* d = copy.getDesc( id );
    ASSERT_TRUE( d );
    EXPECT_STREQ( d->attribName(), "TestMulti" );
    EXPECT_TRUE( d->isHidden() );
    EXPECT_STREQ( d->userRef(), "Time Frequency spectrum" );
    EXPECT_EQ( d->selectedOutput(), 0 );
    EXPECT_EQ( d->getInput(0), copy.getDesc(inp_) );
    ASSERT_EQ( ed_->filled_.size(), 1u );
    EXPECT_EQ( ed_->filled_[0], d );
    EXPECT_EQ( copy.size(), ds_.size()+1 );
    // Nothing to make: an input the set lacks, an attribute nobody knows.
    DescSet empty;
    EXPECT_FALSE( ed_->panel_->createTestDesc(&empty).isValid() );
    EXPECT_FALSE( ed_->panel_->createTestDesc(nullptr).isValid() );
    uiPanelTestEd unknown( nullptr, false, "NoSuchAttribute" );
    unknown.setDescSet( &ds_ );
    unknown.press();
    ASSERT_TRUE( unknown.panel_ );
    DescSet copy2( ds_ );
    EXPECT_FALSE( unknown.panel_->createTestDesc(&copy2).isValid() );
    EXPECT_EQ( copy2.size(), ds_.size() );
    EXPECT_TRUE( unknown.filled_.empty() );
    // And its OK says so instead of computing.
    uiTrcPositionDlg* dlg = theDialog( unknown );
    ASSERT_TRUE( dlg );
    drv_.close( *dlg, true );
    EXPECT_TRUE( drv_.findRecord("error","Cannot create the test attribute") );
    EXPECT_FALSE( unknown.panel_->panel()->viewerWindow() );
    EXPECT_FALSE( unknown.panel_->panel()->lastPack() );
}


TEST_F( PanelTest, WindowsGoneBeforeThePanelAreNotTouched )
{
    ed_->press();
    accept( SpecEdTest::cPos );
    ASSERT_TRUE( ed_->panel_->posDlg() );
    ASSERT_TRUE( ed_->panel_->panel()->viewerWindow() );
    // Their parent may delete them first.
    delete ed_->panel_->posDlg();
    EXPECT_FALSE( ed_->panel_->posDlg() );
    delete ed_->panel_->panel()->viewerWindow();
    EXPECT_FALSE( ed_->panel_->panel()->viewerWindow() );
    ed_->panel_->showPosDlg();
    accept( SpecEdTest::cPos );
    EXPECT_TRUE( ed_->panel_->panel()->viewerWindow() );
    delete ed_->panel_;
    ed_->panel_ = nullptr;
    EXPECT_TRUE( SpecEdTest::windows<uiMainWin>(*ed_).isEmpty() );
}


// On 2D data: the line and trace number of the demo survey's lines.
TEST( PanelTest2D, LineAndTraceNumberAreKept )
{
    TestDriver drv;
    AttrTest::initTestProviders();
    const BufferString root = File::makeTempDir( "paneltest2d" );
    Synth::DemoSetup su;
    su.inlrg_ = StepInterval<int>( 100, 104, 1 );
    su.crlrg_ = StepInterval<int>( 300, 304, 1 );
    su.with3d_ = false;
    Synth::DemoSurvey demo( su );
    ASSERT_TRUE( demo.build(root.buf(),"Panel_2D") ) << demo.errMsg().buf();
    PtrMan<IOObj> ioobj = IOM().getLocal( Synth::DemoSurvey::sKey2DDataSet(),
				SeisTrc2DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( ioobj );
    DescSet ds( true );
    ds.getStoredID( ioobj->key().toString(), 0, "Seismic 2D" );
    {
	uiPanelTestEd ed( nullptr, true );
	ed.setDescSet( &ds );
	ed.press();
	ASSERT_TRUE( ed.panel_ );
	uiTrcPositionDlg* dlg = theDialog( ed );
	ASSERT_TRUE( dlg && dlg->lineNmFld() && dlg->trcNrFld() );
	ASSERT_TRUE( dlg->lineNmFld()->isPresent("Line B") )
	    << dlg->lineNmFld()->items().cat(", ").buf();
	dlg->lineNmFld()->setText( "Line B" );
	const StepInterval<int> trcs =
	    Survey::GM().getGeometry("Line B")->as2D()->trcNrRange();
	// Not the centre the dialog starts at.
	const int trcnr = trcs.start + trcs.step;
	ASSERT_NE( trcnr, dlg->trcNrFld()->getIntValue() );
	dlg->trcNrFld()->setValue( trcnr );
	drv.close( *dlg, true );
	EXPECT_EQ( drv.nrRecords("error"), 0 );
	BufferString lnm;
	int nr = 0;
	ASSERT_TRUE( ed.panel_->lastPosition().get("Line name",lnm) );
	ASSERT_TRUE( ed.panel_->lastPosition().get("Trace number",nr) );
	EXPECT_EQ( lnm, "Line B" );
	EXPECT_EQ( nr, trcnr );
	const FlatDataPack* dp = SpecEdTest::shownPack( ed );
	ASSERT_TRUE( dp );
	EXPECT_EQ( dp->data().info().getSize(0), 3 );

	// The next dialog shows them, the line's trace range with them.
	ed.panel_->showPosDlg();
	dlg = theDialog( ed );
	ASSERT_TRUE( dlg );
	EXPECT_STREQ( dlg->lineNmFld()->text(), "Line B" );
	EXPECT_EQ( dlg->trcNrFld()->getIntValue(), trcnr );
	drv.close( *dlg, false );
    }
    File::removeDir( root.buf() );
}
