/*
 * Writes text files through C stdio and reads them from memory. The input stream loads the whole
 * file on construction, then words, numbers and lines all advance one shared position through that
 * text. Numbers are read as words first and parsed afterwards. Errors set flags instead of
 * throwing, so calls can be chained.
 */
#include "od_iostream.h"
#include "file.h"

od_ostream::od_ostream( const char* fnm )
    : fnm_(fnm)
{
    // Binary mode keeps LF as written. A null or empty name leaves fp_ null, which turns later
    // writes into no-ops.
    fp_ = fnm && *fnm ? std::fopen( fnm, "wb" ) : nullptr;
}

od_ostream::~od_ostream()	{ close(); }

void od_ostream::close()
{
    // The destructor closes as well, so a second call must do nothing.
    if ( !fp_ ) return;
    if ( std::fclose(fp_) != 0 ) bad_ = true;
    fp_ = nullptr;
}

od_ostream& od_ostream::operator<<( const char* s )
{
    if ( fp_ && s && std::fputs(s,fp_) < 0 ) bad_ = true;
    return *this;
}

od_ostream& od_ostream::operator<<( char c )
{
    if ( fp_ && std::fputc(c,fp_) == EOF ) bad_ = true;
    return *this;
}

od_ostream& od_ostream::operator<<( int v )	{ return *this << OD::numText(v).c_str(); }
od_ostream& od_ostream::operator<<( od_int64 v ) { return *this << OD::numText(v).c_str(); }
od_ostream& od_ostream::operator<<( float v )	{ return *this << OD::numText(v).c_str(); }
od_ostream& od_ostream::operator<<( double v )	{ return *this << OD::numText(v).c_str(); }


od_istream::od_istream( const char* fnm )
    : fnm_(fnm)
{
    if ( !File::getContent(fnm,content_) )
	bad_ = true;
}

od_istream::~od_istream() {}

bool od_istream::atEOF() const { return pos_ >= size_t(content_.size()); }

static bool isWS( char c ) { return c==' ' || c=='\t' || c=='\n' || c=='\r'; }

bool od_istream::getWord( BufferString& w )
{
    if ( bad_ ) return false;
    const std::string& s = content_.stdStr();
    while ( pos_ < s.size() && isWS(s[pos_]) ) pos_++;
    // Having only blanks left counts as a failed read, not as an empty word.
    if ( pos_ >= s.size() ) { fail_ = true; return false; }
    const size_t b = pos_;
    while ( pos_ < s.size() && !isWS(s[pos_]) ) pos_++;
    // The separator stays unread: after the word "12" of "12 abc", getLine() returns " abc".
    w = s.substr( b, pos_-b );
    return true;
}

template <class T>
bool od_istream::getNum( T& v )
{
    BufferString w;
    if ( !getWord(w) ) return false;
    T tmp;
    // The word is already consumed at this point, so a failed number is not offered again to the
    // next read.
    if ( !OD::parseNum(w.buf(),tmp) ) { fail_ = true; return false; }
    v = tmp;
    return true;
}

bool od_istream::get( int& v )		{ return getNum( v ); }
bool od_istream::get( od_int64& v )	{ return getNum( v ); }
bool od_istream::get( float& v )	{ return getNum( v ); }
bool od_istream::get( double& v )	{ return getNum( v ); }

bool od_istream::getLine( BufferString& line )
{
    if ( bad_ ) return false;
    const std::string& s = content_.stdStr();
    if ( pos_ >= s.size() ) { fail_ = true; return false; }
    const size_t e = s.find( '\n', pos_ );
    const size_t end = e == std::string::npos ? s.size() : e;
    std::string l = s.substr( pos_, end-pos_ );
    if ( !l.empty() && l.back() == '\r' ) l.pop_back();
    line = l;
    // Steps over the LF. A final LF yields no extra empty line: "a\n" gives "a", then false.
    pos_ = e == std::string::npos ? s.size() : e+1;
    return true;
}

void od_istream::skipLine()
{ BufferString dum; getLine( dum ); }
