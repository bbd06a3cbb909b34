/*
 * Holds the 2D line geometries of the current survey, read from one file per line at the first
 * query, and finds positions by trace number or coordinate and lines by name or GeomID. Geometry2D
 * passes its position queries to Line2DData, which keeps positions in the order they were added
 * plus a map from trace number to index. GeometryManager guards its list with a recursive lock,
 * because its locked methods call one another. Changes go to the data store before the list.
 * Replaced and removed geometries wait in retired_ until clear(), as callers may still hold plain
 * pointers to them.
 */
#include "survgeom2d.h"
#include "emobjfile.h"
#include "errmsg.h"
#include "file.h"
#include "ioman.h"
#include "ptrman.h"
#include "seisbinfile.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace PosInfo
{

// The index is taken before the position is appended. emplace() keeps an existing entry, so when a
// trace number comes twice, lookups find the first position while both stay in the list.
void Line2DData::add( const Line2DPos& p )
{
    idxof_.emplace( p.nr_, posns_.size() );
    posns_.add( p );
}

void Line2DData::setEmpty()
{ posns_.erase(); idxof_.clear(); }

int Line2DData::indexOf( int trcnr ) const
{
    const auto it = idxof_.find( trcnr );
    return it == idxof_.end() ? -1 : it->second;
}

bool Line2DData::getPos( int trcnr, Line2DPos& p ) const
{
    const int idx = indexOf( trcnr );
    if ( idx < 0 ) return false;
    p = posns_[idx];
    return true;
}

// Scans all positions, comparing squared distances so that one square root at the end is enough.
// Positions without a coordinate are passed over. With no result, -1 is returned and dist is left
// unset.
int Line2DData::nearestIdx( const Coord& c, double* dist ) const
{
    if ( !c.isDefined() ) return -1;
    int best = -1;
    double bestsq = 0;
    for ( int idx=0; idx<posns_.size(); idx++ )
    {
	const Line2DPos& p = posns_[idx];
	if ( !p.coord_.isDefined() ) continue;
	// Of two positions equally far away the lower trace number wins, so the answer does not depend
	// on the order of the line.
	const double sq = p.coord_.sqDistTo( c );
	if ( best < 0 || sq < bestsq
	  || (sq == bestsq && p.nr_ < posns_[best].nr_) )
	    { best = idx; bestsq = sq; }
    }
    if ( dist && best >= 0 ) *dist = std::sqrt( bestsq );
    return best;
}

// Start and stop are the first and last position in stored order, so a line numbered downwards has
// start above stop. The step is the smallest nonzero difference between neighbours: 100, 102, 106
// gives 100-106 step 2. An empty line gives 0-0 step 1.
StepInterval<int> Line2DData::trcNrRange() const
{
    if ( posns_.isEmpty() ) return StepInterval<int>( 0, 0, 1 );
    int step = 0;
    for ( int idx=1; idx<posns_.size(); idx++ )
    {
	const int d = std::abs( posns_[idx].nr_ - posns_[idx-1].nr_ );
	if ( d > 0 && (step == 0 || d < step) ) step = d;
    }
    return StepInterval<int>( posns_.first().nr_, posns_.last().nr_,
			      step ? step : 1 );
}

// Distances are taken between neighbours in the list that both have a coordinate; without such a
// pair the result is 0. For distances 10, 30, 12 and 14 the middle two are 12 and 14, which gives
// 13.
double Line2DData::medianTrcDist() const
{
    std::vector<double> d;
    for ( int idx=1; idx<posns_.size(); idx++ )
	if ( posns_[idx].coord_.isDefined() && posns_[idx-1].coord_.isDefined() )
	    d.push_back( posns_[idx].coord_.distTo(posns_[idx-1].coord_) );
    if ( d.empty() ) return 0;
    const size_t mid = d.size() / 2;
    std::nth_element( d.begin(), d.begin()+mid, d.end() );
    if ( d.size() % 2 ) return d[mid];
    // Saved first, because the second nth_element() may move the elements again.
    const double hi = d[mid];
    std::nth_element( d.begin(), d.begin()+mid-1, d.end() );
    return (d[mid-1] + hi) / 2;
}

// Uses the same pairs as medianTrcDist(), but one large gap weighs in fully: 10, 30, 12 and 14
// average to 16.5, against a median of 13.
double Line2DData::averageTrcDist() const
{
    double sum = 0; int nr = 0;
    for ( int idx=1; idx<posns_.size(); idx++ )
	if ( posns_[idx].coord_.isDefined() && posns_[idx-1].coord_.isDefined() )
	    { sum += posns_[idx].coord_.distTo(posns_[idx-1].coord_); nr++; }
    return nr ? sum / nr : 0;
}

}


