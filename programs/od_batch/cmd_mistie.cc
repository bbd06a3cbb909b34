// od_batch mistie: the mistie workflow without a user interface. Estimates
// the misties at the crossings of the 2D lines of a 2D seismic data set (and
// at their overlaps with a 3D volume), writes the .mistie file, solves the Z,
// phase and amplitude corrections, writes the .miscor file, applies them to
// the seismic through the mistie applier attribute (a new corrected 2D data
// set) and to a 2D horizon, measures the ties again on the corrected data
// and prints the RMS mistie before and after.

#include "batchcommand.h"
#include "mistieworkflow.h"

#include "attribdescset.h"
#include "attribengine.h"
#include "attribfactory.h"
#include "attribparam.h"
#include "attribseisio.h"
#include "mistieapplier.h"

#include "bendpointfinder.h"
#include "emhorizon2d.h"
#include "emioobjinfo.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include "ioman.h"
#include "line2dintersection.h"
#include "mistie2d3d.h"
#include "mistieapplyhorizon.h"
#include "mistiecorrectiondata.h"
#include "mistiedashboard.h"
#include "mistieestimator.h"
#include "outputclaim.h"
#include "seisioobjinfo.h"
#include "seisseldata.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Chains the estimation, the solving and the correction of misties, and measures the result again
// on the corrected data. Input and output places are checked and claimed first; then the steps
// run, each writing under temporary names held by one output set. A single commit at the end
// renames everything into place under a folder lock. A journal in the output folder lists those
// renames, so a later run can finish a commit that was cut short. The survey must be set
// beforehand, since entries, Z range and line geometry come from global managers.
IOObj* firstEntry( const IOObjContext& ctxt, const char* name )
{
    ManagedObjectSet<IOObj> objs;
    IOM().getEntries( ctxt, objs );
    for ( int idx=0; idx<objs.size(); idx++ )
	if ( !name || !*name || objs[idx]->name() == name )
	    return objs.removeSingle( idx );
    return nullptr;
}

// RMS of the residuals of the ties that measured something.
struct RMS
{
    // First the running sums of squares; once tieRMS() is done, the roots of their means.
    double	z_ = 0, phase_ = 0, amp_ = 0;
    int		nrties_ = 0;
};

// Brings an angle into the range above -180 up to and including 180: 350 becomes -10, 540 becomes
// 180 and -180 becomes 180.
double wrapPhase( double ph )
{
    ph = std::fmod( ph, 360. );
    if ( ph > 180. ) ph -= 360.;
    else if ( ph <= -180. ) ph += 360.;
    return ph;
}

// For two ties with Z residuals of 3 and 4 the sum of squares is 25, the mean 12.5 and the RMS
// about 3.54. Without a usable tie all values stay 0.
RMS tieRMS( const MistieData& md, const MistieCorrectionData& cor )
{
    RMS res;
    for ( int idx=0; idx<md.size(); idx++ )
    {
	// The negated comparison also skips a NaN quality, which a plain test for <= 0 would let
	// through.
	if ( !(md.getQuality(idx) > 0.f) )
	    continue;
	float z, ph, amp;
	md.getWith( cor, idx, z, ph, amp );
	// One NaN or infinite residual would spoil the whole sum, so such a tie is left out of all
	// three measures.
	if ( !std::isfinite(z) || !std::isfinite(ph) || !std::isfinite(amp) )
	    continue;
	res.z_ += double(z)*z;
	// Phase is circular: 350 degrees is a mistie of 10, and unwrapped it would add 122500 instead
	// of 100.
	const double wph = wrapPhase( ph );
	res.phase_ += wph*wph;
	// Amplitude is a ratio with 1 for a perfect match, so the distance from 1 counts: 1.1 adds
	// 0.01.
	res.amp_ += (amp-1.)*(amp-1.);
	res.nrties_++;
    }
    if ( res.nrties_ )
    {
	res.z_ = std::sqrt( res.z_/res.nrties_ );
	res.phase_ = std::sqrt( res.phase_/res.nrties_ );
	res.amp_ = std::sqrt( res.amp_/res.nrties_ );
    }
    return res;
}

void printRMS( const char* what, const RMS& rms )
{
    std::printf( "  %-34s Z %9.4f %s  phase %7.3f deg  amplitude %7.4f"
		 "  (%d ties)\n", what, rms.z_, SI().zDomain().unitStr(),
		 rms.phase_, rms.amp_, rms.nrties_ );
}

// Crossings and, with a 3D volume, the overlaps of the lines of a 2D data
// set, measured from its traces.
bool estimateTies( const IOObj& seis2d, const IOObj* seis3d,
		   Line2DInterSectionSet& crossings,
		   const ObjectSet<BendPoints>& bendpoints,
		   const Interval<float>& zgate, float maxshift,
		   TaskRunner& taskr, MistieData& ties )
{
    MistieEstimatorFromSeismic est( &seis2d, crossings, zgate, maxshift,
				    true );
    if ( !TaskRunner::execute(&taskr,est) )
	return false;
    // Replaces what the caller's set held; the ties with the 3D volume are added to it further
    // down.
    ties = est.getMisties();
    if ( !seis3d )
	return true;

    // This finder must run before the 2D-3D estimator is made, because its selection tells the
    // estimator where to measure.
    Line3DOverlapFinder ovfinder( seis3d, bendpoints );
    if ( !TaskRunner::execute(&taskr,ovfinder) )
	return false;
    MistieEstimatorFromSeismic2D3D est3d( seis3d, &seis2d,
		ovfinder.selData(), zgate, maxshift, 10, true );
    if ( !TaskRunner::execute(&taskr,est3d) )
	return false;
    ties.add( est3d.getMisties() );
    return true;
}

