#pragma once
// What every attribute editor of the collection does the same way: its
// registration under the group "OrvPlugins", the refusal of another
// attribute's description, reading a parameter (its default when
// undefined) and writing only what changed through the editor's change
// tracker.
//
// Header code: each editor plug-in compiles its own copy. The build gives
// it hidden visibility, so no plug-in binds to another one's copy.

#include "uiattrdesced.h"
#include "uiattribfactory.h"
#include "uigeninput.h"
#include "attribdesc.h"
#include "attribparam.h"
#include <cmath>

class uiParent;


/*!In an editor class:

    class uiMyCalc : public uiAttrDescEd
    { mODTextTranslationClass(uiMyCalc)
      mDeclOrvAttribEd(uiMyCalc,mExpMyCalc)	// export macro may be empty
      ...
    };

  and in its source: mDefOrvAttribEd(uiMyCalc,"Display name",attrnm,"page").
  The page is the editor's help page under the provider "dax".
*/

#define mDeclOrvAttribEd(clss,expmacro) \
public: \
    expmacro static void	initClass(); \
    expmacro static uiAttrDescEd* createInstance(uiParent*,bool is2d); \
    expmacro static int		factoryID()	{ return factoryid_; } \
    expmacro static void	enableClass(bool yn); \
    expmacro static void	removeClass(); \
    static const char*		sDisplayName(); \
    static HelpKey		sHelpKey(); \
private: \
    static int			factoryid_; \
public:

#define mDefOrvAttribEd(clss,dispnm,attrnm,pagekey) \
int clss::factoryid_ = -1; \
const char* clss::sDisplayName()	{ return dispnm; } \
HelpKey clss::sHelpKey()		{ return HelpKey( "dax", pagekey ); } \
void clss::initClass() \
{ factoryid_ = OrvAttribEd::addEditor( dispnm, attrnm, createInstance ); } \
uiAttrDescEd* clss::createInstance( uiParent* p, bool is2d ) \
{ return OrvAttribEd::initInstance( new clss(p,is2d), dispnm ); } \
void clss::enableClass( bool yn )	{ uiAF().enable( attrnm, yn ); } \
void clss::removeClass()		{ uiAF().remove( attrnm ); }


