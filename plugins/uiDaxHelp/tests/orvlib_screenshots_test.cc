// PNGs of every selection group in a dialog, rendered offscreen through the
// screenshot registry as od_main --screenshot does, on a mixed demo survey.
#include "orvlibtesthelp.h"
#include "uishottesthelp.h"
#include "ui3drangegrp.h"
#include "uilineedit.h"
#include "file.h"
#include "filepath.h"
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace
{
const char* groupShots[] = { "orvlib_3d_range_group", "orvlib_line_chooser",
    "orvlib_string_chooser", "orvlib_polygon_selector",
    "orvlib_horizon_input_group", "orvlib_2d3d_data_selection_group" };
}


class GroupScreenshots : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	setenv( "QT_QPA_PLATFORM", "offscreen", 1 );
	if ( !getenv("XDG_RUNTIME_DIR") )
	{
	    // Inside the test program's own temporary folder, removed with it
	    const char* tmp = getenv( "TMPDIR" );
	    static std::string dir = std::string( tmp && *tmp ? tmp : "/tmp" )
	    			 + "/orv-uitest-XXXXXX";
	    if ( mkdtemp(dir.data()) ) setenv( "XDG_RUNTIME_DIR", dir.c_str(), 0 );
	}
	if ( !QApplication::instance() )
	{
	    static int argc = 1;
	    static char arg0[] = "uiDaxHelp_tests";
	    static char* argv[] = { arg0, nullptr };
	    app_ = new QApplication( argc, argv );
	}
    }
    static void TearDownTestSuite()
    {
	delete app_;
	app_ = nullptr;
    }
    static QApplication* app_;
    TestDriver drv_;
};
QApplication* GroupScreenshots::app_ = nullptr;


TEST_F( GroupScreenshots, EveryGroupRendersInADialog )
{
    BufferString err;
    ASSERT_TRUE( OrvTest::makeDemoSurvey(true,true,err) ) << err.buf();
    // The registry renders every provider (and the main window) at once.
    BufferStringSet shots;
    for ( const char* nm : groupShots ) shots.add( nm );
    uiShotTest::renderAndKeep( shots, 200, 60 );
}


// The fields of both directions of the range group start in the same
// columns, whatever the widths of their labels, with the steps alone too.
TEST_F( GroupScreenshots, RangeFieldsShareColumns )
{
    for ( const bool startstop : { true, false } )
    {
	SCOPED_TRACE( startstop ? "ranges" : "steps" );
	uiGroup top( nullptr, "top" );
	auto* grp = new OrvLib::ui3DRangeGrp( &top, uiString("Area"), false );
	grp->displayFields( startstop, true );
	const BufferString fnm = FilePath( File::makeTempDir("rangegrp").buf(),
					   "range.png" ).fullPath();
	ASSERT_TRUE( top.grab(fnm) );
	QWidget* topw = top.getWidget();
	ASSERT_TRUE( topw );
	for ( const char* sub : { "Start", "Stop", "step" } )
	{
	    auto* inl = findByName<uiLineEdit>( top, BufferString("Inl ",sub) );
	    auto* crl = findByName<uiLineEdit>( top, BufferString("Crl ",sub) );
	    ASSERT_TRUE( inl && crl && inl->getWidget() && crl->getWidget() );
	    if ( !inl->isDisplayed() ) continue;
	    EXPECT_EQ( inl->getWidget()->mapTo(topw,QPoint(0,0)).x(),
		       crl->getWidget()->mapTo(topw,QPoint(0,0)).x() ) << sub;
	}
    }
}
