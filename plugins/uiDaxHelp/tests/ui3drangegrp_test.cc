// The 3D range group: snapping onto the survey grid (a hand-computed table,
// with empty fields, zero steps and the integer limits), the group's use of
// it and its parameter list.
#include "orvlibtesthelp.h"
#include "ui3drangegrp.h"
#include "uigeninput.h"
#include "uilineedit.h"

using OrvLib::ui3DRangeGrp;

namespace
{
// What an empty field reads back as, and how the table below writes one.
const int udf = mUdf(int);

// Survey 1: inlines and crosslines from 1, step 1.
// Survey 2: inlines from 100 step 2, crosslines from 51 step 5.
SurveyInfo testSurvey( int nr )
{
    SurveyInfo si;
    // The steps of survey 2 differ per direction, so swapping inlines and crosslines would show in
    // the results.
    if ( nr == 1 )
	si.setRanges( StepInterval<int>(1,500,1), StepInterval<int>(1,600,1),
		      StepInterval<float>(0.f,2.f,0.004f) );
    else
	si.setRanges( StepInterval<int>(100,300,2), StepInterval<int>(51,251,5),
		      StepInterval<float>(0.f,2.f,0.004f) );
    return si;
}

// One row of the snapping table: the ranges as typed, and what they must become on the numbered
// survey.
struct SnapCase
{
    const char*		what;
    int			survey;
    StepInterval<int>	inl, crl;
    StepInterval<int>	expinl, expcrl;
};

// GoogleTest finds this operator by the argument's type and prints the row's description when a
// case fails, instead of its raw bytes.
std::ostream& operator<<( std::ostream& os, const SnapCase& c )
{ return os << c.what; }

using SI3 = StepInterval<int>;
}


// Needs no widgets or current survey, because snapToSurvey is static and is handed the survey.
class RangeSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P( RangeSnap, OntoSurveyGrid )
{
    const SnapCase& c = GetParam();
    // Snapping changes its arguments in place, so it gets copies and the row stays as it was.
    StepInterval<int> inl = c.inl, crl = c.crl;
    ui3DRangeGrp::snapToSurvey( testSurvey(c.survey), inl, crl );
    EXPECT_EQ( inl, c.expinl ) << inl.start << " " << inl.stop << " " << inl.step;
    EXPECT_EQ( crl, c.expcrl ) << crl.start << " " << crl.stop << " " << crl.step;
}

// The step goes down to a multiple of the survey step, but at least one; the start goes down onto
// the survey grid; the stop goes up onto start plus k steps. Crosslines 60-80 step 12 on survey 2
// give step 10, start 56 (51+5) and stop 86, since 76 falls short of 80. At the limits the
// rounding turns back by one step: 2109876541 would go up to 2109876544 but becomes 2109876540,
// and -2109876542 would go down to -2109876544 but becomes -2109876539. The directions are
// independent: one left as typed does not stop the other.
INSTANTIATE_TEST_SUITE_P( Table, RangeSnap, ::testing::Values(
    SnapCase{ "stop up onto start plus k steps", 1,
	      SI3(101,150,4), SI3(101,150,4), SI3(101,153,4), SI3(101,153,4) },
    SnapCase{ "stop already on the grid", 1,
	      SI3(101,153,4), SI3(7,7,3), SI3(101,153,4), SI3(7,7,3) },
    SnapCase{ "exact over a range of a million numbers", 1,
	      SI3(10,1000001,2), SI3(1,600,1), SI3(10,1000002,2), SI3(1,600,1) },
    SnapCase{ "survey step 2: start down, stop up, step down", 2,
	      SI3(101,150,3), SI3(51,251,5), SI3(100,150,2), SI3(51,251,5) },
    SnapCase{ "survey step 2: stop onto its own step 4", 2,
	      SI3(103,119,4), SI3(51,251,5), SI3(102,122,4), SI3(51,251,5) },
    SnapCase{ "step below the survey step becomes one survey step", 2,
	      SI3(101,150,1), SI3(60,80,7), SI3(100,150,2), SI3(56,81,5) },
    SnapCase{ "crossline step 12 on survey step 5", 2,
	      SI3(100,300,2), SI3(60,80,12), SI3(100,300,2), SI3(56,86,10) },
    SnapCase{ "empty start leaves the direction as typed", 2,
	      SI3(udf,150,4), SI3(60,80,12), SI3(udf,150,4), SI3(56,86,10) },
    SnapCase{ "empty stop and empty step", 2,
	      SI3(101,150,3), SI3(60,udf,udf), SI3(100,150,2), SI3(60,udf,udf) },
    SnapCase{ "zero step leaves the direction as typed", 1,
	      SI3(101,150,0), SI3(101,150,4), SI3(101,150,0), SI3(101,153,4) },
    SnapCase{ "negative step leaves the direction as typed", 1,
	      SI3(150,101,-4), SI3(101,150,4), SI3(150,101,-4), SI3(101,153,4) },
    SnapCase{ "everything empty", 2,
	      SI3(udf,udf,udf), SI3(udf,udf,udf), SI3(udf,udf,udf), SI3(udf,udf,udf) },
    SnapCase{ "stop kept below the integer undefined", 2,
	      SI3(100,2109876541,4), SI3(51,251,5),
	      SI3(100,2109876540,4), SI3(51,251,5) },
    SnapCase{ "start kept at or above the lowest limit", 2,
	      SI3(100,300,2), SI3(-2109876542,-2109876500,5),
	      SI3(100,300,2), SI3(-2109876539,-2109876499,5) } ) );


