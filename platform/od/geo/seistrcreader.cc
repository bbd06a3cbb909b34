/*
 * Reads traces from one volume file or from a folder of line files, in sequence with get() or
 * singly with getAt(). getFile opens a file when it is first needed and keeps it in files_.
 * prepareWork chooses the first file, startFile turns the selection into index ranges on its grid,
 * and get() walks these through a read-ahead buffer. readTrace decodes the record for both routes.
 * An error stays in errmsg_, after which both routes return false.
 */
#include "seistrcreader.h"
#include "file.h"
#include "filepath.h"
#include "seisstorage.h"
#include "survgeom2d.h"
#include <algorithm>
#include <cmath>
#include <cstring>

// An open file with its decoded header; the name is kept for error messages.
struct SeisTrcReader::StoredFile
{
    OrvBin::InFile	inf_;
    Seis::StoredLayout	lay_;
    BufferString	fnm_;
};

static const od_int64 cReadAheadBytes = 1 << 18;

SeisTrcReader::SeisTrcReader( const IOObj* ioobj )
    : ioobj_(ioobj ? ioobj->clone() : nullptr)
{
    files_.allowNull( true );
    if ( !ioobj_ )
	{ errmsg_ = uiString( "SeisTrcReader - no seismic data set given" );
	  return; }
    is2d_ = Seis::is2DDataSet( *ioobj_ );
    if ( !is2d_ )
    {
	files_.add( nullptr );
	// A volume is opened at once, so a bad file shows in isOK() right after construction. Line
	// files wait until they are used, and a bad one is reported only then.
	if ( !getFile(0) ) return;
	const Seis::StoredLayout& lay = files_[0]->lay_;
	storedtkzs_ = TrcKeyZSampling( lay.hs_, lay.zs_ );
	return;
    }

    const BufferString dir = ioobj_->mainFileName();
    if ( !File::isDirectory(dir.buf()) )
    {
	errmsg_ = uiString( BufferString("Cannot read seismic data '",
		ioobj_->name(),"' from '").add(dir)
		.add("': the data set folder is missing") );
	return;
    }
    BufferStringSet fnms;
    File::listDir( dir.buf(), fnms, true );
    for ( const auto& fnm : fnms )
    {
	// Files whose names do not fit the pattern of a line file are passed over without an error.
	Pos::GeomID gid;
	if ( Seis::isLineFileName(fnm.buf(),gid) )
	    geomids_.add( gid );
    }
    // Must be done before any line is opened: files_ and geomids_ share their index, and sorting
    // later would pair files with the wrong lines.
    std::sort( geomids_.begin(), geomids_.end() );
    for ( int idx=0; idx<geomids_.size(); idx++ )
	files_.add( nullptr );
}

SeisTrcReader::~SeisTrcReader()
{
    deepErase( files_ );
}

bool SeisTrcReader::setFailure( const StoredFile* f, const char* why )
{
    // Without a file the message names the data set's own path. The result is false so that
    // callers can fail in one statement.
    const BufferString fnm = f ? f->fnm_ : (ioobj_ ? ioobj_->mainFileName()
						   : BufferString());
    errmsg_ = uiString( BufferString("Cannot read seismic data '",
	      ioobj_ ? ioobj_->name().buf() : "","' from '").add(fnm)
	      .add("': ").add(why) );
    return false;
}

SeisTrcReader::StoredFile* SeisTrcReader::getFile( int fidx )
{
    // An index outside the list gives null without an error message, which lets callers tell an
    // unknown line or the end of the list from a file that cannot be read.
    if ( !files_.validIdx(fidx) ) return nullptr;
    if ( files_[fidx] ) return files_[fidx];
    // Held by the smart pointer until every check has passed. On failure the object is deleted and
    // the slot in files_ stays null.
    PtrMan<StoredFile> f = new StoredFile;
    f->fnm_ = is2d_ ? Seis::lineFileName( *ioobj_, geomids_[fidx] )
		    : ioobj_->mainFileName();
    BufferString err;
    const bool is2d = is2d_;
    if ( !f->inf_.open(f->fnm_.buf(),Seis::StoredLayout::sFileType(is2d),err)
      || !f->lay_.usePar(f->inf_.header(),err) )
	{ setFailure( f.ptr(), err.buf() ); return nullptr; }
    // The header must agree with the kind of data set and with the GeomID in the file name. This
    // catches a line file that was renamed or copied to another line.
    if ( f->lay_.is2d_ != is2d
      || (is2d && f->lay_.geomid_ != geomids_[fidx]) )
	{ setFailure( f.ptr(), "damaged header (kind or line)" );
	  return nullptr; }
    // Absent traces take up a full record too, so the file must have room for the whole grid.
    const od_int64 need = f->inf_.dataOffset()
			+ f->lay_.nrTraces()*f->lay_.recBytes();
    if ( f->inf_.fileSize() < need )
	{ setFailure( f.ptr(), "file is truncated" ); return nullptr; }
    files_.replace( fidx, f.ptr() );
    return f.release();
}

