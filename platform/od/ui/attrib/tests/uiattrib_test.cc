// Editor factory, editor frame with its change tracker, attribute selector,
// and the one-trace panel against the batch engine.
#include "uitesthelp.h"
#include "attribtestutil.h"
#include "testproviders.h"
#include "uiattribfactory.h"
#include "uiattrdesced.h"
#include "uiattribpanel.h"
#include "errmsg.h"
#include <cmath>
#include <memory>
#include "uigeninput.h"

using namespace Attrib;

namespace
{
// An editor of "TestMargin" with its gate in a field.
class uiTestMargin : public uiAttrDescEd
{
public:
    uiTestMargin( uiParent* p, bool is2d )
	: uiAttrDescEd(p,is2d,HelpKey("dax","test"))
    {
	inpfld_ = createInpFld( is2d );
	gatefld_ = new uiGenInput( this, uiString("Sample gate"),
				   IntInpIntervalSpec() );
	gatefld_->attach( alignedBelow, inpfld_ );
    }
    const char* attribName() const override	{ return "TestMargin"; }
    // A description without a margin is still accepted and leaves the gate field as it was; only
    // another attribute is refused.
    bool setParameters( const Desc& d ) override
    {
	if ( BufferString(d.attribName()) != attribName() ) return false;
	if ( const ValParam* vp = d.getValParam("margin") )
	    gatefld_->setValue( Interval<int>(
		int(vp->getFValue(0)), int(vp->getFValue(1))) );
	return true;
    }
    // Writes to the description only when the gate differs, so that committing untouched fields
    // does not count as a change.
    bool getParameters( Desc& d ) override
    {
	if ( BufferString(d.attribName()) != attribName() ) return false;
	ValParam* vp = d.getValParam( "margin" );
	if ( !vp ) return true;
	const Interval<int> g = gatefld_->getIInterval();
	// Value 0 is the start of the gate and value 1 its stop. They are compared as integers because
	// the field holds integers, while the parameter stores floats.
	if ( int(vp->getFValue(0)) != g.start || int(vp->getFValue(1)) != g.stop )
	{
	    vp->setValue( float(g.start), 0 );
	    vp->setValue( float(g.stop), 1 );
	    chtr_.setChanged();
	}
	return true;
    }
    // Input 0 is the only one this editor handles; setInput and getInput must use the same index.
    bool setInput( const Desc& d ) override { return putInp( inpfld_, d, 0 ); }
    bool getInput( Desc& d ) override	{ return fillInp( inpfld_, d, 0 ); }
    // Has the form the factory expects of a creation function, and is what the tests pass to
    // add().
    static uiAttrDescEd* create( uiParent* p, bool is2d )
    { return new uiTestMargin( p, is2d ); }
    uiAttrSel* inpfld_;
    uiGenInput* gatefld_;
};

// Stands in for the display: it records the data pack and counts the calls, so a test can inspect
// the result and also see that nothing was shown.
class RecordingPanel : public uiAttribPanel
{
public:
    RecordingPanel() : uiAttribPanel(nullptr) {}
    void showViewer( FlatDataPack* dp ) override { shown_ = dp; nrshown_++; }
    FlatDataPack* shown_ = nullptr;
    int nrshown_ = 0;
};

// Gives each test its own description set with one stored input, backed by a volume in memory.
struct Fixture : public ::testing::Test
{
    void SetUp() override
    {
	AttrTest::setTestSurvey();
	AttrTest::initTestProviders();
	memid_ = MemSeisData::memID( "uiattrib" );
	// The values depend on inline, crossline and sample: at 104/24 the first sample is 52 + 6 + 0
	// = 58. The Z range of 0.1 to 1.1 in steps of 0.004 holds 251 samples.
	AttrTest::makeVolume( memid_, AttrTest::testArea(),
	    StepInterval<float>(0.1f,1.1f,0.004f),
	    []( int inl, int crl, int iz )
	    { return float( inl*0.5 + crl*0.25 + std::sin(0.1*iz) ); } );
	stored_ = ds_.getStoredID( memid_, 0, "In" );
    }
    // The volume is registered outside the fixture and would otherwise outlive the test.
    void TearDown() override	{ MemSeisData::remove( memid_ ); }
    BufferString memid_;
    DescSet ds_;
    DescID stored_;
};
}


