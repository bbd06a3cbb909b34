// od_batch export: the GIS export without a user interface. Writes the
// survey's objects (outline, 2D lines and stations, random lines, wells with
// tracks and markers, polygons and polylines, a horizon layer) to a
// GeoPackage, and a 3D horizon with its attributes to a GeoTIFF.

#include "batchcommand.h"

#include "emioobjinfo.h"
#include "envvars.h"
#include "file.h"
#include "gisoutputexport.h"
#include "gisoutputlibloc.h"
#include "ioman.h"
#include "outputclaim.h"
#include "ptrman.h"
#include "survinfo.h"
#include "task.h"
#include "uigeotiffwriter.h"

#include <sqlite3.h>
#include <cstdio>

// Turns one set of options into up to two outputs: a GeoPackage with the survey's objects and a
// GeoTIFF with a 3D horizon. The command line handler and the demo entry both fill the same
// options struct and hand it to one run function, which works on the survey that is current at
// that time, so the survey must be set first. That function checks names and output places, claims
// the new files, and then writes the GeoPackage before the GeoTIFF. Its result is the command's
// exit status: 0 for success, 2 for wrong usage, 1 for other failures.
struct GisExportArgs
{
    BufferString	gpkg_;
    bool		append_ = false;
    BufferString	layer_;
    BufferString	hor3d_;		// empty: the first 3D horizon
    BufferString	hor2d_;		// empty: none
    BufferString	tif_;
    // With this false, allattribs_ false and attribs_ empty, the GeoTIFF would hold no plane; the
    // run refuses that combination.
    bool		withz_ = true;
    // While true, the names are taken from the horizon itself at write time; --attrib and
    // --noattribs turn it off.
    bool		allattribs_ = true;
    BufferStringSet	attribs_;
    bool		overwrite_ = false;
};

namespace
{

// The caller owns the returned entry; null means that nothing matches. A null or empty name
// matches the first entry, so an optional name can be passed on as it is.
IOObj* horizonEntry( const char* nm )
{
    // The set deletes what it still holds when it goes out of scope, so the match is taken out
    // with removeSingle() before it is returned.
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( EMHorizon3DTranslatorGroup::ioContext(), objs );
    for ( int idx=0; idx<objs.size(); idx++ )
	if ( !nm || !*nm || objs[idx]->name() == nm )
	    return objs.removeSingle( idx );
    return nullptr;
}


// Reads the finished file back through SQLite instead of repeating what was meant to be written.
// It is a report only: if the file cannot be opened it prints nothing, and the export status stays
// as it is.
void printLayers( const char* fnm )
{
    sqlite3* db = nullptr;
    // SQLite can hand out a handle even when opening fails, so it is closed on this path too.
    if ( sqlite3_open_v2(fnm,&db,SQLITE_OPEN_READONLY,nullptr) != SQLITE_OK )
	{ sqlite3_close_v2( db ); return; }
    sqlite3_stmt* st = nullptr;
    // The join keeps just the tables that have a geometry column entry.
    if ( sqlite3_prepare_v2(db,"SELECT c.table_name, g.geometry_type_name "
	    "FROM gpkg_contents c JOIN gpkg_geometry_columns g "
	    "ON c.table_name = g.table_name ORDER BY c.rowid",-1,&st,nullptr)
	    == SQLITE_OK )
    {
	while ( sqlite3_step(st) == SQLITE_ROW )
	{
	    const BufferString tbl( (const char*)sqlite3_column_text(st,0) );
	    const BufferString typ( (const char*)sqlite3_column_text(st,1) );
	    // A table name cannot be bound as a statement parameter, so it goes into the text as a
	    // quoted identifier with inner quotes doubled: a"b becomes "a""b".
	    BufferString quoted( tbl );
	    quoted.replace( "\"", "\"\"" );
	    const BufferString sql( "SELECT count(*) FROM \"", quoted, "\"" );
	    sqlite3_stmt* cnt = nullptr;
	    // Stays -1 when the count cannot be read, which tells that case from an empty layer with
	    // 0.
	    int nr = -1;
	    if ( sqlite3_prepare_v2(db,sql.buf(),-1,&cnt,nullptr) == SQLITE_OK
	      && sqlite3_step(cnt) == SQLITE_ROW )
		nr = sqlite3_column_int( cnt, 0 );
	    // Finalizing a null statement does nothing, so this also covers a failed prepare.
	    sqlite3_finalize( cnt );
	    std::printf( "   layer %-28s %-10s %d feature(s)\n",
			 BufferString("'",tbl,"'").buf(), typ.buf(), nr );
	}
    }
    sqlite3_finalize( st );
    sqlite3_close_v2( db );
}

} // namespace


