#pragma once
// A series of values addressed by index; the engine's holders keep one per
// output, in contiguous storage so the hot loops can use the array.

#include "attribmod.h"
#include "undefval.h"
#include <vector>

template <class T>
class ValueSeries
{
public:
    virtual		~ValueSeries()		{}
    virtual T		value(od_int64) const	= 0;
    virtual void	setValue(od_int64,T)	= 0;
    virtual od_int64	size() const		= 0;
    // Contiguous storage, or null.
    virtual T*		arr()			{ return nullptr; }
    virtual const T*	arr() const		{ return nullptr; }
};

template <class T>
class ArrayValueSeries : public ValueSeries<T>
{
public:
			ArrayValueSeries( od_int64 sz, T fill=mUdf(T) )
			    : v_(size_t(sz<0?0:sz),fill)	{}
    T			value( od_int64 i ) const override { return v_[i]; }
    void		setValue( od_int64 i, T t ) override { v_[i] = t; }
    od_int64		size() const override	{ return od_int64(v_.size()); }
    T*			arr() override		{ return v_.data(); }
    const T*		arr() const override	{ return v_.data(); }
    void		setAll( T t )		{ std::fill(v_.begin(),v_.end(),t); }
protected:
    std::vector<T>	v_;
};


// Samples kept elsewhere (a stored trace in memory), read in place.
template <class T>
class ViewValueSeries : public ValueSeries<T>
{
public:
			ViewValueSeries( T* arr, od_int64 sz )
			    : arr_(arr), sz_(sz)	{}
    T			value( od_int64 i ) const override { return arr_[i]; }
    void		setValue( od_int64 i, T t ) override { arr_[i] = t; }
    od_int64		size() const override	{ return sz_; }
    T*			arr() override		{ return arr_; }
    const T*		arr() const override	{ return arr_; }
    void		set( T* arr, od_int64 sz ) { arr_ = arr; sz_ = sz; }
protected:
    T*			arr_;
    od_int64		sz_;
};
