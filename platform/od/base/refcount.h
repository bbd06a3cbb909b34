#pragma once
// Reference-counted objects: deleted when the count drops to zero;
// unRefNoDelete() lowers the count without deleting (hand-over of a fresh
// object to its first real owner).

#include "commondefs.h"
#include <atomic>

namespace RefCount
{
class mExpBasic Referenced
{
public:
    void		ref() const	{ count_++; }
    void		unRef() const
			{ if ( --count_ <= 0 ) delete this; }
    void		unRefNoDelete() const	{ count_--; }
    int			nrRefs() const		{ return count_; }

protected:
			Referenced()			{}
			Referenced( const Referenced& ) : count_(0)	{}
    Referenced&		operator=( const Referenced& ) { return *this; }
    virtual		~Referenced()			{}

private:
    mutable std::atomic<int> count_ = 0;
};
}

#define mRefCountImpl(cls) public: using RefCount::Referenced::ref; protected:

template <class T>
class RefMan
{
public:
			RefMan( T* p=nullptr ) : p_(p)	{ if ( p_ ) p_->ref(); }
			RefMan( const RefMan& o ) : RefMan(o.p_)	{}
			~RefMan()			{ if ( p_ ) p_->unRef(); }
    RefMan&		operator=( const RefMan& o ) { return (*this = o.p_); }
    RefMan&		operator=( T* p )
			{ if ( p ) p->ref(); if ( p_ ) p_->unRef(); p_ = p;
			  return *this; }
    T*			ptr() const		{ return p_; }
    T*			operator->() const	{ return p_; }
    T&			operator*() const	{ return *p_; }
    operator		T*() const		{ return p_; }
    bool		operator!() const	{ return !p_; }
    // Gives up this reference without deleting.
    T*			release()
			{ T* p = p_; if ( p_ ) p_->unRefNoDelete(); p_ = nullptr;
			  return p; }

protected:
    T*			p_;
};

template <class T> using ConstRefMan = RefMan<const T>;

inline void unRefAndNullPtr( const RefCount::Referenced*& p )
{ if ( p ) p->unRef(); p = nullptr; }
