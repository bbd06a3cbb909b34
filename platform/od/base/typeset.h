/*
 * Wraps std::vector in containers with int sizes and indices: one for values, one for pointers it
 * does not own, and a derived one that deletes its objects when it is erased or destroyed. Access
 * by index goes straight to the vector without a bounds check, so the caller has to know that the
 * index is valid. Taking a pointer out of a set does not delete the object, not even in the owning
 * set, so from then on the caller is responsible for it.
 */
#pragma once
// The host's containers: TypeSet (values), ObjectSet (non-owning pointers)
// and ManagedObjectSet (owning pointers).

#include "commondefs.h"
#include <algorithm>
#include <vector>
#include <initializer_list>

template <class T>
class TypeSet
{
public:
    typedef int		size_type;
			TypeSet()				{}
			// Braces select the initializer list instead: TypeSet<int>(3,0) holds three zeros, but
			// TypeSet<int>{3,0} holds 3 and 0.
			TypeSet( int n, const T& v ) : v_(n,v)	{}
			TypeSet( std::initializer_list<T> l ) : v_(l)	{}
			TypeSet( const std::vector<T>& v ) : v_(v)	{}

    int			size() const		{ return int(v_.size()); }
    bool		isEmpty() const		{ return v_.empty(); }
    // The index is taken as 64 bits, so a value too large for int is refused instead of being cut
    // down to one that looks valid.
    bool		validIdx( od_int64 i ) const
			{ return i>=0 && i<od_int64(v_.size()); }
    T&			operator[]( int i )		{ return v_[i]; }
    const T&		operator[]( int i ) const	{ return v_[i]; }
    T&			get( int i )			{ return v_[i]; }
    const T&		get( int i ) const		{ return v_[i]; }
    // The set must not be empty here or in last() and pop(), unlike in ObjectSet, where these give
    // null.
    T&			first()			{ return v_.front(); }
    const T&		first() const		{ return v_.front(); }
    T&			last()			{ return v_.back(); }
    const T&		last() const		{ return v_.back(); }
    // The pointer holds until the set grows beyond its capacity, as the vector then moves its
    // elements.
    T*			arr()			{ return v_.data(); }
    const T*		arr() const		{ return v_.data(); }

    TypeSet&		add( const T& t )	{ v_.push_back( t ); return *this; }
    TypeSet&		operator+=( const T& t ) { return add( t ); }
    // Pass another set than this one, since a vector may not insert a range of its own elements.
    TypeSet&		append( const TypeSet& o )
			{ v_.insert( v_.end(), o.v_.begin(), o.v_.end() );
			  return *this; }
    bool		addIfNew( const T& t )
			{ if ( isPresent(t) ) return false; add(t); return true; }
    void		insert( int i, const T& t )
			{ v_.insert( v_.begin()+i, t ); }
    // The fill value goes only into new places: growing from 2 to 4 keeps the first two. Shrinking
    // drops the tail.
    bool		setSize( int n, const T& fill=T() )
			{ v_.resize( n, fill ); return true; }
    void		setAll( const T& t )
			{ std::fill( v_.begin(), v_.end(), t ); }
    void		erase()			{ v_.clear(); }
    void		setEmpty()		{ v_.clear(); }
    void		removeSingle( int i )	{ v_.erase( v_.begin()+i ); }
    // Both ends are included: removing 1 to 3 from five values leaves the first and the last.
    void		removeRange( int i0, int i1 )
			{ v_.erase( v_.begin()+i0, v_.begin()+i1+1 ); }
    T			pop()
			{ T t = v_.back(); v_.pop_back(); return t; }
    int			indexOf( const T& t ) const
			{ auto it = std::find( v_.begin(), v_.end(), t );
			  return it==v_.end() ? -1 : int(it-v_.begin()); }
    bool		isPresent( const T& t ) const { return indexOf(t)>=0; }
    bool		operator==( const TypeSet& o ) const { return v_==o.v_; }
    bool		operator!=( const TypeSet& o ) const { return v_!=o.v_; }

    std::vector<T>&	vec()			{ return v_; }
    const std::vector<T>& vec() const		{ return v_; }
    auto		begin()		{ return v_.begin(); }
    auto		end()		{ return v_.end(); }
    auto		begin() const	{ return v_.begin(); }
    auto		end() const	{ return v_.end(); }

protected:
    std::vector<T>	v_;
};


