// Test main: one offscreen QApplication for the whole program.
#include "gtest/gtest.h"
#include <QApplication>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main( int argc, char** argv )
{
    setenv( "QT_QPA_PLATFORM", "offscreen", 1 );
    // A private runtime folder (Qt wants it 0700).
    if ( !getenv("XDG_RUNTIME_DIR") )
    {
	// Inside the test program's own temporary folder, removed with it
	const char* tmp = getenv( "TMPDIR" );
	static std::string dir = std::string( tmp && *tmp ? tmp : "/tmp" )
				 + "/orv-uitest-XXXXXX";
	if ( mkdtemp(dir.data()) ) setenv( "XDG_RUNTIME_DIR", dir.c_str(), 0 );
    }
    ::testing::InitGoogleTest( &argc, argv );
    QApplication app( argc, argv );
    return RUN_ALL_TESTS();
}
