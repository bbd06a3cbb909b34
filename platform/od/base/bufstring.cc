/*
 * Implements the longer text operations and the string set's search, sorting and joining. Editing
 * methods change the text in place and return the object, so calls can be chained.
 * Case-insensitive matching goes through one shared byte-wise comparison, and number conversions
 * go through OD::parseNum(). Sorting first builds an index list, which sort() then uses to
 * rearrange the strings.
 */
#include "bufstring.h"
#include "bufstringset.h"
#include <algorithm>
#include <cctype>
#include <numeric>

// Searches the old text and builds the result apart, so inserted text is never searched again and
// replacing "a" by "aa" ends. Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
// A null 'to' deletes the matches.
BufferString& BufferString::replace( const char* from, const char* to )
{
    if ( !from || !*from ) return *this;
    const std::string f( from ), t( to ? to : "" );
    std::string res;
    size_t pos = 0;
    while ( true )
    {
	const size_t found = s_.find( f, pos );
	if ( found == std::string::npos )
	    { res.append( s_, pos, std::string::npos ); break; }
	res.append( s_, pos, found-pos );
	res += t;
	pos = found + f.size();
    }
    s_ = res;
    return *this;
}

BufferString& BufferString::trimBlanks()
{
    // The unsigned char parameter matters: std::isspace() is undefined for negative values, which
    // bytes above 127 have where char is signed.
    const auto isblank = []( unsigned char c ) { return std::isspace(c); };
    size_t b = 0, e = s_.size();
    while ( b < e && isblank(s_[b]) ) b++;
    while ( e > b && isblank(s_[e-1]) ) e--;
    s_ = s_.substr( b, e-b );
    return *this;
}

BufferString& BufferString::toLower()
{
    for ( auto& c : s_ ) c = char(std::tolower((unsigned char)c));
    return *this;
}

BufferString& BufferString::toUpper()
{
    for ( auto& c : s_ ) c = char(std::toupper((unsigned char)c));
    return *this;
}

// Compares at most nrchar bytes, or the whole texts when nrchar is 0 or negative; null counts as
// empty. "abc" and "ABD" are equal for nrchar 2, but not for 3.
bool caseInsensitiveEqual( const char* a, const char* b, int nrchar )
{
    if ( !a ) a = "";
    if ( !b ) b = "";
    int i = 0;
    for ( ; nrchar<=0 || i<nrchar; i++ )
    {
	if ( std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]) )
	    return false;
	// The bytes are equal at this point, so a terminator in a is one in b too, and the loop never
	// reads past either text.
	if ( !a[i] ) return true;
    }
    return true;
}

bool BufferString::startsWith( const char* p, bool ci ) const
{
    if ( !p ) return true;
    const size_t n = std::strlen( p );
    if ( n > s_.size() ) return false;
    return ci ? caseInsensitiveEqual( s_.c_str(), p, int(n) )
	      : s_.compare( 0, n, p ) == 0;
}

bool BufferString::endsWith( const char* p, bool ci ) const
{
    if ( !p ) return true;
    const size_t n = std::strlen( p );
    // Needed before the subtraction below, which is unsigned and would wrap for a longer suffix.
    if ( n > s_.size() ) return false;
    return ci ? caseInsensitiveEqual( s_.c_str()+s_.size()-n, p, int(n) )
	      : s_.compare( s_.size()-n, n, p ) == 0;
}

// Null is never found, while startsWith() and endsWith() accept a null argument as a match.
bool BufferString::contains( const char* p ) const
{ return p && s_.find( p ) != std::string::npos; }

bool BufferString::isEqual( const char* o, bool ci ) const
{ return ci ? caseInsensitiveEqual( s_.c_str(), o ) : *this == o; }

bool BufferString::isNumber( bool intonly ) const
{ return OD::isNumberText( s_.c_str(), intonly ); }

int BufferString::toInt() const
{ int v = mUdf(int); OD::parseNum( s_.c_str(), v ); return v; }

float BufferString::toFloat() const
{ float v = mUdf(float); OD::parseNum( s_.c_str(), v ); return v; }

double BufferString::toDouble() const
{ double v = mUdf(double); OD::parseNum( s_.c_str(), v ); return v; }


// A negative sz means that the array ends with a null pointer. With an explicit sz, null entries
// are stored as empty strings.
BufferStringSet::BufferStringSet( const char* arr[], int sz )
{
    for ( int i=0; sz<0 ? arr[i]!=nullptr : i<sz; i++ )
	add( arr[i] );
}

// Exact match, first hit; a null s finds an empty string.
int BufferStringSet::indexOf( const char* s ) const
{
    for ( int i=0; i<size(); i++ )
	if ( strs_[i] == s ) return i;
    return -1;
}

// Element k of the result is the position of the string that ranks k-th. Ties keep their order
// when ascending, but reversing also reverses ties: {"b","a","B"} ignoring case gives 1,0,2
// ascending and 2,0,1 descending.
std::vector<int> BufferStringSet::getSortIndexes( bool ci, bool asc ) const
{
    std::vector<int> idxs( strs_.size() );
    std::iota( idxs.begin(), idxs.end(), 0 );
    auto less = [&]( int a, int b )
    {
	if ( !ci ) return strs_[a].stdStr() < strs_[b].stdStr();
	BufferString la( strs_[a] ), lb( strs_[b] );
	return la.toLower().stdStr() < lb.toLower().stdStr();
    };
    std::stable_sort( idxs.begin(), idxs.end(), less );
    if ( !asc ) std::reverse( idxs.begin(), idxs.end() );
    return idxs;
}

void BufferStringSet::sort( bool ci, bool asc )
{
    const auto idxs = getSortIndexes( ci, asc );
    std::vector<BufferString> s; s.reserve( idxs.size() );
    for ( int i : idxs ) s.push_back( strs_[i] );
    strs_ = std::move( s );
}

BufferString BufferStringSet::cat( const char* sep ) const
{
    BufferString res;
    for ( int i=0; i<size(); i++ )
    { if ( i ) res.add( sep ); res.add( strs_[i] ); }
    return res;
}
