// The attribute set editor window: descriptions added through editors of
// the factory, change tracking, storage in the data store and in files,
// removal, asking to save when leaving, evaluation copies, the main menu
// entries and a screenshot.
#include "uitesthelp.h"
#include "attribtestutil.h"
#include "testproviders.h"
#include "uiattribdescseted.h"
#include "uiattribfactory.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uilistbox.h"
#include "uiodmain.h"
#include "uiscreenshots.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include <QImage>
#include <memory>
#include <string>

using namespace Attrib;

namespace
{
// "TestMargin": input and sample gate; the gate start can be evaluated.
class uiMarginEd : public uiAttrDescEd
{
public:
    uiMarginEd( uiParent* p, bool is2d )
	: uiAttrDescEd(p,is2d,HelpKey("dax","test"))
    {
	// The order matters: gatefld_ is attached below inpfld_, so the input field has to exist
	// first.
	inpfld_ = createInpFld( is2d );
	gatefld_ = new uiGenInput( this, uiString("Sample gate"),
				   IntInpIntervalSpec() );
	gatefld_->attach( alignedBelow, inpfld_ );
    }
    static uiAttrDescEd* create( uiParent* p, bool is2d )
    { return new uiMarginEd( p, is2d ); }
    const char* attribName() const override	{ return "TestMargin"; }
    // Appends to eps without emptying it, so a caller that reuses its list must clear it. Index 0
    // is the gate start, the same value index that setParameters() and getParameters() use; the
    // stop at index 1 is not offered.
    void getEvalParams( TypeSet<EvalParam>& eps ) const override
    {
	EvalParam ep( uiString("Gate start"), "margin" );
	ep.evalidx_ = 0;
	eps.add( ep );
    }
    // Fills the pane from d. A description of another type is refused before any field is touched;
    // one without "margin" is accepted and leaves the gate field as it was.
    bool setParameters( const Desc& d ) override
    {
	if ( BufferString(d.attribName()) != attribName() ) return false;
	if ( const ValParam* vp = d.getValParam("margin") )
	    gatefld_->setValue( Interval<int>( int(vp->getFValue(0)),
					       int(vp->getFValue(1)) ) );
	return true;
    }
    // Writes the pane's gate into d, but only where it differs from what d holds. Looking at a
    // description and moving on must not mark the set as changed: with -4,4 in both places nothing
    // is written, with -1,1 in the field both values are stored and chtr_ is told.
    bool getParameters( Desc& d ) override
    {
	if ( BufferString(d.attribName()) != attribName() ) return false;
	ValParam* vp = d.getValParam( "margin" );
	const Interval<int> g = gatefld_->getIInterval();
	// The parameter holds floats and the field holds integers, so the stored values are cast
	// before comparing: -4.f becomes -4 and matches a gate start of -4.
	if ( vp && (int(vp->getFValue(0)) != g.start
		 || int(vp->getFValue(1)) != g.stop) )
	{
	    vp->setValue( float(g.start), 0 );
	    vp->setValue( float(g.stop), 1 );
	    chtr_.setChanged();
	}
	return true;
    }
    // Input 0 is the only one this pane handles; setInput() and getInput() must use the same
    // index.
    bool setInput( const Desc& d ) override { return putInp( inpfld_, d, 0 ); }
    bool getInput( Desc& d ) override	{ return fillInp( inpfld_, d, 0 ); }
    uiAttrSel*	inpfld_;
    uiGenInput*	gatefld_;
};

// "TestMulti": input and the output choice.
class uiMultiEd : public uiAttrDescEd
{
public:
    uiMultiEd( uiParent* p, bool is2d )
	: uiAttrDescEd(p,is2d,HelpKey("dax","test"))
    {
	inpfld_ = createInpFld( is2d );
	// The position in this list is the output number itself: "Value" is 0, "Double" 1 and "Z" 2.
	// Reordering the names would make setOutput() and getOutput() select other outputs.
	outfld_ = new uiGenInput( this, uiString("Output"), StringListInpSpec(
			BufferStringSet({"Value","Double","Z"})) );
	outfld_->attach( alignedBelow, inpfld_ );
    }
    static uiAttrDescEd* create( uiParent* p, bool is2d )
    { return new uiMultiEd( p, is2d ); }
    const char* attribName() const override	{ return "TestMulti"; }
    bool setInput( const Desc& d ) override { return putInp( inpfld_, d, 0 ); }
    bool getInput( Desc& d ) override	{ return fillInp( inpfld_, d, 0 ); }
    bool setOutput( const Desc& d ) override
    { outfld_->setValue( d.selectedOutput() ); return true; }
    // The counterpart of setOutput(): the index of the chosen text goes into d as its output
    // number, without any conversion.
    bool getOutput( Desc& d ) override
    { fillOutput( d, outfld_->getIntValue() ); return true; }
    uiAttrSel*	inpfld_;
    uiGenInput*	outfld_;
};

const char* sSurvDir = "SetEd_Survey";

// Full path of a picture in the screenshot directory, which is created first so that the file can
// be written there. For "attribute_set_editor" the file name is "attribute_set_editor.png".
BufferString shotFile( const char* nm )
{
    const BufferString dir( ORV_SCREENSHOT_DIR );
    File::createDir( dir );
    return FilePath( dir.buf(), BufferString(nm,".png").buf() ).fullPath();
}

// Every test gets a survey in a temporary directory of its own, a volume in the memory store, the
// two editors above in the factory and a starting set with one stored input. googletest makes a
// new fixture object for each test, so start_ and stored_ are never carried over from one test to
// the next.
struct SetEdTest : public ::testing::Test
{
    void SetUp() override
    {
	root_ = File::makeTempDir( "setedtest" );
	SurveyInfo si;
	si.setName( "Set editor test" );
	// Five inlines (100 to 108 by 2), five crosslines (20 to 28 by 2) and 251 samples (0.1 to 1.1
	// s by 4 ms).
	si.setRanges( StepInterval<int>(100,108,2), StepInterval<int>(20,28,2),
		      StepInterval<float>(0.1f,1.1f,0.004f) );
	BufferString err;
	// When this assertion fails, googletest skips the test body but still runs TearDown(), which
	// removes the directory.
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.buf(),sSurvDir,si,err) )
	    << err;
	AttrTest::initTestProviders();
	memid_ = MemSeisData::memID( "seted" );
	// The value is the plain sum of the three arguments, so each sample can be predicted: inl 100,
	// crl 20 and iz 3 give 123.
	AttrTest::makeVolume( memid_, AttrTest::testArea(),
	    StepInterval<float>(0.1f,1.1f,0.004f),
	    []( int inl, int crl, int iz ) { return float(inl+crl+iz); } );
	// The id is issued by start_, yet the tests hand it to input fields of editors constructed
	// from start_. That works only as long as the editor's set knows the stored input under the
	// same id.
	stored_ = start_.getStoredID( memid_, 0, "In" );
	// The first name is the one setAttribType() takes; the second, the attribute's own name, is
	// the one that enable() and remove() take. The third is the group in the type chooser.
	uiAF().add( "Margin sum", "TestMargin", "Test attributes",
		    uiMarginEd::create, 0, 0 );
	uiAF().add( "Multi outputs", "TestMulti", "OrvPlugins",
		    uiMultiEd::create, 0, 0 );
    }
    // The factory is not part of the fixture, so its entries have to go here; SetUp() of the next
    // test adds the same two again.
    void TearDown() override
    {
	uiAF().remove( "TestMargin" );
	uiAF().remove( "TestMulti" );
	MemSeisData::remove( memid_ );
	File::removeDir( root_.buf() );
    }

    // Two descriptions as a user makes them: type, values, name, Add.
    void addTwo( uiAttribDescSetEd& ed )
    {
	// The type comes first because it decides which editor curEditor() returns; the fields can be
	// filled only after that. The function returns void since the ASSERT macros of googletest need
	// that.
	ASSERT_TRUE( ed.setAttribType("Margin sum") );
	// The cast gives null when the pane belongs to another type, which the next line turns into a
	// failure before any field is used.
	auto* med = dynamic_cast<uiMarginEd*>( ed.curEditor() );
	ASSERT_TRUE( med );
	// The new type's defaults, on the set's stored input.
	EXPECT_EQ( med->gatefld_->getIInterval(), Interval<int>(-2,3) );
	med->inpfld_->setDescID( stored_ );
	med->gatefld_->setValue( Interval<int>(-4,4) );
	ed.setAttribName( "Sum A" );
	ASSERT_TRUE( ed.addAttrib() );

	ASSERT_TRUE( ed.setAttribType("Multi outputs") );
	auto* mued = dynamic_cast<uiMultiEd*>( ed.curEditor() );
	ASSERT_TRUE( mued );
	mued->inpfld_->setDescID( stored_ );
	// Output 2 is "Z", the last entry of the list in uiMultiEd.
	mued->outfld_->setValue( 2 );
	ed.setAttribName( "Multi B" );
	ASSERT_TRUE( ed.addAttrib() );
    }
    // Has to be called before the action that opens the dialog, as it only registers what to do
    // then. The lambda keeps the pointer nm and not a copy of the text, so the string must live
    // until the dialog has run; the callers pass literals.
    static void saveAs( TestDriver& drv, const char* nm )
    {
	drv.onDialog( "Save Attribute Set", [nm]( uiDialog& dlg )
	{
	    auto* fld = findByName<uiIOObjSel>( dlg, "Output Attribute Set" );
	    ASSERT_TRUE( fld );
	    fld->setInputText( nm );
	    dlg.pressOK();
	} );
    }
    // Looks the description up by its user name on each call, so the result reflects the set as it
    // is now, also after a replacement or a reopening. Null when the description or its "margin"
    // parameter is not found.
    static const ValParam* margin( uiAttribDescSetEd& ed, const char* ref )
    {
	const Desc* d = ed.descSet().getDesc( ed.descSet().getID(ref) );
	return d ? d->getValParam( "margin" ) : nullptr;
    }

    BufferString root_, memid_;
    // Passed by address to the editors. As a member of the fixture it outlives the windows that
    // the test bodies make on their stack.
    DescSet start_;
    DescID stored_;
};
}