// Tests the widget itself, on survey 2, where many typed values lie off the grid.
class RangeGroup : public ::testing::Test
{
protected:
    void SetUp() override
    {
	// The group is not handed a survey as snapToSurvey is; it works on the current one, so this
	// line decides the snapped numbers and the default ranges expected below.
	Survey::setCurrentInfo( testSurvey(2) );
    }

    // Acts as a user's edit, since setText on these fields also fires the value change. A failed
    // ASSERT leaves only this helper, not the test that called it, and needs the void return type.
    void type( uiGroup& top, const char* fld, const char* txt )
    {
	uiLineEdit* le = findByName<uiLineEdit>( top, fld );
	ASSERT_TRUE( le ) << fld;
	le->setText( txt );
    }
    TestDriver drv_;
};


TEST_F( RangeGroup, FieldsStartEmptyWithTheirNames )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new ui3DRangeGrp( &top, uiString("Grid Area"), true );
    for ( const char* nm : { "Inl Start", "Inl Stop", "Inl step",
			     "Crl Start", "Crl Stop", "Crl step" } )
    {
	uiLineEdit* le = findByName<uiLineEdit>( top, nm );
	ASSERT_TRUE( le ) << nm;
	EXPECT_STREQ( le->text(), "" ) << nm;
    }
    // Empty fields must come back as undefined rather than 0, which would pass for a real line
    // number.
    const TrcKeySampling tks = grp->getTrcKeySampling();
    EXPECT_EQ( tks.start_, BinID(udf,udf) );
    EXPECT_EQ( tks.stop_, BinID(udf,udf) );
    EXPECT_EQ( tks.step_, BinID(udf,udf) );
    EXPECT_STREQ( BufferString(grp->getCaption().getFullString()).buf(),
		  "Grid Area" );
    // The inline row is what other groups are aligned to.
    EXPECT_EQ( grp->hAlignObj(), grp->inlFld() );
}


TEST_F( RangeGroup, SnappingOffKeepsTypedValues )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new ui3DRangeGrp( &top, uiString("Grid Area"), false );
    type( top, "Inl Start", "101" );
    type( top, "Inl Stop", "150" );
    type( top, "Inl step", "3" );
    TrcKeySampling in;
    in.start_ = BinID( 103, 60 ); in.stop_ = BinID( 119, 80 );
    in.step_ = BinID( 4, 12 );
    // Overwrites the three typed values, so 101, 150 and 3 must not come back. Only the stop typed
    // after it changes the result, from 119 to 117. Odd inlines such as 103 and 117 are off the
    // grid of survey 2 and show that nothing was snapped.
    grp->setTrcKeySampling( in );
    type( top, "Inl Stop", "117" );
    const TrcKeySampling out = grp->getTrcKeySampling();
    EXPECT_EQ( out.start_, BinID(103,60) );
    EXPECT_EQ( out.stop_, BinID(117,80) );
    EXPECT_EQ( out.step_, BinID(4,12) );
}


