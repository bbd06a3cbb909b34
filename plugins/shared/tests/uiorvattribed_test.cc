// The editor frame: registration, the refusal of other attributes, reading
// with defaults, and writing only what changed, once per change.

#include "uiorvattribed.h"
#include "uigeninput.h"
#include "uilineedit.h"
#include "refcount.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using namespace Attrib;

namespace
{

// Links the parts of these tests: the description made by frameDesc, the editor's attribName and
// the factory entry all carry this key. The editor refuses a description of another name, so these
// must stay the same.
const char* sFrameAttr = "OrvFrameTest";

// One parameter of every kind the helpers handle, with defaults.
RefMan<Desc> frameDesc( const char* attrnm=sFrameAttr )
{
    // Built by hand and not through the attribute factory, so no attribute of this name has to be
    // registered. The tests lean on the exact defaults below: a change to one of them changes
    // which rows of writecases count as a change.
    RefMan<Desc> d = new Desc( attrnm );
    d->addParam( new NumParam<int>( "size", 3 ) );
    d->addParam( new NumParam<float>( "trim", 3.f ) );
    // Setting a default does not mark the parameter as set. Flag and output start out unset, and
    // the tests use isSet() to tell a written default from one that was never written.
    auto* flag = new BoolParam( "flag" );
    flag->setDefaultValue( true );
    d->addParam( flag );
    // Values are indices in the order of the addEnum calls: A is 0, B is 1, C is 2. The default 1
    // is therefore B, and a reader that wrongly gave 0 would be noticed.
    auto* out = new EnumParam( "output" );
    out->addEnum( "A" ); out->addEnum( "B" ); out->addEnum( "C" );
    out->setDefaultValue( 1 );
    d->addParam( out );
    auto* str = new StringParam( "file" );
    str->setDefaultValue( "dflt.py" );
    d->addParam( str );
    auto* gate = new ZGateParam( "gate" );
    gate->setDefaultValue( Interval<float>(-20.f,20.f) );
    d->addParam( gate );
    // Two whole numbers in one parameter, element 0 the start and element 1 the stop. The stepout
    // below is laid out likewise, with the inline at 0 and the crossline at 1.
    auto* margin = new IntGateParam( "zmargin" );
    margin->setDefaultValue( Interval<int>(-10,10) );
    d->addParam( margin );
    auto* so = new BinIDParam( "stepout" );
    so->setDefaultValue( BinID(1,1) );
    d->addParam( so );
    d->addInput( InputSpec("Input data",true) );
    return d;
}

// A small editor made with the frame's macros and helpers.
class uiFrameTestEd : public uiAttrDescEd
{ mODTextTranslationClass(uiFrameTestEd)
  mDeclOrvAttribEd(uiFrameTestEd,)
public:
    // Only size, trim and output get a field. The other parameters of frameDesc are not touched by
    // this editor and are tested through the helpers directly.
    uiFrameTestEd( uiParent* p, bool is2d )
	: uiAttrDescEd(p,is2d,sHelpKey())
    {
	sizefld_ = new uiGenInput( this, tr("Size"), IntInpSpec() );
	trimfld_ = new uiGenInput( this, tr("Trim"), FloatInpSpec() );
	// The items must stand in the order of the enum in frameDesc, because field and parameter
	// exchange the index and not the text.
	outfld_ = new uiGenInput( this, tr("Output"),
			StringListInpSpec(BufferStringSet({"A","B","C"})) );
    }
    const char* attribName() const override	{ return sFrameAttr; }
    // From description to fields. The name is checked before any field is touched, so a refused
    // description leaves the editor as it was.
    bool setParameters( const Desc& d ) override
    {
	if ( !OrvAttribEd::isOwnDesc(*this,d) ) return false;
	// Left without a value on purpose of the order below: each is read only after its getter has
	// returned true, and a getter returns false for a key the description lacks.
	int ival; float fval;
	if ( OrvAttribEd::getInt(d,"size",ival) ) sizefld_->setValue( ival );
	if ( OrvAttribEd::getFloat(d,"trim",fval) ) trimfld_->setValue( fval );
	if ( OrvAttribEd::getEnum(d,"output",ival) ) outfld_->setValue( ival );
	return true;
    }
    // From fields to description. The result tells whether the description was accepted, not
    // whether it changed: changes are reported only through chtr_, which each setter gets and
    // which the caller sets beforehand with setChangeTracker.
    bool getParameters( Desc& d ) override
    {
	if ( !OrvAttribEd::isOwnDesc(*this,d) ) return false;
	OrvAttribEd::setInt( d, "size", sizefld_->getIntValue(), chtr_ );
	OrvAttribEd::setFloat( d, "trim", trimfld_->getFValue(), chtr_ );
	OrvAttribEd::setEnum( d, "output", outfld_->getIntValue(), chtr_ );
	return true;
    }
    uiGenInput*	sizefld_;
    uiGenInput*	trimfld_;
    uiGenInput*	outfld_;
};

// Supplies what mDeclOrvAttribEd declared in the class, such as initClass, factoryID and
// sDisplayName. The last argument becomes the second part of the help key, next to "dax".
mDefOrvAttribEd(uiFrameTestEd,"Frame test editor",sFrameAttr,"frametest")

} // namespace


