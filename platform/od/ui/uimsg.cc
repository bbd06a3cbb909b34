/*
 * Turns each message or question into a call on uiDriver(), tagged with its kind, so the driver
 * alone decides how it is shown or answered. Only the button texts and the reading of some answers
 * are settled here.
 */
#include "uimsg.h"
#include "uiinteraction.h"

uiMsg& uiMSG()
{ static uiMsg m; return m; }

void uiMsg::error( const uiString& t, const uiString& e1, const uiString& e2 )
{ uiDriver().showMessage( uiInteraction::Error, t, e1, e2, uiString() ); }

void uiMsg::warning( const uiString& t, const uiString& e1, const uiString& e2 )
{ uiDriver().showMessage( uiInteraction::Warning, t, e1, e2, uiString() ); }

void uiMsg::message( const uiString& t, const uiString& e1, const uiString& e2 )
{ uiDriver().showMessage( uiInteraction::Info, t, e1, e2, uiString() ); }

void uiMsg::errorWithDetails( const uiRetVal& det, const uiString& t )
{
    // Without a text the first detail becomes the headline; the details still hold the full
    // message.
    const uiString txt = t.isEmpty() && !det.messages().empty()
		       ? det.messages().front() : t;
    uiDriver().showMessage( uiInteraction::ErrorWithDetails, txt, uiString(),
			    uiString(), det.message() );
}

void uiMsg::errorWithDetails( const std::vector<uiString>& det,
			      const uiString& t )
{
    uiRetVal rv;
    for ( const auto& d : det ) rv.add( d );
    errorWithDetails( rv, t );
}

int uiMsg::askOverwrite( const uiString& t )
{
    // Zero and negative answers both count as no, so a dismissed question does not overwrite.
    return uiDriver().ask( uiInteraction::AskOverwrite, t, uiString("Overwrite"),
			   uiStrings::sNo(), uiString(), false ) > 0 ? 1 : 0;
}

int uiMsg::askContinue( const uiString& t )
{
    return uiDriver().ask( uiInteraction::AskContinue, t, uiString("Continue"),
			   uiString("Abort"), uiString(), false ) > 0 ? 1 : 0;
}

int uiMsg::askGoOn( const uiString& t, bool withcancel )
{
    // The answer is passed on unchanged: with a cancel offered, a plain true/false test would take
    // a negative value for yes.
    return uiDriver().ask( uiInteraction::AskGoOn, t, uiStrings::sYes(),
			   uiStrings::sNo(), uiStrings::sCancel(), withcancel );
}

int uiMsg::askSave( const uiString& t, bool withcancel )
{
    return uiDriver().ask( uiInteraction::AskSave, t, uiStrings::sSave(),
			   uiString("Don't save"), uiStrings::sCancel(),
			   withcancel );
}

int uiMsg::question( const uiString& t, const uiString& y, const uiString& n,
		     const uiString& c, bool withcancel )
{
    return uiDriver().ask( uiInteraction::Question, t, y, n, c, withcancel );
}

bool uiDesktopServices::openUrl( const char* url )
{
    // True means only that the address was handed to the driver, not that it opened.
    if ( !url || !*url ) return false;
    uiDriver().openUrl( url );
    return true;
}
