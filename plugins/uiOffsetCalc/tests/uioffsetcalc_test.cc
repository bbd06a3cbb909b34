// The AVO attributes editor: which fields each output shows, and that only
// the chosen output's parameters are written.

#include "attribedtesthelp.h"
#include "uitesthelp.h"

extern "C" const char* InitOffsetCalcPlugin();
extern "C" const char* InituiOffsetCalcPlugin();

using namespace Attrib;

namespace
{
// Each test gets a fresh editor and a fresh description, so values left by one test cannot reach
// another.
struct OffsetEdTest : public ::testing::Test
{
    void SetUp() override
    {
	// Null means success; the attribute and its editor must both be registered before they are
	// asked for by name.
	ASSERT_FALSE( InitOffsetCalcPlugin() );
	ASSERT_FALSE( InituiOffsetCalcPlugin() );
	ed_ = EdTest::makeEditor( "OffsetCalc" );
	ASSERT_TRUE( ed_ );
	desc_ = EdTest::newDesc( "OffsetCalc" );
	ASSERT_TRUE( desc_ );
    }
    // Reads from the description, not from the editor's field; the key must name an existing
    // parameter.
    float value( const char* key ) const
    { return desc_->getValParam( key )->getFValue(); }

    TestDriver			drv_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
};

const char* sIntDev = "Intercept Standard Deviation";
const char* sGradDev = "Gradient Standard Deviation";
const char* sCorr = "Correlation Coefficient";
const char* sHalfW = "Class 2 Intercept Halfwidth";
}


TEST_F( OffsetEdTest, FieldsShownPerOutput )
{
    struct Shown { int out_; bool devs_, corr_, halfw_; };
    // The output numbers follow the list order: 0 to 2 need only the slope, 3 adds both
    // deviations, 4 also the correlation, and 5 shows the halfwidth beside the slope.
    const Shown cases[] = {
	{ 0, false, false, false }, { 1, false, false, false },
	{ 2, false, false, false }, { 3, true, false, false },
	{ 4, true, true, false }, { 5, false, false, true },
    };
    // At start: Fluid Factor, nothing but the slope.
    EXPECT_FALSE( EdTest::isShown(*ed_,sIntDev) );
    EXPECT_TRUE( EdTest::isShown(*ed_,"Crossplot Slope") );
    for ( const auto& c : cases )
    {
	EdTest::choose( *ed_, "Output", c.out_ );
	EXPECT_EQ( EdTest::isShown(*ed_,sIntDev), c.devs_ ) << c.out_;
	EXPECT_EQ( EdTest::isShown(*ed_,sGradDev), c.devs_ ) << c.out_;
	EXPECT_EQ( EdTest::isShown(*ed_,sCorr), c.corr_ ) << c.out_;
	EXPECT_EQ( EdTest::isShown(*ed_,sHalfW), c.halfw_ ) << c.out_;
	EXPECT_TRUE( EdTest::isShown(*ed_,"Crossplot Slope") );
    }
    // A stored "Crossplot Deviation" shows its three fields.
    desc_->getValParam( "output" )->setValue( 4 );
    // Here the output arrives through the description, not the list. The loop ended on output 5,
    // so the halfwidth has to give way to the deviations and the correlation.
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_TRUE( EdTest::isShown(*ed_,sIntDev) );
    EXPECT_TRUE( EdTest::isShown(*ed_,sCorr) );
    EXPECT_FALSE( EdTest::isShown(*ed_,sHalfW) );
    EdTest::choose( *ed_, "Output", 5 );
    EXPECT_FALSE( EdTest::isShown(*ed_,sIntDev) );
    EXPECT_FALSE( EdTest::isShown(*ed_,sCorr) );
    EXPECT_TRUE( EdTest::isShown(*ed_,sHalfW) );
}


TEST_F( OffsetEdTest, WritesOutputSlopeAndTheOutputsOwnParameters )
{
    // Left from an earlier "AVO Class" and "Crossplot Deviation".
    desc_->getValParam( "output" )->setValue( 5 );
    // These differ from what is typed below, so an unwanted write would show: 0.75 typed for
    // class2width under output 0 must leave 0.25.
    desc_->getValParam( "class2width" )->setValue( 0.25f );
    desc_->getValParam( "intercept_dev" )->setValue( 0.1f );
    desc_->getValParam( "correlation" )->setValue( -0.5f );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_EQ( EdTest::field<uiGenInput>(*ed_,sHalfW)->getFValue(), 0.25f );

    struct Step
    {
	int	out_;
	const char* fld_;	// typed into
	const char* txt_;
	const char* key_;	// written
	float	val_;
	unsigned nrchanges_;
    };
    // The steps build on one another, as the description keeps its values. The first counts 2, for
    // the output going from 5 to 0 and for the slope; the second keeps output 0 and skips the
    // hidden halfwidth, so it counts 0. Going to output 3 counts the output and the intercept
    // deviation, 0.1 to 0.2, while the gradient deviation is written with the value it already
    // has.
    const Step steps[] = {
	// Fluid Factor: output and slope, nothing else.
	{ 0, "Crossplot Slope", "-1.5", "slope", -1.5f, 2 },
	{ 0, sHalfW, "0.75", "class2width", 0.25f, 0 },
	{ 0, sCorr, "0.9", "correlation", -0.5f, 0 },
	// Crossplot Angle: the two deviations, not the correlation.
	{ 3, sIntDev, "0.2", "intercept_dev", 0.2f, 2 },
	{ 3, sCorr, "0.8", "correlation", -0.5f, 0 },
	// Crossplot Deviation: the correlation too.
	{ 4, sCorr, "0.8", "correlation", 0.8f, 2 },
	{ 5, sHalfW, "0.5", "class2width", 0.5f, 2 },
    };
    for ( const auto& st : steps )
    {
	EdTest::choose( *ed_, "Output", st.out_ );
	// The field may be hidden at this point, which lets a step offer a value that must be ignored.
	EdTest::type( *ed_, st.fld_, st.txt_ );
	// A new counter per step, so the counts do not add up.
	unsigned int nrchg = 0;
	ed_->setChangeTracker( ChangeTracker(&nrchg) );
	ASSERT_TRUE( ed_->getParameters(*desc_) );
	EXPECT_EQ( desc_->getValParam("output")->getIntValue(), st.out_ );
	EXPECT_EQ( value(st.key_), st.val_ ) << st.key_ << " output " << st.out_;
	EXPECT_EQ( nrchg, st.nrchanges_ ) << st.fld_ << " output " << st.out_;
    }
    // The untouched fields after a read-back change nothing.
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed_->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 0u );
}


TEST_F( OffsetEdTest, InputsAreTheInterceptAndGradient )
{
    EXPECT_TRUE( EdTest::field<uiAttrSel>(*ed_,"Intercept Volume") );
    EXPECT_TRUE( EdTest::field<uiAttrSel>(*ed_,"Gradient Volume") );
    TypeSet<EvalParam> eps;
    ed_->getEvalParams( eps );
    // This editor offers no parameters for evaluation.
    EXPECT_TRUE( eps.isEmpty() );
    EXPECT_EQ( ed_->helpKey(), HelpKey("dax","avo") );
}