namespace Survey
{

// Made at the first call, which C++ guarantees to happen once even when threads arrive together.
GeometryManager& GM()
{ static GeometryManager gm; return gm; }

Coord Geometry2D::getPosByTrcNr( int trcnr ) const
{
    Coord c;
    return getPosByTrcNr( trcnr, c ) ? c : Coord::udf();
}

// When the trace number is unknown, c keeps its value.
bool Geometry2D::getPosByTrcNr( int trcnr, Coord& c ) const
{
    PosInfo::Line2DPos p;
    if ( !data_.getPos(trcnr,p) ) return false;
    c = p.coord_;
    return true;
}

bool Geometry2D::getPosByTrcNr( int trcnr, PosInfo::Line2DPos& p ) const
{ return data_.getPos( trcnr, p ); }

int Geometry2D::getPosByCoord( const Coord& c ) const
{
    int nr; double dist;
    return getPosByCoord( c, nr, dist ) ? nr : mUdf(int);
}

// nr is the trace number, not the index in the list. On false neither nr nor dist is set.
bool Geometry2D::getPosByCoord( const Coord& c, int& nr, double& dist ) const
{
    const int idx = data_.nearestIdx( c, &dist );
    if ( idx < 0 ) return false;
    nr = data_.positions()[idx].nr_;
    return true;
}


// Stored form: header keys and one 24-byte record per position:
// int32 trace number, int32 zero, float64 X, float64 Y.
static const char* sKeyLineName = "Line name";
static const char* sKeyNrPos = "Nr positions";
static const char* sKeyVersion = "Format version";
static const char* sKeyPayloadSum = "Payload checksum";
static const int cRecBytes = 24;
// At 24 bytes a record this limit comes to about 5e10 bytes, so the size calculations in read()
// stay well within 64 bits.
static const od_int64 cMaxPositions = od_int64(1) << 31;

static uiString readErr( const IOObj& ioobj, const BufferString& fnm,
			 const char* why )
{
    return uiString( BufferString("Cannot read 2D geometry '",ioobj.name(),
		     "' from '").add(fnm).add("': ").add(why) );
}

// Returns null with errmsg set on any damage, never a partly read line. The caller must take its
// own reference to the result, as fetchFrom2DGeom() does.
Geometry2D* GeometryManager::read( const IOObj& ioobj, uiString& errmsg )
{
    const BufferString fnm = ioobj.mainFileName();
    OrvBin::InFile inf;
    BufferString err;
    if ( !inf.open(fnm.buf(),Geometry2D::sFileType(),err) )
	{ errmsg = readErr( ioobj, fnm, err.buf() ); return nullptr; }
    const IOPar& hdr = inf.header();
    int version = 0;
    od_int64 nrpos = -1;
    BufferString lnm;
    if ( !hdr.get(sKeyVersion,version) || version != 1 )
	{ errmsg = readErr( ioobj, fnm, "unknown format version" ); return nullptr; }
    if ( !hdr.get(sKeyNrPos,nrpos) || nrpos < 0 || nrpos > cMaxPositions
      || !hdr.get(sKeyLineName,lnm) )
	{ errmsg = readErr( ioobj, fnm, "damaged header" ); return nullptr; }
    // The size is compared before the buffer is allocated, so a damaged count cannot ask for
    // memory far beyond the file. 100 positions need 2400 bytes after the header; fewer means
    // truncated, more is refused below.
    if ( inf.fileSize() < inf.dataOffset() + nrpos*cRecBytes )
	{ errmsg = readErr( ioobj, fnm, "file is truncated" ); return nullptr; }

    if ( inf.fileSize() != inf.dataOffset() + nrpos*cRecBytes )
	{ errmsg = readErr( ioobj, fnm, "file size does not match the header" );
	  return nullptr; }
    std::vector<char> buf( size_t(nrpos*cRecBytes) );
    if ( !inf.readAt(buf.data(),nrpos*cRecBytes,inf.dataOffset()) )
	{ errmsg = readErr( ioobj, fnm, "file is truncated" ); return nullptr; }
    // Files of earlier versions have no checksum of their positions.
    const char* sum = hdr.find( sKeyPayloadSum );
    // The sum covers the bytes as stored, before fromLE() converts them, just as store() computes
    // it.
    if ( sum && ObjFile::checksumText(buf.data(),buf.size()) != sum )
	{ errmsg = readErr( ioobj, fnm, "damaged positions (checksum"
			    " mismatch)" ); return nullptr; }
    RefMan<Geometry2D> geom = new Geometry2D( lnm.buf() );
    for ( od_int64 idx=0; idx<nrpos; idx++ )
    {
	const char* rec = buf.data() + idx*cRecBytes;
	od_int32 nr, pad; double x, y;
	std::memcpy( &nr, rec, 4 ); std::memcpy( &pad, rec+4, 4 );
	std::memcpy( &x, rec+8, 8 ); std::memcpy( &y, rec+16, 8 );
	OrvBin::fromLE( &nr, 4, 1 ); OrvBin::fromLE( &pad, 4, 1 );
	OrvBin::fromLE( &x, 8, 1 ); OrvBin::fromLE( &y, 8, 1 );
	// store() leaves these four bytes zero and refuses coordinates that are not finite, so
	// anything else means damage.
	if ( pad != 0 || !std::isfinite(x) || !std::isfinite(y) )
	{
	    errmsg = readErr( ioobj, fnm, BufferString("damaged position record ")
				.add(idx).buf() );
	    return nullptr;
	}
	geom->add( nr, Coord(x,y) );
    }
    // The ID comes from the data-store entry; the GeomID key in the header is not consulted.
    geom->setID( Pos::GeomID(ioobj.key().objectID()) );
    return geom.release();
}

// One position without a valid coordinate refuses the whole line, before the output file is
// opened.
bool GeometryManager::store( const Geometry2D& geom, const IOObj& ioobj,
			     uiString& errmsg )
{
    const BufferString fnm = ioobj.mainFileName();
    auto fail = [&]( const BufferString& why )
    {
	errmsg = uiString( BufferString("Cannot write 2D geometry '",
		ioobj.name(),"' to '").add(fnm).add("': ").add(why) );
	return false;
    };
    const auto& posns = geom.data().positions();
    IOPar hdr;
    hdr.set( sKeyVersion, 1 );
    hdr.set( sKeyLineName, geom.data().lineName() );
    hdr.set( sKeyNrPos, od_int64(posns.size()) );
    hdr.set( "GeomID", ioobj.key().objectID() );
    // The zero fill matters: bytes 4 to 7 of each record are not written below, and read()
    // requires them to be zero.
    std::vector<char> buf( size_t(posns.size())*cRecBytes, 0 );
    for ( int idx=0; idx<posns.size(); idx++ )
    {
	char* rec = buf.data() + od_int64(idx)*cRecBytes;
	od_int32 nr = posns[idx].nr_;
	double x = posns[idx].coord_.x, y = posns[idx].coord_.y;
	if ( !posns[idx].coord_.isDefined() || !std::isfinite(x)
	  || !std::isfinite(y) )
	    return fail( BufferString("undefined position of trace ",nr) );
	OrvBin::toLE( &nr, 4, 1 ); OrvBin::toLE( &x, 8, 1 );
	OrvBin::toLE( &y, 8, 1 );
	std::memcpy( rec, &nr, 4 ); std::memcpy( rec+8, &x, 8 );
	std::memcpy( rec+16, &y, 8 );
    }
    // Computed once all records are filled, and before open(), which takes the header.
    hdr.set( sKeyPayloadSum, ObjFile::checksumText(buf.data(),buf.size()) );
    OrvBin::OutFile outf;
    BufferString err;
    if ( !outf.open(fnm.buf(),hdr,Geometry2D::sFileType(),err,64)
      || !outf.writeAt(buf.data(),od_int64(buf.size()),0,err)
      || !outf.commit(err) )
	return fail( err );
    IOM().setDataComplete( ioobj.key() );
    return true;
}


GeometryManager::GeometryManager()
{
    // A survey change empties the list, so lines of the previous survey are not served for the new
    // one.
    mAttachCB( IOM().surveyChanged, GeometryManager::survChgCB );
}

GeometryManager::~GeometryManager()
{
    // Detached first, so that no survey change can call into an object being destroyed.
    detachAllNotifiers();
    clear();
}

// Drops the manager's references, including those to retired geometries. Pointers obtained earlier
// stay valid only for holders of their own reference. The next query loads again.
void GeometryManager::clear()
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    for ( auto* g : geoms_ ) g->unRef();
    for ( auto* g : retired_ ) g->unRef();
    geoms_.erase();
    retired_.erase();
    loaded_ = false;
}

