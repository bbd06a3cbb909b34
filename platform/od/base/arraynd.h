/*
 * Stores a two-dimensional grid of values in one linear block and converts between (row, column)
 * positions and linear offsets. The size class does the arithmetic, the abstract array defines
 * access through virtual calls, and the implementation keeps a vector whose length matches its
 * size object. Element access is unchecked, so callers test isOK() after sizing and validPos()
 * where an index may be out of range.
 */
#pragma once
// Two-dimensional arrays: first index inline (row), second crossline
// (column); values stored row after row.

#include "commondefs.h"
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

class Array2DInfo
{
public:
			// Negative sizes become 0 here, whereas Array2DImpl::setSize() refuses them.
			Array2DInfo( int n1=0, int n2=0 )
			    : sz1_(n1<0?0:n1), sz2_(n2<0?0:n2)		{}
    int			getNDim() const		{ return 2; }
    int			getSize( int dim ) const
			{ return dim==0 ? sz1_ : (dim==1 ? sz2_ : 0); }
    // A negative size or a dimension other than 0 and 1 returns false and leaves both sizes as
    // they were.
    bool		setSize( int dim, int n )
			{ if ( n < 0 || dim < 0 || dim > 1 ) return false;
			  (dim==0 ? sz1_ : sz2_) = n; return true; }
    // Widened before multiplying: 50000 x 50000 is 2.5 billion, which does not fit a 32-bit int.
    od_int64		totalSize() const	{ return od_int64(sz1_)*sz2_; }
    bool		validPos( int i, int j ) const
			{ return i>=0 && j>=0 && i<sz1_ && j<sz2_; }
    bool		validPos( const int* pos ) const
			{ return validPos( pos[0], pos[1] ); }
    // No range check: with sizes 3 x 4, (1,2) gives 6, but column 4 of row 0 gives 4, which is
    // really (1,0).
    od_int64		getOffset( int i, int j ) const
			{ return od_int64(i)*sz2_ + j; }
    // Position (i, j) of a linear index; false outside the array.
    bool		getArrayPos( od_int64 idx, int* pos ) const
			{
			    // Also guards the divisions below, because a zero sz2_ makes totalSize() 0 and
			    // every index is then rejected. With sizes 3 x 4, index 6 gives (1,2).
			    if ( idx < 0 || idx >= totalSize() ) return false;
			    pos[0] = int( idx / sz2_ );
			    pos[1] = int( idx % sz2_ );
			    return true;
			}
    bool		operator==( const Array2DInfo& o ) const
			{ return sz1_==o.sz1_ && sz2_==o.sz2_; }

protected:
    int			sz1_;
    int			sz2_;
};


template <class T>
class Array2D
{
public:
    virtual		~Array2D()		{}
    // False when the storage could not be had.
    virtual bool	isOK() const		= 0;
    virtual const Array2DInfo& info() const	= 0;
    virtual T		get(int i,int j) const	= 0;
    virtual void	set(int i,int j,T)	= 0;
    virtual bool	setSize(int n1,int n2)	= 0;
    virtual void	setAll(T)		= 0;
    // Contiguous storage (row after row), or null.
    virtual T*		getData()		{ return nullptr; }
    virtual const T*	getData() const		{ return nullptr; }

    T			getND( const int* pos ) const
			{ return get( pos[0], pos[1] ); }
    void		setND( const int* pos, T v )
			{ set( pos[0], pos[1], v ); }
    od_int64		totalSize() const	{ return info().totalSize(); }
};


template <class T>
class Array2DImpl : public Array2D<T>
{
public:
			Array2DImpl( int n1, int n2 )	{ setSize( n1, n2 ); }
			Array2DImpl( const Array2DInfo& inf )
			{ setSize( inf.getSize(0), inf.getSize(1) ); }
			// Accepts any implementation and copies value by value through get(); the copy
			// constructor below can copy the vector directly.
			Array2DImpl( const Array2D<T>& o )
			{ copyFrom( o ); }
			Array2DImpl( const Array2DImpl& o )
			    : Array2D<T>(), info_(o.info_), data_(o.data_)
			    , ok_(o.ok_)		{}
    Array2DImpl&	operator=( const Array2DImpl& o )
			{ info_ = o.info_; data_ = o.data_; ok_ = o.ok_;
			  return *this; }

    bool		isOK() const override	{ return ok_; }
    const Array2DInfo&	info() const override	{ return info_; }
    T			get( int i, int j ) const override
			{ return data_[ size_t(info_.getOffset(i,j)) ]; }
    void		set( int i, int j, T v ) override
			{ data_[ size_t(info_.getOffset(i,j)) ] = v; }
    // Contents are not kept; a failed allocation leaves an empty, not-OK
    // array.
    bool		setSize( int n1, int n2 ) override
			{
			    // Emptied first, so the resize() below value-initialises every element (0 for
			    // numeric types) and no old value shows up in the new layout.
			    data_.clear();
			    info_ = Array2DInfo();
			    ok_ = false;
			    if ( n1 < 0 || n2 < 0 ) return false;
			    try { data_.resize( size_t(n1)*size_t(n2) ); }
			    catch ( const std::bad_alloc& ) { return false; }
			    catch ( const std::length_error& ) { return false; }
			    // Set only once the storage exists, so info_ never promises more elements than
			    // data_ holds.
			    info_ = Array2DInfo( n1, n2 );
			    ok_ = true;
			    return true;
			}
    void		setAll( T v ) override
			{ for ( auto& d : data_ ) d = v; }
    // Null does not by itself mean failure: a 0 x 5 array is OK but has no elements.
    T*			getData() override
			{ return data_.empty() ? nullptr : data_.data(); }
    const T*		getData() const override
			{ return data_.empty() ? nullptr : data_.data(); }
    void		copyFrom( const Array2D<T>& o )
			{
			    // When the allocation fails this array stays empty and not OK; the caller finds
			    // out through isOK().
			    if ( !setSize(o.info().getSize(0),
					  o.info().getSize(1)) ) return;
			    for ( int i=0; i<info_.getSize(0); i++ )
				for ( int j=0; j<info_.getSize(1); j++ )
				    set( i, j, o.get(i,j) );
			}

protected:
    Array2DInfo		info_;
    std::vector<T>	data_;
    bool		ok_ = false;
};