TEST( uiAttrib, FactoryAddEnableRemove )
{
    // The factory is shared by the whole program, so the test must take out what it adds.
    uiAttribFactory& af = uiAF();
    const int id = af.add( "Margin sum", "TestMargin", "OrvPlugins",
			   uiTestMargin::create, 0, 0 );
    EXPECT_GE( id, 0 );
    EXPECT_EQ( af.add("Margin sum 2","TestMargin","OrvPlugins",
		      uiTestMargin::create,0,0), id );	// replaced, same id
    const int idx = af.indexOf( "TestMargin" );
    ASSERT_GE( idx, 0 );
    EXPECT_STREQ( af.getDisplayName(idx), "Margin sum 2" );
    EXPECT_STREQ( af.getGroupName(idx), "OrvPlugins" );
    uiGroup top( nullptr, "top" );
    std::unique_ptr<uiAttrDescEd> ed( af.create(&top,"TestMargin",false) );
    ASSERT_TRUE( ed );
    EXPECT_STREQ( ed->attribName(), "TestMargin" );
    // Disabling has two effects to check: no editor is created, and the name leaves the display
    // list.
    af.enable( "TestMargin", false );
    EXPECT_FALSE( af.create(&top,"TestMargin",false) );
    EXPECT_FALSE( af.getDisplayNames().isPresent("Margin sum 2") );
    af.enable( "TestMargin", true );
    af.remove( "TestMargin" );
    EXPECT_LT( af.indexOf("TestMargin"), 0 );
}


TEST_F( Fixture, EditorRoundTripAndChangeTracker )
{
    // No margin is given here, so the gate of (-2,3) expected below is what the new description
    // itself holds.
    const DescID mid = AttrTest::addAttrib( ds_, "TestMargin", stored_, "Sum" );
    Desc* d = ds_.getDesc( mid );
    ASSERT_TRUE( d );
    uiGroup top( nullptr, "top" );
    uiTestMargin ed( &top, false );
    ed.setDescSet( &ds_ );
    // The input selector gets the set separately, and before setDesc(), which has to find the
    // stored input among its choices.
    ed.inpfld_->setDescSet( &ds_ );
    ASSERT_TRUE( ed.setDesc(*d) );
    EXPECT_EQ( ed.gatefld_->getIInterval(), Interval<int>(-2,3) );
    EXPECT_EQ( ed.inpfld_->attribID(), stored_ );

    // Reading back unchanged fields changes nothing.
    unsigned int counter = 0;
    ed.setChangeTracker( ChangeTracker(&counter) );
    ASSERT_TRUE( ed.commit(*d) );
    EXPECT_EQ( counter, 0u );
    // Both ends of the gate change, from (-2,3) to (-1,1), yet the counter goes up by one:
    // getParameters() reports once per commit, not once per value.
    ed.gatefld_->setValue( Interval<int>(-1,1) );
    ASSERT_TRUE( ed.commit(*d) );
    EXPECT_EQ( counter, 1u );
    EXPECT_EQ( d->getValParam("margin")->getFValue(1), 1.f );
    bool changed = false;
    // The tracker can also drive a plain flag instead of a counter; the same kind of edit must
    // then set it.
    ed.setChangeTracker( ChangeTracker(&changed) );
    ed.gatefld_->setValue( Interval<int>(0,2) );
    ed.commit( *d );
    EXPECT_TRUE( changed );
    // A description of another attribute is left alone.
    const DescID other = AttrTest::addAttrib( ds_, "TestCopy", stored_, "Cp" );
    EXPECT_FALSE( ed.setParameters(*ds_.getDesc(other)) );
    EXPECT_FALSE( ed.commit(*ds_.getDesc(other)) );
}


TEST_F( Fixture, AttrSelChoicesAndRanges )
{
    const DescID cp = AttrTest::addAttrib( ds_, "TestCopy", stored_, "Copied" );
    uiGroup top( nullptr, "top" );
    uiAttrSel sel( &top, &ds_, false );
    // Stored data shows bracketed; hidden descriptions are not offered.
    ds_.getDesc( AttrTest::addAttrib(ds_,"TestCopy",stored_,"Hidden") )
		->setHidden( true );
    // The selector was made before the hidden description was added. Passing the set again makes
    // the check cover that description too.
    sel.setDescSet( &ds_ );
    EXPECT_TRUE( sel.choiceNames().isPresent("Copied") );
    EXPECT_TRUE( sel.choiceNames().isPresent("[In]") );
    EXPECT_FALSE( sel.choiceNames().isPresent("Hidden") );
    sel.setDescID( cp );
    EXPECT_EQ( sel.attribID(), cp );
    TrcKeyZSampling cs;
    // The copy has no extent of its own, so the ranges expected here are those of the stored
    // volume behind it.
    ASSERT_TRUE( sel.getRanges(cs) );
    EXPECT_EQ( cs.hsamp_, AttrTest::testArea() );
    EXPECT_NEAR( cs.zsamp_.stop, 1.1f, 1e-5 );
}


