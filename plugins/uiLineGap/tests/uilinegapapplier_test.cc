// The mistie applier's editor beyond what every editor does alike: its
// fields show the description (all three corrections on for a new one),
// each changed field counts once, a stored relative file name stays as it
// is, and only the first Init of the workbench registers it.
#include "attribedtesthelp.h"
#include "uilinegapapplier.h"
#include "uitesthelp.h"

#include "uibutton.h"
#include "uifileinput.h"
#include "uiodmain.h"

extern "C" const char* InitMistiePlugin();
extern "C" const char* InituiLineGapPlugin();

using namespace Attrib;

namespace
{

// Members are destroyed in reverse order of declaration, so the description goes first, then the
// editor, and the test driver last; keep drv_ on top so that it outlives both.
struct ApplierEdTest : public ::testing::Test
{
    void SetUp() override
    {
	// Init returns an error text or null, so a null pointer is what lets ASSERT_FALSE pass.
	ASSERT_FALSE( InitMistiePlugin() );
	uiLineGapApplier::initClass();
	auto* ed = uiAF().create( nullptr, "MistieApplier", true );
	ed_.reset( dynamic_cast<uiLineGapApplier*>(ed) );
	ASSERT_TRUE( ed_ );
	desc_ = EdTest::newDesc( "MistieApplier" );
	ASSERT_TRUE( desc_ );
    }
    // The frame's calls, as the set editor makes them.
    uiAttrDescEd& base()	{ return *ed_; }
    // Gives null when the key's parameter is not a BoolParam. The tests use the result unchecked,
    // so pass only keys of boolean parameters.
    BoolParam* boolPar( const char* key )
    { return dynamic_cast<BoolParam*>( desc_->getValParam(key) ); }

    TestDriver			drv_;
    std::unique_ptr<uiLineGapApplier> ed_;
    RefMan<Desc>		desc_;
};

} // namespace


TEST_F( ApplierEdTest, FieldsShowTheDescription )
{
    // All boxes are switched off first, so finding them on afterwards proves that setParameters
    // did it and not the state they were created in.
    for ( uiCheckBox* box : { ed_->shiftBox(), ed_->phaseBox(), ed_->ampBox() } )
	box->setChecked( false );
    ASSERT_TRUE( base().setParameters(*desc_) );
    for ( uiCheckBox* box : { ed_->shiftBox(), ed_->phaseBox(), ed_->ampBox() } )
	EXPECT_TRUE( box->isChecked() ) << box->text().getFullString();
    EXPECT_STREQ( ed_->correctionFileFld()->text(), "" );

    desc_->getValParam( "mistie_database" )->setValue( "/data/a.miscor" );
    // Only one of the three flags is turned off: the expected on, off, on below shows that each
    // box follows its own parameter.
    boolPar( "ApplyPhase" )->setValue( false );
    ASSERT_TRUE( base().setParameters(*desc_) );
    EXPECT_STREQ( ed_->correctionFileFld()->text(), "/data/a.miscor" );
    EXPECT_TRUE( ed_->shiftBox()->isChecked() );
    EXPECT_FALSE( ed_->phaseBox()->isChecked() );
    EXPECT_TRUE( ed_->ampBox()->isChecked() );
    EXPECT_STREQ( ed_->shiftBox()->text().getFullString(), "Z shift" );
}


TEST_F( ApplierEdTest, EachChangeCountsOnce )
{
    desc_->getValParam( "mistie_database" )->setValue( "rel/cor.miscor" );
    ASSERT_TRUE( base().setParameters(*desc_) );
    unsigned int nrchg = 0;
    // The tracker counts in this local variable, while ed_ lives on after the test body; nothing
    // may report a change to it after that.
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( base().getParameters(*desc_) );
    EXPECT_EQ( nrchg, 0u );
    // Shown as stored, a relative name is kept as it is.
    EXPECT_STREQ( desc_->getValParam("mistie_database")->getStringValue(),
		  "rel/cor.miscor" );
    // A count of 0 does not mean nothing was written: the three flags must be explicitly set in
    // the description even though their values stayed the same.
    for ( const char* key : { "ApplyShift", "ApplyPhase", "ApplyAmp" } )
	EXPECT_TRUE( boolPar(key)->isSet() ) << key;

    struct Change { const char* what_; std::function<void()> act_;
		    const char* key_; };
    // The actions run in this order on one editor and their effects add up. Phase is left alone,
    // so it is the one flag still true at the end.
    const Change changes[] = {
	{ "file", [this]{ ed_->correctionFileFld()->setFileName(
				"/other/x.miscor"); }, "mistie_database" },
	{ "shift off", [this]{ ed_->shiftBox()->click(); }, "ApplyShift" },
	{ "amplitude off", [this]{ ed_->ampBox()->click(); }, "ApplyAmp" },
    };
    for ( const Change& c : changes )
    {
	SCOPED_TRACE( c.what_ );
	c.act_();
	nrchg = 0;
	ASSERT_TRUE( base().getParameters(*desc_) );
	EXPECT_EQ( nrchg, 1u );
	// The first call stored the new value, so a second call finds field and description equal and
	// must count 0.
	nrchg = 0;
	ASSERT_TRUE( base().getParameters(*desc_) );
	EXPECT_EQ( nrchg, 0u );
    }
    EXPECT_STREQ( desc_->getValParam("mistie_database")->getStringValue(),
		  "/other/x.miscor" );
    EXPECT_FALSE( boolPar("ApplyShift")->getBoolValue() );
    EXPECT_TRUE( boolPar("ApplyPhase")->getBoolValue() );
    EXPECT_FALSE( boolPar("ApplyAmp")->getBoolValue() );
}


TEST( ApplierEdRegistration, OnlyTheFirstInitRegisters )
{
    TestDriver drv;
    ODMainWin();
    EXPECT_EQ( InituiLineGapPlugin(), nullptr );
    EXPECT_GE( uiAF().indexOf("MistieApplier"), 0 );
    EXPECT_EQ( uiLineGapApplier::factoryID(),
	       uiAF().getID(uiAF().indexOf("MistieApplier")) );
    // With the entry taken out, a second Init that registered again would put it back, and the
    // negative index expected below would not be found.
    uiAF().remove( "MistieApplier" );
    EXPECT_EQ( InituiLineGapPlugin(), nullptr );
    EXPECT_LT( uiAF().indexOf("MistieApplier"), 0 );
    // The factory is shared by the whole process, so the entry removed above is put back for
    // whatever runs next.
    uiLineGapApplier::initClass();
    deleteODMainWin();
}
