// The gradient editor: a new description shows its defaults, reading it
// back marks both choices set and changes nothing; choices are stored as
// the attribute's enum indices.

#include "attribedtesthelp.h"
#include "uitesthelp.h"

// Plugin entry points return null on success and an error text otherwise, hence the ASSERT_FALSE
// on them in SetUp.
extern "C" const char* InitDeltaCalcPlugin();
extern "C" const char* InituiDeltaCalcPlugin();

using namespace Attrib;

namespace
{
// SetUp runs before each test, so both entry points are called repeatedly in one process, while
// the editor and the description are new each time.
struct DeltaEdTest : public ::testing::Test
{
    void SetUp() override
    {
	ASSERT_FALSE( InitDeltaCalcPlugin() );
	ASSERT_FALSE( InituiDeltaCalcPlugin() );
	ed_ = EdTest::makeEditor( "DeltaCalc" );
	ASSERT_TRUE( ed_ );
	desc_ = EdTest::newDesc( "DeltaCalc" );
	ASSERT_TRUE( desc_ );
	out_ = EdTest::field<uiGenInput>( *ed_, "Output Gradient" );
	oper_ = EdTest::field<uiGenInput>( *ed_, "Operator" );
	ASSERT_TRUE( out_ && oper_ );
    }
    // The cast is not checked, so the key has to name an enum parameter of the attribute.
    const EnumParam& enumPar( const char* key ) const
    { return *dynamic_cast<const EnumParam*>( desc_->getValParam(key) ); }

    // Declared first, so it is constructed before the editor and the description and destroyed
    // after them.
    TestDriver			drv_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
    uiGenInput*			out_ = nullptr;
    uiGenInput*			oper_ = nullptr;
};
}


TEST_F( DeltaEdTest, NewDescriptionShowsDefaultsAndReadBackMarksThemSet )
{
    ASSERT_FALSE( enumPar("output").isSet() );
    ASSERT_FALSE( enumPar("operator").isSet() );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_STREQ( out_->text(), "Z" );
    EXPECT_STREQ( oper_->text(), "Kroon 3x3x3" );
    bool changed = false;
    // Reading back turns unset parameters into set ones with the same value; the tracker must not
    // count that as a change.
    ed_->setChangeTracker( ChangeTracker(&changed) );
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_FALSE( changed );
    EXPECT_TRUE( enumPar("output").isSet() );
    EXPECT_TRUE( enumPar("operator").isSet() );
    // Stored explicitly, as the attribute's own labels.
    EXPECT_STREQ( enumPar("output").getStringValue(), "Z" );
    EXPECT_STREQ( enumPar("operator").getStringValue(), "Kroon_3" );
    // The definition string holds the index, 0 for Kroon_3, not the label or the text shown in the
    // field.
    EXPECT_TRUE( desc_->getDefStr().contains("operator=0") )
	<< desc_->getDefStr().buf();
}


TEST_F( DeltaEdTest, ChoicesAreStoredAsEnumIndices )
{
    // List position and the attribute's label of that index.
    const char* oplabels[] = { "Kroon_3", "Farid_5", "Farid_7" };
    const char* outlabels[] = { "Inline", "Crossline", "Z" };
    for ( int idx=0; idx<3; idx++ )
    {
	out_->setValue( idx );
	// Runs against the output index, so that mixing up the two fields would show: the first round
	// pairs Inline with Farid_7.
	oper_->setValue( 2-idx );
	ASSERT_TRUE( ed_->getParameters(*desc_) );
	EXPECT_STREQ( enumPar("output").getStringValue(), outlabels[idx] );
	EXPECT_STREQ( enumPar("operator").getStringValue(), oplabels[2-idx] );
	// Read into another editor: the same choices.
	auto ed2 = EdTest::makeEditor( "DeltaCalc" );
	// This editor has had no input of its own, so what it shows can only come from the
	// description.
	ASSERT_TRUE( ed2->setParameters(*desc_) );
	EXPECT_EQ( EdTest::field<uiGenInput>(*ed2,"Output Gradient")
			->getIntValue(), idx );
	EXPECT_EQ( EdTest::field<uiGenInput>(*ed2,"Operator")->getIntValue(),
		   2-idx );
    }
    TypeSet<EvalParam> eps;
    ed_->getEvalParams( eps );
    EXPECT_TRUE( eps.isEmpty() );
    EXPECT_EQ( ed_->helpKey(), HelpKey("dax","grad") );
}