void GeometryManager::survChgCB( CallBacker* )
{ clear(); }

bool GeometryManager::fetchFrom2DGeom( uiString& errmsg )
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    clear();
    // Set after clear(), which resets it, and before reading. It stays true when lines fail, so an
    // unreadable file is not tried again at each query.
    loaded_ = true;
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( SurvGeom2DTranslatorGroup::ioContext(), objs );
    bool allok = true;
    for ( const IOObj* obj : objs )
    {
	uiString err;
	Geometry2D* geom = read( *obj, err );
	if ( !geom )
	{
	    // A line that cannot be read is left out and its message added; the other lines still
	    // load.
	    allok = false;
	    errmsg.append( err, !errmsg.isEmpty() );
	    continue;
	}
	geom->ref();
	geoms_.add( geom );
    }
    return allok;
}

// Queries are const but the first one has to fill the list, hence the cast. Failures are reported
// here, and the query goes on with the lines that did load.
void GeometryManager::ensureLoaded() const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    if ( loaded_ ) return;
    uiString err;
    if ( !const_cast<GeometryManager*>(this)->fetchFrom2DGeom(err) )
	ErrMsg( BufferString("Survey::GeometryManager::fetchFrom2DGeom - ",
			     err.text()) );
}

// Takes no lock itself: callers must hold lock_ for as long as they use the index.
int GeometryManager::indexOf( Pos::GeomID id ) const
{
    for ( int idx=0; idx<geoms_.size(); idx++ )
	if ( geoms_[idx]->getID() == id )
	    return idx;
    return -1;
}