int SeisTrcReader::nrComponents() const
{ return componentNames().size(); }

BufferStringSet SeisTrcReader::componentNames() const
{
    // The first file that opens speaks for the whole data set. Asking may open files, hence the
    // const_cast, and a file that fails on the way leaves its message in errmsg_.
    for ( int idx=0; idx<files_.size(); idx++ )
    {
	const StoredFile* f = const_cast<SeisTrcReader*>(this)->getFile( idx );
	if ( f ) return f->lay_.compnms_;
    }
    return BufferStringSet();
}

Seis::DataType SeisTrcReader::dataType() const
{
    for ( int idx=0; idx<files_.size(); idx++ )
    {
	const StoredFile* f = const_cast<SeisTrcReader*>(this)->getFile( idx );
	if ( f ) return f->lay_.datatype_;
    }
    return Seis::UnknownData;
}

BufferString SeisTrcReader::lineName( Pos::GeomID gid ) const
{
    // The name in the geometry manager goes before the one in the file header, which serves as
    // fallback. An unknown line gives an empty name.
    const BufferString nm = Survey::GM().getName( gid );
    if ( !nm.isEmpty() ) return nm;
    const int fidx = geomids_.indexOf( gid );
    const StoredFile* f = const_cast<SeisTrcReader*>(this)->getFile( fidx );
    return f ? f->lay_.linename_ : BufferString();
}

bool SeisTrcReader::getLineSampling( Pos::GeomID gid, TrcKeyZSampling& tkzs )
{
    // For a volume gid plays no role.
    const int fidx = is2d_ ? geomids_.indexOf( gid ) : 0;
    const StoredFile* f = getFile( fidx );
    if ( !f ) return false;
    tkzs = TrcKeyZSampling( f->lay_.hs_, f->lay_.zs_ );
    return true;
}

void SeisTrcReader::setSelData( Seis::SelData* sd )
{
    seldata_ = sd;
    // Makes the next get() start again at the beginning of the new selection.
    prepared_ = false;
}

bool SeisTrcReader::zIdxRange( const StoredFile& f, int& z0, int& z1 ) const
{
    const Seis::StoredLayout& lay = f.lay_;
    z0 = 0; z1 = lay.nrz_ - 1;
    if ( !seldata_ ) return true;
    Interval<float> zr = seldata_->zRange();
    if ( zr.isUdf() ) return true;
    zr.sort();
    // The range is narrowed to the samples inside it. With samples from 0 at step 0.004, a
    // selection of 0.010 to 0.021 gives 2.5 and 5.25, thus samples 3 to 5. The 1e-3 keeps a sample
    // that rounding puts just outside.
    const double f0 = (double(zr.start) - lay.zs_.start) / lay.zs_.step;
    const double f1 = (double(zr.stop) - lay.zs_.start) / lay.zs_.step;
    const double c0 = std::max( 0., std::ceil(f0 - 1e-3) );
    const double c1 = std::min( double(lay.nrz_-1), std::floor(f1 + 1e-3) );
    // No stored sample lies in the selection. z0 and z1 still span the whole trace then, so the
    // return value has to be tested first.
    if ( c0 > c1 ) return false;
    z0 = int(c0); z1 = int(c1);
    return true;
}

namespace
{
// Index range of a selection interval on a stored sampling.
void idxRange( const Interval<int>& r, int start, int step, int nr,
	       int& i0, int& i1 )
{
    // Rounds inwards: on inlines 100, 110, 120 and so on, a selection of 105 to 130 gives indices
    // 1 to 3. Without overlap i0 ends up above i1. Working in double keeps the subtraction from
    // overflowing.
    Interval<int> s( r ); s.sort();
    const double f0 = std::ceil( (double(s.start) - start) / step );
    const double f1 = std::floor( (double(s.stop) - start) / step );
    i0 = int( std::max( 0., f0 ) );
    i1 = int( std::min( double(nr-1), f1 ) );
}
}

