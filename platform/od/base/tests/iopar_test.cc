/*
 * Checks that IOPar keeps values exact in memory and through its text form, refuses damaged text
 * and finds keys correctly. allTypes() builds a list with difficult values and checkAllTypes()
 * reads the same keys back; the round trip tests put memory, a file or another locale between the
 * two. Table-driven cases cover damaged files and number triples, and the longer lists are
 * compared with a plain search or known answers. Files go to one temp directory shared by all
 * tests here, so each test needs file names of its own.
 */
#include "iopar.h"
#include "ptrman.h"
#include "file.h"
#include "filepath.h"
#include <gtest/gtest.h>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

namespace
{
BufferString tmpFile( const char* nm )
{
    // Made at the first call and kept for the whole run, so files of earlier tests are still
    // there.
    static const BufferString dir = File::makeTempDir( "iopartest" );
    return FilePath( dir.buf(), nm ).fullPath();
}

// Each key set here is read back in checkAllTypes(), so a change in one needs the same change in
// the other.
IOPar allTypes()
{
    IOPar iop( "test" );
    iop.set( "int", -2109876543 );
    // The magnitude is 2^53 + 1, which a double cannot hold; a detour through double would return
    // a value ending in 992.
    iop.set( "int64", od_int64(-9007199254740993LL) );
    iop.set( "float", 0.1f );
    // The smallest positive float is denormal, and is lost if a reader or writer flushes such
    // values to zero.
    iop.set( "float.denorm", std::numeric_limits<float>::denorm_min() );
    // The sum is 0.30000000000000004 as a double; written with fewer than 17 digits it would come
    // back as 0.3.
    iop.set( "double", 0.1 + 0.2 );
    iop.set( "double.big", 6.02214076e23 );
    iop.set( "double.tiny", -4.9406564584124654e-324 );
    // Must still be recognised by mIsUdf() after reading.
    iop.set( "double.udf", 1e30 );
    iop.setYN( "bool", true );
    // Newline, colon, tab and backslash all have a meaning in the file text, so they must be
    // escaped there and restored on reading.
    iop.set( "text", "line one\nline two: with colon\tand tab \\ backslash" );
    iop.set( "text.empty", "" );
    iop.set( "Key: with colon\nand newline", "value" );
    iop.set( "binid", BinID(1234,-5) );
    iop.set( "multiid", MultiID(100010,7) );
    iop.set( "three", 1.5f, -2.25f, 1e-7f );
    iop.set( "intv", StepInterval<double>(0.004,2.5,1./3) );
    // Parts are split on raw tabs, so the tab inside "a\tb" must be escaped or five strings would
    // come back instead of four. The empty string checks that empty parts are kept.
    BufferStringSet strs; strs.add( "a\tb" ).add( "c\\d" ).add( "" ).add( "x: y" );
    iop.set( "strings", strs );
    TypeSet<double> ds; ds.add( M_PI ).add( -M_E ).add( 1e-300 );
    iop.set( "doubles", ds );
    iop.set( "", "empty key" );
    return iop;
}

// Compares with exact equality on purpose: a value that is merely close means digits were lost.
// The function returns void because ASSERT needs that, and a failing ASSERT leaves only this
// function.
void checkAllTypes( const IOPar& iop )
{
    int i = 0; ASSERT_TRUE( iop.get("int",i) ); EXPECT_EQ( i, -2109876543 );
    od_int64 i64 = 0; ASSERT_TRUE( iop.get("int64",i64) );
    EXPECT_EQ( i64, -9007199254740993LL );
    float f = 0; ASSERT_TRUE( iop.get("float",f) ); EXPECT_EQ( f, 0.1f );
    ASSERT_TRUE( iop.get("float.denorm",f) );
    EXPECT_EQ( f, std::numeric_limits<float>::denorm_min() );
    double d = 0; ASSERT_TRUE( iop.get("double",d) ); EXPECT_EQ( d, 0.1+0.2 );
    ASSERT_TRUE( iop.get("double.big",d) ); EXPECT_EQ( d, 6.02214076e23 );
    ASSERT_TRUE( iop.get("double.tiny",d) ); EXPECT_EQ( d, -4.9406564584124654e-324 );
    ASSERT_TRUE( iop.get("double.udf",d) ); EXPECT_TRUE( mIsUdf(d) );
    bool yn = false; ASSERT_TRUE( iop.getYN("bool",yn) ); EXPECT_TRUE( yn );
    BufferString s; ASSERT_TRUE( iop.get("text",s) );
    EXPECT_EQ( s, "line one\nline two: with colon\tand tab \\ backslash" );
    ASSERT_TRUE( iop.get("text.empty",s) ); EXPECT_TRUE( s.isEmpty() );
    ASSERT_TRUE( iop.get("Key: with colon\nand newline",s) ); EXPECT_EQ( s, "value" );
    BinID bid; ASSERT_TRUE( iop.get("binid",bid) ); EXPECT_EQ( bid, BinID(1234,-5) );
    MultiID mid; ASSERT_TRUE( iop.get("multiid",mid) ); EXPECT_EQ( mid, MultiID(100010,7) );
    float a, b, c; ASSERT_TRUE( iop.get("three",a,b,c) );
    EXPECT_EQ( a, 1.5f ); EXPECT_EQ( b, -2.25f ); EXPECT_EQ( c, 1e-7f );
    StepInterval<double> si; ASSERT_TRUE( iop.get("intv",si) );
    EXPECT_EQ( si.start, 0.004 ); EXPECT_EQ( si.stop, 2.5 ); EXPECT_EQ( si.step, 1./3 );
    BufferStringSet strs; ASSERT_TRUE( iop.get("strings",strs) );
    ASSERT_EQ( strs.size(), 4 );
    EXPECT_EQ( strs.get(0), "a\tb" ); EXPECT_EQ( strs.get(1), "c\\d" );
    EXPECT_EQ( strs.get(2), "" ); EXPECT_EQ( strs.get(3), "x: y" );
    TypeSet<double> ds; ASSERT_TRUE( iop.get("doubles",ds) );
    ASSERT_EQ( ds.size(), 3 );
    EXPECT_EQ( ds[0], M_PI ); EXPECT_EQ( ds[1], -M_E ); EXPECT_EQ( ds[2], 1e-300 );
    ASSERT_TRUE( iop.get("",s) ); EXPECT_EQ( s, "empty key" );
}
}

