// PNGs of the four tool windows, rendered offscreen through the screenshot
// registry as od_main --screenshot does, on the demo survey (the test main
// makes the offscreen application).
#include "toolsuitesthelp.h"
#include "uishottesthelp.h"

namespace
{
const char* toolShots[] = { "orvtools_data_extent_horizon",
    "orvtools_convex_hull", "orvtools_fault_polygons",
    "orvtools_constant_z_polyline" };
}


TEST( ToolScreenshots, EveryWindowRendersWithDemoData )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( ToolsTest::makeDemoSurvey(true,true,err) ) << err.buf();
    ToolsTest::initPlugin();

    BufferStringSet shots;
    for ( const char* nm : toolShots ) shots.add( nm );
    uiShotTest::renderAndKeep( shots, 250, 100 );
}
