#pragma once
// Writes the project's data as feature tables of one GeoPackage file, in the
// survey's projected coordinate system.

#include "gisoutputmod.h"

#include "bufstring.h"
#include "multiid.h"
#include "posinfo.h"
#include "trckeysampling.h"
#include "typeset.h"
#include "uistring.h"

#include <sqlite3.h>
#include <string>
#include <vector>

class GeopackageIO;
class IOObj;
namespace Coords { class AuthorityCode; }
namespace Well { class Data; }


/*!\brief One GeoPackage export run: opens (or creates) the file, registers
  the survey's CRS and writes one table per kind of data.

  Every failure goes to the error log; a step that fails does not stop the
  later ones. A feature that cannot be written leaves no row behind. All
  features of one step share one transaction, each inside its own savepoint.

  Nothing is lost when the run breaks off: a new file is written under a
  temporary name beside the output and renamed over it by finish(); an
  appended file gets all of a run's changes in one transaction that
  finish() commits. A full disk or another failure to store leaves the old
  file as it was. The destructor finishes a run that was not finished.
*/

mClass(GisOutput) uiGeopackageWriter
{ mODTextTranslationClass(uiGeopackageWriter)
public:
			uiGeopackageWriter(const char* filename,bool append);
			~uiGeopackageWriter();
			uiGeopackageWriter(const uiGeopackageWriter&) = delete;
    uiGeopackageWriter&	operator=(const uiGeopackageWriter&) = delete;

			//! The file is open and the CRS registered
    bool		isOK() const	{ return gpkg_ && crs_; }
			//! Why the writer is not usable
    const BufferString&	errMsg() const	{ return errmsg_; }
			//! Number of failures logged so far
    int			nrFailures() const	{ return nrfailures_; }
			//! Puts the run's result in place; false (errMsg())
			//! when the old file had to be kept
    bool		finish();

    void		writeSurvey();
    void		write2DLines(const TypeSet<Pos::GeomID>&);
    void		write2DStations(const TypeSet<Pos::GeomID>&);
    void		writeRandomLines(const TypeSet<MultiID>&);
    void		writeWells(const TypeSet<MultiID>&);
    void		writeWellTracks(const TypeSet<MultiID>&);
    void		writeWellMarkers(const TypeSet<MultiID>&,bool infeet);
    void		writePolyLines(const TypeSet<MultiID>&);
    void		writeHorizon(const char* layernm,
				     const MultiID& hor2d,const char* colnm2d,
				     const TypeSet<Pos::GeomID>& lines,
				     const MultiID& hor3d,const char* colnm3d,
				     const TrcKeySampling& area);

    static const char*	sKeyZVals()	{ return "zvals"; }

protected:

    GeopackageIO*	gpkg_		= nullptr;
    Coords::AuthorityCode* crs_		= nullptr;
    bool		append_;
    BufferString	errmsg_;
    int			nrfailures_	= 0;
    BufferString	filename_;	//!< the output
    BufferString	tmpfilename_;	//!< a new file until finish()
    bool		inrun_		= false; //!< appending: outer transaction
    bool		storefailed_	= false; //!< disk full and the like
    bool		finished_	= false;
    bool		finishedok_	= false;

    void		discardTemp();
    void		noteStoreFailure();
    bool		canStore(const char* fn);

    void		fail(const char* fn,const char* what,
			     bool withdberr=true);
    bool		layerMatches(const char* table,const char* geomtype);
    bool		prepareTable(const char* fn,const char* geomtype,
				     const char* table,
				     const std::vector<std::string>& names,
				     const std::vector<std::string>& defs,
				     sqlite3_stmt*&);
			//! prepareTable, then beginStep
    bool		startTable(const char* fn,const char* geomtype,
				   const char* table,
				   const std::vector<std::string>& names,
				   const std::vector<std::string>& defs,
				   sqlite3_stmt*&);
			//! The object, or null with the failure logged
    IOObj*		getIOObj(const char* fn,const MultiID&);
    Well::Data*		getWell(const char* fn,const MultiID&,
				const char* failtxt);
    bool		beginStep(const char* fn);
    void		endStep(const char* fn);
    bool		beginFeature(const char* fn);
    bool		endFeature(const char* fn,bool ok,const char* failtxt);
    const char*		srsID() const;
};
