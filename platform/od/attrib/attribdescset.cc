/*
 * Keeps attribute descriptions and their ids in two parallel lists and turns them into key/value
 * text and back. New, copied and loaded descriptions all enter through addDesc(), which takes a
 * reference and points the description back at this set; removal undoes both. Descriptions refer
 * to each other as inputs, so copying and reading first add them all and then link them, while
 * removal cuts the links before dropping references. usePar() fills a separate set and assigns it
 * at the end, so a failed read leaves the contents as they were.
 */
#include "attribdescset.h"
#include "attribfactory.h"
#include "ioman.h"
#include <functional>
#include <map>

namespace Attrib
{

// Builds the keys shared by fillPar() and usePar(): id 3 with "Hidden" gives "3.Hidden", and with
// "Input" and nr 0 it gives "3.Input.0". A negative nr leaves the last part out.
static BufferString dKey( int id, const char* sub, int nr=-1 )
{
    BufferString key( "", id );
    key.add( '.' ).add( sub );
    if ( nr >= 0 ) key.add( '.' ).add( nr );
    return key;
}

DescSet::DescSet( bool is2d ) : is2d_(is2d) {}

DescSet::DescSet( const DescSet& o ) : is2d_(o.is2d_)
{ *this = o; }

DescSet::~DescSet()
{ removeAll(); }

DescSet& DescSet::operator=( const DescSet& o )
{
    // Self-assignment must stop here, as removeAll() would empty the source before it is copied.
    if ( this == &o ) return *this;
    removeAll();
    is2d_ = o.is2d_;
    for ( int idx=0; idx<o.descs_.size(); idx++ )
	addDesc( new Desc(*o.descs_[idx]), o.ids_[idx] );
    // Inputs of the copies still point into the other set: re-link.
    for ( Desc* d : descs_ )
    {
	for ( int inp=0; inp<d->nrInputs(); inp++ )
	{
	    const Desc* oinp = d->getInput( inp );
	    if ( !oinp ) continue;
	    // An input that belongs to the other set is replaced by the copy with the same id, which
	    // exists because ids were kept above. An input outside that set stays shared.
	    const DescID oid = o.getID( *oinp );
	    d->setInput( inp, oid.isValid() ? getDesc(oid) : oinp );
	}
    }
    return *this;
}

DescID DescSet::addDesc( Desc* d, DescID id )
{
    if ( !d ) return DescID();
    if ( !id.isValid() )
    {
	// One above the highest id in use: ids 0, 2 and 5 give 6, and an empty set gives 0. Gaps are
	// not filled.
	int maxid = -1;
	for ( const DescID& i : ids_ ) maxid = std::max( maxid, i.asInt() );
	id = DescID( maxid+1 );
    }
    else if ( getDesc(id) )
	{ d->ref(); d->unRef(); return DescID(); }
    // The set's own reference, given back in removeDesc() or removeAll(). Both lists must grow
    // together, since an index found in one is used in the other.
    d->ref();
    d->setDescSet( this );
    descs_.add( d );
    ids_.add( id );
    return id;
}

Desc* DescSet::getDesc( const DescID& id )
{
    const int idx = ids_.indexOf( id );
    return idx < 0 ? nullptr : descs_[idx];
}

const Desc* DescSet::getDesc( const DescID& id ) const
{ return const_cast<DescSet*>(this)->getDesc( id ); }

DescID DescSet::getID( const Desc& d ) const
{
    const int idx = descs_.indexOf( &d );
    return idx < 0 ? DescID() : ids_[idx];
}

DescID DescSet::getID( const char* userref ) const
{
    for ( int idx=0; idx<descs_.size(); idx++ )
	if ( BufferString(descs_[idx]->userRef()) == userref )
	    return ids_[idx];
    return DescID();
}

bool DescSet::removeDesc( const DescID& id )
{
    const int idx = ids_.indexOf( id );
    if ( idx < 0 ) return false;
    // Held in a local because the list entry goes before the reference does. Inputs that point to
    // this description are cleared first, so no remaining member refers to one that has left the
    // set.
    Desc* d = descs_[idx];
    for ( Desc* other : descs_ )
	for ( int inp=0; inp<other->nrInputs(); inp++ )
	    if ( other->getInput(inp) == d ) other->setInput( inp, nullptr );
    descs_.removeSingle( idx );
    ids_.removeSingle( idx );
    d->setDescSet( nullptr );
    d->unRef();
    return true;
}

void DescSet::removeAll()
{
    // Inputs may keep each other alive: cut the links first.
    for ( Desc* d : descs_ )
	for ( int inp=0; inp<d->nrInputs(); inp++ )
	    d->setInput( inp, nullptr );
    for ( Desc* d : descs_ )
	{ d->setDescSet( nullptr ); d->unRef(); }
    descs_.erase();
    ids_.erase();
}

DescID DescSet::createDesc( const char* attribname, const char* userref )
{
    Desc* d = PF().createDescCopy( attribname );
    if ( !d ) return DescID();
    if ( userref ) d->setUserRef( userref );
    // With no id asked for, addDesc() cannot refuse a non-null description, so d is held by the
    // set when its parameters are updated.
    const DescID id = addDesc( d );
    d->updateParams();
    return id;
}

DescID DescSet::getStoredID( const char* storedid, int compnr,
			     const char* userref )
{
    for ( int idx=0; idx<descs_.size(); idx++ )
    {
	const Desc& d = *descs_[idx];
	if ( d.isStored() && d.getStoredIDStr() == storedid
	  && d.selectedOutput() == compnr )
	    return ids_[idx];
    }
    // Components count from 0, so selecting component 2 needs a description with 3 outputs.
    Desc* d = Desc::createStored( storedid, userref ? userref : storedid,
				  compnr+1 );
    d->selectOutput( compnr );
    return addDesc( d );
}


void DescSet::fillPar( IOPar& iop ) const
{
    iop.set( "Type", is2d_ ? "2D" : "3D" );
    for ( int idx=0; idx<descs_.size(); idx++ )
    {
	const Desc& d = *descs_[idx];
	const int id = ids_[idx].asInt();
	iop.set( dKey(id,"Definition"), d.getDefStr() );
	iop.set( dKey(id,"UserRef"), d.userRef() );
	iop.setYN( dKey(id,"Hidden"), d.isHidden() );
	iop.set( dKey(id,"Output"), d.selectedOutput() );
	for ( int inp=0; inp<d.nrInputs(); inp++ )
	{
	    // An input that is unset or not in this set is written with an undefined id; usePar()
	    // leaves inputs with a negative id unlinked.
	    const Desc* inpd = d.getInput( inp );
	    const DescID inpid = inpd ? getID( *inpd ) : DescID();
	    iop.set( dKey(id,"Input",inp),
		     inpid.asInt() );
	}
    }
}

bool DescSet::usePar( const IOPar& iop, uiString& err )
{
    DescSet tmp( is2d_ );
    const char* typ = iop.find( "Type" );
    if ( typ ) tmp.is2d_ = BufferString(typ) == "2D";

    // Sorted by id; the texts are not copied but point into iop, which outlives this map.
    std::map<int,const char*> defs;
    for ( int ikey=0; ikey<iop.size(); ikey++ )
    {
	const BufferString& key = iop.getKey( ikey );
	if ( !key.endsWith(".Definition") ) continue;
	// Cuts off the 11 characters of ".Definition": "12.Definition" leaves "12", which must parse
	// as a number of 0 or more.
	const BufferString idtxt( std::string( key.buf(),
					       key.size()-11 ) );
	int id;
	if ( !OD::parseNum(idtxt.buf(),id) || id < 0 )
	{
	    err = uiString( BufferString("DescSet::usePar - bad key '",
					 key.buf(),"'") );
	    return false;
	}
	defs[id] = iop.getValue( ikey ).buf();
    }

    for ( const auto& def : defs )
    {
	const BufferString attrnm = Desc::attribNameFromDef( def.second );
	Desc* d = attrnm == Desc::sKeyStorage()
		? Desc::createStored( "", "" )
		: PF().createDescCopy( attrnm.buf() );
	if ( !d )
	{
	    BufferStringSet nms;
	    PF().getAttribNames( nms );
	    err = uiString( BufferString("DescSet::usePar - description ",
			    def.first,": attribute '",attrnm.buf(),
			    "' is not available; available: ")
			    .add( nms.cat(", ") ) );
	    return false;
	}
	// Holds the new description through the early returns below; once addDesc() has run, tmp has
	// its own reference.
	RefMan<Desc> keep( d );
	uiString perr;
	if ( !d->parseDefStr(def.second,perr) )
	{
	    err = uiString( BufferString("DescSet::usePar - description ",
			    def.first,": ",perr.getFullString()) );
	    return false;
	}
	BufferString uref;
	if ( iop.get(dKey(def.first,"UserRef"),uref) )
	    d->setUserRef( uref.buf() );
	bool hidden = false;
	iop.getYN( dKey(def.first,"Hidden"), hidden );
	d->setHidden( hidden );
	int out = 0;
	iop.get( dKey(def.first,"Output"), out );
	if ( out < 0 )
	{
	    err = uiString( BufferString("DescSet::usePar - description ",
			    def.first,": bad output ",out) );
	    return false;
	}
	// A stored description gets enough outputs for the one selected: output 2 asks for 3.
	if ( d->isStored() && out >= d->nrOutputs() )
	    d->setNrOutputs( 7, out+1 );
	d->selectOutput( out );
	tmp.addDesc( d, DescID(def.first) );
    }

    // Linking needs a second pass, because an input may have a higher id than the description that
    // uses it. A description naming itself as input is refused as well.
    for ( const auto& def : defs )
    {
	Desc* d = tmp.getDesc( DescID(def.first) );
	for ( int inp=0; inp<d->nrInputs(); inp++ )
	{
	    int inpid = -1;
	    if ( !iop.get(dKey(def.first,"Input",inp),inpid) || inpid < 0 )
		continue;
	    Desc* inpd = tmp.getDesc( DescID(inpid) );
	    if ( !inpd || inpd == d )
	    {
		err = uiString( BufferString("DescSet::usePar - description ",
				def.first," has a missing input ",inpid) );
		return false;
	    }
	    d->setInput( inp, inpd );
	}
	d->updateParams();
    }

    // Input links must not form a cycle (depth-first, three colours).
    std::map<const Desc*,int> colour;	// 0 new, 1 on the path, 2 done
    // Meeting a description that is still on the current path means a cycle: with A using B and B
    // using A, A is met again at colour 1. One at colour 2 was reached along another branch, which
    // is allowed.
    std::function<bool(const Desc*)> acyclic = [&]( const Desc* d )
    {
	int& c = colour[d];
	if ( c == 1 ) return false;
	if ( c == 2 ) return true;
	c = 1;
	for ( int inp=0; inp<d->nrInputs(); inp++ )
	    if ( d->getInput(inp) && !acyclic(d->getInput(inp)) )
		return false;
	colour[d] = 2;
	return true;
    };
    for ( int idx=0; idx<tmp.size(); idx++ )
	if ( !acyclic(tmp.desc(idx)) )
	{
	    err = uiString( "DescSet::usePar - the inputs form a cycle" );
	    return false;
	}

    *this = tmp;
    return true;
}

bool DescSet::store( const char* fnm, uiString& err ) const
{
    IOPar iop( "Attribute Set" );
    fillPar( iop );
    if ( !iop.write(fnm,sFileType()) )
	{ err = uiString( iop.errMsg() ); return false; }
    return true;
}

bool DescSet::load( const char* fnm, uiString& err )
{
    IOPar iop;
    if ( !iop.read(fnm,sFileType(),true) )
	{ err = uiString( iop.errMsg() ); return false; }
    // Reading keeps both entries of a repeated key: which one counts would
    // be the reader's guess
    BufferString key, firstval, otherval;
    if ( iop.findConflict(key,firstval,otherval) )
    {
	err = uiString( BufferString("DescSet::load - the key '",key,"' in '")
		.add( fnm ).add( "' is given twice with different values ('" )
		.add( firstval ).add( "' and '" ).add( otherval ).add( "')" ) );
	return false;
    }
    return usePar( iop, err );
}

bool DescSet::store( const IOObj& ioobj, uiString& err ) const
{
    if ( !store(ioobj.mainFileName().buf(),err) )
	return false;
    // Comes after a successful write, so a failed one does not mark the entry complete.
    IOM().setDataComplete( ioobj.key() );
    return true;
}

bool DescSet::load( const IOObj& ioobj, uiString& err )
{ return load( ioobj.mainFileName().buf(), err ); }

} // namespace Attrib
