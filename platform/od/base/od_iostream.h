/*
 * Declares a writer that sends text straight to a stdio file and a reader that walks over file
 * content held in memory. Both format or parse numbers through the OD number functions and keep
 * their error state in flags, which isOK() combines.
 */
#pragma once
// Text file streams with locale-independent numbers.

#include "bufstring.h"
#include <cstdio>

// Owns its FILE handle. Copying is deleted because two owners would close the same handle twice.
class mExpBasic od_ostream
{
public:
			// Creates the file, or empties an existing one.
			od_ostream(const char* fnm);
			od_ostream( const BufferString& f ) : od_ostream(f.buf()) {}
			~od_ostream();
			od_ostream( const od_ostream& ) = delete;
    bool		isOK() const	{ return fp_ && !bad_; }
    void		close();
    const BufferString&	fileName() const { return fnm_; }

    od_ostream&		operator<<(const char*);
    od_ostream&		operator<<( const BufferString& s )
			{ return *this << s.buf(); }
    od_ostream&		operator<<( const std::string& s )
			{ return *this << s.c_str(); }
    od_ostream&		operator<<(char);
    od_ostream&		operator<<(int);
    od_ostream&		operator<<(od_int64);
    od_ostream&		operator<<(float);
    od_ostream&		operator<<(double);
    od_ostream&		add( const char* s )	{ return *this << s; }

protected:
    FILE*		fp_ = nullptr;
    bool		bad_ = false;
    BufferString	fnm_;
};

// bad_ means the file could not be loaded and blocks reading. fail_ records a read at the end or
// an unparsable number; it stays set but does not block later reads.
class mExpBasic od_istream
{
public:
			od_istream(const char* fnm);
			od_istream( const BufferString& f ) : od_istream(f.buf()) {}
			~od_istream();
			od_istream( const od_istream& ) = delete;
    // False after a failed open or a failed read.
    bool		isOK() const	{ return !bad_ && !fail_; }
    bool		isBad() const	{ return bad_; }
    bool		atEOF() const;
    const BufferString&	fileName() const { return fnm_; }

    // A whitespace-separated word; false at end of file.
    bool		getWord(BufferString&);
    bool		get( BufferString& w )	{ return getWord( w ); }
    bool		get(int&);
    bool		get(od_int64&);
    bool		get(float&);
    bool		get(double&);
    // Up to the next LF (not included); false at end of file.
    bool		getLine(BufferString&);
    void		skipLine();
    // The operators drop the result, so test isOK() after a chain; a variable whose read failed
    // keeps its old value.
    od_istream&		operator>>( BufferString& w ) { getWord(w); return *this; }
    od_istream&		operator>>( int& v )	{ get(v); return *this; }
    od_istream&		operator>>( float& v )	{ get(v); return *this; }
    od_istream&		operator>>( double& v )	{ get(v); return *this; }

protected:
    BufferString	content_;
    // Byte index in content_ of the next unread character.
    size_t		pos_ = 0;
    bool		bad_ = false;
    bool		fail_ = false;
    BufferString	fnm_;
    // Defined in the source file, so a further number type needs its own get() overload there.
    template <class T> bool getNum(T&);
};
