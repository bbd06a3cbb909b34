/*
 * Turns JSON text into a tree of Elements and back. parseText() strips the outer brackets and
 * hands the inside to a Reader, whose readObject() and readArray() call readValue() for what they
 * hold; readValue() calls them again for nested brackets, one depth level further down. They pass
 * views on the caller's text, and readValue() reports through its 'consumed' argument how far it
 * got. A false return travels up to parseText(), which then gives a NullVal. toText() walks the
 * tree recursively and writes finite numbers in a form it has checked by parsing it back.
 */
#include "json.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace json
{

namespace
{

// Drops the fraction towards zero, so -2.7 gives -2. The tests must precede the cast, because
// casting NaN or a value outside the int32 range is undefined behaviour; NaN becomes 0 and values
// that are too large stop at the nearest limit.
int32_t truncToInt( double d )
{
    if ( std::isnan(d) )
	return 0;
    if ( d >= 2147483647. )
	return std::numeric_limits<int32_t>::max();
    if ( d <= -2147483648. )
	return std::numeric_limits<int32_t>::min();
    return int32_t( d );
}


// Values beyond the float range become infinite before the cast, which would be undefined for
// them. NaN fails both comparisons and passes through as NaN.
float toFloat( double d )
{
    if ( d > FLT_MAX )
	return std::numeric_limits<float>::infinity();
    if ( d < -FLT_MAX )
	return -std::numeric_limits<float>::infinity();
    return float( d );
}


void requireNumeric( const Element& el )
{
    if ( !el.IsNumeric() )
	throw std::runtime_error( "json mValueType==IsNumeric() required" );
}


// The message is what the std::runtime_error carries, so callers see which kind was expected.
void requireKind( const Element& el, ValueType kind, const char* msg )
{
    if ( el.mValueType != kind )
	throw std::runtime_error( msg );
}

const char* sObjectReq = "json mValueType==ObjectVal required";

} // namespace


// The in-class initialisers make this a NullVal with zeroed payloads.
Element::Element()
{}


Element::Element( double d )
{
    setDouble( d );
}


Element::Element( bool yn )
{
    setBool( yn );
}


Element Element::makeInt( int32_t i )
{ Element el; el.setInt( i ); return el; }

Element Element::makeFloat( float f )
{ Element el; el.setFloat( f ); return el; }

Element Element::makeDouble( double d )
{ Element el; el.setDouble( d ); return el; }

Element Element::makeString( const String& s )
{ Element el; el.setString( s ); return el; }

// Sets only the kind: the fresh Element already has an empty member map, which writes as {}.
Element Element::makeObject()
{ Element el; el.mValueType = ObjectVal; return el; }

Element Element::makeArray()
{ Element el; el.mValueType = ArrayVal; return el; }


bool Element::IsNumeric() const
{
    return mValueType==IntVal || mValueType==FloatVal || mValueType==DoubleVal;
}


// Works for each of the three numeric kinds, because their setters fill all three number fields.
// An Element set with setDouble(2.9) gives 2 here.
int32_t Element::getInt() const
{ requireNumeric( *this ); return mIntValue; }

float Element::getFloat() const
{ requireNumeric( *this ); return mFloatValue; }

double Element::getDouble() const
{ requireNumeric( *this ); return mDoubleValue; }

bool Element::getBool() const
{
    requireKind( *this, BoolVal, "json mValueType==BoolVal required" );
    return mBoolValue;
}

const String& Element::getString() const
{
    requireKind( *this, StringVal, "json mValueType==StringVal required" );
    return mStringValue;
}

// Returns a copy of the whole list, so changing the result leaves this Element as it was.
ElementList Element::getElements() const
{
    requireKind( *this, ArrayVal, "json mValueType==ArrayVal required" );
    return mElements;
}

MemberMap Element::getMembers() const
{
    requireKind( *this, ObjectVal, sObjectReq );
    return mMembers;
}

bool Element::hasKey( const String& key ) const
{
    requireKind( *this, ObjectVal, sObjectReq );
    return mMembers.find( key ) != mMembers.end();
}

// The reference points into the member map and stays valid when other keys are added. Reading an
// absent key also inserts it as NullVal; call hasKey() first where that is not wanted.
Element& Element::operator[]( const String& key )
{
    requireKind( *this, ObjectVal, sObjectReq );
    return mMembers[key];
}


// Like the other setters, this leaves payloads of other kinds alone: members or a string held
// earlier stay in memory, but are ignored as long as mValueType says IntVal.
void Element::setInt( int32_t i )
{
    mValueType = IntVal;
    mIntValue = i;
    mFloatValue = float( i );
    mDoubleValue = double( i );
}


void Element::setFloat( float f )
{
    mValueType = FloatVal;
    mFloatValue = f;
    mDoubleValue = double( f );
    mIntValue = truncToInt( f );
}


// Narrowing goes through the helpers, so 1e300 is stored with an infinite float and the largest
// int32 beside the exact double.
void Element::setDouble( double d )
{
    mValueType = DoubleVal;
    mDoubleValue = d;
    mFloatValue = toFloat( d );
    mIntValue = truncToInt( d );
}


void Element::setBool( bool yn )
{
    mValueType = BoolVal;
    mBoolValue = yn;
}


void Element::setString( const String& s )
{
    mValueType = StringVal;
    mStringValue = s;
}


// Reader

namespace
{

using View = std::string_view;
constexpr size_t npos = View::npos;

// Accepts vertical tab and form feed besides the four blanks of the JSON standard, and does not
// depend on the locale.
bool isWS( char ch )
{
    return ch==' ' || ch=='\t' || ch=='\n' || ch=='\v' || ch=='\f' || ch=='\r';
}


bool isDigit( char ch )
{ return ch >= '0' && ch <= '9'; }


// Gives 0 to 15, or -1 for a character that is not a hex digit; unicodeEscape() relies on the
// negative value.
int hexVal( char ch )
{
    if ( ch >= '0' && ch <= '9' ) return ch - '0';
    if ( ch >= 'a' && ch <= 'f' ) return ch - 'a' + 10;
    if ( ch >= 'A' && ch <= 'F' ) return ch - 'A' + 10;
    return -1;
}


char lowerAscii( char ch )
{ return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; }


View trimmed( View vw )
{
    while ( !vw.empty() && isWS(vw.front()) ) vw.remove_prefix( 1 );
    while ( !vw.empty() && isWS(vw.back()) ) vw.remove_suffix( 1 );
    return vw;
}


//! Position of the quote closing the string opened at open, or npos
size_t closingQuote( View txt, size_t open )
{
    for ( size_t idx=open+1; idx<txt.size(); idx++ )
    {
	// The character after a backslash is skipped whatever it is, so \" does not end the string,
	// while in \\" the quote does.
	if ( txt[idx] == '\\' )
	    idx++;
	else if ( txt[idx] == '"' )
	    return idx;
    }
    return npos;
}


enum class Match { Found, Missing, Mismatch };

// Finds the bracket that closes the one at open, where depth is the nesting level of that opening
// bracket. The stack holds the closers still expected, innermost last. Close is set only when
// Found is returned; Missing means that the text ran out first.
Match matchBracket( View txt, size_t open, int depth, size_t& close )
{
    std::string stack( 1, txt[open]=='{' ? '}' : ']' );
    for ( size_t idx=open+1; idx<txt.size(); idx++ )
    {
	const char ch = txt[idx];
	if ( ch == '"' )
	{
	    // Jumps over the whole string, so brackets inside quotes do not count: in ["]"] the second
	    // ] is the match.
	    idx = closingQuote( txt, idx );
	    if ( idx == npos )
		return Match::Missing;
	}
	else if ( ch == '{' || ch == '[' )
	{
	    // Too deep is an error anyway: stop scanning right there
	    if ( depth + int(stack.size()) > cMaxDepth )
		return Match::Mismatch;
	    stack.push_back( ch=='{' ? '}' : ']' );
	}
	else if ( ch == '}' || ch == ']' )
	{
	    // The stack cannot be empty here, since the function returns as soon as the last closer is
	    // popped.
	    if ( ch != stack.back() )
		return Match::Mismatch;
	    stack.pop_back();
	    if ( stack.empty() )
		{ close = idx; return Match::Found; }
	}
    }
    return Match::Missing;
}


// Encodes one code point in one to four bytes, the first byte telling the length. For example 0xE9
// lies below 0x800 and gives 0xC3 0xA9. Surrogates must have been combined or replaced before, as
// decodeString() does.
void appendUtf8( std::string& out, uint32_t cp )
{
    if ( cp < 0x80 )
	out += char( cp );
    else if ( cp < 0x800 )
    {
	out += char( 0xC0 | (cp >> 6) );
	out += char( 0x80 | (cp & 0x3F) );
    }
    else if ( cp < 0x10000 )
    {
	out += char( 0xE0 | (cp >> 12) );
	out += char( 0x80 | ((cp >> 6) & 0x3F) );
	out += char( 0x80 | (cp & 0x3F) );
    }
    else
    {
	out += char( 0xF0 | (cp >> 18) );
	out += char( 0x80 | ((cp >> 12) & 0x3F) );
	out += char( 0x80 | ((cp >> 6) & 0x3F) );
	out += char( 0x80 | (cp & 0x3F) );
    }
}


//! The code unit of a \uXXXX at pos (pointing at the backslash), or -1
long unicodeEscape( View txt, size_t pos )
{
    // The length test comes first, so that the reads at pos and pos+1 stay inside the view, also
    // when pos is at or past the end.
    if ( pos+6 > txt.size() || txt[pos] != '\\' || txt[pos+1] != 'u' )
	return -1;
    long val = 0;
    for ( size_t idx=pos+2; idx<pos+6; idx++ )
    {
	const int hv = hexVal( txt[idx] );
	if ( hv < 0 )
	    return -1;
	val = val*16 + hv;
    }
    return val;
}


// Takes the text between the quotes, resolves the escapes and trims the result. Used for string
// values only; keys keep their escapes.
std::string decodeString( View txt )
{
    std::string out;
    out.reserve( txt.size() );
    for ( size_t idx=0; idx<txt.size(); idx++ )
    {
	const char ch = txt[idx];
	if ( ch != '\\' )
	    { out += ch; continue; }
	if ( idx+1 == txt.size() )
	    { out += ch; break; }

	const char esc = txt[++idx];
	switch ( esc )
	{
	    case '"': case '/': case '\\':	out += esc; break;
	    case 'b':	out += '\b'; break;
	    case 'f':	out += '\f'; break;
	    case 'n':	out += '\n'; break;
	    case 'r':	out += '\r'; break;
	    case 't':	out += '\t'; break;
	    case 'u':
	    {
		const long unit = unicodeEscape( txt, idx-1 );
		if ( unit < 0 )
		    break;	// incomplete: dropped with its backslash
		// Moves to the last hex digit; the loop increment then steps past the escape.
		idx += 4;
		uint32_t cp = uint32_t( unit );
		// A high surrogate needs a low one right behind it. D83D followed by DE00 gives 0x10000 +
		// (0x3D << 10) + 0x200 = 0x1F600. With no such partner it becomes the replacement
		// character U+FFFD, and idx stays put so that the next escape is read on its own.
		if ( cp >= 0xD800 && cp < 0xDC00 )
		{
		    const long low = unicodeEscape( txt, idx+1 );
		    if ( low >= 0xDC00 && low < 0xE000 )
		    {
			cp = 0x10000 + ((cp - 0xD800) << 10)
				     + (uint32_t(low) - 0xDC00);
			idx += 6;
		    }
		    else
			cp = 0xFFFD;
		}
		else if ( cp >= 0xDC00 && cp < 0xE000 )
		    cp = 0xFFFD;
		appendUtf8( out, cp );
		break;
	    }
	    default:
		break;		// unknown escape: dropped
	}
    }

    // Trimming follows decoding, so blanks that came from escapes such as \n are removed at both
    // ends as well.
    const View res = trimmed( out );
    return std::string( res );
}


/* Keys are kept verbatim and written back with their valid escapes as they
   are; a raw control byte or an unknown escape would be written as another
   key, so such keys are refused. */
bool isWritableKey( View key )
{
    static const View simpleescs( "\"\\/bfnrt" );
    for ( size_t idx=0; idx<key.size(); idx++ )
    {
	const char ch = key[idx];
	if ( (unsigned char)ch < 0x20 )
	    return false;
	if ( ch != '\\' )
	    continue;
	// Accepts the same escapes as writeKey() copies unchanged. The two lists must stay equal, or a
	// key that is accepted here would come back different.
	if ( idx+1 < key.size() && simpleescs.find(key[idx+1]) != npos )
	    idx++;
	else if ( unicodeEscape(key,idx) >= 0 )
	    idx += 5;
	else
	    return false;
    }
    return true;
}


// Succeeds only if the whole token is a number within double range: 1.5x and 1e999 both fail. The
// plus sign is removed because std::from_chars does not accept one, and only before a digit, so
// that +-5 is still refused.
bool parseDouble( View tok, double& val )
{
    if ( tok.size() > 1 && tok[0] == '+' && isDigit(tok[1]) )
	tok.remove_prefix( 1 );
    const char* end = tok.data() + tok.size();
    const auto res = std::from_chars( tok.data(), end, val,
				      std::chars_format::general );
    return res.ec == std::errc() && res.ptr == end;
}


// Holds no state: position and depth travel as arguments. The depth given to readObject() and
// readArray() is the level of that container, 1 for the outermost.
class Reader
{
public:
    bool	readObject(View,Element&,int depth);
    bool	readArray(View,Element&,int depth);
    bool	readValue(View,size_t& consumed,Element&,int depth);
    bool	readBare(View,Element&);
};


// Takes the text between the braces. Each round finds a quoted key, a colon and a value. Blank
// text gives an empty object, but a trailing comma fails, because after it no further quote is
// found.
bool Reader::readObject( View txt, Element& obj, int depth )
{
    obj = Element::makeObject();
    size_t pos = 0;
    for ( ;; )
    {
	while ( pos < txt.size() && isWS(txt[pos]) )
	    pos++;
	if ( pos >= txt.size() )
	    return true;

	// Skips whatever stands before the next quote, the comma between members included.
	const size_t open = txt.find( '"', pos );
	if ( open == npos )
	    return false;
	const size_t close = closingQuote( txt, open );
	// An empty key is refused together with an unclosed one.
	if ( close == npos || close == open+1 )
	    return false;
	const View rawkey = txt.substr( open+1, close-open-1 );
	if ( !isWritableKey(rawkey) )
	    return false;
	const String key( (std::string(rawkey)) );

	size_t colon = close + 1;
	while ( colon < txt.size() && isWS(txt[colon]) )
	    colon++;
	if ( colon >= txt.size() || txt[colon] != ':' )
	    return false;

	const View rest = txt.substr( colon+1 );
	size_t consumed = 0;
	Element val;
	if ( !readValue(rest,consumed,val,depth) )
	    return false;
	// With duplicate keys the last value wins.
	obj.mMembers[key] = std::move( val );
	// Consumed counts from just after the colon, hence the offset.
	pos = colon + 1 + consumed;
    }
}


// Takes the text between the brackets and cuts it at commas that are outside strings and nested
// brackets. Level only serves to find those commas; whether the brackets really match is checked
// when readValue() gets the item.
bool Reader::readArray( View txt, Element& arr, int depth )
{
    arr = Element::makeArray();
    int level = 0;
    size_t start = 0;
    // Runs one step past the last character, so that the end of the text closes the last item just
    // as a comma does.
    for ( size_t idx=0; idx<=txt.size(); idx++ )
    {
	const bool atend = idx == txt.size();
	if ( !atend )
	{
	    const char ch = txt[idx];
	    if ( ch == '"' )
	    {
		const size_t close = closingQuote( txt, idx );
		// With no closing quote, go to the last character: the loop increment then reaches the
		// end, and the remainder is handled as the last item.
		idx = close == npos ? txt.size()-1 : close;
		continue;
	    }
	    if ( ch == '[' || ch == '{' )
		{ level++; continue; }
	    if ( ch == ']' || ch == '}' )
		{ level--; continue; }
	    if ( ch != ',' || level != 0 )
		continue;
	}

	const View item = txt.substr( start, idx-start );
	size_t consumed = 0;
	Element val;
	if ( !readValue(item,consumed,val,depth) )
	    return false;
	// Text after a complete element is not silently dropped
	if ( !trimmed(item.substr(consumed)).empty() )
	    return false;
	// Null and empty items are left out, so [1,null,,2] gives two elements and later ones move up.
	// This also makes [] an empty array.
	if ( !val.isNull() )
	    arr.mElements.push_back( std::move(val) );
	start = idx + 1;
    }
    return true;
}


// Reads one value from the start of txt. On success consumed never exceeds txt.size(), which both
// callers need, as they continue from there. Blank text counts as success with a NullVal.
bool Reader::readValue( View txt, size_t& consumed, Element& val, int depth )
{
    val = Element();
    size_t pos = 0;
    while ( pos < txt.size() && isWS(txt[pos]) )
	pos++;
    if ( pos >= txt.size() )
	{ consumed = txt.size(); return true; }

    const char first = txt[pos];
    if ( first == '{' || first == '[' )
    {
	if ( depth >= cMaxDepth )
	    return false;
	size_t close = 0;
	// The match is sought before descending, so the nested reader gets exactly the text between
	// the brackets. The search has the level of the new container, depth+1, and stops at brackets
	// that would exceed cMaxDepth.
	const Match match = matchBracket( txt, pos, depth+1, close );
	if ( match == Match::Mismatch )
	    return false;
	// An unclosed bracket takes all remaining text and leaves val a NullVal, without failing the
	// whole text.
	if ( match == Match::Missing )
	    { consumed = txt.size(); return true; }

	const View inner = txt.substr( pos+1, close-pos-1 );
	consumed = close + 1;
	return first == '{' ? readObject( inner, val, depth+1 )
			    : readArray( inner, val, depth+1 );
    }

    if ( first == '"' )
    {
	const size_t close = closingQuote( txt, pos );
	if ( close == npos )
	    return false;
	val.setString( decodeString(txt.substr(pos+1,close-pos-1)) );
	consumed = close + 1;
	return true;
    }

    // A bare value runs up to the next comma; the comma itself is not consumed.
    size_t end = txt.find( ',', pos );
    if ( end == npos )
	end = txt.size();
    consumed = end;
    return readBare( txt.substr(pos,end-pos), val );
}


// Blanks are removed throughout the token, so "1 2" reads as 12. Words are compared in lower case.
// A token left empty succeeds and keeps val a NullVal.
bool Reader::readBare( View raw, Element& val )
{
    std::string tok, lower;
    for ( const char ch : raw )
	if ( !isWS(ch) )
	{
	    tok += ch;
	    lower += lowerAscii( ch );
	}
    if ( tok.empty() )
	return true;
    if ( tok.find_first_of("[]{}") != std::string::npos )
	return false;
    // Must come before the number scan, which would refuse both words for having an 'e' without a
    // digit in front.
    if ( lower == "true" || lower == "false" )
	{ val.setBool( lower == "true" ); return true; }

    // A point or exponent makes the number a double, even if it is whole: 1e3 becomes DoubleVal
    // 1000. Both need a digit before them, so .5 is refused.
    bool hasdigit = false, hase = false, isfloat = false;
    for ( const char ch : tok )
    {
	if ( isDigit(ch) )
	    hasdigit = true;
	else if ( ch == '.' )
	{
	    if ( !hasdigit )
		return false;
	    isfloat = true;
	}
	else if ( ch == 'e' || ch == 'E' )
	{
	    if ( !hasdigit || hase )
		return false;
	    hase = isfloat = true;
	}
    }

    double dval = 0.;
    if ( isfloat )
    {
	if ( !parseDouble(tok,dval) )
	    return false;
	val.setDouble( dval );
	return true;
    }
    if ( lower == "null" )
	return true;

    View digits( tok );
    if ( digits.size() > 1 && digits[0] == '+' && isDigit(digits[1]) )
	digits.remove_prefix( 1 );
    int64_t ival = 0;
    const char* end = digits.data() + digits.size();
    const auto res = std::from_chars( digits.data(), end, ival );
    // Out of range is let through here, because the token then consists of valid digits only and
    // can still be read as a double.
    if ( res.ptr != end || (res.ec != std::errc()
			 && res.ec != std::errc::result_out_of_range) )
	return false;
    // 2147483647 stays an IntVal, 2147483648 becomes a DoubleVal.
    if ( res.ec == std::errc() && ival >= std::numeric_limits<int32_t>::min()
			       && ival <= std::numeric_limits<int32_t>::max() )
    {
	val.setInt( int32_t(ival) );
	return true;
    }
    // Beyond 32 bits: kept as a double
    if ( !parseDouble(tok,dval) )
	return false;
    val.setDouble( dval );
    return true;
}

} // namespace


// Only an object or array is accepted as the outermost value; a lone number or string gives
// NullVal. Containers start at depth 1.
Element parseText( const String& text )
{
    const View txt = trimmed( text.stdStr() );
    if ( txt.size() < 2 )
	return Element();

    Reader reader;
    Element res;
    bool ok = false;
    const View inner = txt.substr( 1, txt.size()-2 );
    if ( txt.front() == '{' && txt.back() == '}' )
	ok = reader.readObject( inner, res, 1 );
    else if ( txt.front() == '[' && txt.back() == ']' )
	ok = reader.readArray( inner, res, 1 );
    // On failure the partly filled result is discarded.
    return ok ? res : Element();
}


// Writer

namespace
{

const char* sHex = "0123456789abcdef";

void appendControl( std::string& out, unsigned char ch )
{
    switch ( ch )
    {
	case '\b':	out += "\\b"; return;
	case '\f':	out += "\\f"; return;
	case '\n':	out += "\\n"; return;
	case '\r':	out += "\\r"; return;
	case '\t':	out += "\\t"; return;
	default:
	    out += "\\u00";
	    out += sHex[ch >> 4];
	    out += sHex[ch & 0xF];
    }
}


void writeString( std::string& out, const String& str )
{
    out += '"';
    for ( const char ch : str.stdStr() )
    {
	// The unsigned copy matters where char is signed: UTF-8 bytes from 0x80 up would be negative,
	// pass the test for control characters and be escaped one by one.
	const unsigned char uch = (unsigned char)ch;
	if ( ch == '"' || ch == '\\' )
	    { out += '\\'; out += ch; }
	else if ( uch < 0x20 )
	    appendControl( out, uch );
	else
	    out += ch;
    }
    out += '"';
}


/* Keys are held as they stood between their quotes. Valid escapes stay as
   they are, so that a key read from a script goes back unchanged; anything
   that would break the text is escaped. */
void writeKey( std::string& out, const String& keytxt )
{
    const std::string& key = keytxt.stdStr();
    static const View simpleescs( "\"\\/bfnrt" );
    out += '"';
    for ( size_t idx=0; idx<key.size(); idx++ )
    {
	const char ch = key[idx];
	const unsigned char uch = (unsigned char)ch;
	if ( ch == '\\' )
	{
	    if ( idx+1 < key.size() && simpleescs.find(key[idx+1]) != npos )
		{ out += ch; out += key[++idx]; }
	    else if ( unicodeEscape(key,idx) >= 0 )
		{ out.append( key, idx, 6 ); idx += 5; }
	    else
		out += "\\\\";
	}
	else if ( ch == '"' )
	    out += "\\\"";
	else if ( uch < 0x20 )
	    appendControl( out, uch );
	else
	    out += ch;
    }
    out += '"';
}


// Appends the shortest form of val, provided that reading it back gives expected. For floats the
// comparison is made after narrowing, since the reader goes through a double first. Nothing is
// appended on failure, so the caller can try another form.
template <class T>
bool appendShortest( std::string& out, T val, double expected, bool asfloat )
{
    char buf[64];
    const auto res = std::to_chars( buf, buf+sizeof(buf), val );
    if ( res.ec != std::errc() )
	return false;
    const View txt( buf, size_t(res.ptr-buf) );
    double back = 0.;
    if ( !parseDouble(txt,back) )
	return false;
    if ( asfloat ? toFloat(back) != float(expected) : back != expected )
	return false;
    out.append( txt );
    // Without a point or exponent the reader would make an IntVal of it.
    if ( txt.find_first_of(".eE") == npos )
	out += ".0";
    return true;
}


// 0.5 is written as 0.500000. For 1e-7 the six decimals give 0.000000, which reads back as 0, so
// the shortest form is used. JSON has no notation for NaN or infinity, hence the null.
void writeReal( std::string& out, double val, bool asfloat )
{
    if ( !std::isfinite(val) )
	{ out += "null"; return; }

    // Six decimals when they keep the value; the shortest exact form else
    char buf[400];
    const auto res = std::to_chars( buf, buf+sizeof(buf), val,
				    std::chars_format::fixed, 6 );
    if ( res.ec == std::errc() )
    {
	const View txt( buf, size_t(res.ptr-buf) );
	double back = 0.;
	if ( parseDouble(txt,back) &&
	     (asfloat ? toFloat(back) == float(val) : back == val) )
	    { out.append( txt ); return; }
    }

    // If the float's own short form does not survive the way through double, the value is written
    // with full double precision.
    if ( asfloat && appendShortest(out,float(val),val,true) )
	return;
    appendShortest( out, val, val, false );
}


// Chooses the payload by mValueType alone. Members come out in the order of the map, sorted by
// key, not in the order in which they were read or added.
void writeValue( std::string& out, const Element& el )
{
    switch ( el.mValueType )
    {
	case StringVal:	writeString( out, el.mStringValue ); break;
	case IntVal:
	{
	    // The longest int32, -2147483648, has 11 characters, so the conversion cannot run out of
	    // space.
	    char buf[16];
	    const auto res = std::to_chars( buf, buf+sizeof(buf), el.mIntValue );
	    out.append( buf, res.ptr );
	    break;
	}
	case FloatVal:	writeReal( out, el.mFloatValue, true ); break;
	case DoubleVal:	writeReal( out, el.mDoubleValue, false ); break;
	case BoolVal:	out += el.mBoolValue ? "true" : "false"; break;
	case ObjectVal:
	{
	    out += '{';
	    bool first = true;
	    for ( const auto& member : el.mMembers )
	    {
		if ( !first )
		    out += ',';
		first = false;
		writeKey( out, member.first );
		out += ':';
		writeValue( out, member.second );
	    }
	    out += '}';
	    break;
	}
	case ArrayVal:
	{
	    out += '[';
	    for ( size_t idx=0; idx<el.mElements.size(); idx++ )
	    {
		if ( idx > 0 )
		    out += ',';
		writeValue( out, el.mElements[idx] );
	    }
	    out += ']';
	    break;
	}
	default:	out += "null"; break;
    }
}

} // namespace


// Mirrors parseText(): only objects and arrays have a text form here, other kinds give an empty
// String.
String toText( const Element& el )
{
    if ( el.mValueType != ObjectVal && el.mValueType != ArrayVal )
	return String();
    std::string out;
    writeValue( out, el );
    return String( out );
}

} // namespace json
