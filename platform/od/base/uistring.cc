/*
 * Fills numbered placeholders in user texts, joins texts and supplies common words of the user
 * interface. arg() and append() change the object itself and return it, so that calls can be
 * chained. The functions in uiStrings return a new object by value, which the caller can go on
 * changing without touching a shared one.
 */
#include "uistring.h"
#include <string>
#include <cctype>

uiString& uiString::arg( const uiString& a )
{
    // The lowest "%N" still present gets the argument.
    const std::string& s = s_.stdStr();
    int lowest = -1;
    for ( size_t i=0; i+1<s.size(); i++ )
    {
	if ( s[i] != '%' || !std::isdigit((unsigned char)s[i+1]) )
	    continue;
	int n = 0; size_t j = i+1;
	while ( j<s.size() && std::isdigit((unsigned char)s[j]) )
	    { n = n*10 + (s[j]-'0'); j++; }
	// The number decides, not the place in the text: "%2 of %1" gets its first argument at %1 and
	// the next call fills %2.
	if ( lowest < 0 || n < lowest ) lowest = n;
    }
    if ( lowest < 0 ) return *this;

    const std::string tag = "%" + std::to_string( lowest );
    std::string res;
    // Every occurrence of the tag is replaced. The check on the character after it keeps %1 from
    // matching the start of %10, and inserted text is not searched again in this call.
    for ( size_t i=0; i<s.size(); )
    {
	if ( s.compare(i,tag.size(),tag) == 0
	  && ( i+tag.size() >= s.size()
	    || !std::isdigit((unsigned char)s[i+tag.size()]) ) )
	{ res += a.s_.stdStr(); i += tag.size(); }
	else
	    res += s[i++];
    }
    s_ = res;
    return *this;
}

uiString& uiString::append( const uiString& o, bool nl )
{
    // The line end goes between texts and not before the first, so message() can append each of
    // its messages in the same way.
    if ( nl && !s_.isEmpty() ) s_.add( '\n' );
    s_.add( o.s_ );
    return *this;
}

const uiString& uiString::empty()
{ static const uiString e; return e; }

uiString uiRetVal::message() const
{
    uiString res;
    for ( const auto& m : msgs_ ) res.append( m, true );
    return res;
}

namespace uiStrings
{
uiString s2D()			{ return uiString("2D"); }
uiString s3D()			{ return uiString("3D"); }
uiString s2DHorizon( bool p )	{ return uiString(p ? "2D Horizons" : "2D Horizon"); }
uiString s3DHorizon( bool p )	{ return uiString(p ? "3D Horizons" : "3D Horizon"); }
uiString sAnalysis()		{ return uiString("Analysis"); }
uiString sApply()		{ return uiString("Apply"); }
uiString sCalculate()		{ return uiString("Calculate"); }
uiString sCancel()		{ return uiString("Cancel"); }
uiString sClear()		{ return uiString("Clear"); }
uiString sClose()		{ return uiString("Close"); }
uiString sColor()		{ return uiString("Color"); }
uiString sExport()		{ return uiString("Export"); }
// Takes a count where its neighbours take a flag: 0 and 1 give the singular, 2 the plural.
uiString sFilter( int n )	{ return uiString(n>1 ? "Filters" : "Filter"); }
uiString sHelp()		{ return uiString("Help"); }
uiString sHorizon( bool p )	{ return uiString(p ? "Horizons" : "Horizon"); }
uiString sInput()		{ return uiString("Input"); }
uiString sLine( bool p )	{ return uiString(p ? "Lines" : "Line"); }
uiString sMerge()		{ return uiString("Merge"); }
uiString sNew()			{ return uiString("New"); }
uiString sNo()			{ return uiString("No"); }
uiString sOk()			{ return uiString("OK"); }
uiString sOpen()		{ return uiString("Open"); }
uiString sOutput()		{ return uiString("Output"); }
uiString sOutputFile()		{ return uiString("Output file"); }
uiString sPolyLine( bool p )	{ return uiString(p ? "Polylines" : "Polyline"); }
uiString sRange()		{ return uiString("Range"); }
uiString sSave()		{ return uiString("Save"); }
uiString sSaveAs()		{ return uiString("Save as"); }
uiString sStep()		{ return uiString("Step"); }
uiString sWells()		{ return uiString("Wells"); }
uiString sX()			{ return uiString("X"); }
uiString sY()			{ return uiString("Y"); }
uiString sYes()			{ return uiString("Yes"); }
uiString phrEnter( const uiString& s )
{ return uiString("Enter ").append( s ); }
// In sentence case, as the labels beside it: "Inline range".
uiString phrInline( const uiString& s )
{
    // Works on a copy, so s keeps its capital. Just A to Z are lowered; a first byte outside ASCII
    // may be part of a longer character and stays as it is.
    std::string txt( s.getFullString() );
    if ( !txt.empty() && txt[0] >= 'A' && txt[0] <= 'Z' )
	txt[0] = char( txt[0] - 'A' + 'a' );
    return uiString("Inline ").append( txt.c_str() );
}
uiString phrThreeDots( const uiString& s, bool )
{ uiString r( s ); r.append( "..." ); return r; }
}
