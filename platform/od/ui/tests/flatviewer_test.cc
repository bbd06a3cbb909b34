// The flat viewer's drawing as a reader sees it: annotation on round values
// (1, 2 or 5 times a power of ten), the Z axis titled with the survey's
// unit, a colour bar with the data's range beside variable density, and
// wiggles that stay between their neighbours; read from the layout the view
// paints and from its PNG. Tables: numbers right-aligned, no empty strip.
#include "flatviewtesthelp.h"
#include "uishottesthelp.h"
#include "uiflatviewer.h"
#include "uimainwin.h"
#include "uitable.h"
#include "filepath.h"
#include "survinfo.h"
#include <QImage>
#include <cmath>
#include <string>
#include <vector>

namespace
{

BufferString shotFile( const char* nm )
{
    const BufferString dir( ORV_SCREENSHOT_DIR );
    File::createDir( dir );
    return FilePath( dir.buf(), BufferString(nm,".png").buf() ).fullPath();
}

// n1 traces of n2 samples: trace i a sine of amplitude amps[i].
FlatDataPack* sinePack( const std::vector<float>& amps, int n2,
			const StepInterval<double>& x1,
			const StepInterval<double>& x2 )
{
    const int n1 = int( amps.size() );
    auto* arr = new Array2DImpl<float>( n1, n2 );
    for ( int i=0; i<n1; i++ )
	for ( int j=0; j<n2; j++ )
	    arr->set( i, j, amps[i] * float(std::sin(0.11*(i+1)*j)) );
    auto* dp = new FlatDataPack( "Attribute", arr );
    dp->posData().setRange( true, x1 );
    dp->posData().setRange( false, x2 );
    return dp;
}

void setZSurvey( ZDomain::Def::Kind kind, float zstep, int nrz )
{
    SurveyInfo si;
    const StepInterval<float> z( 0.f, zstep*(nrz-1), zstep );
    const StepInterval<int> inl( 1, 10, 1 ), crl( 1, 10, 1 );
    si.setRanges( inl, crl, z );
    si.setWorkRanges( inl, crl, z );
    si.setZDomain( kind );
    Survey::setCurrentInfo( si );
}

struct TickCase
{
    double	start_, stop_;
    int		maxnr_;
    bool	intonly_;
    std::vector<double> expected_;
};

} // namespace


TEST( FlatViewerAnnot, RoundValuesOnOneTwoFiveSteps )
{
    const TickCase cases[] =
    {
	{ 1, 124, 6, false, { 20, 40, 60, 80, 100, 120 } },
	{ 0, 1000, 13, false, { 0, 100, 200, 300, 400, 500, 600, 700, 800,
				900, 1000 } },
	{ 1000, 0, 13, false, { 0, 100, 200, 300, 400, 500, 600, 700, 800,
				900, 1000 } },
	{ 0, 3, 8, true, { 0, 1, 2, 3 } },
	{ 0, 3, 8, false, { 0, 0.5, 1, 1.5, 2, 2.5, 3 } },
	{ 5, 40, 8, false, { 5, 10, 15, 20, 25, 30, 35, 40 } },
	{ 400, 796, 10, false, { 400, 450, 500, 550, 600, 650, 700, 750 } },
	{ -0.73, 0.41, 6, false, { -0.6, -0.4, -0.2, 0, 0.2, 0.4 } },
	{ 0, 2500, 10, false, { 0, 500, 1000, 1500, 2000, 2500 } },
	{ 0.004, 0.011, 4, false, { 0.004, 0.006, 0.008, 0.01 } },
	{ 0, 7, 20, true, { 0, 1, 2, 3, 4, 5, 6, 7 } },
    };
    for ( const TickCase& tc : cases )
    {
	const std::string what = std::to_string(tc.start_) + ".."
		+ std::to_string(tc.stop_) + " max " + std::to_string(tc.maxnr_);
	const std::vector<double> ticks = FlatViewTest::toStd( FlatView::roundAnnotValues(
			tc.start_, tc.stop_, tc.maxnr_, tc.intonly_) );
	ASSERT_EQ( ticks.size(), tc.expected_.size() ) << what;
	for ( size_t idx=0; idx<ticks.size(); idx++ )
	    EXPECT_NEAR( ticks[idx], tc.expected_[idx], 1e-12 ) << what;
	FlatViewTest::expectRoundTicks( ticks, tc.start_, tc.stop_, tc.maxnr_, tc.intonly_,
			  what.c_str() );
    }
}


