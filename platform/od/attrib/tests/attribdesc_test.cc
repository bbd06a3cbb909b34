// Parameters, descriptions, the factory and stored description sets.

#include "attribtestutil.h"
#include "file.h"
#include "filepath.h"
#include "testproviders.h"
#include <gtest/gtest.h>

using namespace Attrib;

namespace
{
// Text form of each kind of parameter, read back into a fresh parameter.
struct ParamCase
{
    // Becomes the last part of the test's name, which GoogleTest requires to be unique and made of
    // letters, digits and underscores.
    const char*	name_;
    // Called twice per case, and each call must return a new object, as a unique_ptr takes it.
    Param*	(*make)();
    void	(*set)(Param&);
    const char*	text_;
};

Param* mkInt()	{ return new NumParam<int>( "n", 3 ); }
Param* mkFlt()	{ return new NumParam<float>( "f", 1.f ); }
Param* mkGate()	{ ZGateParam* g = new ZGateParam( "gate" );
		  g->setDefaultValue( Interval<float>(-20,20) ); return g; }
Param* mkIGate(){ IntGateParam* g = new IntGateParam( "zmargin" );
		  g->setDefaultValue( Interval<int>(-10,10) ); return g; }
Param* mkBid()	{ BinIDParam* b = new BinIDParam( "stepout" );
		  b->setDefaultValue( BinID(1,1) ); return b; }
Param* mkEnum()	{ EnumParam* e = new EnumParam( "output" );
		  e->addEnum( "A" ); e->addEnum( "B b" ); e->addEnum( "C" );
		  e->setDefaultValue( 0 ); return e; }
Param* mkBool()	{ return new BoolParam( "flag" ); }
Param* mkStr()	{ return new StringParam( "file" ); }

// text_ is the exact form written: an enum goes out as its index, so "B b" reads "1", undefined
// numbers go out as their marker value, and a string is neither quoted nor escaped at this level.
const ParamCase paramcases[] =
{
    { "IntValue", mkInt, [](Param& p){ static_cast<ValParam&>(p).setValue(-7); }, "-7" },
    { "IntUndefined", mkInt, [](Param& p){ static_cast<ValParam&>(p).setValue(mUdf(int)); }, "2109876543" },
    { "FloatShortest", mkFlt, [](Param& p){ static_cast<ValParam&>(p).setValue(0.1f); }, "0.1" },
    { "FloatUndefined", mkFlt, [](Param& p){ static_cast<ValParam&>(p).setValue(mUdf(float)); }, "1e30" },
    { "ZGate", mkGate, [](Param& p){ static_cast<ZGateParam&>(p).setValue(Interval<float>(-12.5f,40)); }, "-12.5,40" },
    { "IntGate", mkIGate, [](Param& p){ static_cast<IntGateParam&>(p).setValue(Interval<int>(-3,5)); }, "-3,5" },
    { "BinID", mkBid, [](Param& p){ static_cast<BinIDParam&>(p).setValue(BinID(2,3)); }, "2,3" },
    { "Enum", mkEnum, [](Param& p){ static_cast<ValParam&>(p).setValue("B b"); }, "1" },
    { "Bool", mkBool, [](Param& p){ static_cast<ValParam&>(p).setValue(false); }, "false" },
    { "String", mkStr, [](Param& p){ static_cast<ValParam&>(p).setValue("a \"b\"=c"); }, "a \"b\"=c" },
};

class ParamText : public ::testing::TestWithParam<ParamCase> {};
}

TEST_P( ParamText, WrittenAndReadBack )
{
    const ParamCase& pc = GetParam();
    // back starts at the defaults, so what it ends up with can only have come from the text.
    std::unique_ptr<Param> p( pc.make() ), back( pc.make() );
    pc.set( *p );
    BufferString txt;
    ASSERT_TRUE( p->getCompositeValue(txt) );
    EXPECT_EQ( std::string(pc.text_), txt.buf() );
    ASSERT_TRUE( back->setCompositeValue(txt.buf()) );
    EXPECT_TRUE( back->isEqual(*p) );
    BufferString txt2;
    back->getCompositeValue( txt2 );
    EXPECT_EQ( txt, txt2 );
}