// Walks one registration from start to end in the factory that the whole process shares. The steps
// depend on each other, and the first check holds only if nothing has registered this class
// before.
TEST( OrvAttribEdFrame, RegistersUnderTheCollectionsGroup )
{
    EXPECT_EQ( uiFrameTestEd::factoryID(), -1 );
    uiFrameTestEd::initClass();
    const int idx = uiAF().indexOf( sFrameAttr );
    ASSERT_GE( idx, 0 );
    EXPECT_STREQ( uiAF().getDisplayName(idx), uiFrameTestEd::sDisplayName() );
    EXPECT_STREQ( uiFrameTestEd::sDisplayName(), "Frame test editor" );
    EXPECT_STREQ( uiAF().getGroupName(idx), "OrvPlugins" );
    EXPECT_EQ( uiAF().domainType(idx), 0 );
    EXPECT_EQ( uiAF().dimensionType(idx), 0 );
    EXPECT_EQ( uiAF().getID(idx), uiFrameTestEd::factoryID() );
    // Registering again keeps the entry and its id.
    const int id = uiFrameTestEd::factoryID();
    uiFrameTestEd::initClass();
    EXPECT_EQ( uiFrameTestEd::factoryID(), id );
    EXPECT_EQ( uiAF().indexOf(sFrameAttr), idx );

    // A failed creation is caught here too, since dynamic_cast of a null pointer gives null. The
    // editor is asked for as 2D to see that the flag reaches the constructor.
    std::unique_ptr<uiAttrDescEd> ed( uiAF().create(nullptr,sFrameAttr,true) );
    ASSERT_TRUE( dynamic_cast<uiFrameTestEd*>(ed.get()) );
    EXPECT_STREQ( ed->displayName(), "Frame test editor" );
    EXPECT_EQ( ed->domainType(), 0 );
    EXPECT_EQ( ed->dimensionType(), 0 );
    EXPECT_TRUE( ed->is2D() );
    EXPECT_EQ( ed->helpKey(), HelpKey("dax","frametest") );

    // Disabling keeps the class registered but makes create return null. Enabling it again needs
    // no new initClass.
    uiFrameTestEd::enableClass( false );
    EXPECT_FALSE( uiAF().isEnabled(sFrameAttr) );
    EXPECT_FALSE( uiAF().create(nullptr,sFrameAttr,false) );
    uiFrameTestEd::enableClass( true );
    EXPECT_TRUE( uiAF().isEnabled(sFrameAttr) );
    // Takes the entry out of the shared factory, so that later tests do not find it. The lookup
    // then gives a negative index.
    uiFrameTestEd::removeClass();
    EXPECT_LT( uiAF().indexOf(sFrameAttr), 0 );
}