// The corrections applied to every line of the 2D data set through the
// mistie applier attribute, into the data set of 'out'.
IOObj* applyToSeismic( const IOObj& seis2d, const char* corfnm,
		       const IOObj& out, TaskRunner& taskr, BufferString& err )
{
    using namespace Attrib;
    // The factory has to know the attribute before a description of it can be made; the test
    // avoids registering it a second time.
    if ( !PF().hasDesc(MistieApplier::attribName()) )
	MistieApplier::initClass();
    DescSet ds( true );
    // The description set forms a chain of two: the stored seismic feeds the applier, and the
    // engine computes the applier as its target.
    const DescID stor = ds.getStoredID( seis2d.key().toString().buf(), 0,
					seis2d.name().buf() );
    const DescID target = ds.createDesc( MistieApplier::attribName(),
					 out.name() );
    Desc* desc = ds.getDesc( target );
    if ( !desc || !ds.getDesc(stor) )
	{ err = "the mistie applier attribute is not available"; return nullptr; }
    desc->setInput( 0, ds.getDesc(stor) );
    // The applier gets the corrections as a file name, so that file must be completely written
    // before the engine runs.
    desc->getValParam( MistieApplier::mistieFileStr() )->setValue( corfnm );

    Engine eng( ds, target );
    eng.setOutput( new SeisOutputSink(out) );
    eng.setName( BufferString("Applying mistie corrections to ",
			      seis2d.name()) );
    if ( !TaskRunner::execute(&taskr,eng) )
    {
	err = eng.errMsg().isEmpty() ? BufferString( "the computation failed" )
		: BufferString( eng.errMsg().getFullString() );
	return nullptr;
    }
    // The engine can finish and still have positions without a result. Even one makes the whole
    // step fail, so an incomplete data set is not put in place.
    if ( eng.nrFailedPositions() > 0 )
    {
	err = BufferString( "", eng.nrFailedPositions(),
			    " trace(s) without result" );
	return nullptr;
    }
    // A separate object that the caller owns, apart from the entry kept by the output set.
    return out.clone();
}

// Every line of the data set must have a readable geometry and readable
// traces: the estimation would otherwise leave it out without a word.
bool checkInputs( const IOObj& seis2d, const TypeSet<Pos::GeomID>& gids )
{
    const SeisIOObjInfo info( &seis2d );
    if ( !info.isOK() )
    {
	std::printf( "mistie: %s\n", info.errMsg().getFullString() );
	return false;
    }
    BufferStringSet missing;
    for ( const auto& gid : gids )
	if ( !Survey::GM().getGeometry(gid) )
	    missing.add( BufferString("",gid.asInt()) );
    if ( missing.isEmpty() )
	return true;
    // Called for its error text alone; the input is refused whatever it returns.
    uiString why;
    Survey::GM().fetchFrom2DGeom( why );
    std::printf( "mistie: the line(s) with GeomID %s of '%s' have no readable"
		 " 2D geometry%s%s\n", missing.cat(", ").buf(),
		 seis2d.name().buf(), why.isEmpty() ? "" : ": ",
		 why.getFullString() );
    return false;
}

} // namespace


namespace
{

using Batch::entryNames;


// A relative name is joined to the current folder: out/a.mistie in /work gives /work/out/a.mistie.
BufferString absolutePath( const char* fnm )
{
    const FilePath fp( fnm );
    return fp.isAbsolute() ? fp.fullPath()
		: FilePath( File::getCurrentPath().buf(), fnm ).fullPath();
}


using Batch::resolvedPath;


/* The outputs of one run: every file and both data-store objects are
   written under temporary names beside their targets and put in place
   together by commit(), after everything else succeeded. Until then, and
   on any failure, the outputs of an earlier run stay as they were; the
   temporary names of a killed run go at the next run. */
class MistieOutputSet
{
public:
			// A return before the commit has begun thereby removes the temporary outputs, with no
			// cleanup call at each exit.
			~MistieOutputSet()	{ discard(); }