TEST( IOPar, RoundTripsEveryValueTypeInMemory )
{
    checkAllTypes( allTypes() );
}

TEST( IOPar, RoundTripsEveryValueTypeThroughFile )
{
    const BufferString fnm = tmpFile( "all.par" );
    const IOPar out = allTypes();
    ASSERT_TRUE( out.write(fnm.buf(),"Test type") ) << out.errMsg();
    IOPar in;
    ASSERT_TRUE( in.read(fnm.buf(),"Test type",true) ) << in.errMsg();
    // Equal sizes rule out entries that were split, dropped or added on the way through the file.
    EXPECT_EQ( in.size(), out.size() );
    checkAllTypes( in );
    EXPECT_TRUE( in == out );
}

TEST( IOPar, RoundTripsUnderCommaDecimalLocale )
{
    const char* locs[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8" };
    // A null locale only asks for the current one. The answer is copied because a later
    // setlocale() may overwrite the returned text.
    const std::string old = std::setlocale( LC_ALL, nullptr );
    bool haveone = false;
    // The first locale that is installed stays active for the rest of the test; a failed
    // setlocale() changes nothing.
    for ( const char* l : locs )
	if ( std::setlocale(LC_ALL,l) ) { haveone = true; break; }
    if ( !haveone )
    {
	// GTEST_SKIP returns from the test, so the locale is put back first.
	std::setlocale( LC_ALL, old.c_str() );
	GTEST_SKIP() << "no comma-decimal locale installed";
    }
    const BufferString fnm = tmpFile( "locale.par" );
    ASSERT_TRUE( allTypes().write(fnm.buf(),nullptr) );
    BufferString content; ASSERT_TRUE( File::getContent(fnm.buf(),content) );
    // The file must hold a decimal point even now; formatting that follows the locale would give
    // "0,1".
    EXPECT_TRUE( content.contains("float: 0.1\n") ) << content;
    IOPar in;
    ASSERT_TRUE( in.read(fnm.buf(),nullptr) ) << in.errMsg();
    checkAllTypes( in );
    // The locale belongs to the whole process and would otherwise carry over to later tests.
    std::setlocale( LC_ALL, old.c_str() );
}

TEST( IOPar, SetReplacesInPlaceAndKeepsOrder )
{
    IOPar iop;
    // The third call finds "a" at index 0 and overwrites it there, so two entries remain and "b"
    // keeps its place.
    iop.set( "a", 1 ); iop.set( "b", 2 ); iop.set( "a", 3 );
    ASSERT_EQ( iop.size(), 2 );
    EXPECT_EQ( iop.getKey(0), "a" ); EXPECT_EQ( iop.getValue(0), "3" );
    int v = 0;
    EXPECT_FALSE( iop.get("c",v) );
    iop.set( "notnum", "12abc" );
    // The whole text must be a number, so "12abc" does not read as 12, and a failed get() leaves
    // the variable as it was.
    v = 42; EXPECT_FALSE( iop.get("notnum",v) ); EXPECT_EQ( v, 42 );
}

TEST( IOPar, CompositeKeysMergeAndSubselect )
{
    EXPECT_EQ( IOPar::compKey("2DLineID",3), "2DLineID.3" );
    IOPar in; in.set( "Version", "7.0.0" ); in.set( "Method", "Inverse distance" );
    IOPar all;
    // Each key gets the prefix: "Method" becomes "Input.Method".
    all.mergeComp( in, "Input" );
    all.set( "GridDef.Version", "7.0.0" );
    EXPECT_STREQ( all.find("Input.Method"), "Inverse distance" );
    PtrMan<IOPar> sub = all.subselect( "Input" );
    ASSERT_TRUE( sub );
    // Only the two "Input." entries count, now without their prefix; "GridDef.Version" stays out
    // although it also ends in "Version".
    EXPECT_EQ( sub->size(), 2 );
    EXPECT_STREQ( sub->find("Version"), "7.0.0" );
    PtrMan<IOPar> none = all.subselect( "Absent" );
    // A prefix without entries gives an empty list, not a null pointer.
    EXPECT_TRUE( none->isEmpty() );
    IOPar m; m.set( "Method", "old" ); m.merge( in );
    EXPECT_STREQ( m.find("Method"), "Inverse distance" );
}

TEST( IOPar, KeyWithNewlineCannotInjectEntries )
{
    IOPar iop;
    // Written without escaping, the key would make two lines, the second reading "Injected: x" as
    // an entry of its own.
    iop.set( "line A\nInjected", "x" );
    const BufferString fnm = tmpFile( "inject.par" );
    ASSERT_TRUE( iop.write(fnm.buf(),nullptr) );
    IOPar in; ASSERT_TRUE( in.read(fnm.buf(),nullptr) );
    EXPECT_EQ( in.size(), 1 );
    EXPECT_FALSE( in.hasKey("Injected") );
}

// content is a std::string because one case holds a zero byte; expect is a part of the error
// message.
struct DamagedCase { const char* name; std::string content; const char* expect; };

class IOParDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P( IOParDamaged, ReadFailsWithMessage )
{
    const DamagedCase& dc = GetParam();
    const BufferString fnm = tmpFile( dc.name );
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(fnm.buf(),dc.content.data(),
				   od_int64(dc.content.size()),err) );
    // Gives the list something to lose, so that a failed read which changes it is noticed.
    IOPar iop; iop.set( "keep", "me" );
    EXPECT_FALSE( iop.read(fnm.buf(),"surfmesh",true) );
    EXPECT_TRUE( BufferString(iop.errMsg()).contains(dc.expect) ) << iop.errMsg();
    EXPECT_TRUE( BufferString(iop.errMsg()).contains(dc.name) ) << iop.errMsg();
    EXPECT_STREQ( iop.find("keep"), "me" );	// nothing half-read
}

