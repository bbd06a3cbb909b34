// od_main's screenshot run renders every window and dialog of the workbench
// on the survey it opens, with the survey's ties and corrections in them,
// and ends on a survey that lacks the 2D or the 3D part (no refusal left
// waiting for an answer). The PNGs of the full survey are kept below the
// build tree's screenshots/od_main for a look.
#include "linegaptesthelp.h"
#include "uishottesthelp.h"
#include <QImage>

namespace
{

const char* sWorkbenchShots[] = { "mistie_estimation_dialog",
    "mistie_analysis_window", "mistie_filter_dialog", "mistie_merge_dialog",
    "mistie_corrections_calculation", "mistie_correction_viewer",
    "mistie_correction_editor", "mistie_correction_merge",
    "mistie_horizon_correction_2d", "mistie_horizon_correction_3d" };

} // namespace


class LineGapScreenshots : public ::testing::TestWithParam<int> {};

// 0: 2D and 3D, 1: 2D only, 2: 3D only.
TEST_P( LineGapScreenshots, OdMainRendersEveryWorkbenchWindow )
{
    const int kind = GetParam();
    BufferString err, root;
    ASSERT_TRUE( LineGapTest::makeSurvey(kind!=2,kind!=1,err,"Demo",&root) )
	<< err.buf();
    const BufferString dir = File::makeTempDir( "linegapshots" );
    ASSERT_FALSE( dir.isEmpty() );
    int status = -1;
    const std::string out = LineGapTest::runCommand( std::string("timeout 120 '")
	+ ORV_BIN_DIR + "/od_main' --screenshot '" + dir.buf() + "' '"
	+ root.buf() + "' Demo", status );
    EXPECT_EQ( status, 0 ) << out;

    const BufferString keep = FilePath( ORV_BINARY_DIR, "screenshots",
					"od_main" ).fullPath();
    if ( kind == 0 )
	File::createDir( keep );
    for ( const char* nm : sWorkbenchShots )
    {
	SCOPED_TRACE( nm );
	const BufferString png( nm, ".png" );
	const BufferString fnm = FilePath( dir.buf(), png.buf() ).fullPath();
	EXPECT_NE( out.find(fnm.buf()), std::string::npos ) << out;
	QImage img;
	ASSERT_TRUE( img.load(QString::fromUtf8(fnm.buf())) ) << out;
	EXPECT_GT( img.width(), 250 );
	EXPECT_GT( img.height(), 80 );
	EXPECT_GT( uiShotTest::nrColours(img), 10 );
	if ( kind == 0 )
	{
	    const BufferString dest = FilePath( keep.buf(), png.buf() )
					.fullPath();
	    File::remove( dest );
	    EXPECT_TRUE( File::copy(fnm,dest) ) << dest.buf();
	}
    }
    File::removeDir( dir );
}

static std::string shotSurveyKind( const ::testing::TestParamInfo<int>& info )
{
    const char* nms[] = { "both", "only2D", "only3D" };
    return nms[info.param];
}
INSTANTIATE_TEST_SUITE_P( Surveys, LineGapScreenshots,
			  ::testing::Values(0,1,2), shotSurveyKind );
