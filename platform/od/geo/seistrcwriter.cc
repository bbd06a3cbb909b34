/*
 * Writes traces as fixed-size records into one output for a 3D volume or one for each 2D line, and
 * makes them the stored object in close(). Samplings, component names and data type must be set
 * before an output's first put(), because openOut() then fixes the layout and writes the header. A
 * record's place follows from the trace position, so traces may come in any order. 2D lines are
 * built in a temporary folder that commit2D() puts in the place of the stored one. Once errmsg_ is
 * set, put() refuses further traces and close() discards the output.
 */
#include "seistrcwriter.h"
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include "ioman.h"
#include "seisstorage.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

// One output file. fnm_ is the final name, used in messages; a 2D line is actually written under
// the same file name in tmpdir_. For 3D, lay_ and fnm_ are filled in openOut().
struct SeisTrcWriter::Out
{
    Seis::StoredLayout	lay_;
    OrvBin::OutFile	outf_;
    BufferString	fnm_;
    bool		opened_ = false;
};

SeisTrcWriter::SeisTrcWriter( const IOObj* ioobj )
    : ioobj_(ioobj ? ioobj->clone() : nullptr)
{
    if ( !ioobj_ )
	{ errmsg_ = uiString( "SeisTrcWriter - no seismic data set given" );
	  return; }
    is2d_ = Seis::is2DDataSet( *ioobj_ );
}

SeisTrcWriter::~SeisTrcWriter()
{
    discard();
}

// The outputs are deleted before the folder they write in. After a successful exchange in
// commit2D(), tmpdir_ names the old data set, so this same call clears that away.
void SeisTrcWriter::discard()
{
    deepErase( outs_ );
    if ( !tmpdir_.isEmpty() )
	File::removeDir( tmpdir_.buf() );
    tmpdir_.setEmpty();
}

// Runs when the first line is opened; later lines share the folder. It lies beside the data set
// because a rename works within one file system.
bool SeisTrcWriter::makeTempDir()
{
    if ( !tmpdir_.isEmpty() ) return true;
    const BufferString dir = ioobj_->mainFileName();
    const FilePath fp( dir.buf() );
    const BufferString parent = fp.pathOnly();
    if ( !File::isDirectory(parent.buf()) && !File::createDir(parent.buf()) )
	return setFailure( parent.buf(), "cannot create the folder" );
    File::removeStaleTemps( parent.buf(), fp.fileName().buf() );
    for ( int attempt=0; attempt<100; attempt++ )
    {
	const BufferString tmp = File::tempNameBeside( dir.buf() );
	if ( ::mkdir(tmp.buf(),0755) == 0 )
	    { tmpdir_ = tmp; return true; }
	// A name already taken is worth another attempt; any other error would come back each time.
	if ( errno != EEXIST ) break;
    }
    return setFailure( dir.buf(), BufferString("cannot create a temporary"
			" folder beside it: ",std::strerror(errno)).buf() );
}

// The lines not written again come along, then the folders swap.
bool SeisTrcWriter::commit2D()
{
    const BufferString dir = ioobj_->mainFileName();
    BufferString err;
    if ( File::isDirectory(dir.buf()) )
    {
	BufferStringSet fnms;
	File::listDir( dir.buf(), fnms, true );
	for ( const auto& fnm : fnms )
	{
	    Pos::GeomID gid;
	    // Files without a line file name are not carried over to the new folder.
	    if ( !Seis::isLineFileName(fnm.buf(),gid) ) continue;
	    const BufferString newfnm = FilePath( tmpdir_.buf(), fnm.buf() )
					    .fullPath();
	    if ( File::exists(newfnm.buf()) ) continue;
	    if ( !File::linkOrCopy(FilePath(dir.buf(),fnm.buf()).fullPath()
				   .buf(),newfnm.buf(),err) )
		return setFailure( dir.buf(), err.buf() );
	}
	File::syncDir( tmpdir_.buf() );
	if ( !File::exchange(tmpdir_.buf(),dir.buf(),err) )
	    return setFailure( dir.buf(), err.buf() );
	// tmpdir_ now holds the old lines
    }
    else
    {
	File::syncDir( tmpdir_.buf() );
	if ( ::rename(tmpdir_.buf(),dir.buf()) != 0 )
	    return setFailure( dir.buf(), BufferString("cannot rename '",
		    tmpdir_,"' to it: ").add(std::strerror(errno)).buf() );
	// The folder is now the stored data set. Without clearing the name, discard() would delete it.
	tmpdir_.setEmpty();
    }
    File::syncDir( FilePath(dir.buf()).pathOnly().buf() );
    return true;
}

