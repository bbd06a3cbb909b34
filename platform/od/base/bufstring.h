/*
 * Wraps a std::string with null-tolerant construction, assignment and comparison, and with typed
 * appending. The add() overloads do the formatting, and the multi-argument constructors, += and +
 * all pass through them, so a new value type needs only a new overload. Pointers from buf(), str()
 * and the implicit conversion refer to the internal storage and may dangle once the text changes
 * or the object goes away.
 */
#pragma once
// The host's value text: 8-bit bytes, exact comparisons, numbers appended in
// the locale-independent shortest form.

#include "numtext.h"
#include "undefval.h"
#include <cstring>
#include <string>
#include <ostream>

class mExpBasic BufferString
{
public:
			BufferString()				{}
			BufferString( const char* s )	{ if ( s ) s_ = s; }
			BufferString( const std::string& s ) : s_(s)	{}
			BufferString( const BufferString& ) = default;
			BufferString( BufferString&& ) = default;
    // Takes at least one extra argument, so single-argument calls go to the constructors above.
    // The pieces are appended from left to right: ("Inl ",100,"/",20) gives "Inl 100/20".
    template <class T,class... Ts>
			BufferString( const char* s, const T& t, const Ts&... ts )
			{ if ( s ) s_ = s; add( t ); (add(ts), ...); }
    template <class T,class... Ts>
			BufferString( const BufferString& s, const T& t,
				      const Ts&... ts )
			    : s_(s.s_)	{ add( t ); (add(ts), ...); }
    BufferString&	operator=( const BufferString& ) = default;
    BufferString&	operator=( BufferString&& ) = default;
    BufferString&	operator=( const char* s )
			{ s_ = s ? s : ""; return *this; }
    BufferString&	operator=( const std::string& s )
			{ s_ = s; return *this; }

    bool		operator==( const BufferString& o ) const
			{ return s_ == o.s_; }
    bool		operator!=( const BufferString& o ) const
			{ return s_ != o.s_; }
    // Null equals an empty text, matching the constructor and the assignment from null.
    bool		operator==( const char* o ) const
			{ return s_ == (o ? o : ""); }
    bool		operator!=( const char* o ) const
			{ return !(*this == o); }
    // Byte order, so upper case ASCII sorts before lower case: "B" comes before "a".
    bool		operator<( const BufferString& o ) const
			{ return s_ < o.s_; }

    bool		isEmpty() const		{ return s_.empty(); }
    void		setEmpty()		{ s_.clear(); }
    int			size() const		{ return int(s_.size()); }
    const char*		buf() const		{ return s_.c_str(); }
    // Null for an empty text, so empty texts can be stored as NULL.
    const char*		str() const	{ return s_.empty() ? nullptr : s_.c_str(); }
    // Lets a BufferString be passed where a C string is expected; unlike str(), it gives "" and
    // not null for an empty text.
    operator		const char*() const	{ return s_.c_str(); }
    const std::string&	stdStr() const		{ return s_; }
    // Gives direct write access for code that needs std::string operations; size and terminator
    // stay consistent because nothing is cached beside s_.
    std::string&	stdStr()		{ return s_; }
    // No range check; i must lie between 0 and size(), where size() itself yields the terminating
    // zero.
    char		operator[]( int i ) const	{ return s_[i]; }

    // A null adds nothing, so optional texts need no test by the caller.
    BufferString&	add( const char* s )	{ if ( s ) s_ += s; return *this; }
    BufferString&	add( char* s )		{ if ( s ) s_ += s; return *this; }
    BufferString&	add( const std::string& s ) { s_ += s; return *this; }
    BufferString&	add( const BufferString& s ) { s_ += s.s_; return *this; }
    BufferString&	add( char c )		{ s_ += c; return *this; }
    BufferString&	add( int v )		{ s_ += OD::numText(v); return *this; }
    BufferString&	add( unsigned int v )	{ s_ += OD::numText(od_int64(v)); return *this; }
    BufferString&	add( long v )		{ s_ += OD::numText(od_int64(v)); return *this; }
    BufferString&	add( long long v )	{ s_ += OD::numText(od_int64(v)); return *this; }
    BufferString&	add( unsigned long v )	{ s_ += OD::numText(od_int64(v)); return *this; }
    BufferString&	add( float v )		{ s_ += OD::numText(v); return *this; }
    BufferString&	add( double v )		{ s_ += OD::numText(v); return *this; }
    // Without this a bool would be promoted to int and appended as 1 or 0. It also stops pointers
    // to non-character types, which would otherwise convert to bool, at compile time.
    BufferString&	add( bool ) = delete;
    // Overload resolution happens in add(), so types refused there are refused here as well.
    template <class T>
    BufferString&	operator+=( const T& t )	{ return add(t); }
    // Works on a copy, so the left operand keeps its text; for building up long texts, add()
    // avoids that copy.
    template <class T>
    BufferString	operator+( const T& t ) const
			{ BufferString r( *this ); r.add( t ); return r; }
    // n must not be negative: std::string takes an unsigned count, so -1 would become a huge
    // length. The same holds for addNewLine() and addTab().
    BufferString&	addSpace( int n=1 ) { s_.append( n, ' ' ); return *this; }
    BufferString&	addNewLine( int n=1 ) { s_.append( n, '\n' ); return *this; }
    BufferString&	addTab( int n=1 ) { s_.append( n, '\t' ); return *this; }

    // All occurrences; nothing for an empty 'from'.
    BufferString&	replace(const char* from,const char* to);
    BufferString&	replace( char from, char to )
			{ for ( auto& c : s_ ) if ( c == from ) c = to;
			  return *this; }
    BufferString&	trimBlanks();
    BufferString&	toLower();
    BufferString&	toUpper();
    // "a" with '(' and ')' becomes "(a)". Occurrences of these characters inside the text are not
    // escaped, which also goes for quote().
    BufferString&	embed( char open, char close )
			{ s_ = std::string(1,open) + s_ + close; return *this; }
    BufferString&	quote( char q='"' ) { return embed( q, q ); }

    bool		startsWith(const char*,bool caseinsens=false) const;
    bool		endsWith(const char*,bool caseinsens=false) const;
    bool		contains(const char*) const;
    bool		contains( char c ) const
			{ return s_.find(c) != std::string::npos; }
    bool		isEqual(const char*,bool caseinsens=false) const;
    bool		isNumber(bool intonly=false) const;
    int			toInt() const;
    float		toFloat() const;
    double		toDouble() const;

protected:
    std::string		s_;
};

// Writes the full stored length, so a zero byte inside the text does not cut the output short.
inline std::ostream& operator<<( std::ostream& os, const BufferString& s )
{ return os << s.stdStr(); }

namespace OD
{
    using String = BufferString;
}

mGlobal(Basic) bool caseInsensitiveEqual(const char*,const char*,int nrchar=0);
