/*
 * Keeps an ordered list of text keys and values and converts it to and from typed values and a
 * line-based file format. keys_ and vals_ run in parallel, and index_ speeds up lookup once the
 * list is large, so whatever shifts positions must rebuild it. Typed setters turn numbers into
 * text and end in the text set(); typed getters start from find() and leave their output untouched
 * when they return false. Lists are joined with TABs by joinValue() and taken apart by
 * splitValue(). The file format adds its own layer of escapes on top of that.
 */
#include "iopar.h"
#include "file.h"
#include <cstring>

namespace
{
// Colons are escaped in keys alone, because the reader splits a line at the first unescaped one.
BufferString escape( const char* s, bool iskey )
{
    BufferString res;
    for ( const char* p = s ? s : ""; *p; p++ )
    {
	switch ( *p )
	{
	    case '\\':	res.add( "\\\\" ); break;
	    case '\n':	res.add( "\\n" ); break;
	    case '\r':	res.add( "\\r" ); break;
	    case '\t':	res.add( "\\t" ); break;
	    case ':':	res.add( iskey ? "\\:" : ":" ); break;
	    default:	res.add( *p );
	}
    }
    return res;
}

// False on a dangling or unknown escape.
bool unescape( const char* b, const char* e, BufferString& out )
{
    // Works on the range [b,e), which needs no terminator; out is assigned only on success.
    if ( !std::memchr(b,'\\',size_t(e-b)) )
	{ out.stdStr().assign( b, e ); return true; }
    std::string res;
    for ( const char* p = b; p < e; p++ )
    {
	if ( *p != '\\' ) { res += *p; continue; }
	if ( ++p >= e ) return false;
	switch ( *p )
	{
	    case '\\':	res += '\\'; break;
	    case 'n':	res += '\n'; break;
	    case 'r':	res += '\r'; break;
	    case 't':	res += '\t'; break;
	    case ':':	res += ':'; break;
	    default:	return false;
	}
    }
    out = res;
    return true;
}

template <class T> BufferString valText( T v )
{ return BufferString( OD::numText(v) ); }
}


// Below cIndexFrom entries index_ is kept empty and the keys are searched directly. A null key is
// looked up as "".
int IOPar::indexOf( const char* key ) const
{
    if ( size() < cIndexFrom )
	return keys_.indexOf( key ? key : "" );
    const auto it = index_.find( std::string(key ? key : "") );
    return it == index_.end() ? -1 : it->second;
}

// Needed after a removal or a replacement of the lists, since index_ stores positions.
void IOPar::reIndex()
{
    index_.clear();
    if ( size() < cIndexFrom )
	return;
    index_.reserve( size_t(size()) );
    for ( int i=0; i<size(); i++ )
	index_.emplace( std::string(keys_.get(i).buf()), i );	// first wins
}

const char* IOPar::find( const char* key ) const
{
    // The result points into the stored value, so it must not be kept across changes to this
    // object.
    const int idx = indexOf( key );
    return idx < 0 ? nullptr : vals_.get(idx).buf();
}

void IOPar::removeWithKey( const char* key )
{
    // Removes one entry; a later entry with the same key, if there is one, is then the one found.
    const int idx = indexOf( key );
    if ( idx >= 0 )
	{ keys_.removeSingle(idx); vals_.removeSingle(idx); reIndex(); }
}

bool IOPar::findConflict( BufferString& key, BufferString& firstval,
			  BufferString& otherval ) const
{
    // add() accepts repeated keys while find() shows just the first, so a differing repeat would
    // go unnoticed. Entries a=1, a=1, a=2 report key a with values 1 and 2; equal repeats are no
    // conflict.
    std::unordered_map<std::string,int> first;
    first.reserve( size_t(size()) );
    for ( int i=0; i<size(); i++ )
    {
	const auto res = first.emplace( std::string(keys_.get(i).buf()), i );
	if ( res.second || vals_.get(res.first->second) == vals_.get(i) )
	    continue;
	key = keys_.get( i );
	firstval = vals_.get( res.first->second );
	otherval = vals_.get( i );
	return true;
    }
    return false;
}

void IOPar::set( const char* key, const char* val )
{
    // An existing entry keeps its place in the order; a new key goes to the end.
    const int idx = indexOf( key );
    if ( idx >= 0 )
	vals_.get(idx) = val;
    else
	add( key, val );
}

