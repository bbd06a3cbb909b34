/*
 * Holds strings in the order they were added, duplicates included, in one vector. The add
 * overloads differ in what they copy or move in, and return the set itself so that calls chain.
 * References and iterators handed out point into the vector: adding, inserting, removing or
 * sorting can invalidate them or put another string under them.
 */
#pragma once
#include "bufstring.h"
#include <vector>
#include <initializer_list>

class mExpBasic BufferStringSet
{
public:
			BufferStringSet()		{}
			BufferStringSet( std::initializer_list<const char*> l )
			{ for ( auto s : l ) add( s ); }
			BufferStringSet( const char* arr[], int sz=-1 );

    int			size() const		{ return int(strs_.size()); }
    bool		isEmpty() const		{ return strs_.empty(); }
    void		setEmpty()		{ strs_.clear(); }
    bool		validIdx( int i ) const { return i>=0 && i<size(); }
    // Does no range check; an index that may be out of range needs validIdx() first.
    BufferString&	get( int i )		{ return strs_[i]; }
    const BufferString& get( int i ) const	{ return strs_[i]; }
    BufferString&	operator[]( int i )	{ return strs_[i]; }
    const BufferString& operator[]( int i ) const { return strs_[i]; }
    // Needs a set that is not empty, as does last().
    const BufferString& first() const		{ return strs_.front(); }
    const BufferString& last() const		{ return strs_.back(); }

    BufferStringSet&	add( const char* s )
			{ strs_.emplace_back( s ); return *this; }
    BufferStringSet&	add( const BufferString& s )
			{ strs_.push_back( s ); return *this; }
    BufferStringSet&	add( const std::string& s )
			{ strs_.emplace_back( s ); return *this; }
    BufferStringSet&	add( BufferString&& s )
			{ strs_.push_back( std::move(s) ); return *this; }
    BufferStringSet&	add( const BufferStringSet& o )
			{ for ( const auto& s : o.strs_ ) strs_.push_back(s);
			  return *this; }
    // Returns false and leaves the set as it was when the string is present.
    bool		addIfNew( const char* s )
			{ if ( isPresent(s) ) return false; add(s); return true; }
    int			indexOf( const char* s ) const;
    bool		isPresent( const char* s ) const
			{ return indexOf(s) >= 0; }
    void		removeSingle( int i )
			{ strs_.erase( strs_.begin()+i ); }
    void		erase()				{ strs_.clear(); }
    // i runs from 0 to size(); size() itself appends, and strings from i on move up one place.
    void		insertAt( const char* s, int i )
			{ strs_.insert( strs_.begin()+i, BufferString(s) ); }
    bool		operator==( const BufferStringSet& o ) const
			{ return strs_ == o.strs_; }

    // Case-sensitive ascending unless asked otherwise.
    std::vector<int>	getSortIndexes(bool caseinsens=false,
				       bool asc=true) const;
    void		sort(bool caseinsens=false,bool asc=true);
    BufferString	cat(const char* sep="\n") const;

    auto		begin()		{ return strs_.begin(); }
    auto		end()		{ return strs_.end(); }
    auto		begin() const	{ return strs_.begin(); }
    auto		end() const	{ return strs_.end(); }

protected:
    std::vector<BufferString> strs_;
};
