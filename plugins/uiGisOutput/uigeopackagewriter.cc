/*
 * Writes survey data such as lines, wells, polygons and horizons as feature layers of a
 * GeoPackage, an SQLite database. A new file is built under a temporary name and renamed over the
 * target by finish(), while an append works on the file itself inside one transaction that
 * finish() commits or rolls back. Each write method prepares its table and insert statement, opens
 * a step, wraps its features in savepoints and closes the step. A failed feature is thus dropped
 * alone and counted, whereas a failure of the database itself sets storefailed_, which blocks
 * further writing and makes finish() give up the result.
 */
#include "uigeopackagewriter.h"

#include "crs.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include "geopackageio.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "randomline.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include "welldata.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{

const char* sKeyFeatureSP = "gpkg_feature";
const char* sKeyStepSP = "gpkg_step";
const char* sWriteFailed = "writing feature failed.";

//! Finalizes the statement exactly once, on every way out
struct StmtGuard
{
			StmtGuard()		{}
			// Finalizing a null statement does nothing, so a guard whose statement was never
			// prepared needs no check. The guards are locals of the write methods, so their
			// statements are gone before finish() deletes the connection.
			~StmtGuard()		{ sqlite3_finalize( st_ ); }
			// A copy would finalize the same statement a second time.
			StmtGuard(const StmtGuard&) = delete;
    StmtGuard&		operator=(const StmtGuard&) = delete;
    sqlite3_stmt*	st_ = nullptr;
};


// A null system falls back on the survey's own description, and an empty text becomes "none", so a
// message does not end in a blank.
BufferString crsDescription( const Coords::CoordSystem* crs )
{
    const BufferString desc = crs ? crs->summary() : SI().crsDescription();
    return desc.isEmpty() ? BufferString("none") : desc;
}


//! x,y pairs of the nr coordinates crdat(0) .. crdat(nr-1)
template <class CrdAt>
std::vector<double> lineCoords( int nr, CrdAt crdat )
{
    // The result is flat: three coordinates give six numbers, x0 y0 x1 y1 x2 y2. With nr 0 it
    // stays empty.
    std::vector<double> res;
    res.reserve( 2*nr );
    for ( int idx=0; idx<nr; idx++ )
    {
	const Coord c = crdat( idx );
	res.push_back( c.x );
	res.push_back( c.y );
    }
    return res;
}


std::vector<double> lineCoords( const TypeSet<Coord>& crds )
{
    return lineCoords( crds.size(), [&crds]( int idx ) { return crds[idx]; } );
}


//! The loaded horizon of type HorT, or null with the reason in 'why'
template <class HorT>
const HorT* loadHorizon( const MultiID& key, const char* dim,
			 RefMan<EM::EMObject>& holder, BufferString& why )
{
    // The holder keeps the reference, so the returned bare pointer may only be used while the
    // caller's holder lives. An object of another type stays in the holder but gives null, with
    // "casting" instead of "loading" in the reason.
    holder = EM::EMM().loadIfNotFullyLoaded( key );
    const HorT* hor = holder ? dynamic_cast<const HorT*>( holder.ptr() )
			     : nullptr;
    if ( !hor )
	why = BufferString( holder ? "casting " : "loading ", dim,
			    " horizon failed" );
    return hor;
}

} // namespace