// As the viewer places them: frequency and mode axes, the Z axis in the
// survey's display unit, each tick where its value lies.
TEST( FlatViewerAnnot, ZAxisHasTheSurveysUnitAndRoundTicks )
{
    struct ZCase { ZDomain::Def::Kind kind_; float step_; const char* title_;
		   double lastz_; };
    const ZCase zcases[] =
    {
	{ ZDomain::Def::Time, 0.004f, "Time (ms)", 1000 },
	{ ZDomain::Def::DepthMeter, 4.f, "Depth (m)", 1000 },
	{ ZDomain::Def::DepthFeet, 10.f, "Depth (ft)", 2500 },
    };
    for ( const ZCase& zc : zcases )
    {
	SCOPED_TRACE( zc.title_ );
	setZSurvey( zc.kind_, zc.step_, 251 );
	for ( bool modes : { false, true } )
	{
	    uiFlatViewMainWin win( nullptr, uiFlatViewMainWin::Setup(
					uiString("Viewer")) );
	    uiFlatViewer& vwr = FlatViewTest::setupViewer( win,
				modes ? "Mode" : "Frequency", modes );
	    const FlatView::Appearance& app = vwr.appearance();
	    EXPECT_EQ( app.annot_.x2_.name_, zc.title_ );
	    const int n1 = modes ? 5 : 124;
	    RefMan<FlatDataPack> dp = sinePack( std::vector<float>(n1,1.f),
		251, StepInterval<double>(modes?0:1,modes?4:124,1),
		StepInterval<double>(0,zc.step_*250.,zc.step_) );
	    vwr.setPack( modes ? 0 : 1, dp.ptr() );
	    const FlatView::Layout lo = vwr.layout( uiSize(400,600) );
	    ASSERT_FALSE( lo.data_.isEmpty() );

	    const std::vector<double> x1 = FlatViewTest::tickValues( lo.x1ticks_ );
	    const std::vector<double> x2 = FlatViewTest::tickValues( lo.x2ticks_ );
	    FlatViewTest::expectRoundTicks( x1, modes?0:1, modes?4:124, 1000, modes, "x1",
			      false );
	    FlatViewTest::expectRoundTicks( x2, 0, zc.lastz_, 1000, false, "x2", false );
	    ASSERT_GE( x1.size(), 4u );
	    ASSERT_GE( x2.size(), 5u );
	    if ( modes )
		EXPECT_EQ( x1, std::vector<double>({0,1,2,3,4}) );
	    // In display units: the ticks reach the last Z within a step.
	    EXPECT_EQ( x2.front(), 0 );
	    EXPECT_LE( x2.back(), zc.lastz_ + 1e-6 );
	    EXPECT_GT( x2.back() + (x2[1]-x2[0]), zc.lastz_ + 1e-6 );
	    // Labels apart enough to read: at least 30 px.
	    for ( size_t idx=1; idx<x1.size(); idx++ )
		EXPECT_GE( lo.x1ticks_[idx].pos_-lo.x1ticks_[idx-1].pos_, 30 );
	    for ( size_t idx=1; idx<x2.size(); idx++ )
		EXPECT_GE( lo.x2ticks_[idx].pos_-lo.x2ticks_[idx-1].pos_, 30 );
	    // Trace i at the middle of its column, Z sample j on its row.
	    const double x1start = modes ? 0 : 1;
	    for ( const auto& t : lo.x1ticks_ )
		EXPECT_NEAR( t.pos_, lo.data_.x_
			     + (t.value_-x1start+0.5)*lo.data_.w_/n1, 1e-6 );
	    const double zf = zc.kind_ == ZDomain::Def::Time ? 1000 : 1;
	    for ( const auto& t : lo.x2ticks_ )
		EXPECT_NEAR( t.pos_, lo.data_.y_ + t.value_/zf/zc.step_
			     * lo.data_.h_/250., 1e-6 );
	}
    }
    setZSurvey( ZDomain::Def::Time, 0.004f, 251 );
}