bool SeisTrcReader::startFile( int fidx )
{
    curfile_ = fidx;
    // The buffer holds records of the previous file; a count of 0 makes every index miss it.
    bufidx0_ = -1; bufnr_ = 0;
    lidx0_ = 0; lidx1_ = -1; tidx0_ = 0; tidx1_ = -1;
    StoredFile* f = getFile( fidx );
    if ( !f ) return false;
    const Seis::StoredLayout& lay = f->lay_;
    const int nrl = lay.hs_.nrLines(), nrt = lay.hs_.nrTrcs();
    lidx0_ = 0; lidx1_ = nrl - 1; tidx0_ = 0; tidx1_ = nrt - 1;
    int z0, z1;
    // A line range ending at -1 means nothing to read here. That is a success, so get() simply
    // goes on to the next file.
    if ( !zIdxRange(*f,z0,z1) )
	{ lidx1_ = -1; return true; }
    const auto* rsd = dynamic_cast<const Seis::RangeSelData*>(seldata_.ptr());
    if ( rsd )
    {
	if ( rsd->is2D() != lay.is2d_ )
	    { lidx1_ = -1; return true; }
	// A 2D line has a single row, so there only the trace numbers, held in crlRange, limit the
	// reading.
	if ( !lay.is2d_ )
	    idxRange( rsd->inlRange(), lay.hs_.start_.inl(),
		      lay.hs_.step_.inl(), nrl, lidx0_, lidx1_ );
	idxRange( rsd->crlRange(), lay.hs_.start_.crl(),
		  lay.hs_.step_.crl(), nrt, tidx0_, tidx1_ );
	// Without this get() would step through all rows to find no trace in any of them.
	if ( tidx0_ > tidx1_ ) lidx1_ = -1;
    }
    curlidx_ = lidx0_; curtidx_ = tidx0_;
    return true;
}

bool SeisTrcReader::prepareWork()
{
    if ( !isOK() ) return false;
    prepared_ = true;
    curfile_ = -1;
    int first = 0;
    if ( is2d_ && seldata_ && seldata_->geomID().isValid() )
    {
	first = geomids_.indexOf( seldata_->geomID() );
	// A selected line that is not stored is an empty selection and no error: with curfile_ past
	// the end, get() returns false and errMsg() stays empty.
	if ( first < 0 ) { curfile_ = files_.size(); return true; }
    }
    if ( files_.isEmpty() ) { curfile_ = 0; return true; }
    return startFile( first );
}

int SeisTrcReader::readTrace( StoredFile& f, od_int64 idx, const char* rec,
			      SeisTrc& trc )
{
    const Seis::StoredLayout& lay = f.lay_;
    od_uint32 flag, chk;
    std::memcpy( &flag, rec, 4 ); std::memcpy( &chk, rec+4, 4 );
    OrvBin::fromLE( &flag, 4, 1 ); OrvBin::fromLE( &chk, 4, 1 );
    // Both words must be zero for an absent trace. A zero flag with a non-zero check goes on to
    // the damage test.
    if ( flag == 0 && chk == 0 ) return 0;
    const TrcKey tk = lay.trcKeyOf( idx );
    // The check word is the low 32 bits of the record index, so a record that sits in the wrong
    // place is noticed.
    if ( flag != Seis::StoredLayout::cPresent || chk != od_uint32(idx) )
    {
	const BinID b = tk.position();
	setFailure( &f, BufferString("damaged trace record at ",
		    lay.is2d_ ? BufferString("trace ",b.trcNr())
			      : b.toString()).buf() );
	return -1;
    }
    int z0 = 0, z1 = lay.nrz_-1;
    // The result can be ignored, as startFile and getAt have already dealt with a selection
    // without samples.
    zIdxRange( f, z0, z1 );
    const int nrz = z1 - z0 + 1;
    const int nrc = lay.nrComps();
    if ( trc.size() != nrz || trc.nrComponents() != nrc )
	trc.reSize( nrz, nrc );
    double x, y;
    std::memcpy( &x, rec+8, 8 ); std::memcpy( &y, rec+16, 8 );
    OrvBin::fromLE( &x, 8, 1 ); OrvBin::fromLE( &y, 8, 1 );
    for ( int ic=0; ic<nrc; ic++ )
    {
	// Components follow one another, each nrz_ samples long. With 1001 samples and z0 = 3,
	// component 1 starts at byte 24 + (1001+3)*4 = 4040.
	const char* src = rec + Seis::StoredLayout::cRecHdrBytes
			+ (od_int64(ic)*lay.nrz_ + z0)*4;
	float* dest = trc.data( ic );
	std::memcpy( dest, src, size_t(nrz)*4 );
	OrvBin::fromLE( dest, 4, nrz );
    }
    SeisTrcInfo& inf = trc.info();
    inf.trckey = tk;
    inf.coord = Coord( x, y );
    // The trace starts at its first selected sample, not at the start of the stored range.
    inf.sampling.start = lay.zs_.atIndex( z0 );
    inf.sampling.step = lay.zs_.step;
    inf.pick = 0;
    return 1;
}

