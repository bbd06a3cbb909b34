// The MLV filter editor: the trim clamp, the trim shown for the trimmed
// mean (also when read from a description), the size spin box within the
// filter's sizes, and what is written.

#include "attribedtesthelp.h"
#include "uitesthelp.h"

extern "C" const char* InitCalmCalcPlugin();
extern "C" const char* InituiCalmCalcPlugin();

using namespace Attrib;

namespace
{
struct CalmEdTest : public ::testing::Test
{
    // The attribute's plug-in is initialised before its editor's, and both before an editor or
    // description is made.
    void SetUp() override
    {
	ASSERT_FALSE( InitCalmCalcPlugin() );
	ASSERT_FALSE( InituiCalmCalcPlugin() );
	ed_ = EdTest::makeEditor( "MLVFilter" );
	ASSERT_TRUE( ed_ );
	desc_ = EdTest::newDesc( "MLVFilter" );
	ASSERT_TRUE( desc_ );
	size_ = EdTest::field<uiSpinBox>( *ed_, "Filter size" );
	trim_ = EdTest::field<uiGenInput>( *ed_, "Trim to" );
	ASSERT_TRUE( size_ && trim_ );
    }
    // Declared first and so destroyed last: the driver outlives the editor and the description.
    TestDriver			drv_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
    // size_ and trim_ point to fields inside ed_ and are not owned here.
    uiSpinBox*			size_ = nullptr;
    uiGenInput*			trim_ = nullptr;
};
}


TEST_F( CalmEdTest, TrimIsClampedAndShownForTheTrimmedMean )
{
    struct Typed { const char* txt_; float expected_; };
    // Values on both sides of the range 0.5 to 6, both limits themselves, and one in between. The
    // expected numbers are exact in binary, so comparing floats with EXPECT_EQ works.
    const Typed cases[] = { { "10", 6.f }, { "0.2", 0.5f }, { "3", 3.f },
			    { "6", 6.f }, { "0.5", 0.5f }, { "-1", 0.5f } };
    for ( const auto& c : cases )
    {
	EdTest::type( *ed_, "Trim to", c.txt_ );
	EXPECT_EQ( trim_->getFValue(), c.expected_ ) << c.txt_;
    }

    // The editor starts on "Average", choice 0, which has no trim to show.
    EXPECT_FALSE( EdTest::isShown(*ed_,"Trim to") );
    for ( int out=0; out<4; out++ )
    {
	EdTest::choose( *ed_, "Output statistic", out );
	EXPECT_EQ( EdTest::isShown(*ed_,"Trim to"), out == 2 ) << out;
    }
    // A stored "Trimmed Mean" shows its trim, even when setting the list
    // does not notify.
    EdTest::choose( *ed_, "Output statistic", 0 );
    desc_->getValParam( "output" )->setValue( 2 );
    desc_->getValParam( "sdevs" )->setValue( 1.5f );
    auto* outfld = EdTest::field<uiGenInput>( *ed_, "Output statistic" );
    {
	// Silences the list while the stored choice goes in, so the trim can appear only through
	// setParameters' own call to outSel. The braces end the silence before the checks.
	NotifyStopper ns( outfld->valueChanged );
	ASSERT_TRUE( ed_->setParameters(*desc_) );
    }
    EXPECT_TRUE( EdTest::isShown(*ed_,"Trim to") );
    EXPECT_EQ( trim_->getFValue(), 1.5f );
}


TEST_F( CalmEdTest, SizeStaysWithinTheFilterSizes )
{
    EXPECT_EQ( size_->getIntValue(), 3 );
    EXPECT_EQ( size_->minValue(), 3 );
    EXPECT_EQ( size_->maxValue(), 9 );
    EXPECT_EQ( size_->step(), 2 );
    // One step is 2, so 3 goes to 5 and skips the even size.
    size_->stepBy( 1 );
    EXPECT_EQ( size_->getIntValue(), 5 );
    struct Set { int val_, expected_; };
    // 1 is raised to the minimum, and 11 and 100 are cut to the maximum. 4 lies halfway between 3
    // and 5 and goes up.
    const Set cases[] = { { 1, 3 }, { 4, 5 }, { 9, 9 }, { 11, 9 }, { 100, 9 } };
    for ( const auto& c : cases )
    {
	size_->setValue( c.val_ );
	EXPECT_EQ( size_->getIntValue(), c.expected_ ) << c.val_;
    }
    // A stored size beyond the limits shows the limit.
    desc_->getValParam( "size" )->setValue( 15 );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_EQ( size_->getIntValue(), 9 );
}


TEST_F( CalmEdTest, WritesSizeOutputAndTrimWhateverTheOutput )
{
    // Brings the fields in line with the description first, so that the three edits below are the
    // three changes counted.
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    size_->setValue( 7 );
    EdTest::choose( *ed_, "Output statistic", 3 );
    // 2.5 lies within the clamp, so it must arrive unchanged although the field is hidden.
    EdTest::type( *ed_, "Trim to", "2.5" );	// hidden for "Element"
    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 3u );
    EXPECT_EQ( desc_->getValParam("size")->getIntValue(), 7 );
    EXPECT_EQ( desc_->getValParam("output")->getIntValue(), 3 );
    EXPECT_EQ( desc_->getValParam("sdevs")->getFValue(), 2.5f );

    TypeSet<EvalParam> eps;
    ed_->getEvalParams( eps );
    // Only the size can be varied in an evaluation; the output statistic and the trim are not
    // offered.
    ASSERT_EQ( eps.size(), 1 );
    EXPECT_STREQ( eps[0].label_.getFullString(), "Filter size" );
    EXPECT_EQ( eps[0].key_, "size" );
    EXPECT_EQ( ed_->helpKey(), HelpKey("dax","mlv") );
}
