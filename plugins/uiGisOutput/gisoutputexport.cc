/*
 * Fills an export selection from what the current survey holds, and runs a GeoPackage writer
 * through the steps a selection asks for. The two halves meet only in the selection, so a caller
 * can also fill one by hand. The writer is checked once after construction; from then on a failing
 * step does not stop the next, and a single finish decides whether the result is stored.
 */
#include "gisoutputexport.h"

#include "emioobjinfo.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include "uigeopackagewriter.h"

namespace
{

void getKeys( const IOObjContext& ctxt, TypeSet<MultiID>& keys,
	      bool polygonsonly=false )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( ctxt, objs );
    for ( int idx=0; idx<objs.size(); idx++ )
    {
	const char* typ = objs[idx]->pars().find( Pick::Set::sKeyType() );
	// A pick set without a type entry counts as not being a polygon and is skipped here.
	if ( polygonsonly
	  && (!typ || BufferString(typ) != Pick::Set::sKeyPolygon()) )
	    continue;
	keys.add( objs[idx]->key() );
    }
}


// The first entry with exactly this name, or null. The callers take ownership by putting the
// result in a PtrMan.
IOObj* entryByName( const IOObjContext& ctxt, const char* nm )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( ctxt, objs );
    for ( int idx=0; idx<objs.size(); idx++ )
	if ( objs[idx]->name() == nm )
	    return objs.removeSingle( idx );
    return nullptr;
}

} // namespace


bool GisOutput::selectAll( ExportSelection& sel, const char* layernm,
			   const char* hor3dnm, const char* hor2dnm,
			   BufferString& errmsg )
{
    sel = ExportSelection();
    sel.survey_ = SI().has3D();
    if ( SI().has2D() )
    {
	BufferStringSet names;
	Survey::GM().getList( names, sel.lines_ );
	sel.stations_ = !sel.lines_.isEmpty();
    }
    if ( SI().has3D() )
	getKeys( RandomLineSetTranslatorGroup::ioContext(), sel.randomlines_ );
    getKeys( WellTranslatorGroup::ioContext(), sel.wells_ );
    sel.tracks_ = sel.markers_ = !sel.wells_.isEmpty();
    getKeys( PickSetTranslatorGroup::ioContext(), sel.polylines_, true );

    const BufferString nm3d( hor3dnm ), nm2d( hor2dnm );
    if ( !nm3d.isEmpty() )
    {
	PtrMan<IOObj> ioobj = entryByName(
			EMHorizon3DTranslatorGroup::ioContext(), nm3d.buf() );
	// The survey, line, well and polygon parts are filled by now, so a false return leaves a
	// partly filled selection.
	if ( !ioobj )
	{
	    errmsg = BufferString( "no 3D horizon '", nm3d, "'" );
	    return false;
	}
	sel.hor3d_ = ioobj->key();
	// The grid comes from the inline and crossline ranges in the horizon's info.
	sel.area_ = TrcKeySampling( false );
	const EM::IOObjInfo info( sel.hor3d_ );
	sel.area_.setLineRange( info.getInlRange() );
	sel.area_.setTrcRange( info.getCrlRange() );
    }
    if ( !nm2d.isEmpty() )
    {
	PtrMan<IOObj> ioobj = entryByName(
			EMHorizon2DTranslatorGroup::ioContext(), nm2d.buf() );
	if ( !ioobj )
	{
	    errmsg = BufferString( "no 2D horizon '", nm2d, "'" );
	    return false;
	}
	sel.hor2d_ = ioobj->key();
	EM::IOObjInfo( sel.hor2d_ ).getGeomIDs( sel.horlines_ );
    }
    // The layer name doubles as the switch for the horizon step: it stays empty without a horizon,
    // and a null or empty name becomes "horizon" with one.
    if ( !sel.hor3d_.isUdf() || !sel.hor2d_.isUdf() )
	sel.layer_ = layernm && *layernm ? layernm : "horizon";
    return true;
}


bool GisOutput::writeGeopackage( const char* fnm, bool append,
				 const ExportSelection& sel, int& nrfailures,
				 BufferString& errmsg, const StepNotify& notify )
{
    nrfailures = 0;
    uiGeopackageWriter wrr( fnm, append );
    if ( !wrr.isOK() )
    {
	errmsg = wrr.errMsg();
	return false;
    }

    auto step = [&notify]( const char* caption )
    { if ( notify ) notify( caption ); };
    if ( SI().has3D() && sel.survey_ )
    {
	step( "Exporting 3D Survey" );
	wrr.writeSurvey();
    }
    if ( SI().has2D() && !sel.lines_.isEmpty() )
    {
	step( "Exporting 2D Lines" );
	wrr.write2DLines( sel.lines_ );
	if ( sel.stations_ )
	{
	    step( "Exporting 2D Stations" );
	    wrr.write2DStations( sel.lines_ );
	}
    }
    if ( !sel.randomlines_.isEmpty() )
    {
	step( "Exporting Random Lines" );
	wrr.writeRandomLines( sel.randomlines_ );
    }
    if ( !sel.wells_.isEmpty() )
    {
	step( "Exporting wells" );
	wrr.writeWells( sel.wells_ );
	if ( sel.tracks_ )
	{
	    step( "Exporting welltracks" );
	    wrr.writeWellTracks( sel.wells_ );
	}
	if ( sel.markers_ )
	{
	    step( "Exporting markers" );
	    wrr.writeWellMarkers( sel.wells_, sel.feet_ );
	}
    }
    if ( !sel.polylines_.isEmpty() )
    {
	step( "Exporting polylines" );
	wrr.writePolyLines( sel.polylines_ );
    }
    if ( sel.hasHorizon() )
    {
	step( "Exporting horizon" );
	// One call writes both kinds into the same layer; an id that is still undefined stands for the
	// kind not chosen.
	wrr.writeHorizon( sel.layer_, sel.hor2d_,
			  uiGeopackageWriter::sKeyZVals(), sel.horlines_,
			  sel.hor3d_, uiGeopackageWriter::sKeyZVals(),
			  sel.area_ );
    }
    const bool stored = wrr.finish();
    // Read after finish and passed on even when storing failed.
    nrfailures = wrr.nrFailures();
    if ( !stored )
	errmsg = wrr.errMsg();
    return stored;
}
