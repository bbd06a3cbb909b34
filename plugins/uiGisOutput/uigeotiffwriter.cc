/*
 * Turns one stored 3D horizon into a TIFF of float planes. The constructor settles the survey's
 * projected CRS; a failure there stays in status_ for writeHorizon() to return. writeHorizon()
 * checks the request against the stored horizon, has open() start a temporary file, loads Z and
 * attributes, sets tags and georeference, then writes the planes row by row through fillRow().
 * tif_, gtif_ and tmpfilename_ live from open() to closeFile(), which either renames the result
 * over the output or removes it; fail() takes the second way.
 */
#include "uigeotiffwriter.h"

#include "crs.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "emmanager.h"
#include "file.h"
#include "filepath.h"
#include "filetemp.h"
#include "ioman.h"
#include "ptrman.h"
#include "survinfo.h"
#include "task.h"

#include <xtiffio.h>
#include <geotiffio.h>
#include <geokeys.h>

#include <filesystem>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const char* sWH = "uiGeotiffWriter::writeHorizon - ";

// GDAL's private tags and those it knows from other writers
TIFFFieldInfo sGDALFieldInfo[] =
{
    { 42112, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
      const_cast<char*>("GDALMetadata") },
    { 42113, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
      const_cast<char*>("GDALNoDataValue") },
    { 50844, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
      const_cast<char*>("RPCCoefficient") },
    { 50908, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
      const_cast<char*>("TIFF_RSID") },
    { 50909, -3, -3, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
      const_cast<char*>("GEO_METADATA") },
};

const ttag_t sTagGDALMetadata = 42112;
const ttag_t sTagGDALNoData = 42113;


//! A new, empty file next to the output, not reachable through a link;
//! what killed writers left for the same output goes first
/* Row i of the output grid from a stored grid, times fac; nodes off the
   grid or undefined are undefined. When the output's crossline step is a
   whole number of the grid's, the row is read straight from its array;
   otherwise node by node. */
void fillRow( const Geometry::BinIDSurface& grid, const TrcKeySampling& tks,
	      int i, float fac, float* line )
{
    const int width = tks.nrTrcs();
    // Undefined is the starting value, so the early returns and skipped columns below leave
    // no-data behind.
    std::fill( line, line+width, mUdf(float) );
    const Array2D<float>* arr = grid.getArray();
    if ( !arr || grid.isEmpty() )
	return;

    const BinID first = tks.atIndex( i, 0 );
    const BinID gstart = grid.start(), gstep = grid.step();
    const float* data = arr->getData();
    const int n1 = arr->info().getSize( 0 ), n2 = arr->info().getSize( 1 );
    const int dinl = first.inl() - gstart.inl();
    const int dcrl = first.crl() - gstart.crl();
    // The zero tests protect the divisions and remainders below. An output step of 3 on a grid
    // step of 2 leaves a remainder of 1, so such a row goes through getZ() instead.
    const bool direct = data && gstep.inl() != 0 && gstep.crl() != 0
		     && tks.step_.crl() % gstep.crl() == 0;
    if ( !direct )
    {
	for ( int j=0; j<width; j++ )
	{
	    const float v = grid.getZ( tks.atIndex(i,j) );
	    line[j] = mIsUdf(v) ? mUdf(float) : v*fac;
	}
	return;
    }

    // Testing the first node is enough: the output step is a multiple of the grid's, so the rest
    // of the row is on the lattice whenever the first node is.
    if ( dinl % gstep.inl() != 0 || dcrl % gstep.crl() != 0 )
	return;		// the row or its first node is off the lattice
    const int r = dinl / gstep.inl();
    if ( r < 0 || r >= n1 )
	return;
    // The 64-bit product keeps the offset from overflowing an int on a very large grid.
    const float* row = data + od_int64(r)*n2;
    // With a grid from crossline 300 step 2 and an output row from 304 step 4, c0 and dc are both
    // 2, so output columns 0, 1 and 2 read array columns 2, 4 and 6.
    const int c0 = dcrl / gstep.crl(), dc = tks.step_.crl() / gstep.crl();
    for ( int j=0, c=c0; j<width; j++, c+=dc )
    {
	// A row may begin before the grid and enter it later, so a column outside is skipped rather
	// than ending the loop.
	if ( c < 0 || c >= n2 )
	    continue;
	// Undefined is tested before scaling: 1e30 times 1000 would be 1e33, which no longer equals
	// the no-data value.
	const float v = row[c];
	line[j] = mIsUdf(v) ? mUdf(float) : v*fac;
    }
}