// Returns false so that callers can pass the result straight on. A later failure replaces the
// earlier message.
bool SeisTrcWriter::setFailure( const char* fnm, const char* why )
{
    errmsg_ = uiString( BufferString("Cannot write seismic data '",
	      ioobj_ ? ioobj_->name().buf() : "","' to '")
	      .add(fnm ? fnm : "").add("': ").add(why) );
    return false;
}

// Used for 3D. openOut() copies the sampling once, so a call after the first put() does not alter
// the file.
void SeisTrcWriter::setSampling( const TrcKeyZSampling& tkzs )
{
    tkzs_ = tkzs;
    tkzs_.hsamp_.normalise();
    tkzsset_ = true;
}

void SeisTrcWriter::setComponentNames( const BufferStringSet& nms )
{ compnms_ = nms; }

void SeisTrcWriter::setLineSampling( Pos::GeomID gid,
	const StepInterval<int>& trcs, const StepInterval<float>& zs )
{
    if ( !is2d_ || !gid.is2D() )
	{ setFailure( ioobj_ ? ioobj_->mainFileName().buf() : "",
		      "not a 2D line of a 2D data set" ); return; }
    for ( Out* o : outs_ )
	if ( o->lay_.geomid_ == gid )
	    { setFailure( o->fnm_.buf(), "the line is set up twice" ); return; }
    Out* o = new Out;
    o->lay_.is2d_ = true;
    o->lay_.geomid_ = gid;
    o->lay_.hs_.geomid_ = gid;
    StepInterval<int> t( trcs ); t.sort();
    t.step = std::abs( t.step ); if ( !t.step || mIsUdf(t.step) ) t.step = 1;
    o->lay_.hs_.start_ = BinID( 0, t.start );
    // The stop moves back to the last trace number that is on the step: 100-205 step 10 has 10
    // steps and is stored as 100-200.
    o->lay_.hs_.stop_ = BinID( 0, t.start + t.nrSteps()*t.step );
    o->lay_.hs_.step_ = BinID( 1, t.step );
    o->lay_.zs_ = zs;
    o->fnm_ = Seis::lineFileName( *ioobj_, gid );	// the final name
    outs_.add( o );
}

// Opens the output on first use and does nothing on later calls. The layout must be complete
// before fillPar(), as the header and the record size are derived from it.
bool SeisTrcWriter::openOut( Out& o )
{
    if ( o.opened_ ) return true;
    Seis::StoredLayout& lay = o.lay_;
    if ( !lay.is2d_ )
    {
	if ( !tkzsset_ ) setSampling( SI().sampling(false) );
	lay.hs_ = tkzs_.hsamp_;
	lay.hs_.geomid_ = Pos::GeomID::get3D();
	lay.zs_ = tkzs_.zsamp_;
	o.fnm_ = ioobj_->mainFileName();
    }
    else
    {
	lay.linename_ = Survey::GM().getName( lay.geomid_ );
	if ( !makeTempDir() )
	    return false;
    }
    lay.compnms_ = compnms_;
    if ( lay.compnms_.isEmpty() ) lay.compnms_.add( "Component 1" );
    lay.datatype_ = datatype_;
    // Checked before nrSteps() is used; writing the step test as a negation also refuses a step
    // that is not a number.
    if ( lay.hs_.isEmpty() || lay.zs_.isUdf() || !(lay.zs_.step > 0)
      || lay.zs_.stop < lay.zs_.start )
	return setFailure( o.fnm_.buf(), "empty or undefined sampling" );
    lay.nrz_ = lay.zs_.nrSteps() + 1;
    IOPar hdr;
    lay.fillPar( hdr );
    BufferString err;
    const BufferString outfnm = lay.is2d_
	? FilePath( tmpdir_.buf(), FilePath(o.fnm_.buf()).fileName().buf() )
		.fullPath()
	: o.fnm_;
    // The data size covers all positions of the grid, including those for which no trace will
    // come.
    if ( !o.outf_.open(outfnm.buf(),hdr,Seis::StoredLayout::sFileType(
							lay.is2d_),err)
      || !o.outf_.setDataSize(lay.nrTraces()*lay.recBytes(),err) )
	return setFailure( o.fnm_.buf(), err.buf() );
    o.opened_ = true;
    return true;
}

// The 3D output is made on demand; a 2D line must have been announced with setLineSampling().
SeisTrcWriter::Out* SeisTrcWriter::getOut( const SeisTrc& trc )
{
    if ( !is2d_ )
    {
	if ( outs_.isEmpty() ) outs_.add( new Out );
	return outs_[0];
    }
    const Pos::GeomID gid = trc.info().geomID();
    for ( Out* o : outs_ )
	if ( o->lay_.geomid_ == gid )
	    return o;
    setFailure( ioobj_->mainFileName().buf(), BufferString(
		"no line set up for the trace's line ",gid.asInt()).buf() );
    return nullptr;
}

