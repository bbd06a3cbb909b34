#pragma once
// A scripted driver that reports every unexpected interaction as a failure.
#include "uiinteraction.h"
#include "gtest/gtest.h"

class TestDriver : public uiScriptedInteraction
{
public:
    TestDriver( bool failonunexpected=true )
    {
	if ( failonunexpected )
	    setFailureHandler( []( const char* what )
		{ ADD_FAILURE() << "unexpected interaction: " << what; } );
    }
    void expectAllUsed()
    {
	const BufferStringSet unused = unusedExpectations();
	EXPECT_TRUE( unused.isEmpty() ) << unused.cat( "; " ).buf();
    }
};