TEST( FlatViewerDensity, ColourBarBesideWithTheDataRange )
{
    setZSurvey( ZDomain::Def::Time, 0.004f, 101 );
    uiFlatViewMainWin win( nullptr, uiFlatViewMainWin::Setup(
				uiString("Time Frequency spectrum")) );
    uiFlatViewer& vwr = FlatViewTest::setupViewer( win, "Frequency", false );
    RefMan<FlatDataPack> dp = sinePack( {0.5f,1.f,2.5f,1.5f,0.25f,3.f,2.f,1.f},
	101, StepInterval<double>(5,40,5), StepInterval<double>(0.4,0.8,0.004) );
    float mn = 1e30f, mx = -1e30f;
    for ( int i=0; i<8; i++ )
	for ( int j=0; j<101; j++ )
	{
	    mn = std::min( mn, dp->data().get(i,j) );
	    mx = std::max( mx, dp->data().get(i,j) );
	}
    vwr.setPack( 1, dp.ptr() );
    const BufferString fnm = shotFile( "flatviewer_colourbar" );
    ASSERT_TRUE( vwr.grab(fnm) );
    const uiSize sz = vwr.canvasSize();
    const FlatView::Layout lo = vwr.layout( sz );
    ASSERT_FALSE( lo.colbar_.isEmpty() );
    EXPECT_GT( lo.colbar_.x_, lo.data_.right() );
    EXPECT_LT( lo.colbar_.right(), sz.width() );
    EXPECT_EQ( lo.colbar_.y_, lo.data_.y_ );
    EXPECT_EQ( lo.colbar_.h_, lo.data_.h_ );
    EXPECT_FLOAT_EQ( lo.colrange_.start, mn );
    EXPECT_FLOAT_EQ( lo.colrange_.stop, mx );

    // In the picture: the highest value's red at the top of the bar, the
    // lowest value's blue at its foot, white half-way.
    QImage img( fnm.buf() );
    ASSERT_EQ( img.width(), sz.width() );
    const int x = lo.colbar_.x_ + lo.colbar_.w_/2;
    const QColor top = img.pixelColor( x, lo.colbar_.y_+2 );
    const QColor foot = img.pixelColor( x, lo.colbar_.bottom()-3 );
    const QColor mid = img.pixelColor( x, lo.colbar_.y_+lo.colbar_.h_/2 );
    EXPECT_TRUE( top.red() > 240 && top.blue() < 30 ) << top.name().toStdString();
    EXPECT_TRUE( foot.blue() > 240 && foot.red() < 30 ) << foot.name().toStdString();
    EXPECT_TRUE( mid.red() > 220 && mid.blue() > 220 ) << mid.name().toStdString();

    // Wiggles alone have no colour bar.
    vwr.setPack( 0, dp.ptr() );
    vwr.appearance().ddpars_.vd_.show_ = false;
    EXPECT_TRUE( vwr.layout(sz).colbar_.isEmpty() );
}


