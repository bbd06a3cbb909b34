// Temp files of dead writers, the lock between processes, swaps and links.

#include "deadpid.h"
#include "file.h"
#include "filelock.h"
#include "filepath.h"
#include "filetemp.h"
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using testutil::deadPid;

// Written plainly: an atomic write would tidy the temps it is about.
void touch( const BufferString& fnm )
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the check below.
    std::ofstream( fnm.buf() ) << "x";
    // A failing ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE( File::isFile(fnm.buf()) ) << fnm;
}
}

// The test compares pid and target only where istemp is true; in the other rows they are fillers.
struct TempNameCase { const char* nm; bool istemp; int pid; const char* target; };
class TempNames : public ::testing::TestWithParam<TempNameCase> {};
TEST_P( TempNames, AreRecognised )
{
    const TempNameCase& c = GetParam();
    int pid = -1;
    BufferString target;
    EXPECT_EQ( File::isTempName(c.nm,pid,&target), c.istemp ) << c.nm;
    if ( c.istemp )
    {
	EXPECT_EQ( pid, c.pid );
	EXPECT_EQ( target, c.target );
    }
}
// A temp name has a leading dot, the target, a pid, a second number and ".tmp", optionally with
// "-journal". Targets may hold dots, so the numbers count from the end: ".a.b.c.99.123.tmp" gives
// 123, then pid 99, and leaves "a.b.c". Refused are a missing leading dot, a pid that is no
// number, another ending and an empty target.
INSTANTIATE_TEST_SUITE_P( Names, TempNames, ::testing::Values(
    TempNameCase{ ".Vol_3.cbvs.4711.0.tmp", true, 4711, "Vol_3.cbvs" },
    TempNameCase{ ".out.gpkg.12.7.tmp-journal", true, 12, "out.gpkg" },
    TempNameCase{ ".a.b.c.99.123.tmp", true, 99, "a.b.c" },
    TempNameCase{ ".omf.lock", false, 0, "" },
    TempNameCase{ "Vol_3.cbvs.4711.0.tmp", false, 0, "" },
    TempNameCase{ ".Vol.x.0.tmp", false, 0, "" },
    TempNameCase{ ".Vol.12.0.tmpx", false, 0, "" },
    TempNameCase{ "..12.0.tmp", false, 0, "" },
    TempNameCase{ ".omf", false, 0, "" } ) );

TEST( TempFiles, OnlyThoseOfDeadProcessesAreRemoved )
{
    const BufferString dir = File::makeTempDir( "stale" );
    const int dead = deadPid();
    auto path = [&dir]( const BufferString& nm )
    { return FilePath( dir.buf(), nm.buf() ).fullPath(); };
    // The three stale entries differ in target and kind: a plain file, a journal and a folder.
    const BufferString stale = path( BufferString(".v.cbvs.",dead,".0.tmp") );
    const BufferString stalejournal = path( BufferString(".e.gpkg.",dead,
							 ".1.tmp-journal") );
    const BufferString staledir = path( BufferString(".set.2ds.",dead,".2.tmp") );
    // A name this process could be writing to right now, so both removals below must leave it
    // alone.
    const BufferString mine = File::tempNameBeside( path("v.cbvs").buf() );
    const BufferString other = path( ".v.cbvs.1.0.tmp" );	// pid 1 lives
    const BufferString plain = path( "v.cbvs" );
    for ( const auto* f : { &stale, &stalejournal, &mine, &other, &plain } )
	touch( *f );
    ASSERT_TRUE( File::createDir(staledir.buf()) );
    // With a file inside, the folder goes only if the removal is recursive.
    touch( FilePath(staledir.buf(),"1.2dl").fullPath() );

    // A target name limits the removal to that target's temps.
    EXPECT_EQ( File::removeStaleTemps(dir.buf(),"e.gpkg"), 1 );
    EXPECT_FALSE( File::exists(stalejournal.buf()) );
    EXPECT_TRUE( File::exists(stale.buf()) );

    // Without a target the remaining two go: the file, and the folder, which counts once whatever
    // it holds.
    EXPECT_EQ( File::removeStaleTemps(dir.buf()), 2 );
    EXPECT_FALSE( File::exists(stale.buf()) );
    EXPECT_FALSE( File::exists(staledir.buf()) );
    for ( const auto* f : { &mine, &other, &plain } )
	EXPECT_TRUE( File::exists(f->buf()) ) << f->buf();
    File::removeDir( dir.buf() );
}

TEST( TempFiles, AtomicWriteLeavesOnlyTheTarget )
{
    const BufferString dir = File::makeTempDir( "atomic" );
    const BufferString fnm = FilePath( dir.buf(), "index" ).fullPath();
    // This stale temp has the same target, "index", as the write below, which therefore has to
    // clear it away.
    const BufferString stale = FilePath( dir.buf(),
		BufferString(".index.",deadPid(),".0.tmp").buf() ).fullPath();
    touch( stale );
    BufferString err;
    ASSERT_TRUE( File::writeAtomic(fnm.buf(),BufferString("new"),err) );
    BufferStringSet nms;
    File::listDir( dir.buf(), nms );
    // One name left means that both the stale temp and the one used by the write itself are gone.
    EXPECT_EQ( nms.size(), 1 ) << nms.cat(" ");
    BufferString content;
    ASSERT_TRUE( File::getContent(fnm.buf(),content) );
    EXPECT_EQ( content, "new" );
    File::removeDir( dir.buf() );
}