TEST_F( SetEdTest, TypeChooserByGroupAndDisplayName )
{
    TestDriver drv;
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    const BufferStringSet grps = ed.groupNames();
    // At least "All" and the groups of the two editors registered in SetUp(); more are allowed, as
    // the factory may hold other editors.
    ASSERT_GE( grps.size(), 3 );
    EXPECT_EQ( grps.get(0), "All" );
    EXPECT_TRUE( grps.isPresent("OrvPlugins") );
    EXPECT_TRUE( grps.isPresent("Test attributes") );
    const BufferStringSet all = ed.typeNames();
    EXPECT_LT( all.indexOf("Margin sum"), all.indexOf("Multi outputs") );
    ed.setGroup( "Test attributes" );
    EXPECT_TRUE( ed.typeNames().isPresent("Margin sum") );
    EXPECT_FALSE( ed.typeNames().isPresent("Multi outputs") );
    // A type of another group brings back all types.
    ASSERT_TRUE( ed.setAttribType("Multi outputs") );
    EXPECT_TRUE( dynamic_cast<uiMultiEd*>(ed.curEditor()) );
    // Disabled editors are not offered; unknown types are refused.
    uiAF().enable( "TestMargin", false );
    // A second window, made while the editor is disabled, so that its list of types is built
    // without "Margin sum".
    uiAttribDescSetEd ed2( nullptr, false, &start_ );
    EXPECT_FALSE( ed2.typeNames().isPresent("Margin sum") );
    EXPECT_FALSE( ed2.setAttribType("Margin sum") );
    EXPECT_FALSE( ed2.setAttribType("No such type") );
    uiAF().enable( "TestMargin", true );
    // The stored input is not one of the user's attributes.
    EXPECT_EQ( ed.nrAttribs(), 0 );
}


