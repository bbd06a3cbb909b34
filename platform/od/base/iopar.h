#pragma once
// Ordered key-value list, the host's parameter file. Numbers are written in the
// shortest form that reads back to the same bits, independent of the locale.
//
// File form (UTF-8, LF): optional first line "#IOPar <type>", then one
// "key: value" per line, and a closing "#end" line so that a truncated file is
// recognised. Keys escape \ : LF CR TAB as \\ \: \n \r \t; values the same but
// the colon. A multi-value entry joins its escaped parts with one raw TAB.

#include "bufstringset.h"
#include "multiid.h"
#include "posidxpair.h"
#include "ranges.h"
#include "typeset.h"
#include <string>
#include <unordered_map>
#include <vector>

class mExpBasic IOPar
{
public:
			IOPar( const char* nm=nullptr ) : name_(nm)	{}

    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }

    int			size() const		{ return int(keys_.size()); }
    bool		isEmpty() const		{ return keys_.isEmpty(); }
    void		setEmpty()
			{ keys_.erase(); vals_.erase(); index_.clear(); }
    const BufferString&	getKey( int i ) const	{ return keys_.get(i); }
    const BufferString&	getValue( int i ) const	{ return vals_.get(i); }
    int			indexOf(const char* key) const;
    bool		hasKey( const char* key ) const { return indexOf(key)>=0; }
    // Null when absent.
    const char*		find(const char* key) const;
    void		removeWithKey(const char* key);

    // Replaces an existing key in place, else appends.
    void		set(const char* key,const char* val);
    void		set( const char* key, const BufferString& v )
			{ set( key, v.buf() ); }
    void		set( const char* key, const std::string& v )
			{ set( key, v.c_str() ); }
    void		set(const char* key,int);
    void		set(const char* key,od_int64);
    void		set(const char* key,float);
    void		set(const char* key,double);
    void		set( const char* key, bool ) = delete;
    void		setYN(const char* key,bool);
    void		set(const char* key,int,int);
    void		set(const char* key,int,int,int);
    void		set(const char* key,float,float);
    void		set(const char* key,float,float,float);
    void		set(const char* key,double,double);
    void		set(const char* key,double,double,double);
    void		set(const char* key,const BinID&);
    void		set(const char* key,const MultiID&);
    void		set(const char* key,const BufferStringSet&);
    void		set(const char* key,const TypeSet<int>&);
    void		set(const char* key,const TypeSet<float>&);
    void		set(const char* key,const TypeSet<double>&);
    void		set(const char* key,const TypeSet<MultiID>&);
    template <class T>
    void		set( const char* key, const Interval<T>& i )
			{ set( key, i.start, i.stop ); }
    template <class T>
    void		set( const char* key, const StepInterval<T>& i )
			{ set( key, i.start, i.stop, i.step ); }
    // Adds even when the key exists (a second entry with the same key).
    void		add(const char* key,const char* val);

    // False when absent or not parsable; outputs then untouched.
    bool		get(const char* key,BufferString&) const;
    bool		get(const char* key,std::string&) const;
    bool		get(const char* key,int&) const;
    bool		get(const char* key,od_int64&) const;
    bool		get(const char* key,float&) const;
    bool		get(const char* key,double&) const;
    bool		get( const char* key, bool& ) const = delete;
    bool		getYN(const char* key,bool&) const;
    bool		isTrue( const char* key ) const
			{ bool yn = false; return getYN(key,yn) && yn; }
    bool		get(const char* key,int&,int&) const;
    bool		get(const char* key,int&,int&,int&) const;
    bool		get(const char* key,float&,float&) const;
    bool		get(const char* key,float&,float&,float&) const;
    bool		get(const char* key,double&,double&) const;
    bool		get(const char* key,double&,double&,double&) const;
    bool		get(const char* key,BinID&) const;
    bool		get(const char* key,MultiID&) const;
    bool		get(const char* key,BufferStringSet&) const;
    bool		get(const char* key,TypeSet<int>&) const;
    bool		get(const char* key,TypeSet<float>&) const;
    bool		get(const char* key,TypeSet<double>&) const;
    bool		get(const char* key,TypeSet<MultiID>&) const;
    template <class T>
    bool		get( const char* key, Interval<T>& i ) const
			{ T a, b; if ( !get(key,a,b) ) return false;
			  i.start = a; i.stop = b; return true; }
    template <class T>
    bool		get( const char* key, StepInterval<T>& i ) const
			{ T a, b, c; if ( !get(key,a,b,c) ) return false;
			  i.start = a; i.stop = b; i.step = c; return true; }

    /* A key given more than once with different values: the first such key,
       its first value and the first value that differs from it; false when
       every repeated key repeats its value. Reading keeps every entry and
       get() takes the first, so a reader that must not pass over a second,
       different value asks this. */
    bool		findConflict(BufferString& key,BufferString& firstval,
				     BufferString& otherval) const;

    // A value's numbers read as get() reads them from the value of a key.
    static bool		getParts(const char* val,double&,double&,double&);

    static BufferString	compKey(const char* key,int);
    static BufferString	compKey(const char* key1,const char* key2);
    // Every key of 'iop' added as "block.key".
    void		mergeComp(const IOPar& iop,const char* block);
    // Every key of 'iop' set here.
    void		merge(const IOPar& iop);
    // The keys under "block." without the prefix.
    IOPar*		subselect(const char* block) const;
    IOPar*		subselect( int nr ) const
			{ return subselect( toString(nr).c_str() ); }
    bool		operator==( const IOPar& o ) const
			{ return keys_==o.keys_ && vals_==o.vals_; }
    bool		operator!=( const IOPar& o ) const
			{ return !(*this == o); }

    // Multi-value parts: split on raw TAB, each part unescaped.
    static void		splitValue(const char* val,BufferStringSet&);
    static BufferString	joinValue(const BufferStringSet&);

    // Type null: no header written, none checked.
    bool		write(const char* fnm,const char* type) const;
    bool		read(const char* fnm,const char* type,
			     bool chktype=false);
    BufferString	toFileText(const char* type) const;
    bool		fromFileText(const char* txt,const char* type,
				     bool chktype,const char* fnm=nullptr);
    const char*		errMsg() const		{ return errmsg_.buf(); }

protected:
    BufferString	name_;
    BufferStringSet	keys_;
    BufferStringSet	vals_;
    BufferString	errmsg_;
    // Where each key first appears, kept for long lists only (a pick set
    // or a survey's geometry has tens of thousands): lookups in constant
    // time, so reading and filling such a list is linear. Short lists are
    // searched in order.
    std::unordered_map<std::string,int> index_;
    static const int	cIndexFrom = 32;
    void		reIndex();

    template <class T> void	setN(const char*,std::initializer_list<T>);
    template <class T> bool	getN(const char*,std::initializer_list<T*>) const;
    template <class T> static bool getNOf(const char* val,
					  std::initializer_list<T*>);
};