uiGeopackageWriter::uiGeopackageWriter( const char* fnm, bool append )
    : append_(append)
{
    const char* ctor = "uiGeopackageWriter::uiGeopackageWriter - ";
    const Coords::CoordSystem* crs = SI().getCoordSystem();
    // The layers store plain x,y in the survey's projected system, whose authority code is needed
    // below. Returning early leaves no open GeoPackage, which finish() reports as false.
    if ( !crs || !crs->isProjection() )
    {
	errmsg_.add( ctor ).add( "not a projected CRS: " )
	       .add( crsDescription(crs) );
	ErrMsg( errmsg_ );
	nrfailures_++;
	return;
    }
    const auto* pbs = dynamic_cast<const Coords::ProjectionBasedSystem*>( crs );
    if ( !pbs )
    {
	errmsg_.add( ctor ).add( "getting survey CRS failed \n" );
	ErrMsg( errmsg_ );
	nrfailures_++;
	return;
    }
    const Coords::Projection* proj = pbs->getProjection();
    if ( !proj )
    {
	errmsg_.add( ctor ).add( "getting survey projection failed." );
	nrfailures_++;
	return;
    }

    filename_ = fnm;
    const BufferString filename( fnm );
    // A rename cannot replace a directory by a file, so this is refused before anything is
    // written.
    if ( !append_ && File::isDirectory(filename) )
    {
	errmsg_ = "GeopackageWriter::file already exists and can't be removed. ";
	ErrMsg( errmsg_ );
	nrfailures_++;
	return;
    }

    // Another program working on the old file would lose its work
    std::string lockerr;
    if ( !append_ && GeopackageIO::isLockedByOther(filename.buf(),lockerr) )
    {
	errmsg_ = BufferString( "GeopackageWriter::open failed with error: ",
				lockerr.c_str() );
	ErrMsg( errmsg_ );
	nrfailures_++;
	return;
    }

    // The old file stays until the new one is complete
    if ( !append_ )
    {
	const FilePath fp( filename.buf() );
	File::removeStaleTemps( fp.pathOnly().buf(), fp.fileName().buf() );
	tmpfilename_ = File::tempNameBeside( filename.buf() );
	// The name is drawn again until it is free, so that no existing file is opened as the new
	// database.
	while ( File::exists(tmpfilename_) )
	    tmpfilename_ = File::tempNameBeside( filename.buf() );
    }
    gpkg_ = new GeopackageIO( append_ ? filename.buf() : tmpfilename_.buf(),
			      append_ );
    // The message is taken from gpkg_ before it is deleted, and the connection is closed before
    // its temporary file is removed.
    auto openFailed = [this]()
    {
	errmsg_ = BufferString( "GeopackageWriter::open failed with error: ",
				gpkg_->errorMsg() );
	ErrMsg( errmsg_ );
	nrfailures_++;
	delete gpkg_;
	gpkg_ = nullptr;
	// A new file that could not be made a GeoPackage is of no use
	discardTemp();
    };
    if ( !gpkg_->isOK() )
	{ openFailed(); return; }
    if ( append_ )
    {
	// Readers of the file may hold it for a moment when the run commits
	sqlite3_busy_timeout( gpkg_->dbHandle(), 10000 );
	// All steps of an appending run sit inside this one transaction, so a run that fails as a
	// whole can be undone without touching what the file held before.
	if ( !gpkg_->startTransaction() )
	    { openFailed(); return; }
	// Set only once the transaction is open, as canStore() takes a missing transaction during a
	// run for a rollback by SQLite, and beginStep() and endStep() use it to choose savepoints.
	inrun_ = true;
    }

    crs_ = new Coords::AuthorityCode( proj->authCode() );
    // This points into the text held by crs_, so crs_ has to stay alive until addSRS() and the
    // message below are done.
    const char* code = crs_->code().buf();
    if ( !gpkg_->addSRS(proj->name().buf(),code,crs_->authority().buf(),code,
			"undefined","undefined") )
    {
	errmsg_.add( ctor )
	       .add( "setting CRS in output file failed \nSurvey CRS: " )
	       .add( crsDescription(crs) ).add( "\n" );
	if ( *gpkg_->errorMsg() )
	    errmsg_.add( gpkg_->errorMsg() );
	ErrMsg( errmsg_ );
	nrfailures_++;
	delete gpkg_;
	gpkg_ = nullptr;
	delete crs_;
	crs_ = nullptr;
	// The transaction ended with its connection, so finish() has nothing left to commit or roll
	// back.
	inrun_ = false;
	discardTemp();
    }
}


uiGeopackageWriter::~uiGeopackageWriter()
{
    // Completes the file if the caller did not. After an explicit finish() this just returns the
    // stored result, and gpkg_ is already null.
    finish();
    delete gpkg_;
    delete crs_;
}


void uiGeopackageWriter::discardTemp()
{
    if ( tmpfilename_.isEmpty() )
	return;
    // SQLite can keep a journal, or a write-ahead log with its shared memory file, beside the
    // database under these suffixes. An interrupted write may leave them behind.
    for ( const char* sfx : { "", "-journal", "-wal", "-shm" } )
    {
	const BufferString fnm( tmpfilename_, sfx );
	if ( File::isFile(fnm) )
	    File::remove( fnm );
    }
    // With the name cleared a second call does nothing, and finish() has no file left to rename.
    tmpfilename_.setEmpty();
}


