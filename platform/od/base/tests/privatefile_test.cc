// New private temp files: exclusive, unguessable, readable by their owner
// only, holding exactly what was written.
#include "privatefile.h"
#include "file.h"
#include "filepath.h"
#include "gtest/gtest.h"
#include <sys/stat.h>

TEST( PrivateFile, NewFileOfOurOwnWithTheContent )
{
    // Holds line ends and bytes above 127, so that a translated or re-encoded write would show in
    // the comparison below.
    const std::string content( "<html>\n\xe2\x80\xa8 bytes kept\n" );
    BufferString fnm1, fnm2, err;
    ASSERT_TRUE( File::writeNewPrivateTemp("page","html",content,fnm1,err) )
	<< err.buf();
    // With or without its own dot, the extension must end up behind exactly one.
    ASSERT_TRUE( File::writeNewPrivateTemp("page",".html",content,fnm2,err) )
	<< err.buf();
    EXPECT_NE( fnm1, fnm2 );
    for ( const BufferString* fnm : { &fnm1, &fnm2 } )
    {
	const FilePath fp( fnm->buf() );
	EXPECT_EQ( fp.pathOnly(), FilePath::getTempDir() );
	EXPECT_TRUE( fp.fileName().startsWith("page_") ) << fnm->buf();
	EXPECT_TRUE( fnm->endsWith(".html") ) << fnm->buf();
	EXPECT_FALSE( fnm->endsWith("..html") ) << fnm->buf();
	struct stat st;
	// lstat() does not follow links, so a symbolic link in the file's place would fail the S_ISREG
	// check.
	ASSERT_EQ( ::lstat(fnm->buf(),&st), 0 );
	EXPECT_TRUE( S_ISREG(st.st_mode) );
	EXPECT_EQ( st.st_mode & 0777, 0600u );
	BufferString back;
	ASSERT_TRUE( File::getContent(fnm->buf(),back) );
	EXPECT_EQ( std::string(back.buf(),back.size()), content );
	EXPECT_TRUE( File::remove(fnm->buf()) );
    }
}
