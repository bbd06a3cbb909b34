// The AVO polarization editor: the gates and the step-out shown per
// output, defaults for undefined gate ends, the attribute's limits on the
// fields, the output selector and the evaluation parameters.

#include "attribedtesthelp.h"
#include "uipossubsel.h"
#include "uitesthelp.h"

extern "C" const char* InitTiltCalcPlugin();
extern "C" const char* InituiTiltCalcPlugin();

using namespace Attrib;

namespace
{
const char* sBG = "Background time gate (ms)";
const char* sEvent = "Event time gate (ms)";

struct TiltEdTest : public ::testing::Test
{
    void SetUp() override
    {
	ASSERT_FALSE( InitTiltCalcPlugin() );
	ASSERT_FALSE( InituiTiltCalcPlugin() );
	ed_ = EdTest::makeEditor( "TiltCalc" );
	ASSERT_TRUE( ed_ );
	desc_ = EdTest::newDesc( "TiltCalc" );
	ASSERT_TRUE( desc_ );
	bg_ = EdTest::field<uiGenInput>( *ed_, sBG );
	ev_ = EdTest::field<uiGenInput>( *ed_, sEvent );
	so_ = EdTest::field<uiStepOutSel>( *ed_, "Stepout" );
	ASSERT_TRUE( bg_ && ev_ && so_ );
    }
    TestDriver			drv_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
    uiGenInput*			bg_ = nullptr;
    uiGenInput*			ev_ = nullptr;
    uiStepOutSel*		so_ = nullptr;
};
}


TEST_F( TiltEdTest, GatesAndStepoutShownPerOutput )
{
    struct Shown { int out_; bool bg_, event_; };
    const Shown cases[] = { { 0, true, false }, { 1, false, true },
	{ 2, true, true }, { 3, false, true }, { 4, true, true },
	{ 5, false, true } };
    for ( const auto& c : cases )
    {
	EdTest::choose( *ed_, "Output", c.out_ );
	EXPECT_EQ( bg_->isVisibleInTree(), c.bg_ ) << c.out_;
	EXPECT_EQ( so_->isVisibleInTree(), c.bg_ ) << c.out_;
	EXPECT_EQ( ev_->isVisibleInTree(), c.event_ ) << c.out_;
    }
    // The output selector shows the description's output.
    desc_->selectOutput( 3 );
    ASSERT_TRUE( ed_->setOutput(*desc_) );
    EXPECT_EQ( EdTest::field<uiGenInput>(*ed_,"Output")->getIntValue(), 3 );
    EXPECT_FALSE( bg_->isVisibleInTree() );
    EdTest::choose( *ed_, "Output", 4 );
    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed_->getOutput(*desc_) );
    EXPECT_EQ( desc_->selectedOutput(), 4 );
    EXPECT_EQ( nrchg, 1u );
}


TEST_F( TiltEdTest, UndefinedGateEndShowsTheDefaultAndReadBackChangesNothing )
{
    desc_->getValParam( "gate" )->setValue( -8.f, 0 );
    desc_->getValParam( "gate" )->setValue( mUdf(float), 1 );
    desc_->getValParam( "gateBG" )->setValue( -120.f, 0 );
    desc_->getValParam( "gateBG" )->setValue( 80.f, 1 );
    desc_->getValParam( "stepout" )->setValue( 2, 0 );
    desc_->getValParam( "stepout" )->setValue( 3, 1 );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_EQ( ev_->getFInterval(), Interval<float>(-20.f,20.f) );
    EXPECT_EQ( bg_->getFInterval(), Interval<float>(-120.f,80.f) );
    EXPECT_EQ( so_->getBinID(), BinID(2,3) );

    // Untouched: only the gate that showed its default is written.
    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 1u );
    EXPECT_EQ( desc_->getValParam("gate")->getFValue(1), 20.f );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    nrchg = 0;
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 0u );
}


TEST_F( TiltEdTest, FieldsKeepTheAttributesLimits )
{
    struct Typed { const char* elem_; uiGenInput* fld_; int idx_;
		   const char* txt_; double expected_; };
    uiGenInput* sofld = so_->field();
    const Typed cases[] = {
	{ "Z start", bg_, 0, "-2000", -1000 },
	{ "Z stop", bg_, 1, "1000", 1000 },
	{ "Z start", ev_, 0, "-150", -100 },
	{ "Z stop", ev_, 1, "100.5", 100 },
	{ "Z stop", ev_, 1, "36", 36 },
	{ "Stepout Inl", sofld, 0, "0", 1 },
	{ "Stepout Crl", sofld, 1, "11", 10 },
	{ "Stepout Crl", sofld, 1, "4", 4 },
    };
    for ( const auto& c : cases )
    {
	auto* le = EdTest::field<uiLineEdit>( *c.fld_, c.elem_ );
	ASSERT_TRUE( le );
	le->setText( c.txt_ );
	EXPECT_EQ( c.fld_->getDValue(c.idx_), c.expected_ )
	    << c.elem_ << " typed " << c.txt_;
    }
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( desc_->getValParam("gateBG")->getFValue(0), -1000.f );
    EXPECT_EQ( desc_->getValParam("gate")->getFValue(0), -100.f );
    EXPECT_EQ( desc_->getValParam("gate")->getFValue(1), 36.f );
    EXPECT_EQ( desc_->getValParam("stepout")->getIntValue(0), 1 );
    EXPECT_EQ( desc_->getValParam("stepout")->getIntValue(1), 4 );
}


TEST_F( TiltEdTest, TwoDKeepsTheStoredInlineStepout )
{
    auto ed2d = EdTest::makeEditor( "TiltCalc", true );
    ASSERT_TRUE( ed2d );
    ASSERT_TRUE( ed2d->setParameters(*desc_) );
    unsigned int nrchg = 0;
    ed2d->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed2d->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 0u );
    auto* so = EdTest::field<uiStepOutSel>( *ed2d, "Stepout" );
    ASSERT_TRUE( so );
    EXPECT_FALSE( EdTest::isShown(*so,"Stepout Inl") );
    so->setBinID( BinID(0,3) );
    ASSERT_TRUE( ed2d->getParameters(*desc_) );
    EXPECT_EQ( desc_->getValParam("stepout")->getIntValue(0), 1 );
    EXPECT_EQ( desc_->getValParam("stepout")->getIntValue(1), 3 );
}


TEST_F( TiltEdTest, EvaluationParameters )
{
    TypeSet<EvalParam> eps;
    ed_->getEvalParams( eps );
    ASSERT_EQ( eps.size(), 4 );
    const char* keys[] = { "gateBG", "stepout", "gate", "" };
    const char* lbls[] = { "Time gate", "Stepout", "Time gate", "Output" };
    for ( int idx=0; idx<4; idx++ )
    {
	EXPECT_EQ( eps[idx].key_, keys[idx] );
	EXPECT_STREQ( eps[idx].label_.getFullString(), lbls[idx] );
	EXPECT_EQ( eps[idx].evaloutput_, idx == 3 );
    }
    EXPECT_EQ( ed_->helpKey(), HelpKey("dax","tilt") );
    EXPECT_STREQ( ed_->displayName(), "TiltCalc" );
}