TEST_F( SetEdTest, AddChangeSaveReopenRemove )
{
    TestDriver drv;
    // On the heap, so that this window can be destroyed halfway through the test, before the
    // second one opens the stored set.
    auto ed = std::make_unique<uiAttribDescSetEd>( nullptr, false, &start_ );
    addTwo( *ed );
    EXPECT_EQ( ed->attribNames(), BufferStringSet({"Sum A","Multi B"}) );
    EXPECT_TRUE( ed->isChanged() );
    ASSERT_TRUE( margin(*ed,"Sum A") );
    EXPECT_EQ( margin(*ed,"Sum A")->getFValue(0), -4.f );
    EXPECT_EQ( margin(*ed,"Sum A")->getFValue(1), 4.f );

    // A name in use is refused with a message, nothing added.
    ASSERT_TRUE( ed->setAttribType("Margin sum") );
    // Only the name clashes here: the type is valid and the pane is filled by setAttribType(), so
    // the refusal must come from the name check.
    ed->setAttribName( "Sum A" );
    EXPECT_FALSE( ed->addAttrib() );
    EXPECT_TRUE( drv.findRecord("error","already in use") );
    EXPECT_EQ( ed->nrAttribs(), 2 );

    // Save: a new set asks for its name.
    saveAs( drv, "My set" );
    ASSERT_TRUE( ed->saveSet() );
    drv.expectAllUsed();
    EXPECT_FALSE( ed->isChanged() );
    ASSERT_FALSE( ed->storedID().isUdf() );
    // PtrMan deletes the entry object at the end of the test. It is kept because the file it
    // points to is read again after the second save.
    PtrMan<IOObj> ioobj = IOM().get( ed->storedID() );
    ASSERT_TRUE( ioobj );
    EXPECT_EQ( ioobj->name(), "My set" );
    EXPECT_TRUE( File::exists(ioobj->mainFileName()) );

    // Going through the list without touching the pane changes nothing.
    ASSERT_TRUE( ed->selectAttrib("Sum A") );
    auto* med = dynamic_cast<uiMarginEd*>( ed->curEditor() );
    ASSERT_TRUE( med );
    EXPECT_EQ( med->gatefld_->getIInterval(), Interval<int>(-4,4) );
    ASSERT_TRUE( ed->selectAttrib("Multi B") );
    // Both selections passed the pane's values back to the set. The flag stays clear because
    // getParameters() found the gate equal to the stored -4,4.
    EXPECT_FALSE( ed->isChanged() );
    // A changed parameter goes in when the user moves on, and is tracked.
    ASSERT_TRUE( ed->selectAttrib("Sum A") );
    med = dynamic_cast<uiMarginEd*>( ed->curEditor() );
    ASSERT_TRUE( med );
    // This changes the field only. The description gets -1,1 when the next selectAttrib() leaves
    // "Sum A", and the two checks after it rely on that.
    med->gatefld_->setValue( Interval<int>(-1,1) );
    ASSERT_TRUE( ed->selectAttrib("Multi B") );
    EXPECT_TRUE( ed->isChanged() );
    EXPECT_EQ( margin(*ed,"Sum A")->getFValue(0), -1.f );
    // Saving again goes to the same entry without asking.
    const MultiID key = ed->storedID();
    ASSERT_TRUE( ed->saveSet() );
    EXPECT_EQ( ed->storedID(), key );
    // Two saves, one dialog: the one for the name during the first save.
    EXPECT_EQ( drv.nrRecords("dialog"), 1 );

    // The stored file itself holds the values (read as plain keys).
    IOPar iop;
    // Read without DescSet, so an error that storing and loading have in common cannot hide here.
    ASSERT_TRUE( iop.read(ioobj->mainFileName(),DescSet::sFileType(),true) );
    BufferString sumdef, multiout;
    for ( int idx=0; idx<iop.size(); idx++ )
    {
	// Finds each description by its user name, then takes the other keys with the same prefix. A
	// key "4.UserRef" with the value "Sum A", for instance, leads to "4.Definition".
	const std::string key( iop.getKey(idx).buf() );
	// The length is tested first: size() is unsigned, so for a shorter key the subtraction would
	// wrap around and substr() would throw. The 8 is the length of ".UserRef".
	if ( key.size() < 8 || key.substr(key.size()-8) != ".UserRef" )
	    continue;
	const BufferString base( key.substr(0,key.size()-8).c_str() );
	if ( iop.getValue(idx) == "Sum A" )
	    sumdef = iop.find( BufferString(base.buf(),".Definition") );
	if ( iop.getValue(idx) == "Multi B" )
	    multiout = iop.find( BufferString(base.buf(),".Output") );
    }
    EXPECT_TRUE( sumdef.startsWith("TestMargin") ) << sumdef;
    // The gate of the second save; the first one wrote -4,4.
    EXPECT_TRUE( sumdef.contains("margin=-1,1") ) << sumdef;
    EXPECT_EQ( multiout, "2" );
    // The first window is gone before the set is reopened, so the second one cannot share any
    // state with it.
    ed.reset();

    // Reopened in a new window: the same descriptions and parameters.
    uiAttribDescSetEd ed2( nullptr, false );
    // The answer has to be queued before openSet(), which asks for the name while it runs.
    drv.queueObjectNames( BufferStringSet({"My set"}), "Open Attribute Set" );
    ASSERT_TRUE( ed2.openSet() );
    drv.expectAllUsed();
    EXPECT_EQ( ed2.storedID(), key );
    EXPECT_EQ( BufferString(ed2.setName()), "My set" );
    EXPECT_EQ( ed2.attribNames(), BufferStringSet({"Sum A","Multi B"}) );
    EXPECT_FALSE( ed2.isChanged() );
    EXPECT_EQ( margin(ed2,"Sum A")->getFValue(0), -1.f );
    EXPECT_EQ( margin(ed2,"Sum A")->getFValue(1), 1.f );
    const Desc* mb = ed2.descSet().getDesc( ed2.descSet().getID("Multi B") );
    ASSERT_TRUE( mb );
    EXPECT_EQ( mb->selectedOutput(), 2 );
    ASSERT_TRUE( mb->getInput(0) );
    // The stored input comes back with the data set's key, so the reopened attribute still reads
    // the volume made in SetUp().
    EXPECT_EQ( mb->getInput(0)->getStoredIDStr(), memid_ );
    ASSERT_TRUE( ed2.selectAttrib("Multi B") );
    auto* mued = dynamic_cast<uiMultiEd*>( ed2.curEditor() );
    ASSERT_TRUE( mued );
    EXPECT_EQ( mued->outfld_->getIntValue(), 2 );

    // Remove one.
    ASSERT_TRUE( ed2.removeAttrib() );
    // The selected description, "Multi B", was the one removed. The selection then moves to the
    // one that is left, as the check on curDescID() shows.
    EXPECT_EQ( ed2.attribNames(), BufferStringSet({"Sum A"}) );
    EXPECT_TRUE( ed2.isChanged() );
    EXPECT_EQ( ed2.curDescID(), ed2.descSet().getID("Sum A") );
    // The stored input stays: "Sum A" still takes it.
    EXPECT_TRUE( ed2.descSet().getStoredID(memid_,0).isValid() );
    // Clears the flag, so that the window goes out of scope without unsaved changes.
    ed2.setChanged( false );
}