    // The temporary path to write instead of fnm.
    BufferString	addFile( const char* fnm )
			{
			    // files_ and temps_ run in parallel: the same index holds a target and its
			    // temporary path.
			    files_.add( fnm );
			    // Beside the target means in the same folder and so on the same file system, which
			    // rename() needs.
			    temps_.add( File::tempNameBeside(fnm) );
			    return temps_.last();
			}
    // A clone of the entry whose data is written beside its own.
    const IOObj&	addSeismic( const IOObj& target )
			{
			    staleTempsBeside( target );
			    // Two clones of one entry: seis_ keeps the final file name for commit(),
			    // seisstage_ gets the temporary one to write to.
			    seis_ = target.clone();
			    seisstage_ = target.clone();
			    seisstage_->setFileName( File::tempNameBeside(
					target.mainFileName().buf()) );
			    return *seisstage_;
			}
    // The file to write the horizon of the entry into.
    BufferString	addHorizon( const IOObj& target )
			{
			    staleTempsBeside( target );
			    hor_ = target.clone();
			    horstage_ = File::tempNameBeside(
					target.mainFileName().buf() );
			    return horstage_;
			}
    // Under a lock on lockdir.
    bool		commit(const char* lockdir,BufferString& errmsg);

protected:
    BufferStringSet	files_, temps_;
    PtrMan<IOObj>	seis_, seisstage_, hor_;
    BufferString	horstage_;
    // Set once the journal is written. From then on the temporary files belong to the commit, and
    // discard() must leave them alone.
    bool		committed_ = false;