namespace OrvAttribEd
{

inline const char* sGroupName()		{ return "OrvPlugins"; }

// The factory id of the editor's entry.
inline int addEditor( const char* dispnm, const char* attrnm,
		      uiAttribFactory::Creator creator )
{ return uiAF().add( dispnm, attrnm, sGroupName(), creator, 0, 0 ); }

inline uiAttrDescEd* initInstance( uiAttrDescEd* ed, const char* dispnm )
{
    ed->setDisplayName( dispnm );
    ed->setDomainType( 0 );
    ed->setDimensionType( 0 );
    return ed;
}

// Editors read and write descriptions of their own attribute only.
inline bool isOwnDesc( const uiAttrDescEd& ed, const Attrib::Desc& desc )
{
    const char* nm = ed.attribName();
    return nm && BufferString(desc.attribName()) == nm;
}


// Reading: false when the description lacks the parameter (the field is
// then left alone). Undefined numbers give the parameter's default; an
// enum or bool not set gives its default.

inline bool getInt( const Attrib::Desc& desc, const char* key, int& val )
{
    const Attrib::ValParam* par = desc.getValParam( key );
    if ( !par ) return false;
    val = par->isUdf() ? par->getDefaultIntValue() : par->getIntValue();
    return true;
}

inline bool getFloat( const Attrib::Desc& desc, const char* key, float& val )
{
    const Attrib::ValParam* par = desc.getValParam( key );
    if ( !par ) return false;
    val = par->isUdf() ? par->getDefaultfValue() : par->getFValue();
    return true;
}

inline bool getEnum( const Attrib::Desc& desc, const char* key, int& val )
{
    const auto* par =
	dynamic_cast<const Attrib::EnumParam*>( desc.getValParam(key) );
    if ( !par ) return false;
    val = par->isSet() ? par->getIntValue() : par->getDefaultIntValue();
    if ( val < 0 || val >= par->nrEnums() )
	val = par->getDefaultIntValue();
    return true;
}

inline bool getBool( const Attrib::Desc& desc, const char* key, bool& val )
{
    const auto* par =
	dynamic_cast<const Attrib::BoolParam*>( desc.getValParam(key) );
    if ( !par ) return false;
    val = par->isSet() ? par->getBoolValue() : par->getDefaultBoolValue();
    return true;
}

inline bool getString( const Attrib::Desc& desc, const char* key,
		       BufferString& val )
{
    const Attrib::ValParam* par = desc.getValParam( key );
    if ( !par ) return false;
    val = par->getStringValue();
    if ( val.isEmpty() ) val = par->getDefaultStringValue();
    return true;
}

// The default interval when either end is undefined.
template <class T>
inline bool getInterval( const Attrib::Desc& desc, const char* key,
			 Interval<T>& val )
{
    const Attrib::ValParam* par = desc.getValParam( key );
    if ( !par || par->nrValues() < 2 ) return false;
    const bool udf = par->isUdf(0) || par->isUdf(1);
    if constexpr ( std::is_integral<T>::value )
	val = udf ? Interval<T>( par->getDefaultIntValue(0),
				 par->getDefaultIntValue(1) )
		  : Interval<T>( par->getIntValue(0), par->getIntValue(1) );
    else
	val = udf ? Interval<T>( T(par->getDefaultfValue(0)),
				 T(par->getDefaultfValue(1)) )
		  : Interval<T>( T(par->getFValue(0)), T(par->getFValue(1)) );
    return true;
}

// The default BinID when either component is undefined.
inline bool getBinID( const Attrib::Desc& desc, const char* key, BinID& val )
{
    const Attrib::ValParam* par = desc.getValParam( key );
    if ( !par || par->nrValues() < 2 ) return false;
    val = par->isUdf(0) || par->isUdf(1) ? par->getDefaultBinIDValue()
	: BinID( par->getIntValue(0), par->getIntValue(1) );
    return true;
}


// A typed number beyond a field element's limits goes to the nearest
// limit, as the setters do (attach to the field's valueChanged).
inline void clampToLimits( uiGenInput& fld )
{
    for ( int idx=0; idx<fld.nrElements(); idx++ )
    {
	const DataInpSpec* inpspec = fld.inputSpec( idx );
	int sub = 0;
	for ( int prev=0; prev<idx; prev++ )
	    if ( fld.inputSpec(prev) == inpspec ) sub++;
	if ( !inpspec || !inpspec->hasLimits(sub) || fld.isUndef(idx) )
	    continue;
	const StepInterval<double> lim = inpspec->limits( sub );
	const double val = fld.getDValue( idx );
	double clamped = val;
	if ( !mIsUdf(lim.start) && clamped < lim.start ) clamped = lim.start;
	if ( !mIsUdf(lim.stop) && clamped > lim.stop ) clamped = lim.stop;
	if ( clamped != val )
	    fld.setValue( clamped, idx );
    }
}

// As a static callback of the field's own valueChanged:
//   fld->valueChanged.notify( mSCB(OrvAttribEd::clampToLimitsCB) );
inline void clampToLimitsCB( CallBacker* cb )
{
    if ( auto* fld = dynamic_cast<uiGenInput*>( cb ) )
	clampToLimits( *fld );
}


// Writing: the value goes in only when it differs from the description's;
// each difference counts once in the tracker. True when written.

inline bool sameFloat( float a, float b )
{ return !std::isnan(a) && !std::isnan(b) && a == b; }

inline bool setInt( Attrib::Desc& desc, const char* key, int val,
		    ChangeTracker& chtr )
{
    Attrib::ValParam* par = desc.getValParam( key );
    if ( !par || par->getIntValue() == val ) return false;
    par->setValue( val );
    chtr.setChanged();
    return true;
}

// Exact comparison; a non-number always counts as changed.
inline bool setFloat( Attrib::Desc& desc, const char* key, float val,
		      ChangeTracker& chtr )
{
    Attrib::ValParam* par = desc.getValParam( key );
    if ( !par || sameFloat(par->getFValue(),val) ) return false;
    par->setValue( val );
    chtr.setChanged();
    return true;
}

// An unchanged choice (enum or bool) becomes explicitly set.
template <class ParT,class T>
inline bool setChoice( Attrib::Desc& desc, const char* key, T val,
		       ChangeTracker& chtr )
{
    auto* par = dynamic_cast<ParT*>( desc.getValParam(key) );
    if ( !par ) return false;
    T cur;
    if constexpr ( std::is_same<T,bool>::value )
	cur = par->isSet() ? par->getBoolValue() : par->getDefaultBoolValue();
    else
	cur = par->isSet() ? par->getIntValue() : par->getDefaultIntValue();
    if ( cur == val )
    {
	if ( !par->isSet() ) par->setValue( cur );
	par->setSet( true );
	return false;
    }
    par->setValue( val );
    chtr.setChanged();
    return true;
}

inline bool setEnum( Attrib::Desc& desc, const char* key, int val,
		     ChangeTracker& chtr )
{ return setChoice<Attrib::EnumParam>( desc, key, val, chtr ); }

// Bools too (the editors that need that say so; it does no harm elsewhere).
inline bool setBool( Attrib::Desc& desc, const char* key, bool val,
		     ChangeTracker& chtr )
{ return setChoice<Attrib::BoolParam>( desc, key, val, chtr ); }

inline bool setString( Attrib::Desc& desc, const char* key, const char* val,
		       ChangeTracker& chtr )
{
    Attrib::ValParam* par = desc.getValParam( key );
    if ( !par || BufferString(par->getStringValue()) == val ) return false;
    par->setValue( val );
    chtr.setChanged();
    return true;
}

// Both ends go in when either differs.
template <class T>
inline bool setInterval( Attrib::Desc& desc, const char* key,
			 const Interval<T>& val, ChangeTracker& chtr )
{
    Attrib::ValParam* par = desc.getValParam( key );
    if ( !par || par->nrValues() < 2 ) return false;
    bool same;
    if constexpr ( std::is_integral<T>::value )
	same = par->getIntValue(0) == val.start
	    && par->getIntValue(1) == val.stop;
    else
	same = sameFloat( par->getFValue(0), float(val.start) )
	    && sameFloat( par->getFValue(1), float(val.stop) );
    if ( same ) return false;
    par->setValue( val.start, 0 );
    par->setValue( val.stop, 1 );
    chtr.setChanged();
    return true;
}

inline bool setBinID( Attrib::Desc& desc, const char* key, const BinID& val,
		      ChangeTracker& chtr )
{
    Attrib::ValParam* par = desc.getValParam( key );
    if ( !par || par->nrValues() < 2 ) return false;
    if ( par->getIntValue(0) == val.inl() && par->getIntValue(1) == val.crl() )
	return false;
    par->setValue( val.inl(), 0 );
    par->setValue( val.crl(), 1 );
    chtr.setChanged();
    return true;
}

} // namespace OrvAttribEd