TEST( OrvAttribEdFrame, OtherAttributesAreRefusedAndLeftAlone )
{
    uiFrameTestEd ed( nullptr, false );
    // The field holds 7, the other description 5, and the default is 3. With three different
    // values a copy in either direction, or a fall back to the default, would show.
    ed.sizefld_->setValue( 7 );
    RefMan<Desc> other = frameDesc( "SomethingElse" );
    other->getValParam( "size" )->setValue( 5 );
    EXPECT_FALSE( ed.setParameters(*other) );
    EXPECT_EQ( ed.sizefld_->getIntValue(), 7 );
    unsigned int nrchg = 0;
    ed.setChangeTracker( ChangeTracker(&nrchg) );
    EXPECT_FALSE( ed.getParameters(*other) );
    EXPECT_EQ( other->getValParam("size")->getIntValue(), 5 );
    // A stricter check than comparing values: the setter marks the enum as set even when it writes
    // the default, so an unset enum shows that nothing was written at all.
    EXPECT_FALSE( static_cast<EnumParam*>(other->getValParam("output"))->isSet() );
    EXPECT_EQ( nrchg, 0u );
}


TEST( OrvAttribEdFrame, ReadBackUnchangedAndUndefinedShowsDefault )
{
    uiFrameTestEd ed( nullptr, false );
    RefMan<Desc> d = frameDesc();
    // Size and trim are made undefined while output is merely unset. Both states must show the
    // default in the field: 3, 3 and index 1.
    d->getValParam( "size" )->setValue( mUdf(int) );
    d->getValParam( "trim" )->setValue( mUdf(float) );
    ASSERT_TRUE( ed.setParameters(*d) );
    EXPECT_EQ( ed.sizefld_->getIntValue(), 3 );
    EXPECT_EQ( ed.trimfld_->getFValue(), 3.f );
    EXPECT_EQ( ed.outfld_->getIntValue(), 1 );

    // Assigning to the RefMan lets go of the first description. The fresh one has its defaults
    // intact, so writing the fields back should find nothing different.
    d = frameDesc();
    ASSERT_TRUE( ed.setParameters(*d) );
    bool changed = false;
    ed.setChangeTracker( ChangeTracker(&changed) );
    ASSERT_TRUE( ed.getParameters(*d) );
    EXPECT_FALSE( changed );
    // Points into the description held by d, so it can be used again after the second
    // getParameters, as long as d is not assigned anew.
    const auto* out = static_cast<const EnumParam*>( d->getValParam("output") );
    EXPECT_TRUE( out->isSet() );
    EXPECT_EQ( out->getIntValue(), 1 );
    // Two fields changed: two changes on the counter.
    ed.sizefld_->setValue( 5 );
    // Size goes from 3 to 5 and output from 1 to 2, while trim stays 3. The counter must end at 2:
    // one for each changed parameter, not one for the call.
    ed.outfld_->setValue( 2 );
    unsigned int nrchg = 0;
    ed.setChangeTracker( ChangeTracker(&nrchg) );
    ASSERT_TRUE( ed.getParameters(*d) );
    EXPECT_EQ( nrchg, 2u );
    EXPECT_EQ( d->getValParam("size")->getIntValue(), 5 );
    EXPECT_EQ( out->getIntValue(), 2 );
}


// Each helper on one parameter: the value to write, whether it changes
// the description, and what the parameter holds afterwards.
struct WriteCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores. The test body also looks at its beginning to recognise the NaN row.
    const char*	name_;
    // Run on the fresh description before the write; null when the defaults are the wanted start.
    std::function<void(Desc&)> prepare_;
    std::function<bool(Desc&,ChangeTracker&)> write_;
    bool	changes_;
    // Null when the reported change is all there is to check.
    std::function<bool(const Desc&)> check_;
};

// The cast is unchecked: the description must come from frameDesc, where "output" is an EnumParam.
const EnumParam& enumPar( const Desc& d )
{ return *static_cast<const EnumParam*>( d.getValParam("output") ); }
const BoolParam& boolPar( const Desc& d )
{ return *static_cast<const BoolParam*>( d.getValParam("flag") ); }