void IOPar::add( const char* key, const char* val )
{
    keys_.add( key ? key : "" );
    vals_.add( val ? val : "" );
    // On reaching the threshold the earlier entries are not indexed yet, so all are; beyond it one
    // insertion is enough, and emplace keeps the position of an earlier equal key.
    if ( size() == cIndexFrom )
	reIndex();
    else if ( size() > cIndexFrom )
	index_.emplace( std::string(key ? key : ""), size()-1 );
}

template <class T>
void IOPar::setN( const char* key, std::initializer_list<T> vals )
{
    BufferStringSet parts;
    for ( const T& v : vals ) parts.add( OD::numText(v) );
    set( key, joinValue(parts) );
}

template <class T>
bool IOPar::getN( const char* key, std::initializer_list<T*> outs ) const
{ return getNOf( find(key), outs ); }

bool IOPar::getParts( const char* val, double& a, double& b, double& c )
{ return getNOf<double>( val, {&a,&b,&c} ); }

// The number of parts must match exactly and each must parse before an output is written: two
// parts read into three outputs return false and change none.
template <class T>
bool IOPar::getNOf( const char* val, std::initializer_list<T*> outs )
{
    if ( !val ) return false;
    if ( outs.size() <= 4 && !std::strchr(val,'\\') )
    {
	// Nothing escaped: the parts are the text between the TABs, parsed
	// in place (a pick set's locations are read this way).
	T tmp[4];
	size_t nr = 0;
	for ( const char* b = val; ; )
	{
	    const char* tab = std::strchr( b, '\t' );
	    const char* e = tab ? tab : b + std::strlen( b );
	    // The count is tested before the parse, which also keeps nr within tmp's four places.
	    if ( nr == outs.size() || !OD::parseNum(b,e,tmp[nr]) )
		return false;
	    nr++;
	    if ( !tab ) break;
	    b = tab + 1;
	}
	if ( nr != outs.size() ) return false;
	size_t i = 0;
	for ( T* o : outs ) *o = tmp[i++];
	return true;
    }
    // More than four outputs or an escaped value: split and unescape first.
    BufferStringSet parts;
    splitValue( val, parts );
    if ( parts.size() != int(outs.size()) ) return false;
    std::vector<T> tmp( outs.size() );
    for ( size_t i=0; i<outs.size(); i++ )
	if ( !OD::parseNum(parts.get(int(i)).buf(),tmp[i]) )
	    return false;
    size_t i = 0;
    for ( T* o : outs ) *o = tmp[i++];
    return true;
}

void IOPar::set( const char* k, int v )		{ set( k, valText(v) ); }
void IOPar::set( const char* k, od_int64 v )	{ set( k, valText(v) ); }
void IOPar::set( const char* k, float v )	{ set( k, valText(v) ); }
void IOPar::set( const char* k, double v )	{ set( k, valText(v) ); }
void IOPar::setYN( const char* k, bool yn )	{ set( k, yn ? "Yes" : "No" ); }
void IOPar::set( const char* k, int a, int b )	{ setN<int>( k, {a,b} ); }
void IOPar::set( const char* k, int a, int b, int c ) { setN<int>( k, {a,b,c} ); }
void IOPar::set( const char* k, float a, float b ) { setN<float>( k, {a,b} ); }
void IOPar::set( const char* k, float a, float b, float c )
{ setN<float>( k, {a,b,c} ); }
void IOPar::set( const char* k, double a, double b ) { setN<double>( k, {a,b} ); }
void IOPar::set( const char* k, double a, double b, double c )
{ setN<double>( k, {a,b,c} ); }
// Stored as two integers separated by a TAB, the same text as set(k,int,int) gives.
void IOPar::set( const char* k, const BinID& b )
{ setN<int>( k, {b.first,b.second} ); }
void IOPar::set( const char* k, const MultiID& m )
{ set( k, m.toString() ); }

void IOPar::set( const char* k, const BufferStringSet& s )
{ set( k, joinValue(s) ); }

#define mSetTypeSet(T) \
void IOPar::set( const char* k, const TypeSet<T>& ts ) \
{ \
    BufferStringSet parts; \
    for ( const auto& v : ts ) parts.add( OD::numText(v) ); \
    set( k, joinValue(parts) ); \
}
mSetTypeSet(int)
mSetTypeSet(float)
mSetTypeSet(double)

void IOPar::set( const char* k, const TypeSet<MultiID>& ts )
{
    BufferStringSet parts;
    for ( const auto& m : ts ) parts.add( m.toString() );
    set( k, joinValue(parts) );
}

