// The script editor on real scripts: the rows a description makes, the
// step-out and window rules, what is stored, the scripts' folder in the
// stored path, stored interpreters that are kept or give way to the
// default, stored scripts that are kept, help texts,
// when the script is asked again, and misbehaving scripts.

#include "attribedtesthelp.h"
#include "scriptfixture.h"
#include "uitesthelp.h"
#include "extproc.h"
#include "scriptcalc.h"
#include "uidaxhelp.h"
#include "uibutton.h"
#include "uifileinput.h"
#include "uipossubsel.h"
#include "uitable.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "pythonaccess.h"
#include "surveyfixture.h"
#include <chrono>
#include <fstream>
#include <sys/stat.h>

// Entry points of the two plug-ins, called directly from SetUp. They return null on success, hence
// the ASSERT_FALSE there.
extern "C" const char* InitScriptCalcPlugin();
extern "C" const char* InituiScriptCalcPlugin();

using namespace Attrib;

namespace
{

// Scripts made for the editor tests; the misbehaving ones come from scriptfx::fixture instead.
BufferString edFixture( const char* nm )
{ return BufferString( EDITOR_FIXTURE_DIR, "/", nm ); }

// Gives each test a fresh temporary survey, both plug-ins initialised, and one current editor with
// its description. choose() and read() replace ed_ and desc_, so a reference to the earlier
// editor, or to a field found in it, is dead after the next call. commit() writes the current
// editor into desc_, where par() reads the outcome.
struct ScriptEdTest : public ::testing::Test
{
    void SetUp() override
    {
	// Python then writes no bytecode files, so running the fixtures adds nothing to their source
	// folder.
	SetEnvVar( "PYTHONDONTWRITEBYTECODE", "1" );
	// The timeout is shared by the whole process and the bad-script tests change it, so SetUp and
	// TearDown both put 0 back and no test inherits another's value.
	ExtProc::setQueryTimeout( 0 );
	root_ = File::makeTempDir( "scripted" );
	SurveyInfo si;
	// A tiny survey: 5 by 5 positions and 101 samples, from 0 to 0.4 in steps of 0.004.
	si.setName( "Script editor test" );
	si.setRanges( StepInterval<int>(1,5,1), StepInterval<int>(1,5,1),
		      StepInterval<float>(0.f,0.4f,0.004f) );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.buf(),"ScriptEd",si,err) )
	    << err.buf();
	// Initialised once the survey is in place. SetUp runs for each test, so within one process
	// these calls must also return null when repeated.
	ASSERT_FALSE( InitScriptCalcPlugin() );
	ASSERT_FALSE( InituiScriptCalcPlugin() );
    }
    void TearDown() override
    {
	// The editor goes first, before the check for left-over processes and before the survey folder
	// disappears.
	ed_.reset();
	ExtProc::setQueryTimeout( 0 );
	// Cleared here as well as in the tests, because a failed ASSERT leaves a test body before its
	// own clean-up.
	SetEnvVar( "ORV_EDTEST_QUERY_LOG", nullptr );
	SetEnvVar( "PYTHONPATH", nullptr );
	EXPECT_TRUE( scriptfx::children().empty() )
	    << "a script process was left behind";
	File::removeDir( root_.buf() );
    }

    // A description naming the script, run by the test's Python.
    RefMan<Desc> scriptDesc( const char* script ) const
    {
	RefMan<Desc> desc = EdTest::newDesc( "ScriptCalc" );
	desc->getValParam( "interpfile" )->setValue( scriptfx::python() );
	desc->getValParam( "exfile" )->setValue( script );
	return desc;
    }
    // As a user: a new description, then the script typed in.
    uiAttrDescEd& choose( const char* script )
    {
	ed_ = EdTest::makeEditor( "ScriptCalc" );
	desc_ = EdTest::newDesc( "ScriptCalc" );
	desc_->getValParam( "interpfile" )->setValue( scriptfx::python() );
	EXPECT_FALSE( ed_->setParameters(*desc_) );	// no script yet
	// Typing the path makes the editor ask the script and build its rows, so script-dependent
	// fields can be looked up only after this.
	EdTest::type( *ed_, "External File", script );
	return *ed_;
    }
    // A description naming the script, shown in a new editor.
    uiAttrDescEd& read( const char* script, bool expectok=true )
    {
	ed_ = EdTest::makeEditor( "ScriptCalc" );
	desc_ = scriptDesc( script );
	EXPECT_EQ( ed_->setParameters(*desc_), expectok ) << script;
	return *ed_;
    }
    // Finds a button by its exact tooltip. Null when none matches, so callers assert before they
    // click.
    uiToolButton* button( const char* tip )
    {
	for ( auto* c : ed_->children() )
	    if ( auto* tb = dynamic_cast<uiToolButton*>(c) )
		if ( BufferString(tb->toolTip().getFullString()) == tip )
		    return tb;
	return nullptr;
    }
    // Looked up anew at each call, because ed_ is replaced in the course of a test.
    uiTable* table()
    { return findByName<uiTable>( ed_.get(), "Script parameters" ); }
    // Returns how many changes this one write made to desc_, since the counter starts at 0 on each
    // call. A value that already matches does not count.
    unsigned int commit()
    {
	unsigned int nrchg = 0;
	ed_->setChangeTracker( ChangeTracker(&nrchg) );
	EXPECT_TRUE( ed_->getParameters(*desc_) );
	return nrchg;
    }
    const ValParam& par( const char* key ) const
    { return *desc_->getValParam( key ); }

    // Plays the user at message boxes and file dialogs: answers are queued beforehand, and what
    // was shown is found again with findRecord.
    TestDriver			drv_;
    // Catches logged errors, such as the one for an extra parameter of unknown type.
    OD::LogRecorder		log_;
    BufferString		root_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
};

} // namespace