// Both "truncated" cases lack the "#end" line; one also stops in the middle of a line. The binary
// case passes its length, 16 + 6 + 1 + 5 = 28, since the string would otherwise end at the zero
// byte. Test names are cut at the dot because gtest does not accept one there: "noend.par" becomes
// "noend".
INSTANTIATE_TEST_SUITE_P( Cases, IOParDamaged, ::testing::Values(
    DamagedCase{ "truncmid.par", "#IOPar surfmesh\na: 1\nb: 2", "truncated" },
    DamagedCase{ "noend.par", "#IOPar surfmesh\na: 1\nb: 2\n", "truncated" },
    DamagedCase{ "empty.par", "", "header" },
    DamagedCase{ "wrongtype.par", "#IOPar other\na: 1\n#end\n", "file type" },
    DamagedCase{ "nosep.par", "#IOPar surfmesh\njust text\n#end\n", "separator" },
    DamagedCase{ "badesc.par", "#IOPar surfmesh\na: x\\q\n#end\n", "escape" },
    DamagedCase{ "binary.par", std::string("#IOPar surfmesh\na: \0\x01\x02\n#end\n",28), "binary" },
    DamagedCase{ "afterend.par", "#IOPar surfmesh\na: 1\n#end\nb: 2\n", "after the end" }
), []( const auto& info ) { std::string n = info.param.name; return n.substr(0,n.find('.')); } );