// Failures of the store itself, not of one feature's data: the run's
// result would miss what it was asked to hold.
void uiGeopackageWriter::noteStoreFailure()
{
    if ( !gpkg_ || !gpkg_->dbHandle() )
	return;
    // A failed table script is undone by further statements, which reset
    // the connection's code: its text stays in the error message.
    const int rc = sqlite3_errcode( gpkg_->dbHandle() );
    const BufferString msg( gpkg_->errorMsg() );
    for ( const int code : { SQLITE_FULL, SQLITE_IOERR, SQLITE_CORRUPT,
			     SQLITE_NOMEM, SQLITE_READONLY, SQLITE_CANTOPEN,
			     SQLITE_NOTADB, SQLITE_BUSY, SQLITE_LOCKED } )
	if ( rc == code || msg.contains(sqlite3_errstr(code)) )
	    storefailed_ = true;
}


// After a full disk or an I/O error SQLite may have rolled the run's
// transaction back: nothing more may be written, or it would be committed
// on its own.
bool uiGeopackageWriter::canStore( const char* fn )
{
    if ( storefailed_ )
	return false;
    // Autocommit is on when no transaction is open. During a run that means SQLite has ended it by
    // itself.
    if ( inrun_ && sqlite3_get_autocommit(gpkg_->dbHandle()) )
    {
	// Setting the flag first makes later calls return at the test above, so the rollback is
	// reported once.
	storefailed_ = true;
	fail( fn, "the transaction of the run was rolled back.", false );
	return false;
    }
    return true;
}


bool uiGeopackageWriter::finish()
{
    // The outcome is decided once: later calls, the destructor's included, get the same answer
    // without touching any file.
    if ( finished_ )
	return finishedok_;
    finished_ = true;
    if ( !gpkg_ )
	{ discardTemp(); return false; }

    const char* fn = "uiGeopackageWriter::finish - ";
    // Only store failures count here. A run in which single features were skipped is still kept,
    // with nrfailures_ telling how many problems were met.
    bool ok = !storefailed_;
    if ( inrun_ )
    {
	inrun_ = false;
	if ( ok && !gpkg_->commitTransaction() )
	    ok = false;
	// Reached both when the commit failed and when it was not tried because the store had failed
	// earlier.
	if ( !ok )
	    gpkg_->rollbackTransaction();
    }
    // The connection must be closed before the sync and the rename, so that SQLite is done with
    // the file under its temporary name.
    delete gpkg_;
    gpkg_ = nullptr;
    if ( !tmpfilename_.isEmpty() )
    {
	if ( ok )
	{
	    // The contents are forced to disk before the rename. Otherwise a crash could leave the
	    // final name on a file whose data never arrived, with the old file already gone.
	    const int fd = ::open( tmpfilename_.buf(), O_RDONLY|O_CLOEXEC );
	    ok = fd >= 0 && ::fsync( fd ) == 0;
	    if ( fd >= 0 )
		::close( fd );
	}
	if ( ok && !File::rename(tmpfilename_.buf(),filename_.buf()) )
	    ok = false;
	if ( ok )
	{
	    // The new name is an entry of the directory, which is synced separately from the file's
	    // contents.
	    File::syncDir( FilePath(filename_.buf()).pathOnly().buf() );
	    tmpfilename_.setEmpty();
	}
	// After a successful rename the name is empty and this does nothing; after a failure it
	// removes the unfinished file and leaves the target alone.
	discardTemp();
    }
    if ( !ok )
    {
	errmsg_ = BufferString( fn, "the GeoPackage could not be stored"
		" completely; '", filename_ ).add( "' is left as it was" );
	ErrMsg( errmsg_ );
	nrfailures_++;
    }
    finishedok_ = ok;
    return ok;
}


const char* uiGeopackageWriter::srsID() const
{
    return crs_ ? crs_->code().buf() : "";
}


// Reports and counts one failure, then checks whether the database itself is the cause. Call it
// before any rollback, whose statements would replace the error that noteStoreFailure() looks at.
void uiGeopackageWriter::fail( const char* fn, const char* what,
			       bool withdberr )
{
    BufferString msg( "uiGeopackageWriter::", fn, " - " );
    msg.add( what );
    if ( withdberr && gpkg_ && *gpkg_->errorMsg() )
	msg.add( "\n" ).add( gpkg_->errorMsg() );
    ErrMsg( msg );
    nrfailures_++;
    noteStoreFailure();
}


