// Test main: one offscreen QApplication for the whole program.
#include "gtest/gtest.h"
#include <QApplication>
#include <cstdlib>

int main( int argc, char** argv )
{
    setenv( "QT_QPA_PLATFORM", "offscreen", 1 );
    if ( !getenv("XDG_RUNTIME_DIR") )
	setenv( "XDG_RUNTIME_DIR", "/tmp", 0 );
    ::testing::InitGoogleTest( &argc, argv );
    QApplication app( argc, argv );
    return RUN_ALL_TESTS();
}