TEST( IOPar, MissingFileFails )
{
    IOPar iop;
    EXPECT_FALSE( iop.read(tmpFile("doesnotexist.par").buf(),nullptr) );
    EXPECT_TRUE( BufferString(iop.errMsg()).contains("doesnotexist") );
}

TEST( IOPar, FailedWriteKeepsOldFile )
{
    const BufferString fnm = tmpFile( "keep.par" );
    IOPar v1; v1.set( "version", 1 );
    ASSERT_TRUE( v1.write(fnm.buf(),nullptr) );

    // A file size limit makes the write fail halfway, also for root.
    IOPar v2; v2.set( "version", 2 );
    // Far larger than the 4096 bytes allowed below, so the write must hit the limit.
    v2.set( "bulk", std::string(100000,'x') );
    struct rlimit old;
    ASSERT_EQ( ::getrlimit(RLIMIT_FSIZE,&old), 0 );
    ::signal( SIGXFSZ, SIG_IGN );
    // Passing the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, write() fails with EFBIG instead. Only the soft limit is lowered, so it can be
    // raised again without privileges.
    struct rlimit lim = old; lim.rlim_cur = 4096;
    ASSERT_EQ( ::setrlimit(RLIMIT_FSIZE,&lim), 0 );
    // The result is kept and checked later, so that the old limit is back before gtest writes any
    // output.
    const bool written = v2.write( fnm.buf(), nullptr );
    ::setrlimit( RLIMIT_FSIZE, &old );
    EXPECT_FALSE( written );
    EXPECT_TRUE( BufferString(v2.errMsg()).contains("cannot write") ) << v2.errMsg();

    IOPar in; ASSERT_TRUE( in.read(fnm.buf(),nullptr) ) << in.errMsg();
    EXPECT_STREQ( in.find("version"), "1" );
    BufferStringSet leftovers;
    File::listDir( FilePath(fnm.buf()).pathOnly().buf(), leftovers );
    // The directory is shared with other tests, so only temps that belong to keep.par count.
    for ( const auto& nm : leftovers )
	EXPECT_FALSE( nm.endsWith(".tmp") && nm.contains("keep.par") ) << nm.buf();
}