// NaN is unequal to everything, itself included, so writing it counts as a change each time.
const float cNaN = std::numeric_limits<float>::quiet_NaN();

// Each row starts from the defaults of frameDesc. FloatExact writes the next float above 3, about
// 3.0000002, which must count as a change: the comparison has no tolerance. Two undefined values
// are equal, but an undefined gate end differs from a defined one, so GateUndefinedEnd is a change
// although it writes the default -20. An unset enum or bool that gets its default is no change,
// yet becomes set. Pairs count as one parameter, whichever element differs.
const WriteCase writecases[] =
{
    { "IntSame", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setInt(d,"size",3,c); },
      false, [](const Desc& d){ return d.getValParam("size")->getIntValue()==3; } },
    { "IntOther", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setInt(d,"size",5,c); },
      true, [](const Desc& d){ return d.getValParam("size")->getIntValue()==5; } },
    { "FloatSame", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setFloat(d,"trim",3.f,c); },
      false, nullptr },
    { "FloatExact", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setFloat(d,"trim",
					std::nextafter(3.f,4.f),c); },
      true, [](const Desc& d){ return d.getValParam("trim")->getFValue()
				      == std::nextafter(3.f,4.f); } },
    { "FloatNaNField", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setFloat(d,"trim",cNaN,c); },
      true, nullptr },
    { "FloatBothUndefined",
      [](Desc& d){ d.getValParam("trim")->setValue(mUdf(float)); },
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setFloat(d,"trim",
					mUdf(float),c); },
      false, nullptr },
    { "EnumUnsetDefault", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setEnum(d,"output",1,c); },
      false, [](const Desc& d){ const EnumParam& e = enumPar( d );
	  // The stored text is the index "1", not the item's name "B". The call must stay left of the
	  // comparison, as it fills txt.
	  BufferString txt;
	  return e.isSet() && e.getIntValue()==1 && e.getCompositeValue(txt)
	      && txt == "1"; } },
    { "EnumSetSame", [](Desc& d){ d.getValParam("output")->setValue(2); },
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setEnum(d,"output",2,c); },
      false, [](const Desc& d){ return enumPar(d).getIntValue()==2; } },
    { "EnumOther", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setEnum(d,"output",0,c); },
      true, [](const Desc& d){ return enumPar(d).isSet()
				      && enumPar(d).getIntValue()==0; } },
    { "BoolUnsetDefault", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setBool(d,"flag",true,c); },
      false, [](const Desc& d){ return boolPar(d).isSet()
				      && boolPar(d).getBoolValue(); } },
    { "BoolOther", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setBool(d,"flag",false,c); },
      true, [](const Desc& d){ return boolPar(d).isSet()
				      && !boolPar(d).getBoolValue(); } },
    { "StringSame", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setString(d,"file",
					"dflt.py",c); },
      false, nullptr },
    { "StringOther", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setString(d,"file",
					"other.py",c); },
      true, [](const Desc& d){ return BufferString(d.getValParam("file")
				->getStringValue()) == "other.py"; } },
    { "GateSame", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setInterval(d,"gate",
					Interval<float>(-20.f,20.f),c); },
      false, nullptr },
    { "GateStopOnly", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setInterval(d,"gate",
					Interval<float>(-20.f,24.f),c); },
      true, [](const Desc& d){ return d.getValParam("gate")->getFValue(0)==-20.f
				  && d.getValParam("gate")->getFValue(1)==24.f; } },
    { "GateUndefinedEnd",
      [](Desc& d){ d.getValParam("gate")->setValue(mUdf(float),0); },
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setInterval(d,"gate",
					Interval<float>(-20.f,20.f),c); },
      true, [](const Desc& d){ return d.getValParam("gate")->getFValue(0)==-20.f; } },
    { "IntGateStartOnly", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setInterval(d,"zmargin",
					Interval<int>(-4,10),c); },
      true, [](const Desc& d){ return d.getValParam("zmargin")->getIntValue(0)==-4
				&& d.getValParam("zmargin")->getIntValue(1)==10; } },
    { "BinIDSame", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setBinID(d,"stepout",
					BinID(1,1),c); },
      false, nullptr },
    { "BinIDCrlOnly", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setBinID(d,"stepout",
					BinID(1,3),c); },
      true, [](const Desc& d){ return d.getValParam("stepout")->getIntValue(0)==1
				&& d.getValParam("stepout")->getIntValue(1)==3; } },
    { "MissingKey", nullptr,
      [](Desc& d,ChangeTracker& c){ return OrvAttribEd::setInt(d,"nokey",5,c); },
      false, nullptr },
};

class OrvAttribEdWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P( OrvAttribEdWrite, WritesOnlyAChangeAndCountsItOnce )
{
    const WriteCase& wc = GetParam();
    // A tracker reports either to a counter or to a flag, so every row is run with both kinds.
    for ( const bool useflag : { false, true } )
    {
	// Made anew in each round, because the write of the first round would turn a change into no
	// change in the second.
	RefMan<Desc> d = frameDesc();
	if ( wc.prepare_ ) wc.prepare_( *d );
	bool flag = false;
	unsigned int counter = 0;
	// The tracker keeps the address of one of the two locals above; the other one must keep its
	// initial value.
	ChangeTracker chtr = useflag ? ChangeTracker(&flag)
				     : ChangeTracker(&counter);
	EXPECT_EQ( wc.write_(*d,chtr), wc.changes_ );
	if ( useflag )
	{
	    EXPECT_EQ( flag, wc.changes_ );
	    EXPECT_EQ( counter, 0u );
	}
	else
	    EXPECT_EQ( counter, wc.changes_ ? 1u : 0u );
	if ( wc.check_ )
	    { EXPECT_TRUE( wc.check_(*d) ); }
	// Writing the same again changes nothing more.
	unsigned int again = 0;
	ChangeTracker chtr2( &again );
	// True for names that do not start with "FloatNaN". Such a row is left out because a second
	// NaN again differs from the first and would be counted.
	if ( std::string(wc.name_).rfind("FloatNaN",0) != 0 )
	{
	    wc.write_( *d, chtr2 );
	    EXPECT_EQ( again, 0u );
	}
    }
}

INSTANTIATE_TEST_SUITE_P( Helpers, OrvAttribEdWrite,
    ::testing::ValuesIn(writecases),
    []( const auto& info ) { return std::string(info.param.name_); } );


TEST( OrvAttribEdFrame, ReadersGiveDefaultsForUndefinedOrUnset )
{
    RefMan<Desc> d = frameDesc();
    d->getValParam( "size" )->setValue( mUdf(int) );
    // Only the stop is undefined. It reads as 20 from the default, next to the start that is still
    // -20.
    d->getValParam( "gate" )->setValue( mUdf(float), 1 );
    // Only the start is set, and the stop keeps its default. The result (-3,10) shows that an
    // interval is read element by element.
    d->getValParam( "zmargin" )->setValue( -3, 0 );
    // Unlike an interval, a BinID with one undefined element is replaced as a whole: the crossline
    // 4 is dropped and the result is (1,1), not (1,4).
    d->getValParam( "stepout" )->setValue( mUdf(int), 0 );
    d->getValParam( "stepout" )->setValue( 4, 1 );
    d->getValParam( "file" )->setValue( "" );
    // These starting values differ from the expected results, so a getter that returns true
    // without filling its argument is noticed.
    int ival = 0; float fval = 0; bool bval = false;
    BufferString sval;
    Interval<float> fg; Interval<int> ig; BinID bid;
    ASSERT_TRUE( OrvAttribEd::getInt(*d,"size",ival) );
    EXPECT_EQ( ival, 3 );
    ASSERT_TRUE( OrvAttribEd::getFloat(*d,"trim",fval) );
    EXPECT_EQ( fval, 3.f );
    ASSERT_TRUE( OrvAttribEd::getEnum(*d,"output",ival) );
    EXPECT_EQ( ival, 1 );
    ASSERT_TRUE( OrvAttribEd::getBool(*d,"flag",bval) );
    EXPECT_TRUE( bval );
    ASSERT_TRUE( OrvAttribEd::getString(*d,"file",sval) );
    EXPECT_EQ( sval, "dflt.py" );
    ASSERT_TRUE( OrvAttribEd::getInterval(*d,"gate",fg) );
    EXPECT_EQ( fg, Interval<float>(-20.f,20.f) );
    ASSERT_TRUE( OrvAttribEd::getInterval(*d,"zmargin",ig) );
    EXPECT_EQ( ig, Interval<int>(-3,10) );
    ASSERT_TRUE( OrvAttribEd::getBinID(*d,"stepout",bid) );
    EXPECT_EQ( bid, BinID(1,1) );
    // Set values are read as they are; absent keys leave the value alone.
    d->getValParam( "output" )->setValue( 2 );
    // Both values differ from the defaults 1 and true, so a reader that always gave the default
    // would fail here.
    d->getValParam( "flag" )->setValue( false );
    ASSERT_TRUE( OrvAttribEd::getEnum(*d,"output",ival) );
    EXPECT_EQ( ival, 2 );
    ASSERT_TRUE( OrvAttribEd::getBool(*d,"flag",bval) );
    EXPECT_FALSE( bval );
    ival = 77;
    EXPECT_FALSE( OrvAttribEd::getInt(*d,"nokey",ival) );
    EXPECT_EQ( ival, 77 );
}