// Copying a set copies the pointers only, so both sets then refer to the same objects.
template <class T>
class ObjectSet
{
public:
			ObjectSet()		{}
    virtual		~ObjectSet()		{}
			ObjectSet( const ObjectSet& ) = default;
    ObjectSet&		operator=( const ObjectSet& ) = default;

    int			size() const		{ return int(v_.size()); }
    bool		isEmpty() const		{ return v_.empty(); }
    bool		validIdx( od_int64 i ) const
			{ return i>=0 && i<od_int64(v_.size()); }
    // With nulls allowed, add(null) keeps index alignment with other lists.
    void		allowNull( bool yn=true )	{ allownull_ = yn; }
    bool		nullAllowed() const		{ return allownull_; }

    T*			operator[]( int i )		{ return v_[i]; }
    const T*		operator[]( int i ) const	{ return v_[i]; }
    T*			get( int i )			{ return v_[i]; }
    const T*		get( int i ) const		{ return v_[i]; }
    T*			first()			{ return v_.empty() ? nullptr : v_.front(); }
    T*			last()			{ return v_.empty() ? nullptr : v_.back(); }

    // A null is dropped silently unless nulls are allowed, so the size may be the same after the
    // call.
    ObjectSet&		add( T* t )
			{ if ( t || allownull_ ) v_.push_back( t ); return *this; }
    ObjectSet&		operator+=( T* t )	{ return add( t ); }
    bool		addIfNew( T* t )
			{ if ( isPresent(t) ) return false; add(t); return true; }
    void		insertAt( T* t, int i )	{ v_.insert( v_.begin()+i, t ); }
    T*			replace( int i, T* t )
			{ T* old = v_[i]; v_[i] = t; return old; }
    // Compares addresses, so an equal object stored elsewhere is not found.
    int			indexOf( const T* t ) const
			{ for ( size_t i=0; i<v_.size(); i++ )
			      if ( v_[i] == t ) return int(i);
			  return -1; }
    bool		isPresent( const T* t ) const { return indexOf(t)>=0; }
    T*			removeSingle( int i )
			{ T* t = v_[i]; v_.erase( v_.begin()+i ); return t; }
    T*			pop()
			{ if ( v_.empty() ) return nullptr;
			  T* t = v_.back(); v_.pop_back(); return t; }
    ObjectSet&		operator-=( T* t )
			{ const int i = indexOf( t ); if ( i>=0 ) removeSingle(i);
			  return *this; }
    // Being virtual, this also deletes the objects when setEmpty() is called on an owning set
    // through a base reference.
    virtual void	erase()			{ v_.clear(); }
    void		setEmpty()		{ erase(); }
    // New places are null whatever allowNull() says, so code that walks the set afterwards has to
    // expect nulls. Shrinking drops pointers without deleting the objects.
    void		setSize( int n )
			{ v_.resize( n, nullptr ); }

    auto		begin()		{ return v_.begin(); }
    auto		end()		{ return v_.end(); }
    auto		begin() const	{ return v_.begin(); }
    auto		end() const	{ return v_.end(); }

protected:
    std::vector<T*>	v_;
    bool		allownull_ = false;
};

// Null entries do no harm, as delete ignores them. During the loop the set still holds pointers to
// objects already deleted, so the destructor of T must not read the set.
template <class T>
inline void deepErase( ObjectSet<T>& os )
{
    for ( int i=0; i<os.size(); i++ ) delete os[i];
    // The qualified name bypasses the virtual call. ManagedObjectSet::erase() calls this function,
    // so a virtual call would recurse without end.
    os.ObjectSet<T>::erase();
}


// Each object must be in the set once only and must come from new, because erasing deletes every
// entry.
template <class T>
class ManagedObjectSet : public ObjectSet<T>
{
public:
			ManagedObjectSet()		{}
			// The base destructor only drops the vector, so the objects have to be deleted here.
			~ManagedObjectSet()		{ erase(); }
			// A copy would hold the same pointers and delete the objects a second time.
			ManagedObjectSet( const ManagedObjectSet& ) = delete;
    ManagedObjectSet&	operator=( const ManagedObjectSet& ) = delete;
    void		erase() override		{ deepErase( *this ); }
};