// A long list (indexed lookups) answers like a search in order through every
// kind of change: set, add of a second entry with a key, removal, merge,
// reading from text, copying and emptying.
TEST( IOPar, LongListLooksUpLikeASearchInOrder )
{
    // The reference answer: a plain scan that returns the first index with this key, or -1.
    auto firstIndex = []( const IOPar& iop, const char* key )
    {
	for ( int i=0; i<iop.size(); i++ )
	    if ( iop.getKey(i) == key ) return i;
	return -1;
    };
    auto agrees = [&]( const IOPar& iop, int upto )
    {
	// The range goes past the stored keys at both ends, so absent keys are compared too: with 0 to
	// 99 stored and upto 120, 22 lookups must give -1 both ways.
	for ( int k=-1; k<=upto; k++ )
	{
	    const BufferString key = IOPar::compKey( "Pick", k );
	    if ( iop.indexOf(key) != firstIndex(iop,key) )
		return ::testing::AssertionFailure() << "key " << key.buf();
	}
	return ::testing::AssertionSuccess();
    };

    IOPar iop;
    for ( int i=0; i<100; i++ )
	iop.set( IOPar::compKey("Pick",i), i );
    EXPECT_EQ( iop.size(), 100 );
    EXPECT_TRUE( agrees(iop,120) );

    // Unlike set(), add() appends even when the key exists: the new entry lands at index 100 while
    // lookups still give 7.
    iop.add( IOPar::compKey("Pick",7), "second" );	// first one still wins
    EXPECT_EQ( iop.indexOf(IOPar::compKey("Pick",7)), 7 );
    iop.set( IOPar::compKey("Pick",7), "changed" );
    EXPECT_STREQ( iop.find(IOPar::compKey("Pick",7)), "changed" );
    // set() changed the first "Pick.7" and added nothing: 100 entries plus the one from add().
    EXPECT_EQ( iop.size(), 101 );

    iop.removeWithKey( IOPar::compKey("Pick",3) );
    // Removes one entry per call, so the entry appended above becomes the first with this key.
    iop.removeWithKey( IOPar::compKey("Pick",7) );	// the second comes forward
    EXPECT_STREQ( iop.find(IOPar::compKey("Pick",7)), "second" );
    EXPECT_EQ( iop.find(IOPar::compKey("Pick",3)), nullptr );
    EXPECT_TRUE( agrees(iop,120) );

    // Down below the indexed size and back up
    for ( int i=10; i<90; i++ )
	iop.removeWithKey( IOPar::compKey("Pick",i) );
    // 101 - 2 - 80 = 19: keys 0 to 9 without 3, and 90 to 99.
    EXPECT_EQ( iop.size(), 19 );
    EXPECT_TRUE( agrees(iop,120) );
    IOPar more;
    for ( int i=200; i<260; i++ )
	more.set( IOPar::compKey("Pick",i), i );
    iop.merge( more );
    EXPECT_TRUE( agrees(iop,300) );

    IOPar back;
    ASSERT_TRUE( back.fromFileText(iop.toFileText(nullptr),nullptr,false) );
    EXPECT_TRUE( back == iop );
    EXPECT_TRUE( agrees(back,300) );
    const IOPar copy( back );
    EXPECT_TRUE( agrees(copy,300) );

    back.setEmpty();
    // An index that outlived the entries would still return an old position here.
    EXPECT_EQ( back.indexOf(IOPar::compKey("Pick",250)), -1 );
    back.set( "Pick.250", "again" );
    EXPECT_EQ( back.indexOf("Pick.250"), 0 );
}


// Three numbers in one value: read like its parts one by one (the parts
// split on raw TABs, unescaped, each parsed as one number) whether or not
// the text holds escapes.
struct TripleCase { const char* val; bool ok; double x, y, z; };

class IOParTriple : public ::testing::TestWithParam<TripleCase> {};