// The expected rows and values are those that full.py declares, so a change to the fixture's
// defaults has to be made here too.
TEST_F( ScriptEdTest, RowsFromTheScriptsDescription )
{
    uiAttrDescEd& ed = choose( edFixture("full.py") );
    uiTable* tbl = table();
    ASSERT_TRUE( tbl );
    // 2 inputs, output, step-out, window, 3 extras, selection, 2 numbers;
    // the extra of an unknown type makes no row.
    EXPECT_EQ( tbl->nrRows(), 11 );
    EXPECT_TRUE( log_.hasError("Unknown Keytype: Colour") );
    EXPECT_TRUE( findByName<uiAttrSel>(&ed,"A") );
    EXPECT_TRUE( findByName<uiAttrSel>(&ed,"B") );
    auto* out = EdTest::field<uiGenInput>( ed, "Output" );
    ASSERT_TRUE( out );
    // The row and the combo box inside it share the name Output, so the box is searched within the
    // field and not in the whole editor.
    auto* outcb = findByName<uiComboBox>( out, "Output" );
    ASSERT_TRUE( outcb );
    EXPECT_EQ( outcb->items(), BufferStringSet({"Sum","Centre"}) );
    // "Same": only the inline step-out.
    auto* so = EdTest::field<uiStepOutSel>( ed, "Stepout" );
    ASSERT_TRUE( so );
    EXPECT_TRUE( EdTest::isShown(*so,"Inl Stepout") );
    EXPECT_FALSE( EdTest::isShown(*so,"Crl Stepout") );
    auto* win = EdTest::field<uiGenInput>( ed, "Z Window (samples)" );
    ASSERT_TRUE( win );
    EXPECT_EQ( win->getIInterval(), Interval<int>(3,4) );
    auto* sel = EdTest::field<uiGenInput>( ed, "Selection" );
    ASSERT_TRUE( sel );
    // The row is found under the fixed name Selection, while the title the user sees is the
    // script's own, Mode.
    EXPECT_STREQ( sel->titleText().getFullString(), "Mode" );
    EXPECT_EQ( sel->getIntValue(), 1 );
    EXPECT_EQ( EdTest::field<uiGenInput>(ed,"Scale")->getFValue(), 2.f );
    EXPECT_EQ( EdTest::field<uiGenInput>(ed,"Bias")->getFValue(), -0.5f );
    EXPECT_EQ( EdTest::field<uiGenInput>(ed,"Gain")->getFValue(), 1.5f );
    EXPECT_STREQ( EdTest::field<uiGenInput>(ed,"Method")->text(), "Exact" );
    auto* help = findByName<uiToolButton>( &ed, "contexthelp" );
    ASSERT_TRUE( help );
    EXPECT_TRUE( help->isDisplayed() );
}