bool IOPar::get( const char* k, BufferString& v ) const
{
    const char* val = find( k );
    if ( !val ) return false;
    v = val;
    return true;
}

bool IOPar::get( const char* k, std::string& v ) const
{
    const char* val = find( k );
    if ( !val ) return false;
    v = val;
    return true;
}

// Parses into a temporary, so the caller's default in v survives a missing key or bad number.
#define mGetNum(T) \
bool IOPar::get( const char* k, T& v ) const \
{ \
    const char* val = find( k ); \
    T tmp; \
    if ( !val || !OD::parseNum(val,tmp) ) return false; \
    v = tmp; return true; \
}
mGetNum(int)
mGetNum(od_int64)
mGetNum(float)
mGetNum(double)

bool IOPar::getYN( const char* k, bool& yn ) const
{
    const char* val = find( k );
    if ( !val ) return false;
    // Blanks around the word and its case are ignored. Text that is neither a yes nor a no returns
    // false and leaves yn as it was.
    BufferString v( val ); v.trimBlanks();
    const char* t = v.buf();
    if ( caseInsensitiveEqual(t,"yes") || caseInsensitiveEqual(t,"y")
      || caseInsensitiveEqual(t,"true") || v == "1" )
	{ yn = true; return true; }
    if ( caseInsensitiveEqual(t,"no") || caseInsensitiveEqual(t,"n")
      || caseInsensitiveEqual(t,"false") || v == "0" )
	{ yn = false; return true; }
    return false;
}

bool IOPar::get( const char* k, int& a, int& b ) const
{ return getN<int>( k, {&a,&b} ); }
bool IOPar::get( const char* k, int& a, int& b, int& c ) const
{ return getN<int>( k, {&a,&b,&c} ); }
bool IOPar::get( const char* k, float& a, float& b ) const
{ return getN<float>( k, {&a,&b} ); }
bool IOPar::get( const char* k, float& a, float& b, float& c ) const
{ return getN<float>( k, {&a,&b,&c} ); }
bool IOPar::get( const char* k, double& a, double& b ) const
{ return getN<double>( k, {&a,&b} ); }
bool IOPar::get( const char* k, double& a, double& b, double& c ) const
{ return getN<double>( k, {&a,&b,&c} ); }
bool IOPar::get( const char* k, BinID& bid ) const
{ return getN<int>( k, {&bid.first,&bid.second} ); }

bool IOPar::get( const char* k, MultiID& m ) const
{
    const char* val = find( k );
    if ( !val ) return false;
    MultiID tmp;
    if ( !tmp.fromString(val) ) return false;
    m = tmp;
    return true;
}

bool IOPar::get( const char* k, BufferStringSet& s ) const
{
    const char* val = find( k );
    if ( !val ) return false;
    // Emptied only once the key is found, as splitValue() appends to what is there.
    s.setEmpty();
    splitValue( val, s );
    return true;
}

// One part that does not parse fails the whole list, and ts keeps its old content.
#define mGetTypeSet(T) \
bool IOPar::get( const char* k, TypeSet<T>& ts ) const \
{ \
    const char* val = find( k ); \
    if ( !val ) return false; \
    BufferStringSet parts; splitValue( val, parts ); \
    TypeSet<T> tmp; \
    for ( const auto& p : parts ) \
    { T v; if ( !OD::parseNum(p.buf(),v) ) return false; tmp.add( v ); } \
    ts = tmp; return true; \
}
mGetTypeSet(int)
mGetTypeSet(float)
mGetTypeSet(double)

bool IOPar::get( const char* k, TypeSet<MultiID>& ts ) const
{
    const char* val = find( k );
    if ( !val ) return false;
    BufferStringSet parts; splitValue( val, parts );
    TypeSet<MultiID> tmp;
    for ( const auto& p : parts )
    {
	MultiID m;
	if ( !m.fromString(p.buf()) ) return false;
	tmp.add( m );
    }
    ts = tmp;
    return true;
}

BufferString IOPar::compKey( const char* k, int nr )
{ return BufferString( k ).add( "." ).add( nr ); }

// Joins with a dot only when both sides have text: "a" and "b" give "a.b", while "" and "b" give
// "b".
BufferString IOPar::compKey( const char* k1, const char* k2 )
{
    BufferString res( k1 );
    if ( k2 && *k2 )
    { if ( !res.isEmpty() ) res.add( "." ); res.add( k2 ); }
    return res;
}