// On the current survey; returns 0 on success.
int runGisExport( const GisExportArgs& args )
{
    if ( args.gpkg_.isEmpty() && args.tif_.isEmpty() )
    {
	std::printf( "export: nothing to do (--gpkg, --tif)\n" );
	return 2;
    }
    // An empty name is not looked up here, since it stands for the first 3D horizon. The PtrMan
    // frees the entry that was fetched just for this test.
    if ( !args.hor3d_.isEmpty() && !PtrMan<IOObj>(horizonEntry(args.hor3d_)) )
    {
	// Before any output is touched, for the GeoPackage as for the GeoTIFF
	std::printf( "export: no 3D horizon named %s; the survey has: %s\n",
		     args.hor3d_.buf(), Batch::entryNames(
			EMHorizon3DTranslatorGroup::ioContext()).buf() );
	return 1;
    }
    if ( !args.hor2d_.isEmpty() )
    {
	ManagedObjectSet<IOObj> objs;
	IOM().getEntries( EMHorizon2DTranslatorGroup::ioContext(), objs );
	bool found = false;
	for ( const auto* obj : objs )
	    found = found || obj->name() == args.hor2d_;
	if ( !found )
	{
	    std::printf( "export: no 2D horizon '%s' in the survey; it has:"
			 " %s\n", args.hor2d_.buf(), Batch::entryNames(
			 EMHorizon2DTranslatorGroup::ioContext()).buf() );
	    return 1;
	}
    }
    // Every output place is checked before anything is written: one file
    // cannot hold both, a folder is no output file, an append needs a file
    if ( !args.gpkg_.isEmpty() && !args.tif_.isEmpty()
      && Batch::resolvedPath(args.gpkg_) == Batch::resolvedPath(args.tif_) )
    {
	std::printf( "export: the GeoPackage and the GeoTIFF are both '%s';"
		     " give them different names\n", args.tif_.buf() );
	return 1;
    }
    for ( const BufferString* fnm : { &args.gpkg_, &args.tif_ } )
	if ( !fnm->isEmpty() && File::isDirectory(fnm->buf()) )
	{
	    std::printf( "export: '%s' is a folder; give a file name\n",
			 fnm->buf() );
	    return 1;
	}
    if ( args.append_ && !args.gpkg_.isEmpty()
      && !File::exists(args.gpkg_.buf()) )
    {
	std::printf( "export: '%s' does not exist; there is nothing to append"
		     " to (leave out --append to make it)\n", args.gpkg_.buf() );
	return 1;
    }

    // What the GeoTIFF is to hold is there, before the GeoPackage is made
    if ( !args.tif_.isEmpty() )
    {
	PtrMan<IOObj> hor = horizonEntry( args.hor3d_ );
	BufferStringSet has;
	if ( hor )
	    EM::IOObjInfo( hor->key() ).getAttribNames( has );
	if ( hor && !args.withz_ && !args.allattribs_ && args.attribs_.isEmpty() )
	{
	    std::printf( "export: the GeoTIFF '%s' would hold nothing: --noz"
			 " and no attribute\n", args.tif_.buf() );
	    return 1;
	}
	// On the command line attribs_ gets names from --attrib alone, so with the default of all
	// attributes there is nothing to check here. One unknown name refuses the whole run.
	for ( const auto& nm : args.attribs_ )
	    if ( hor && !has.isPresent(nm.buf()) )
	    {
		std::printf( "export: horizon '%s' has no attribute '%s'; it"
			     " has: %s\n", hor->name().buf(), nm.buf(),
			     has.isEmpty() ? "none" : has.cat(", ").buf() );
		return 1;
	    }
    }

    // Becomes 1 when the GeoPackage was written with errors; the GeoTIFF is still made after that.
    int res = 0;
    // New files are claimed before the work: a second run for one of them
    // is refused now. An append adds to what is there under the file's lock.
    PtrMan<OutputClaim> gpkgclaim, tifclaim;
    if ( !args.gpkg_.isEmpty() && !args.append_ )
    {
	gpkgclaim = new OutputClaim( args.gpkg_, args.overwrite_ );
	// Asked before isOK(), because an existing file gets a message that names the two options
	// which help.
	if ( gpkgclaim->exists() )
	{
	    std::printf( "export: '%s' exists%s; give --overwrite to replace it"
			 " or --append to add to it\n", args.gpkg_.buf(),
			 gpkgclaim->isBeingMade() ? " (another run is making it)"
						  : "" );
	    return 1;
	}
	if ( !gpkgclaim->isOK() )
	{
	    std::printf( "GeoPackage '%s' NOT written: %s\n", args.gpkg_.buf(),
			 gpkgclaim->errMsg().buf() );
	    return 1;
	}
    }
    if ( !args.tif_.isEmpty() )
    {
	// Made before the GeoPackage is written, so a GeoTIFF that cannot be claimed stops the run
	// before any data is written.
	tifclaim = new OutputClaim( args.tif_, args.overwrite_ );
	if ( !tifclaim->isOK() )
	{
	    std::printf( "GeoTIFF '%s' NOT written: %s%s\n", args.tif_.buf(),
			 tifclaim->errMsg().buf(), tifclaim->exists()
			 ? "; give --overwrite to replace it" : "" );
	    return 1;
	}
    }
    if ( !args.gpkg_.isEmpty() )
    {
	// A non-null return is the error text; null means that writing can go on.
	const char* libmsg = GisOutput::setGpkgLibLocation();
	if ( libmsg )
	{
	    std::printf( "export: %s\n", libmsg );
	    return 1;
	}
	PtrMan<IOObj> hor = horizonEntry( args.hor3d_ );
	GisOutput::ExportSelection sel;
	BufferString err;
	if ( !GisOutput::selectAll(sel,args.layer_,hor ? hor->name().buf()
				   : nullptr,args.hor2d_,err) )
	{
	    std::printf( "export: %s\n", err.buf() );
	    return 1;
	}
	// There are two kinds of failure: a false return from writeGeopackage() ends the run, while
	// nrfailures counts errors in a file that was still written.
	int nrfailures = 0;
	if ( !GisOutput::writeGeopackage(args.gpkg_,args.append_,sel,
					 nrfailures,err) )
	{
	    std::printf( "GeoPackage '%s' NOT written: %s\n", args.gpkg_.buf(),
			 err.buf() );
	    return 1;
	}
	std::printf( "GeoPackage '%s' %s in %s\n", args.gpkg_.buf(),
		     args.append_ ? "appended to" : "written",
		     SI().getCoordSystem()->summary().buf() );
	printLayers( args.gpkg_ );
	if ( nrfailures )
	{
	    std::printf( "   finished with %d error(s), see the log\n",
			 nrfailures );
	    res = 1;
	}
    }

    if ( !args.tif_.isEmpty() )
    {
	PtrMan<IOObj> hor = horizonEntry( args.hor3d_ );
	if ( !hor )
	{
	    std::printf( "export: no 3D horizon%s%s\n",
			 args.hor3d_.isEmpty() ? "" : " named ",
			 args.hor3d_.buf() );
	    return 1;
	}
	BufferStringSet attribs( args.attribs_ );
	if ( args.allattribs_ )
	    EM::IOObjInfo( hor->key() ).getAttribNames( attribs );
	TextTaskRunner taskr;
	uiGeotiffWriter wrr( hor->key(), args.tif_, args.overwrite_ );
	const uiRetVal ret = wrr.writeHorizon( &taskr, args.withz_, attribs );
	if ( !ret.isOK() )
	{
	    std::printf( "GeoTIFF '%s' NOT written: %s\n", args.tif_.buf(),
			 ret.message().getFullString() );
	    return 1;
	}
	// The plane count is Z plus the attributes: with Z and three attributes it is 1 + 3 = 4, with
	// --noz it is 3.
	std::printf( "GeoTIFF '%s': horizon '%s', %d plane(s):%s",
		     args.tif_.buf(), hor->name().buf(),
		     (args.withz_ ? 1 : 0) + attribs.size(),
		     args.withz_ ? " Z" : "" );
	for ( const auto& nm : attribs )
	    std::printf( " '%s'", nm.buf() );
	std::printf( "\n" );
    }
    return res;
}


