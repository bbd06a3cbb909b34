/*
 * Holds user texts and the results of operations that may fail with such texts. A uiString wraps
 * one string, and its modifying calls return the object itself so that they can be chained. A
 * uiRetVal gathers uiStrings and takes its state from whether it has collected any, so adding a
 * message is what turns a result into an error. The uiStrings functions return a new object at
 * each call, which the caller may change freely.
 */
#pragma once
// Texts shown to users. Translation is not done here: a text is its English
// source, with "%1", "%2", ... filled by arg().

#include "bufstringset.h"
#include <vector>

// Chained calls fill the placeholders one by one: uiString("%1 of %2").arg(3).arg(10) gives "3 of
// 10". The constructors from plain text are explicit, so a raw string does not become a user text
// unnoticed.
class mExpBasic uiString
{
public:
			uiString()			{}
    explicit		uiString( const char* s ) : s_(s)	{}
    explicit		uiString( const BufferString& s ) : s_(s)	{}

    bool		isEmpty() const		{ return s_.isEmpty(); }
    void		setEmpty()		{ s_.setEmpty(); }
    // The pointer comes from the buffer of s_, so do not hold on to it past a change to this
    // object or its end.
    const char*		getFullString() const	{ return s_.buf(); }
    BufferString	getString() const	{ return s_; }
    const BufferString&	text() const		{ return s_; }
    bool		operator==( const uiString& o ) const
			{ return s_ == o.s_; }
    bool		operator!=( const uiString& o ) const
			{ return s_ != o.s_; }

    // Fills the lowest-numbered "%N" still present.
    uiString&		arg(const uiString&);
    // This overload and those below turn their value into text and pass it to arg(const
    // uiString&), so the placeholder rules are in one place.
    uiString&		arg( const char* s )	{ return arg( uiString(s) ); }
    uiString&		arg( const BufferString& s ) { return arg( uiString(s) ); }
    uiString&		arg( const std::string& s ) { return arg( uiString(s.c_str()) ); }
    uiString&		arg( int v )		{ return arg( toString(v).c_str() ); }
    uiString&		arg( od_int64 v )	{ return arg( toString(v).c_str() ); }
    uiString&		arg( float v )		{ return arg( toString(v).c_str() ); }
    uiString&		arg( double v )		{ return arg( toString(v).c_str() ); }
    // The second number sets the decimals and is not another argument: one call fills one
    // placeholder number.
    uiString&		arg( float v, int nrdec )
			{ return arg( toString(v,nrdec).c_str() ); }

    uiString&		append(const uiString&,bool withnewline=false);
    uiString&		append( const char* s, bool nl=false )
			{ return append( uiString(s), nl ); }
    uiString&		addSpace()	{ s_.add(' '); return *this; }
    uiString&		addNewLine()	{ s_.add('\n'); return *this; }
    // Works on a copy and puts nothing between the two texts; append() can add a line break.
    uiString		operator+( const uiString& o ) const
			{ uiString r( *this ); r.s_.add( o.s_ ); return r; }
    // "Depth" with unit "m" becomes "Depth (m)". A null or empty unit leaves the text alone, so no
    // empty brackets appear.
    uiString&		withUnit( const char* u )
			{ if ( u && *u ) s_.add(" (").add(u).add(")");
			  return *this; }
    // Changes a copy; this object keeps its capitals.
    uiString		toLower() const
			{ uiString r( *this ); r.s_.toLower(); return r; }
    static const uiString& empty();

protected:
    BufferString	s_;
};

inline uiString toUiString( const char* s )		{ return uiString(s); }
inline uiString toUiString( const BufferString& s )	{ return uiString(s); }
// Passing through c_str() ends the text at the first null character inside the string, if there is
// one.
inline uiString toUiString( const std::string& s )	{ return uiString(s.c_str()); }
inline uiString toUiString( int v )	{ return uiString(toString(v).c_str()); }
inline uiString toUiString( float v )	{ return uiString(toString(v).c_str()); }
inline uiString toUiString( double v )	{ return uiString(toString(v).c_str()); }
inline uiString toUiString( const uiString& s )	{ return s; }

