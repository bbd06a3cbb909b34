/*
 * Two move-or-release owners, one freeing with delete and one with delete [], so the pointer given
 * must come from the matching form of new. Assigning a raw pointer takes ownership and frees the
 * previous one.
 */
#pragma once
// Owning pointers.

#include <memory>

template <class T>
class PtrMan
{
public:
			PtrMan( T* p=nullptr ) : p_(p)	{}
			PtrMan( const PtrMan& ) = delete;
			PtrMan( PtrMan&& o ) : p_(o.release())	{}
			~PtrMan()			{ delete p_; }
    PtrMan&		operator=( const PtrMan& ) = delete;
    // Assigning the pointer already held does nothing; without the test the object would be
    // deleted and still pointed to.
    PtrMan&		operator=( T* p )
			{ if ( p != p_ ) { delete p_; p_ = p; } return *this; }
    PtrMan&		operator=( PtrMan&& o )
			{ if ( this != &o ) { delete p_; p_ = o.release(); }
			  return *this; }

    T*			ptr() const		{ return p_; }
    T*			operator->() const	{ return p_; }
    T&			operator*() const	{ return *p_; }
    // Lends the pointer; ownership stays here.
    operator		T*() const		{ return p_; }
    bool		operator!() const	{ return !p_; }
    T*			release()		{ T* p = p_; p_ = nullptr; return p; }
    void		set( T* p )		{ *this = p; }

protected:
    T*			p_;
};

template <class T>
class ArrPtrMan
{
public:
			ArrPtrMan( T* p=nullptr ) : p_(p)	{}
			ArrPtrMan( const ArrPtrMan& ) = delete;
			~ArrPtrMan()		{ delete [] p_; }
    ArrPtrMan&		operator=( T* p )
			{ if ( p != p_ ) { delete [] p_; p_ = p; } return *this; }
    T*			ptr() const		{ return p_; }
    operator		T*() const		{ return p_; }
    T*			release()		{ T* p = p_; p_ = nullptr; return p; }

protected:
    T*			p_;
};