TEST_F( ScriptEdTest, SameStepoutAndWindowMinimums )
{
    uiAttrDescEd& ed = choose( edFixture("full.py") );
    auto* so = EdTest::field<uiStepOutSel>( ed, "Stepout" );
    auto* win = EdTest::field<uiGenInput>( ed, "Z Window (samples)" );
    ASSERT_TRUE( so && win );
    // The one visible box drives both directions, so typing 3 gives a step-out of 3,3.
    EdTest::type( *so, "Inl Stepout", "3" );
    EXPECT_EQ( so->getBinID(), BinID(3,3) );
    // Below the minimum of 1.
    EdTest::type( *so, "Inl Stepout", "0" );
    EXPECT_EQ( so->getBinID(), BinID(1,1) );
    EdTest::type( *so, "Inl Stepout", "3" );
    // Minimum [-2,2]: 1 before and 0 after become 2 and 2.
    EdTest::type( *win, "Samples before", "1" );
    EdTest::type( *win, "Samples after", "0" );
    EXPECT_EQ( win->getIInterval(), Interval<int>(2,2) );
    EdTest::type( *win, "Samples after", "7" );
    commit();
    EXPECT_EQ( par("stepout").getIntValue(0), 3 );
    EXPECT_EQ( par("stepout").getIntValue(1), 3 );
    // The field counts samples before as a positive number and the parameter stores them negated.
    // The 2 that came from the minimum stays when only the other side is typed, so 2 and 7 become
    // -2 and 7.
    EXPECT_EQ( par("zmargin").getIntValue(0), -2 );
    EXPECT_EQ( par("zmargin").getIntValue(1), 7 );
}


TEST_F( ScriptEdTest, SymmetricAndHiddenWindows )
{
    uiAttrDescEd& ed = choose( edFixture("symmetric.py") );
    auto* win = EdTest::field<uiGenInput>( ed, "Z Window (+/-samples)" );
    ASSERT_TRUE( win );
    EXPECT_TRUE( EdTest::isShown(*win,"Samples before") );
    EXPECT_FALSE( EdTest::isShown(*win,"Samples after") );
    EXPECT_FALSE( findByName<uiStepOutSel>(&ed,"Stepout") );
    // Only the first box is visible, and its one number is stored mirrored: 4 becomes -4 and 4.
    EdTest::type( *win, "Samples before", "4" );
    commit();
    EXPECT_EQ( par("zmargin").getIntValue(0), -4 );
    EXPECT_EQ( par("zmargin").getIntValue(1), 4 );
    // The minimum [-1,1] holds here too.
    EdTest::type( *win, "Samples before", "0" );
    commit();
    EXPECT_EQ( par("zmargin").getIntValue(0), -1 );
    EXPECT_EQ( par("zmargin").getIntValue(1), 1 );

    // Hidden: no rows, stored as the script declares them.
    uiAttrDescEd& hed = choose( edFixture("hidden.py") );
    // ed and win belong to the editor that choose() has just replaced; from here on only hed may
    // be used.
    EXPECT_FALSE( findByName<uiStepOutSel>(&hed,"Stepout") );
    EXPECT_FALSE( findByName<uiGenInput>(&hed,"Z Window (samples)") );
    // The row that is left is neither the step-out nor the window, yet the commit below must still
    // store both, as -5,6 and 2,3.
    EXPECT_EQ( table()->nrRows(), 1 );
    commit();
    EXPECT_EQ( par("zmargin").getIntValue(0), -5 );
    EXPECT_EQ( par("zmargin").getIntValue(1), 6 );
    EXPECT_EQ( par("stepout").getIntValue(0), 2 );
    EXPECT_EQ( par("stepout").getIntValue(1), 3 );
}