INSTANTIATE_TEST_SUITE_P( Kinds, ParamText, ::testing::ValuesIn(paramcases),
	[]( const auto& inf ) { return std::string( inf.param.name_ ); } );


TEST( Params, UndefinedValuesAndDefaults )
{
    NumParam<float> f( "slope", 1.f );
    EXPECT_FLOAT_EQ( f.getFValue(), 1.f );
    f.setValue( mUdf(float) );
    // The undefined value comes back as it is; taking the default instead is left to the caller.
    EXPECT_TRUE( mIsUdf(f.getFValue()) );
    EXPECT_FLOAT_EQ( f.getDefaultfValue(), 1.f );
    // An integer counts as undefined from 2109876543 on, in both signs.
    NumParam<int> n( "n", 5 );
    n.setValue( -2109876544 );
    EXPECT_TRUE( mIsUdf(n.getIntValue()) );
    // Asked for as a float, the undefined integer must give the undefined float, not a number near
    // -2.1e9.
    EXPECT_TRUE( mIsUdf(n.getFValue()) );
    EXPECT_EQ( n.getDefaultIntValue(), 5 );
    // Limits are kept, not enforced.
    n.setLimits( StepInterval<int>(3,9,2) );
    n.setValue( 20 );
    EXPECT_EQ( n.getIntValue(), 20 );
    EXPECT_EQ( n.limits().stop, 9 );
    // Integer text refuses fractions and leaves the value.
    EXPECT_FALSE( n.setCompositeValue("2.5") );
    EXPECT_FALSE( n.setCompositeValue("x") );
    EXPECT_EQ( n.getIntValue(), 20 );
}

TEST( Params, EnumAndBoolStayUnsetUntilGiven )
{
    std::unique_ptr<Param> p( mkEnum() );
    EnumParam& e = static_cast<EnumParam&>( *p );
    e.setDefaultValue( 2 );
    EXPECT_FALSE( e.isSet() );
    BufferString txt;
    // An unset enum has no text to store, yet getStringValue() still answers with the default,
    // index 2, "C".
    EXPECT_FALSE( e.getCompositeValue(txt) );
    EXPECT_STREQ( e.getStringValue(), "C" );
    e.setValue( "A" );
    EXPECT_TRUE( e.isSet() );
    EXPECT_EQ( e.getIntValue(), 0 );
    EXPECT_STREQ( e.getStringValue(), "A" );
    e.setSet( false );
    EXPECT_STREQ( e.getStringValue(), "C" );

    BoolParam b( "reassign" );
    b.setDefaultValue( true );
    EXPECT_FALSE( b.isSet() );
    EXPECT_TRUE( b.getDefaultBoolValue() );
    EXPECT_FALSE( b.setCompositeValue("maybe") );
    EXPECT_TRUE( b.setCompositeValue("No") );
    EXPECT_TRUE( b.isSet() );
    EXPECT_FALSE( b.getBoolValue() );
}


namespace
{
// Shared by the hooks below and filled in call order, so a test has to clear it before the calls
// it wants to check.
std::vector<std::string> hookcalls;
// Enables "extra" only while "output" reads "C"; an enum from mkEnum() that was not set reads "A",
// so "extra" starts disabled.
void hookDesc( Desc& d )
{
    hookcalls.push_back( "desc" );
    const ValParam* e = d.getValParam( "output" );
    d.setParamEnabled( "extra", e && BufferString(e->getStringValue())=="C" );
}
// Moves the default of "n" from the 3 of mkInt() to 42, so a test can tell whether the hook has
// run.
void hookDefaults( Desc& d )
{
    hookcalls.push_back( "defaults" );
    d.getValParam( "n" )->setDefaultValue( 42 );
}
// Enough as a creator here, since these tests work on descriptions and make no provider of this
// attribute.
Provider* noProvider( Desc& ) { return nullptr; }

// Registers the template used by the tests below. The order of the addParam() calls is the order
// in which the definition text lists the parameters. The local reference is dropped at the end, so
// the template lives on through the factory.
void registerHookAttrib()
{
    Desc* d = new Desc( "TestHooks", hookDesc, hookDefaults );
    d->ref();
    d->addParam( mkEnum() );
    d->addParam( mkInt() );
    d->addParam( new NumParam<float>("extra",0.f) );
    d->addParam( mkStr() );
    d->addInput( InputSpec("Input data",true) );
    d->setNrOutputs( 7, 2 );
    d->setLocality( Desc::SingleTrace );
    PF().addDesc( d, noProvider );
    d->unRef();
}
}