// A table that does not exist yet matches, since it will be created to fit. If the lookup fails or
// finds no row for the 'geom' column, the answer is no, so nothing is added to a layer that could
// not be checked.
bool uiGeopackageWriter::layerMatches( const char* table,
				       const char* geomtype )
{
    if ( !gpkg_->hasLayer(table) )
	return true;

    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT srs_id, geometry_type_name FROM "
	"gpkg_geometry_columns WHERE table_name = ?1 AND column_name = 'geom'";
    if ( sqlite3_prepare_v2(gpkg_->dbHandle(),sql,-1,&st,nullptr) != SQLITE_OK )
    {
	sqlite3_finalize( st );
	return false;
    }
    sqlite3_bind_text( st, 1, table, -1, SQLITE_TRANSIENT );
    bool matches = false;
    if ( sqlite3_step(st) == SQLITE_ROW )
    {
	// The numeric id is compared as text with the authority code: 23031 in the table matches the
	// code "23031".
	const BufferString srsid( toString(sqlite3_column_int(st,0)) );
	// The column text is null for an SQL NULL, and it is valid only until the statement is stepped
	// or finalized, hence the comparison before the finalize.
	const char* type = (const char*)sqlite3_column_text( st, 1 );
	matches = srsid == crs_->code()
	       && caseInsensitiveEqual( type ? type : "", geomtype );
    }
    sqlite3_finalize( st );
    return matches;
}


bool uiGeopackageWriter::prepareTable( const char* fn, const char* geomtype,
				const char* table,
				const std::vector<std::string>& names,
				const std::vector<std::string>& defs,
				sqlite3_stmt*& stmt )
{
    if ( !isOK() || !canStore(fn) )
	return false;

    // Geometries of another CRS or kind would not fit a reused table
    if ( !layerMatches(table,geomtype) )
    {
	fail( fn, "existing layer has a different SRS/geometry type.", false );
	return false;
    }
    // The table has to exist before the insert statement is made, because SQLite resolves table
    // and column names when it prepares a statement.
    if ( !gpkg_->addGeomLayer(geomtype,table,srsID(),names,defs) )
    {
	fail( fn, "creation of feature table failed." );
	return false;
    }
    if ( !gpkg_->makeGeomStatement(&stmt,table,srsID(),names) )
    {
	sqlite3_finalize( stmt );
	// The caller's guard finalizes whatever is left in stmt, so it must not find the pointer that
	// was just finalized.
	stmt = nullptr;
	fail( fn, "creation of output statement failed." );
	return false;
    }
    return true;
}


bool uiGeopackageWriter::startTable( const char* fn, const char* geomtype,
				const char* table,
				const std::vector<std::string>& names,
				const std::vector<std::string>& defs,
				sqlite3_stmt*& stmt )
{
    // The table is made before the step opens, so undoing a step does not remove its table. If
    // this returns false no step is open and the caller must not call endStep().
    return prepareTable( fn, geomtype, table, names, defs, stmt )
	&& beginStep( fn );
}


// The caller owns the returned object, and the write methods hold it in a PtrMan. A null has
// already been reported here, so they simply go on with the next key.
IOObj* uiGeopackageWriter::getIOObj( const char* fn, const MultiID& key )
{
    IOObj* ioobj = IOM().get( key );
    if ( !ioobj )
	fail( fn, "cannot get ioobj", false );
    return ioobj;
}


Well::Data* uiGeopackageWriter::getWell( const char* fn, const MultiID& key,
					 const char* failtxt )
{
    Well::Data* wd = Well::MGR().get( key );
    if ( !wd )
    {
	// Which well, and why
	PtrMan<IOObj> ioobj = IOM().get( key );
	BufferString what( failtxt, " Well '" );
	what.add( ioobj ? ioobj->name().buf() : "" ).add( "' (" )
	    .add( key.toString() ).add( ")" );
	// Read after the object lookup but before fail(), so that the manager's own reason ends up in
	// the same message as the name and key.
	const BufferString why = Well::MGR().errMsg().getFullString();
	if ( !why.isEmpty() )
	    what.add( ": " ).add( why );
	fail( fn, what, false );
    }
    return wd;
}