TEST_F( SetEdTest, RemoveRefusedForAnInputAndReplaceKeepsUsers )
{
    TestDriver drv;
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    addTwo( ed );
    // Kept over the replacement below: the test needs the id from before to show that the new
    // description took it over.
    const DescID sumid = ed.descSet().getID( "Sum A" );
    // "Chained" takes "Sum A" as its input.
    ASSERT_TRUE( ed.setAttribType("Margin sum") );
    auto* med = dynamic_cast<uiMarginEd*>( ed.curEditor() );
    ASSERT_TRUE( med );
    ASSERT_TRUE( med->inpfld_->choiceNames().isPresent("Sum A") );
    med->inpfld_->setDescID( sumid );
    ed.setAttribName( "Chained" );
    ASSERT_TRUE( ed.addAttrib() );
    const Desc* chained = ed.descSet().getDesc( ed.descSet().getID("Chained") );
    ASSERT_TRUE( chained );
    // Compares pointers: the input must be the very description in the set, not a copy with the
    // same parameters.
    EXPECT_EQ( chained->getInput(0), ed.descSet().getDesc(sumid) );

    ASSERT_TRUE( ed.selectAttrib("Sum A") );
    EXPECT_FALSE( ed.removeAttrib() );
    const auto* rec = drv.findRecord( "error", "takes it as input" );
    ASSERT_TRUE( rec );
    // The refusal has to name the description that stands in the way, so that the user knows what
    // to remove first.
    EXPECT_TRUE( BufferString(rec->text_).contains("Chained") );
    EXPECT_EQ( ed.nrAttribs(), 3 );

    // Another type in place of "Sum A": same id and name, and "Chained"
    // takes the new description.
    ASSERT_TRUE( ed.setAttribType("Multi outputs") );
    auto* mued = dynamic_cast<uiMultiEd*>( ed.curEditor() );
    ASSERT_TRUE( mued );
    mued->inpfld_->setDescID( stored_ );
    ASSERT_TRUE( ed.replaceAttrib() );
    // Looked up again by id, because a pointer fetched before the replacement would belong to the
    // old description.
    const Desc* repl = ed.descSet().getDesc( sumid );
    ASSERT_TRUE( repl );
    EXPECT_STREQ( repl->attribName(), "TestMulti" );
    EXPECT_STREQ( repl->userRef(), "Sum A" );
    EXPECT_EQ( ed.descSet().getDesc(ed.descSet().getID("Chained"))->getInput(0),
	       repl );
    EXPECT_EQ( ed.attribNames(), BufferStringSet({"Sum A","Multi B","Chained"}) );
    ed.setChanged( false );
}