// A number is stored under its own parN key and not by its place among the rows: in full.py Scale
// is par0 and Bias is par2, with no field for par1.
TEST_F( ScriptEdTest, NumberedParametersFromTheirOwnFields )
{
    uiAttrDescEd& ed = choose( edFixture("full.py") );
    // Planted after the editor has read the description, in a parameter without a field; the
    // commit must leave it at 9.
    desc_->getValParam( "par1" )->setValue( 9.f );
    EdTest::type( ed, "Scale", "2.5" );
    EdTest::type( ed, "Bias", "" );
    EdTest::choose( ed, "Selection", 2 );
    commit();
    EXPECT_EQ( par("par0").getFValue(), 2.5f );
    EXPECT_TRUE( mIsUdf(par("par2").getFValue()) );	// left empty
    EXPECT_EQ( par("par1").getFValue(), 9.f );		// not the script's
    EXPECT_EQ( par("selection").getIntValue(), 2 );
    // Read back into a new editor: the same values; the empty number
    // shows its default, which is then written.
    auto ed2 = EdTest::makeEditor( "ScriptCalc" );
    ASSERT_TRUE( ed2->setParameters(*desc_) );
    EXPECT_EQ( EdTest::field<uiGenInput>(*ed2,"Scale")->getFValue(), 2.5f );
    // The default shown here is 0, not the -0.5 that appears when full.py is newly chosen.
    EXPECT_EQ( EdTest::field<uiGenInput>(*ed2,"Bias")->getFValue(), 0.f );
    EXPECT_EQ( EdTest::field<uiGenInput>(*ed2,"Selection")->getIntValue(), 2 );
    unsigned int nrchg = 0;
    ed2->setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed2->getParameters(*desc_) );
    // Only par2 changes, from undefined to 0. The second write below leaves the count at 1, which
    // shows that values already stored are not counted again.
    EXPECT_EQ( nrchg, 1u );
    EXPECT_EQ( par("par2").getFValue(), 0.f );
    ASSERT_TRUE( ed2->getParameters(*desc_) );
    EXPECT_EQ( nrchg, 1u );
}


TEST_F( ScriptEdTest, ExtraParametersStoredAsTheScriptDeclaredThem )
{
    uiAttrDescEd& ed = choose( edFixture("full.py") );
    EdTest::type( ed, "Gain", "0.25" );
    auto* method = EdTest::field<uiGenInput>( ed, "Method" );
    ASSERT_TRUE( method );
    // Index 0 is Fast. The fixture starts at Exact and Gain at 1.5, so both extras now differ from
    // their defaults and a stored default would be noticed.
    method->setValue( 0 );
    commit();
    const BufferString enc = par( "encodedpars" ).getStringValue();
    ASSERT_FALSE( enc.isEmpty() );
    // Decoded by Python's own JSON and URL modules.
    const BufferString outfnm = FilePath( root_.buf(), "decoded.txt" ).fullPath();
    // The shell passes both the Python code and the encoded value in single quotes, so neither may
    // contain one. The output goes to a file because std::system returns only a status.
    const BufferString cmd( ORV_PYTHON, " -c 'import json,urllib.parse,sys; "
	"d=json.loads(urllib.parse.unquote(sys.argv[1])); "
	"print(d[\"Gain\"][\"Type\"], d[\"Gain\"][\"Value\"], "
	"d[\"Method\"][\"Type\"], d[\"Method\"][\"Value\"], "
	"\",\".join(d[\"Method\"][\"Options\"]), d[\"Table\"][\"Type\"], "
	"sorted(d))' '" );
    const BufferString full( cmd.buf(), enc.buf(), "' > '",
			     outfnm.buf(), "'" );
    ASSERT_EQ( std::system(full.buf()), 0 ) << full.buf();
    std::ifstream strm( outfnm.buf() );
    std::string line;
    std::getline( strm, line );
    // Odd is the extra of unknown type: it has no row in the table, yet it is stored along with
    // the others.
    EXPECT_EQ( line, "Number 0.25 Select Fast Fast,Exact File "
		     "['Gain', 'Method', 'Odd', 'Table']" );
}


TEST_F( ScriptEdTest, FileParametersStartInTheDataFolder )
{
    const BufferString datadir = GetDataDir();
    const BufferString tables = FilePath( datadir.buf(), "tables" ).fullPath();
    ASSERT_TRUE( File::createDir(tables) );
    uiAttrDescEd& ed = choose( edFixture("filepars.py") );
    // The row's name, the folder and filter its browse dialog starts with, and the text the field
    // shows at first. A pattern such as *.tbl belongs in the filter, so that field stays empty; an
    // absolute path keeps its own folder, as with /etc and hostname.
    struct FileCase { const char* fld_; BufferString dir_; const char* filter_;
		      const char* text_; };
    const FileCase cases[] = {
	{ "Relative", tables, "", "t1.txt" },
	{ "Wildcard", tables, "*.tbl", "" },
	{ "Absolute", "/etc", "", "hostname" },
	// Leaves the data folder: the data folder itself.
	{ "Outside", datadir, "", "x.txt" },
    };
    for ( const auto& c : cases )
    {
	auto* fld = EdTest::field<uiFileInput>( ed, c.fld_ );
	ASSERT_TRUE( fld );
	EXPECT_EQ( fld->setup().defseldir_, c.dir_ ) << c.fld_;
	EXPECT_EQ( fld->setup().filter_, c.filter_ ) << c.fld_;
	EXPECT_STREQ( fld->text(), c.text_ ) << c.fld_;
    }
    // The browse button opens there.
    auto* rel = EdTest::field<uiFileInput>( ed, "Wildcard" );
    // Queued before doSelect opens the dialog. Cancelling is enough, since only the starting
    // folder in the record matters.
    drv_.queueFileCancel( "Wildcard" );
    rel->doSelect( nullptr );
    const auto* rec = drv_.findRecord( "file", "Wildcard" );
    ASSERT_TRUE( rec );
    EXPECT_TRUE( rec->extras_.isPresent(BufferString("dir=",tables.buf())) )
	<< rec->extras_.cat("; ").buf();
}