// A second trace at the same position overwrites the first record, but nrWritten() counts both.
bool SeisTrcWriter::put( const SeisTrc& trc )
{
    if ( !isOK() || closed_ ) return false;
    Out* o = getOut( trc );
    if ( !o || !openOut(*o) ) return false;
    const Seis::StoredLayout& lay = o->lay_;
    const od_int64 idx = lay.traceIdx( trc.info().trckey );
    if ( idx < 0 )
    {
	const TrcKey& tk = trc.info().trckey;
	return setFailure( o->fnm_.buf(), BufferString("position ",
		tk.is2D() ? BufferString("trace ",tk.trcNr())
			  : tk.binID().toString(),
		" lies outside the stored sampling").buf() );
    }
    const int nrc = lay.nrComps();
    if ( trc.nrComponents() != nrc )
	return setFailure( o->fnm_.buf(), BufferString("trace has ",
		trc.nrComponents()," components, expected ").add(nrc).buf() );

    const od_int64 recbytes = lay.recBytes();
    recbuf_.assign( size_t(recbytes), 0 );
    char* rec = recbuf_.data();
    // The check value is the low 32 bits of the index, which ties a record to its place in the
    // file.
    od_uint32 flag = Seis::StoredLayout::cPresent, chk = od_uint32(idx);
    Coord c = trc.info().coord;
    // A trace without a coordinate gets one from the line geometry or the survey grid. If the line
    // has no geometry, the undefined coordinate is stored.
    if ( !c.isDefined() )
    {
	if ( lay.is2d_ )
	{
	    const Survey::Geometry* g = Survey::GM().getGeometry( lay.geomid_ );
	    if ( g && g->as2D() )
		c = g->as2D()->getPosByTrcNr( trc.info().trcNr() );
	}
	else
	    c = SI().transform( trc.info().binID() );
    }
    double x = c.x, y = c.y;
    OrvBin::toLE( &flag, 4, 1 ); OrvBin::toLE( &chk, 4, 1 );
    OrvBin::toLE( &x, 8, 1 ); OrvBin::toLE( &y, 8, 1 );
    std::memcpy( rec, &flag, 4 ); std::memcpy( rec+4, &chk, 4 );
    std::memcpy( rec+8, &x, 8 ); std::memcpy( rec+16, &y, 8 );

    const SamplingData<float>& sd = trc.info().sampling;
    // Samples are copied unchanged if the trace starts within 1/10000 of a step from the stored
    // start, has the same step and is long enough; extra samples at its end are dropped. Otherwise
    // each stored Z is interpolated, and is undefined where the trace does not reach.
    const bool samegrid = trc.size() >= lay.nrz_
	&& std::fabs(sd.step-lay.zs_.step) <= 1e-6f*std::fabs(lay.zs_.step)
	&& std::fabs(sd.start-lay.zs_.start) <= 1e-4f*std::fabs(lay.zs_.step);
    for ( int ic=0; ic<nrc; ic++ )
    {
	// Components follow one another: with 501 samples the second starts at byte 24 + 4*501 = 2028
	// of the record.
	float* dest = reinterpret_cast<float*>(
		rec + Seis::StoredLayout::cRecHdrBytes ) + od_int64(ic)*lay.nrz_;
	if ( samegrid )
	    std::memcpy( dest, trc.data(ic), size_t(lay.nrz_)*4 );
	else
	    for ( int iz=0; iz<lay.nrz_; iz++ )
		dest[iz] = trc.getValue( lay.zs_.atIndex(iz), ic );
	OrvBin::toLE( dest, 4, lay.nrz_ );
    }
    BufferString err;
    if ( !o->outf_.writeAt(rec,recbytes,idx*recbytes,err) )
	return setFailure( o->fnm_.buf(), err.buf() );
    nrwritten_++;
    return true;
}

bool SeisTrcWriter::close()
{
    if ( closed_ ) return isOK();
    // Set before any work, so a second call just reports the outcome of the first.
    closed_ = true;
    if ( !isOK() )
	{ discard(); return false; }
    // A volume for which no trace came is still written, with all its traces absent.
    if ( !is2d_ && outs_.isEmpty() )
	outs_.add( new Out );
    for ( Out* o : outs_ )
    {
	// Lines that were set up but received no trace are opened here, so they too replace their
	// stored version.
	if ( !openOut(*o) ) { discard(); return false; }
	BufferString err;
	// For 2D this completes a file inside tmpdir_; the stored data set stays untouched until
	// commit2D().
	if ( !o->outf_.commit(err) )
	{
	    setFailure( o->fnm_.buf(), err.buf() );
	    discard();
	    return false;
	}
    }
    if ( is2d_ && !tmpdir_.isEmpty() && !commit2D() )
	{ discard(); return false; }
    discard();
    IOM().setDataComplete( ioobj_->key() );
    return true;
}
