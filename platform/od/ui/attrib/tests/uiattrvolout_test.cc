// "Create Seismic Output" from the main window's Processing menu on a small
// demo survey: a stored set's attribute computed into a new 2D data set and
// a new volume (trace by trace what the engine makes of the set), the
// refusals, and an existing output answered "no" leaving every file of the
// survey as it was.
#include "uitesthelp.h"
#include "filetree.h"
#include "testproviders.h"
#include "uiattrvolout.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiodmain.h"
#include "uiscreenshots.h"
#include "attribengine.h"
#include "attribseisio.h"
#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "ptrman.h"
#include "seistrcreader.h"
#include <cstring>
#include <string>

using namespace Attrib;

namespace
{

const char* sSurvey = "VolOut_Survey";

// 2D data sets and 3D volumes are looked up in different translator groups, so is2d must match the
// data. Undefined when there is no such entry, which the cancelled run below uses to show that
// nothing was left behind.
MultiID storedKey( const char* nm, bool is2d )
{
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, is2d
	? SeisTrc2DTranslatorGroup::sGroupName()
	: SeisTrcTranslatorGroup::sGroupName() );
    return ioobj ? ioobj->key() : MultiID::udf();
}

// Traces of the data set, in reading order.
std::vector<std::vector<float>> traces( const char* nm, bool is2d )
{
    // Stays empty when the entry is missing or cannot be opened. Two empty results would compare
    // equal, so a caller has to check the number of traces first.
    std::vector<std::vector<float>> res;
    PtrMan<IOObj> ioobj = IOM().getLocal( nm, is2d
	? SeisTrc2DTranslatorGroup::sGroupName()
	: SeisTrcTranslatorGroup::sGroupName() );
    if ( !ioobj ) return res;
    SeisTrcReader rdr( ioobj.ptr() );
    if ( !rdr.prepareWork() ) return res;
    SeisTrc trc;
    // trc is reused for each trace, so its samples are copied out before the next read.
    while ( rdr.get(trc) )
	res.emplace_back( trc.data(), trc.data()+trc.size() );
    return res;
}

// The survey is built once and shared by all tests of the suite. What one test stores is still
// there for the next, hence the different set and output names in each.
class AttrVolOutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	root_ = File::makeTempDir( "attrvolout" );
	Synth::DemoSetup su;
	// 11 inlines by 11 crosslines, which keeps the 3D run small.
	su.inlrg_ = StepInterval<int>( 100, 110, 1 );
	su.crlrg_ = StepInterval<int>( 300, 310, 1 );
	Synth::DemoSurvey demo( su );
	// The result is kept and not asserted here, so that SetUp() can fail each test when there is
	// no survey to work on.
	ok_ = demo.build( root_.buf(), sSurvey );
	AttrTest::initTestProviders();
    }
    static void TearDownTestSuite()
    {
	// The dialogs go before the main window, and the survey directory last, when no window is left
	// that could use its files.
	uiAttrVolOut::deleteMainWinDialogs();
	deleteODMainWin();
	File::removeDir( root_.buf() );
    }
    void SetUp() override
    {
	ASSERT_TRUE( ok_ );
	uiAttrVolOut::initMainWinMenu();
    }

    // A stored set holding "Copy" of the stored data set nm.
    static MultiID storeSet( const char* setnm, const char* datanm, bool is2d )
    {
	// Builds a chain of two: the stored data set feeds "Copy". The checks are EXPECTs because the
	// ASSERT macros cannot be used in a function that returns a value; a failed entry gives an
	// undefined key.
	DescSet ds( is2d );
	const DescID stor = ds.getStoredID(
			storedKey(datanm,is2d).toString().buf(), 0, datanm );
	const DescID copy = ds.createDesc( "TestCopy", "Copy" );
	ds.getDesc( copy )->setInput( 0, ds.getDesc(stor) );
	PtrMan<IOObj> ioobj = IOM().createEntry(
			AttribDescSetTranslatorGroup::ioContext(), setnm );
	uiString err;
	EXPECT_TRUE( ioobj && ds.store(*ioobj,err) ) << err.getFullString();
	return ioobj ? ioobj->key() : MultiID::udf();
    }

    // The menu's dialog filled: set, attribute, output.
    uiAttrVolOut* openFilled( bool is2d, const MultiID& set, const char* out )
    {
	uiODMenuMgr& mm = ODMainWin()->menuMgr();
	EXPECT_TRUE( mm.triggerAction(BufferString(
		"Processing`Create Seismic Output`Attribute`",
		is2d ? "2D..." : "3D...")) );
	uiAttrVolOut* dlg = uiAttrVolOut::mainWinDialog( is2d, false );
	EXPECT_TRUE( dlg );
	if ( !dlg ) return nullptr;
	EXPECT_FALSE( dlg->isHidden() );
	EXPECT_TRUE( dlg->setFld()->setInput(set) );
	// Only "Copy" is offered: the stored input is in the set too, but it is not an attribute to
	// compute.
	EXPECT_EQ( dlg->attribNames(), BufferStringSet({"Copy"}) );
	dlg->outputFld()->setInputText( out );
	return dlg;
    }

    static BufferString	root_;
    static bool		ok_;
    TestDriver		drv_;
};

BufferString AttrVolOutTest::root_;
bool AttrVolOutTest::ok_ = false;

} // namespace


