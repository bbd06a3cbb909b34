/*
 * Stores two ints that serve as grid position, row and column, or step-out. The base pair supplies
 * equality and ordering, BinID adds component-wise arithmetic and an undefined value, and the hash
 * lets a BinID key unordered containers. The named accessors alias the same two fields, so a write
 * through row() also changes inl() and lineNr().
 */
#pragma once
// Inline/crossline positions. BinID is the 3D grid position; also used for
// step-outs and offsets (component-wise arithmetic).

#include "bufstring.h"
#include <functional>

namespace Pos
{
class IdxPair
{
public:
    typedef int		IdxType;
			IdxPair() : first(0), second(0)	{}
			IdxPair( int f, int s ) : first(f), second(s)	{}
    bool		operator==( const IdxPair& o ) const
			{ return first==o.first && second==o.second; }
    bool		operator!=( const IdxPair& o ) const
			{ return !(*this == o); }
    // Orders by first and uses second only to break ties, so (1,9) comes before (2,0).
    bool		operator<( const IdxPair& o ) const
			{ return first<o.first || (first==o.first && second<o.second); }
    int			first;
    int			second;
};
}

class BinID : public Pos::IdxPair
{
public:
			BinID() {}
			BinID( int i, int c ) : Pos::IdxPair(i,c)	{}
			BinID( const Pos::IdxPair& p ) : Pos::IdxPair(p)	{}

    int&		inl()		{ return first; }
    int		inl() const	{ return first; }
    int&		crl()		{ return second; }
    int		crl() const	{ return second; }
    int&		lineNr()	{ return first; }
    int		lineNr() const	{ return first; }
    int&		trcNr()		{ return second; }
    int		trcNr() const	{ return second; }
    int&		row()		{ return first; }
    int		row() const	{ return first; }
    int&		col()		{ return second; }
    int		col() const	{ return second; }

    BinID		operator+( const BinID& o ) const
			{ return BinID( first+o.first, second+o.second ); }
    BinID		operator-( const BinID& o ) const
			{ return BinID( first-o.first, second-o.second ); }
    BinID		operator*( const BinID& o ) const
			{ return BinID( first*o.first, second*o.second ); }
    BinID		operator*( int f ) const
			{ return BinID( first*f, second*f ); }
    BinID		operator-() const	{ return BinID(-first,-second); }
    BinID&		operator+=( const BinID& o )
			{ first += o.first; second += o.second; return *this; }
    BinID&		operator-=( const BinID& o )
			{ first -= o.first; second -= o.second; return *this; }

    static BinID	udf()	{ return BinID( mUdf(int), mUdf(int) ); }
    // One undefined part is enough to make the whole position undefined.
    bool		isUdf() const	{ return mIsUdf(first) || mIsUdf(second); }
    BufferString	toString() const
			{ return BufferString( "", first ).add("/").add(second); }
};

typedef BinID RowCol;

template <>
struct std::hash<BinID>
{
    // Puts first in the upper 32 bits and second in the lower. The casts to unsigned keep a
    // negative second from sign-extending over first: (1,-1) packs to 0x00000001FFFFFFFF.
    size_t operator()( const BinID& b ) const noexcept
    { return std::hash<od_uint64>()( (od_uint64(unsigned(b.first))<<32)
				     ^ od_uint64(unsigned(b.second)) ); }
};