// Inside an appending run's transaction a step is a savepoint of it.
bool uiGeopackageWriter::beginStep( const char* fn )
{
    if ( !canStore(fn) )
	return false;
    // Without a run transaction the step is a transaction of its own, which is the case for a new
    // file. In both cases a true result has to be answered by one endStep().
    if ( gpkg_->startTransaction(inrun_ ? sKeyStepSP : nullptr) )
	return true;
    fail( fn, "starting transaction failed." );
    return false;
}


void uiGeopackageWriter::endStep( const char* fn )
{
    const char* sp = inrun_ ? sKeyStepSP : nullptr;
    if ( gpkg_->commitTransaction(sp) )
	return;
    fail( fn, "committing transaction failed." );
    // Rolling back to a savepoint undoes the work but leaves the savepoint open, so it is released
    // afterwards. A plain transaction is ended by the rollback itself and needs no second call.
    gpkg_->rollbackTransaction( sp );
    if ( sp )
	gpkg_->commitTransaction( sp );
}


// Opens a savepoint inside the current step. Each true result needs exactly one endFeature(), also
// when adding the feature fails, or the savepoint would stay open under the next feature.
bool uiGeopackageWriter::beginFeature( const char* fn )
{
    if ( !canStore(fn) )
	return false;
    if ( gpkg_->startTransaction(sKeyFeatureSP) )
	return true;
    fail( fn, "starting transaction failed." );
    return false;
}


bool uiGeopackageWriter::endFeature( const char* fn, bool ok,
				     const char* failtxt )
{
    // When ok is false the commit is not tried, and failtxt is reported. When ok is true but the
    // commit fails, the message names the commit instead.
    if ( ok && gpkg_->commitTransaction(sKeyFeatureSP) )
	return true;

    fail( fn, ok ? "committing transaction failed." : failtxt );
    // The rollback only empties the savepoint; the commit after it removes it, so the next feature
    // starts directly below the step again. Features stored earlier in the step are kept.
    gpkg_->rollbackTransaction( sKeyFeatureSP );
    gpkg_->commitTransaction( sKeyFeatureSP );
    return false;
}


void uiGeopackageWriter::writeSurvey()
{
    const char* fn = "writeSurvey";
    StmtGuard stmt;
    if ( !startTable(fn,"polygon","survey",{"name"},{"TEXT NOT NULL"},
		     stmt.st_) )
	return;

    const TrcKeySampling tks = SI().sampling( false ).hsamp_;
    TypeSet<Coord> ring;
    // The first corner is repeated to close the ring, so four corners become five points and ten
    // numbers. The polygon gets this as its single ring.
    for ( const int corner : { 0, 1, 3, 2, 0 } )
	ring.add( tks.toCoord(tks.corner(corner)) );
    const BufferString survnm = GetSurveyName();
    if ( beginFeature(fn) )
	endFeature( fn, gpkg_->addPolygon(stmt.st_,{lineCoords(ring)},
					  survnm.str()), sWriteFailed );
    endStep( fn );
}


void uiGeopackageWriter::write2DLines( const TypeSet<Pos::GeomID>& geomids )
{
    const char* fn = "write2DLines";
    StmtGuard stmt;
    if ( !startTable(fn,"linestring","lines2d",{"line_name"},
		     {"TEXT NOT NULL"},stmt.st_) )
	return;

    for ( const Pos::GeomID& gid : geomids )
    {
	const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	// An id without 2D geometry is skipped without being counted as a failure.
	if ( !geom2d )
	    continue;

	const PosInfo::Line2DData& ld = geom2d->data();
	const auto& posns = ld.positions();
	if ( beginFeature(fn) )
	    endFeature( fn, gpkg_->addLineString(stmt.st_,
				lineCoords(posns.size(),[&posns]( int idx )
					{ return posns[idx].coord_; }),
				ld.lineName().str()), sWriteFailed );
    }
    endStep( fn );
}


void uiGeopackageWriter::write2DStations( const TypeSet<Pos::GeomID>& geomids )
{
    const char* fn = "write2DStations";
    StmtGuard stmt;
    if ( !startTable(fn,"point","stations2d",{"line_name","station"},
		     {"TEXT NOT NULL","INTEGER"},stmt.st_) )
	return;

    for ( const Pos::GeomID& gid : geomids )
    {
	const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	// The geometry is tested first, so no savepoint is opened for a line that is then skipped.
	if ( !geom2d || !beginFeature(fn) )
	    continue;

	// All stations of a line, or none of them
	const PosInfo::Line2DData& ld = geom2d->data();
	bool ok = true;
	for ( const auto& pos : ld.positions() )
	{
	    // One savepoint covers the whole line: if the third station fails, the loop stops and
	    // endFeature() also takes back the first two.
	    ok = gpkg_->addPoint( stmt.st_, pos.coord_.x, pos.coord_.y,
				  ld.lineName().str(), pos.nr_ );
	    if ( !ok )
		break;
	}
	endFeature( fn, ok, sWriteFailed );
    }
    endStep( fn );
}


