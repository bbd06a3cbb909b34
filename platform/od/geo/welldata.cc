/*
 * Stores wells as keyed parameters in a file, reads them back with checks, and shares loaded wells
 * through one manager. Writer::put and Reader::get build their per-item keys with the same helper,
 * so a change to a key or a count on one side needs the same change on the other. Man::get looks
 * among the kept wells first and otherwise passes the entry found by IOM() to the Reader. A
 * successful put drops the manager's copy, so the next Man::get reads the new file. Track lookups
 * rely on dah values that do not decrease, which addPoint enforces.
 */
#include "welldata.h"
#include "emobjfile.h"
#include "ioman.h"
#include "ptrman.h"
#include <cmath>

const EnumDef& OD::WellTypeDef()
{
    // Names and values pair up by position, so a new type must go at the same place in both lists.
    // The Reader rejects a stored number that is not among the values.
    static const EnumDef def( "Well Type",
	BufferStringSet( { "Unknown", "Oil", "Gas", "Oil and Gas", "Dry",
			   "Plugged Oil", "Plugged Gas", "Plugged Oil and Gas",
			   "Permitted Location", "Canceled Location",
			   "Injection Disposal" } ),
	TypeSet<int>( { UnknownWell, OilWell, GasWell, OilGasWell, DryHole,
			PluggedOilWell, PluggedGasWell, PluggedOilGasWell,
			PermittedLocation, CanceledLocation,
			InjectionDisposalWell } ) );
    return def;
}