TEST_F( ScriptEdTest, ScriptsFolderInTheStoredPath )
{
    // The scripts' folder is a static that outlives this test, so its value is kept and put back
    // at the end.
    const BufferString keep = ScriptCalc::exdir_;
    const BufferString exdir = FilePath( root_.buf(), "orvpy" ).fullPath();
    // This name begins with the whole of the other folder's name. A plain prefix comparison would
    // take the script beside for one inside and store it as %OD_EX_DIR%2/full.py.
    const BufferString sibling = FilePath( root_.buf(), "orvpy2" ).fullPath();
    ASSERT_TRUE( File::createDir(exdir) && File::createDir(sibling) );
    const BufferString inside = FilePath( exdir.buf(), "sub", "full.py" ).fullPath();
    const BufferString beside = FilePath( sibling.buf(), "full.py" ).fullPath();
    ASSERT_TRUE( File::createDir(FilePath(exdir.buf(),"sub").fullPath()) );
    for ( const auto& fnm : { inside, beside } )
	ASSERT_TRUE( File::copy(edFixture("full.py").buf(),fnm.buf()) );
    // The copies import the shared bits from the fixtures.
    SetEnvVar( "PYTHONPATH", EDITOR_FIXTURE_DIR );

    // The folder setting, the script chosen under it, and the text expected in exfile. The
    // trailing slash in the second case must make no difference to what is stored.
    struct PathCase { BufferString exdir_; BufferString script_;
		      BufferString stored_; };
    const PathCase cases[] = {
	{ exdir, inside, "%OD_EX_DIR%/sub/full.py" },
	{ BufferString(exdir.buf(),"/"), inside, "%OD_EX_DIR%/sub/full.py" },
	{ exdir.buf(), beside, beside },	// a name starting the same
	{ "", inside, inside },			// no scripts' folder
    };
    for ( const auto& c : cases )
    {
	ScriptCalc::exdir_ = c.exdir_;
	choose( c.script_.buf() );
	commit();
	EXPECT_STREQ( par("exfile").getStringValue(), c.stored_.buf() );
	// Read back: the full path in the field, nothing changes.
	auto ed2 = EdTest::makeEditor( "ScriptCalc" );
	ASSERT_TRUE( ed2->setParameters(*desc_) );
	auto* fld = EdTest::field<uiFileInput>( *ed2, "External File" );
	ASSERT_TRUE( fld );
	EXPECT_EQ( fld->fileName(), c.script_ );
	unsigned int nrchg = 0;
	ed2->setChangeTracker( ChangeTracker(&nrchg) );
	ASSERT_TRUE( ed2->getParameters(*desc_) );
	// No change means that the full path in the field turns back into exactly the text it was read
	// from, so merely opening and accepting a set does not alter it.
	EXPECT_EQ( nrchg, 0u ) << c.script_.buf();
    }
    // A stored path from another system, with backslashes.
    ScriptCalc::exdir_ = exdir;
    // Must open as the same file as the form with forward slashes, although a backslash is no
    // separator on this platform.
    desc_->getValParam( "exfile" )->setValue( "%OD_EX_DIR%\\sub\\full.py" );
    auto ed3 = EdTest::makeEditor( "ScriptCalc" );
    ASSERT_TRUE( ed3->setParameters(*desc_) );
    EXPECT_EQ( EdTest::field<uiFileInput>(*ed3,"External File")->fileName(),
	       inside );
    SetEnvVar( "PYTHONPATH", nullptr );
    ScriptCalc::exdir_ = keep;
}


