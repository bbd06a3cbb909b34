/*
 * Converts numbers to text and back with std::to_chars and std::from_chars, which ignore the
 * process locale. The overloads pick a type and pass on to shared templates: shortest for output,
 * parseRange for input, reached through parseT when the text ends in a NUL. No state is kept, so
 * calls may come in any order.
 */
#include "numtext.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
template <class T>
std::string shortest( T v )
{
    char buf[64];
    // to_chars writes no NUL, so the string is cut at res.ptr; a double needs at most 24
    // characters, as in -2.2250738585072014e-308.
    auto res = std::to_chars( buf, buf+sizeof(buf), v );
    return std::string( buf, res.ptr );
}

void trimRange( const char*& b, const char*& e )
{
    while ( b < e && (*b==' ' || *b=='\t' || *b=='\n' || *b=='\r') ) b++;
    while ( e > b && (e[-1]==' ' || e[-1]=='\t' || e[-1]=='\n' || e[-1]=='\r') ) e--;
}

template <class T>
bool parseRange( const char* b, const char* e, T& v )
{
    trimRange( b, e );
    if ( b == e ) return false;
    // from_chars rejects a leading plus, so "+5" is read as "5"; a lone "+" fails below.
    if ( *b == '+' ) b++;
    T tmp;
    std::from_chars_result res;
    if constexpr ( std::is_floating_point_v<T> )
    {
	// from_chars does not take "inf"/"nan" spelled by to_chars? It does;
	// both directions agree, which is all round trips need.
	res = std::from_chars( b, e, tmp, std::chars_format::general );
    }
    else
	res = std::from_chars( b, e, tmp );
    // Leftover text fails just as overflow does: "1.5" read as int stops at the point. v is still
    // untouched here.
    if ( res.ec != std::errc() || res.ptr != e )
	return false;
    v = tmp;
    return true;
}

template <class T>
bool parseT( const char* txt, T& v )
{
    if ( !txt ) return false;
    return parseRange( txt, txt + std::strlen(txt), v );
}
}

std::string OD::numText( double v )	{ return shortest(v); }
std::string OD::numText( float v )	{ return shortest(v); }
std::string OD::numText( od_int64 v )	{ return shortest(v); }
std::string OD::numText( int v )	{ return shortest(v); }

std::string OD::numText( double v, int nrdec )
{
    if ( nrdec < 0 ) return shortest(v);
    if ( nrdec > 30 ) nrdec = 30;
    // The largest double has 309 digits before the point; sign, point and 30 decimals make that
    // 341 characters.
    char buf[400];
    auto res = std::to_chars( buf, buf+sizeof(buf), v,
			      std::chars_format::fixed, nrdec );
    if ( res.ec != std::errc() )
	return shortest(v);
    return std::string( buf, res.ptr );
}

bool OD::parseNum( const char* t, double& v )	{ return parseT(t,v); }
bool OD::parseNum( const char* t, float& v )	{ return parseT(t,v); }
bool OD::parseNum( const char* t, od_int64& v )	{ return parseT(t,v); }
bool OD::parseNum( const char* t, int& v )	{ return parseT(t,v); }
bool OD::parseNum( const char* b, const char* e, double& v )
{ return parseRange(b,e,v); }
bool OD::parseNum( const char* b, const char* e, float& v )
{ return parseRange(b,e,v); }
bool OD::parseNum( const char* b, const char* e, od_int64& v )
{ return parseRange(b,e,v); }
bool OD::parseNum( const char* b, const char* e, int& v )
{ return parseRange(b,e,v); }

bool OD::isNumberText( const char* t, bool intonly )
{
    // Whole numbers beyond 64 bits fail here, though they pass as a double.
    if ( intonly ) { od_int64 i; return parseT(t,i); }
    double d; return parseT(t,d);
}

std::string toString( double v )	{ return OD::numText(v); }
std::string toString( float v )		{ return OD::numText(v); }
std::string toString( int v )		{ return OD::numText(v); }
std::string toString( od_int64 v )	{ return OD::numText(v); }
std::string toString( float v, int nrdec ) { return OD::numText(double(v),nrdec); }
std::string toString( double v, int nrdec ) { return OD::numText(v,nrdec); }