TEST_P( IOParTriple, ReadsLikeItsParts )
{
    const TripleCase& tc = GetParam();
    IOPar iop;
    iop.set( "v", tc.val );
    // No case expects -7, so any output touched by a failed read shows, also when the first parts
    // were good, as in "1\t2\t3x".
    double x = -7., y = -7., z = -7.;
    const bool ok = iop.get( "v", x, y, z );
    EXPECT_EQ( ok, tc.ok ) << tc.val;

    TypeSet<double> parts;
    // The second route reads a list of any length, so the size check is needed to refuse "1\t2"
    // and "1\t2\t3\t4".
    const bool partsok = iop.get( "v", parts ) && parts.size() == 3;
    EXPECT_EQ( ok, partsok ) << tc.val;
    if ( !ok )
    {
	EXPECT_EQ( x, -7. ); EXPECT_EQ( y, -7. ); EXPECT_EQ( z, -7. );
	// After a failure parts need not hold three values, so indexing it below would be out of
	// bounds.
	return;
    }
    const double expx = parts[0], expy = parts[1], expz = parts[2];
    // Compares the bytes, since NaN is not equal to itself and == would not tell 0 from -0.
    EXPECT_EQ( std::memcmp(&x,&expx,8), 0 ) << tc.val;
    EXPECT_EQ( std::memcmp(&y,&expy,8), 0 ) << tc.val;
    EXPECT_EQ( std::memcmp(&z,&expz,8), 0 ) << tc.val;
    if ( std::isnan(tc.x) ) EXPECT_TRUE( std::isnan(x) );
    else EXPECT_EQ( x, tc.x );
    EXPECT_EQ( y, tc.y );
    EXPECT_EQ( z, tc.z );

    // The same through the file text
    IOPar back;
    ASSERT_TRUE( back.fromFileText(iop.toFileText("t").buf(),"t",true) );
    double bx = 0., by = 0., bz = 0.;
    ASSERT_TRUE( back.get("v",bx,by,bz) );
    EXPECT_EQ( std::memcmp(&bx,&x,8), 0 );
    EXPECT_EQ( by, y ); EXPECT_EQ( bz, z );
}

const double cInf = std::numeric_limits<double>::infinity();
const double cNaN = std::numeric_limits<double>::quiet_NaN();

// "1e400" is beyond the double range and is refused, not turned into infinity, while a written
// "inf" is accepted. An escaped tab does not split: "1\\t2\t3\t4" has three raw parts, but the
// first unescapes to "1", tab, "2", which is not one number. An escaped newline or tab after a
// number is only trailing white space, so "1\\n" still reads as 1.
INSTANTIATE_TEST_SUITE_P( Cases, IOParTriple, ::testing::Values(
    TripleCase{ "1000\t2000.5\t1.2", true, 1000., 2000.5, 1.2 },
    TripleCase{ "612345.125\t6723456.5\t-0.0001", true,
		612345.125, 6723456.5, -0.0001 },
    TripleCase{ " +1\t2 \t 3e2", true, 1., 2., 300. },
    TripleCase{ "1\t2\t3\r", true, 1., 2., 3. },
    TripleCase{ "0x10\t2\t3", false, 0, 0, 0 },
    TripleCase{ "1\t2", false, 0, 0, 0 },
    TripleCase{ "1\t2\t3\t4", false, 0, 0, 0 },
    TripleCase{ "1\t\t3", false, 0, 0, 0 },
    TripleCase{ "1\t2\t", false, 0, 0, 0 },
    TripleCase{ "\t1\t2\t3", false, 0, 0, 0 },
    TripleCase{ "1,5\t2\t3", false, 0, 0, 0 },
    TripleCase{ "1\t2\t3x", false, 0, 0, 0 },
    TripleCase{ "1e400\t2\t3", false, 0, 0, 0 },
    TripleCase{ "nan\tinf\t-inf", true, cNaN, cInf, -cInf },
    TripleCase{ "", false, 0, 0, 0 },
    // Escaped text: the parts are unescaped first.
    TripleCase{ "1\\n\t2\t3", true, 1., 2., 3. },
    TripleCase{ "1\\t\t2\t3", true, 1., 2., 3. },
    TripleCase{ "1\\t2\t3\t4", false, 0, 0, 0 },
    TripleCase{ "1\\\\\t2\t3", false, 0, 0, 0 },
    TripleCase{ "1\\q\t2\t3", false, 0, 0, 0 }
) );

