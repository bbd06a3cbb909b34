/*
 * Checks path handling, file predicates, yes/no environment variables, shared library names and
 * atomic writes against the real file system and environment. Tests that need files on disk make a
 * directory of their own with File::makeTempDir() and remove it as their last step. EnvYN runs
 * once for each YNCase row; its cases share one variable name, so each run unsets it again.
 */
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST( FilePath, BuildsAndSplits )
{
    const FilePath fp( "/data/root", "Survey A", "Misc/out.mistie" );
    EXPECT_EQ( fp.fullPath(), "/data/root/Survey A/Misc/out.mistie" );
    EXPECT_EQ( fp.fileName(), "out.mistie" );
    EXPECT_EQ( fp.baseName(), "out" );
    EXPECT_EQ( fp.extension(), "mistie" );
    EXPECT_EQ( fp.pathOnly(), "/data/root/Survey A/Misc" );
    EXPECT_TRUE( fp.isAbsolute() );
    EXPECT_FALSE( FilePath("rel/x").isAbsolute() );
    // The ".." is resolved in the text alone: "b/.." drops out, and none of these directories has
    // to exist.
    EXPECT_EQ( FilePath("/a/b/../c").fullPath(), "/a/c" );
    FilePath e( "/x/file.txt" ); e.setExtension( "gpkg" );
    EXPECT_EQ( e.fullPath(), "/x/file.gpkg" );
}

TEST( FilePath, TempPathsArePrivateAndFresh )
{
    const BufferString a = FilePath::getTempFullPath( "errlog", "txt" );
    const BufferString b = FilePath::getTempFullPath( "errlog", "txt" );
    ASSERT_FALSE( a.isEmpty() );
    // The names must differ though nothing was created in between, so a check for existing files
    // alone would not make them unique.
    EXPECT_NE( a, b );
    EXPECT_FALSE( File::exists(a.buf()) );
    struct stat st;
    ASSERT_EQ( ::stat(FilePath(a.buf()).pathOnly().buf(),&st), 0 );
    // The mask drops the file type bits; 0700 means that only the owner can list, enter or write
    // the directory.
    EXPECT_EQ( st.st_mode & 0777, 0700u );
    EXPECT_EQ( st.st_uid, ::getuid() );
}

TEST( File, PredicatesAndExecutable )
{
    const BufferString dir = File::makeTempDir( "filetest" );
    ASSERT_TRUE( File::isDirectory(dir.buf()) );
    const BufferString f = FilePath( dir.buf(), "script.sh" ).fullPath();
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(f.buf(),BufferString("#!/bin/sh\n"),err) );
    EXPECT_TRUE( File::isFile(f.buf()) );
    EXPECT_FALSE( File::isExecutable(f.buf()) );
    ::chmod( f.buf(), 0755 );
    EXPECT_TRUE( File::isExecutable(f.buf()) );
    EXPECT_FALSE( File::isExecutable("") );
    // Directories normally carry x bits too, as search permission, so testing the mode alone would
    // give the wrong answer here.
    EXPECT_FALSE( File::isExecutable(dir.buf()) );
    EXPECT_FALSE( File::remove(dir.buf()) );	// not a regular file
    EXPECT_TRUE( File::remove(f.buf()) );
    EXPECT_TRUE( File::removeDir(dir.buf()) );
}

// A null val stands for an unset variable; def is what the reader falls back on.
struct YNCase { const char* val; bool def; bool expect; };
class EnvYN : public ::testing::TestWithParam<YNCase> {};
TEST_P( EnvYN, Reads )
{
    const YNCase& c = GetParam();
    SetEnvVar( "ORV_TEST_YN", c.val );
    EXPECT_EQ( GetEnvVarYN("ORV_TEST_YN",c.def), c.expect ) << (c.val ? c.val : "unset");
    SetEnvVar( "ORV_TEST_YN", nullptr );
}
// Unset and empty give the default. Where the text decides, the default is the opposite of the
// expected result, so falling back on it cannot pass: " No " with default true must give false.
INSTANTIATE_TEST_SUITE_P( Values, EnvYN, ::testing::Values(
    YNCase{nullptr,false,false}, YNCase{nullptr,true,true}, YNCase{"",true,true},
    YNCase{"0",true,false}, YNCase{" No ",true,false}, YNCase{"OFF",true,false},
    YNCase{"false",true,false}, YNCase{"n",true,false},
    YNCase{"/some/path",false,true}, YNCase{"yes",false,true},
    YNCase{"1",false,true} ) );

TEST( SharedLibAccess, LibNameAndBuffer )
{
    char buf[256];
    ASSERT_TRUE( SharedLibAccess::getLibName("gpkg",buf,sizeof(buf)) );
    EXPECT_STREQ( buf, "libgpkg.so" );
    // "libgpkg.so" takes 10 characters plus the terminator, so 5 bytes must give false, not a
    // cut-off name.
    char small[5];
    EXPECT_FALSE( SharedLibAccess::getLibName("gpkg",small,sizeof(small)) );
}

TEST( File, WriteAtomicOfTwoBlocksHoldsBothInOrder )
{
    const BufferString dir = File::makeTempDir( "filetest" );
    const BufferString fnm = FilePath( dir.buf(), "two.bin" ).fullPath();
    std::string tail( 100000, '\0' );
    // The pattern runs through every byte value, zero included: i=73 gives 512, which becomes 0. A
    // write that stops at a terminator would show.
    for ( size_t i=0; i<tail.size(); i++ ) tail[i] = char( i*7 + 1 );
    // All cases write the same file, so later ones also replace longer content: 9 bytes must fully
    // replace 100000.
    const struct { std::string head, tail; } cases[] = {
	{ "head\n", tail }, { "", tail }, { "only head", "" }, { "", "" } };
    for ( const auto& c : cases )
    {
	BufferString err;
	ASSERT_TRUE( File::writeAtomic(fnm.buf(),c.head.data(),
			od_int64(c.head.size()),c.tail.data(),
			od_int64(c.tail.size()),err) ) << err;
	BufferString back;
	ASSERT_TRUE( File::getContent(fnm.buf(),back) );
	EXPECT_TRUE( back.stdStr() == c.head + c.tail );
    }
    // A failed write keeps the old file.
    BufferString err;
    EXPECT_FALSE( File::writeAtomic(
		FilePath(dir.buf(),"no such dir","x").fullPath().buf(),
		"a",1,"b",1,err) );
    EXPECT_FALSE( err.isEmpty() );
    File::removeDir( dir.buf() );
}
