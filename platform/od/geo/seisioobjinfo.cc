/*
 * Gathers names, ranges and components once, at construction, through a SeisTrcReader, so the
 * getters only hand out members. init separates 3D from 2D sets and merges the lines of a 2D set
 * into one sampling. An error goes to errmsg_, which isOK tests. Seis2DDataSet reads just the line
 * list, and getLinesWithData combines those lists over the 2D entries.
 */
#include "seisioobjinfo.h"
#include "ioman.h"
#include "seistrcreader.h"
#include "seisstorage.h"

// Keeps its own clone, so the caller's entry need not outlive this object; a null entry ends up as
// an error in init.
SeisIOObjInfo::SeisIOObjInfo( const IOObj* ioobj )
    : ioobj_(ioobj ? ioobj->clone() : nullptr)
{ init(); }

SeisIOObjInfo::SeisIOObjInfo( const MultiID& key )
    : ioobj_(IOM().get(key))
{ init(); }

SeisIOObjInfo::~SeisIOObjInfo()
{}

void SeisIOObjInfo::init()
{
    if ( !ioobj_ )
	{ errmsg_ = uiString( "SeisIOObjInfo - no such seismic data set" );
	  return; }
    is2d_ = Seis::is2DDataSet( *ioobj_ );
    if ( !is2d_ && ioobj_->group() != SeisTrcTranslatorGroup::sGroupName() )
	{ errmsg_ = uiString( BufferString("SeisIOObjInfo - '",
			ioobj_->name(),"' is not a seismic data set") );
	  return; }
    SeisTrcReader rdr( ioobj_.ptr() );
    if ( !rdr.isOK() ) { errmsg_ = rdr.errMsg(); return; }
    if ( !is2d_ )
    {
	tkzs_ = rdr.storedSampling();
	compnms_ = rdr.componentNames();
	if ( !rdr.isOK() ) errmsg_ = rdr.errMsg();
	return;
    }
    geomids_ = rdr.geomIDs();
    bool first = true;
    for ( const auto& gid : geomids_ )
    {
	linenames_.add( rdr.lineName(gid) );
	TrcKeyZSampling ltkzs;
	// One unreadable line fails the whole set. Lines gathered so far stay in the members, but
	// getRanges refuses them because isOK is false.
	if ( !rdr.getLineSampling(gid,ltkzs) )
	    { errmsg_ = rdr.errMsg(); return; }
	if ( first )
	{
	    tkzs_ = ltkzs;
	    // The union belongs to no single line, so the id taken over from the first one is cleared.
	    tkzs_.hsamp_.geomid_ = Pos::GeomID::udf();
	    compnms_ = rdr.componentNames();
	    first = false;
	    continue;
	}
	tkzs_.hsamp_.include( ltkzs.hsamp_ );
	// Z takes the widest range and the finest step: 0 to 2 by 0.004 and 1 to 3 by 0.002 give 0 to
	// 3 by 0.002.
	tkzs_.zsamp_.start = std::min( tkzs_.zsamp_.start, ltkzs.zsamp_.start );
	tkzs_.zsamp_.stop = std::max( tkzs_.zsamp_.stop, ltkzs.zsamp_.stop );
	tkzs_.zsamp_.step = std::min( tkzs_.zsamp_.step, ltkzs.zsamp_.step );
    }
}

bool SeisIOObjInfo::getRanges( TrcKeyZSampling& tkzs ) const
{
    if ( !isOK() || tkzs_.isEmpty() ) return false;
    tkzs = tkzs_;
    return true;
}

void SeisIOObjInfo::getGeomIDs( TypeSet<Pos::GeomID>& ids ) const
{ ids.append( geomids_ ); }

void SeisIOObjInfo::getLineNames( BufferStringSet& nms ) const
{ nms.add( linenames_ ); }

void SeisIOObjInfo::getLinesWithData( BufferStringSet& names,
				      TypeSet<Pos::GeomID>& ids )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( SeisTrc2DTranslatorGroup::ioContext(), objs );
    for ( const IOObj* obj : objs )
    {
	const Seis2DDataSet ds( *obj );
	BufferStringSet lnms; TypeSet<Pos::GeomID> gids;
	ds.getLineNames( lnms ); ds.getGeomIDs( gids );
	for ( int idx=0; idx<gids.size(); idx++ )
	{
	    // The first data set holding a line supplies its name. Ids already in the caller's list
	    // are skipped too, without adding a name, so both lists should come in matching.
	    if ( ids.isPresent(gids[idx]) ) continue;
	    ids.add( gids[idx] );
	    names.add( lnms.get(idx) );
	}
    }
}


Seis2DDataSet::Seis2DDataSet( const IOObj& ioobj )
    : name_(ioobj.name())
{
    // For an entry that is not a 2D set, only the name is filled and the line lists stay empty.
    if ( !Seis::is2DDataSet(ioobj) ) return;
    SeisTrcReader rdr( &ioobj );
    for ( const auto& gid : rdr.geomIDs() )
    {
	geomids_.add( gid );
	linenames_.add( rdr.lineName(gid) );
    }
}

void Seis2DDataSet::getLineNames( BufferStringSet& nms ) const
{ nms.add( linenames_ ); }

void Seis2DDataSet::getGeomIDs( TypeSet<Pos::GeomID>& ids ) const
{ ids.append( geomids_ ); }