// Returns the name of a file it has just created beside target, or an empty string on failure. It
// has to be the same directory because closeFile() renames the file onto the target, and a rename
// cannot cross file systems.
BufferString makeTempFile( const BufferString& target )
{
    std::error_code ec;
    const fs::path abs = fs::absolute( fs::path(target.buf()), ec );
    if ( ec || !abs.has_filename() )
	return BufferString();
    File::removeStaleTemps( abs.parent_path().string().c_str(),
			    abs.filename().string().c_str() );
    for ( int attempt=0; attempt<100; attempt++ )
    {
	const BufferString tmp = File::tempNameBeside( abs.string().c_str() );
	// O_EXCL makes the call fail when the name is taken, even by a symbolic link, so nothing
	// existing is truncated. Only that error is worth another name; a missing directory or denied
	// access ends the loop.
	const int fd = ::open( tmp.buf(), O_WRONLY|O_CREAT|O_EXCL|O_CLOEXEC,
			       0644 );
	if ( fd >= 0 )
	    { ::close( fd ); return tmp; }
	if ( errno != EEXIST )
	    break;
    }
    return BufferString();
}

} // namespace


uiGeotiffWriter::uiGeotiffWriter( const MultiID& horid, const char* fnm,
				  bool overwrite )
    : horid_(horid)
    , filename_(fnm)
    , overwrite_(overwrite)
{
    const Coords::CoordSystem* crs = SI().getCoordSystem();
    if ( !crs || !crs->isProjection() )
    {
	const BufferString desc = SI().crsDescription();
	status_.set( tr("uiGeotiffWriter - not a projected CRS: %1.")
		     .arg(desc.isEmpty() ? "none" : desc.buf()) );
	return;
    }
    const auto* pbs = dynamic_cast<const Coords::ProjectionBasedSystem*>( crs );
    if ( !pbs )
    {
	status_.set( tr("uiGeotiffWriter - getting survey CRS failed.") );
	return;
    }
    const Coords::Projection* proj = pbs->getProjection();
    if ( !proj )
    {
	status_.set( tr("uiGeotiffWriter - getting survey projection failed.") );
	return;
    }
    // Owned by this object. It stays null after each early return above, where status_ holds the
    // reason.
    authcode_ = new Coords::AuthorityCode( proj->authCode() );
}


uiGeotiffWriter::~uiGeotiffWriter()
{
    // Drops a file that is still being written. After a finished export tif_ is null and this does
    // nothing.
    closeFile( false );
    delete authcode_;
}


BufferString uiGeotiffWriter::metadataItem( int sample, const char* desc )
{
    // GDAL decodes the item text twice; one level of escaping would be
    // read back cut short at the first entity
    BufferString txt( desc );
    // The ampersand must go first, or it would escape the ones that the next two replacements
    // bring in. "R&D" becomes "R&amp;amp;D", which decodes to "R&amp;D" and then to "R&D".
    txt.replace( "&", "&amp;amp;" );
    txt.replace( "<", "&amp;lt;" );
    txt.replace( ">", "&amp;gt;" );
    return BufferString( "<Item name=\"DESCRIPTION\" sample=\"", sample,
			 "\" role=\"description\">", txt, "</Item>" );
}


int uiGeotiffWriter::epsgCode() const
{
    // The key holds an EPSG projected system code in a SHORT
    if ( !authcode_ || !authcode_->authority().isEqual("EPSG",true)
      || !authcode_->code().isNumber(true) )
	return -1;
    const int code = authcode_->code().toInt();
    // Code 23031 is returned as it is; 102100 is above the range and gives -1, which
    // writeHorizon() reports as an unrecognised CRS.
    return code >= 1024 && code <= 32766 ? code : -1;
}