TEST( OrvAttribEdFrame, TypedNumbersGoToTheFieldsLimits )
{
    uiGroup grp( nullptr, "Limits" );
    FloatInpIntervalSpec gspec;
    // The names given here are those by which the loop finds the elements. The pair below gets
    // none, and its elements are found by title and index, as "Pair [0]".
    gspec.setName( "Z start", 0 ).setName( "Z stop", 1 );
    auto* gate = new uiGenInput( &grp, uiString("Gate"), gspec );
    // One range for both ends of the gate, whereas the pair has limits per element: 1 is allowed
    // in its first element but becomes 2 in its second.
    gate->setLimits( StepInterval<float>(-100.f,100.f,1.f) );
    IntInpSpec s1( 1 ), s2( 1 );
    s1.setLimits( Interval<int>(1,10) );
    s2.setLimits( Interval<int>(2,10) );
    auto* pair = new uiGenInput( &grp, uiString("Pair"), s1, s2 );
    // Must be connected before anything is typed, as the clamping happens in answer to
    // valueChanged. One static callback serves fields of float and of int.
    for ( auto* fld : { gate, pair } )
	fld->valueChanged.notify( mSCB(OrvAttribEd::clampToLimitsCB) );

    struct Typed { uiGenInput* fld_; const char* elem_; const char* txt_;
		   int idx_; double expected_; };
    // Values beyond a limit go to that limit, 250 to 100 and -100.5 to -100, while those within,
    // -40 and 7, must stay as typed.
    const Typed cases[] = {
	{ gate, "Z stop", "250", 1, 100 },
	{ gate, "Z start", "-100.5", 0, -100 },
	{ gate, "Z start", "-40", 0, -40 },
	{ pair, "Pair [0]", "0", 0, 1 },
	{ pair, "Pair [1]", "1", 1, 2 },
	{ pair, "Pair [1]", "11", 1, 10 },
	{ pair, "Pair [1]", "7", 1, 7 },
    };
    for ( const auto& tc : cases )
    {
	auto* le = findByName<uiLineEdit>( tc.fld_, tc.elem_ );
	ASSERT_TRUE( le ) << tc.elem_;
	// The callback has to be done when this returns, since the value is read right after it. The
	// limits are whole numbers, which float and double hold exactly, so the comparison needs no
	// tolerance.
	le->setText( tc.txt_ );
	EXPECT_EQ( tc.fld_->getDValue(tc.idx_), tc.expected_ )
	    << tc.elem_ << " typed " << tc.txt_;
    }
    // An empty element stays empty.
    findByName<uiLineEdit>( gate, "Z stop" )->setText( "" );
    EXPECT_TRUE( gate->isUndef(1) );
}