// The pointer belongs to the manager. It remains valid when the line is rewritten or removed, but
// not after a survey change unless the caller has taken a reference.
const Geometry* GeometryManager::getGeometry( Pos::GeomID id ) const
{
    if ( !id.is2D() ) return nullptr;
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    ensureLoaded();
    const int idx = indexOf( id );
    return idx < 0 ? nullptr : geoms_[idx];
}

const Geometry* GeometryManager::getGeometry( const char* lnm ) const
{
    if ( !lnm || !*lnm ) return nullptr;
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    ensureLoaded();
    for ( const Geometry* g : geoms_ )
	if ( BufferString(g->getName()) == lnm )
	    return g;
    return nullptr;
}

// The text belongs to the geometry and lives as long as it does; an unknown ID gives an empty
// string.
const char* GeometryManager::getName( Pos::GeomID id ) const
{
    const Geometry* g = getGeometry( id );
    return g ? g->getName() : "";
}

Pos::GeomID GeometryManager::getGeomID( const char* lnm ) const
{
    const Geometry* g = getGeometry( lnm );
    return g ? g->getID() : Pos::GeomID::udf();
}

int GeometryManager::nrGeometries() const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    ensureLoaded();
    return geoms_.size();
}

// Appends without emptying, so both lists must arrive equally long to remain parallel.
void GeometryManager::getList( BufferStringSet& names,
			       TypeSet<Pos::GeomID>& ids ) const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    ensureLoaded();
    for ( const Geometry* g : geoms_ )
	{ names.add( g->getName() ); ids.add( g->getID() ); }
}

