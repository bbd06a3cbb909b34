// The EFD editors: the output mode stays one of the modes when their
// number changes, a stored number of modes limits the output mode, the
// spectrum's number of modes left undefined shows 5, and what the
// evaluation may vary.

#include "attribedtesthelp.h"
#include "uitesthelp.h"

extern "C" const char* InitBandCalcPlugin();
extern "C" const char* InituiBandCalcPlugin();

using namespace Attrib;

namespace
{
struct EFDEdTest : public ::testing::Test
{
    // A null return means the plug-in loaded without an error. A failed ASSERT in SetUp keeps the
    // test body from running.
    void SetUp() override
    {
	ASSERT_FALSE( InitBandCalcPlugin() );
	ASSERT_FALSE( InituiBandCalcPlugin() );
    }
    TestDriver	drv_;
};

// A failed ASSERT_EQ leaves only this helper, before the entries are indexed; the calling test
// goes on. The empty key with evaloutput_ set stands for varying the output instead of a stored
// parameter.
void checkEvalParams( const uiAttrDescEd& ed, const char* first )
{
    TypeSet<EvalParam> eps;
    ed.getEvalParams( eps );
    ASSERT_EQ( eps.size(), 2 );
    EXPECT_STREQ( eps[0].label_.getFullString(), first );
    EXPECT_TRUE( eps[0].key_.isEmpty() );
    EXPECT_TRUE( eps[0].evaloutput_ );
    EXPECT_STREQ( eps[1].label_.getFullString(), "Number of Modes" );
    EXPECT_EQ( eps[1].key_, "nrmodes" );
    EXPECT_EQ( ed.helpKey(), HelpKey("dax","efd") );
}
}


TEST_F( EFDEdTest, OutputModeStaysOneOfTheModes )
{
    auto ed = EdTest::makeEditor( "EFDModesAttrib" );
    ASSERT_TRUE( ed );
    auto* nrmodes = EdTest::field<uiSpinBox>( *ed, "Number of Modes" );
    auto* outmode = EdTest::field<uiSpinBox>( *ed, "Output Mode" );
    ASSERT_TRUE( nrmodes && outmode );
    EXPECT_EQ( nrmodes->getIntValue(), 5 );
    EXPECT_EQ( nrmodes->minValue(), 1 );
    EXPECT_EQ( nrmodes->maxValue(), 100 );
    // Modes count from 0, so five modes give outputs 0 to 4.
    EXPECT_EQ( outmode->maxValue(), 4 );

    // Mode 4 does not exist among three modes, so it drops to 2. Going up to eight modes raises
    // the limit to 7 but does not bring the 4 back.
    outmode->setValue( 4 );
    nrmodes->setValue( 3 );
    EXPECT_EQ( outmode->getIntValue(), 2 );
    EXPECT_EQ( outmode->maxValue(), 2 );
    nrmodes->setValue( 8 );
    EXPECT_EQ( outmode->getIntValue(), 2 );
    EXPECT_EQ( outmode->maxValue(), 7 );

    RefMan<Desc> desc = EdTest::newDesc( "EFDModesAttrib" );
    desc->getValParam( "nrmodes" )->setValue( 3 );
    desc->updateParams();
    desc->selectOutput( 1 );
    // 6 is still allowed here (the limit is 7), so a result of 1 must come from the description
    // and not from a leftover value.
    outmode->setValue( 6 );
    ASSERT_TRUE( ed->setDesc(*desc) );
    EXPECT_EQ( nrmodes->getIntValue(), 3 );
    EXPECT_EQ( outmode->minValue(), 0 );
    EXPECT_EQ( outmode->maxValue(), 2 );
    EXPECT_EQ( outmode->getIntValue(), 1 );

    // The description already holds three modes, so the output going from 1 to 2 is the one change
    // counted.
    outmode->setValue( 2 );
    unsigned int nrchg = 0;
    ed->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed->commit(*desc) );
    EXPECT_EQ( nrchg, 1u );
    EXPECT_EQ( desc->selectedOutput(), 2 );
    checkEvalParams( *ed, "Mode" );
}


TEST_F( EFDEdTest, SpectrumModesUndefinedShowFive )
{
    auto ed = EdTest::makeEditor( "EFDSpectrumAttrib" );
    ASSERT_TRUE( ed );
    auto* nrmodes = EdTest::field<uiSpinBox>( *ed, "Number of Modes" );
    ASSERT_TRUE( nrmodes );
    RefMan<Desc> desc = EdTest::newDesc( "EFDSpectrumAttrib" );
    ASSERT_TRUE( mIsUdf(desc->getValParam("nrmodes")->getIntValue()) );
    // With 9 in the field first, the 5 below must come from reading the description, not from the
    // constructor.
    nrmodes->setValue( 9 );
    ASSERT_TRUE( ed->setParameters(*desc) );
    EXPECT_EQ( nrmodes->getIntValue(), 5 );
    desc->getValParam( "nrmodes" )->setValue( 7 );
    ASSERT_TRUE( ed->setParameters(*desc) );
    EXPECT_EQ( nrmodes->getIntValue(), 7 );
    checkEvalParams( *ed, "Frequency" );
}