void uiGeopackageWriter::writeRandomLines( const TypeSet<MultiID>& keys )
{
    const char* fn = "writeRandomLines";
    StmtGuard stmt;
    if ( !startTable(fn,"linestring","random_lines",{"line_name"},
		     {"TEXT NOT NULL"},stmt.st_) )
	return;

    for ( const MultiID& key : keys )
    {
	PtrMan<IOObj> ioobj = getIOObj( fn, key );
	if ( !ioobj )
	    continue;
	Geometry::RandomLineSet rls;
	uiString err;
	if ( !RandomLineSetTranslator::retrieve(rls,ioobj.ptr(),err) )
	{
	    fail( fn, BufferString("error reading random line - ",
				   err.getFullString()), false );
	    // A set that cannot be read ends the loop, but endStep() still commits the lines written
	    // before it.
	    break;
	}
	// One stored object can hold several lines. Each becomes a feature with a savepoint of its
	// own, so one bad line does not cost the others.
	for ( int idx=0; idx<rls.size(); idx++ )
	{
	    const Geometry::RandomLine* rl = rls.get( idx );
	    if ( !rl )
	    {
		fail( fn, "cannot get random line geometry", false );
		continue;
	    }
	    TypeSet<Coord> nodes;
	    // Nodes are positions on the survey grid and have to be turned into map coordinates before
	    // they are stored.
	    for ( int inode=0; inode<rl->nrNodes(); inode++ )
		nodes.add( SI().transform(rl->nodePosition(inode)) );
	    if ( beginFeature(fn) )
		endFeature( fn, gpkg_->addLineString(stmt.st_,
				lineCoords(nodes),rl->name().str()),
			    sWriteFailed );
	}
    }
    endStep( fn );
}


void uiGeopackageWriter::writeWells( const TypeSet<MultiID>& keys )
{
    const char* fn = "writeWells";
    StmtGuard stmt;
    if ( !startTable(fn,"point","wells",{"name","uwid","status"},
		     {"TEXT NOT NULL","TEXT","INTEGER"},stmt.st_) )
	return;

    for ( const MultiID& key : keys )
    {
	RefMan<Well::Data> wd = getWell( fn, key, "unable to read well data." );
	if ( !wd )
	    continue;
	const Well::Info& info = wd->info();
	const Coord& pos = info.surfaceCoord();
	// The stored status is the position of the well type in the enum definition, not the value of
	// the enum itself.
	const int status = OD::WellTypeDef().indexOf( int(info.wellType()) );
	if ( beginFeature(fn) )
	    endFeature( fn, gpkg_->addPoint(stmt.st_,pos.x,pos.y,
			    wd->name().str(),info.UWI().str(),status),
			"writing well data error." );
    }
    endStep( fn );
}


void uiGeopackageWriter::writeWellTracks( const TypeSet<MultiID>& keys )
{
    const char* fn = "writeWellTracks";
    StmtGuard stmt;
    if ( !startTable(fn,"linestring","well_tracks",{"name"},
		     {"TEXT NOT NULL"},stmt.st_) )
	return;

    for ( const MultiID& key : keys )
    {
	RefMan<Well::Data> wd = getWell( fn, key, "unable to read well data" );
	if ( !wd )
	    continue;
	const Well::Track& track = wd->track();
	if ( beginFeature(fn) )
	    endFeature( fn, gpkg_->addLineString(stmt.st_,
				lineCoords(track.size(),[&track]( int idx )
				{ return Coord(track.pos(idx).x,
					       track.pos(idx).y); }),
				wd->name().str()), sWriteFailed );
    }
    endStep( fn );
}