// Stores each entry of iop under "block.key", replacing an entry already there; an empty block
// leaves the keys as they are.
void IOPar::mergeComp( const IOPar& iop, const char* block )
{
    for ( int i=0; i<iop.size(); i++ )
	set( compKey(block,iop.getKey(i).buf()), iop.getValue(i) );
}

void IOPar::merge( const IOPar& iop )
{
    if ( &iop == this ) return;
    // Entries of iop win over those here, and keys found only here stay. Where iop repeats a key,
    // its last value is the one stored.
    for ( int i=0; i<iop.size(); i++ )
	set( iop.getKey(i), iop.getValue(i) );
}

// The caller owns the returned object, which is empty rather than null if nothing matches.
IOPar* IOPar::subselect( const char* block ) const
{
    IOPar* res = new IOPar( name_ );
    const BufferString prefix = BufferString( block ).add( "." );
    for ( int i=0; i<size(); i++ )
    {
	const BufferString& key = keys_.get( i );
	// The prefix includes the dot, so block "a" takes "a.x" as "x" but not "ab.x"; a key of just
	// "a." is left out, as its remainder would be empty.
	if ( key.size() > prefix.size() && key.startsWith(prefix) )
	    res->add( key.buf() + prefix.size(), vals_.get(i) );
    }
    return res;
}

// Appends at least one part: an empty or null value gives a single empty one.
void IOPar::splitValue( const char* val, BufferStringSet& parts )
{
    // Parts hold their tabs escaped, so a raw TAB always separates.
    const char* b = val ? val : "";
    while ( true )
    {
	const char* e = std::strchr( b, '\t' );
	const char* end = e ? e : b + std::strlen( b );
	parts.add( std::string(b,end) );
	if ( !e ) break;
	b = e + 1;
    }
    // Unescaping comes after the split, so a TAB restored inside a part does not separate. A part
    // with an unknown escape, such as C:\data, stays as it is.
    for ( auto& p : parts )
    {
	BufferString un;
	if ( unescape(p.buf(),p.buf()+p.size(),un) )
	    p = un;
    }
}

BufferString IOPar::joinValue( const BufferStringSet& parts )
{
    BufferString res;
    for ( int i=0; i<parts.size(); i++ )
    {
	if ( i ) res.add( '\t' );
	BufferString p( parts.get(i) );
	// Backslashes are doubled first; the other way round, the backslash put in for a TAB would be
	// doubled too.
	p.replace( "\\", "\\\\" ).replace( "\t", "\\t" );
	res.add( p );
    }
    return res;
}

static const char* sHeaderStart = "#IOPar";
static const char* sEndLine = "#end";

BufferString IOPar::toFileText( const char* type ) const
{
    BufferString txt;
    if ( type && *type )
	txt.add( sHeaderStart ).add( ' ' ).add( escape(type,false) ).add('\n');
    for ( int i=0; i<size(); i++ )
    {
	txt.add( escape(keys_.get(i).buf(),true) ).add( ": " );
	// Raw TABs separate multi-value parts and stay raw.
	BufferString v;
	const BufferString& val = vals_.get( i );
	// This layer comes on top of joinValue(): a TAB inside a part is already a backslash and a t,
	// and is written as two backslashes and a t. Reading undoes one layer here and splitValue()
	// the other.
	for ( int c=0; c<val.size(); c++ )
	{
	    const char ch = val[c];
	    if ( ch == '\\' ) v.add( "\\\\" );
	    else if ( ch == '\n' ) v.add( "\\n" );
	    else if ( ch == '\r' ) v.add( "\\r" );
	    else v.add( ch );
	}
	txt.add( v ).add( '\n' );
    }
    txt.add( sEndLine ).add( '\n' );
    return txt;
}

