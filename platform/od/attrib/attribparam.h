#pragma once
// Parameters of attribute descriptions. A parameter has a key, an enabled and
// a required flag, values and defaults. Numeric values keep the host's
// undefined value (1e30, integers 2109876543); providers substitute the
// default for an undefined value. Limits are kept for the editors and for
// Desc::checkValues, which the engine runs before computing; setting a value
// does not enforce them. Text that is not a finite number is refused.
//
// Text form (stored definitions): numbers in the locale-free shortest form,
// gates and BinIDs as "start,stop", enums as the index, booleans as
// "true"/"false", strings as they are.

#include "attribmod.h"
#include "bufstringset.h"
#include "posidxpair.h"
#include "ranges.h"
#include "typeset.h"

namespace Attrib
{

class mExpAttrib Param
{
public:
			Param(const char* key);
    virtual		~Param();
    virtual Param*	clone() const			= 0;

    const char*		getKey() const		{ return key_.buf(); }
    bool		isEnabled() const	{ return enabled_; }
    void		setEnabled( bool yn=true ) { enabled_ = yn; }
    bool		isRequired() const	{ return required_; }
    void		setRequired( bool yn=true ) { required_ = yn; }

    // Text form of a stored definition. False from get: nothing to store
    // (an enum or boolean that was never set).
    virtual bool	getCompositeValue(BufferString&) const	= 0;
    // False when the text is not a valid value; the value is then unchanged.
    virtual bool	setCompositeValue(const char*)		= 0;
    virtual bool	isEqual(const Param&) const;

protected:
    BufferString	key_;
    bool		enabled_ = true;
    bool		required_ = true;
};


// One or more numbers, or a text. Values are held as doubles with 1e30 as the
// undefined value, whatever the type they were set as.
class mExpAttrib ValParam : public Param
{
public:
    enum Kind		{ Int, Float, Bool, Text };
			ValParam(const char* key,Kind,int nrvalues=1);

    Param*		clone() const override	{ return new ValParam(*this); }
    Kind		kind() const		{ return kind_; }
    int			nrValues() const	{ return vals_.size(); }

    virtual void	setValue(int,int idx=0);
    virtual void	setValue(float,int idx=0);
    virtual void	setValue(double,int idx=0);
    virtual void	setValue(bool,int idx=0);
    virtual void	setValue(const char*,int idx=0);
    void		setValue( const BufferString& s, int idx=0 )
			{ setValue( s.buf(), idx ); }

    int			getIntValue(int idx=0) const;
    float		getFValue(int idx=0) const;
    double		getDValue(int idx=0) const;
    bool		getBoolValue(int idx=0) const;
    virtual const char*	getStringValue(int idx=0) const;
    bool		isUdf(int idx=0) const;

    // The default also becomes the value (not for enums and booleans,
    // which stay unset).
    void		setDefaultValue(int,int idx=0);
    void		setDefaultValue(float,int idx=0);
    void		setDefaultValue(double,int idx=0);
    void		setDefaultValue(bool,int idx=0);
    void		setDefaultValue(const char*,int idx=0);
    void		setDefaultValue(const Interval<int>&);
    void		setDefaultValue(const Interval<float>&);
    void		setDefaultValue(const BinID&);

    int			getDefaultIntValue(int idx=0) const;
    float		getDefaultfValue(int idx=0) const;
    double		getDefaultDValue(int idx=0) const;
    bool		getDefaultBoolValue(int idx=0) const;
    virtual const char*	getDefaultStringValue(int idx=0) const;
    Interval<float>	getDefaultGateValue() const;
    BinID		getDefaultBinIDValue() const;

    bool		getCompositeValue(BufferString&) const override;
    bool		setCompositeValue(const char*) override;
    bool		isEqual(const Param&) const override;

protected:
    Kind		kind_;
    TypeSet<double>	vals_;
    TypeSet<double>	defs_;
    BufferString	str_;
    BufferString	defstr_;
    mutable BufferString txtbuf_;
    bool		deftovalue_ = true; // enums and booleans stay unset

