// Test main: one offscreen QApplication for the whole program.
#include "gtest/gtest.h"
#include <QApplication>
#include <cstdlib>
#include <unistd.h>

int main( int argc, char** argv )
{
    setenv( "QT_QPA_PLATFORM", "offscreen", 1 );
    // A private runtime folder (Qt wants it 0700).
    if ( !getenv("XDG_RUNTIME_DIR") )
    {
	static char dir[] = "/tmp/orv-uitest-XXXXXX";
	if ( mkdtemp(dir) ) setenv( "XDG_RUNTIME_DIR", dir, 0 );
    }
    ::testing::InitGoogleTest( &argc, argv );
    QApplication app( argc, argv );
    return RUN_ALL_TESTS();
}
