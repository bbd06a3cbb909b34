/*
 * Holds pick sets in memory, converts them to and from key-value lists, and moves them between
 * data-store files and memory. Set::fillPar and Set::usePar are the two halves of the format;
 * PickSetTranslator wraps them with the file access and keeps the entry's type in the data store
 * in step. SetMgr keeps loaded sets under their keys, holds a reference to each, and passes on
 * their locationAdded events. It drops its sets when the survey changes.
 */
#include "pickset.h"
#include "emobjfile.h"
#include "ioman.h"
#include "ptrman.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Pick
{

Set::Set( const char* nm )
    : locationAdded(this), locationRemoved(this), name_(nm)
{}

// The copy gets its own reference count and notifiers, so listeners of the source's notifiers do
// not hear about changes to the copy.
Set::Set( const Set& o )
    : RefCount::Referenced(), CallBacker(o)
    , disp_(o.disp_), pars_(o.pars_)
    , locationAdded(this), locationRemoved(this)
    , name_(o.name_), locs_(o.locs_)
{}

// Copies the contents but leaves the notifiers alone and triggers none: listeners stay attached
// and are not told that the locations changed.
Set& Set::operator=( const Set& o )
{
    if ( this == &o ) return *this;
    name_ = o.name_; locs_ = o.locs_; disp_ = o.disp_; pars_ = o.pars_;
    return *this;
}

Set::~Set()
{}

void Set::add( const Location& loc )
{
    locs_.push_back( loc );
    locationAdded.trigger( size()-1 );
}

void Set::insert( int idx, const Location& loc )
{
    // An idx equal to size() is accepted and appends.
    if ( idx < 0 || idx > size() ) return;
    locs_.insert( locs_.begin()+idx, loc );
    locationAdded.trigger( idx );
}

void Set::remove( int idx )
{
    if ( idx < 0 || idx >= size() ) return;
    locs_.erase( locs_.begin()+idx );
    // The location is already gone here; idx is the place it had, and may now be that of its
    // successor or equal size().
    locationRemoved.trigger( idx );
}

void Set::setZ( double z )
{
    // Raises no notification, unlike adding or removing a location.
    for ( auto& loc : locs_ )
	loc.setZ( z );
}

bool Set::isPolygon() const
{
    // An explicit type in pars_ wins over the display: a set typed as pick set is no polygon even
    // when its picks are drawn connected. Without a type, any connection makes it a polygon.
    const char* typ = pars_.find( sKeyType() );
    if ( typ )
	return BufferString(typ) == sKeyPolygon();
    return disp_.connect_ != Disp::None;
}

void Set::setIsPolygon( bool yn )
{
    // Sets the type key and leaves disp_.connect_ as it is; isPolygon() looks at this key first.
    pars_.set( sKeyType(), yn ? sKeyPolygon() : sKeyPickSet() );
}

static const char* sKeyName = "Name";
static const char* sKeyColor = "Color";
static const char* sKeyLineStyle = "Line style";
static const char* sKeyLineColor = "Line color";
static const char* sKeyConnect = "Connect";
static const char* sKeyMarker = "Marker";
static const char* sKeyNrPicks = "Nr Picks";

static BufferString pickKey( int i, const char* k=nullptr )
{
    const BufferString key = IOPar::compKey( "Pick", i );
    return k ? IOPar::compKey( key, k ) : key;
}

// The number of a "Pick.<nr>" or "Pick.<nr>.Text" key (the form pickKey
// makes: no sign, no leading zero), else -1.
static int pickNr( const BufferString& key, bool& istext )
{
    const char* k = key.buf();
    if ( std::strncmp(k,"Pick.",5) )
	return -1;
    const char* p = k + 5;
    // "Pick.0" and "Pick.12" pass, "Pick.07" does not: pickKey would not make it, so a lookup by
    // key would not find it either.
    if ( *p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9') )
	return -1;
    od_int64 nr = 0;
    for ( ; *p >= '0' && *p <= '9'; p++ )
    {
	nr = nr*10 + (*p - '0');
	// Tested after each digit, so nr cannot outgrow its 64 bits however long the digit string is.
	if ( nr > 2147483647 ) return -1;
    }
    // What follows the digits decides: nothing means a position, ".Text" a text, and anything
    // else, as in "Pick.12x", refuses the key.
    istext = !std::strcmp( p, ".Text" );
    return istext || !*p ? int(nr) : -1;
}

// Whatever is written here has to be readable by usePar(), which refuses the whole set on a
// malformed value.
void Set::fillPar( IOPar& iop ) const
{
    iop.set( sKeyName, name_ );
    iop.set( sKeyColor, disp_.color_.toString() );
    iop.set( sKeyLineStyle, int(disp_.linestyle_.type_),
	     disp_.linestyle_.width_ );
    iop.set( sKeyLineColor, disp_.linestyle_.color_.toString() );
    iop.set( sKeyConnect, int(disp_.connect_) );
    iop.set( sKeyMarker, disp_.markertype_, disp_.pixsize_ );
    iop.set( sKeyNrPicks, size() );
    for ( int i=0; i<size(); i++ )
    {
	const Coord3& c = locs_[i].pos();
	iop.set( pickKey(i), c.x, c.y, c.z );
	// Empty texts are left out; usePar() takes a missing text key as no text.
	if ( !locs_[i].text().isEmpty() )
	    iop.set( pickKey(i,"Text"), locs_[i].text() );
    }
    // The prefix keeps keys in pars_ apart from the set's own, such as "Name"; usePar() takes them
    // back with subselect().
    iop.mergeComp( pars_, "Pars" );
}

// Reads into a temporary set and takes that over at the very end, so on failure this set is
// unchanged and err says which part was damaged. The number of picks is required, and so is a
// position for each of them; absent display keys leave the defaults of a new set.
bool Set::usePar( const IOPar& iop, uiString& err )
{
    auto fail = [&err]( const char* what )
    { err = uiString( BufferString("damaged pick set: ",what) ); return false; };

    RefMan<Set> tmpset = new Set;
    Set& tmp = *tmpset;
    iop.get( sKeyName, tmp.name_ );
    BufferString txt;
    if ( iop.get(sKeyColor,txt) && !tmp.disp_.color_.fromString(txt.buf()) )
	return fail( "colour" );
    int lstype = 1, lswidth = 1;
    if ( iop.hasKey(sKeyLineStyle) )
    {
	if ( !iop.get(sKeyLineStyle,lstype,lswidth) || lstype < 0
	  || lstype > 5 || lswidth < 0 )
	    return fail( "line style" );
	tmp.disp_.linestyle_.type_ = OD::LineStyle::Type( lstype );
	tmp.disp_.linestyle_.width_ = lswidth;
    }
    if ( iop.get(sKeyLineColor,txt)
      && !tmp.disp_.linestyle_.color_.fromString(txt.buf()) )
	return fail( "line colour" );
    int conn = 0;
    if ( iop.hasKey(sKeyConnect) )
    {
	if ( !iop.get(sKeyConnect,conn) || conn < 0 || conn > 2 )
	    return fail( "connection" );
	tmp.disp_.connect_ = Disp::Connection( conn );
    }
    if ( iop.hasKey(sKeyMarker)
      && !iop.get(sKeyMarker,tmp.disp_.markertype_,tmp.disp_.pixsize_) )
	return fail( "marker" );
    int nrpicks = -1;
    if ( !iop.get(sKeyNrPicks,nrpicks) || nrpicks < 0 )
	return fail( "number of picks" );
    // The count comes from the file and may be far too large. Each location needs an entry of its
    // own, so the list size bounds the memory: a count of 1000000 in a list of 20 entries reserves
    // 20 places, and the loop below then fails at the first location without a position.
    tmp.locs_.reserve( size_t(std::min(nrpicks,iop.size())) );
    // Where the first entry of each location's keys is, found in one pass
    // over the list: what a lookup of each key finds, without the lookups.
    std::vector<int> posidx( size_t(std::min(nrpicks,iop.size())), -1 );
    std::vector<int> textidx( posidx.size(), -1 );
    for ( int ientry=0; ientry<iop.size(); ientry++ )
    {
	bool istext = false;
	const int nr = pickNr( iop.getKey(ientry), istext );
	if ( nr < 0 || nr >= int(posidx.size()) )
	    continue;
	// With duplicate keys the first entry counts, later ones are ignored.
	int& first = istext ? textidx[nr] : posidx[nr];
	if ( first < 0 )
	    first = ientry;
    }
    for ( int i=0; i<nrpicks; i++ )
    {
	double x, y, z;
	// Beyond posidx there cannot be a position, so -1 makes the test below fail. It also protects
	// textidx[i] further down, which has the same size.
	const int ientry = i < int(posidx.size()) ? posidx[i] : -1;
	if ( ientry < 0
	  || !IOPar::getParts(iop.getValue(ientry).buf(),x,y,z)
	  || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) )
	{
	    err = uiString( BufferString("damaged pick set: location ",i) );
	    return false;
	}
	Location loc( x, y, z );
	if ( textidx[i] >= 0 )
	    loc.setText( iop.getValue(textidx[i]) );
	tmp.locs_.push_back( std::move(loc) );
    }
    PtrMan<IOPar> pars = iop.subselect( "Pars" );
    if ( pars ) tmp.pars_ = *pars;

    // Nothing can fail from here on. locationAdded is not triggered for the new locations.
    name_ = tmp.name_; locs_.swap( tmp.locs_ ); disp_ = tmp.disp_;
    pars_ = tmp.pars_;
    return true;
}


// ---- SetMgr

SetMgr& SetMgr::getMgr( const char* )
{
    // One manager serves every name passed in. It is made at the first call and not deleted here.
    static SetMgr* mgr = new SetMgr;
    return *mgr;
}

SetMgr::SetMgr()
    : locationAdded(this), setAdded(this), setToBeRemoved(this)
{
    mAttachCB( IOM().surveyChanged, SetMgr::surveyChangedCB );
}

SetMgr::~SetMgr()
{
    // Detaching comes first, so no callback reaches the manager while it is being emptied.
    detachAllNotifiers();
    removeAll();
}

int SetMgr::indexOf( const MultiID& key ) const
{ return ids_.indexOf( key ); }

int SetMgr::indexOf( const Set& s ) const
{ return sets_.indexOf( &s ); }

int SetMgr::indexOf( const char* nm ) const
{
    // Names need not be unique; the first match is returned.
    for ( int i=0; i<sets_.size(); i++ )
	if ( sets_[i]->name() == nm ) return i;
    return -1;
}

// Puts the set under the key, replacing another set already there; the same set under the same key
// is left alone. sets_ and ids_ run parallel, so a change to one has to be matched in the other.
void SetMgr::set( const MultiID& key, Set* s )
{
    if ( !s ) return;
    const int idx = indexOf( key );
    if ( idx >= 0 && sets_[idx] == s )
	return;
    s->ref();
    mAttachCB( s->locationAdded, SetMgr::locAddedCB );
    if ( idx >= 0 )
    {
	// The new set is already in place when setToBeRemoved goes out for the old one, so listeners
	// looking up the key find the new set. The old one is unreferenced last, as listeners and
	// detachCB still use it.
	Set* old = sets_.replace( idx, s );
	ChangeData cd; cd.set_ = old;
	setToBeRemoved.trigger( cd );
	detachCB( old->locationAdded,
		  CallBack(this,static_cast<CallBackFunction>(
					&SetMgr::locAddedCB)) );
	old->unRef();
    }
    else
    {
	sets_.add( s );
	ids_.add( key );
    }
    ChangeData cd; cd.set_ = s;
    setAdded.trigger( cd );
}

void SetMgr::remove( int idx )
{
    if ( !sets_.validIdx(idx) ) return;
    Set* s = sets_[idx];
    ChangeData cd; cd.set_ = s;
    // Triggered while the set is still listed, so that listeners can look up its index and key;
    // our reference keeps it alive until the unRef() at the end.
    setToBeRemoved.trigger( cd );
    detachCB( s->locationAdded,
	      CallBack(this,static_cast<CallBackFunction>(&SetMgr::locAddedCB)) );
    sets_.removeSingle( idx );
    ids_.removeSingle( idx );
    s->unRef();
}

void SetMgr::removeAll()
{
    // Going from the back, no remaining set changes its index.
    while ( !sets_.isEmpty() )
	remove( sets_.size()-1 );
}

void SetMgr::locAddedCB( CallBacker* cb )
{
    mCBCapsuleUnpackWithCaller( int, locidx, caller, cb );
    Set* s = dynamic_cast<Set*>( caller );
    // Events from sets that are not in the manager are dropped.
    if ( !s || indexOf(*s) < 0 ) return;
    ChangeData cd; cd.set_ = s; cd.loc_ = locidx;
    locationAdded.trigger( cd );
}

void SetMgr::surveyChangedCB( CallBacker* )
{ removeAll(); }

} // namespace Pick