TEST_F( SetEdTest, ExportAndImportThroughFileDialogs )
{
    TestDriver drv;
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    addTwo( ed );
    const BufferString fnm = FilePath( root_.buf(), "exported.attr" ).fullPath();
    // Both file dialogs are answered from the queue, so each path must be queued before the call
    // that asks for it.
    drv.queueFile( fnm, "Export Attribute Set" );
    ASSERT_TRUE( ed.exportSet() );
    ASSERT_TRUE( File::exists(fnm) );
    const auto* rec = drv.findRecord( "file", "Export Attribute Set" );
    ASSERT_TRUE( rec );
    EXPECT_TRUE( rec->extras_.isPresent("forread=no") );
    EXPECT_TRUE( rec->extras_.isPresent("ext=attr") );
    ed.setChanged( false );

    uiAttribDescSetEd ed2( nullptr, false );
    drv.queueFile( fnm, "Import Attribute Set" );
    ASSERT_TRUE( ed2.importSet() );
    EXPECT_EQ( ed2.attribNames(), BufferStringSet({"Sum A","Multi B"}) );
    // Not in the survey yet: unsaved, without an entry.
    EXPECT_TRUE( ed2.isChanged() );
    EXPECT_TRUE( ed2.storedID().isUdf() );
    ed2.setChanged( false );

    // A 3D file is refused by the 2D editor, which keeps its set.
    uiAttribDescSetEd ed2d( nullptr, true );
    // The same file once more, for the dialog of the 2D window; the earlier entry went to the 3D
    // import.
    drv.queueFile( fnm, "Import Attribute Set" );
    EXPECT_FALSE( ed2d.importSet() );
    EXPECT_TRUE( drv.findRecord("error","Cannot import") );
    EXPECT_EQ( ed2d.nrAttribs(), 0 );
    EXPECT_TRUE( ed2d.descSet().is2D() );
    drv.expectAllUsed();
}


