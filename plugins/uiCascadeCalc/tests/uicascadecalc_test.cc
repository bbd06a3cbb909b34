// The recursive spectral decomposition editor: "With Reassignment" is
// written only when changed and made explicit when not, the test
// description takes the box's state, and what the evaluation may vary.

#include "attribedtesthelp.h"
#include "uibutton.h"
#include "uitesthelp.h"

// Both functions return a null pointer when all went well, which is why SetUp checks them with
// ASSERT_FALSE.
extern "C" const char* InitCascadeCalcPlugin();
extern "C" const char* InituiCascadeCalcPlugin();

using namespace Attrib;

namespace
{
struct CascadeEdTest : public ::testing::Test
{
    void SetUp() override
    {
	ASSERT_FALSE( InitCascadeCalcPlugin() );
	ASSERT_FALSE( InituiCascadeCalcPlugin() );
	ed_ = EdTest::makeEditor( "CascadeCalc" );
	ASSERT_TRUE( ed_ );
	desc_ = EdTest::newDesc( "CascadeCalc" );
	ASSERT_TRUE( desc_ );
	reassign_ = EdTest::field<uiCheckBox>( *ed_, "With Reassignment" );
	ASSERT_TRUE( reassign_ );
    }
    // The cast is unchecked, so it holds only as long as "reassign" is a BoolParam in the
    // description.
    const BoolParam& reassignPar() const
    { return *static_cast<const BoolParam*>(desc_->getValParam("reassign")); }

    // Members are destroyed in reverse order, so the driver outlives the editor and the
    // description.
    TestDriver			drv_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
    // Borrowed from the editor, so valid only while ed_ lives.
    uiCheckBox*			reassign_ = nullptr;
};
}


TEST_F( CascadeEdTest, ReassignmentIsWrittenOnlyWhenChanged )
{
    EXPECT_FALSE( reassign_->isChecked() );
    ASSERT_FALSE( reassignPar().isSet() );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    // The box equals the default, so the tracker stays at 0, yet the write marks the parameter as
    // set.
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 0u );
    EXPECT_TRUE( reassignPar().isSet() );
    EXPECT_FALSE( reassignPar().getBoolValue() );

    // The tracker keeps the address of nrchg, so this one flip takes the total from 0 to 1.
    reassign_->click();
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 1u );
    EXPECT_TRUE( reassignPar().getBoolValue() );
    // A stored choice is shown.
    reassign_->setChecked( false );
    // Box and description disagree at this point, so only reading the description can check the
    // box again.
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_TRUE( reassign_->isChecked() );
}


TEST_F( CascadeEdTest, FieldsAndEvaluation )
{
    EXPECT_TRUE( EdTest::field<uiGenInput>(*ed_,"Time gate (ms)") );
    EXPECT_TRUE( EdTest::field<uiLineEdit>(*ed_,"Z start") );
    EXPECT_TRUE( EdTest::field<uiLineEdit>(*ed_,"Z stop") );
    EXPECT_TRUE( EdTest::field<uiPushButton>(*ed_,
					     "Display Time/Frequency panel") );
    TypeSet<EvalParam> eps;
    // The first entry varies the output and so has no parameter key, while the second names the
    // parameter "gate".
    ed_->getEvalParams( eps );
    ASSERT_EQ( eps.size(), 2 );
    EXPECT_STREQ( eps[0].label_.getFullString(), "Frequency" );
    EXPECT_TRUE( eps[0].key_.isEmpty() );
    EXPECT_TRUE( eps[0].evaloutput_ );
    EXPECT_STREQ( eps[1].label_.getFullString(), "Time gate" );
    EXPECT_EQ( eps[1].key_, "gate" );
    EXPECT_EQ( ed_->helpKey(), HelpKey("dax","cascade") );
}
