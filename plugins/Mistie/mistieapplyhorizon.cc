/*
 * Makes a corrected copy of a 2D or 3D horizon by adding the Z shift of a correction file to its
 * picks, then saves it under a key or to a named file. Both classes are parallel tasks that
 * prepare, shift and finish, and share the helpers for loading, saving and checking shifts. The 2D
 * task loads its horizons in doPrepare and writes picks straight into the output, under a lock.
 * The 3D task loads them in its constructor, shifts an array of Z values in place and hands it to
 * the output in doFinish.
 */
#include "mistieapplyhorizon.h"

#include "arraynd.h"
#include "color.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "emobjfile.h"
#include "errmsg.h"
#include "ptrman.h"
#include "survgeom2d.h"
#include "survinfo.h"

namespace
{

// Loads the input and creates an empty output of the same type. On success the caller holds one
// reference to each and must unRef both; on failure no reference is left behind.
template <class H>
bool loadAndCast( const MultiID& inkey, H*& inhor, H*& outhor,
		  const char* loadmsg, const char* createmsg,
		  const char* castmsg )
{
    EM::EMObject* inobj = EM::EMM().loadIfNotFullyLoaded( inkey );
    if ( !inobj )
	{ ErrMsg( loadmsg ); return false; }
    inobj->ref();
    EM::EMObject* outobj = EM::EMM().createTempObject( H::typeStr() );
    if ( !outobj )
	{ ErrMsg( createmsg ); inobj->unRef(); return false; }
    outobj->ref();
    // The references are taken before the casts, so a failed cast is undone through inobj and
    // outobj, which are still valid when inhor or outhor is null.
    inhor = dynamic_cast<H*>( inobj );
    outhor = dynamic_cast<H*>( outobj );
    if ( !inhor || !outhor )
    {
	ErrMsg( castmsg );
	inobj->unRef(); outobj->unRef();
	inhor = outhor = nullptr;
	return false;
    }
    return true;
}


// Into the entry of key, or into outfnm when one is given.
bool saveOutput( EM::EMObject& out, const MultiID& key, const char* outfnm,
		 BufferString& err )
{
    out.setPreferredColor( OD::getRandomColor() );
    out.setMultiID( key );
    if ( outfnm && *outfnm )
    {
	// Writing to a named file goes through ObjFile and not through the object's own saver.
	IOPar hdr;
	std::string payload;
	uiString fillerr;
	if ( !out.fillStored(hdr,payload,fillerr) )
	    { err = fillerr.getFullString(); return false; }
	return ObjFile::write( outfnm, out.fileType(), hdr, payload, err );
    }
    PtrMan<Executor> saver = out.saver();
    if ( saver && saver->execute() )
	return true;
    err = saver ? BufferString( saver->uiMessage().getFullString() )
		: BufferString( "the horizon cannot be saved" );
    return false;
}

// The Z shifts must keep the picks within reach of the traces.
bool checkShifts( const MistieCorrectionData& corrs, const char* fnm,
		  BufferString& err )
{
    // Survey Z width in display units, the units of the file's shifts: a range of 1 with a user
    // factor of 1000 gives 1000.
    const float zlen = SI().zRange(false).width()
		     * float( SI().zDomain().userFactor() );
    if ( corrs.checkZShifts(zlen,fnm) )
	return true;
    err = corrs.errMsg();
    return false;
}

} // namespace


// MistieApplyToHorizon2D

MistieApplyToHorizon2D::MistieApplyToHorizon2D( const MultiID& input,
		const MultiID& output, const TypeSet<Pos::GeomID>& lines,
		const BufferString& corrfile )
    : corrfile_(corrfile)
    , inkey_(input)
    , outkey_(output)
    , lines_(lines)
{
    // A bad file is recorded here and makes doPrepare return false, before any horizon is loaded.
    corrsok_ = corrs_.read( corrfile_ );
    if ( !corrsok_ )
	setError( BufferString("MistieApplyToHorizon2D::MistieApplyToHorizon2D"
		  " - error reading mistie correction file: ",
		  corrs_.errMsg()) );
    BufferString err;
    if ( corrsok_ && !checkShifts(corrs_,corrfile_,err) )
    {
	corrsok_ = false;
	setError( BufferString("MistieApplyToHorizon2D - ",err) );
    }
}


