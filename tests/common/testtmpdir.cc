// Linked into every test program: the program and everything it starts
// (od_batch, scripts, re-executed copies of itself) keep their temporary
// files in one folder of its own, removed when the program ends, so test
// runs do not fill the shared temporary folder. ORV_KEEP_TEST_DATA keeps it.

#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int openUp( const char* path, const struct stat* st, int type, FTW* )
{
    // Tests make folders without rights to show refused writes
    if ( type == FTW_D || type == FTW_DNR )
	::chmod( path, (st->st_mode & 07777) | S_IRWXU );
    return 0;
}

int removeOne( const char* path, const struct stat*, int, FTW* )
{
    ::remove( path );
    return 0;
}

struct TestTempDir
{
    TestTempDir()
    {
	// A program started by a test program uses its parent's folder
	const char* inherited = std::getenv( "ORV_TEST_TMPDIR" );
	if ( inherited && *inherited )
	    return;
	const char* base = std::getenv( "TMPDIR" );
	std::string templ = base && *base == '/' ? base : "/tmp";
	templ += "/orvtest-XXXXXX";
	if ( !::mkdtemp(templ.data()) )
	    return;
	dir_ = templ;
	::setenv( "TMPDIR", dir_.c_str(), 1 );
	::setenv( "ORV_TEST_TMPDIR", dir_.c_str(), 1 );
    }

    ~TestTempDir()
    {
	if ( dir_.empty() || ::getpid() != owner_ )
	    return;
	const char* keep = std::getenv( "ORV_KEEP_TEST_DATA" );
	if ( keep && *keep )
	    return;
	::nftw( dir_.c_str(), openUp, 32, FTW_PHYS | FTW_MOUNT );
	::nftw( dir_.c_str(), removeOne, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT );
    }

    std::string	dir_;
    const pid_t	owner_ = ::getpid();
};

const TestTempDir thetesttempdir;

} // namespace