    void		discard();
    static void		staleTempsBeside( const IOObj& obj )
			{
			    File::removeStaleTemps( FilePath(
				obj.mainFileName().buf()).pathOnly().buf() );
			}
};


// Commits of runs into one folder one after the other: the last to finish
// wins whole.
class FolderLock
{
public:
    FolderLock( const char* dir )
	: fd_(::open(dir,O_RDONLY|O_DIRECTORY|O_CLOEXEC))
    {
	// flock() waits until the holder is done; a signal can break off the wait, and then it is
	// tried again.
	while ( fd_ >= 0 && ::flock(fd_,LOCK_EX) != 0 && errno == EINTR )
	    {}
    }
    // Closing the descriptor releases the lock; the system does the same when a process dies.
    ~FolderLock()	{ if ( fd_ >= 0 ) ::close( fd_ ); }
private:
    int fd_;
};


// The journal of a commit: the renames in order, so that the next run into
// the folder completes a commit that a killed run began. A rename is done
// when its source is gone; a data set folder swapped with the earlier one
// when the target is the new folder (its inode). Then the earlier folder
// goes.
static const char* sJournalName = ".misties.commit";

// Identifies a folder whatever its name, since a rename keeps the inode; -1 stands for a path that
// cannot be examined.
static od_int64 inodeOf( const char* path )
{
    struct stat st;
    return ::stat(path,&st) == 0 ? od_int64(st.st_ino) : -1;
}

// Can be run again from the start after an interruption, because a step that is already done is
// recognised and passed over. If step 0 of three was finished before a kill, the next pass skips
// it and does 1 and 2. Both callers hold the folder lock.
static bool runJournal( const IOPar& jrnl, BufferString& errmsg )
{
    for ( int idx=0; ; idx++ )
    {
	BufferString kind, from, to;
	const BufferString key( "", idx );
	// Steps are numbered from 0 without gaps, so the first number without a kind marks the end.
	if ( !jrnl.get(IOPar::compKey(key,"Kind"),kind) )
	    return true;
	jrnl.get( IOPar::compKey(key,"From"), from );
	jrnl.get( IOPar::compKey(key,"To"), to );
	if ( kind == "Swap" )
	{
	    od_int64 inode = -1;
	    jrnl.get( IOPar::compKey(key,"Inode"), inode );
	    // The new folder already carries the target name, so what may be left at the source is the
	    // earlier data set.
	    if ( inodeOf(to.buf()) == inode )
		{ File::removeDir( from.buf() ); continue; }
	    if ( !File::exists(from.buf()) )	// tidied away by another
		continue;
	    // Without an earlier data set a plain rename does. Otherwise the two folders change
	    // places, and the earlier one, now under the temporary name, is removed.
	    if ( !File::exists(to.buf()) )
	    {
		if ( ::rename(from.buf(),to.buf()) == 0 )
		    continue;
	    }
	    else if ( File::exchange(from.buf(),to.buf(),errmsg) )
		{ File::removeDir( from.buf() ); continue; }
	}
	else if ( !File::exists(from.buf()) || ::rename(from.buf(),to.buf()) == 0 )
	{
	    // A rename is a change to the folder, so the folder is synced to make it last through a
	    // system crash.
	    File::syncDir( FilePath(to.buf()).pathOnly().buf() );
	    continue;
	}
	if ( errmsg.isEmpty() )
	    errmsg = BufferString( "cannot rename '", from, "' to '" )
		    .add( to ).add( "': " ).add( std::strerror(errno) );
	return false;
    }
}

// A commit a killed run began in the folder is completed.
static bool completeKilledCommit( const char* dir, BufferString& errmsg )
{
    const BufferString jfnm = FilePath( dir, sJournalName ).fullPath();
    // Without a journal there is nothing to finish; this also covers an output folder that is yet
    // to be made.
    if ( !File::exists(jfnm.buf()) )
	return true;
    const FolderLock lock( dir );
    IOPar jrnl;
    BufferString stamp;
    // Without the writer's stamp it cannot be told whether that run is still alive, so an
    // unreadable journal is an error and is left in place.
    if ( !jrnl.read(jfnm.buf(),nullptr,false) || !jrnl.get("Writer",stamp) )
    {
	errmsg = BufferString( "the commit journal '", jfnm, "' is damaged: " )
		.add( jrnl.errMsg() );
	return false;
    }
    // A living writer is left to finish its own commit.
    if ( File::isProcessStampAlive(stamp.buf()) )
	return true;
    if ( !runJournal(jrnl,errmsg) )
	return false;
    // Removed after the last step; if it went earlier, a kill in between would leave a mixed set
    // with no record of the rest.
    File::remove( jfnm.buf() );
    File::syncDir( dir );
    return true;
}


// A false return has two meanings. Until the journal is written nothing has been moved, and
// discard() cleans up. After that the temporary files stay, since a later run completes the set
// from the journal.
bool MistieOutputSet::commit( const char* lockdir, BufferString& errmsg )
{
    const FolderLock lock( lockdir );
    // Everything is checked to be there first: a rename cannot then fail
    // half-way for a missing piece.
    for ( const auto& tmp : temps_ )
	if ( !File::isFile(tmp.buf()) )
	    { errmsg = BufferString( "'", tmp, "' was not written" );
	      return false; }
    const BufferString seistmp = seisstage_ ? seisstage_->mainFileName()
					    : BufferString();
    // The seismic data set is a folder, hence this other test and the swap below in place of a
    // move.
    if ( seis_ && !File::isDirectory(seistmp.buf()) )
	{ errmsg = BufferString( "'", seistmp, "' was not written" );
	  return false; }
    if ( hor_ && !File::isFile(horstage_.buf()) )
	{ errmsg = BufferString( "'", horstage_, "' was not written" );
	  return false; }

    IOPar jrnl;
    jrnl.set( "Writer", File::processStamp() );
    int nrops = 0;
    // Returns the number of the new step as a key, so that a caller can add further values to it,
    // as is done for the inode of a swap.
    auto addOp = [&jrnl,&nrops]( const char* kind, const char* from,
				 const char* to )
    {
	const BufferString key( "", nrops++ );
	jrnl.set( IOPar::compKey(key,"Kind"), kind );
	// Completed by a run that may work in another folder
	jrnl.set( IOPar::compKey(key,"From"), absolutePath(from) );
	jrnl.set( IOPar::compKey(key,"To"), absolutePath(to) );
	return key;
    };
    // The inode is taken while the new folder still has its temporary name; the same number found
    // at the target later proves that the swap is done.
    if ( seis_ )
	jrnl.set( IOPar::compKey(addOp("Swap",seistmp,seis_->mainFileName()),
				 "Inode"), inodeOf(seistmp.buf()) );
    if ( hor_ )
	addOp( "Move", horstage_, hor_->mainFileName() );
    for ( int idx=0; idx<files_.size(); idx++ )
	addOp( "Move", temps_.get(idx), files_.get(idx) );

    // From here on the new set is the one: a killed run's commit is
    // completed by the next run.
    const BufferString jfnm = FilePath( lockdir, sJournalName ).fullPath();
    if ( !jrnl.write(jfnm.buf(),nullptr) )
    {
	errmsg = BufferString( "cannot write '", jfnm, "': " )
		.add( jrnl.errMsg() );
	return false;
    }
    // Makes the journal's own folder entry last before the first rename; otherwise a system crash
    // could keep a rename and lose the journal.
    File::syncDir( lockdir );
    // Set before the renames start: if one fails, discard() must not delete files that the journal
    // still names.
    committed_ = true;
    if ( !runJournal(jrnl,errmsg) )
	return false;
    File::remove( jfnm.buf() );
    // The entries are marked complete only now that their data stands under the final names.
    if ( seis_ )
	IOM().setDataComplete( seis_->key() );
    if ( hor_ )
	IOM().setDataComplete( hor_->key() );
    return true;
}


void MistieOutputSet::discard()
{
    if ( committed_ )
	return;
    for ( const auto& tmp : temps_ )
	File::remove( tmp.buf() );
    if ( seisstage_ )
	File::removeDir( seisstage_->mainFileName().buf() );
    if ( !horstage_.isEmpty() )
	File::remove( horstage_.buf() );
}


// Lines of the data set that the corrections do not hold.
BufferString linesWithoutEntry( const TypeSet<Pos::GeomID>& gids,
				const MistieCorrectionData& cor )
{
    BufferStringSet missing;
    for ( const auto& gid : gids )
    {
	const BufferString lnm = Survey::GM().getName( gid );
	// A negative index means that the corrections have no entry under this line's name.
	if ( cor.getIndex(lnm) < 0 )
	    missing.add( BufferString("'",lnm,"'") );
    }
    return missing.cat( ", " );
}

} // namespace