void MistieApplyToHorizon2D::setError( const char* msg )
{
    // Several threads may fail at once: the first message is kept in errmsg_, while each one is
    // logged. The caller must not hold lock_, as it is taken here.
    Threads::Locker locker( lock_ );
    if ( errmsg_.isEmpty() )
	errmsg_ = msg;
    locker.unLock();
    ErrMsg( msg );
}


MistieApplyToHorizon2D::~MistieApplyToHorizon2D()
{
    release();
}


void MistieApplyToHorizon2D::release()
{
    if ( inhor_ ) inhor_->unRef();
    if ( outhor_ ) outhor_->unRef();
    inhor_ = outhor_ = nullptr;
}


bool MistieApplyToHorizon2D::doPrepare( int )
{
    // An unshifted copy must not pass for a corrected one
    if ( !corrsok_ )
	return false;
    if ( inkey_.isUdf() || outkey_.isUdf() )
	return false;

    // Drops the horizons of an earlier run, whose references would otherwise be lost when the
    // pointers are overwritten.
    release();
    if ( !loadAndCast<EM::Horizon2D>( inkey_, inhor_, outhor_,
	    "MistieApplyToHorizon2D::doPrepare - loading 2D input horizon "
	    "failed", "MistieApplyToHorizon2D::doPrepare - creating 2D output "
	    "horizon failed", "MistieApplyToHorizon2D - casting 2D horizon "
	    "failed") )
	return false;

    outhor_->setFullyLoaded( true );
    return true;
}


bool MistieApplyToHorizon2D::doWork( od_int64 start, od_int64 stop, int )
{
    if ( !lines_.validIdx(start) || !lines_.validIdx(stop) )
	return false;

    const float uf = float( SI().zDomain().userFactor() );
    for ( od_int64 idx=start; idx<=stop && shouldContinue(); idx++ )
    {
	const Pos::GeomID gid = lines_[int(idx)];
	const StepInterval<int> trcrg = inhor_->geometry().colRange( gid );
	const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	if ( geom && !trcrg.isUdf() && !mIsUdf(trcrg.step) && trcrg.step != 0 )
	{
	    Threads::Locker locker( lock_ );
	    const bool added = outhor_->geometry().addLine( gid );
	    // Released before the error branch, since setError takes the same lock.
	    locker.unLock();
	    const int ci = corrs_.getIndex( geom->getName() );
	    if ( !added )
	    {
		setError( BufferString("MistieApplyToHorizon2D::doWork - error "
				       "adding line: ",geom->getName()) );
		return false;
	    }
	    else
	    {
		// A line without an entry gets shift 0, so its picks are copied unchanged.
		const float shift = ci < 0 ? 0.f : corrs_.getZCor( ci );
		for ( int trc=trcrg.start; trc<=trcrg.stop; trc+=trcrg.step )
		{
		    // Undefined picks are not copied, so the output has no value set at those traces.
		    const float z = inhor_->getZ( gid, trc );
		    if ( mIsUdf(z) )
			continue;
		    Threads::Locker wlocker( lock_ );
		    // The file's shift is in display units and the picks are in survey units: with a
		    // factor of 1000, a shift of 8 moves a pick at 1.2 to 1.208.
		    outhor_->setZ( gid, trc, z + shift/uf );
		}
	    }
	}
	else
	    ErrMsg( BufferString("MistieApplyToHorizon2D::doWork - geometry "
				 "error for: ",gid.toString()) );
	addToNrDone( 1 );
    }
    return true;
}


bool MistieApplyToHorizon2D::doFinish( bool success )
{
    bool res = false;
    if ( success && outhor_ )
    {
	BufferString err;
	res = saveOutput( *outhor_, outkey_, outfnm_, err );
	if ( !res )
	    setError( BufferString("MistieApplyToHorizon2D - cannot save the "
				   "corrected horizon: ",err) );
    }
    // Done on failure as well; a next run loads both horizons again in doPrepare.
    release();
    return res;
}


// MistieApplyToHorizon3D