// Closing with unsaved changes: 1 save, 0 don't save, -1 cancel.
class SetEdLeave : public SetEdTest, public ::testing::WithParamInterface<int>
{};

// Runs once per answer. After 1 the set is stored, the window closed and the flag clear; after 0
// nothing is stored and the window closes with the flag still set; after -1 nothing is stored and
// the window stays open with its changes.
TEST_P( SetEdLeave, AsksAndHonoursTheAnswer )
{
    const int answer = GetParam();
    TestDriver drv;
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    ed.show();
    addTwo( ed );
    drv.answer( answer, "has changed" );
    // Only saving opens the name dialog. For the other answers the handler would stay unused and
    // expectAllUsed() would fail.
    if ( answer == 1 ) saveAs( drv, "Left set" );
    ed.pressCancel();
    drv.expectAllUsed();
    const auto* q = drv.findRecord( "question", "has changed" );
    ASSERT_TRUE( q );
    EXPECT_EQ( q->caption_, "askSave" );
    // Null when no entry has this name, which is the expected result for 0 and -1.
    PtrMan<IOObj> saved = IOM().getLocal( "Left set",
			    AttribDescSetTranslatorGroup::sGroupName() );
    EXPECT_EQ( bool(saved), answer == 1 );
    EXPECT_EQ( ed.isHidden(), answer >= 0 );
    EXPECT_EQ( ed.isChanged(), answer != 1 );
    if ( answer == 1 )
    {
	// Loaded into an empty set, so that the description found can come only from the stored entry.
	DescSet back;
	uiString err;
	ASSERT_TRUE( back.load(*saved,err) ) << err.getFullString();
	EXPECT_TRUE( back.getID("Multi B").isValid() );
    }
    ed.setChanged( false );
}

INSTANTIATE_TEST_SUITE_P( Answers, SetEdLeave, ::testing::Values(1,0,-1) );