// Returns 0 on success and 1 otherwise. Empty names stand for defaults: the first 2D data set, the
// first 2D horizon if there is one, the 3D volume or else the first line as reference, and the
// survey's own mistie folder. reduction may be null and is set on success alone.
int runMistieWorkflow( const char* seis2dnm, const char* horizonnm,
		       const char* reflinenm, const char* outdir,
		       double* reduction, const MistieWorkflowOptions& opts )
{
    const IOObjContext& ctxt2d = SeisTrc2DTranslatorGroup::ioContext();
    PtrMan<IOObj> seis2d = firstEntry( ctxt2d, seis2dnm );
    if ( !seis2d )
    {
	if ( seis2dnm && *seis2dnm )
	    std::printf( "mistie: no 2D seismic data set '%s' in the survey; it"
			 " has: %s\n", seis2dnm, entryNames(ctxt2d).buf() );
	else
	    std::printf( "mistie: no 2D seismic data set in the survey\n" );
	return 1;
    }
    const Seis2DDataSet ds( *seis2d );
    TypeSet<Pos::GeomID> gids;
    ds.getGeomIDs( gids );
    if ( gids.size() < 2 )
    {
	std::printf( "mistie: '%s' holds %d line(s); crossings need two\n",
		     seis2d->name().buf(), gids.size() );
	return 1;
    }
    if ( !checkInputs(*seis2d,gids) )
	return 1;
    const IOObjContext& ctxthor = EMHorizon2DTranslatorGroup::ioContext();
    PtrMan<IOObj> hor = firstEntry( ctxthor, horizonnm );
    // A missing horizon is an error if it was named; without a name the run goes on and leaves the
    // horizon part out.
    if ( horizonnm && *horizonnm && !hor )
    {
	std::printf( "mistie: no 2D horizon '%s' in the survey; it has: %s\n",
		     horizonnm, entryNames(ctxthor).buf() );
	return 1;
    }
    PtrMan<IOObj> seis3d = opts.with3d_
	? firstEntry( SeisTrcTranslatorGroup::ioContext(), nullptr ) : nullptr;
    if ( seis3d )
    {
	const SeisIOObjInfo info3d( seis3d.ptr() );
	if ( !info3d.isOK() )
	{
	    std::printf( "mistie: %s\n", info3d.errMsg().getFullString() );
	    return 1;
	}
    }

    // The 2D lines come first and the 3D volume, with its 3D_ prefix, last; the default reference
    // below relies on this order.
    BufferStringSet refnames;
    for ( const auto& gid : gids )
	refnames.add( Survey::GM().getName(gid) );
    if ( seis3d )
	refnames.add( BufferString("3D_",seis3d->name()) );
    BufferString refline( reflinenm );
    if ( !refline.isEmpty() && !refnames.isPresent(refline) )
    {
	BufferStringSet quoted;
	for ( const auto& nm : refnames )
	    quoted.add( BufferString("'",nm,"'") );
	std::printf( "mistie: the reference line '%s' is not a line of '%s'%s;"
		     " the lines are: %s\n", refline.buf(), seis2d->name().buf(),
		     seis3d ? " or its 3D volume" : "", quoted.cat(", ").buf() );
	return 1;
    }
    // With a 3D volume named Cube the default is 3D_Cube; without one it is the first line of the
    // data set.
    if ( refline.isEmpty() )
	refline = seis3d ? refnames.last() : refnames.first();

    // Every output place is checked before the work starts
    BufferString dir( outdir );
    // The default folder is made at once if needed, so newdir is false for it further down.
    if ( dir.isEmpty() )
    {
	dir = FilePath( IOM().surveyDir().buf(), MistieData::defDirStr() )
		.fullPath();
	if ( !File::isDirectory(dir.buf()) && !File::createDir(dir.buf()) )
	{
	    std::printf( "mistie: cannot create the folder '%s'\n", dir.buf() );
	    return 1;
	}
    }
    // A new output folder is made, in a folder that exists
    const bool newdir = !File::isDirectory( dir.buf() );
    const BufferString dirparent = FilePath( resolvedPath(dir).buf() )
					.pathOnly();
    if ( newdir && (File::exists(dir.buf())
		    || !File::isDirectory(dirparent.buf())) )
    {
	std::printf( "mistie: the output folder '%s' %s\n", dir.buf(),
		     File::exists(dir.buf()) ? "is not a folder"
		     : BufferString("cannot be made: the folder '",dirparent,
				    "' does not exist").buf() );
	return 1;
    }
    const BufferString misfnm = FilePath( dir.buf(), "misties.mistie" )
					.fullPath();
    const BufferString corfnm = FilePath( dir.buf(), "misties.miscor" )
					.fullPath();
    const BufferString afterfnm = FilePath( dir.buf(),
				"misties_corrected.mistie" ).fullPath();
    // A folder that does not exist yet cannot be tested for writing, so its parent stands in for
    // it.
    BufferStringSet writedirs( { newdir ? dirparent.buf() : dir.buf() } );
    if ( !opts.dashboard_.isEmpty() )
    {
	const BufferString page = resolvedPath( opts.dashboard_ );
	for ( const auto* fnm : { &misfnm, &corfnm, &afterfnm } )
	    if ( page == resolvedPath(*fnm) )
	    {
		std::printf( "mistie: the dashboard page '%s' would replace the"
			     " output '%s'; give the page another name\n",
			     opts.dashboard_.buf(), fnm->buf() );
		return 1;
	    }
	const BufferString pagedir = FilePath( page.buf() ).pathOnly();
	// The page may be meant for the output folder that this run is about to make. Its missing
	// folder is then no error, and the parent already in writedirs covers the write test.
	const bool innewdir = newdir && pagedir == resolvedPath( dir );
	if ( File::isDirectory(page.buf())
	  || (!innewdir && !File::isDirectory(pagedir.buf())) )
	{
	    std::printf( "mistie: the dashboard page '%s' %s\n",
			 opts.dashboard_.buf(),
			 File::isDirectory(page.buf()) ? "is a folder"
			 : BufferString("cannot be made: no folder '",pagedir,
					"'").buf() );
	    return 1;
	}
	if ( !innewdir )
	    writedirs.addIfNew( pagedir );
    }
    for ( const auto& wdir : writedirs )
	if ( !File::isWritable(wdir.buf()) )
	{
	    std::printf( "mistie: cannot write into the folder '%s': %s\n",
			 wdir.buf(), std::strerror(errno) );
	    return 1;
	}

    const BufferString corrnm( seis2d->name(), " mistie corrected" );
    const BufferString corrhornm( hor ? hor->name().buf() : "",
				  " mistie corrected" );
    // Claimed before the work: a second run for them is refused while this
    // one lives, unless both replace (the last to finish then wins whole).
    BufferStringSet existing;
    // An output that exists is noted and passes for now, so that one message further down can list
    // them all. Another failure is printed here and ends the run.
    auto claimed = [&existing]( const OutputClaim& claim, const char* what )
    {
	if ( claim.isOK() )
	    return true;
	if ( claim.exists() )
	{
	    existing.add( BufferString(what,claim.isBeingMade()
			  ? " (another run is making it)" : "") );
	    return true;
	}
	std::printf( "mistie: %s\n", claim.errMsg().buf() );
	return false;
    };
    const OutputClaim dirclaim( dir, opts.overwrite_, false );
    // The page may go into the new folder: claimed once that is made
    const bool pageinnewdir = newdir && !opts.dashboard_.isEmpty()
	&& FilePath(resolvedPath(opts.dashboard_).buf()).pathOnly()
	   == resolvedPath( dir );
    auto claimPage = [&]
    {
	return opts.dashboard_.isEmpty() ? nullptr
		: new OutputClaim( opts.dashboard_, opts.overwrite_, false );
    };
    // Null when there is no page, or when its folder has yet to be made; in that case the claim
    // follows once the folder is there.
    PtrMan<OutputClaim> pageclaim = pageinnewdir ? nullptr : claimPage();
    const OutputClaim seisclaim( ctxt2d, corrnm, opts.overwrite_ );
    PtrMan<OutputClaim> horclaim = hor
		? new OutputClaim( ctxthor, corrhornm, opts.overwrite_ ) : nullptr;
    if ( !claimed(dirclaim,BufferString("folder '",dir,"'"))
      || (pageclaim && !claimed(*pageclaim,BufferString("'",
				 opts.dashboard_,"'")))
      || !claimed(seisclaim,BufferString("2D data set '",corrnm,"'"))
      || (horclaim && !claimed(*horclaim,BufferString("2D horizon '",
				 corrhornm,"'"))) )
	return 1;
    if ( !opts.overwrite_ )
	for ( const auto* fnm : { &misfnm, &corfnm, &afterfnm,
				  &opts.dashboard_ } )
	    if ( !fnm->isEmpty() && File::exists(fnm->buf()) )
		existing.add( BufferString("'",*fnm,"'") );
    BufferString err;
    // Comes before the refusal below, so even a run that is refused for existing outputs completes
    // what a killed run began.
    if ( !completeKilledCommit(dir,err) )
    {
	std::printf( "mistie: the outputs of a killed run in '%s' cannot be "
		     "put in place: %s\n", dir.buf(), err.buf() );
	return 1;
    }
    if ( !existing.isEmpty() )
    {
	std::printf( "mistie: outputs of an earlier run exist (give "
		     "--overwrite to replace them): %s\n",
		     existing.cat(", ").buf() );
	return 1;
    }
    // Made after the checks above, so a run refused by them leaves no empty folder behind.
    if ( newdir && !File::createDir(dir.buf()) )
    {
	std::printf( "mistie: cannot create the folder '%s'\n", dir.buf() );
	return 1;
    }
    if ( pageinnewdir )
    {
	pageclaim = claimPage();
	if ( !pageclaim->isOK() )
	{
	    std::printf( "mistie: %s\n", pageclaim->errMsg().buf() );
	    // The folder was made by this run just before, so it is taken away again with the failure.
	    File::removeDir( dir.buf() );
	    return 1;
	}
    }
    // What killed runs left beside the outputs and beside the claim
    writedirs.addIfNew( dir );
    // Both dir and its parent are tidied, whichever of the two was tested for writing; addIfNew()
    // keeps a folder from being listed twice.
    writedirs.addIfNew( dirparent );
    for ( const auto& wdir : writedirs )
	File::removeStaleTemps( wdir.buf() );

    TextTaskRunner taskr( true );
    BendPointFinder2DGeomSet bpfinder( gids );
    Line2DInterSectionSet crossings;
    // The crossing finder is given the bend points before they are computed, so bpfinder has to be
    // executed first.
    Line2DInterSectionFinder isfinder( bpfinder.bendPoints(), crossings );
    if ( !TaskRunner::execute(&taskr,bpfinder)
      || !TaskRunner::execute(&taskr,isfinder) )
    {
	std::printf( "mistie: finding the line crossings failed\n" );
	return 1;
    }

    const StepInterval<float> zrg = SI().zRange( false );
    const Interval<float> zgate( zrg.start, zrg.stop );
    // Twenty Z steps: at a step of 0.004 the largest shift is 0.08.
    const float maxshift = 20.f * zrg.step;
    MistieData ties;
    if ( !estimateTies(*seis2d,seis3d.ptr(),crossings,bpfinder.bendPoints(),
		       zgate,maxshift,taskr,ties) )
	{ std::printf( "mistie: estimation failed\n" ); return 1; }

    // Ties without a positive quality were found but not measured; tieRMS() leaves out the same
    // ones.
    int nrmeasured = 0;
    for ( int idx=0; idx<ties.size(); idx++ )
	if ( ties.getQuality(idx) > 0.f ) nrmeasured++;
    std::printf( "Ties: %d (%d measured) on %d lines, data set '%s'\n",
		 ties.size(), nrmeasured, gids.size(), seis2d->name().buf() );

    // Declared after the claims and so destroyed before them: on an early return the temporary
    // outputs go while the claims still stand.
    MistieOutputSet outs;
    if ( !ties.write(outs.addFile(misfnm)) )
    {
	std::printf( "mistie: %s\n", ties.errMsg().buf() );
	return 1;
    }

    MistieCorrectionData cor;
    const BufferStringSet refs( { refline.buf() } );
    cor.computeZCor( ties, refs, 0.3f, 200, 0.75f, 1e-4f );
    cor.computePhaseCor( ties, refs, 0.3f, 200, 0.75f, 1e-3f );
    cor.computeAmpCor( ties, refs, 0.3f, 200, 0.75f, 1e-5f );
    // Tested before anything is applied, so the run does not put out a data set in which some
    // lines have no correction.
    const BufferString nocor = linesWithoutEntry( gids, cor );
    if ( !nocor.isEmpty() )
    {
	std::printf( "mistie: no correction for the line(s) %s: they have no"
		     " measured tie with the others\n", nocor.buf() );
	return 1;
    }
    // Kept because the seismic and horizon steps read the corrections from this path; until the
    // commit corfnm is absent or still holds the file of an earlier run.
    const BufferString cortmp = outs.addFile( corfnm );
    if ( !cor.write(cortmp) )
    {
	std::printf( "mistie: %s\n", cor.errMsg().buf() );
	return 1;
    }

    std::printf( "Reference: %s\nTies: %s\nCorrections: %s\n", refline.buf(),
		 misfnm.buf(), corfnm.buf() );
    for ( int idx=0; idx<cor.size(); idx++ )
	std::printf( "  %-24s Z %9.3f  phase %8.2f  amplitude %7.4f\n",
		     cor.getDataName(idx).buf(), cor.getZCor(idx),
		     cor.getPhaseCor(idx), cor.getAmpCor(idx) );

    // The claim supplies the entry and the output set a staged copy of it to write to, so an
    // earlier corrected data set stays as it is until the commit.
    PtrMan<IOObj> corrected = applyToSeismic( *seis2d, cortmp,
				outs.addSeismic(*seisclaim.ioObj()), taskr, err );
    if ( !corrected )
    {
	std::printf( "mistie: correcting the seismic failed: %s\n", err.buf() );
	return 1;
    }

    // The ties measured again on the corrected lines
    MistieData after;
    if ( !estimateTies(*corrected,seis3d.ptr(),crossings,
		       bpfinder.bendPoints(),zgate,maxshift,taskr,after) )
	{ std::printf( "mistie: estimation on the corrected data failed\n" );
	  return 1; }
    if ( !after.write(outs.addFile(afterfnm)) )
    {
	std::printf( "mistie: %s\n", after.errMsg().buf() );
	return 1;
    }

    if ( !opts.dashboard_.isEmpty() )
    {
	MistieDashboard::Input inp( ties, cor );
	inp.zunit_ = SI().zDomain().unitStr( true );
	if ( !MistieDashboard::write(inp,outs.addFile(opts.dashboard_),err) )
	{
	    std::printf( "mistie: dashboard: %s\n", err.buf() );
	    return 1;
	}
    }

    if ( hor )
    {
	// horclaim was made under the same condition as this block, so it is not null here.
	const IOObj& horentry = *horclaim->ioObj();
	// The lines of the data set that the horizon holds
	TypeSet<Pos::GeomID> horgids, hordsgids;
	const EM::IOObjInfo horinfo( hor.ptr() );
	if ( !horinfo.isOK() || !horinfo.getGeomIDs(horgids) )
	{
	    std::printf( "mistie: cannot read the 2D horizon '%s'\n",
			 hor->name().buf() );
	    return 1;
	}
	for ( const auto& gid : gids )
	    if ( horgids.isPresent(gid) )
		hordsgids.add( gid );
	MistieApplyToHorizon2D apply( hor->key(), horentry.key(), hordsgids,
				      cortmp );
	apply.setOutputFile( outs.addHorizon(horentry) );
	if ( !TaskRunner::execute(&taskr,apply) )
	{
	    std::printf( "mistie: correcting the horizon '%s' failed: %s\n",
			 hor->name().buf(), apply.errMsg().isEmpty()
			 ? "see the log above" : apply.errMsg().buf() );
	    return 1;
	}
    }

    if ( !outs.commit(dir,err) )
    {
	std::printf( "mistie: the outputs cannot be put in place: %s\n",
		     err.buf() );
	return 1;
    }
    if ( !opts.dashboard_.isEmpty() )
	std::printf( "Dashboard: %s\n", opts.dashboard_.buf() );
    std::printf( "Seismic: corrected copy '%s' written\n", corrnm.buf() );

    // Empty corrections let tieRMS() report the misties as measured, so one function serves all
    // three rows.
    const MistieCorrectionData none;
    const RMS before = tieRMS( ties, none );
    const RMS solved = tieRMS( ties, cor );
    const RMS measured = tieRMS( after, none );
    // A drop from 0.010 to 0.002 gives 0.8, printed as 80.0% less. The value is negative when the
    // misties grew, and 0 when there were none before.
    const double red = before.z_ > 0 ? 1. - measured.z_/before.z_ : 0.;
    if ( reduction ) *reduction = red;
    std::printf( "RMS mistie:\n" );
    printRMS( "before", before );
    printRMS( "after, by the solved corrections", solved );
    printRMS( "after, measured on corrected data", measured );
    std::printf( "RMS Z mistie before: %g %s, after: %g %s (%.1f%% less)\n"
		 "Ties on the corrected data: %s\n", before.z_,
		 SI().zDomain().unitStr(), measured.z_,
		 SI().zDomain().unitStr(), 100.*red, afterfnm.buf() );
    if ( hor )
	std::printf( "Horizon '%s': corrected copy written\n",
		     hor->name().buf() );
    else
	std::printf( "No 2D horizon in the survey: no horizon corrected\n" );
    return 0;
}