TEST_F( ScriptEdTest, StoredInterpreterIsKept )
{
    SetEnvVar( "ORV_EDTEST_PYTHON", scriptfx::python() );
    ed_ = EdTest::makeEditor( "ScriptCalc" );
    desc_ = scriptDesc( edFixture("symmetric.py") );
    // The variable leads to the test's Python, so the script can run, while the field and the
    // stored value must keep the unexpanded text.
    desc_->getValParam( "interpfile" )->setValue( "%ORV_EDTEST_PYTHON%" );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    ed_->finalise();	// laid out: a stored interpreter stays
    auto* interp = EdTest::field<uiFileInput>( *ed_,
					       "Interpreter (optional)" );
    ASSERT_TRUE( interp );
    EXPECT_STREQ( interp->text(), "%ORV_EDTEST_PYTHON%" );
    EXPECT_TRUE( findByName<uiGenInput>(ed_.get(),"Z Window (+/-samples)") );
    // scriptDesc sets no encodedpars, so the first write fills it in. An interpreter rewritten as
    // its expanded path would make the count 2.
    EXPECT_EQ( commit(), 1u );	// encodedpars only
    EXPECT_STREQ( par("interpfile").getStringValue(), "%ORV_EDTEST_PYTHON%" );

    SetEnvVar( "ORV_EDTEST_PYTHON", nullptr );
}


// A set stored on another machine opens with this one's default
// interpreter, and the user is told which replaced which.
TEST_F( ScriptEdTest, StoredInterpreterNotRunnableHereFallsBack )
{
    FilePath keepenv;
    // The Python environment is a process-wide setting. hadenv remembers whether there was a path
    // to restore at the end or whether null must be set.
    const bool hadenv = OD::PythA().GetPythonEnvPath( keepenv );
    // The test's Python as the default: <env>/bin/python3.
    const FilePath bindir( FilePath(scriptfx::python()).pathOnly().buf() );
    // bindir is <env>/bin, so taking pathOnly once more gives the <env> that is set here.
    OD::PythA().setPythonEnvPath( bindir.pathOnly().buf() );
    const BufferString def = uiDaxHelp::GetPythonInterpPath().fullPath();
    ASSERT_TRUE( File::isExecutable(def.buf()) ) << def.buf();

    const BufferString plain = FilePath( root_.buf(), "python3" ).fullPath();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // mode is set. With mode 0644 it exists and can be read, but not executed.
    std::ofstream( plain.buf() ) << "#!/bin/sh\n";
    ::chmod( plain.buf(), 0644 );
    SetEnvVar( "ORV_EDTEST_NOPYTHON", nullptr );
    // Four ways of not being runnable: a path from another machine, a file without execute
    // permission, a folder, and a variable that is not set.
    const char* stored[] = { "/opt/elsewhere/conda/bin/python",
			     plain.buf(), root_.buf(), "%ORV_EDTEST_NOPYTHON%" };
    for ( const char* interp : stored )
    {
	// Clears the records of the previous round, so that the count of one message below is for this
	// interpreter alone.
	drv_.clear();
	ed_ = EdTest::makeEditor( "ScriptCalc" );
	desc_ = scriptDesc( edFixture("symmetric.py") );
	desc_->getValParam( "interpfile" )->setValue( interp );
	EXPECT_TRUE( ed_->setParameters(*desc_) ) << interp;
	ed_->finalise();
	const auto* msg = drv_.findRecord( "message" );
	ASSERT_TRUE( msg ) << interp;
	EXPECT_TRUE( msg->text_.contains(interp) ) << msg->text_.buf();
	EXPECT_TRUE( msg->text_.contains(def.buf()) ) << msg->text_.buf();
	// Counted after finalise, so the replacement must not be reported a second time when the
	// editor is laid out.
	EXPECT_EQ( drv_.nrRecords("message"), 1 ) << interp;
	EXPECT_FALSE( drv_.findRecord("error") ) << interp;
	EXPECT_STREQ( EdTest::field<uiFileInput>(*ed_,"Interpreter (optional)")
			->text(), def.buf() );
	// The script's rows, as with the default chosen by hand.
	ASSERT_TRUE( table() );
	EXPECT_EQ( table()->nrRows(), 2 ) << interp;
	EXPECT_TRUE( findByName<uiGenInput>(ed_.get(),"Z Window (+/-samples)") );
	commit();
	EXPECT_STREQ( par("interpfile").getStringValue(), def.buf() );
    }
    OD::PythA().setPythonEnvPath( hadenv ? keepenv.fullPath().buf() : nullptr );
}