    virtual void	setNum(double,int idx);
    BufferString	numTxt(double) const;
    bool		parseNum(const char*,double&) const;
};


template <class T>
class mExpAttrib NumParam : public ValParam
{
public:
			NumParam( const char* key, T def=mUdf(T),
				  bool isreq=true )
			    : ValParam(key,std::is_integral<T>::value
					    ? Int : Float)
			{ setDefaultValue( def ); setRequired( isreq ); }
    Param*		clone() const override
			{ return new NumParam<T>( *this ); }
    T			getValue() const
			{ if constexpr (std::is_integral<T>::value)
			      return T(getIntValue());
			  else return T(getFValue()); }
    void		setLimits( const StepInterval<T>& l ) { limits_ = l; }
    void		setLimits( const Interval<T>& l )
			{ limits_ = StepInterval<T>( l.start, l.stop, T(1) ); }
    const StepInterval<T>& limits() const	{ return limits_; }
    bool		hasLimits() const	{ return !limits_.isUdf(); }

protected:
    StepInterval<T>	limits_;
};


// Two numbers: a Z gate (floats, in display units) or a sample gate (ints).
template <class T>
class mExpAttrib NumGateParam : public ValParam
{
public:
			NumGateParam( const char* key )
			    : ValParam(key,std::is_integral<T>::value
					    ? Int : Float,2)	{}
    Param*		clone() const override
			{ return new NumGateParam<T>( *this ); }
    Interval<T>		getValue() const
			{ if constexpr (std::is_integral<T>::value)
			      return Interval<T>(getIntValue(0),getIntValue(1));
			  else return Interval<T>(getFValue(0),getFValue(1)); }
    void		setValue( const Interval<T>& g )
			{ ValParam::setValue(g.start,0);
			  ValParam::setValue(g.stop,1); }
    using ValParam::setValue;
    Interval<T>		getDefaultValue() const
			{ if constexpr (std::is_integral<T>::value)
			      return Interval<T>( getDefaultIntValue(0),
						  getDefaultIntValue(1) );
			  else return Interval<T>( getDefaultfValue(0),
						   getDefaultfValue(1) ); }
    // Both ends within the same limits, or one limit per end.
    void		setLimits( const StepInterval<T>& l )
			{ startlimits_ = stoplimits_ = l; }
    void		setLimits( const Interval<T>& start,
				   const Interval<T>& stop )
			{ startlimits_ = StepInterval<T>(start,T(1));
			  stoplimits_ = StepInterval<T>(stop,T(1)); }
    const StepInterval<T>& startLimits() const	{ return startlimits_; }
    const StepInterval<T>& stopLimits() const	{ return stoplimits_; }

protected:
    StepInterval<T>	startlimits_;
    StepInterval<T>	stoplimits_;
};

typedef NumGateParam<float>	ZGateParam;
typedef NumGateParam<int>	IntGateParam;


class mExpAttrib BinIDParam : public ValParam
{
public:
			BinIDParam(const char* key);
    Param*		clone() const override	{ return new BinIDParam(*this); }
    BinID		getValue() const;
    void		setValue(const BinID&);
    using ValParam::setValue;
    BinID		getDefaultValue() const	{ return getDefaultBinIDValue(); }
    void		setLimits(const Interval<int>& inl,
				  const Interval<int>& crl);
    const Interval<int>& inlLimits() const	{ return inllimits_; }
    const Interval<int>& crlLimits() const	{ return crllimits_; }
protected:
    Interval<int>	inllimits_;
    Interval<int>	crllimits_;
};


// A choice among labels; the value is the index. Not set until a value is
// given (or setSet): providers then use the default index.
class mExpAttrib EnumParam : public ValParam
{
public:
			EnumParam(const char* key);
    Param*		clone() const override	{ return new EnumParam(*this); }

    void		addEnum(const char*);
    void		addEnums(const char** labels); // null-terminated
    int			nrEnums() const		{ return labels_.size(); }
    const BufferStringSet& enumLabels() const	{ return labels_; }
    int			indexOf( const char* lbl ) const
			{ return labels_.indexOf( lbl ); }

    bool		isSet() const		{ return isset_; }
    void		setSet( bool yn=true )	{ isset_ = yn; }

    // A label or an index text.
    void		setValue(const char*,int idx=0) override;
    using ValParam::setValue;
    // The label of the value (of the default when not set or out of range).
    const char*		getStringValue(int idx=0) const override;
    const char*		getDefaultStringValue(int idx=0) const override;

    bool		getCompositeValue(BufferString&) const override;
    bool		setCompositeValue(const char*) override;
    bool		isEqual(const Param&) const override;

protected:
    BufferStringSet	labels_;
    bool		isset_ = false;
    void		setNum(double,int idx) override;
};


class mExpAttrib BoolParam : public ValParam
{
public:
			BoolParam(const char* key);
    Param*		clone() const override	{ return new BoolParam(*this); }
    bool		isSet() const		{ return isset_; }
    void		setSet( bool yn=true )	{ isset_ = yn; }
    void		setValue(const char*,int idx=0) override;
    using ValParam::setValue;
    const char*		getStringValue(int idx=0) const override;
    bool		getCompositeValue(BufferString&) const override;
    bool		setCompositeValue(const char*) override;
    bool		isEqual(const Param&) const override;
protected:
    bool		isset_ = false;
    void		setNum(double,int idx) override;
};


// A text; an empty value means "use the default".
class mExpAttrib StringParam : public ValParam
{
public:
			StringParam(const char* key);
    Param*		clone() const override	{ return new StringParam(*this); }
};

} // namespace Attrib