bool SeisTrcReader::get( SeisTrc& trc )
{
    if ( !prepared_ && !prepareWork() ) return false;
    if ( !isOK() ) return false;
    while ( files_.validIdx(curfile_) )
    {
	StoredFile* f = getFile( curfile_ );
	if ( !f ) return false;
	const Seis::StoredLayout& lay = f->lay_;
	const od_int64 nrt = lay.hs_.nrTrcs();
	const od_int64 recbytes = lay.recBytes();
	while ( curlidx_ <= lidx1_ )
	{
	    if ( curtidx_ > tidx1_ )
		{ curlidx_++; curtidx_ = tidx0_; continue; }
	    const od_int64 idx = od_int64(curlidx_)*nrt + curtidx_;
	    // Moves on before the record is handled, so that a rejected or absent trace is not visited
	    // again.
	    curtidx_++;
	    if ( idx < bufidx0_ || idx >= bufidx0_+bufnr_ )
	    {
		// Read ahead over the contiguous run of the selection.
		const bool fullrows = tidx0_ == 0 && tidx1_ == nrt-1;
		// With whole rows selected, records run on from row to row and one read may cover several.
		// Otherwise it stops at the end of the selected part of this row.
		const od_int64 lastidx = fullrows
			? od_int64(lidx1_)*nrt + tidx1_
			: od_int64(curlidx_)*nrt + tidx1_;
		// At least one record is read, even if it is larger than the read-ahead size. For one
		// component of 1001 samples a record is 4028 bytes, so up to 65 are read.
		od_int64 nr = std::min( lastidx - idx + 1,
			std::max( od_int64(1), cReadAheadBytes/recbytes ) );
		buf_.resize( size_t(nr*recbytes) );
		if ( !f->inf_.readAt(buf_.data(),nr*recbytes,
				     f->inf_.dataOffset()+idx*recbytes) )
		    { bufnr_ = 0; return setFailure( f, "read error" ); }
		bufidx0_ = idx; bufnr_ = nr;
	    }
	    // A range selection is already applied through the index ranges of startFile; other kinds
	    // are asked trace by trace, before decoding.
	    if ( seldata_ && !dynamic_cast<const Seis::RangeSelData*>(
					seldata_.ptr())
	      && !seldata_->isOK(lay.trcKeyOf(idx)) )
		continue;
	    const int res = readTrace( *f,idx,
			buf_.data() + (idx-bufidx0_)*recbytes, trc );
	    if ( res < 0 ) return false;
	    // A result of 0 is an absent trace, and the loop goes on to the next one.
	    if ( res > 0 ) return true;
	}
	// A selection of one line ends with its file.
	if ( is2d_ && seldata_ && seldata_->geomID().isValid() )
	    break;
	// startFile also fails when the index runs past the last file. That is the normal end, so only
	// a failure at a valid index is returned as an error.
	if ( !startFile(curfile_+1) && files_.validIdx(curfile_) )
	    return false;
    }
    return false;
}

bool SeisTrcReader::getAt( const TrcKey& tk, SeisTrc& trc )
{
    if ( !isOK() ) return false;
    const int fidx = is2d_ ? geomids_.indexOf( tk.geomID() ) : 0;
    if ( fidx < 0 ) return false;
    StoredFile* f = getFile( fidx );
    if ( !f ) return false;
    const od_int64 idx = f->lay_.traceIdx( tk );
    if ( idx < 0 ) return false;
    int z0, z1;
    // Only the Z range of the selection counts here; its trace ranges are not looked at.
    if ( !zIdxRange(*f,z0,z1) ) return false;
    const od_int64 recbytes = f->lay_.recBytes();
    // A buffer of its own leaves buf_ and the position of get() untouched, so both ways of reading
    // can be mixed.
    recbuf_.resize( size_t(recbytes) );
    if ( !f->inf_.readAt(recbuf_.data(),recbytes,
			 f->inf_.dataOffset()+idx*recbytes) )
	return setFailure( f, "read error" );
    // Absent and damaged records both give false; only the damaged one sets errMsg().
    return readTrace( *f, idx, recbuf_.data(), trc ) > 0;
}