// Succeeds at once when a file is already open, so writeHorizon() works with or without an earlier
// call. After a failure tif_ is null and openmsg_ tells why.
bool uiGeotiffWriter::open()
{
    if ( tif_ )
	return true;

    openmsg_.setEmpty();
    if ( filename_.isEmpty() )
    {
	openmsg_ = tr("uiGeotiffWriter::open - cannot open output file.");
	return false;
    }
    if ( File::exists(filename_) )
    {
	if ( !overwrite_ )
	{
	    openmsg_ = tr("uiGeotiffWriter::open - output file exists.");
	    return false;
	}
	if ( !File::isFile(filename_) )
	{
	    openmsg_ = tr("uiGeotiffWriter::open - cannot open output file.");
	    return false;
	}
    }

    tmpfilename_ = makeTempFile( filename_ );
    // XTIFFOpen() rather than TIFFOpen() makes the GeoTIFF tags known, which the transformation
    // matrix and the keys need.
    if ( !tmpfilename_.isEmpty() )
	tif_ = XTIFFOpen( tmpfilename_.buf(), "w" );
    if ( !tif_ )
    {
	if ( !tmpfilename_.isEmpty() )
	    File::remove( tmpfilename_ );
	tmpfilename_.setEmpty();
	openmsg_ = tr("uiGeotiffWriter::open - cannot open output file.");
	return false;
    }

    gtif_ = GTIFNew( tif_ );
    if ( !gtif_ )
    {
	closeFile( false );
	openmsg_ = tr("uiGeotiffWriter::open - cannot create Geotiff directory.");
	return false;
    }

    // libtiff refuses to set tags it does not know, so these are merged before writeHorizon() sets
    // the no-data value and the metadata.
    TIFFMergeFieldInfo( tif_, sGDALFieldInfo,
			sizeof(sGDALFieldInfo)/sizeof(sGDALFieldInfo[0]) );
    return true;
}


// ok carries the outcome from step to step: one failure skips what follows and ends in removal of
// the temporary file. Nothing is returned; a failed keep shows in openmsg_.
void uiGeotiffWriter::closeFile( bool keep )
{
    if ( !tif_ )
	return;

    bool ok = keep;
    if ( gtif_ )
    {
	// The keys are stored as tags of the TIFF, so they are written before the flush puts the
	// directory in the file. gtif_ refers to tif_ and is therefore freed before that is closed.
	if ( keep )
	    ok = GTIFWriteKeys( gtif_ ) != 0;
	GTIFFree( gtif_ );
	gtif_ = nullptr;
    }
    // XTIFFClose() returns nothing, so the explicit flush is where a write error such as a full
    // disk can be noticed.
    if ( ok )
	ok = TIFFFlush( tif_ ) == 1;
    XTIFFClose( tif_ );
    tif_ = nullptr;

    if ( ok )
    {
	// On disk before the name points at it: a crash keeps the old file
	const int fd = ::open( tmpfilename_.buf(), O_RDONLY|O_CLOEXEC );
	ok = fd >= 0 && ::fsync( fd ) == 0;
	if ( fd >= 0 )
	    ::close( fd );
    }
    if ( ok )
    {
	std::error_code ec;
	// The rename replaces an existing output in one step: its name leads either to the old image
	// or to the complete new one.
	fs::rename( fs::path(tmpfilename_.buf()), fs::path(filename_.buf()),
		    ec );
	ok = !ec;
	if ( ok )
	    File::syncDir( FilePath(filename_.buf()).pathOnly().buf() );
    }
    if ( !ok )
	File::remove( tmpfilename_ );
    // With keep false openmsg_ is left alone, so an abandoned file does not replace the caller's
    // own message.
    if ( keep && !ok )
	openmsg_ = tr("uiGeotiffWriter - writing the output file failed.");
    tmpfilename_.setEmpty();
}


uiRetVal uiGeotiffWriter::fail( const uiString& msg )
{
    closeFile( false );
    return uiRetVal( msg );
}