TEST_F( RangeGroup, SnapsTypedAndSetValuesAndOnSwitchingOn )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new ui3DRangeGrp( &top, uiString("Area Selection"), true );
    // Typing snaps each time a field changes; the other direction, still
    // empty, stays empty.
    type( top, "Inl Start", "103" );
    type( top, "Inl step", "4" );
    type( top, "Inl Stop", "119" );
    TrcKeySampling out = grp->getTrcKeySampling();
    // 103 goes down to 102 on the grid 100, 102, and so on; with step 4 the first stop at or above
    // 119 is 102 + 5*4 = 122.
    EXPECT_EQ( out.lineRange(), StepInterval<int>(102,122,4) );
    EXPECT_EQ( out.trcRange(), StepInterval<int>(udf,udf,udf) );

    TrcKeySampling in;
    in.start_ = BinID( 101, 60 ); in.stop_ = BinID( 150, 80 );
    in.step_ = BinID( 3, 12 );
    grp->setTrcKeySampling( in );
    out = grp->getTrcKeySampling();
    // Step 3 drops to 2 and start 101 to 100, and 150 is then already on the grid. For the
    // crosslines 12 drops to 10, 60 to 56, and 80 rises to 86.
    EXPECT_EQ( out.lineRange(), StepInterval<int>(100,150,2) );
    EXPECT_EQ( out.trcRange(), StepInterval<int>(56,86,10) );

    // With snapping off the off-grid values must survive, so that switching it on has something to
    // snap without any field being edited.
    grp->setSnap( false );
    grp->setTrcKeySampling( in );
    EXPECT_EQ( grp->getTrcKeySampling(), in );
    grp->setSnap( true );
    out = grp->getTrcKeySampling();
    EXPECT_EQ( out.lineRange(), StepInterval<int>(100,150,2) );
    EXPECT_EQ( out.trcRange(), StepInterval<int>(56,86,10) );
}


TEST_F( RangeGroup, SnapWritesOnceWithoutReentry )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new ui3DRangeGrp( &top, uiString("Area"), false );
    TrcKeySampling in;
    // These values are already on the grid, so switching snapping on changes nothing and the typed
    // 101 is the only value to be snapped.
    in.start_ = BinID( 100, 51 ); in.stop_ = BinID( 150, 251 );
    in.step_ = BinID( 2, 5 );
    grp->setTrcKeySampling( in );
    grp->setSnap( true );
    struct Counter : public CallBacker
    { void hit( CallBacker* ) { nr++; } int nr = 0; } cnt;
    // Connected after the setup, so only the edit below is counted. If writing back 100 notified
    // as well, the count would pass 1 and the snapping could call itself again.
    grp->inlFld()->valueChanged.notify( mCB(&cnt,Counter,hit) );
    type( top, "Inl Start", "101" );
    // The user's edit notifies; the snapped write-back does not.
    EXPECT_EQ( cnt.nr, 1 );
    EXPECT_STREQ( findByName<uiLineEdit>(top,"Inl Start")->text(), "100" );
}