// Traces of very unequal amplitude, overlap 3: every sample's excursion
// stays within half the trace distance, and between two traces the
// picture shows no ink.
TEST( FlatViewerWiggles, StayWithinTheirTraces )
{
    setZSurvey( ZDomain::Def::Time, 0.004f, 101 );
    uiFlatViewMainWin win( nullptr, uiFlatViewMainWin::Setup(
				uiString("Empirical Fourier Decomposition")) );
    uiFlatViewer& vwr = FlatViewTest::setupViewer( win, "Mode", true );
    vwr.appearance().ddpars_.wva_.overlap_ = 3;
    const std::vector<float> amps = { 10.f, 0.2f, 4.f, 1.f, 7.f };
    RefMan<FlatDataPack> dp = sinePack( amps, 101,
	StepInterval<double>(0,4,1), StepInterval<double>(0,0.4,0.004) );
    vwr.setPack( 0, dp.ptr() );
    const BufferString fnm = shotFile( "flatviewer_wiggles_clipped" );
    ASSERT_TRUE( vwr.grab(fnm) );
    const FlatView::Layout lo = vwr.layout( vwr.canvasSize() );
    const std::vector<FlatView::WiggleLine> lines = vwr.wiggles( lo );
    ASSERT_EQ( lines.size(), amps.size() );
    const double dist = double(lo.data_.w_) / amps.size();
    int nrclipped = 0;
    for ( size_t i=0; i<lines.size(); i++ )
    {
	EXPECT_NEAR( lines[i].basex_, lo.data_.x_ + (i+0.5)*dist, 1e-9 );
	ASSERT_EQ( lines[i].pts_.size(), 101 );
	for ( int j=0; j<lines[i].pts_.size(); j++ )
	{
	    const double exc = lines[i].pts_[j].x - lines[i].basex_;
	    EXPECT_LT( std::fabs(exc), 0.5*dist ) << i << " " << j;
	    if ( std::fabs(exc) > 0.44*dist ) nrclipped++;
	}
    }
    // Overlap 3 on the strongest trace: clipped, not merely scaled down.
    EXPECT_GT( nrclipped, 10 );
    // Scaled to the overall maximum: the weak trace stays small.
    double weak = 0;
    for ( int j=0; j<lines[1].pts_.size(); j++ )
	weak = std::max( weak, std::fabs(lines[1].pts_[j].x-lines[1].basex_) );
    EXPECT_LT( weak, 0.5*dist * 3 * 0.2/10 + 1 );

    QImage img( fnm.buf() );
    for ( size_t i=1; i<amps.size(); i++ )
    {
	const int x = int( std::lround(lo.data_.x_ + i*dist) );
	int nrdark = 0;
	for ( int y=lo.data_.y_+2; y<lo.data_.bottom()-2; y++ )
	    if ( qGray(img.pixel(x,y)) < 128 ) nrdark++;
	EXPECT_EQ( nrdark, 0 ) << "between trace " << i-1 << " and " << i;
    }
}


// A table of texts and numbers in a window: numbers right-aligned, texts
// left, the last column reaching the right edge.
TEST( TableLayout, NumbersRightAlignedNoStripAfterLastColumn )
{
    uiMainWin win( nullptr, uiMainWin::Setup(uiString("Table")) );
    auto* tbl = new uiTable( &win, uiTable::Setup(4,3), "Mistie Correction Table" );
    tbl->setColumnLabels( BufferStringSet({"Line","Z Shift (ms)","Scalar"}) );
    tbl->setLeftHeaderHidden( true );
    tbl->setPrefWidthInChar( 80 );
    tbl->setColumnResizeMode( uiTable::ResizeToContents );
    const char* names[] = { "Line A", "1001", "L-2", "3D_Vol" };
    for ( int r=0; r<4; r++ )
    {
	tbl->setText( RowCol(r,0), names[r] );
	tbl->setValue( RowCol(r,1), -4.567f*(r+1), 2 );
	tbl->setValue( RowCol(r,2), 1000*r );
    }
    tbl->setText( RowCol(3,2), "n/a" );
    ASSERT_TRUE( win.grab(shotFile("table_alignment")) );
    EXPECT_EQ( uiShotTest::tableLayoutFaults(*tbl,{0}), "" );
    // A user's edit of a number is right-aligned too.
    tbl->editCell( RowCol(3,2), "2.5" );
    ASSERT_TRUE( win.grab(shotFile("table_alignment")) );
    EXPECT_EQ( uiShotTest::tableLayoutFaults(*tbl,{0}), "" );
}
