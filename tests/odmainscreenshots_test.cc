// od_main --screenshot on a survey with 2D and 3D data renders every window
// of every plug-in (the list below: the editors of every attribute type,
// the test panels, every tab, the workbench and tool dialogs), and finds
// nothing amiss in any of them: no text wider than its widget, no widget
// over another or beyond its window, no tool button without an icon. The
// attribute set editor keeps one size whichever type it shows. The PNGs
// are kept below the build tree's screenshots/od_main_all for a look.

#include "uishottesthelp.h"
#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "runcommand.h"
#include <QImage>
#include <string>

namespace
{

const char* sShots[] = {
    "main_window", "menu_create_horizon_output", "menu_horizon_tree",
    "menu_polygon_tree",
    "attribute_set_editor", "attribute_set_editor_2d", "attribute_output",
    "attribute_output_2d",
    "attribute_editor_avo_attributes", "attribute_editor_mlv_filter",
    "attribute_editor_tiltcalc", "attribute_editor_external_attribute",
    "attribute_editor_gradient_attribute",
    "attribute_editor_recursive_spectral_decomposition",
    "attribute_editor_spectral_decomposition_by_local_attribute",
    "attribute_editor_efd_modes",
    "attribute_editor_efd_spectral_decomposition",
    "attribute_editor_mistie_application",
    "test_panel_position_dialog", "test_panel_modes", "test_panel_spectrum",
    "test_panel_spectrum_recursive", "test_panel_spectrum_local_attribute",
    "orvlib_3d_range_group", "orvlib_line_chooser", "orvlib_string_chooser",
    "orvlib_polygon_selector", "orvlib_horizon_input_group",
    "orvlib_2d3d_data_selection_group",
    "mistie_estimation_dialog", "mistie_estimation_dialog_horizon",
    "mistie_analysis_window", "mistie_filter_dialog", "mistie_merge_dialog",
    "mistie_corrections_calculation", "mistie_correction_viewer",
    "mistie_correction_editor", "mistie_correction_merge",
    "mistie_horizon_correction_2d", "mistie_horizon_correction_3d",
    "surfmesh_window", "surfmesh_window_gridding_parameters",
    "surfmesh_window_algorithm_local_thin_plate_spline",
    "surfmesh_window_algorithm_multilevel_b_splines",
    "surfmesh_window_algorithm_inverse_distance_weighted",
    "surfmesh_window_algorithm_nearest_neighbour",
    "surfmesh_window_extent_range", "surfmesh_window_extent_bounding_box",
    "surfmesh_window_extent_convex_hull", "surfmesh_window_extent_horizon",
    "gis_geopackage_export", "gis_geopackage_export_2d_lines",
    "gis_geopackage_export_random_lines", "gis_geopackage_export_wells",
    "gis_geopackage_export_polylines", "gis_geopackage_export_horizon",
    "gis_geotiff_export",
    "orvtools_data_extent_horizon", "orvtools_convex_hull",
    "orvtools_fault_polygons", "orvtools_constant_z_polyline" };

} // namespace


TEST( OdMainScreenshots, EveryWindowRendersWithNothingAmiss )
{
    const BufferString root = File::makeTempDir( "odmainshots" );
    ASSERT_FALSE( root.isEmpty() );
    Synth::DemoSurvey demo;
    ASSERT_TRUE( demo.build(root.buf(),"Demo") ) << demo.errMsg().buf();
    const BufferString dir = FilePath( root.buf(), "shots" ).fullPath();
    int status = -1;
    const std::string out = testutil::runCommand( std::string("timeout 300 '")
	+ ORV_BIN_DIR + "/od_main' --screenshot '" + dir.buf() + "' '"
	+ root.buf() + "' Demo", status );
    EXPECT_EQ( status, 0 ) << out;
    // Each problem is told on a line of its own.
    size_t at = 0;
    while ( (at = out.find("  layout: ",at)) != std::string::npos )
    {
	at += 10;
	ADD_FAILURE() << out.substr( at, out.find('\n',at)-at );
    }
    EXPECT_NE( out.find("od_main: 0 layout problem(s)"), std::string::npos )
	<< out;

    const BufferString keep = FilePath( ORV_BINARY_DIR, "screenshots",
					"od_main_all" ).fullPath();
    File::createDir( keep );
    int seteditorw = -1, seteditorh = -1;
    for ( const char* nm : sShots )
    {
	SCOPED_TRACE( nm );
	const BufferString png( nm, ".png" );
	const BufferString fnm = FilePath( dir.buf(), png.buf() ).fullPath();
	QImage img;
	ASSERT_TRUE( img.load(QString::fromUtf8(fnm.buf())) ) << out;
	EXPECT_GT( img.width(), 100 );
	EXPECT_GT( img.height(), 50 );
	EXPECT_GT( uiShotTest::nrColours(img), 10 );
	if ( BufferString(nm).startsWith("attribute_editor_")
	  || BufferString(nm) == "attribute_set_editor" )
	{
	    if ( seteditorw < 0 )
		{ seteditorw = img.width(); seteditorh = img.height(); }
	    EXPECT_EQ( img.width(), seteditorw );
	    EXPECT_EQ( img.height(), seteditorh );
	}
	const BufferString dest = FilePath( keep.buf(), png.buf() ).fullPath();
	File::remove( dest );
	EXPECT_TRUE( File::copy(fnm,dest) ) << dest.buf();
    }
    EXPECT_GE( sizeof(sShots)/sizeof(sShots[0]), 60u );
    File::removeDir( root );
}
