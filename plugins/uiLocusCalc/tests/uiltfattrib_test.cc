// The local time-frequency editor: "Iterations" shows the stored number,
// cannot go below 50 and is written when changed.

#include "attribedtesthelp.h"
#include "uitesthelp.h"

extern "C" const char* InitLocusCalcPlugin();
extern "C" const char* InituiLocusCalcPlugin();

using namespace Attrib;

namespace
{
struct LTFEdTest : public ::testing::Test
{
    void SetUp() override
    {
	// Null means the plugin loaded without error. Both must load before makeEditor() and newDesc()
	// ask for LTFAttrib by name.
	ASSERT_FALSE( InitLocusCalcPlugin() );
	ASSERT_FALSE( InituiLocusCalcPlugin() );
	ed_ = EdTest::makeEditor( "LTFAttrib" );
	ASSERT_TRUE( ed_ );
	desc_ = EdTest::newDesc( "LTFAttrib" );
	ASSERT_TRUE( desc_ );
	niter_ = EdTest::field<uiSpinBox>( *ed_, "Iterations" );
	ASSERT_TRUE( niter_ );
    }
    TestDriver			drv_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
    uiSpinBox*			niter_ = nullptr;
};
}


TEST_F( LTFEdTest, IterationsNotBelowFifty )
{
    desc_->getValParam( "niter" )->setValue( 100 );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_EQ( niter_->getIntValue(), 100 );
    EXPECT_EQ( niter_->minValue(), 50 );
    EXPECT_EQ( niter_->step(), 10 );
    struct Set { int val_, expected_; };
    // Values are held at 50 or more and snapped to tens: 20 and 49 are raised to 50, 64 drops to
    // 60 and 66 climbs to 70.
    const Set cases[] = { { 20, 50 }, { 49, 50 }, { 50, 50 }, { 64, 60 },
			  { 66, 70 }, { 300, 300 } };
    for ( const auto& c : cases )
    {
	niter_->setValue( c.val_ );
	EXPECT_EQ( niter_->getIntValue(), c.expected_ ) << c.val_;
    }
    // From 300, thirty steps of 10 down would reach 0, so the minimum has to stop it at 50.
    niter_->stepBy( -30 );
    EXPECT_EQ( niter_->getIntValue(), 50 );

    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    // The stored 100 becomes 50, which counts as one change; the second call writes the same 50
    // and the count stays at 1.
    EXPECT_EQ( nrchg, 1u );
    EXPECT_EQ( desc_->getValParam("niter")->getIntValue(), 50 );
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 1u );
    EXPECT_EQ( ed_->helpKey(), HelpKey("dax","ltf") );
}