uiRetVal uiGeotiffWriter::writeHorizon( TaskRunner* taskr, bool exportz,
					const BufferStringSet& attribnms )
{
    if ( !status_.isOK() )
	return status_;
    if ( !authcode_ )
	return uiRetVal( uiString(sWH).append("srs is undefined.") );
    if ( horid_.isUdf() )
	return uiRetVal( uiString(sWH).append("undefined horizon id.") );
    if ( !exportz && attribnms.isEmpty() )
	return uiRetVal( uiString(sWH).append("nothing to export.") );

    const int epsg = epsgCode();
    if ( epsg < 0 )
	return uiRetVal( tr("uiGeotiffWriter::writeHorizon - "
			    "unrecognised CRS: %1.").arg(authcode_->code()) );

    // Everything that can be checked is checked before any file is made
    const EM::IOObjInfo info( horid_ );
    if ( !info.isOK() )
    {
	const BufferString nm = info.ioObj() ? info.name()
					     : horid_.toString();
	return uiRetVal( tr("uiGeotiffWriter::writeHorizon - cannot read %1.")
			 .arg(nm) );
    }
    TrcKeySampling tks;
    tks.setLineRange( info.getInlRange() );
    tks.setTrcRange( info.getCrlRange() );
    tks.step_ = BinID( info.getInlRange().step, info.getCrlRange().step );
    tks.normalise();
    // Raster size and georeference both come from tks, so an empty range or a step below 1 cannot
    // go further.
    if ( tks.isEmpty() || tks.step_.inl() < 1 || tks.step_.crl() < 1 )
	return uiRetVal( tr("uiGeotiffWriter::writeHorizon - cannot read %1.")
			 .arg(info.name()) );

    PtrMan<IOObj> ioobj = IOM().get( horid_ );
    if ( !ioobj )
	return uiRetVal( uiString(sWH).append("undefined horizon ioobj.") );
    EM::SurfaceIOData sd;
    uiString sderr;
    if ( !EM::EMM().getSurfaceData(horid_,sd,sderr) )
    {
	uiRetVal ret( uiString("uiGeoTiffWriter::writeHorizon - ") );
	return ret.add( sderr );
    }
    // Once each name is known to be present, indexOf() below gives a valid index for it.
    for ( const auto& nm : attribnms )
	if ( !sd.valnames.isPresent(nm.buf()) )
	    return uiRetVal( tr("uiGeotiffWriter::writeHorizon - "
				"no data for attribute: %1").arg(nm) );

    if ( !open() )
	return uiRetVal( openmsg_ );

    // Z and every chosen attribute in one read of the stored horizon
    EM::SurfaceIODataSelection sel( sd );
    // Emptied first, so the list holds the requested attributes and nothing else.
    sel.selvalues.erase();
    for ( const auto& nm : attribnms )
	sel.selvalues.add( sd.valnames.indexOf(nm.buf()) );
    EM::EMObject* obj = EM::EMM().createTempObject( ioobj->group() );
    if ( !obj )
	obj = EM::EMM().createTempObject( EM::Horizon3D::typeStr() );
    RefMan<EM::Horizon3D> hor = dynamic_cast<EM::Horizon3D*>( obj );
    if ( !hor )
    {
	// Taking and dropping a reference frees an object that turned out not to be a 3D horizon.
	RefMan<EM::EMObject> release( obj );
	return fail( uiString(sWH).append("cannot create temporary horizon.") );
    }
    hor->setMultiID( horid_ );
    PtrMan<Executor> loader = hor->geometry().loader( &sel );
    if ( !loader )
	return fail( uiString(sWH).append(
				"getting 3D horizon loader failed") );
    if ( !TaskRunner::execute(taskr,*loader) )
	return fail( uiString(sWH).append("loading 3D horizon failed") );

    const int nrplanes = (exportz ? 1 : 0) + attribnms.size();
    const int width = tks.nrTrcs(), height = tks.nrLines();
    TIFFSetField( tif_, TIFFTAG_IMAGEWIDTH, uint32_t(width) );
    TIFFSetField( tif_, TIFFTAG_IMAGELENGTH, uint32_t(height) );
    TIFFSetField( tif_, TIFFTAG_COMPRESSION, COMPRESSION_NONE );
    // With separate planes a scanline holds one plane's row, which is why the write loop runs over
    // planes first and rows second.
    TIFFSetField( tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE );
    TIFFSetField( tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK );
    TIFFSetField( tif_, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP );
    TIFFSetField( tif_, TIFFTAG_SAMPLESPERPIXEL, uint16_t(nrplanes) );
    TIFFSetField( tif_, TIFFTAG_BITSPERSAMPLE, uint16_t(32) );
    const std::string nodata = toString( mUdf(float) );
    TIFFSetField( tif_, sTagGDALNoData, nodata.c_str() );
    TIFFSetField( tif_, TIFFTAG_ROWSPERSTRIP, uint32_t(1) );
    if ( nrplanes > 1 )
    {
	// MINISBLACK accounts for one sample per pixel and the rest must be declared as extra: Z with
	// two attributes gives 3 planes and 2 entries here.
	std::vector<uint16_t> extra( nrplanes-1, EXTRASAMPLE_UNSPECIFIED );
	TIFFSetField( tif_, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()),
		      extra.data() );
    }

    // Pixel centres on the nodes: the cell corner is half a step back
    GTIFKeySet( gtif_, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelProjected );
    GTIFKeySet( gtif_, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea );
    GTIFKeySet( gtif_, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, epsg );

    // Three nodes fix the whole grid: L is the step from one row to the next and T from one column
    // to the next, so a rotated survey needs no special case.
    const Coord o = SI().transform( tks.atIndex(0,0) );
    const Coord l1 = SI().transform( tks.atIndex(1,0) );
    const Coord t1 = SI().transform( tks.atIndex(0,1) );
    const Coord L( l1.x-o.x, l1.y-o.y ), T( t1.x-o.x, t1.y-o.y );
    // Maps raster column and row to map x and y. With o (1000,2000), T (25,0) and L (0,50) the
    // corner is (987.5,1975), and the centre of the first pixel, at (0.5,0.5), falls on
    // (1000,2000) again.
    double matrix[16] = {
	T.x, L.x, 0, o.x - (L.x+T.x)/2,
	T.y, L.y, 0, o.y - (L.y+T.y)/2,
	0, 0, 0, 0,
	0, 0, 0, 1 };
    TIFFSetField( tif_, TIFFTAG_GEOTRANSMATRIX, 16, matrix );

    metadata_.setEmpty();
    // Sample numbers must follow the order in which grids is filled below, or the names would end
    // up on the wrong planes.
    int plane = 0;
    if ( exportz )
	metadata_.add( metadataItem(plane++,BufferString("Z value ",
				    SI().zDomain().unitStr(true))) );
    for ( const auto& nm : attribnms )
	metadata_.add( metadataItem(plane++,nm) );
    BufferString gdalmd( "<GDALMetadata>" );
    for ( const auto& item : metadata_ )
	gdalmd.add( "\n" ).add( item );
    gdalmd.add( "\n</GDALMetadata>" );
    TIFFSetField( tif_, sTagGDALMetadata, gdalmd.buf() );

    const tmsize_t linesz = TIFFScanlineSize( tif_ );
    if ( linesz < tmsize_t(width*sizeof(float)) )
	return fail( uiString(sWH).append("writing horizon z data failed") );
    // The extra element rounds the division up, so the buffer is never smaller than linesz bytes.
    std::vector<float> line( linesz/sizeof(float) + 1 );

    // The pointers are borrowed from hor, which has to keep its surface and attribute grids until
    // the last row is written.
    std::vector<const Geometry::BinIDSurface*> grids;
    std::vector<float> factors;
    if ( exportz )
    {
	grids.push_back( &hor->geometry().surface() );
	// Times are scaled from seconds to milliseconds, so 1.25 is written as 1250; depths and
	// attributes keep their values.
	factors.push_back( SI().zIsTime() ? 1000.f : 1.f );
    }
    for ( const auto& nm : attribnms )
    {
	const Geometry::BinIDSurface* grid =
		hor->auxdata.auxGrid( hor->auxdata.auxDataIndex(nm.buf()) );
	if ( !grid )
	    return fail( tr("uiGeotiffWriter::writeHorizon - "
			    "no data for attribute: %1").arg(nm) );
	grids.push_back( grid );
	factors.push_back( 1.f );
    }

    for ( plane=0; plane<nrplanes; plane++ )
    {
	for ( int i=0; i<height; i++ )
	{
	    fillRow( *grids[plane], tks, i, factors[plane], line.data() );
	    if ( TIFFWriteScanline(tif_,line.data(),uint32_t(i),
				   uint16_t(plane)) != 1 )
		return fail( uiString(sWH).append( exportz && plane == 0
					? "writing horizon z data failed"
					: "writing attribute data failed") );
	}
	// The disk starts on each written plane while the next is made, so
	// the sync before the rename has little left to wait for.
	::sync_file_range( TIFFFileno(tif_), 0, 0, SYNC_FILE_RANGE_WRITE );
    }
    // Must stay after the loop, as grids points into auxdata.
    hor->auxdata.removeAll();

    closeFile( true );
    // open() emptied openmsg_, so any text here comes from closeFile() failing to put the file in
    // place.
    if ( !openmsg_.isEmpty() )
	return uiRetVal( openmsg_ );
    return uiRetVal::OK();
}
