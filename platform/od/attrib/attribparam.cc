/*
 * Holds parameter values and converts them to and from the text of a stored definition. Numbers of
 * whatever type are widened to double with one undefined marker, and numeric writes go through the
 * virtual setNum, which is where EnumParam and BoolParam update isset_. Reading narrows back
 * through toInt or toFloat. Equality rests on the same text that is stored, built by
 * getCompositeValue. Defaults sit beside the values and are copied into them only while
 * deftovalue_ is true, so an enum or boolean yields no stored text until it has been set.
 */
#include "attribparam.h"
#include "numtext.h"
#include <cmath>

namespace Attrib
{

Param::Param( const char* key ) : key_(key) {}
Param::~Param() {}

// Goes through the virtual getCompositeValue, so each subclass decides what counts as its value;
// the enabled and required flags play no part.
bool Param::isEqual( const Param& o ) const
{
    BufferString a, b;
    const bool hasa = getCompositeValue( a ), hasb = o.getCompositeValue( b );
    return key_ == o.key_ && hasa == hasb && a == b;
}


static const double cUdf = mUdf(double);

// At least one slot is made whatever count is asked for, so index 0 exists for values and defaults
// alike; the setNum overrides read vals_[0] unchecked and rely on this.
ValParam::ValParam( const char* key, Kind k, int nrvals )
    : Param(key), kind_(k)
    , vals_(nrvals<1?1:nrvals,cUdf), defs_(nrvals<1?1:nrvals,cUdf)
{}

void ValParam::setNum( double v, int idx )
{
    if ( !vals_.validIdx(idx) ) return;
    // NaN compares unequal even to itself, so it is folded into the one marker that later tests
    // look for.
    vals_[idx] = mIsUdf(v) || std::isnan(v) ? cUdf : v;
}

// The undefined int, 2109876543, would pass as an ordinary number once widened, so it is swapped
// for the double marker first.
void ValParam::setValue( int v, int idx )
{ setNum( mIsUdf(v) ? cUdf : double(v), idx ); }
void ValParam::setValue( float v, int idx )
{ setNum( mIsUdf(v) ? cUdf : double(v), idx ); }
void ValParam::setValue( double v, int idx )	{ setNum( v, idx ); }
void ValParam::setValue( bool v, int idx )	{ setNum( v ? 1 : 0, idx ); }

void ValParam::setValue( const char* s, int idx )
{
    if ( kind_ == Text )
	{ str_ = s; return; }
    double v;
    // Text that does not parse leaves the old value in place, without any report.
    if ( parseNum(s,v) )
	setNum( v, idx );
}

bool ValParam::isUdf( int idx ) const
{ return !vals_.validIdx(idx) || mIsUdf(vals_[idx]); }

static int toInt( double v )
{
    // The bounds are tested before rounding, so the result fits an int and cannot equal the
    // undefined int: 3e9 gives undefined. Halves round away from zero, 2.5 to 3 and -2.5 to -3.
    if ( mIsUdf(v) || v >= 2109876543. || v <= -2109876543. )
	return mUdf(int);
    return int( std::llround(v) );
}

static float toFloat( double v )
{ return mIsUdf(v) ? mUdf(float) : float(v); }

int ValParam::getIntValue( int idx ) const
{ return vals_.validIdx(idx) ? toInt( vals_[idx] ) : mUdf(int); }
float ValParam::getFValue( int idx ) const
{ return vals_.validIdx(idx) ? toFloat( vals_[idx] ) : mUdf(float); }
double ValParam::getDValue( int idx ) const
{ return vals_.validIdx(idx) ? vals_[idx] : cUdf; }
bool ValParam::getBoolValue( int idx ) const
{ return vals_.validIdx(idx) && !mIsUdf(vals_[idx]) && vals_[idx] != 0; }

const char* ValParam::getStringValue( int idx ) const
{
    if ( kind_ == Text ) return str_.buf();
    // The numeric text lives in one buffer shared with getDefaultStringValue, so the next call of
    // either overwrites it; copy the text to keep it.
    txtbuf_ = vals_.validIdx(idx) ? numTxt( vals_[idx] ) : BufferString();
    return txtbuf_.buf();
}

void ValParam::setDefaultValue( int v, int idx )
{
    if ( !defs_.validIdx(idx) ) return;
    defs_[idx] = mIsUdf(v) ? cUdf : double(v);
    if ( deftovalue_ ) setNum( defs_[idx], idx );
}

void ValParam::setDefaultValue( float v, int idx )
{
    if ( !defs_.validIdx(idx) ) return;
    defs_[idx] = mIsUdf(v) ? cUdf : double(v);
    if ( deftovalue_ ) setNum( defs_[idx], idx );
}

void ValParam::setDefaultValue( double v, int idx )
{
    if ( !defs_.validIdx(idx) ) return;
    defs_[idx] = mIsUdf(v) ? cUdf : v;
    if ( deftovalue_ ) setNum( defs_[idx], idx );
}

void ValParam::setDefaultValue( bool v, int idx )
{ setDefaultValue( v ? 1. : 0., idx ); }

void ValParam::setDefaultValue( const char* s, int idx )
{
    if ( kind_ == Text )
	{ defstr_ = s; str_ = s; return; }
    double v;
    if ( parseNum(s,v) ) setDefaultValue( v, idx );
}

// The stop goes to index 1, which a parameter with a single value ignores.
void ValParam::setDefaultValue( const Interval<int>& g )
{ setDefaultValue( g.start, 0 ); setDefaultValue( g.stop, 1 ); }
void ValParam::setDefaultValue( const Interval<float>& g )
{ setDefaultValue( g.start, 0 ); setDefaultValue( g.stop, 1 ); }
void ValParam::setDefaultValue( const BinID& b )
{ setDefaultValue( b.inl(), 0 ); setDefaultValue( b.crl(), 1 ); }

int ValParam::getDefaultIntValue( int idx ) const
{ return defs_.validIdx(idx) ? toInt( defs_[idx] ) : mUdf(int); }
float ValParam::getDefaultfValue( int idx ) const
{ return defs_.validIdx(idx) ? toFloat( defs_[idx] ) : mUdf(float); }
double ValParam::getDefaultDValue( int idx ) const
{ return defs_.validIdx(idx) ? defs_[idx] : cUdf; }
bool ValParam::getDefaultBoolValue( int idx ) const
{ return defs_.validIdx(idx) && !mIsUdf(defs_[idx]) && defs_[idx] != 0; }

const char* ValParam::getDefaultStringValue( int idx ) const
{
    if ( kind_ == Text ) return defstr_.buf();
    txtbuf_ = defs_.validIdx(idx) ? numTxt( defs_[idx] ) : BufferString();
    return txtbuf_.buf();
}

Interval<float> ValParam::getDefaultGateValue() const
{ return Interval<float>( getDefaultfValue(0), getDefaultfValue(1) ); }
BinID ValParam::getDefaultBinIDValue() const
{ return BinID( getDefaultIntValue(0), getDefaultIntValue(1) ); }

// Float kinds are written at float precision, so two doubles that differ only beyond it also
// compare as equal in isEqual.
BufferString ValParam::numTxt( double v ) const
{
    if ( kind_ == Int || kind_ == Bool )
	return BufferString( OD::numText( toInt(v) ) );
    if ( mIsUdf(v) ) return BufferString( "1e30" );
    return BufferString( OD::numText( float(v) ) );
}

bool ValParam::parseNum( const char* s, double& v ) const
{
    if ( !s || !*s ) return false;
    double d;
    // Infinity would silently count as undefined, giving the default
    if ( !OD::parseNum(s,d) || !std::isfinite(d) ) return false;
    // A whole number written with decimals, such as "3.0", passes for an Int; "2.5" is refused
    // rather than rounded.
    if ( kind_ == Int && !mIsUdf(d) && d != std::floor(d) ) return false;
    v = d;
    return true;
}

bool ValParam::getCompositeValue( BufferString& res ) const
{
    res.setEmpty();
    if ( kind_ == Text ) { res = str_; return true; }
    for ( int idx=0; idx<vals_.size(); idx++ )
    {
	if ( idx ) res.add( ',' );
	res.add( numTxt(vals_[idx]) );
    }
    return true;
}

// Parses every part before storing any, so a bad part or a wrong count changes nothing. With two
// values, "-4,8" splits at position 2 into "-4" and "8" and is stored; "3" fails on the count, and
// "3," fails because its last part is empty.
bool ValParam::setCompositeValue( const char* s )
{
    if ( kind_ == Text ) { str_ = s; return true; }
    if ( !s ) return false;
    TypeSet<double> vals;
    const BufferString txt( s );
    size_t pos = 0;
    const std::string& st = txt.stdStr();
    while ( true )
    {
	const size_t comma = st.find( ',', pos );
	const std::string part = st.substr( pos, comma==std::string::npos
					? std::string::npos : comma-pos );
	double v;
	if ( !parseNum(part.c_str(),v) ) return false;
	vals.add( v );
	if ( comma == std::string::npos ) break;
	pos = comma + 1;
    }
    if ( vals.size() != vals_.size() ) return false;
    for ( int idx=0; idx<vals.size(); idx++ )
	setNum( vals[idx], idx );
    return true;
}

bool ValParam::isEqual( const Param& p ) const
{
    const ValParam* vp = dynamic_cast<const ValParam*>( &p );
    // An Int 5 and a Text "5" have the same stored text, so kind and count must be compared as
    // well.
    if ( !vp || vp->kind_ != kind_ || vp->vals_.size() != vals_.size() )
	return false;
    return Param::isEqual( p );
}


BinIDParam::BinIDParam( const char* key )
    : ValParam(key,Int,2)
{}

BinID BinIDParam::getValue() const
{ return BinID( getIntValue(0), getIntValue(1) ); }

void BinIDParam::setValue( const BinID& b )
{ ValParam::setValue( b.inl(), 0 ); ValParam::setValue( b.crl(), 1 ); }

void BinIDParam::setLimits( const Interval<int>& inl, const Interval<int>& crl )
{ inllimits_ = inl; crllimits_ = crl; }


EnumParam::EnumParam( const char* key )
    : ValParam(key,Int,1)
{ deftovalue_ = false; }

// The order of adding fixes each label's index, and the index is what gets stored: inserting a
// label before others changes what existing definitions select.
void EnumParam::addEnum( const char* lbl )	{ labels_.add( lbl ); }

void EnumParam::addEnums( const char** lbls )
{
    for ( int idx=0; lbls && lbls[idx]; idx++ )
	addEnum( lbls[idx] );
}

void EnumParam::setNum( double v, int idx )
{
    ValParam::setNum( v, idx );
    // Read after the base call has stored the value, so setting an undefined value makes the
    // choice unset again.
    isset_ = !mIsUdf(vals_[0]);
}

void EnumParam::setValue( const char* s, int idx )
{
    const int lblidx = labels_.indexOf( s );
    // Labels are tried before numbers: with labels "8", "16" and "32", the text "16" selects index
    // 1, not index 16.
    if ( lblidx >= 0 ) { setNum( lblidx, 0 ); return; }
    ValParam::setValue( s, idx );
}

const char* EnumParam::getStringValue( int ) const
{
    int idx = isset_ ? getIntValue() : getDefaultIntValue();
    // An index beyond the labels falls back to the default; with no valid default either, the
    // result is an empty string.
    if ( !labels_.validIdx(idx) ) idx = getDefaultIntValue();
    return labels_.validIdx(idx) ? labels_.get(idx).buf() : "";
}

const char* EnumParam::getDefaultStringValue( int ) const
{
    const int idx = getDefaultIntValue();
    return labels_.validIdx(idx) ? labels_.get(idx).buf() : "";
}

bool EnumParam::getCompositeValue( BufferString& res ) const
{
    res.setEmpty();
    if ( !isset_ ) return false;
    res = OD::numText( getIntValue() );
    return true;
}

bool EnumParam::setCompositeValue( const char* s )
{
    const int lblidx = labels_.indexOf( s );
    if ( lblidx >= 0 ) { setNum( lblidx, 0 ); return true; }
    int v;
    // Negative indices are refused, but the upper end is not checked here; getStringValue copes
    // with an index that has no label.
    if ( !s || !OD::parseNum(s,v) || v < 0 ) return false;
    setNum( v, 0 );
    return true;
}

bool EnumParam::isEqual( const Param& p ) const
{
    const EnumParam* ep = dynamic_cast<const EnumParam*>( &p );
    // An unset choice differs from one explicitly set to the default index, though both show the
    // same label.
    return ep && ep->isset_ == isset_ && Param::isEqual( p );
}


BoolParam::BoolParam( const char* key )
    : ValParam(key,Bool,1)
{ deftovalue_ = false; }

void BoolParam::setNum( double v, int idx )
{
    // Undefined is tested first because 1e30 is nonzero and would otherwise turn into true. Other
    // nonzero numbers become 1, so 2 and 1 compare as equal.
    ValParam::setNum( mIsUdf(v) ? v : (v != 0 ? 1 : 0), idx );
    isset_ = !mIsUdf(vals_[0]);
}

static int boolFromText( const char* s )
{
    const BufferString t( s );
    if ( t.isEqual("true",true) || t.isEqual("yes",true) || t == "1"
      || t == "Y" || t == "y" )
	return 1;
    if ( t.isEqual("false",true) || t.isEqual("no",true) || t == "0"
      || t == "N" || t == "n" )
	return 0;
    // Unrecognised text gives -1, which callers treat as no change. The text "2" ends here,
    // although the number 2 sets true.
    return -1;
}

void BoolParam::setValue( const char* s, int idx )
{
    const int yn = boolFromText( s );
    if ( yn >= 0 ) setNum( yn, idx );
}

const char* BoolParam::getStringValue( int ) const
{
    // An unset boolean shows its default, and an undefined default reads as "false".
    const bool yn = isset_ ? getBoolValue() : getDefaultBoolValue();
    return yn ? "true" : "false";
}

bool BoolParam::getCompositeValue( BufferString& res ) const
{
    res.setEmpty();
    if ( !isset_ ) return false;
    res = getBoolValue() ? "true" : "false";
    return true;
}

bool BoolParam::setCompositeValue( const char* s )
{
    const int yn = boolFromText( s );
    if ( yn < 0 ) return false;
    setNum( yn, 0 );
    return true;
}

bool BoolParam::isEqual( const Param& p ) const
{
    const BoolParam* bp = dynamic_cast<const BoolParam*>( &p );
    return bp && bp->isset_ == isset_ && Param::isEqual( p );
}


StringParam::StringParam( const char* key )
    : ValParam(key,Text,1)
{}

// Emits the members of these templates into this library for int and float, the types behind
// IntGateParam and ZGateParam.
template class NumParam<int>;
template class NumParam<float>;
template class NumGateParam<int>;
template class NumGateParam<float>;

} // namespace Attrib
