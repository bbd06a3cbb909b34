// Demo step: the demo survey's objects to a GeoPackage and its first 3D
// horizon with all attributes to a GeoTIFF, in the export folder.

#include "batchcommand.h"
#include "demosurvey.h"
#include "filepath.h"
#include "ioman.h"
#include <cstdio>

int runGisExportDemo(const char* gpkg,const char* tif,const char* hor3d,
		     const char* hor2d);

static bool exportDemo( Batch::DemoContext& ctxt )
{
    if ( IOM().isBad() )
    {
	std::printf( "   no current survey: the demo survey was not built\n" );
	ctxt.results_.set( "Export", "no survey" );
	return false;
    }
    const BufferString gpkg = FilePath( ctxt.outdir_.buf(),
					"demo_survey.gpkg" ).fullPath();
    const BufferString tif = FilePath( ctxt.outdir_.buf(),
					"demo_horizon_1.tif" ).fullPath();
    const int res = runGisExportDemo( gpkg, tif,
			Synth::DemoSurvey::horizonName(0),
			Synth::DemoSurvey::horizon2DName(0) );
    ctxt.results_.set( "Export.GeoPackage", gpkg );
    ctxt.results_.set( "Export.GeoTIFF", tif );
    return res == 0;
}

static Batch::DemoStepAdder exportdemoadder( "GIS export: GeoPackage and GeoTIFF",
					     800, exportDemo );
