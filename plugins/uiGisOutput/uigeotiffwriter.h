#pragma once
// Writes a 3D horizon's Z values and attributes as a georeferenced TIFF:
// one 32-bit float plane each on the horizon's inline/crossline grid, the
// survey's projected CRS as GeoTIFF keys, the plane names as GDAL metadata.

#include "gisoutputmod.h"

#include "bufstringset.h"
#include "multiid.h"
#include "uistring.h"

class TaskRunner;
namespace Coords { class AuthorityCode; }
struct tiff;
struct gtiff;


/*!\brief One GeoTIFF export of one 3D horizon.

  Raster column j is the j-th crossline, row i the i-th inline; the planes
  are Z (when asked for) and then the attributes in the order given.
  Undefined values are written as 1e30, which is also the no-data value.

  The image is written to a temporary file next to the output and renamed
  onto it only when everything was written: a failed export leaves no file
  behind, and an existing file stays as it was.
*/

mClass(GisOutput) uiGeotiffWriter
{ mODTextTranslationClass(uiGeotiffWriter)
public:
			uiGeotiffWriter(const MultiID& horid,const char* fnm,
					bool overwrite);
			~uiGeotiffWriter();
			uiGeotiffWriter(const uiGeotiffWriter&) = delete;
    uiGeotiffWriter&	operator=(const uiGeotiffWriter&) = delete;

			//! Starts the (temporary) output file
    bool		open();
    uiRetVal		writeHorizon(TaskRunner*,bool exportz,
				     const BufferStringSet& attribnms);

			//! The construction's failure, if any
    const uiRetVal&	status() const		{ return status_; }

			//! An item of GDAL's band metadata, escaped as GDAL
			//! reads descriptions back
    static BufferString	metadataItem(int sample,const char* description);

protected:

    tiff*		tif_		= nullptr;
    gtiff*		gtif_		= nullptr;
    Coords::AuthorityCode* authcode_	= nullptr;
    MultiID		horid_;
    BufferString	filename_;
    bool		overwrite_;
    BufferStringSet	metadata_;
    uiRetVal		status_;
    BufferString	tmpfilename_;
    uiString		openmsg_;

    uiRetVal		fail(const uiString&);
    void		closeFile(bool keep);
    int			epsgCode() const;
};