// Parses into local lists and moves them in at the end, so a failed read leaves the present
// entries intact and sets errmsg_.
bool IOPar::fromFileText( const char* txt, const char* type, bool chktype,
			  const char* fnm )
{
    errmsg_.setEmpty();
    const BufferString where = fnm ? BufferString(" in '",fnm,"'")
				   : BufferString();
    auto fail = [&]( const BufferString& msg, int lnr )
    {
	errmsg_ = BufferString( "IOPar::read - ", msg );
	if ( lnr > 0 ) errmsg_.add( " at line " ).add( lnr );
	errmsg_.add( where );
	return false;
    };

    BufferStringSet keys, vals;
    const char* p = txt ? txt : "";
    int lnr = 0;
    bool ended = false, first = true;
    while ( *p )
    {
	lnr++;
	const char* e = std::strchr( p, '\n' );
	if ( !e )
	    return fail( "truncated file (last line incomplete)", lnr );
	// The line is [lb,le), read in place.
	const char* lb = p;
	const char* le = e;
	p = e + 1;
	// Accepts files with CR LF line ends. A CR belonging to a value is written as an escape, so it
	// is not lost here.
	if ( le > lb && le[-1] == '\r' ) le--;
	const size_t len = size_t( le - lb );
	// After the end marker only empty lines may follow.
	if ( ended )
	{
	    if ( len )
		return fail( "text after the end marker", lnr );
	    continue;
	}
	if ( first )
	{
	    first = false;
	    const std::string line( lb, le );
	    const BufferString l( line );
	    if ( l.startsWith(sHeaderStart) && l != sEndLine )
	    {
		// 7 is the length of "#IOPar" plus one space, so "#IOPar Model" gives "Model".
		BufferString ftype( line.size() > 7 ? line.c_str()+7 : "" );
		ftype.trimBlanks();
		if ( chktype && type && ftype != type )
		    return fail( BufferString("file type is '",ftype,
				 "', expected '").add(type).add("'"), lnr );
		continue;
	    }
	    // Without a type check a missing header is fine, and this first line is read as an
	    // ordinary entry.
	    if ( chktype && type && *type )
		return fail( BufferString("no '",type,"' header"), lnr );
	}
	// An entry whose key is "#end" has a colon after it, so it is longer than four characters and
	// does not end the file.
	if ( len == 4 && !std::memcmp(lb,sEndLine,4) )
	    { ended = true; continue; }
	if ( std::memchr(lb,'\0',len) )
	    return fail( "binary data", lnr );

	size_t sep = std::string::npos;
	for ( size_t i=0; i<len; i++ )
	{
	    // Skips the escaped character as well. In "a\:b: 5" the colon at index 2 is passed over
	    // and the one at index 4 separates, giving key "a:b" and value "5".
	    if ( lb[i] == '\\' ) { i++; continue; }
	    if ( lb[i] == ':' ) { sep = i; break; }
	}
	if ( sep == std::string::npos )
	    return fail( "no key separator", lnr );
	BufferString key, val;
	if ( !unescape(lb,lb+sep,key) )
	    return fail( "bad escape in key", lnr );
	size_t vb = sep + 1;
	// Drops just the one space that toFileText() writes; further spaces belong to the value.
	if ( vb < len && lb[vb] == ' ' ) vb++;
	if ( !unescape(lb+vb,le,val) )
	    return fail( "bad escape in value", lnr );
	keys.add( std::move(key) ); vals.add( std::move(val) );
    }
    // Still true when there was no line at all, so an empty text is reported as lacking its
    // header. Line number 0 keeps the position out of the message.
    if ( first && chktype && type && *type )
	return fail( BufferString("no '",type,"' header"), 0 );
    // Catches a file cut off exactly between two lines, which would otherwise look complete.
    if ( !ended )
	return fail( "truncated file (no end marker)", 0 );

    keys_ = std::move( keys ); vals_ = std::move( vals );
    // The old index_ refers to the replaced lists, so it is rebuilt before any lookup.
    reIndex();
    return true;
}

bool IOPar::write( const char* fnm, const char* type ) const
{
    BufferString err;
    if ( !File::writeAtomic(fnm,toFileText(type),err) )
    {
	// write() is const but still reports through errmsg_, hence the cast.
	const_cast<IOPar*>(this)->errmsg_ = BufferString("IOPar::write - ",err);
	return false;
    }
    const_cast<IOPar*>(this)->errmsg_.setEmpty();
    return true;
}

bool IOPar::read( const char* fnm, const char* type, bool chktype )
{
    BufferString txt;
    if ( !File::getContent(fnm,txt) )
    {
	errmsg_ = BufferString( "IOPar::read - cannot read '", fnm, "'" );
	return false;
    }
    // fromFileText() takes a C string and would stop at a zero byte, silently dropping the rest,
    // so the two lengths are compared first.
    if ( int(std::strlen(txt.buf())) != txt.size() )
    {
	errmsg_ = BufferString( "IOPar::read - binary data in '", fnm, "'" );
	return false;
    }
    return fromFileText( txt.buf(), type, chktype, fnm );
}
