// Each editor as a user works with it in od_main: the plug-ins load in the
// late pass, the attribute set editor opens from the Analysis menu, a
// definition with values other than the defaults is made in the editor and
// added, the set is saved, and opened again in a new window shows every
// value as typed. od_batch then computes the stored set, and the same
// attribute given as key=value parameters: the two results are
// bit-identical. Screenshots of each filled editor in the set editor.

#include "attribedtesthelp.h"
#include "uitesthelp.h"
#include "demosurvey.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "plugins.h"
#include "ptrman.h"
#include "seiscompare.h"
#include "uiattribdescseted.h"
#include "uibutton.h"
#include "uiflatviewer.h"
#include "uitrcposdlg.h"
#include "uiioobjsel.h"
#include "uiodmain.h"
#include <QImage>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace Attrib;

namespace
{

// Goes unquoted into the od_batch command line behind --survey, so it must stay one word without
// spaces.
const char* sSurvey = "Editors_Survey";
// Looked up twice: between the two loading passes to catch an editor plug-in that came in too
// early, and afterwards to see that each was initialised.
const char* sEditorPlugins[] = { "uiOffsetCalc", "uiCalmCalc", "uiTiltCalc",
	"uiDeltaCalc", "uiCascadeCalc", "uiLocusCalc", "uiBandCalc",
	"uiScriptCalc" };
// Typed in the save dialog and picked again in the open dialog, so both steps have to use this one
// name.
const char* sSetName = "Editor round trip";

// One thing the user does in the editor, and checks after reopening.
struct Act
{
    // Choose sets a list position through uiGenInput, while Input picks a combo box entry by its
    // text. Check carries no value: doAct clicks the box and checkAct expects it to be on.
    enum Kind	{ Type, Choose, Input, Spin, Check };
    Kind	kind_;
    const char*	fld_;		// field (group) name
    const char*	elem_;		// element to type into (Type), or null
    const char*	txt_;		// typed text, or the input's choice
    // The default lets Type, Input and Check entries end early. A Choose of 0 is a real choice, as
    // for "Output Gradient".
    int		val_ = 0;	// list index (Choose), value (Spin)
};

// One row drives all steps of the round trip. userref_ must be unique in the table, because the
// reopened set and od_batch -a both find the attribute by it.
struct RoundTrip
{
    const char*		dispnm_;
    const char*		userref_;
    const char*		shot_;
    // Carried out in this order when defining, but checked only after the last one, so a row can't
    // set the same element twice to different values.
    std::vector<Act>	acts_;
    // od_batch's key=value form of the same definition.
    const char*		attrnm_;
    // Null for the script attribute only; its parameters are then built by scriptKeyValues(). The
    // values here must be kept equal to those in acts_ by hand.
    const char*		kvpars_;
    const char*		kvinputs_;
    // Passed as --output, counted from 0. For the spectra it follows from frequency and step: 48
    // Hz at step 4 gives 48/4-1 = 11, 30 at step 10 gives 2, and 25 at step 5 gives 4. Changing
    // either spin value in acts_ means changing this too.
    int			output_;
};

// Exported as OD_EX_DIR during set-up. The user types the full path in sExParams, while the set
// and the key=value form name the same script relative to this folder.
const char* sExDir = ORV_SOURCE_DIR "/python/orvpy";
const char* sExParams = ORV_SOURCE_DIR "/python/orvpy/ex_params.py";
const char* sBG = "Background time gate (ms)";
const char* sEv = "Event time gate (ms)";

const std::vector<RoundTrip>& roundTrips()
{
    // Paired elements in acts_ become one comma-separated value in kvpars_: Z start -60 and Z stop
    // 40 are gateBG=-60,40, and Stepout Inl 2 with Crl 1 is stepout=2,1. Some rows give the chosen
    // output as a parameter (output=4), others through output_, as TiltCalc does.
    static const std::vector<RoundTrip> rts = {
	{ "AVO Attributes", "AVO deviation", "attribute_editor_avo",
	  { { Act::Input, "Intercept Volume", nullptr, "[Intercept]" },
	    { Act::Input, "Gradient Volume", nullptr, "[Gradient]" },
	    { Act::Choose, "Output", nullptr, nullptr, 4 },
	    { Act::Type, "Crossplot Slope", "Crossplot Slope", "-1.5" },
	    { Act::Type, "Intercept Standard Deviation",
	      "Intercept Standard Deviation", "0.8" },
	    { Act::Type, "Gradient Standard Deviation",
	      "Gradient Standard Deviation", "1.25" },
	    { Act::Type, "Correlation Coefficient", "Correlation Coefficient",
	      "0.3" } },
	  "OffsetCalc", "output=4 slope=-1.5 intercept_dev=0.8 "
	  "gradient_dev=1.25 correlation=0.3", "-i Intercept -i Gradient", 0 },
	{ "MLV Filter", "MLV trimmed", "attribute_editor_mlv",
	  { { Act::Input, "Input Data", nullptr, "[Seismic]" },
	    { Act::Spin, "Filter size", nullptr, nullptr, 5 },
	    { Act::Choose, "Output statistic", nullptr, nullptr, 2 },
	    { Act::Type, "Trim to", "Trim to", "1.5" } },
	  "MLVFilter", "size=5 output=2 sdevs=1.5", "-i Seismic", 0 },
	{ "TiltCalc", "Tilt product", "attribute_editor_tilt",
	  { { Act::Input, "Intercept", nullptr, "[Intercept]" },
	    { Act::Input, "Gradient", nullptr, "[Gradient]" },
	    { Act::Choose, "Output", nullptr, nullptr, 4 },
	    { Act::Type, sBG, "Z start", "-60" },
	    { Act::Type, sBG, "Z stop", "40" },
	    { Act::Type, "Stepout", "Stepout Inl", "2" },
	    { Act::Type, "Stepout", "Stepout Crl", "1" },
	    { Act::Type, sEv, "Z start", "-12" },
	    { Act::Type, sEv, "Z stop", "16" } },
	  "TiltCalc", "gateBG=-60,40 stepout=2,1 gate=-12,16",
	  "-i Intercept -i Gradient", 4 },
	{ "External Attribute", "Script params", "attribute_editor_ext",
	  { { Act::Type, "Interpreter (optional)", "Interpreter (optional)",
	      ORV_PYTHON },
	    { Act::Type, "External File", "External File", sExParams },
	    { Act::Input, "Input data", nullptr, "[Seismic]" },
	    { Act::Type, "Scale", "Scale", "2.5" },
	    { Act::Type, "Shift", "Shift", "0.25" },
	    { Act::Choose, "Selection", nullptr, nullptr, 1 },
	    { Act::Type, "Gain", "Gain", "1.5" },
	    { Act::Choose, "Mode", nullptr, nullptr, 1 } },
	  "ScriptCalc", nullptr, "-i Seismic", 0 },
	{ "Gradient Attribute", "Inline gradient", "attribute_editor_grad",
	  { { Act::Input, "Input Data", nullptr, "[Seismic]" },
	    { Act::Choose, "Output Gradient", nullptr, nullptr, 0 },
	    { Act::Choose, "Operator", nullptr, nullptr, 2 } },
	  "DeltaCalc", "output=0 operator=2", "-i Seismic", 0 },
	{ "Recursive spectral decomposition", "Reassigned spectrum",
	  "attribute_editor_cascade",
	  { { Act::Input, "Input Data", nullptr, "[Seismic]" },
	    { Act::Type, "Time gate (ms)", "Z start", "-24" },
	    { Act::Type, "Time gate (ms)", "Z stop", "28" },
	    { Act::Spin, "Step", nullptr, nullptr, 4 },
	    { Act::Spin, "Output Frequency (Hz)", nullptr, nullptr, 48 },
	    { Act::Check, "With Reassignment" } },
	  "CascadeCalc", "gate=-24,28 step=4 reassign=Yes", "-i Seismic", 11 },
	{ "Spectral Decomposition by Local Attribute", "Local spectrum 30 Hz",
	  "attribute_editor_ltf",
	  { { Act::Input, "Input Data", nullptr, "[Seismic]" },
	    { Act::Type, "Time gate (ms)", "Z start", "-32" },
	    { Act::Type, "Time gate (ms)", "Z stop", "32" },
	    { Act::Spin, "Step", nullptr, nullptr, 10 },
	    { Act::Spin, "Output Frequency (Hz)", nullptr, nullptr, 30 },
	    { Act::Spin, "Iterations", nullptr, nullptr, 80 } },
	  "LTFAttrib", "gate=-32,32 step=10 niter=80", "-i Seismic", 2 },
	{ "EFD Modes", "EFD mode 3", "attribute_editor_efdmodes",
	  { { Act::Input, "Input Data", nullptr, "[Seismic]" },
	    { Act::Spin, "Number of Modes", nullptr, nullptr, 4 },
	    { Act::Spin, "Output Mode", nullptr, nullptr, 2 } },
	  "EFDModesAttrib", "nrmodes=4", "-i Seismic", 2 },
	{ "EFD Spectral Decomposition", "EFD spectrum 25 Hz",
	  "attribute_editor_efdspectrum",
	  { { Act::Input, "Input Data", nullptr, "[Seismic]" },
	    { Act::Spin, "Number of Modes", nullptr, nullptr, 3 },
	    { Act::Spin, "Step", nullptr, nullptr, 5 },
	    { Act::Spin, "Output Frequency (Hz)", nullptr, nullptr, 25 } },
	  "EFDSpectrumAttrib", "nrmodes=3 step=5", "-i Seismic", 4 },
    };
    return rts;
}

// Returns void because the ASSERT macros leave a function with a plain return. A failure ends this
// act only; the caller's loop goes on with the next one.
void doAct( uiAttrDescEd& ed, const Act& act )
{
    uiBaseObject* fld = findByName<uiBaseObject>( &ed, act.fld_ );
    ASSERT_TRUE( fld ) << act.fld_;
    switch ( act.kind_ )
    {
	case Act::Type:
	    EdTest::type( *fld, act.elem_, act.txt_ );
	break;
	case Act::Choose:
	    // Tested first because the static_cast on the next line is valid only for a uiGenInput.
	    ASSERT_TRUE( dynamic_cast<uiGenInput*>(fld) ) << act.fld_;
	    static_cast<uiGenInput*>(fld)->setValue( act.val_ );
	break;
	case Act::Input:
	{
	    auto* cb = EdTest::field<uiComboBox>( *fld, act.fld_ );
	    ASSERT_TRUE( cb );
	    // Checked before choosing, so that a missing input is reported together with the entries
	    // that were on offer.
	    ASSERT_TRUE( cb->isPresent(act.txt_) ) << act.txt_ << " not in "
		<< cb->items().cat(", ").buf();
	    cb->setCurrentItem( act.txt_ );
	}
	break;
	case Act::Spin:
	{
	    auto* sb = EdTest::field<uiSpinBox>( *fld, act.fld_ );
	    ASSERT_TRUE( sb );
	    sb->setValue( act.val_ );
	}
	break;
	case Act::Check:
	{
	    auto* cb = EdTest::field<uiCheckBox>( *fld, act.fld_ );
	    ASSERT_TRUE( cb );
	    // A click toggles, so this ends up checked only when the box starts unchecked. An option
	    // that is on by default can't be tested with this kind of act.
	    cb->click();
	}
	break;
    }
}

// The counterpart of doAct, run on the editor in the second window. Finding a widget is asserted
// because its pointer is used next; values are only expected, so one run reports every field that
// differs.
void checkAct( uiAttrDescEd& ed, const Act& act )
{
    uiBaseObject* fld = findByName<uiBaseObject>( &ed, act.fld_ );
    ASSERT_TRUE( fld ) << act.fld_;
    switch ( act.kind_ )
    {
	case Act::Type:
	{
	    auto* le = EdTest::field<uiLineEdit>( *fld, act.elem_ );
	    ASSERT_TRUE( le );
	    // Compares text, not numbers: "0.8" coming back as "0.80" would fail.
	    EXPECT_STREQ( le->text(), act.txt_ ) << act.fld_ << " " << act.elem_;
	}
	break;
	case Act::Choose:
	    EXPECT_EQ( static_cast<uiGenInput*>(fld)->getIntValue(), act.val_ )
		<< act.fld_;
	break;
	case Act::Input:
	{
	    auto* cb = EdTest::field<uiComboBox>( *fld, act.fld_ );
	    ASSERT_TRUE( cb );
	    EXPECT_STREQ( cb->text(), act.txt_ ) << act.fld_;
	}
	break;
	case Act::Spin:
	{
	    auto* sb = EdTest::field<uiSpinBox>( *fld, act.fld_ );
	    ASSERT_TRUE( sb );
	    EXPECT_EQ( sb->getIntValue(), act.val_ ) << act.fld_;
	}
	break;
	case Act::Check:
	{
	    auto* cb = EdTest::field<uiCheckBox>( *fld, act.fld_ );
	    ASSERT_TRUE( cb );
	    EXPECT_TRUE( cb->isChecked() ) << act.fld_;
	}
	break;
    }
}

// Returns what the command writes to standard output; error output is included only if the command
// redirects it. The status is the exit code, or -1 when the command couldn't be started or didn't
// exit normally.
std::string runCommand( const std::string& cmd, int& status )
{
    std::string out;
    status = -1;
    FILE* fp = ::popen( cmd.c_str(), "r" );
    if ( !fp ) return out;
    char buf[4096];
    size_t nr;
    // Reads to the end before closing, so the command can't block on a full pipe or lose its
    // reader halfway. Appending by count keeps any zero bytes.
    while ( (nr = std::fread(buf,1,sizeof(buf),fp)) > 0 )
	out.append( buf, nr );
    const int st = ::pclose( fp );
    // pclose gives a wait status, from which the exit code must be extracted. Anything but a
    // normal exit becomes -1, which fails the callers' test for 0.
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// The script attribute as key=value: the numbers as the editor showed and
// the user typed them, the extra values as JSON percent-encoded by Python
// (only letters and digits stay plain).
std::string scriptKeyValues()
{
    int status = 0;
    // The Python program stands in single quotes for the shell, so it may contain only double
    // quotes itself. Encoding turns { into %7B and 1.5 into 1%2E5, which leaves no quote, space or
    // brace, so the result can go unquoted into the od_batch command. Gain and Mode must match the
    // acts of the "Script params" row.
    const std::string enc = runCommand( std::string(ORV_PYTHON) + " -c '"
	"import json; d={\"Gain\":{\"Type\":\"Number\",\"Value\":1.5},"
	"\"Mode\":{\"Type\":\"Select\",\"Value\":\"Absolute\"},"
	"\"Table\":{\"Type\":\"File\",\"Value\":\"\"}}; "
	"t=json.dumps(d,separators=(\",\",\":\")).encode(); "
	"print(\"\".join(chr(b) if chr(b).isalnum() and b<128 "
	"else \"%%%02X\" % b for b in t))'", status );
    // Not an ASSERT, since that can't be used in a function returning a value.
    EXPECT_EQ( status, 0 ) << enc;
    // Drops the newline from print, which would otherwise end the shell command before its
    // remaining arguments. With empty output find_last_not_of gives npos, npos+1 wraps to 0, and
    // the result is an empty string.
    std::string trimmed = enc.substr( 0, enc.find_last_not_of("\n")+1 );
    return std::string("interpfile=") + ORV_PYTHON
	+ " exfile=%OD_EX_DIR%/ex_params.py par0=2.5 par1=0.25 par2=0"
	  " par3=-1e29 par4=1e29 par5=0 selection=1 encodedpars=" + trimmed;
}

std::string runBatch( const std::string& args, int& status )
{
    const std::string cmd = std::string(ORV_BIN_DIR) + "/od_batch " + args
			  + " 2>&1";
    // The command line is put before the output so that a failed run shows exactly what was
    // started.
    return cmd + "\n" + runCommand( cmd, status );
}

// Every trace of two stored volumes: same positions, same bits.
void expectIdenticalVolumes( const char* nm1, const char* nm2 )
{
    testutil::TraceCount cnt;
    testutil::expectSameTraces( nm1, nm2, false, cnt );
    // Keeps the comparison from passing on nearly empty volumes. The survey has 12 inlines by 12
    // crosslines, 144 traces, so up to 43 may be absent; with all 144 present, nrnonzero_ must be
    // at least 73.
    EXPECT_GT( cnt.nrtrcs_, 100 );
    // Something was computed.
    EXPECT_GT( cnt.nrnonzero_, cnt.nrtrcs_/2 );
}

BufferString shotFile( const char* nm )
{
    const BufferString dir( ORV_SCREENSHOT_DIR );
    File::createDir( dir );
    return FilePath( dir.buf(), BufferString(nm,".png").buf() ).fullPath();
}

} // namespace


// Both tests share one survey, one main window and one set of loaded plug-ins, held in static
// members because the suite is set up once.
class EditorsInODMain : public ::testing::Test
{
protected:
    // The order matters: the survey is built first, the environment is set before any plug-in
    // loads or child process starts, and the menu is made before the loading passes.
    static void SetUpTestSuite()
    {
	root_ = File::makeTempDir( "editors_odmain" );
	Synth::DemoSetup su;
	// Inlines 100 to 111 and crosslines 300 to 311. The panel test picks 105/306, which has to
	// stay inside these ranges, and expectIdenticalVolumes relies on there being more than 100
	// traces.
	su.inlrg_ = StepInterval<int>( 100, 111, 1 );
	su.crlrg_ = StepInterval<int>( 300, 311, 1 );
	su.with2d_ = false;
	Synth::DemoSurvey demo( su );
	ok_ = demo.build( root_.buf(), sSurvey );
	// Kept for SetUp, which then fails each test with this message; the rest of the set-up runs
	// regardless.
	if ( !ok_ ) err_ = demo.errMsg();

	// As od_main: the main window with the set editor's menu, then both
	// passes of the plug-in manager.
	SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
	// The collection's scripts, here and in od_batch.
	SetEnvVar( "OD_EX_DIR", sExDir );
	// Keeps Python from writing bytecode files into the source tree; od_batch inherits the
	// setting.
	SetEnvVar( "PYTHONDONTWRITEBYTECODE", "1" );
	OD::Dirs().libplfdir_ = ORV_LIB_DIR;
	ODMainWin();
	uiAttribDescSetEd::initMainWinMenu();
	PIM().loadAuto( false, true );
	// Has to happen between the passes: once the late pass has run, an editor loaded too early
	// looks like any other.
	for ( const char* nm : sEditorPlugins )
	    if ( PIM().isLoaded(nm) )
		earlyui_.add( nm );
	PIM().loadAuto( true, true );
    }
    static void TearDownTestSuite()
    {
	uiAttribDescSetEd::deleteMainWinEditors();
	// Setting ORV_KEEP_TEST_DATA leaves the survey on disk for inspection. Screenshots go to
	// another folder and stay in either case.
	if ( !GetEnvVarYN("ORV_KEEP_TEST_DATA") ) File::removeDir( root_.buf() );
    }
    void SetUp() override
    { ASSERT_TRUE( ok_ ) << err_.buf(); }