Pos::GeomID GeometryManager::addNewEntry( Geometry2D* geom, uiString& errmsg )
{
    if ( !geom ) return Pos::GeomID::udf();
    // Holds the geometry during the call. If the caller has no reference of its own, each error
    // return below deletes the object.
    RefMan<Geometry2D> keep( geom );
    const BufferString lnm = geom->data().lineName();
    if ( lnm.isEmpty() )
    {
	errmsg = uiString( "Survey::GeometryManager::addNewEntry - "
			   "a 2D line needs a name" );
	return Pos::GeomID::udf();
    }
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    ensureLoaded();
    const IOObjContext& ctxt = SurvGeom2DTranslatorGroup::ioContext();
    // The index is asked as well as the list, because a line whose file could not be read has an
    // entry but no geometry in memory.
    PtrMan<IOObj> existing = IOM().getLocal( lnm.buf(), ctxt.trgroup_.buf() );
    if ( existing || getGeometry(lnm.buf()) )
    {
	errmsg = uiString( BufferString("Survey::GeometryManager::addNewEntry - "
			   "a 2D line named '",lnm,"' exists already") );
	return Pos::GeomID::udf();
    }
    PtrMan<IOObj> ioobj = IOM().createEntry( ctxt, lnm.buf() );
    if ( !ioobj )
    {
	errmsg = uiString( BufferString("Survey::GeometryManager::addNewEntry - "
			   "cannot make a data-store entry for '",lnm,"'") );
	return Pos::GeomID::udf();
    }
    if ( !store(*geom,*ioobj,errmsg) )
    {
	// Takes the new entry back, so the index does not list a line without a stored geometry.
	IOM().removeEntry( ioobj->key() );
	return Pos::GeomID::udf();
    }
    geom->setID( Pos::GeomID(ioobj->key().objectID()) );
    // This reference is the manager's own; the one in keep ends on return.
    geom->ref();
    geoms_.add( geom );
    return geom->getID();
}

// Updates a line that already has an entry; new lines go through addNewEntry().
bool GeometryManager::write( const Geometry2D& geom, uiString& errmsg )
{
    PtrMan<IOObj> ioobj = IOM().get(
	MultiID( SurvGeom2DTranslatorGroup::ioContext().getSelKey().groupID(),
		 geom.getID().asInt() ) );
    if ( !geom.getID().is2D() || !ioobj )
    {
	errmsg = uiString( BufferString("Survey::GeometryManager::write - "
			   "no data-store entry for line '",geom.getName(),"'") );
	return false;
    }
    if ( !store(geom,*ioobj,errmsg) )
	return false;
    // Readers may still use the old object: it is kept until the survey
    // changes, and the new state is a new object.
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    ensureLoaded();
    const int idx = indexOf( geom.getID() );
    // If the caller changed the managed object itself, the list already has the new state.
    if ( idx >= 0 && geoms_[idx] != &geom )
    {
	auto* upd = new Geometry2D( geom.data() );
	upd->setID( geom.getID() );
	upd->ref();
	// The old object moves over with its reference, which clear() gives back later.
	retired_.add( geoms_.replace(idx,upd) );
    }
    return true;
}

bool GeometryManager::removeGeometry( Pos::GeomID id, uiString& errmsg )
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    ensureLoaded();
    const MultiID key( SurvGeom2DTranslatorGroup::ioContext().getSelKey()
			.groupID(), id.asInt() );
    PtrMan<IOObj> ioobj = IOM().get( key );
    if ( !ioobj )
    {
	errmsg = uiString( "Survey::GeometryManager::removeGeometry - "
			   "no such line" );
	return false;
    }
    // The file name is needed after the entry has gone, so it is fetched first.
    const BufferString fnm = ioobj->mainFileName();
    // The index changes before the file is deleted: if that fails, the line is still complete.
    if ( !IOM().removeEntry(key) )
    {
	errmsg = uiString( "Survey::GeometryManager::removeGeometry - "
			   "cannot change the data-store index" );
	return false;
    }
    File::remove( fnm.buf() );
    // A line that never loaded is not in the list; its entry and file are removed all the same.
    const int idx = indexOf( id );
    if ( idx >= 0 )
	retired_.add( geoms_.removeSingle(idx) );
    return true;
}

}
