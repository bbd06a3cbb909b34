/*
 * Hands a task to the interaction driver and, if it fails without being cancelled, shows the
 * task's message, or a general one when that is empty.
 */
#include "uitaskrunner.h"
#include "uiinteraction.h"
#include "uimsg.h"

uiTaskRunner::uiTaskRunner( uiParent* p, bool dispmsgonerr )
    : parent_(p), dispmsgonerr_(dispmsgonerr)
{}

uiTaskRunner::uiTaskRunner( uiParent* p, const uiString& capt, bool disp )
    : parent_(p), dispmsgonerr_(disp), caption_(capt)
{}

bool uiTaskRunner::execute( Task& t )
{
    nrruns_++;
    // Cleared first, so an earlier cancel cannot hide this run's error.
    cancelled_ = false;
    const bool res = uiDriver().runTask( *this, t );
    if ( !res && !cancelled_ && dispmsgonerr_ )
    {
	uiString msg = t.uiMessage();
	if ( msg.isEmpty() )
	    msg = uiString( "The task did not finish" );
	uiMSG().error( msg );
    }
    return res;
}
