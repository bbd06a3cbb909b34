/*
 * Pins down value conventions: what counts as undefined, how halves round, how text is edited,
 * sorted and filled in, and how intervals snap. Most tests use only local objects and literal
 * results. The last one counts instances in a static and relies on state kept between its calls,
 * so the order of those calls matters.
 */
#include "bufstringset.h"
#include "ranges.h"
#include "uistring.h"
#include "undefval.h"
#include <gtest/gtest.h>

TEST( Undef, HostValues )
{
    EXPECT_EQ( mUdf(float), 1e30f );
    EXPECT_EQ( mUdf(double), 1e30 );
    EXPECT_EQ( mUdf(int), 2109876543 );
    EXPECT_TRUE( mIsUdf(2109876543) );
    // For int, undefined is a threshold and not one single value: the largest int is past it, the
    // negative mark counts too, and 2109876542 is still an ordinary number.
    EXPECT_TRUE( mIsUdf(2147483647) );
    EXPECT_TRUE( mIsUdf(-2109876543) );
    EXPECT_FALSE( mIsUdf(2109876542) );
    EXPECT_TRUE( mIsUdf(1e30f) );
    EXPECT_TRUE( mIsUdf(-1e30) );
    EXPECT_FALSE( mIsUdf(1e29f) );
    // NaN is not undefined, so code that has to reject both needs a test for each.
    EXPECT_FALSE( mIsUdf(std::nanf("")) );
    // An od_int64 could hold this number easily, yet it counts as undefined because it lies above
    // the mark for int.
    EXPECT_TRUE( mIsUdf(od_int64(3000000000LL)) );
}

struct RoundCase { double x; int expect; };
class NearestInt : public ::testing::TestWithParam<RoundCase> {};
TEST_P( NearestInt, HalvesAwayFromZero )
{ EXPECT_EQ( mNINT32(GetParam().x), GetParam().expect ); }
// Rounding to even would give 2 for 2.5, and adding 0.5 before cutting off would give 0 for -0.5.
// Both differ from what is expected here.
INSTANTIATE_TEST_SUITE_P( Values, NearestInt, ::testing::Values(
    RoundCase{0.5,1}, RoundCase{-0.5,-1}, RoundCase{1.5,2}, RoundCase{2.5,3},
    RoundCase{-2.5,-3}, RoundCase{0.49999,0}, RoundCase{-1.2,-1} ) );

TEST( BufferString, ReplaceTrimAndNumbers )
{
    BufferString s( "a--b--c" );
    s.replace( "--", "+" );
    EXPECT_EQ( s, "a+b+c" );
    // An empty search text matches at every position, so it has to leave the string alone rather
    // than loop without end.
    s.replace( "", "x" );
    EXPECT_EQ( s, "a+b+c" );
    BufferString t( "  padded \t\n" ); t.trimBlanks();
    EXPECT_EQ( t, "padded" );
    BufferString n( "v=" ); n.add( 0.1 ).add( ' ' ).add( 3 ).add( ' ' ).add( 1e30f );
    EXPECT_EQ( n, "v=0.1 3 1e+30" );
    EXPECT_TRUE( BufferString("-12").isNumber(true) );
    EXPECT_FALSE( BufferString("1.5").isNumber(true) );
    EXPECT_TRUE( BufferString("1.5e3").isNumber(false) );
    EXPECT_FALSE( BufferString("1,5").isNumber(false) );
    // An unset string gives null from str() but an empty text from buf(), so buf() is the one to
    // pass on as a C string.
    EXPECT_EQ( BufferString().str(), nullptr );
    EXPECT_STREQ( BufferString().buf(), "" );
}

TEST( BufferStringSet, SortIndexesCaseSensitive )
{
    BufferStringSet s; s.add( "b" ).add( "B" ).add( "a" );
    // The result lists positions and the set keeps its order. In byte order B is 66, a is 97 and b
    // is 98, so the indexes are 1, 2, 0.
    const auto idx = s.getSortIndexes();
    ASSERT_EQ( idx.size(), 3u );
    EXPECT_EQ( s.get(idx[0]), "B" );
    EXPECT_EQ( s.get(idx[1]), "a" );
    EXPECT_EQ( s.get(idx[2]), "b" );
    EXPECT_EQ( s.indexOf("a"), 2 );
    EXPECT_EQ( s.indexOf("A"), -1 );
}

TEST( uiString, ArgFillsLowestPlaceholder )
{
    uiString s( "%2 of %1, again %1" );
    // Each arg() fills the lowest number still open, wherever it occurs: "ten" goes into both %1
    // places and 3 into %2, although %2 comes first in the text.
    s.arg( "ten" ).arg( 3 );
    EXPECT_STREQ( s.getFullString(), "3 of ten, again ten" );
    uiRetVal rv;
    EXPECT_TRUE( rv.isOK() );
    rv.add( uiString("first") ).add( uiString("second") );
    EXPECT_FALSE( rv.isOK() );
    EXPECT_STREQ( rv.message().getFullString(), "first\nsecond" );
    EXPECT_STREQ( uiStrings::phrThreeDots(uiString("Grid")).getFullString(), "Grid..." );
}

TEST( StepInterval, SnapAndSteps )
{
    // The positions are 100, 104, 108 and so on. 103 goes down to 100 with -1 and up to 104 with
    // 1; 106 lies halfway between 104 and 108 and goes up with 0. The 25 steps make 26 positions.
    const StepInterval<int> si( 100, 200, 4 );
    EXPECT_EQ( si.snap(103,-1), 100 );
    EXPECT_EQ( si.snap(103,1), 104 );
    EXPECT_EQ( si.snap(106,0), 108 );
    EXPECT_EQ( si.nrSteps(), 25 );
    const StepInterval<float> zs( 0.f, 2.f, 0.004f );
    // 2 divided by 0.004f falls just short of 500, so cutting off the fraction would give 499.
    EXPECT_EQ( zs.nrSteps(), 500 );
    Interval<float> iv;
    EXPECT_TRUE( iv.isUdf() );
    // The first value included in an undefined interval becomes both start and stop; the second
    // then widens it to -1 up to 3.
    iv.include( 3.f ); iv.include( -1.f );
    EXPECT_EQ( iv.start, -1.f ); EXPECT_EQ( iv.stop, 3.f );
}

#include "odplugin.h"
namespace
{
struct DummyMgr
{
    DummyMgr()		{ nrmade++; }
    static int		nrmade;
};
int DummyMgr::nrmade = 0;

// The shape of a workflow plug-in's Init.
const char* initDummy( bool makefails )
{
    DummyMgr* mgr = nullptr;
    // mgr is also filled in when the manager was made by an earlier call, so a null mgr means
    // failure and not a second Init.
    const bool made = OD::makePluginManagerOnce<DummyMgr>(
	[makefails]() { return makefails ? nullptr : new DummyMgr; }, mgr );
    if ( !mgr ) return "Cannot instantiate Dummy plugin";
    if ( !made ) return nullptr;
    return nullptr;
}
}

TEST( PluginManagerPattern, SecondInitMakesNothing )
{
    // The failing call has to come first. It must not be remembered as done, or the next call
    // would make no manager.
    EXPECT_STREQ( initDummy(true), "Cannot instantiate Dummy plugin" );
    EXPECT_EQ( DummyMgr::nrmade, 0 );
    EXPECT_EQ( initDummy(false), nullptr );
    EXPECT_EQ( initDummy(false), nullptr );
    EXPECT_EQ( DummyMgr::nrmade, 1 );
}