    static BufferString	root_;
    static BufferString	err_;
    static bool		ok_;
    static BufferStringSet earlyui_;
};

BufferString EditorsInODMain::root_;
BufferString EditorsInODMain::err_;
bool EditorsInODMain::ok_ = false;
BufferStringSet EditorsInODMain::earlyui_;


TEST_F( EditorsInODMain, PluginsLoadInTheLatePass )
{
    EXPECT_TRUE( earlyui_.isEmpty() ) << earlyui_.cat(", ").buf();
    for ( const char* nm : sEditorPlugins )
    {
	const PluginManager::Data* d = PIM().findData( nm );
	ASSERT_TRUE( d ) << nm;
	EXPECT_TRUE( d->inited_ ) << nm << ": " << d->errmsg_.buf();
	EXPECT_TRUE( d->isui_ ) << nm;
    }
}


// Each stage feeds the next: the table is entered, the set saved, the file reopened, and the same
// file handed to od_batch. Steps that later ones depend on are therefore asserted.
TEST_F( EditorsInODMain, DefinedSavedReopenedAndComputedAlike )
{
    TestDriver drv;
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    ASSERT_TRUE( mm.triggerAction("Analysis`Attributes 3D...") );
    uiAttribDescSetEd* ed = uiAttribDescSetEd::mainWinEditor( false, false );
    ASSERT_TRUE( ed );

    // Each editor is offered under the collection's group.
    ed->setGroup( "OrvPlugins" );
    const BufferStringSet types = ed->typeNames();
    for ( const auto& rt : roundTrips() )
	EXPECT_TRUE( types.isPresent(rt.dispnm_) ) << rt.dispnm_;

    for ( const auto& rt : roundTrips() )
    {
	SCOPED_TRACE( rt.dispnm_ );
	ASSERT_TRUE( ed->setAttribType(rt.dispnm_) );
	// Fetched anew for each row, after setAttribType, because the current editor depends on the
	// chosen type.
	uiAttrDescEd* aed = ed->curEditor();
	ASSERT_TRUE( aed );
	for ( const auto& act : rt.acts_ )
	    doAct( *aed, act );
	ed->setAttribName( rt.userref_ );
	ASSERT_TRUE( ed->addAttrib() );
	const BufferString fnm = shotFile( rt.shot_ );
	ASSERT_TRUE( ed->grab(fnm) );
	QImage img( fnm.buf() );
	ASSERT_FALSE( img.isNull() );
	EXPECT_GT( img.width(), 400 );
    }

    // Must be registered before saveSet, which brings up this dialog itself.
    drv.onDialog( "Save Attribute Set", []( uiDialog& dlg )
    {
	auto* fld = findByName<uiIOObjSel>( dlg, "Output Attribute Set" );
	ASSERT_TRUE( fld );
	fld->setInputText( sSetName );
	dlg.pressOK();
    } );
    ASSERT_TRUE( ed->saveSet() );
    EXPECT_FALSE( ed->isChanged() );
    PtrMan<IOObj> setobj = IOM().get( ed->storedID() );
    ASSERT_TRUE( setobj );
    const BufferString setfile = setobj->mainFileName();
    ASSERT_TRUE( File::exists(setfile) );
    // The script is stored below the scripts' folder.
    const Desc* scriptdesc = ed->descSet().getDesc(
				ed->descSet().getID("Script params") );
    ASSERT_TRUE( scriptdesc );
    // The full path was typed, and the part equal to OD_EX_DIR has been replaced by the variable.
    // The reopened editor must still show the full path, which checkAct verifies.
    EXPECT_STREQ( scriptdesc->getValParam("exfile")->getStringValue(),
		  "%OD_EX_DIR%/ex_params.py" );

    // A new window on the stored set shows what was typed.
    {
	// A separate window has its own fields, so the values seen here come from the stored set and
	// not from what was left in the first editor.
	uiAttribDescSetEd ed2( nullptr, false );
	drv.queueObjectNames( BufferStringSet({sSetName}),
			      "Open Attribute Set" );
	ASSERT_TRUE( ed2.openSet() );
	for ( const auto& rt : roundTrips() )
	{
	    SCOPED_TRACE( rt.dispnm_ );
	    ASSERT_TRUE( ed2.selectAttrib(rt.userref_) );
	    ASSERT_TRUE( ed2.curEditor() );
	    EXPECT_STREQ( ed2.attribType(), rt.dispnm_ );
	    for ( const auto& act : rt.acts_ )
		checkAct( *ed2.curEditor(), act );
	}
	// Stepping through all attributes only displays them, and must not mark the set as changed.
	EXPECT_FALSE( ed2.isChanged() );
    }
    // Fails if either prepared answer, for the save or the open dialog, was left over.
    drv.expectAllUsed();

    // The stored set and the key=value form compute the same.
    const std::string survargs = std::string(" --survey '") + root_.buf()
			       + "' " + sSurvey;
    // Numbers the output volumes by table row, giving "From set 0" and "From pars 0" for the
    // first, so no run writes over another's result.
    int nr = 0;
    for ( const auto& rt : roundTrips() )
    {
	SCOPED_TRACE( rt.dispnm_ );
	const std::string outset = "From set " + std::to_string(nr);
	const std::string outkv = "From pars " + std::to_string(nr);
	nr++;
	int status = 0;
	// File name, attribute name and output name are in single quotes because they may hold spaces,
	// as "Script params" does; none may contain a single quote.
	std::string out = runBatch( std::string("attrib '") + setfile.buf()
		+ "' -a '" + rt.userref_ + "' -o '" + outset + "'" + survargs,
		status );
	ASSERT_EQ( status, 0 ) << out;
	const std::string kv = rt.kvpars_ ? std::string(rt.kvpars_)
					  : scriptKeyValues();
	out = runBatch( std::string("attrib ") + rt.attrnm_ + " "
		+ kv + " " + rt.kvinputs_ + " --output "
		+ std::to_string(rt.output_) + " -o '" + outkv + "'"
		+ survargs, status );
	ASSERT_EQ( status, 0 ) << out;
	// The other process added entries: read the survey again.
	BufferString err;
	ASSERT_TRUE( IOM().setSurvey(root_.buf(),sSurvey,err) ) << err.buf();
	expectIdenticalVolumes( outset.c_str(), outkv.c_str() );
    }
}


// The time-frequency test panel of the set editor's pane on a trace of the
// demo volume: the spectrum as variable density against "Frequency", the
// EFD modes as wiggles against "Mode".
TEST_F( EditorsInODMain, TestPanelShowsADemoTrace )
{
    TestDriver drv;
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    ASSERT_TRUE( mm.triggerAction("Analysis`Attributes 3D...") );
    uiAttribDescSetEd* ed = uiAttribDescSetEd::mainWinEditor( false, false );
    ASSERT_TRUE( ed );
    struct Panel { const char* type_; const char* button_; const char* axis_;
		   bool wiggles_; const char* shot_; };
    const Panel panels[] = {
	{ "Spectral Decomposition by Local Attribute",
	  "Display Time/Frequency panel", "Frequency", false,
	  "testpanel_spectrum" },
	{ "EFD Modes", "Display EFD Modes panel", "Mode", true,
	  "testpanel_modes" } };
    for ( const auto& p : panels )
    {
	SCOPED_TRACE( p.type_ );
	ASSERT_TRUE( ed->setAttribType(p.type_) );
	uiAttrDescEd* aed = ed->curEditor();
	ASSERT_TRUE( aed );
	doAct( *aed, { Act::Input, "Input Data", nullptr, "[Seismic]" } );
	// Fixes the number of modes, which is the first dimension of the data checked below.
	if ( p.wiggles_ )
	    doAct( *aed, { Act::Spin, "Number of Modes", nullptr, nullptr, 4 } );
	auto* but = EdTest::field<uiPushButton>( *aed, p.button_ );
	ASSERT_TRUE( but );
	but->click();
	ObjectSet<uiTrcPositionDlg> dlgs;
	findAllOfType<uiTrcPositionDlg>( aed, dlgs );
	// Exactly one is required, so that index 0 is certain to be the dialog this click opened.
	ASSERT_EQ( dlgs.size(), 1 );
	dlgs[0]->inlFld()->setValue( 105 );
	dlgs[0]->crlFld()->setValue( 306 );
	drv.close( *dlgs[0], true );
	EXPECT_EQ( drv.nrRecords("error"), 0 );

	ObjectSet<uiFlatViewMainWin> wins;
	findAllOfType<uiFlatViewMainWin>( aed, wins );
	ASSERT_EQ( wins.size(), 1 );
	uiFlatViewer& vwr = *wins[0]->viewer( 0 );
	EXPECT_EQ( vwr.appearance().annot_.x1_.name_, p.axis_ );
	// The flag selects the display: true asks for the wiggle data, false for the variable density
	// data.
	const FlatDataPack* dp = vwr.getPack( p.wiggles_ );
	ASSERT_TRUE( dp );
	EXPECT_EQ( dp->data().info().getSize(0), p.wiggles_ ? 4 : 124 );
	EXPECT_EQ( dp->data().info().getSize(1), 501 );
	const BufferString fnm = shotFile( p.shot_ );
	ASSERT_TRUE( wins[0]->grab(fnm) );
	QImage img( fnm.buf() );
	ASSERT_FALSE( img.isNull() );
	EXPECT_GE( img.height(), 600 );
    }
    // Types and fields were changed here with nothing to save, so the set is marked unchanged
    // before the suite deletes the window.
    ed->setChanged( false );
}