namespace Well
{

bool Track::addPoint( const Coord3& c, float dah )
{
    // From a last point at dah 100, a step of 3 in x and 4 in y gives dah 105.
    if ( mIsUdf(dah) )
	dah = pos_.isEmpty() ? 0.f
	    : dah_.last() + float( pos_.last().distTo(c) );
    // Equal depths are accepted. Nothing has been added yet, so a refusal keeps both lists the
    // same length.
    if ( !dah_.isEmpty() && dah < dah_.last() )
	return false;
    pos_.add( c );
    dah_.add( dah );
    return true;
}

Interval<float> Track::dahRange() const
{
    if ( dah_.isEmpty() ) return Interval<float>::udf();
    return Interval<float>( dah_.first(), dah_.last() );
}

Coord3 Track::getPos( float dah ) const
{
    const int n = size();
    if ( n == 0 || mIsUdf(dah) || dah < dah_.first() || dah > dah_.last() )
	return Coord3::udf();
    // Finds the first point at or past dah, starting at 1 so there is a point before it. With dahs
    // 0, 100, 200 and dah 150, i1 ends at 2 and f is 0.5, halfway between points 1 and 2.
    int i1 = 1;
    while ( i1 < n && dah_[i1] < dah ) i1++;
    // Happens only for a single-point track, as the range check keeps dah at or below the last
    // one.
    if ( i1 >= n ) return pos_.last();
    const int i0 = i1 - 1;
    const float d0 = dah_[i0], d1 = dah_[i1];
    // Only the first two points can meet here with equal depths, and interpolating would then
    // divide 0 by 0.
    if ( d1 <= d0 ) return pos_[i1];
    const double f = double(dah - d0) / double(d1 - d0);
    const Coord3& a = pos_[i0];
    const Coord3& b = pos_[i1];
    return Coord3( a.x + f*(b.x-a.x), a.y + f*(b.y-a.y), a.z + f*(b.z-a.z) );
}

int MarkerSet::indexOf( const char* nm ) const
{
    for ( int i=0; i<size(); i++ )
	if ( markers_[i].name() == nm ) return i;
    return -1;
}


static const char* sWellFileType = "Well";

static BufferString subKey( const char* base, int i, const char* k=nullptr )
{
    const BufferString key = IOPar::compKey( base, i );
    return k ? IOPar::compKey( key, k ) : key;
}

bool Writer::put( const IOObj& ioobj, const Data& wd, uiString& err )
{
    const BufferString fnm = ioobj.mainFileName();
    const BufferString what( "Well::Writer::put - cannot write well '",
			     ioobj.name(), "' to '" );
    if ( ioobj.group() != WellTranslatorGroup::sGroupName() )
    {
	err = uiString( BufferString(what,fnm,"': the entry holds '")
			.add(ioobj.group()).add("'") );
	return false;
    }
    const Info& inf = wd.info();
    IOPar iop;
    iop.set( "Name", wd.name() );
    iop.set( "Unique Well ID", inf.uwid_ );
    iop.set( "Well Type", int(inf.welltype_) );
    iop.set( "Surface Coordinate", inf.surfacecoord_.x, inf.surfacecoord_.y );
    iop.set( "Operator", inf.oper_ );
    iop.set( "Field", inf.field_ );
    iop.set( "Replacement velocity", inf.replvel_ );
    iop.set( "Ground Elevation", inf.groundelev_ );
    const Track& trck = wd.track();
    iop.set( "Nr Track Points", trck.size() );
    for ( int i=0; i<trck.size(); i++ )
    {
	const Coord3& c = trck.pos( i );
	// Refused before the file is touched. On reading, addPoint takes an undefined dah as a request
	// to compute one.
	if ( !c.isDefined() || mIsUdf(trck.dah(i)) )
	{
	    err = uiString( BufferString(what,fnm,"': undefined track point ")
			    .add(i) );
	    return false;
	}
	TypeSet<double> v;
	v.add( c.x ); v.add( c.y ); v.add( c.z ); v.add( trck.dah(i) );
	iop.set( subKey("Track",i), v );
    }
    const MarkerSet& mrks = wd.markers();
    iop.set( "Nr Markers", mrks.size() );
    for ( int i=0; i<mrks.size(); i++ )
    {
	iop.set( subKey("Marker",i,"Name"), mrks[i].name() );
	iop.set( subKey("Marker",i,"DAH"), mrks[i].dah() );
	iop.set( subKey("Marker",i,"Color"), mrks[i].color().toString() );
    }
    BufferString wrerr;
    if ( !ObjFile::write(fnm.buf(),sWellFileType,iop,std::string(),wrerr) )
	{ err = uiString( BufferString(what,fnm,"': ",wrerr) ); return false; }
    IOM().setDataComplete( ioobj.key() );
    // If wd is the kept well itself, this releases the manager's reference to it, so a caller that
    // goes on using it needs its own.
    MGR().removeObject( ioobj.key() );
    return true;
}

bool Reader::get( const IOObj& ioobj, Data& wd, uiString& err )
{
    const BufferString fnm = ioobj.mainFileName();
    const BufferString what( "Well::Reader::get - cannot read well '",
			     ioobj.name(), "' from '" );
    auto fail = [&]( const char* why )
    { err = uiString( BufferString(what,fnm,"': ",why) ); return false; };
    if ( ioobj.group() != WellTranslatorGroup::sGroupName() )
	return fail( BufferString("the entry holds '",ioobj.group(),"'") );

    IOPar iop;
    std::string payload;
    BufferString rderr;
    if ( !ObjFile::read(fnm.buf(),sWellFileType,iop,&payload,rderr) )
	return fail( rderr );

    // Everything is gathered in locals and copied to wd at the end, so a failed read leaves wd as
    // it was.
    Info inf;
    iop.get( "Unique Well ID", inf.uwid_ );
    int wt = 0;
    if ( iop.hasKey("Well Type") )
    {
	if ( !iop.get("Well Type",wt) || OD::WellTypeDef().indexOf(wt) < 0 )
	    return fail( "damaged well type" );
	inf.welltype_ = OD::WellType( wt );
    }
    if ( !iop.get("Surface Coordinate",inf.surfacecoord_.x,
		  inf.surfacecoord_.y) )
	return fail( "damaged surface coordinate" );
    iop.get( "Operator", inf.oper_ );
    iop.get( "Field", inf.field_ );
    iop.get( "Replacement velocity", inf.replvel_ );
    iop.get( "Ground Elevation", inf.groundelev_ );

    Track trck;
    int nrpts = -1;
    if ( !iop.get("Nr Track Points",nrpts) || nrpts < 0 )
	return fail( "damaged track size" );
    for ( int i=0; i<nrpts; i++ )
    {
	TypeSet<double> v;
	// The size test must precede the element reads. NaN compares false in addPoint's order check,
	// so it has to be caught here. A decreasing dah fails the whole read.
	if ( !iop.get(subKey("Track",i),v) || v.size() != 4
	  || !std::isfinite(v[0]) || !std::isfinite(v[1])
	  || !std::isfinite(v[2]) || !std::isfinite(v[3])
	  || !trck.addPoint(Coord3(v[0],v[1],v[2]),float(v[3])) )
	    return fail( BufferString("damaged track point ",i) );
    }
    MarkerSet mrks;
    int nrmrk = -1;
    if ( !iop.get("Nr Markers",nrmrk) || nrmrk < 0 )
	return fail( "damaged number of markers" );
    for ( int i=0; i<nrmrk; i++ )
    {
	BufferString nm, coltxt;
	float dah;
	OD::Color col;
	if ( !iop.get(subKey("Marker",i,"Name"),nm)
	  || !iop.get(subKey("Marker",i,"DAH"),dah) || !std::isfinite(dah) )
	    return fail( BufferString("damaged marker ",i) );
	if ( iop.get(subKey("Marker",i,"Color"),coltxt) )
	    col.fromString( coltxt.buf() );
	mrks.add( Marker(nm.buf(),dah,col) );
    }

    // Name and key come from the entry, not from the "Name" in the file. Man finds kept wells by
    // this key.
    wd.name_ = ioobj.name();
    wd.mid_ = ioobj.key();
    wd.info_ = inf;
    wd.track_ = trck;
    wd.markers_ = mrks;
    return true;
}


Man& MGR()
{
    static Man* mgr = new Man;
    return *mgr;
}

Man::Man()
{
    mAttachCB( IOM().surveyChanged, Man::surveyChangedCB );
}

Man::~Man()
{
    // Detached first, so a survey change cannot call into a manager that is being torn down.
    detachAllNotifiers();
    cleanup();
}

void Man::cleanup()
{
    // Gives back the reference get() took for each kept well; one referenced elsewhere lives on.
    for ( Data* wd : wells_ )
	wd->unRef();
    wells_.erase();
}

void Man::surveyChangedCB( CallBacker* )
{ cleanup(); }

bool Man::isLoaded( const MultiID& key ) const
{
    for ( const Data* wd : wells_ )
	if ( wd->multiID() == key ) return true;
    return false;
}

void Man::removeObject( const MultiID& key )
{
    for ( int i=0; i<wells_.size(); i++ )
	if ( wells_[i]->multiID() == key )
	    { wells_.removeSingle(i)->unRef(); return; }
}

Data* Man::get( const MultiID& key, const LoadReqs& )
{
    // The pointer is returned without a reference for the caller, who must take one to keep the
    // well past a rewrite, cleanup or survey change.
    for ( Data* wd : wells_ )
	if ( wd->multiID() == key ) return wd;
    PtrMan<IOObj> ioobj = IOM().get( key );
    if ( !ioobj )
    {
	// A later success does not clear this text, so it is meaningful only after a null return.
	errmsg_ = uiString( BufferString("Well::Man::get - no data store"
			    " entry for key ",key.toString()) );
	return nullptr;
    }
    RefMan<Data> wd = new Data;
    if ( !Reader::get(*ioobj,*wd,errmsg_) )
	return nullptr;
    // This reference belongs to wells_. The RefMan drops its own on return, and on a failed read
    // that frees the new well.
    wd->ref();
    wells_.add( wd.ptr() );
    return wd.ptr();
}

} // namespace Well