static int mistieCmd( int argc, char** argv )
{
    BufferString dataroot( GetBaseDataDir() ), survnm( GetSurveyName() );
    BufferString seisnm, hornm, refnm, outdir;
    MistieWorkflowOptions opts;
    // The argument after an option with a value is taken as it stands: --seis --no3d looks for a
    // data set named --no3d.
    for ( int idx=1; idx<argc; idx++ )
    {
	const BufferString arg( argv[idx] );
	const bool hasval = idx+1 < argc;
	if ( arg == "--seis" && hasval ) seisnm = argv[++idx];
	else if ( arg == "--horizon" && hasval ) hornm = argv[++idx];
	else if ( arg == "--ref" && hasval ) refnm = argv[++idx];
	else if ( arg == "--out" && hasval ) outdir = argv[++idx];
	else if ( arg == "--dashboard" && hasval ) opts.dashboard_ = argv[++idx];
	else if ( arg == "--no3d" ) opts.with3d_ = false;
	else if ( arg == "--overwrite" ) opts.overwrite_ = true;
	else if ( arg == "--dataroot" && hasval ) dataroot = argv[++idx];
	else if ( arg == "--survey" && hasval ) survnm = argv[++idx];
	else
	{
	    std::fprintf( stderr, "mistie: unknown argument '%s'\n", argv[idx] );
	    return 2;
	}
    }
    if ( dataroot.isEmpty() || survnm.isEmpty() )
    {
	std::fprintf( stderr, "mistie: no survey (--dataroot, --survey)\n" );
	return 2;
    }
    BufferString errmsg;
    // The workflow's global managers refer to the survey that is set here, so this comes before
    // the run.
    if ( !IOM().setSurvey(dataroot,survnm,errmsg) )
    {
	std::fprintf( stderr, "mistie: cannot open survey '%s': %s\n",
		      survnm.buf(), errmsg.buf() );
	return 1;
    }
    // Options that were not given go on as empty strings, which the workflow reads as its
    // defaults.
    return runMistieWorkflow( seisnm, hornm, refnm, outdir, nullptr, opts );
}

// A static object, constructed at program start; mistieCmd() is reached through it and not by a
// call in this code.
static Batch::CommandAdder mistieadder( "mistie",
	"mistie [--dataroot D --survey S] [--seis 2DNAME] [--horizon 2DHOR] [--ref LINE] [--out DIR]\n"
	"                        [--no3d] [--dashboard PAGE.html] [--overwrite]\n"
	"                        estimate, solve and apply mistie corrections on a survey;\n"
	"                        --no3d: no ties with the 3D volume; --dashboard: the\n"
	"                        mistie dashboard page of the ties and corrections;\n"
	"                        --overwrite: replace the outputs of an earlier run",
	mistieCmd, 600 );