TEST_F( AttrVolOutTest, ComputesTheSetsAttributeIntoANewDataSet )
{
    // Both kinds write into the same survey, so the sets and the outputs carry "2D" or "3D" in
    // their names.
    for ( const bool is2d : { true, false } )
    {
	SCOPED_TRACE( is2d ? "2D" : "3D" );
	const char* innm = is2d ? Synth::DemoSurvey::sKey2DDataSet()
				: Synth::DemoSurvey::sKeySeismic();
	const MultiID set = storeSet( is2d ? "Copy 2D" : "Copy 3D", innm, is2d );
	const char* outnm = is2d ? "Copied 2D" : "Copied 3D";
	uiAttrVolOut* dlg = openFilled( is2d, set, outnm );
	ASSERT_TRUE( dlg );
	// Drops the records of the previous round, so that the task found below belongs to this run.
	drv_.clear();
	ASSERT_TRUE( dlg->pressOK() );
	EXPECT_TRUE( dlg->isHidden() );
	ASSERT_TRUE( drv_.findRecord("task") );
	const auto in = traces( innm, is2d );
	const auto out = traces( outnm, is2d );
	// Guards the comparison: without it, two data sets that could not be read would pass as equal.
	ASSERT_GT( in.size(), 10u );
	ASSERT_EQ( out.size(), in.size() );
	for ( size_t idx=0; idx<in.size(); idx++ )
	    ASSERT_EQ( out[idx], in[idx] ) << "trace " << idx;
    }
}


TEST_F( AttrVolOutTest, RefusalsAndAnExistingOutputAnsweredNo )
{
    const char* innm = Synth::DemoSurvey::sKey2DDataSet();
    const MultiID set = storeSet( "Copy 2D refusals", innm, true );
    const MultiID set3d = storeSet( "Copy 3D refusals",
				    Synth::DemoSurvey::sKeySeismic(), false );
    uiAttrVolOut* dlg = openFilled( true, set, "Refusal output" );
    ASSERT_TRUE( dlg );
    // This first run creates "Refusal output", which the last case needs as an existing data set.
    ASSERT_TRUE( dlg->pressOK() );
    // Shown again from the menu, as left.
    ASSERT_EQ( openFilled(true,set,"Refusal output"), dlg );

    // Taken after both sets and the first output are stored, so that any difference found later
    // comes from a refused run.
    const testutil::FileTree before = testutil::fileTree( IOM().surveyDir() );
    // A null msg_ means that no error record is expected. A negative answer_ means that no
    // question is expected; 0 is the user's "no".
    struct Case { const char* what_; MultiID set_; const char* out_;
		  const char* msg_; int answer_; };
    const Case cases[] = {
	{ "3D set", set3d, "Other output", "is an attribute set for 3D", -2 },
	{ "no output", set, "  ", "Please enter a name for the output", -2 },
	{ "input as output", set, innm,
	  "The output cannot be an input of the attribute", -2 },
	{ "exists, no", set, "Refusal output", nullptr, 0 },
    };
    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.what_ );
	drv_.clear();
	// Set again in every case, since the first one leaves the 3D set in the dialog.
	ASSERT_TRUE( dlg->setFld()->setInput(c.set_) );
	dlg->outputFld()->setInputText( c.out_ );
	if ( c.answer_ >= 0 )
	    drv_.answer( c.answer_, "Output data set: Refusal output\n"
			 "already exists.\nDo you wish to overwrite it?" );
	EXPECT_FALSE( dlg->pressOK() );
	EXPECT_FALSE( dlg->isHidden() );
	EXPECT_FALSE( drv_.findRecord("task") );
	if ( c.msg_ )
	{
	    const auto* rec = drv_.findRecord( "error" );
	    ASSERT_TRUE( rec );
	    // Text and extras are searched together, so the message may be in either of them.
	    const BufferString all( rec->text_, " ", rec->extras_.cat(" ") );
	    EXPECT_TRUE( all.contains(c.msg_) ) << all.buf();
	}
	drv_.expectAllUsed();
	// An empty string means no differences: a refusal may not add, remove or alter a file.
	EXPECT_EQ( testutil::treeChanges(before,
				testutil::fileTree(IOM().surveyDir())), "" );
    }

    // A cancelled run of a new output leaves no entry.
    drv_.clear();
    dlg->outputFld()->setInputText( "Cancelled output" );
    // Set up before OK is pressed, because the task runs within pressOK().
    drv_.cancelTaskNr( 1 );
    EXPECT_FALSE( dlg->pressOK() );
    EXPECT_FALSE( dlg->isHidden() );
    EXPECT_TRUE( storedKey("Cancelled output",true).isUdf() );
    // Both trees pass through withoutIds() here, so what it strips does not count as a difference.
    EXPECT_EQ( testutil::treeChanges(testutil::withoutIds(before),
	testutil::withoutIds(testutil::fileTree(IOM().surveyDir()))), "" );

    // Answered yes: computed again.
    dlg->outputFld()->setInputText( "Refusal output" );
    drv_.clear();
    // The same set and output as in the "exists, no" case; only the answer differs, and now a task
    // must run.
    ASSERT_TRUE( dlg->setFld()->setInput(set) );
    drv_.answer( 1, "already exists" );
    EXPECT_TRUE( dlg->pressOK() );
    EXPECT_TRUE( drv_.findRecord("task") );
    drv_.expectAllUsed();
}


TEST_F( AttrVolOutTest, Screenshot )
{
    const MultiID set = storeSet( "Copy 2D shot",
				  Synth::DemoSurvey::sKey2DDataSet(), true );
    // The dialog is only filled and never started, so no data set of this name is made.
    uiAttrVolOut* dlg = openFilled( true, set, "Copied for the picture" );
    ASSERT_TRUE( dlg );
    const BufferString dir( ORV_SCREENSHOT_DIR );
    File::createDir( dir );
    EXPECT_TRUE( dlg->grab(FilePath(dir.buf(),"attribute_output.png")
				.fullPath()) );
    EXPECT_TRUE( uiScreenshots::names().isPresent("attribute_output") );
    // Closes the window only; TearDownTestSuite() deletes the dialog.
    dlg->close();
}