// In a class: static tr() and legacyTr() giving the English source text.
#define mODTextTranslationClass(clss) \
public: \
    static uiString tr( const char* s, const char* =nullptr, int =-1 ) \
    { return uiString( s ); } \
    static uiString legacyTr( const char* s, const char* =nullptr, int =-1 ) \
    { return uiString( s ); } \
private:

// Collects messages; OK while empty. Not thread-safe.
class mExpBasic uiRetVal
{
public:
			uiRetVal()		{}
			// Not explicit on purpose of use: a function returning uiRetVal can simply return a
			// uiString. An empty one gives an OK result.
			uiRetVal( const uiString& s )	{ add( s ); }
    static uiRetVal	OK()			{ return uiRetVal(); }

    bool		isOK() const		{ return msgs_.empty(); }
    bool		isError() const		{ return !isOK(); }
    // Empty texts are skipped, because a stored message makes isOK() false even if there is
    // nothing to show.
    uiRetVal&		add( const uiString& s )
			{ if ( !s.isEmpty() ) msgs_.push_back( s ); return *this; }
    // The messages of o passed the test for empty texts when they were added there, so they are
    // copied without a new test. Adding an OK result changes nothing.
    uiRetVal&		add( const uiRetVal& o )
			{ for ( const auto& m : o.msgs_ ) msgs_.push_back( m );
			  return *this; }
    // Earlier messages are dropped first, so setting an empty text leaves the result OK.
    uiRetVal&		set( const uiString& s )
			{ msgs_.clear(); return add( s ); }
    uiRetVal&		set( const uiRetVal& o ) { *this = o; return *this; }
    void		setEmpty()		{ msgs_.clear(); }
    const std::vector<uiString>& messages() const { return msgs_; }
    // All messages, one per line.
    uiString		message() const;

protected:
    // In order of adding, without empty texts. Code that fills this directly must keep to that, as
    // isOK() looks just at whether the list is empty.
    std::vector<uiString> msgs_;
};

// Common English texts shared by many windows.
namespace uiStrings
{
    mGlobal(Basic) uiString s2D();
    mGlobal(Basic) uiString s3D();
    mGlobal(Basic) uiString s2DHorizon(bool plural=false);
    mGlobal(Basic) uiString s3DHorizon(bool plural=false);
    mGlobal(Basic) uiString sAnalysis();
    mGlobal(Basic) uiString sApply();
    mGlobal(Basic) uiString sCalculate();
    mGlobal(Basic) uiString sCancel();
    mGlobal(Basic) uiString sClear();
    mGlobal(Basic) uiString sClose();
    mGlobal(Basic) uiString sColor();
    mGlobal(Basic) uiString sExport();
    mGlobal(Basic) uiString sFilter(int num=1);
    mGlobal(Basic) uiString sHelp();
    mGlobal(Basic) uiString sHorizon(bool plural=false);
    mGlobal(Basic) uiString sInput();
    mGlobal(Basic) uiString sLine(bool plural=false);
    mGlobal(Basic) uiString sMerge();
    mGlobal(Basic) uiString sNew();
    mGlobal(Basic) uiString sNo();
    mGlobal(Basic) uiString sOk();
    mGlobal(Basic) uiString sOpen();
    mGlobal(Basic) uiString sOutput();
    mGlobal(Basic) uiString sOutputFile();
    mGlobal(Basic) uiString sPolyLine(bool plural=false);
    mGlobal(Basic) uiString sRange();
    mGlobal(Basic) uiString sSave();
    mGlobal(Basic) uiString sSaveAs();
    mGlobal(Basic) uiString sStep();
    mGlobal(Basic) uiString sWells();
    mGlobal(Basic) uiString sX();
    mGlobal(Basic) uiString sY();
    mGlobal(Basic) uiString sYes();
    mGlobal(Basic) uiString phrEnter(const uiString&);
    mGlobal(Basic) uiString phrInline(const uiString&);
    mGlobal(Basic) uiString phrThreeDots(const uiString&,bool immediate=false);
}