static const char* sPickFileType = "Pick Set";

// Reads and checks the file completely before touching ps, so a failed read leaves the caller's
// set as it was.
bool PickSetTranslator::retrieve( Pick::Set& ps, const IOObj* ioobj,
				  uiString& err )
{
    if ( !ioobj )
	{ err = tr("PickSetTranslator::retrieve - no data store entry");
	  return false; }
    const BufferString fnm = ioobj->mainFileName();
    const BufferString what( "PickSetTranslator::retrieve - cannot read"
		" pick set '", ioobj->name(), "' from '" );
    if ( ioobj->group() != PickSetTranslatorGroup::sGroupName() )
    {
	err = uiString( BufferString(what,fnm,"': the entry holds '")
			.add(ioobj->group()).add("'") );
	return false;
    }
    IOPar iop;
    BufferString rderr;
    std::string payload;
    if ( !ObjFile::read(fnm.buf(),sPickFileType,iop,&payload,rderr) )
	{ err = uiString( BufferString(what,fnm,"': ",rderr) ); return false; }
    uiString parerr;
    RefMan<Pick::Set> tmpset = new Pick::Set;
    Pick::Set& tmp = *tmpset;
    if ( !tmp.usePar(iop,parerr) )
    {
	err = uiString( BufferString(what,fnm,"': ",parerr.getFullString()) );
	return false;
    }
    // The entry's name is used, not the one in the file, which may differ.
    ps.setName( ioobj->name() );
    {
	// Keeps listeners from getting one event per location while the set is refilled.
	NotifyStopper ns( ps.locationAdded );
	ps.setEmpty();
	for ( const auto& loc : tmp.locations() )
	    ps.add( loc );
    }
    ps.disp_ = tmp.disp_;
    ps.pars_ = tmp.pars_;
    // The type in the data store wins over the one read from the file; without one there, the
    // file's type stays.
    const char* typ = ioobj->pars().find( Pick::Set::sKeyType() );
    if ( typ )
	ps.pars_.set( Pick::Set::sKeyType(), typ );
    return true;
}