TEST_F( SetEdTest, LeavingUnchangedOrSavedAsksNothing )
{
    TestDriver drv;	// any question fails the test
    {
	// In a block of its own, so that this window is destroyed before the next one is made.
	uiAttribDescSetEd ed( nullptr, false, &start_ );
	ed.show();
	ed.pressCancel();
	EXPECT_TRUE( ed.isHidden() );
    }
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    ed.show();
    addTwo( ed );
    saveAs( drv, "Saved set" );
    ASSERT_TRUE( ed.saveSet() );
    ed.pressCancel();
    EXPECT_TRUE( ed.isHidden() );
    // "Save and close" saves a changed set to its entry without asking.
    ed.show();
    ASSERT_TRUE( ed.selectAttrib("Sum A") );
    // The new gate is still only in the pane when OK is pressed. The reloaded stop value of 2
    // shows that pressOK() collects the pane before it saves.
    dynamic_cast<uiMarginEd*>( ed.curEditor() )->gatefld_->setValue(
						Interval<int>(0,2) );
    EXPECT_TRUE( ed.pressOK() );
    EXPECT_FALSE( ed.isChanged() );
    DescSet back;
    uiString err;
    PtrMan<IOObj> ioobj = IOM().get( ed.storedID() );
    ASSERT_TRUE( ioobj && back.load(*ioobj,err) );
    EXPECT_EQ( back.getDesc(back.getID("Sum A"))->getValParam("margin")
		->getFValue(1), 2.f );
    EXPECT_EQ( drv.nrRecords("question"), 0 );
}


TEST_F( SetEdTest, EvaluationCopies )
{
    TestDriver drv;
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    addTwo( ed );
    ASSERT_TRUE( ed.selectAttrib("Sum A") );
    TypeSet<EvalParam> eps;
    ed.getEvalParams( eps );
    ASSERT_EQ( eps.size(), 1 );
    TypeSet<DescID> ids;
    uiString err;
    // Three copies from -6 by 2 give gate starts -6, -4 and -2, while the stop stays at 4. The ids
    // come back in that order and are valid in es, which PtrMan deletes.
    PtrMan<DescSet> es = ed.createEvalSet( eps[0], -6.f, 2.f, 3, ids, err );
    ASSERT_TRUE( es ) << err.getFullString();
    ASSERT_EQ( ids.size(), 3 );
    for ( int i=0; i<3; i++ )
    {
	const Desc* d = es->getDesc( ids[i] );
	ASSERT_TRUE( d );
	EXPECT_TRUE( d->isHidden() );
	EXPECT_EQ( d->getValParam("margin")->getFValue(0), -6.f + 2*i );
	EXPECT_EQ( d->getValParam("margin")->getFValue(1), 4.f );
	// On the copy's own stored input, not the editor's.
	ASSERT_TRUE( d->getInput(0) );
	// An input that pointed into the editor's set would tie the copies to a set with another
	// lifetime.
	EXPECT_EQ( d->getInput(0)->descSet(), es.ptr() );
    }
    // The editor's set is left alone.
    EXPECT_EQ( margin(ed,"Sum A")->getFValue(0), -4.f );

    // Through the button's dialog: a zero increment is refused first.
    drv.onDialog( "Evaluate attribute", []( uiDialog& dlg )
    {
	auto* start = findByName<uiGenInput>( dlg, "Initial value" );
	auto* step = findByName<uiGenInput>( dlg, "Increment" );
	auto* nr = findByName<uiGenInput>( dlg, "Nr of slices" );
	ASSERT_TRUE( start && step && nr );
	EXPECT_EQ( start->getFValue(), -4.f );	// the current value
	// The refused OK leaves the dialog open, so the same handler corrects the step and presses
	// again.
	step->setValue( 0.f );
	EXPECT_FALSE( dlg.pressOK() );
	step->setValue( 1.f );
	nr->setValue( 2 );
	EXPECT_TRUE( dlg.pressOK() );
    } );
    ASSERT_TRUE( ed.evaluateAttrib() );
    drv.expectAllUsed();
    EXPECT_TRUE( drv.findRecord("error","non-zero increment") );
    const auto* msg = drv.findRecord( "message", "Evaluation attributes" );
    ASSERT_TRUE( msg );
    // Start -4, increment 1 and two slices give -4 and -3. The absence of -2 shows that the number
    // of slices is respected.
    EXPECT_TRUE( BufferString(msg->text_).contains("Sum A margin=-4") );
    EXPECT_TRUE( BufferString(msg->text_).contains("Sum A margin=-3") );
    EXPECT_FALSE( BufferString(msg->text_).contains("margin=-2") );
    // A description without evaluation parameters evaluates nothing.
    ASSERT_TRUE( ed.selectAttrib("Multi B") );
    // getEvalParams() of the pane appends, so what "Sum A" left in the list must go before the
    // check for an empty one.
    eps.setEmpty();
    ed.getEvalParams( eps );
    EXPECT_TRUE( eps.isEmpty() );
    EXPECT_FALSE( ed.createEvalSet(EvalParam(uiString("x"),"margin"),
				   0.f,1.f,3,ids,err) );
    ed.setChanged( false );
}