TEST_F( ScriptEdTest, UnreadableScriptKeepsItsPath )
{
    const char* gone = "/nonexistent/share/orvpy/full.py";
    read( gone, false );
    EXPECT_TRUE( drv_.findRecord("message","Script file not found") );
    EXPECT_FALSE( drv_.findRecord("error") );	// not run
    auto* fld = EdTest::field<uiFileInput>( *ed_, "External File" );
    ASSERT_TRUE( fld );
    EXPECT_EQ( fld->fileName(), gone );
    // Comparing the whole definition string shows that a refused getParameters changed no
    // parameter in it, not just that exfile survived.
    const BufferString before = desc_->getDefStr();
    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    EXPECT_FALSE( ed_->getParameters(*desc_) );
    EXPECT_EQ( desc_->getDefStr(), before );
    EXPECT_STREQ( par("exfile").getStringValue(), gone );
}


TEST_F( ScriptEdTest, OnlyWebHelpIsOpened )
{
    // The help of full.py is a web address and is opened. That of symmetric.py is a file address,
    // which must only be shown in a message.
    struct HelpCase { const char* script_; bool opened_; };
    for ( const HelpCase hc : { HelpCase{"full.py",true},
				HelpCase{"symmetric.py",false} } )
    {
	drv_.clear();
	uiAttrDescEd& ed = choose( edFixture(hc.script_) );
	auto* help = findByName<uiToolButton>( &ed, "contexthelp" );
	ASSERT_TRUE( help );
	ASSERT_TRUE( help->isDisplayed() );
	help->click();
	EXPECT_EQ( drv_.nrRecords("url"), hc.opened_ ? 1 : 0 ) << hc.script_;
	if ( hc.opened_ )
	    EXPECT_TRUE( drv_.findRecord("url","https://example.org/orvpy/full") );
	else
	{
	    const auto* rec = drv_.findRecord( "message", "Help of the script" );
	    ASSERT_TRUE( rec );
	    EXPECT_TRUE( rec->extras_.isPresent("file:///etc/passwd") )
		<< rec->text_.buf();
	}
    }
}


TEST_F( ScriptEdTest, AskedAgainOnlyForAnotherInterpreterOrOnReload )
{
    const BufferString qlog = FilePath( root_.buf(), "queries.txt" ).fullPath();
    SetEnvVar( "ORV_EDTEST_QUERY_LOG", qlog.buf() );
    // The log gains a line each time the script is asked, so its line count is the number of
    // queries. A log that does not exist yet counts as 0.
    auto nrQueries = [&qlog]()
    {
	std::ifstream strm( qlog.buf() );
	int nr = 0;
	std::string line;
	while ( std::getline(strm,line) ) nr++;
	return nr;
    };
    uiAttrDescEd& ed = choose( edFixture("symmetric.py") );
    EXPECT_EQ( nrQueries(), 1 );
    // The set editor shows the stored description again.
    commit();
    ASSERT_TRUE( ed.setParameters(*desc_) );
    EXPECT_EQ( nrQueries(), 1 );
    // The same interpreter chosen again in the browse dialog.
    auto* interp = EdTest::field<uiFileInput>( ed, "Interpreter (optional)" );
    ASSERT_TRUE( interp );
    drv_.queueFile( scriptfx::python(), "Interpreter" );
    interp->doSelect( nullptr );
    EXPECT_EQ( nrQueries(), 1 );
    // The reload button always asks.
    uiToolButton* reload = button( "Force script reload" );
    ASSERT_TRUE( reload );
    reload->click();
    EXPECT_EQ( nrQueries(), 2 );
    reload->click();
    EXPECT_EQ( nrQueries(), 3 );
    // Another interpreter: asked again.
    const BufferString link = FilePath( root_.buf(), "python3" ).fullPath();
    // The link runs the same Python under another path. The script must still be asked again, so
    // the path decides and not the program behind it.
    ASSERT_EQ( ::symlink(scriptfx::python(),link.buf()), 0 );
    EdTest::type( *interp, "Interpreter (optional)", link.buf() );
    EXPECT_STREQ( interp->text(), link.buf() );
    EXPECT_EQ( nrQueries(), 4 );
    SetEnvVar( "ORV_EDTEST_QUERY_LOG", nullptr );
}