TEST( IOPar, PairsAndIntTriplesReadLikeTheirParts )
{
    IOPar iop;
    iop.set( "p", "1.5\t-2" );
    iop.set( "i", "3\t-4\t5" );
    iop.set( "bad", "3\t4.5\t5" );
    double a = 0., b = 0.;
    EXPECT_TRUE( iop.get("p",a,b) );
    EXPECT_EQ( a, 1.5 ); EXPECT_EQ( b, -2. );
    int i = 0, j = 0, k = 0;
    EXPECT_TRUE( iop.get("i",i,j,k) );
    EXPECT_EQ( i, 3 ); EXPECT_EQ( j, -4 ); EXPECT_EQ( k, 5 );
    EXPECT_FALSE( iop.get("bad",i,j,k) );
    // Still the value from the good read above: 4.5 is no int, and nothing of "bad" is stored.
    EXPECT_EQ( j, -4 );
    // The number of parts must match exactly; three values do not fill a pair.
    EXPECT_FALSE( iop.get("i",a,b) );
    EXPECT_FALSE( iop.get("absent",a,b) );
}

TEST( IOPar, RepeatedKeysConflictOnlyWithAnotherValue )
{
    // A null key means that no conflict is expected. In "third differs" the first "a" is compared
    // with each later one, so x, x, y reports x against y. In "escaped colon in key" the key is
    // reported unescaped, as "k:1".
    const struct { const char* name; const char* text; const char* key;
		   const char* first; const char* other; } cases[] = {
	{ "none", "a: 1\nb: 2\n#end\n", nullptr, nullptr, nullptr },
	{ "same value twice", "a: 1\nb: 2\na: 1\n#end\n", nullptr, nullptr,
	  nullptr },
	{ "other value", "a: 1\nb: 2\nb: 3\n#end\n", "b", "2", "3" },
	{ "third differs", "a: x\na: x\nb: 1\na: y\n#end\n", "a", "x", "y" },
	{ "empty against text", "k.1: \nk.1: v\n#end\n", "k.1", "", "v" },
	{ "escaped colon in key", "k\\:1: a\nk\\:1: b\n#end\n", "k:1", "a",
	  "b" },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	IOPar iop;
	ASSERT_TRUE( iop.fromFileText(cs.text,nullptr,false) ) << iop.errMsg();
	// The preset text shows whether key is left alone when there is no conflict.
	BufferString key( "untouched" ), first, other;
	const bool conflict = iop.findConflict( key, first, other );
	EXPECT_EQ( conflict, cs.key != nullptr );
	// Leaves before the comparisons below, because first and other are null in these cases.
	if ( !cs.key )
	    { EXPECT_EQ( key, "untouched" ); continue; }
	EXPECT_EQ( key, cs.key );
	EXPECT_EQ( first, cs.first );
	EXPECT_EQ( other, cs.other );
    }

    // Long lists are indexed: the same answer
    IOPar big;
    for ( int i=0; i<200; i++ )
	big.set( IOPar::compKey("Pick",i), i );
    BufferString key, first, other;
    EXPECT_FALSE( big.findConflict(key,first,other) );
    // The stored number 150 has the text "150", so this repeats the key with an equal value and is
    // no conflict.
    big.add( IOPar::compKey("Pick",150), "150" );
    EXPECT_FALSE( big.findConflict(key,first,other) );
    // Differs from the "7" stored at index 7; the harmless repeat of "Pick.150" must not be
    // reported instead.
    big.add( IOPar::compKey("Pick",7), "8" );
    ASSERT_TRUE( big.findConflict(key,first,other) );
    EXPECT_EQ( key, "Pick.7" );
    EXPECT_EQ( first, "7" );
    EXPECT_EQ( other, "8" );
}