TEST_F( SetEdTest, EvaluationOfTheOutput )
{
    TestDriver drv;
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    addTwo( ed );
    ASSERT_TRUE( ed.selectAttrib("Multi B") );
    EvalParam ep( uiString("Output"), "" );
    // Makes the run step through output numbers; the values given to createEvalSet() are then
    // outputs and not parameter values.
    ep.evaloutput_ = true;
    TypeSet<DescID> ids;
    uiString err;
    // Outputs 1 and 2 of the three; 3 and on do not exist.
    PtrMan<DescSet> es = ed.createEvalSet( ep, 1.f, 1.f, 4, ids, err );
    ASSERT_TRUE( es ) << err.getFullString();
    // Four were asked for, 1 to 4, but the last output is 2, so the list is shorter than the
    // number requested.
    ASSERT_EQ( ids.size(), 2 );
    for ( int i=0; i<2; i++ )
    {
	const Desc* d = es->getDesc( ids[i] );
	ASSERT_TRUE( d );
	EXPECT_TRUE( d->isHidden() );
	EXPECT_EQ( d->selectedOutput(), 1+i );
	EXPECT_STREQ( d->attribName(), "TestMulti" );
    }
    // Outputs 5 and 6 both lie beyond the last one. With nothing left to evaluate the result is
    // null and err holds the reason.
    EXPECT_FALSE( ed.createEvalSet(ep,5.f,1.f,2,ids,err) );
    EXPECT_TRUE( BufferString(err.getFullString()).contains("no output") );
    ed.setChanged( false );
}


TEST_F( SetEdTest, MainMenuEntriesOpenTheWindow )
{
    TestDriver drv;
    uiAttribDescSetEd::initMainWinMenu();
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    // Called twice on purpose: the count below must be 1, so rebuilding the menus may not add the
    // entry again.
    mm.updateMenus();
    mm.updateMenus();
    const BufferStringSet txts = mm.analMnu()->actionTexts();
    EXPECT_FALSE( txts.isPresent("Attributes...") );
    int nr3d = 0;
    for ( const auto& t : txts ) if ( t == "Attributes 3D..." ) nr3d++;
    EXPECT_EQ( nr3d, 1 );
    EXPECT_TRUE( txts.isPresent("Attributes 2D...") );
    ASSERT_TRUE( mm.triggerAction("Analysis`Attributes 3D...") );
    // With false as the second argument no window is made when there is none, which the last check
    // of this test depends on.
    uiAttribDescSetEd* ed = uiAttribDescSetEd::mainWinEditor( false, false );
    ASSERT_TRUE( ed );
    EXPECT_FALSE( ed->isHidden() );
    EXPECT_FALSE( ed->is2D() );
    ASSERT_TRUE( mm.triggerAction("Analysis`Attributes 2D...") );
    ASSERT_TRUE( uiAttribDescSetEd::mainWinEditor(true,false) );
    EXPECT_TRUE( uiAttribDescSetEd::mainWinEditor(true,false)->is2D() );
    EXPECT_TRUE( uiScreenshots::names().isPresent("attribute_set_editor") );
    // These windows belong to the main window's side and not to the test, so they are deleted
    // explicitly.
    uiAttribDescSetEd::deleteMainWinEditors();
    EXPECT_FALSE( uiAttribDescSetEd::mainWinEditor(false,false) );
}


TEST_F( SetEdTest, ScreenshotWithEditorPane )
{
    TestDriver drv;
    uiAttribDescSetEd ed( nullptr, false, &start_ );
    addTwo( ed );
    ASSERT_TRUE( ed.selectAttrib("Sum A") );
    const BufferString fnm = shotFile( "attribute_set_editor" );
    ASSERT_TRUE( ed.grab(fnm) );
    QImage img( fnm.buf() );
    ASSERT_FALSE( img.isNull() );
    // Checked from below only, as the exact size in pixels varies with fonts and style.
    EXPECT_GT( img.width(), 400 );
    EXPECT_GT( img.height(), 250 );
    // The pane changes with the type after the view exists.
    ASSERT_TRUE( ed.selectAttrib("Multi B") );
    EXPECT_TRUE( dynamic_cast<uiMultiEd*>(ed.curEditor()) );
    // The second pane was not there when the first picture was taken, so its view must have been
    // built on selection.
    EXPECT_TRUE( ed.curEditor()->hasView() );
    ASSERT_TRUE( ed.grab(shotFile("attribute_set_editor_multi")) );
    ed.setChanged( false );
}