MistieApplyToHorizon3D::MistieApplyToHorizon3D( const MultiID& input,
		const MultiID& output, const BufferString& corrfile )
    : corrfile_(corrfile)
    , inkey_(input)
    , outkey_(output)
{
    if ( inkey_.isUdf() || outkey_.isUdf() )
	return;
    if ( !loadAndCast<EM::Horizon3D>( inkey_, inhor_, outhor_,
	    "MistieApplyToHorizon3D - loading 3D input horizon failed",
	    "MistieApplyToHorizon3D - creating 3D output horizon failed",
	    "MistieApplyToHorizon3D - casting 3D horizon failed") )
	return;

    outhor_->setFullyLoaded( true );
    // This array holds the input's Z values and is owned by this object until doFinish passes it
    // on. Without it nrpos_ is 0 and doPrepare fails.
    arr_ = inhor_->createArray2D();
    nrpos_ = arr_ ? arr_->totalSize() : 0;
}


MistieApplyToHorizon3D::~MistieApplyToHorizon3D()
{
    release();
}


void MistieApplyToHorizon3D::release()
{
    if ( inhor_ ) inhor_->unRef();
    if ( outhor_ ) outhor_->unRef();
    inhor_ = outhor_ = nullptr;
    delete arr_;
    arr_ = nullptr;
}


bool MistieApplyToHorizon3D::doPrepare( int )
{
    if ( !corrs_.read(corrfile_) )
    {
	errmsg_ = BufferString( "MistieApplyToHorizon3D - error reading "
		"mistie correction file: ", corrs_.errMsg() );
	ErrMsg( errmsg_ );
	return false;
    }
    // Unlike a 2D line without an entry, a missing 3D entry stops the run.
    const int ci = corrs_.getIndex( "3D" );
    if ( ci < 0 )
    {
	errmsg_ = BufferString( "MistieApplyToHorizon3D - no 3D entry in the "
		"mistie correction file '", corrfile_, "'" );
	ErrMsg( errmsg_ );
	return false;
    }
    if ( !checkShifts(corrs_,corrfile_,errmsg_) )
    {
	errmsg_ = BufferString( "MistieApplyToHorizon3D - ", errmsg_ );
	ErrMsg( errmsg_ );
	return false;
    }
    // Converted to survey units once, so that doWork only has to add it.
    shift_ = corrs_.getZCor( ci ) / float( SI().zDomain().userFactor() );
    return inhor_ && outhor_ && arr_;
}


bool MistieApplyToHorizon3D::doWork( od_int64 start, od_int64 stop, int )
{
    const int nrcols = arr_->info().getSize( 1 );
    for ( od_int64 idx=start; idx<=stop && shouldContinue(); idx++ )
    {
	// The position index runs along the columns first: with 10 columns, index 25 is row 2, column
	// 5. Each index has its own cell, so the threads need no lock.
	const int row = int( idx / nrcols ), col = int( idx % nrcols );
	const float z = arr_->get( row, col );
	if ( !mIsUdf(z) )
	    arr_->set( row, col, z + shift_ );
	quickAddToNrDone( idx );
    }
    return true;
}


bool MistieApplyToHorizon3D::doFinish( bool success )
{
    bool res = false;
    if ( success && inhor_ && outhor_ && arr_ )
    {
	// The array itself has no inline or crossline numbers; the input's ranges give the position of
	// cell (0,0) and the steps.
	const StepInterval<int> rows = inhor_->geometry().rowRange();
	const StepInterval<int> cols = inhor_->geometry().colRange();
	// The output owns the array from here on, also when it refuses it
	Array2D<float>* arr = arr_;
	// Cleared before the call, so that release() cannot delete an array that the output owns.
	arr_ = nullptr;
	if ( outhor_->setArray2D(arr,BinID(rows.start,cols.start),
				 BinID(rows.step,cols.step),true) )
	{
	    BufferString err;
	    res = saveOutput( *outhor_, outkey_, outfnm_, err );
	    if ( !res )
	    {
		errmsg_ = BufferString( "MistieApplyToHorizon3D - cannot save "
					"the corrected horizon: ", err );
		ErrMsg( errmsg_ );
	    }
	}
    }
    // The horizons are loaded only in the constructor, so after this the object cannot run again:
    // doPrepare would return false.
    release();
    return res;
}