TEST_F( ScriptEdTest, ScriptWithoutInputsLeavesTheInputAlone )
{
    uiAttrDescEd& ed = choose( edFixture("noinput.py") );
    // Both calls must succeed although the script declares no inputs, and the one input the
    // description already has must remain.
    EXPECT_TRUE( ed.setInput(*desc_) );
    EXPECT_TRUE( ed.getInput(*desc_) );
    EXPECT_EQ( desc_->nrInputs(), 1 );
    desc_->selectOutput( 0 );
    EXPECT_TRUE( ed.setOutput(*desc_) );
    EXPECT_TRUE( ed.getOutput(*desc_) );
    EXPECT_EQ( desc_->selectedOutput(), 0 );
    commit();
    // Nothing was typed in this test, so the 3 is a starting value that the commit wrote.
    EXPECT_EQ( par("par1").getFValue(), 3.f );
}


// The script attribute's misbehaving scripts, chosen in the editor.
struct BadScript
{
    // Ends up in the test's name, where GoogleTest accepts only letters, digits and underscores,
    // and each name must be unique.
    const char*	name_;
    const char*	script_;
    const char*	detail_;	// among the error's details
};

// Deriving from ScriptEdTest brings its SetUp and TearDown along, including the check for
// processes left behind.
class ScriptEdBadScript : public ScriptEdTest,
			  public ::testing::WithParamInterface<BadScript> {};

TEST_P( ScriptEdBadScript, ClearMessageNoHangNoChildLeft )
{
    const BadScript& bs = GetParam();
    // Short, so that hang_query.py is given up soon. The detail expected for that script quotes
    // this number, so the two must change together.
    ExtProc::setQueryTimeout( 2 );
    const auto start = std::chrono::steady_clock::now();
    choose( scriptfx::fixture(bs.script_).buf() );
    const double secs = std::chrono::duration<double>(
			std::chrono::steady_clock::now() - start ).count();
    // Looser than the timeout of 2 s, to leave room for starting Python and for ending the
    // process.
    EXPECT_LT( secs, 10. );
    const auto* rec = drv_.findRecord( "error",
				       "Error encountered running script file" );
    ASSERT_TRUE( rec ) << bs.script_;
    EXPECT_TRUE( rec->extras_.cat("\n").contains(bs.detail_) )
	<< rec->extras_.cat("\n").buf();
    EXPECT_EQ( table()->nrRows(), 0 );
    EXPECT_TRUE( scriptfx::children().empty() );
    // The script gave no usable description, so there is nothing to set inputs from and the editor
    // must refuse.
    EXPECT_FALSE( ed_->getInput(*desc_) );
}

// The lambda turns name_ into the last part of the test's name, so the hanging script runs as
// Fixtures/ScriptEdBadScript.ClearMessageNoHangNoChildLeft/hangs.
INSTANTIATE_TEST_SUITE_P( Fixtures, ScriptEdBadScript, ::testing::Values(
    BadScript{ "exits", "exit_query.py", "exited abnormally" },
    BadScript{ "empty", "empty_query.py", "no JSON parameter string returned" },
    BadScript{ "garbage", "bad_json.py", "is not valid JSON" },
    BadScript{ "warning", "warn_stderr.py",
	       "warning: the script had something to say" },
    BadScript{ "hangs", "hang_query.py", "did not answer within 2 s" } ),
    []( const auto& info ) { return std::string( info.param.name_ ); } );


// The picture is meant for people to look at; the test checks only that it gets written. It is
// kept outside root_, so TearDown does not remove it.
TEST_F( ScriptEdTest, ScreenshotWithEveryKindOfRow )
{
    uiAttrDescEd& ed = choose( edFixture("full.py") );
    const BufferString dir( ORV_SCREENSHOT_DIR );
    // The result is not checked because the folder may be there from an earlier run; if it cannot
    // be made, the grab below fails.
    File::createDir( dir );
    const BufferString fnm = FilePath( dir.buf(), "script_editor_rows.png" )
				.fullPath();
    ASSERT_TRUE( ed.grab(fnm) );
    EXPECT_TRUE( File::exists(fnm) );
}