bool PickSetTranslator::store( const Pick::Set& ps, const IOObj* ioobj,
			       uiString& err )
{
    if ( !ioobj )
	{ err = tr("PickSetTranslator::store - no data store entry");
	  return false; }
    const BufferString fnm = ioobj->mainFileName();
    const BufferString what( "PickSetTranslator::store - cannot write"
		" pick set '", ioobj->name(), "' to '" );
    if ( ioobj->group() != PickSetTranslatorGroup::sGroupName() )
    {
	err = uiString( BufferString(what,fnm,"': the entry holds '")
			.add(ioobj->group()).add("'") );
	return false;
    }
    // Checked before anything is written, so a bad location leaves an existing file untouched.
    // usePar() would refuse a non-finite coordinate on reading.
    for ( const auto& loc : ps.locations() )
	if ( !loc.hasPos() || !std::isfinite(loc.pos().x)
	  || !std::isfinite(loc.pos().y) || !std::isfinite(loc.pos().z) )
	{
	    err = uiString( BufferString(what,fnm,"': a location has no"
					 " valid position") );
	    return false;
	}
    IOPar iop;
    ps.fillPar( iop );
    BufferString wrerr;
    if ( !ObjFile::write(fnm.buf(),sPickFileType,iop,std::string(),wrerr) )
	{ err = uiString( BufferString(what,fnm,"': ",wrerr) ); return false; }
    // Comes after the successful write, because a new entry stays hidden from other processes
    // until its data is in place.
    IOM().setDataComplete( ioobj->key() );

    const char* newtype = ps.isPolygon() ? Pick::Set::sKeyPolygon()
					 : Pick::Set::sKeyPickSet();
    const char* oldtype = ioobj->pars().find( Pick::Set::sKeyType() );
    // Changes the index just when the type is new or differs, as contexts can select entries by
    // it. The passed entry is const, so a clone carries the new type to commitChanges() and the
    // caller's object keeps the old one.
    if ( !oldtype || BufferString(oldtype) != newtype )
    {
	PtrMan<IOObj> upd = ioobj->clone();
	upd->pars().set( Pick::Set::sKeyType(), newtype );
	if ( !IOM().commitChanges(*upd) )
	{
	    err = uiString( BufferString(what,fnm,"': cannot record its type"
					 " in the data store") );
	    return false;
	}
    }
    return true;
}
