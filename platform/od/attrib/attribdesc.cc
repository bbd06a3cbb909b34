/*
 * Manages the parameters, inputs and outputs of an attribute description, checks their values and
 * converts them to and from definition text. Text is split by tokenizeDef, and parseDefStr then
 * hands each value to the parameter with that key; getDefStr goes the other way, with escapes the
 * tokenizer undoes. checkValues and isSatisfied look only at enabled parameters, so updateParams,
 * which may change what is enabled, has to run before them. Parameters are owned and deleted here,
 * while inputs are shared descriptions held by reference count. The input list runs parallel to
 * the list of input specifications, with null for an input not yet connected.
 */
#include "attribdesc.h"
#include "attribdescset.h"
#include "numtext.h"
#include <cmath>

namespace Attrib
{

Desc::Desc( const char* nm, DescUpdater ud, DescUpdater udf )
    : attribname_(nm), updatedesc_(ud), updatedefaults_(udf)
{
    // addInput puts a null in inputs_ for each new input, so the set must accept nulls from the
    // start.
    inputs_.allowNull( true );
}


// The base is default-constructed, not copied, so the copy counts its own references. descset_ is
// left at null, so id() is undefined and is2D() is false until setDescSet is called.
Desc::Desc( const Desc& o )
    : RefCount::Referenced()
    , attribname_(o.attribname_), userref_(o.userref_), hidden_(o.hidden_)
    , locality_(o.locality_), inputspecs_(o.inputspecs_)
    , outputtypes_(o.outputtypes_), seloutput_(o.seloutput_)
    , updatedesc_(o.updatedesc_), updatedefaults_(o.updatedefaults_)
    , checker_(o.checker_)
{
    inputs_.allowNull( true );
    for ( const Param* p : o.params_ )
	params_.add( p->clone() );
    // Inputs are shared, not cloned: each gets one more reference, which the destructor or
    // setInput later gives back. Nulls are copied too, to keep the positions in step with
    // inputspecs_.
    for ( int idx=0; idx<o.inputs_.size(); idx++ )
    {
	const Desc* inp = o.inputs_[idx];
	if ( inp ) inp->ref();
	inputs_.add( const_cast<Desc*>(inp) );
    }
}


Desc::~Desc()
{
    deepErase( params_ );
    for ( Desc* inp : inputs_ )
	if ( inp ) inp->unRef();
}


bool Desc::is2D() const
{ return descset_ && descset_->is2D(); }

DescID Desc::id() const
{ return descset_ ? descset_->getID( *this ) : DescID(); }


// Takes ownership of p. If the key is already present, the old parameter is deleted and p takes
// its position, so pointers to the old one become invalid but the order used by getDefStr and
// isIdenticalTo stays the same. A null is ignored.
void Desc::addParam( Param* p )
{
    if ( !p ) return;
    const int idx = [&]{ for ( int i=0; i<params_.size(); i++ )
			      if ( BufferString(params_[i]->getKey())
				   == p->getKey() ) return i;
			  return -1; }();
    if ( idx >= 0 )
	delete params_.replace( idx, p );
    else
	params_.add( p );
}

Param* Desc::getParam( const char* key )
{
    for ( Param* p : params_ )
	if ( BufferString(p->getKey()) == key ) return p;
    return nullptr;
}

const Param* Desc::getParam( const char* key ) const
{ return const_cast<Desc*>(this)->getParam( key ); }

// Null both for an unknown key and for a parameter that is not a ValParam.
ValParam* Desc::getValParam( const char* key )
{ return dynamic_cast<ValParam*>( getParam(key) ); }

const ValParam* Desc::getValParam( const char* key ) const
{ return dynamic_cast<const ValParam*>( getParam(key) ); }

void Desc::setParamEnabled( const char* key, bool yn )
{ Param* p = getParam( key ); if ( p ) p->setEnabled( yn ); }

bool Desc::isParamEnabled( const char* key ) const
{ const Param* p = getParam( key ); return p && p->isEnabled(); }

void Desc::setParamRequired( const char* key, bool yn )
{ Param* p = getParam( key ); if ( p ) p->setRequired( yn ); }


// Both lists must grow together, since isSatisfied uses the index of a specification to look up
// the connected input.
void Desc::addInput( const InputSpec& is )
{
    inputspecs_.add( is );
    inputs_.add( nullptr );
}

void Desc::removeInputs()
{
    for ( Desc* inp : inputs_ )
	if ( inp ) inp->unRef();
    inputs_.ObjectSet<Desc>::erase();
    inputspecs_.erase();
}

// Passing null disconnects the input. An invalid index, or this description itself, is refused: a
// self-reference would keep its own count from ever reaching zero.
bool Desc::setInput( int inp, const Desc* d )
{
    if ( !inputs_.validIdx(inp) || d == this ) return false;
    // The new input is referenced before the old one is released. If both are the same description
    // and this is its last reference, the other order would delete it while still in use.
    if ( d ) d->ref();
    Desc* old = inputs_.replace( inp, const_cast<Desc*>(d) );
    if ( old ) old->unRef();
    return true;
}

Desc* Desc::getInput( int inp )
{ return inputs_.validIdx(inp) ? inputs_[inp] : nullptr; }

const Desc* Desc::getInput( int inp ) const
{ return inputs_.validIdx(inp) ? inputs_[inp] : nullptr; }


void Desc::addOutputDataType( int dt )	{ outputtypes_.add( dt ); }

// Replaces all present outputs; zero or a negative nr leaves none. The selected output is not
// touched.
void Desc::setNrOutputs( int dt, int nr )
{
    outputtypes_.erase();
    for ( int idx=0; idx<nr; idx++ )
	outputtypes_.add( dt );
}

void Desc::removeOutputs()		{ outputtypes_.erase(); }


bool Desc::isStored() const
{ return attribname_ == sKeyStorage(); }

BufferString Desc::getStoredIDStr() const
{
    const ValParam* vp = isStored() ? getValParam( sKeyID() ) : nullptr;
    return vp ? BufferString( vp->getStringValue() ) : BufferString();
}

// Built from the text of the "id" parameter, which is empty when this is not a stored-data
// description.
MultiID Desc::getStoredID() const
{ return MultiID::getFrom( getStoredIDStr().buf() ); }

Desc* Desc::createStored( const char* idstr, const char* userref, int nrcomps )
{
    Desc* d = new Desc( sKeyStorage() );
    StringParam* sp = new StringParam( sKeyID() );
    sp->setValue( idstr );
    d->addParam( sp );
    d->setNrOutputs( 7, nrcomps < 1 ? 1 : nrcomps );
    d->setUserRef( userref );
    d->setLocality( SingleTrace );
    return d;
}


void Desc::updateParams()
{ if ( updatedesc_ ) updatedesc_( *this ); }

void Desc::updateDefaults()
{ if ( updatedefaults_ ) updatedefaults_( *this ); }


// Parameters are compared by position, so the same ones added in another order count as different.
// The user reference and the hidden flag play no part.
bool Desc::isIdenticalTo( const Desc& o, bool cmpoutput ) const
{
    if ( this == &o ) return true;
    if ( attribname_ != o.attribname_ || params_.size() != o.params_.size()
      || inputs_.size() != o.inputs_.size() )
	return false;
    if ( cmpoutput && seloutput_ != o.seloutput_ ) return false;
    for ( int idx=0; idx<params_.size(); idx++ )
	if ( !params_[idx]->isEqual(*o.params_[idx]) ) return false;
    for ( int idx=0; idx<inputs_.size(); idx++ )
    {
	const Desc* a = inputs_[idx];
	const Desc* b = o.inputs_[idx];
	if ( a == b ) continue;
	// Inputs are compared with their selected output even when cmpoutput is false, because that
	// output determines the data this attribute receives.
	if ( !a || !b || !a->isIdenticalTo(*b,true) ) return false;
    }
    return true;
}


bool Desc::isSatisfied( uiString* errmsg ) const
{
    for ( int idx=0; idx<inputspecs_.size(); idx++ )
    {
	if ( inputspecs_[idx].enabled_ && !inputs_[idx] )
	{
	    if ( errmsg )
		*errmsg = uiString( BufferString("Input '",
			    inputspecs_[idx].desc_.buf(), "' of '",
			    userref_.isEmpty() ? attribname_.buf()
					       : userref_.buf(),
			    "' is not set") );
	    return false;
	}
    }
    for ( const Param* p : params_ )
    {
	const ValParam* vp = dynamic_cast<const ValParam*>( p );
	if ( !vp || !p->isEnabled() || !p->isRequired()
	  || vp->kind() == ValParam::Text )
	    continue;
	const EnumParam* ep = dynamic_cast<const EnumParam*>( p );
	const BoolParam* bp = dynamic_cast<const BoolParam*>( p );
	if ( ep || bp ) continue;	// unset choices take the default
	// Fails only if no value is set and none has a default. A gate with just its start defined
	// therefore passes.
	bool allundef = true;
	for ( int iv=0; iv<vp->nrValues(); iv++ )
	    if ( !vp->isUdf(iv) || !mIsUdf(vp->getDefaultDValue(iv)) )
		allundef = false;
	if ( allundef )
	{
	    if ( errmsg )
		*errmsg = uiString( BufferString("Parameter '", p->getKey(),
			    "' of '", attribname_.buf(), "' has no value") );
	    return false;
	}
    }
    return true;
}


// --- value checks ----------------------------------------------------------

uiString Desc::badValueMsg( const char* key, const char* val,
			    const char* allowed ) const
{
    BufferString msg( attribname_ );
    if ( !userref_.isEmpty() && userref_ != attribname_ )
	msg.add( " '" ).add( userref_ ).add( "'" );
    msg.add( ": parameter '" ).add( key ).add( "' = " ).add( val )
       .add( " is not allowed; allowed: " ).add( allowed );
    return uiString( msg );
}

namespace
{

BufferString numStr( double v, bool isint )
{
    // These come first because converting a NaN or an infinity to an integer is undefined
    // behaviour in C++.
    if ( std::isnan(v) ) return BufferString( "nan" );
    if ( std::isinf(v) ) return BufferString( v < 0 ? "-inf" : "inf" );
    // Narrowing back to float avoids showing digits that exist only because a float such as 0.1
    // was widened to double.
    return BufferString( isint ? OD::numText(od_int64(v))
			       : OD::numText(float(v)) );
}

template <class T>
BufferString rangeStr( T lo, T hi )
{
    return BufferString( OD::numText(lo), " to ", OD::numText(hi) );
}

// Ends: the names of the values of a two-value parameter.
template <class T>
bool checkLimits( const Desc& d, const ValParam& p, int idx,
		  const StepInterval<T>& lim, uiString& err,
		  const char* ends[2]=nullptr )
{
    // Without limits, or with an undefined value, there is nothing to compare and the check
    // passes.
    if ( lim.isUdf() || p.isUdf(idx) ) return true;
    // Sorting lets limits given in descending order work: 10 to -10 accepts -10 to 10. The step is
    // not applied, so limits 0 to 10 with step 2 accept 3.
    Interval<T> rg( lim.start, lim.stop ); rg.sort();
    const double v = p.getDValue( idx );
    if ( v >= double(rg.start) && v <= double(rg.stop) ) return true;
    const bool isint = p.kind() == ValParam::Int;
    BufferString what = numStr( v, isint );
    if ( p.nrValues() > 1 )
	what.add( " (" ).add( ends ? ends[idx] : (idx ? "stop" : "start") )
	    .add( ")" );
    err = d.badValueMsg( p.getKey(), what.buf(),
			 rangeStr(rg.start,rg.stop).buf() );
    return false;
}

// Returns at the first problem found, with err set. Parameter types that match none of the casts
// below only need finite values.
bool checkParam( const Desc& d, const ValParam& p, uiString& err )
{
    const bool isint = p.kind() == ValParam::Int;
    // Must precede the limit checks, since checkLimits accepts everything when the limits are
    // undefined and would let a NaN or an infinity through.
    for ( int idx=0; idx<p.nrValues(); idx++ )
	if ( !p.isUdf(idx) && !std::isfinite(p.getDValue(idx)) )
	{
	    err = d.badValueMsg( p.getKey(),
				 numStr(p.getDValue(idx),isint).buf(),
				 "a finite number" );
	    return false;
	}

    if ( auto* ep = dynamic_cast<const EnumParam*>(&p) )
    {
	// An unset choice takes its default, so it passes. With three labels the valid indices are 0
	// to 2, and 3 is rejected with the labels listed.
	if ( !ep->isSet() || ep->nrEnums() < 1 ) return true;
	const double v = ep->getDValue();
	if ( v >= 0 && v < ep->nrEnums() ) return true;
	BufferString allowed = rangeStr( 0, ep->nrEnums()-1 );
	allowed.add( " (" ).add( ep->enumLabels().cat(", ") ).add( ")" );
	err = d.badValueMsg( p.getKey(), numStr(v,true).buf(), allowed.buf() );
	return false;
    }
    if ( auto* np = dynamic_cast<const NumParam<int>*>(&p) )
	return checkLimits( d, p, 0, np->limits(), err );
    if ( auto* np = dynamic_cast<const NumParam<float>*>(&p) )
	return checkLimits( d, p, 0, np->limits(), err );

    auto checkGate = [&]( const auto& gp ) -> bool
    {
	if ( !checkLimits(d,p,0,gp.startLimits(),err)
	  || !checkLimits(d,p,1,gp.stopLimits(),err) )
	    return false;
	// The order is tested only when both ends are defined. Equal ends pass: 4,4 is accepted, 8,-8
	// is not.
	if ( p.isUdf(0) || p.isUdf(1) || p.getDValue(0) <= p.getDValue(1) )
	    return true;
	const BufferString val( numStr(p.getDValue(0),isint), ",",
				numStr(p.getDValue(1),isint) );
	err = d.badValueMsg( p.getKey(), val.buf(),
			     "a start at or below the stop (not reversed)" );
	return false;
    };
    if ( auto* gp = dynamic_cast<const NumGateParam<float>*>(&p) )
	return checkGate( *gp );
    if ( auto* gp = dynamic_cast<const NumGateParam<int>*>(&p) )
	return checkGate( *gp );

    if ( auto* bp = dynamic_cast<const BinIDParam*>(&p) )
    {
	// The limits have no step, so they are wrapped with step 1 to suit checkLimits, after the test
	// for undefined limits. The names in ends replace "start" and "stop" in the message.
	const Interval<int>* lims[2] = { &bp->inlLimits(), &bp->crlLimits() };
	const char* ends[2] = { "inline", "crossline" };
	for ( int idx=0; idx<2; idx++ )
	    if ( !lims[idx]->isUdf() && !checkLimits(d,p,idx,
			StepInterval<int>(*lims[idx],1),err,ends) )
		return false;
    }
    return true;
}

} // namespace


// The specific types are tested before the general ones: a BinIDParam also holds two values and
// would otherwise be described as START,STOP.
BufferString Desc::valueForm( const Param& p )
{
    if ( auto* ep = dynamic_cast<const EnumParam*>(&p) )
	return BufferString( "one of ", ep->enumLabels().cat(", "),
			     " or its index" );
    if ( dynamic_cast<const BoolParam*>(&p) )
	return BufferString( "true or false" );
    const ValParam* vp = dynamic_cast<const ValParam*>( &p );
    if ( !vp ) return BufferString( "a value" );
    const char* num = vp->kind() == ValParam::Int ? "a whole number"
						  : "a finite number";
    if ( dynamic_cast<const BinIDParam*>(vp) )
	return BufferString( "two of them, INLINE,CROSSLINE: ", num, " each" );
    if ( vp->nrValues() == 2 )
	return BufferString( "two of them, START,STOP: ", num, " each" );
    return BufferString( num );
}


bool Desc::checkValues( uiString& err ) const
{
    // Stored data bypasses both the parameter checks and the attribute's own checker.
    if ( isStored() ) return true;
    for ( const Param* p : params_ )
    {
	const ValParam* vp = dynamic_cast<const ValParam*>( p );
	if ( !vp || !p->isEnabled() || vp->kind() == ValParam::Text )
	    continue;
	if ( checkParam(*this,*vp,err) )
	    continue;
	// The attribute's own limit (a gate the traces hold, say) is the
	// one to tell when it is narrower than the parameter's
	uiString own;
	// A separate message is used so that err keeps the parameter's message when the checker passes
	// or is absent. The checker runs here after a value has already failed, so it must cope with
	// non-finite and out-of-range values.
	if ( checker_ && !checker_(*this,own) )
	    err = own;
	return false;
    }
    // Reached only when every checked parameter passed; the checker then decides alone and fills
    // err itself.
    return !checker_ || checker_( *this, err );
}


// --- definition text -------------------------------------------------------

static bool needsQuotes( const BufferString& v )
{
    // An empty value is written as key="". A blank has to be quoted because it would end an
    // unquoted value in tokenizeDef.
    if ( v.isEmpty() ) return true;
    for ( int idx=0; idx<v.size(); idx++ )
    {
	const char c = v[idx];
	if ( c==' ' || c=='\t' || c=='=' || c=='"' || c=='\\' || c=='\n'
	  || c=='\r' )
	    return true;
    }
    return false;
}

// The escapes must match those tokenizeDef undoes, so change both together. Line ends become \n
// and \r, which keeps the definition on one line; the value a "b" is written as "a \"b\"".
static BufferString quoted( const BufferString& v )
{
    BufferString res( "\"" );
    for ( int idx=0; idx<v.size(); idx++ )
    {
	const char c = v[idx];
	if ( c == '"' || c == '\\' ) res.add( '\\' ).add( c );
	else if ( c == '\n' ) res.add( "\\n" );
	else if ( c == '\r' ) res.add( "\\r" );
	else if ( c == '\t' ) res.add( "\\t" );
	else res.add( c );
    }
    return res.add( '"' );
}

BufferString Desc::getDefStr() const
{
    BufferString res( attribname_ );
    for ( const Param* p : params_ )
    {
	BufferString val;
	// Parameters that yield no composite value are left out. Disabled ones are not filtered here.
	if ( !p->getCompositeValue(val) ) continue;
	res.add( ' ' ).add( p->getKey() ).add( '=' )
	   .add( needsQuotes(val) ? quoted(val) : val );
    }
    return res;
}

namespace
{
// haseq tells "a=", an empty value, from a bare "a", which parseDefStr rejects.
struct DefToken { BufferString key, val; bool haseq = false; };

// Splits on blanks outside quotes; false on an unterminated quote.
bool tokenizeDef( const char* def, BufferString& attrnm,
		  std::vector<DefToken>& toks, uiString& err )
{
    // A null definition counts as empty. For example, Foo a=1 b="x y" gives the name Foo and the
    // tokens a with 1 and b with x y.
    const std::string s( def ? def : "" );
    size_t pos = 0;
    auto skipBlanks = [&]{ while ( pos<s.size() && (s[pos]==' '
				    || s[pos]=='\t') ) pos++; };
    skipBlanks();
    while ( pos<s.size() && s[pos]!=' ' && s[pos]!='\t' )
	attrnm.add( s[pos++] );
    while ( true )
    {
	skipBlanks();
	if ( pos >= s.size() ) break;
	DefToken tok;
	while ( pos<s.size() && s[pos]!='=' && s[pos]!=' ' && s[pos]!='\t' )
	    tok.key.add( s[pos++] );
	if ( pos<s.size() && s[pos]=='=' )
	{
	    tok.haseq = true;
	    pos++;
	    // Only a quote directly after the equals sign opens a quoted value; in a=x"y it is an
	    // ordinary character.
	    if ( pos<s.size() && s[pos]=='"' )
	    {
		pos++;
		bool closed = false;
		while ( pos < s.size() )
		{
		    char c = s[pos++];
		    if ( c == '"' ) { closed = true; break; }
		    // The character after a backslash is taken here, so an escaped quote does not close
		    // the value. Characters other than n, r and t stand for themselves.
		    if ( c == '\\' && pos < s.size() )
		    {
			c = s[pos++];
			if ( c == 'n' ) c = '\n';
			else if ( c == 'r' ) c = '\r';
			else if ( c == 't' ) c = '\t';
		    }
		    tok.val.add( c );
		}
		if ( !closed )
		{
		    err = uiString( BufferString("Unterminated quote in the "
				"value of '",tok.key.buf(),"'") );
		    return false;
		}
	    }
	    else
		while ( pos<s.size() && s[pos]!=' ' && s[pos]!='\t' )
		    tok.val.add( s[pos++] );
	}
	toks.push_back( tok );
    }
    return true;
}
}

BufferString Desc::attribNameFromDef( const char* def )
{
    BufferString nm; std::vector<DefToken> toks; uiString err;
    // The result can be ignored: the name is read before any value, so it is filled even when a
    // later quote is unterminated.
    tokenizeDef( def, nm, toks, err );
    return nm;
}

// Parameters the text does not mention keep their values. Values are set token by token, so after
// a failure those from earlier tokens remain set.
bool Desc::parseDefStr( const char* def, uiString& err )
{
    BufferString nm; std::vector<DefToken> toks;
    if ( !tokenizeDef(def,nm,toks,err) ) return false;
    if ( nm != attribname_ )
    {
	err = uiString( BufferString("Definition is for '",nm.buf(),
				     "', not '",attribname_.buf(),"'") );
	return false;
    }
    for ( size_t itok=0; itok<toks.size(); itok++ )
    {
	const DefToken& tok = toks[itok];
	// Repeating a key with the same text is accepted. The comparison is on text, so a=1 a=1.0 is
	// refused although the numbers are equal.
	for ( size_t iprev=0; iprev<itok; iprev++ )
	    if ( toks[iprev].key == tok.key && toks[iprev].val != tok.val )
	    {
		err = uiString( BufferString("Parameter '",tok.key.buf(),
			"' of '",attribname_.buf(),"' is given twice, as '",
			toks[iprev].val.buf(),"' and as '")
			.add( tok.val ).add( "'" ) );
		return false;
	    }
	Param* p = getParam( tok.key.buf() );
	if ( !tok.haseq || tok.key.isEmpty() )
	{
	    err = uiString( BufferString("'",tok.key.buf(),
			    "' is not a key=value pair") );
	    return false;
	}
	if ( !p )
	{
	    err = uiString( BufferString("Attribute '",attribname_.buf(),
			    "' has no parameter '",tok.key.buf(),"'") );
	    return false;
	}
	// The parameter itself judges whether the text can be read; limits are not tested here but in
	// checkValues.
	if ( !p->setCompositeValue(tok.val.buf()) )
	{
	    err = badValueMsg( tok.key.buf(), tok.val.buf(),
			       valueForm(*p).buf() );
	    return false;
	}
    }
    return true;
}

} // namespace Attrib
