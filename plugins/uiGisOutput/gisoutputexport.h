#pragma once
// A whole GeoPackage export run without a user interface: what to write,
// and the writer's steps in the export dialog's order.

#include "gisoutputmod.h"

#include "bufstring.h"
#include "multiid.h"
#include "posinfo.h"
#include "trckeysampling.h"
#include "typeset.h"

#include <functional>

namespace GisOutput
{

struct mExpGisOutput ExportSelection
{
    bool		survey_		= false;
    TypeSet<Pos::GeomID> lines_;
    bool		stations_	= false;
    TypeSet<MultiID>	randomlines_;
    TypeSet<MultiID>	wells_;
    bool		tracks_		= false;
    bool		markers_	= false;
    bool		feet_		= false;
    TypeSet<MultiID>	polylines_;	// pick sets of "Type" "Polygon"
    BufferString	layer_;		// horizon layer; empty: none
    MultiID		hor2d_		= MultiID::udf();
    TypeSet<Pos::GeomID> horlines_;
    MultiID		hor3d_		= MultiID::udf();
    TrcKeySampling	area_;

    bool		hasHorizon() const
			{ return !layer_.isEmpty()
			      && (!hor2d_.isUdf() || !hor3d_.isUdf()); }
};

/*!Everything the current survey holds: its outline (3D surveys), all 2D
   lines with their stations, random lines, wells with tracks and markers,
   polygons and polylines; and, when a name is given, the horizon of that
   name (2D on all its lines, 3D over its whole grid) into the layer.
   False when a named horizon does not exist. */
mGlobal(GisOutput) bool selectAll(ExportSelection&,const char* layernm,
				  const char* hor3dnm,const char* hor2dnm,
				  BufferString& errmsg);

//! Told the caption of each step before it runs ("Exporting 2D Lines", ...)
typedef std::function<void(const char* caption)> StepNotify;

/*!Runs the writer's steps for the selection. False when the file could
   not be prepared or the result not be stored (errmsg says why; an old
   file is left as it was); otherwise true with the number of failed steps
   and features (each in the error log). */
mGlobal(GisOutput) bool writeGeopackage(const char* fnm,bool append,
				const ExportSelection&,int& nrfailures,
				BufferString& errmsg,
				const StepNotify& =StepNotify());

}