TEST( Factory, CopiesAreDeepAndUpdated )
{
    registerHookAttrib();
    hookcalls.clear();
    RefMan<Desc> cp = PF().createDescCopy( "TestHooks" );
    ASSERT_TRUE( cp );
    // Defaults come first, so that the description hook already sees the final ones.
    EXPECT_EQ( hookcalls, (std::vector<std::string>{"defaults","desc"}) );
    EXPECT_EQ( cp->getValParam("n")->getIntValue(), 42 );
    EXPECT_EQ( cp->nrOutputs(), 2 );
    EXPECT_EQ( cp->nrInputs(), 1 );
    EXPECT_EQ( cp->locality(), Desc::SingleTrace );
    EXPECT_FALSE( cp->isParamEnabled("extra") );
    // A value set in one copy must not reach the template: the next copy has 42 again.
    cp->getValParam( "n" )->setValue( 7 );
    RefMan<Desc> cp2 = PF().createDescCopy( "TestHooks" );
    EXPECT_EQ( cp2->getValParam("n")->getIntValue(), 42 );
    EXPECT_EQ( PF().createDescCopy("NoSuchAttribute"), nullptr );

    // A second registration replaces the template.
    Desc* d = new Desc( "TestHooks" );
    d->addOutputDataType( 7 );
    PF().addDesc( d, noProvider );
    RefMan<Desc> cp3 = PF().createDescCopy( "TestHooks" );
    EXPECT_EQ( cp3->nrParams(), 0 );
    // Puts the full template back, as the factory outlives this test within the process.
    registerHookAttrib();
}

TEST( Desc, DefinitionTextRoundTrips )
{
    registerHookAttrib();
    RefMan<Desc> d = PF().createDescCopy( "TestHooks" );
    d->getValParam( "output" )->setValue( "B b" );
    // The space, the backslash and the quotes can only survive if the text is quoted and escaped.
    d->getValParam( "file" )->setValue( "/tmp/my dir/x\\y \"q\".py" );
    d->getValParam( "extra" )->setValue( 2.5f );
    const BufferString def = d->getDefStr();
    // n was not set here, so 42 is the default from hookDefaults(); extra is written although
    // output is not "C".
    EXPECT_TRUE( def.startsWith("TestHooks output=1 n=42 extra=2.5 file=\"") )
	<< def.buf();

    RefMan<Desc> back = PF().createDescCopy( "TestHooks" );
    uiString err;
    ASSERT_TRUE( back->parseDefStr(def.buf(),err) ) << err.getFullString();
    EXPECT_STREQ( back->getValParam("file")->getStringValue(),
		  "/tmp/my dir/x\\y \"q\".py" );
    EXPECT_TRUE( back->isIdenticalTo(*d) );

    // In turn: another attribute's name, an unknown key, a value that is no number, an unclosed
    // quote and a key without a value.
    const char* bad[] = { "Other n=1", "TestHooks nokey=3", "TestHooks n=abc",
			  "TestHooks file=\"open", "TestHooks n" };
    for ( const char* b : bad )
    {
	RefMan<Desc> t = PF().createDescCopy( "TestHooks" );
	uiString e;
	EXPECT_FALSE( t->parseDefStr(b,e) ) << b;
	EXPECT_FALSE( e.isEmpty() ) << b;
    }
}