void uiGeopackageWriter::writeWellMarkers( const TypeSet<MultiID>& keys,
					   bool infeet )
{
    const char* fn = "writeWellMarkers";
    // Parentheses cannot stand in a bare SQL name. SQLite accepts square brackets as quotes around
    // it.
    const std::vector<std::string> names = { "name", "marker",
	    infeet ? "[md(ft)]" : "[md(m)]",
	    infeet ? "[tvdss(ft)]" : "[tvdss(m)]" };
    StmtGuard stmt;
    if ( !startTable(fn,"point","well_markers",names,
		     {"TEXT NOT NULL","TEXT NOT NULL","REAL","REAL"},
		     stmt.st_) )
	return;

    for ( const MultiID& key : keys )
    {
	RefMan<Well::Data> wd = getWell( fn, key, "unable to read well data" );
	if ( !wd )
	    continue;
	const Well::MarkerSet& markers = wd->markers();
	for ( int idx=0; idx<markers.size(); idx++ )
	{
	    const Well::Marker& mrkr = markers.get( idx );
	    const Coord3 pos = wd->track().getPos( mrkr.dah() );
	    if ( !pos.isDefined() )
	    {
		// No position to put it at
		fail( fn, BufferString("marker outside the well track: ",
				       wd->name()," - ",mrkr.name()), false );
		continue;
	    }
	    if ( beginFeature(fn) )
		endFeature( fn, gpkg_->addPoint(stmt.st_,pos.x,pos.y,
				wd->name().str(),mrkr.name().str(),
				mrkr.dah(),float(pos.z)),
			    "writing well data error." );
	}
    }
    endStep( fn );
}


void uiGeopackageWriter::writePolyLines( const TypeSet<MultiID>& keys )
{
    const char* fn = "writePolyLines";
    // Two guards, because one set of keys feeds two layers. If the second table cannot be
    // prepared, the first statement is still finalized on return.
    StmtGuard linestmt, polystmt;
    if ( !prepareTable(fn,"linestring","polylines",{"name"},{"TEXT NOT NULL"},
		       linestmt.st_)
      || !prepareTable(fn,"polygon","polygons",{"name"},{"TEXT NOT NULL"},
		       polystmt.st_) )
	return;

    // Opened only after both tables are ready, so a single step covers the features of both
    // layers.
    if ( !beginStep(fn) )
	return;
    for ( const MultiID& key : keys )
    {
	PtrMan<IOObj> ioobj = getIOObj( fn, key );
	if ( !ioobj )
	    continue;
	RefMan<Pick::Set> ps = new Pick::Set;
	uiString err;
	if ( !PickSetTranslator::retrieve(*ps,ioobj.ptr(),err) )
	{
	    fail( fn, BufferString("error reading polyline - ",
				   err.getFullString()), false );
	    break;
	}

	// Both conditions must hold. A polygon whose connection is not set to close is written as a
	// line to the other layer.
	const bool ispolygon = ps->isPolygon()
			    && ps->connection() == Pick::Set::Disp::Close;
	if ( ps->isEmpty() )
	{
	    // Nothing to draw, and no first location to close a ring with
	    fail( fn, BufferString(ispolygon ? "empty polygon: "
					     : "empty polyline: ",ps->name()),
		  false );
	    continue;
	}
	TypeSet<Coord> crds;
	for ( int idx=0; idx<ps->size(); idx++ )
	    crds.add( ps->get(idx).pos().coord() );
	// The ring ends where it began: a polygon of four locations is stored with five points. The
	// empty set was skipped above, so element 0 exists.
	if ( ispolygon )
	    crds.add( crds[0] );

	if ( !beginFeature(fn) )
	    continue;
	const bool ok = ispolygon
	    ? gpkg_->addPolygon( polystmt.st_, {lineCoords(crds)},
				 ps->name().str() )
	    : gpkg_->addLineString( linestmt.st_, lineCoords(crds),
				    ps->name().str() );
	endFeature( fn, ok, sWriteFailed );
    }
    endStep( fn );
}