static int exportCmd( int argc, char** argv )
{
    BufferString dataroot( GetBaseDataDir() ), survnm( GetSurveyName() );
    GisExportArgs args;
    // Options are taken from left to right, so their order counts: --noattribs --attrib A exports
    // A alone, while --attrib A --noattribs exports no attribute.
    for ( int idx=1; idx<argc; idx++ )
    {
	const BufferString arg( argv[idx] );
	// An option that needs a value but stands last matches none of the branches, so a final --gpkg
	// ends as an unknown argument with status 2.
	const bool hasval = idx+1 < argc;
	if ( arg == "--gpkg" && hasval ) args.gpkg_ = argv[++idx];
	else if ( arg == "--append" ) args.append_ = true;
	else if ( arg == "--layer" && hasval ) args.layer_ = argv[++idx];
	else if ( arg == "--horizon" && hasval ) args.hor3d_ = argv[++idx];
	else if ( arg == "--horizon2d" && hasval ) args.hor2d_ = argv[++idx];
	else if ( arg == "--tif" && hasval ) args.tif_ = argv[++idx];
	else if ( arg == "--attrib" && hasval )
	    { args.allattribs_ = false; args.attribs_.add( argv[++idx] ); }
	else if ( arg == "--noattribs" )
	    { args.allattribs_ = false; args.attribs_.setEmpty(); }
	else if ( arg == "--noz" ) args.withz_ = false;
	else if ( arg == "--overwrite" ) args.overwrite_ = true;
	else if ( arg == "--dataroot" && hasval ) dataroot = argv[++idx];
	else if ( arg == "--survey" && hasval ) survnm = argv[++idx];
	else
	{
	    std::fprintf( stderr, "export: unknown argument '%s'\n", argv[idx] );
	    return 2;
	}
    }
    if ( dataroot.isEmpty() || survnm.isEmpty() )
    {
	std::fprintf( stderr, "export: no survey (--dataroot, --survey)\n" );
	return 2;
    }
    BufferString errmsg;
    // Has to come before runGisExport(), which reads entries through IOM() and the coordinate
    // system through SI().
    if ( !IOM().setSurvey(dataroot,survnm,errmsg) )
    {
	std::fprintf( stderr, "export: cannot open survey '%s': %s\n",
		      survnm.buf(), errmsg.buf() );
	return 1;
    }
    return runGisExport( args );
}

static Batch::CommandAdder exportadder( "export",
	"export [--dataroot D --survey S] [--gpkg FILE [--append] [--layer NAME] [--horizon2d 2DHOR]]\n"
	"                        [--tif FILE [--noz] [--attrib NAME]... [--noattribs]] [--horizon 3DHOR] [--overwrite]\n"
	"                        write the survey's objects to a GeoPackage and a 3D horizon to a GeoTIFF;\n"
	"                        --overwrite replaces existing output files",
	exportCmd, 800 );


// The demo's run: everything into a new GeoPackage (the horizons as one
// layer), the 3D horizon with Z and every attribute into a GeoTIFF.
int runGisExportDemo( const char* gpkg, const char* tif, const char* hor3d,
		      const char* hor2d )
{
    GisExportArgs args;
    args.gpkg_ = gpkg;
    // For a horizon named Top the layer is called "Top zvals".
    args.layer_ = BufferString( hor3d, " zvals" );
    args.hor3d_ = hor3d;
    args.hor2d_ = hor2d;
    args.tif_ = tif;
    // Lets the demo run again over its earlier outputs, which would be refused otherwise.
    args.overwrite_ = true;
    return runGisExport( args );
}