TEST( DescSet, StoredAndReadBack )
{
    AttrTest::initTestProviders();
    DescSet ds( false );
    const DescID stor = ds.getStoredID( "100010.3", 0, "Seismic" );
    // The same id gives the existing description instead of a second one, even without the name.
    EXPECT_EQ( ds.getStoredID("100010.3",0), stor );
    const DescID so = AttrTest::addAttrib( ds, "TestStepout", stor, "Sum" );
    // Index 1 is the second number of the pair: the stepout becomes 1,2, as checked after loading.
    ds.getDesc( so )->getValParam( "stepout" )->setValue( 2, 1 );
    ds.getDesc( so )->selectOutput( 1 );
    const DescID cp = AttrTest::addAttrib( ds, "TestCopy", so, "Copy of sum" );
    ds.getDesc( cp )->setHidden( true );

    const BufferString dir = File::makeTempDir( "attribset" );
    const BufferString fnm = FilePath( dir.buf(), "set.attr" ).fullPath();
    uiString err;
    ASSERT_TRUE( ds.store(fnm.buf(),err) ) << err.getFullString();

    // Made as 2D on purpose, so the 3D flag checked below must come from the file.
    DescSet back( true );
    ASSERT_TRUE( back.load(fnm.buf(),err) ) << err.getFullString();
    EXPECT_FALSE( back.is2D() );
    ASSERT_EQ( back.size(), 3 );
    const Desc* bcp = back.getDesc( cp );
    ASSERT_TRUE( bcp );
    EXPECT_TRUE( bcp->isHidden() );
    EXPECT_STREQ( bcp->userRef(), "Copy of sum" );
    const Desc* bso = bcp->getInput( 0 );
    ASSERT_TRUE( bso );
    EXPECT_EQ( bso, back.getDesc(so) );
    EXPECT_EQ( bso->selectedOutput(), 1 );
    EXPECT_EQ( static_cast<const BinIDParam*>(bso->getValParam("stepout"))
		    ->getValue(), BinID(1,2) );
    ASSERT_TRUE( bso->getInput(0) );
    EXPECT_TRUE( bso->getInput(0)->isStored() );
    EXPECT_EQ( bso->getInput(0)->getStoredID(), MultiID(100010,3) );
    EXPECT_STREQ( bso->getInput(0)->userRef(), "Seismic" );

    // A copy of the set has its own descriptions, linked among themselves.
    DescSet cpy( back );
    EXPECT_NE( cpy.getDesc(cp), back.getDesc(cp) );
    EXPECT_EQ( cpy.getDesc(cp)->getInput(0), cpy.getDesc(so) );
    EXPECT_EQ( cpy.getDesc(cp)->descSet(), &cpy );
    File::removeDir( dir.buf() );
}

TEST( DescSet, DamagedStoredSetsAreRefused )
{
    AttrTest::initTestProviders();
    struct Case { const char* what; IOPar iop; };
    // Among them, "dangling input" names id 5, which the set does not define, and "cycle" has 0
    // reading from 1 and 1 from 0.
    std::vector<Case> cases;
    { IOPar p; p.set( "0.Definition", "NoSuchAttrib a=1" ); cases.push_back( {"unknown attribute",p} ); }
    { IOPar p; p.set( "0.Definition", "TestCopy" ); p.set( "0.Input.0", 5 ); cases.push_back( {"dangling input",p} ); }
    { IOPar p; p.set( "0.Definition", "TestCopy" ); p.set( "1.Definition", "TestCopy" );
      p.set( "0.Input.0", 1 ); p.set( "1.Input.0", 0 ); cases.push_back( {"cycle",p} ); }
    { IOPar p; p.set( "x.Definition", "TestCopy" ); cases.push_back( {"bad id",p} ); }
    { IOPar p; p.set( "0.Definition", "TestMargin margin=1" ); cases.push_back( {"bad value",p} ); }
    for ( const Case& c : cases )
    {
	DescSet ds;
	// One description is in the set before the failing load, so a half-applied load would show in
	// the size.
	ds.getStoredID( "keep" );
	uiString err;
	EXPECT_FALSE( ds.usePar(c.iop,err) ) << c.what;
	EXPECT_FALSE( err.isEmpty() ) << c.what;
	EXPECT_EQ( ds.size(), 1 ) << c.what << ": the set is left as it was";
    }
}