TEST( ProcessStamps, TellLiveFromDead )
{
    const BufferString me = File::processStamp();
    EXPECT_TRUE( File::isProcessStampAlive(me.buf()) ) << me;
    // A stamp starts with the pid, followed by a colon; atoi() stops at the colon.
    const int pid = std::atoi( me.buf() );
    EXPECT_EQ( pid, int(::getpid()) );
    // Same pid, another start: a reused pid is not the writer.
    EXPECT_FALSE( File::isProcessStampAlive(BufferString("",pid,":1").buf()) );
    EXPECT_FALSE( File::isProcessStampAlive(BufferString("",deadPid(),":5")
					    .buf()) );
    // Text that is no stamp counts as dead and must not raise an error.
    EXPECT_FALSE( File::isProcessStampAlive("garbage") );
}

TEST( ExclusiveLock, ExcludesOthersUntilReleased )
{
    const BufferString dir = File::makeTempDir( "lock" );
    const BufferString fnm = FilePath( dir.buf(), ".omf.lock" ).fullPath();
    File::ExclusiveLock first( fnm.buf() );
    ASSERT_TRUE( first.isLocked() ) << first.errMsg();
    {
	// The lock must also refuse a second holder inside the same process, which a plain fcntl()
	// record lock would not do.
	const File::ExclusiveLock second( fnm.buf(), 0.05 );
	EXPECT_FALSE( second.isLocked() );
	EXPECT_TRUE( second.errMsg().contains(fnm.buf()) ) << second.errMsg();
    }
    // Another process waits too.
    const pid_t child = ::fork();
    if ( child == 0 )
    {
	// The child holds a copy of first. _exit() ends it without running destructors or gtest's own
	// teardown, and the exit code carries the result: 0 when the lock was refused, 1 when it was
	// obtained.
	const File::ExclusiveLock inchild( fnm.buf(), 0.05 );
	::_exit( inchild.isLocked() ? 1 : 0 );
    }
    // If fork() or waitpid() fails, status stays -1 and WEXITSTATUS gives 255, so the check below
    // cannot pass by accident.
    int status = -1;
    ::waitpid( child, &status, 0 );
    EXPECT_EQ( WEXITSTATUS(status), 0 );
    // Released by hand while first is still in scope, so third shows that release() itself frees
    // the lock, not the destructor.
    first.release();
    const File::ExclusiveLock third( fnm.buf(), 0.05 );
    EXPECT_TRUE( third.isLocked() ) << third.errMsg();
    // A lock file that cannot be created shows up through isLocked(); the constructor does not
    // throw.
    EXPECT_FALSE( File::ExclusiveLock("/nonexistent-dir/x.lock").isLocked() );
    File::removeDir( dir.buf() );
}

TEST( FileSwaps, FoldersExchangeAndLinksShareContent )
{
    const BufferString dir = File::makeTempDir( "swap" );
    const BufferString a = FilePath( dir.buf(), "a" ).fullPath();
    const BufferString b = FilePath( dir.buf(), "b" ).fullPath();
    ASSERT_TRUE( File::createDir(a.buf()) );
    ASSERT_TRUE( File::createDir(b.buf()) );
    touch( FilePath(a.buf(),"in_a").fullPath() );
    touch( FilePath(b.buf(),"in_b").fullPath() );
    BufferString err;
    ASSERT_TRUE( File::exchange(a.buf(),b.buf(),err) ) << err;
    EXPECT_TRUE( File::exists(FilePath(a.buf(),"in_b").fullPath().buf()) );
    EXPECT_TRUE( File::exists(FilePath(b.buf(),"in_a").fullPath().buf()) );

    // Paths stay and contents move, so after the exchange in_b is found under a.
    const BufferString from = FilePath( a.buf(), "in_b" ).fullPath();
    const BufferString to = FilePath( b.buf(), "linked" ).fullPath();
    ASSERT_TRUE( File::linkOrCopy(from.buf(),to.buf(),err) ) << err;
    struct stat s1, s2;
    ASSERT_EQ( ::stat(from.buf(),&s1), 0 );
    ASSERT_EQ( ::stat(to.buf(),&s2), 0 );
    // Equal inode numbers prove a hard link and not a copy; both names are in one temp directory,
    // so linking is possible.
    EXPECT_EQ( s1.st_ino, s2.st_ino );
    EXPECT_FALSE( File::linkOrCopy(from.buf(),to.buf(),err) );	// exists
    File::removeDir( dir.buf() );
}