TEST_F( RangeGroup, DisplayAndSensitivityBySubField )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new ui3DRangeGrp( &top, uiString("Area"), false );
    // The first argument is for start and stop, the second for the steps; setSensitive takes them
    // in the same order.
    grp->displayFields( true, false );
    for ( const char* nm : { "Inl Start", "Inl Stop", "Crl Start", "Crl Stop" } )
	EXPECT_TRUE( findByName<uiLineEdit>(top,nm)->isDisplayed() ) << nm;
    for ( const char* nm : { "Inl step", "Crl step" } )
	EXPECT_FALSE( findByName<uiLineEdit>(top,nm)->isDisplayed() ) << nm;
    grp->setSensitive( false, true );
    EXPECT_FALSE( findByName<uiLineEdit>(top,"Crl Stop")->sensitive() );
    // The step fields are hidden at this point and still sensitive: the two states are
    // independent.
    EXPECT_TRUE( findByName<uiLineEdit>(top,"Crl step")->sensitive() );
    grp->setSensitive( true );
    // With one argument the call covers the steps too, so all fields are hidden while they remain
    // sensitive.
    grp->displayFields( false );
    for ( const char* nm : { "Inl Start", "Inl step", "Crl Stop" } )
    {
	EXPECT_FALSE( findByName<uiLineEdit>(top,nm)->isDisplayed() ) << nm;
	EXPECT_TRUE( findByName<uiLineEdit>(top,nm)->sensitive() ) << nm;
    }
}


// The labels name what shows: a step alone is no range.
TEST_F( RangeGroup, LabelsNameWhatShows )
{
    // Pairs what is displayed with the label expected for each direction.
    struct Case { bool startstop_, steps_; const char* inl_; const char* crl_; };
    const Case cases[] = {
	{ true, true, "Inline range", "Cross-line range" },
	{ false, true, "Inline step", "Cross-line step" },
	{ true, false, "Inline range", "Cross-line range" } };
    for ( const Case& cs : cases )
    {
	SCOPED_TRACE( cs.inl_ );
	// A new group per case, so that no label is left over from the case before.
	uiGroup top( nullptr, "top" );
	auto* grp = new ui3DRangeGrp( &top, uiString("Area"), false );
	grp->displayFields( cs.startstop_, cs.steps_ );
	EXPECT_STREQ( grp->inlFld()->titleText().getFullString(), cs.inl_ );
	EXPECT_STREQ( grp->crlFld()->titleText().getFullString(), cs.crl_ );
    }
}


TEST_F( RangeGroup, ParameterListRoundTripAndSurveyDefault )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new ui3DRangeGrp( &top, uiString("Grid Area"), false );
    TrcKeySampling in;
    in.start_ = BinID( 120, 61 ); in.stop_ = BinID( 180, 201 );
    in.step_ = BinID( 4, 10 );
    grp->setTrcKeySampling( in );
    IOPar iop;
    EXPECT_TRUE( grp->fillPar(iop) );
    EXPECT_STREQ( iop.find("Type"), "Range" );
    int a, b, c;
    // The three integers are start, stop and step, in that order, as the comparison below relies
    // on.
    ASSERT_TRUE( iop.get("InlRange",a,b,c) );
    EXPECT_EQ( StepInterval<int>(a,b,c), StepInterval<int>(120,180,4) );
    ASSERT_TRUE( iop.get("CrlRange",a,b,c) );
    EXPECT_EQ( StepInterval<int>(a,b,c), StepInterval<int>(61,201,10) );

    // A second group starts out empty, so the values it returns can only have come from the
    // parameter list.
    auto* other = new ui3DRangeGrp( &top, uiString("Other"), false );
    EXPECT_TRUE( other->usePar(iop) );
    EXPECT_EQ( other->getTrcKeySampling(), in );

    // Empty fields still give the "Type" key.
    auto* empty = new ui3DRangeGrp( &top, uiString("Empty"), false );
    IOPar eiop;
    EXPECT_TRUE( empty->fillPar(eiop) );
    EXPECT_STREQ( eiop.find("Type"), "Range" );

    // Without sampling keys: the survey's full sampling.
    IOPar none;
    // "other" still holds the sampling read above, so the full survey ranges show that usePar
    // replaces old values instead of leaving them when the keys are absent.
    none.set( "Type", "Range" );
    EXPECT_TRUE( other->usePar(none) );
    const TrcKeySampling out = other->getTrcKeySampling();
    EXPECT_EQ( out.lineRange(), StepInterval<int>(100,300,2) );
    EXPECT_EQ( out.trcRange(), StepInterval<int>(51,251,5) );
}