void uiGeopackageWriter::writeHorizon( const char* layernm,
		const MultiID& hor2did, const char* colnm2d,
		const TypeSet<Pos::GeomID>& lines,
		const MultiID& hor3did, const char* colnm3d,
		const TrcKeySampling& area )
{
    const char* fn = "writeHorizon";
    const BufferString nm2d( colnm2d ), nm3d( colnm3d );
    // Both horizons share one value column. With both given, "Top" and "Base" make "Top_Base",
    // while "Top" and "top" make just "Top". An empty 2D name leaves the 3D name, and without any
    // name the default stays.
    BufferString colnm( sKeyZVals() );
    if ( !hor2did.isUdf() && !nm2d.isEmpty() )
	colnm = nm2d;
    if ( !hor3did.isUdf() && !nm3d.isEmpty() )
    {
	if ( nm2d.isEmpty() )
	    colnm = nm3d;
	else if ( !caseInsensitiveEqual(nm2d.buf(),nm3d.buf()) )
	    colnm.add( "_" ).add( nm3d );
    }

    StmtGuard stmt;
    if ( !startTable(fn,"point",layernm,{colnm.buf()},{"REAL"},stmt.st_) )
	return;

    // The factor applies only under the default column name in a time survey, where 1.25 is stored
    // as 1250. Under a horizon's name the values are stored as they are.
    const float zfac = colnm == sKeyZVals() && SI().zIsTime() ? 1000.f : 1.f;

    if ( !hor2did.isUdf() && !lines.isEmpty() )
    {
	RefMan<EM::EMObject> obj;
	BufferString why;
	const auto* hor2d = loadHorizon<EM::Horizon2D>( hor2did, "2D", obj, why );
	if ( !hor2d )
	{
	    fail( fn, why, false );
	    // The step was opened by startTable(), so the early exits from here on have to close it as
	    // well.
	    endStep( fn );
	    return;
	}

	for ( const Pos::GeomID& gid : lines )
	{
	    const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	    const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	    const StepInterval<int> trcrg = hor2d->geometry().colRange( gid );
	    // A line on which the horizon has no trace range is skipped. A step of 0 must not get
	    // through, as the loop below would never advance.
	    if ( !geom2d || mIsUdf(trcrg.start) || mIsUdf(trcrg.stop)
	      || mIsUdf(trcrg.step) || trcrg.step == 0 )
		continue;
	    if ( !beginFeature(fn) )
		continue;

	    // The range may run downwards: start 500, stop 100 and step -2 become first 100, last 500
	    // and step 2, so the loop can always count up.
	    const int step = std::abs( trcrg.step );
	    const int first = std::min( trcrg.start, trcrg.stop );
	    const int last = std::max( trcrg.start, trcrg.stop );
	    bool ok = true;
	    for ( int trcnr=first; trcnr<=last && ok; trcnr+=step )
	    {
		const float z = hor2d->getZ( gid, trcnr );
		Coord pos;
		// A trace the line geometry does not know has no place
		if ( mIsUdf(z) || !geom2d->getPosByTrcNr(trcnr,pos) )
		    continue;
		ok = gpkg_->addPoint( stmt.st_, pos.x, pos.y, z*zfac );
	    }
	    // A line that fails ends the export, including the 3D part below. The lines finished
	    // before it remain, because endStep() commits them.
	    if ( !endFeature(fn,ok,"creating point for 2D horizon failed.") )
	    {
		endStep( fn );
		return;
	    }
	}
    }

    if ( !hor3did.isUdf() )
    {
	RefMan<EM::EMObject> obj;
	BufferString why;
	const auto* hor3d = loadHorizon<EM::Horizon3D>( hor3did, "3D", obj, why );
	if ( !hor3d )
	{
	    fail( fn, why, false );
	    endStep( fn );
	    return;
	}

	// An area without a usable lattice stands for the whole horizon
	TrcKeySampling tks( area );
	tks.normalise();
	if ( tks.isEmpty() || tks.step_.inl() < 1 || tks.step_.crl() < 1 )
	    tks = hor3d->range();

	// The range of the horizon can be empty too, and then no savepoint is opened. Otherwise a
	// single one covers the whole 3D horizon, so one failed point takes back all of its points.
	if ( !tks.isEmpty() && beginFeature(fn) )
	{
	    bool ok = true;
	    for ( int iinl=0; iinl<tks.nrLines() && ok; iinl++ )
	    {
		for ( int icrl=0; icrl<tks.nrTrcs() && ok; icrl++ )
		{
		    const BinID bid = tks.atIndex( iinl, icrl );
		    const float z = hor3d->getZ( bid );
		    // Nodes without a value leave a gap in the layer and are not counted as failures.
		    if ( mIsUdf(z) )
			continue;
		    const Coord pos = SI().transform( bid );
		    ok = gpkg_->addPoint( stmt.st_, pos.x, pos.y, z*zfac );
		}
	    }
	    endFeature( fn, ok, "creating point for 3D horizon failed." );
	}
    }
    endStep( fn );
}