// Compares the panel with a separate engine run for several outputs and for an attribute with a
// margin, as either could shift or swap samples.
TEST_F( Fixture, OneTraceEqualsBatchEngine )
{
    const DescID mid = AttrTest::addAttrib( ds_, "TestMulti", stored_, "Multi" );
    const DescID marg = AttrTest::addAttrib( ds_, "TestMargin", stored_, "Margin" );
    for ( DescID id : {mid,marg} )
    {
	RecordingPanel panel;
	TrcKeyZSampling cs;
	// Equal start and stop reduce the area to the single trace the panel is to compute.
	cs.hsamp_.start_ = cs.hsamp_.stop_ = BinID( 104, 24 );
	cs.zsamp_ = StepInterval<float>( 0.3f, 0.6f, 0.004f );
	ASSERT_TRUE( panel.compAndDispAttrib(&ds_,id,cs,Pos::GeomID::get3D()) )
	    << panel.errMsg().getFullString();
	ASSERT_EQ( panel.nrshown_, 1 );
	FlatDataPack* dp = panel.shown_;
	ASSERT_TRUE( dp );
	const Desc* d = ds_.getDesc( id );
	// Dimension 0 of the pack runs over the outputs and dimension 1 over the Z samples, which is
	// why range(false) below is checked against the Z sampling and range(true) against a step of
	// 1.
	ASSERT_EQ( dp->data().info().getSize(0), d->nrOutputs() );
	const auto& z = dp->posData().range( false );
	EXPECT_NEAR( z.start, 0.3, 1e-6 );
	EXPECT_NEAR( z.step, 0.004, 1e-7 );
	EXPECT_DOUBLE_EQ( dp->posData().range(true).step, 1 );

	// The batch engine over the same position, output by output.
	for ( int out=0; out<d->nrOutputs(); out++ )
	{
	    // Selecting an output changes the description, so this is done on a copy and ds_ stays fit
	    // for the next round.
	    DescSet one( ds_ );
	    one.getDesc( id )->selectOutput( out );
	    Engine eng( one, id );
	    TrcKeyZSampling area;
	    area.hsamp_ = TrcKeySampling( BinID(104,24), BinID(104,24), BinID(2,2) );
	    area.zsamp_ = cs.zsamp_;
	    eng.setSampling( area );
	    const BufferString outid = MemSeisData::memID( "uiattrib_out" );
	    eng.setOutput( new MemOutputSink(outid) );
	    ASSERT_TRUE( eng.execute() ) << eng.errMsg().getFullString();
	    // Holding a reference keeps the result, and the trace pointer taken from it, valid during
	    // the comparison.
	    RefMan<MemSeisData> res = MemSeisData::find( outid );
	    ASSERT_TRUE( res );
	    const float* trc = res->trace( TrcKey(BinID(104,24)) );
	    ASSERT_TRUE( trc );
	    const int nz = dp->data().info().getSize( 1 );
	    // The batch result may start above the panel's first sample. If it started at 0.1, the
	    // offset would be 0.2 / 0.004 = 50. Rounding is needed as float division can end just
	    // below the whole number.
	    const int off = roundHalfAway( (z.start - res->zSampling().start)
					   / res->zSampling().step );
	    ASSERT_GE( off, 0 );
	    // Equality is exact on purpose: both routes must give the same floats, not merely close
	    // ones. The loop ends at the shorter of the two.
	    for ( int iz=0; iz<nz && off+iz<res->nrZ(); iz++ )
		EXPECT_EQ( dp->data().get(out,iz), trc[off+iz] )
		    << "output " << out << " sample " << iz;
	    // Clears the result so that the next output cannot be compared with an old one.
	    MemSeisData::remove( outid );
	}
    }
}


TEST_F( Fixture, PanelRefusesInvalidIdAndOutsidePosition )
{
    RecordingPanel panel;
    TrcKeyZSampling cs;
    cs.hsamp_.start_ = cs.hsamp_.stop_ = BinID( 104, 24 );
    cs.zsamp_ = StepInterval<float>( 0.3f, 0.6f, 0.004f );
    // Two refusals with a valid position: first an unset id, then no description set at all.
    EXPECT_FALSE( panel.compAndDispAttrib(&ds_,DescID(),cs,Pos::GeomID::get3D()) );
    EXPECT_FALSE( panel.compAndDispAttrib(nullptr,stored_,cs,Pos::GeomID::get3D()) );
    const DescID cp = AttrTest::addAttrib( ds_, "TestCopy", stored_, "Cp" );
    // Here id and set are valid, and only the position is wrong: inline 300 has no data in the
    // test volume.
    cs.hsamp_.start_ = cs.hsamp_.stop_ = BinID( 300, 24 );
    OD::LogRecorder log;
    EXPECT_FALSE( panel.compAndDispAttrib(&ds_,cp,cs,Pos::GeomID::get3D()) );
    // None of the three refusals may reach the viewer, so a failed computation never replaces what
    // is on display.
    EXPECT_EQ( panel.nrshown_, 0 );
}
