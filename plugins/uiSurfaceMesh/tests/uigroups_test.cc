// The gridding window's groups on a small demo survey: the "Input" and
// "GridDef" keys each choice writes, the values refused, what a stored block
// restores; the window without stored horizons; the manager's menu entry and
// window life.
#include "surfmeshuitest.h"
#include "ui2d3dinterpol.h"
#include "uigridgrp.h"
#include "uiinputgrp.h"
#include "uisurfacemeshmainwin.h"
#include "uisurfacemeshmgr.h"
#include "ui3drangegrp.h"
#include "uipolygonparsel.h"
#include "uiseis2dlineselgrp.h"
#include "gridder2d.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiodmain.h"
#include "uipossubsel.h"
#include "envvars.h"
#include "filepath.h"
#include <functional>

using namespace SurfMeshTest;

namespace
{
const char* sInp = "Input";
const char* sGrd = "GridDef";

// The range starts out undefined and the outcome of get is not checked, so a key that does not
// read shows as undefined numbers in the caller's comparison, not as a range of zeros.
StepInterval<int> getRange( const IOPar& iop, const char* key )
{
    StepInterval<int> rg( mUdf(int), mUdf(int), mUdf(int) );
    iop.get( key, rg.start, rg.stop, rg.step );
    return rg;
}

// Keys of the block in the list, without the block name.
BufferStringSet blockKeys( const IOPar& iop, const char* block )
{
    // Keys come out in the order of the list, so comparing two sets also checks the order of
    // writing. A block that is not there gives an empty set.
    BufferStringSet res;
    PtrMan<IOPar> sub = iop.subselect( block );
    if ( sub )
	for ( int idx=0; idx<sub->size(); idx++ )
	    res.add( sub->getKey(idx) );
    return res;
}
}


// Fixture with one survey on disk for the whole suite and a new dialog, driver and log recorder
// for each test. The static dataroot_ and err_ carry the outcome of the suite's setup to each
// SetUp, which stops the test if err_ has a text.
class SurfMeshGroups : public ::testing::Test
{
protected:

static void SetUpTestSuite()
{
    if ( !makeDemo(smallDemo(),"Groups",dataroot_,err_) )
	return;
    // This horizon lies on two lines only, so a test can tell its line list from that of the
    // demo's own 2D horizon.
    BufferStringSet bc; bc.add( "Line B" ); bc.add( "Line C" );
    if ( store2DHorizon("Two lines",bc).isUdf() )
	err_ = "cannot store the 2D horizon";
    if ( OrvTest::storeEMObject(EM::Horizon3D::createWithConstZ(0.8f,
				partRange()),ctxt3D(),"Part").isUdf() )
	err_ = "cannot store the 3D horizon";
}

static void TearDownTestSuite()
{
    if ( !dataroot_.isEmpty() )
	File::removeDir( dataroot_ );
}

// Steps of 2 and 3 differ from each other and from the survey's 1, so ranges taken from this
// horizon cannot be mixed up with the survey's: 104 to 116 is 7 inlines, 306 to 324 is 7
// crosslines.
static TrcKeySampling partRange()
{ return TrcKeySampling( BinID(104,306), BinID(116,324), BinID(2,3) ); }

void SetUp() override
{
    ASSERT_TRUE( err_.isEmpty() ) << err_.buf();
    BufferString msg;
    // Some tests make another survey the current one, so the shared one is selected again before
    // each test.
    ASSERT_TRUE( IOM().setSurvey(dataroot_,"Groups",msg) ) << msg.buf();
    dlg_ = new uiDialog( nullptr, uiDialog::Setup(uiString("Groups")) );
}

void TearDown() override
{
    delete dlg_;
}

static MultiID hor( const char* nm, bool is2d )
{ return OrvTest::keyOf( nm, is2d ? ctxt2D() : ctxt3D() ); }
static MultiID poly( const char* nm )
{ return OrvTest::keyOf( nm, ctxtPS() ); }

uiInputGrp* inputGrp()
{ return new uiInputGrp( dlg_, true, true ); }
uiGridGrp* gridGrp()
{ return new uiGridGrp( dlg_ ); }

static BufferString	dataroot_;
static BufferString	err_;
uiDialog*		dlg_ = nullptr;
TestDriver		drv_;
OD::LogRecorder		log_;
};

BufferString SurfMeshGroups::dataroot_;
BufferString SurfMeshGroups::err_;


TEST_F( SurfMeshGroups, InputKeysPerChoice )
{
    // A case makes its choice on a fresh group and names the whole key list of the block: a key
    // too many fails just as a missing one does.
    struct Case
    {
	const char*	name;
	std::function<void(uiInputGrp&)> choose;
	BufferStringSet	keys;	// the block's keys, in order
    };
    auto keys = []( std::initializer_list<const char*> l )
    { BufferStringSet s; for ( const char* k : l ) s.add( k ); return s; };
    const BufferStringSet base = keys( {"Version","ContourPolyNr"} );
    // The 2D keys need both the checked box and at least one chosen line; either alone leaves the
    // base keys. ContourPolyNr is written even with no contour chosen.
    const Case cases[] =
    {
	{ "nothing checked", []( uiInputGrp& ) {}, base },
	{ "2D box checked, no line chosen", []( uiInputGrp& g )
	    { g.hor2DFld()->setChecked( true );
	      g.hor2DFld()->setInput( hor("2D Horizon 1",true) );
	      g.lineSel()->chooseAll( false ); }, base },
	{ "2D lines chosen, box off", []( uiInputGrp& g )
	    { g.hor2DFld()->setInput( hor("Two lines",true) );
	      g.refresh(); g.lineSel()->chooseAll( true ); }, base },
	{ "2D box checked, two lines", []( uiInputGrp& g )
	    { g.hor2DFld()->setChecked( true );
	      g.hor2DFld()->setInput( hor("Two lines",true) );
	      g.lineSel()->chooseAll( true ); },
	  keys( {"Version","2DHorizonID","2DLineIDNr","2DLineID.0",
		 "2DLineID.1","ContourPolyNr"} ) },
	{ "3D box checked", []( uiInputGrp& g )
	    { g.hor3DFld()->setChecked( true );
	      g.hor3DFld()->setInput( hor("Horizon 2",false) ); },
	  keys( {"Version","3DHorizonID","InlRange","CrlRange",
		 "ContourPolyNr"} ) },
	{ "three contours", []( uiInputGrp& g )
	    { g.contourFld()->setSelectedPolygons( TypeSet<MultiID>{
		poly("Contour polyline"), poly("Outline polygon"),
		poly("Fault block polygon")} ); },
	  keys( {"Version","ContourPolyNr","ContourPolyID.0",
		 "ContourPolyID.1","ContourPolyID.2"} ) },
    };

    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.name );
	uiInputGrp* grp = inputGrp();
	c.choose( *grp );
	IOPar par;
	EXPECT_TRUE( grp->fillPar(par) );
	EXPECT_EQ( blockKeys(par,sInp), c.keys );
	EXPECT_EQ( val(par,sInp,"Version"), "7.0.0" );
	delete grp;
    }

    // The values behind the keys
    uiInputGrp* grp = inputGrp();
    grp->hor2DFld()->setChecked( true );
    grp->hor2DFld()->setInput( hor("Two lines",true) );
    grp->lineSel()->chooseAll( true );
    grp->hor3DFld()->setChecked( true );
    grp->hor3DFld()->setInput( hor("Horizon 2",false) );
    TrcKeyZSampling area;
    // Both ranges fit their steps (120 = 104 + 8*2, 328 = 302 + 13*2), so they must come back
    // unchanged from the keys below.
    area.hsamp_ = TrcKeySampling( BinID(104,302), BinID(120,328), BinID(2,2) );
    grp->subSel()->setInput( area );
    grp->contourFld()->setSelectedPolygons(
		TypeSet<MultiID>{poly("Contour polyline")} );
    IOPar par;
    ASSERT_TRUE( grp->fillPar(par) );
    EXPECT_EQ( val(par,sInp,"2DHorizonID"), hor("Two lines",true).toString() );
    EXPECT_EQ( val(par,sInp,"2DLineIDNr"), "2" );
    EXPECT_EQ( val(par,sInp,"2DLineID.0"),
	       BufferString("",lineID("Line B").asInt()) );
    EXPECT_EQ( val(par,sInp,"2DLineID.1"),
	       BufferString("",lineID("Line C").asInt()) );
    EXPECT_EQ( val(par,sInp,"3DHorizonID"), hor("Horizon 2",false).toString() );
    EXPECT_EQ( getRange(par,"Input.InlRange"), StepInterval<int>(104,120,2) );
    EXPECT_EQ( getRange(par,"Input.CrlRange"), StepInterval<int>(302,328,2) );
    EXPECT_EQ( val(par,sInp,"ContourPolyNr"), "1" );
    EXPECT_EQ( val(par,sInp,"ContourPolyID.0"),
	       poly("Contour polyline").toString() );
    drv_.expectAllUsed();
}


// The stored 2D horizon is chosen first, so that its own lines are the ones
// chosen from; missing indexed keys are skipped or end the restore.
TEST_F( SurfMeshGroups, InputRestore )
{
    const Pos::GeomID la = lineID("Line A"), lc = lineID("Line C"),
		      ld = lineID("Line D");
    struct Case
    {
	const char*	name;
	IOPar		par;
	const char*	hor2d;		// shown afterwards, null: box off
	TypeSet<Pos::GeomID> chosen;
	int		nrcontours;
    };
    // Puts the accepted version in front of the case's keys, which are given without the block
    // name.
    auto inp = []( std::initializer_list<std::pair<const char*,BufferString>> l )
    {
	IOPar p;
	p.set( "Input.Version", "7.0.0" );
	for ( const auto& kv : l ) p.set( IOPar::compKey(sInp,kv.first), kv.second );
	return p;
    };
    auto str = []( int i ) { return BufferString( "", i ); };
    const BufferString twolines = hor("Two lines",true).toString();
    const BufferString hor1 = hor("2D Horizon 1",true).toString();
    const BufferString contour = poly("Contour polyline").toString();
    // Same keys as the first case below, so the version alone can account for the box staying off.
    IOPar oldversion = inp( {{"2DHorizonID",twolines},{"2DLineIDNr","1"},
			     {"2DLineID.0",str(lc.asInt())}} );
    oldversion.set( "Input.Version", "6.0.0" );
    const Case cases[] =
    {
	{ "second 2D horizon and its line",
	  inp( {{"2DHorizonID",twolines},{"2DLineIDNr","1"},
		{"2DLineID.0",str(lc.asInt())}} ), "Two lines", {lc}, 0 },
	{ "three lines, the middle one missing",
	  inp( {{"2DHorizonID",hor1},{"2DLineIDNr","3"},
		{"2DLineID.0",str(la.asInt())},{"2DLineID.2",str(ld.asInt())}} ),
	  "2D Horizon 1", {la,ld}, 0 },
	{ "two contours, only the first key",
	  inp( {{"ContourPolyNr","2"},{"ContourPolyID.0",contour}} ),
	  nullptr, {}, 0 },
	{ "one contour", inp( {{"ContourPolyNr","1"},
			       {"ContourPolyID.0",contour}} ), nullptr, {}, 1 },
	{ "another version", oldversion, nullptr, {}, 0 },
    };

    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.name );
	uiInputGrp* grp = inputGrp();
	grp->usePar( c.par );
	EXPECT_EQ( grp->hor2DFld()->isChecked(), bool(c.hor2d) );
	if ( c.hor2d )
	{
	    EXPECT_STREQ( grp->hor2DFld()->getInput(), c.hor2d );
	    TypeSet<Pos::GeomID> chosen;
	    grp->lineSel()->getChosen( chosen );
	    EXPECT_EQ( chosen, c.chosen );
	}
	EXPECT_EQ( grp->contourFld()->selPolygonIDs().size(), c.nrcontours );
	delete grp;
    }

    // Only the stored horizon's lines are listed after the restore
    uiInputGrp* grp = inputGrp();
    grp->usePar( cases[0].par );
    BufferStringSet bc; bc.add( "Line B" ); bc.add( "Line C" );
    EXPECT_EQ( grp->lineSel()->lineNames(), bc );

    // The 3D horizon and the area of the block
    IOPar par = inp( {{"3DHorizonID",hor("Horizon 2",false).toString()}} );
    par.set( "Input.InlRange", 104, 118, 2 );
    par.set( "Input.CrlRange", 306, 320, 2 );
    // The same group is used a second time, now with 3D keys; the envelope must take the block's
    // ranges, 104 to 118 and 306 to 320 by 2, in place of what the group held.
    grp->usePar( par );
    EXPECT_TRUE( grp->hor3DFld()->isChecked() );
    EXPECT_STREQ( grp->hor3DFld()->getInput(), "Horizon 2" );
    EXPECT_EQ( grp->subSel()->envelope().hsamp_,
	       TrcKeySampling(BinID(104,306),BinID(118,320),BinID(2,2)) );
    drv_.expectAllUsed();
}


TEST_F( SurfMeshGroups, GridDefKeysPerChoice )
{
    // Only the keys a case is about are listed; others in the block go unchecked, unlike in the
    // input test.
    struct Case
    {
	const char*	name;
	std::function<void(uiGridGrp&)> choose;
	std::vector<std::pair<const char*,const char*>> vals; // "" = absent
    };
    auto setMethod = []( uiGridGrp& g, int m ) { g.methodFld()->setValue( m ); };
    // The table below keeps bare char pointers into these strings, so they must live as long as it
    // does.
    const BufferString crop = poly("Outline polygon").toString();
    const BufferString flt1 = poly("Fault block polygon").toString();
    const BufferString flt2 = poly("Contour polyline").toString();
    const BufferString scopehor = hor("Horizon 1",false).toString();
    // The search keys come from the chosen method's group: choosing B-splines or nearest neighbour
    // drops them, though the thin-plate group still has its 8000 and 4. FaultPolyNr is absent with
    // no fault polygon, where the input block writes ContourPolyNr even with no contour.
    const Case cases[] =
    {
	{ "defaults", []( uiGridGrp& ) {},
	  { {"Version","7.0.0"}, {"ScopeType","2"}, {"Type","Range"},
	    {"Method","Local Thin-plate Spline"}, {"SearchRadius","8000"},
	    {"MaxPoints","4"}, {"ScopeHorID",""}, {"ClipPolyID",""},
	    {"FaultPolyNr",""} } },
	{ "inverse distance, both boxes off", [&]( uiGridGrp& g )
	    { setMethod( g, 2 );
	      auto* idw = dynamic_cast<uiIDW*>( g.methodGrp(2) );
	      idw->radiusFld()->setChecked( false );
	      idw->maxPointsFld()->setChecked( false ); },
	  { {"Method","Inverse Distance Weighted"}, {"SearchRadius",""},
	    {"MaxPoints",""} } },
	{ "inverse distance, radius only", [&]( uiGridGrp& g )
	    { setMethod( g, 2 );
	      auto* idw = dynamic_cast<uiIDW*>( g.methodGrp(2) );
	      idw->radiusFld()->setValue( 2500.f );
	      idw->maxPointsFld()->setChecked( false ); },
	  { {"SearchRadius","2500"}, {"MaxPoints",""} } },
	{ "B-splines", [&]( uiGridGrp& g ) { setMethod( g, 1 ); },
	  { {"Method","Multilevel B-Splines"}, {"SearchRadius",""},
	    {"MaxPoints",""} } },
	{ "nearest neighbour", [&]( uiGridGrp& g ) { setMethod( g, 3 ); },
	  { {"Method","Nearest Neighbour"}, {"SearchRadius",""},
	    {"MaxPoints",""} } },
	{ "crop and two fault polygons", [&]( uiGridGrp& g )
	    { g.cropPolyFld()->setSelectedPolygons(
			TypeSet<MultiID>{poly("Outline polygon")} );
	      g.faultPolyFld()->setSelectedPolygons( TypeSet<MultiID>{
		poly("Fault block polygon"), poly("Contour polyline")} ); },
	  { {"ClipPolyID",crop.buf()}, {"FaultPolyNr","2"},
	    {"FaultPolyID.0",flt1.buf()}, {"FaultPolyID.1",flt2.buf()} } },
	{ "scope horizon", []( uiGridGrp& g )
	    { g.scopeFld()->setValue( 3 );
	      g.scopeHorFld()->setInput( hor("Horizon 1",false) ); },
	  { {"ScopeType","3"}, {"ScopeHorID",scopehor.buf()} } },
	{ "range", []( uiGridGrp& g )
	    { g.scopeFld()->setValue( 0 );
	      g.rangeGrp()->setTrcKeySampling( TrcKeySampling(
			BinID(102,301), BinID(120,329), BinID(3,4)) ); },
	  { {"ScopeType","0"} } },
    };

    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.name );
	uiGridGrp* grp = gridGrp();
	c.choose( *grp );
	IOPar par;
	EXPECT_TRUE( grp->fillPar(par) );
	for ( const auto& kv : c.vals )
	{
	    SCOPED_TRACE( kv.first );
	    EXPECT_EQ( val(par,sGrd,kv.first), kv.second );
	}
	delete grp;
    }

    // The areas: the work area at 5 times its steps (snapped), steps typed
    // in, a range typed in, a scope horizon's own ranges
    uiGridGrp* grp = gridGrp();
    // With survey steps of 1 the default step is 5: 100 to 125 takes 5 inline steps and 300 to 330
    // takes 6 crossline steps.
    IOPar par;
    ASSERT_TRUE( grp->fillPar(par) );
    const TrcKeySampling work = SI().sampling( true ).hsamp_;
    EXPECT_EQ( getRange(par,"GridDef.InlRange"),
	       StepInterval<int>(100,125,5) );
    EXPECT_EQ( getRange(par,"GridDef.CrlRange"),
	       StepInterval<int>(300,330,5) );
    EXPECT_EQ( work.step_, BinID(1,1) );
    // Index 2 of a range field is the step, 0 the start. Only the steps are compared afterwards,
    // since a step of 4 need not keep the stops of the first fill.
    grp->rangeGrp()->inlFld()->setValue( 4, 2 );
    grp->rangeGrp()->crlFld()->setValue( 4, 2 );
    // The list is emptied before each new fill, so that a key left from the last one cannot
    // satisfy a check.
    par.setEmpty();
    ASSERT_TRUE( grp->fillPar(par) );
    EXPECT_EQ( getRange(par,"GridDef.InlRange").step, 4 );
    EXPECT_EQ( getRange(par,"GridDef.CrlRange").step, 4 );
    EXPECT_EQ( val(par,sGrd,"ScopeType"), "2" );

    // Here 120 = 102 + 6*3 and 329 = 301 + 7*4, so the stops lie on the steps already and the
    // ranges come back as given.
    grp->scopeFld()->setValue( 0 );
    grp->rangeGrp()->setTrcKeySampling( TrcKeySampling(
		BinID(102,301), BinID(120,329), BinID(3,4)) );
    par.setEmpty();
    ASSERT_TRUE( grp->fillPar(par) );
    // Held on the grid: the stops move up onto start + k*step
    EXPECT_EQ( getRange(par,"GridDef.InlRange"), StepInterval<int>(102,120,3) );
    EXPECT_EQ( getRange(par,"GridDef.CrlRange"), StepInterval<int>(301,329,4) );

    const TrcKeySampling horrg = partRange();
    // The range group was last given the ranges for scope 0; with scope 3 the horizon's own must
    // be written instead, 104 to 116 by 2 and 306 to 324 by 3.
    grp->scopeFld()->setValue( 3 );
    grp->scopeHorFld()->setInput( hor("Part",false) );
    par.setEmpty();
    ASSERT_TRUE( grp->fillPar(par) );
    EXPECT_EQ( getRange(par,"GridDef.InlRange"), horrg.inlRange() );
    EXPECT_EQ( getRange(par,"GridDef.CrlRange"), horrg.crlRange() );
    delete grp;
    drv_.expectAllUsed();
}


TEST_F( SurfMeshGroups, GridDefRefusals )
{
    // Each case breaks one value. nogriddef marks refusals of the area, where the list must stay
    // empty; false makes no claim about the list, it only skips that check.
    struct Case
    {
	const char*	name;
	std::function<void(uiGridGrp&)> choose;
	const char*	msg;
	bool		nogriddef;	// no "GridDef" key reaches the list
    };
    const BufferString stepmsg = uiStrings::phrEnter(
		uiString("positive integer value for steps")).getFullString();
    // The thin-plate group belongs to the initial method and is only fetched. idw also chooses
    // method 2, so that fillPar reads the inverse-distance fields.
    auto ltps = []( uiGridGrp& g )
    { return dynamic_cast<uiLTPS*>( g.methodGrp(0) ); };
    auto idw = []( uiGridGrp& g )
    { g.methodFld()->setValue( 2 );
      return dynamic_cast<uiIDW*>( g.methodGrp(2) ); };
    const Case cases[] =
    {
	// Snapping turns a typed 0 into the survey step: without it
	{ "inline step 0", []( uiGridGrp& g )
	    { g.rangeGrp()->setSnap( false );
	      g.rangeGrp()->inlFld()->setText( "0", 2 ); }, stepmsg, true },
	{ "crossline step empty", []( uiGridGrp& g )
	    { g.rangeGrp()->crlFld()->setText( "", 2 ); }, stepmsg, true },
	{ "range with an empty start", []( uiGridGrp& g )
	    { g.scopeFld()->setValue( 0 );
	      g.rangeGrp()->inlFld()->setText( "", 0 ); },
	  "Please enter a valid grid area", true },
	{ "range reversed", []( uiGridGrp& g )
	    { g.scopeFld()->setValue( 0 );
	      g.rangeGrp()->setTrcKeySampling( TrcKeySampling(
			BinID(120,301), BinID(102,329), BinID(1,1)) ); },
	  "Please enter a valid grid area", true },
	{ "thin-plate radius 0", [&]( uiGridGrp& g )
	    { ltps(g)->radiusFld()->setValue( 0.f ); },
	  "Search radius must be positive", false },
	{ "thin-plate radius empty", [&]( uiGridGrp& g )
	    { ltps(g)->radiusFld()->setText( "" ); },
	  "Search radius must be positive", false },
	{ "thin-plate maximum 0", [&]( uiGridGrp& g )
	    { ltps(g)->maxPointsFld()->setValue( 0 ); },
	  "Maximum points must be positive", false },
	{ "inverse distance radius 0", [&]( uiGridGrp& g )
	    { idw(g)->radiusFld()->setValue( 0.f ); },
	  "Search radius must be positive", false },
	{ "inverse distance maximum -3", [&]( uiGridGrp& g )
	    { idw(g)->maxPointsFld()->setValue( -3 ); },
	  "Maximum points must be positive", false },
    };

    for ( const Case& c : cases )
    {
	SCOPED_TRACE( c.name );
	uiGridGrp* grp = gridGrp();
	c.choose( *grp );
	// Cleared after the choice, so that the one error counted below comes from fillPar and not
	// from filling in the fields.
	drv_.clear();
	IOPar par;
	EXPECT_FALSE( grp->fillPar(par) );
	ASSERT_EQ( drv_.nrRecords("error"), 1 );
	EXPECT_EQ( drv_.findRecord("error")->text_, c.msg );
	if ( c.nogriddef )
	    { EXPECT_TRUE( par.isEmpty() ); }
	delete grp;
    }

    // A refused box that is off is not looked at
    uiGridGrp* grp = gridGrp();
    idw(*grp)->radiusFld()->setValue( 0.f );
    idw(*grp)->radiusFld()->setChecked( false );
    IOPar par;
    EXPECT_TRUE( grp->fillPar(par) );
    delete grp;
}


TEST_F( SurfMeshGroups, GridDefRestore )
{
    // Scope 1 and steps of 3 and 2 differ from the initial scope 2 and steps of 5, so a check can
    // tell a restored group from an untouched one. A null method leaves the key out.
    auto block = []( const char* method )
    {
	IOPar p;
	p.set( "GridDef.Version", "7.0.0" );
	p.set( "GridDef.ScopeType", 1 );
	p.set( "GridDef.Type", "Range" );
	p.set( "GridDef.InlRange", 100, 124, 3 );
	p.set( "GridDef.CrlRange", 300, 330, 2 );
	if ( method ) p.set( "GridDef.Method", method );
	return p;
    };
    auto ltps = []( uiGridGrp& g )
    { return dynamic_cast<uiLTPS*>( g.methodGrp(0) ); };
    // Unlike in the refusal test, this one does not choose the method: the restore has to do that.
    auto idw = []( uiGridGrp& g )
    { return dynamic_cast<uiIDW*>( g.methodGrp(2) ); };

    // Thin-plate spline without a radius: 12000, not the initial 8000
    uiGridGrp* grp = gridGrp();
    grp->usePar( block("Local Thin-plate Spline") );
    EXPECT_EQ( grp->methodIndex(), 0 );
    EXPECT_EQ( grp->scopeType(), 1 );
    EXPECT_EQ( ltps(*grp)->radiusFld()->getFValue(), 12000.f );
    EXPECT_EQ( ltps(*grp)->maxPointsFld()->getIntValue(), 4 );
    EXPECT_EQ( grp->rangeGrp()->getTrcKeySampling().step_, BinID(3,2) );
    IOPar withkeys = block( "Local Thin-plate Spline" );
    withkeys.set( "GridDef.SearchRadius", 5000.f );
    withkeys.set( "GridDef.MaxPoints", 6 );
    grp->usePar( withkeys );
    EXPECT_EQ( ltps(*grp)->radiusFld()->getFValue(), 5000.f );
    EXPECT_EQ( ltps(*grp)->maxPointsFld()->getIntValue(), 6 );
    delete grp;

    // Inverse distance without its keys: both boxes off, the initial values;
    // only the chosen method's group restores
    grp = gridGrp();
    IOPar idwpar = block( "Inverse Distance Weighted" );
    idwpar.set( "GridDef.SearchRadius", 3000.f );
    // A value unlike the initial 8000 is put in first; otherwise the check could not tell a reset
    // from a field left alone.
    idw(*grp)->radiusFld()->setValue( 100.f );
    grp->usePar( block("Inverse Distance Weighted") );
    EXPECT_EQ( grp->methodIndex(), 2 );
    EXPECT_FALSE( idw(*grp)->radiusFld()->isChecked() );
    EXPECT_FALSE( idw(*grp)->maxPointsFld()->isChecked() );
    EXPECT_EQ( idw(*grp)->radiusFld()->getFValue(), 8000.f );
    EXPECT_EQ( idw(*grp)->maxPointsFld()->getIntValue(), 50 );
    // The radius key alone switches its own box on. The thin-plate group keeps its 8000, so the
    // 3000 went to the chosen method's group only.
    grp->usePar( idwpar );
    EXPECT_TRUE( idw(*grp)->radiusFld()->isChecked() );
    EXPECT_EQ( idw(*grp)->radiusFld()->getFValue(), 3000.f );
    EXPECT_EQ( ltps(*grp)->radiusFld()->getFValue(), 8000.f );
    delete grp;

    // An unknown method leaves the field as it was
    grp = gridGrp();
    // Method 3 is chosen because the initial 0 would look the same as a reset. The rest of the
    // block is still restored, as scope 1 shows.
    grp->methodFld()->setValue( 3 );
    grp->usePar( block("Kriging") );
    EXPECT_EQ( grp->methodIndex(), 3 );
    EXPECT_EQ( grp->scopeType(), 1 );
    delete grp;

    // Another version: nothing restored
    grp = gridGrp();
    IOPar other = block( "Nearest Neighbour" );
    other.set( "GridDef.Version", "6.4.0" );
    grp->usePar( other );
    EXPECT_EQ( grp->methodIndex(), 0 );
    EXPECT_EQ( grp->scopeType(), 2 );
    delete grp;

    // A fault count beyond its keys ends the restore there
    grp = gridGrp();
    IOPar faults = block( "Nearest Neighbour" );
    // FaultPolyID.1 is missing. Scope and crop polygon are read before the faults and stay
    // restored; the method and the steps come after them and keep their initial 0 and 5. The one
    // fault polygon that does have a key is not selected either.
    faults.set( "GridDef.FaultPolyNr", 2 );
    faults.set( "GridDef.FaultPolyID.0", poly("Fault block polygon") );
    faults.set( "GridDef.ClipPolyID", poly("Outline polygon") );
    grp->usePar( faults );
    EXPECT_EQ( grp->scopeType(), 1 );
    EXPECT_EQ( grp->cropPolyFld()->selPolygonIDs().size(), 1 );
    EXPECT_TRUE( grp->faultPolyFld()->selPolygonIDs().isEmpty() );
    EXPECT_EQ( grp->methodIndex(), 0 );
    EXPECT_EQ( grp->rangeGrp()->getTrcKeySampling().step_, BinID(5,5) );
    delete grp;

    // What one group writes, another restores to the same list
    grp = gridGrp();
    // Choices that differ from the initial ones: a box off, two fault polygons and an inline step
    // of 3. Comparing whole lists shows up a key that is written but not restored.
    grp->methodFld()->setValue( 2 );
    idw(*grp)->maxPointsFld()->setChecked( false );
    grp->faultPolyFld()->setSelectedPolygons( TypeSet<MultiID>{
		poly("Fault block polygon"), poly("Contour polyline")} );
    grp->rangeGrp()->inlFld()->setValue( 3, 2 );
    IOPar written;
    ASSERT_TRUE( grp->fillPar(written) );
    uiGridGrp* grp2 = gridGrp();
    grp2->usePar( written );
    IOPar rewritten;
    ASSERT_TRUE( grp2->fillPar(rewritten) );
    EXPECT_EQ( rewritten, written );
    delete grp;
    delete grp2;
    drv_.expectAllUsed();
}


// The fault field shows for every method; the chosen method's group only.
TEST_F( SurfMeshGroups, MethodAndScopeShowTheirFields )
{
    uiGridGrp* grp = gridGrp();
    for ( int m=0; m<4; m++ )
    {
	grp->methodFld()->setValue( m );
	for ( int g=0; g<4; g++ )
	    EXPECT_EQ( grp->methodGrp(g)->isDisplayed(), g == m );
	EXPECT_TRUE( grp->faultPolyFld()->isDisplayed() );
    }
    // Start and stop are in view for a typed range (0) and for a scope horizon (3); scopes 1 and 2
    // leave only the step open. Snapping is off for scope 3 alone, and the step is shown for all
    // four.
    const struct { int scope; bool hor, startstop, snap; } cases[] =
    { {0,false,true,true}, {1,false,false,true}, {2,false,false,true},
      {3,true,true,false} };
    for ( const auto& c : cases )
    {
	SCOPED_TRACE( c.scope );
	grp->scopeFld()->setValue( c.scope );
	EXPECT_EQ( grp->scopeHorFld()->isDisplayed(), c.hor );
	EXPECT_EQ( grp->rangeGrp()->isSnap(), c.snap );
	EXPECT_EQ( grp->rangeGrp()->inlFld()->element(0)->isDisplayed(),
		   c.startstop );
	EXPECT_TRUE( grp->rangeGrp()->inlFld()->element(2)->isDisplayed() );
    }
    delete grp;
    // The lower-case spelling of the key "Nearest Neighbour" finds no method. No match gives null
    // and a logged error, not a default method, so callers have to check the result.
    EXPECT_EQ( ui2D3DInterpol::create("nearest neighbour",dlg_), nullptr );
    EXPECT_TRUE( log_.hasError(
		"ui2D3DInterpol::create - unrecognised method name") );
}


// A survey without stored horizons: only the grid tab; the run has no
// "Input" block and the gridder refuses it, shown and logged.
TEST_F( SurfMeshGroups, WindowWithoutStoredHorizons )
{
    BufferString err;
    ASSERT_TRUE( OrvTest::makeEmptySurvey(SurveyInfo::Only3D,err) ) << err.buf();
    // Read while the empty survey is the current one, to remove its directory at the end.
    const BufferString emptyroot = GetBaseDataDir();
    uiSurfaceMeshMainWin win( nullptr );
    EXPECT_EQ( win.inputGrp(), nullptr );
    ASSERT_EQ( win.tabStack()->size(), 1 );
    EXPECT_EQ( win.tabStack()->currentPageName(), "Gridding Parameters" );
    EXPECT_STREQ( win.okText().getFullString(), "Grid" );
    EXPECT_EQ( win.helpKey(), HelpKey("dax","surfmesh") );

    // With an output name given, the refusal below comes from the parameters and not from an empty
    // name field.
    win.outputFld()->getObjSel()->setInputText( "Nothing" );
    drv_.clear();
    EXPECT_FALSE( win.pressOK() );
    const char* msg = "uiSurfaceMeshMainWin::acceptOK - error in "
		      "interpolation parameters.";
    ASSERT_TRUE( drv_.findRecord("error",msg) );
    EXPECT_TRUE( log_.hasError(msg) );
    EXPECT_TRUE( log_.hasError("orvGridder2D::usePar - no \"Input\" block") );

    IOPar stored;
    // The settings file is there although the run was refused: the grid block was written, an
    // input block was not, and the check after that shows no horizon entry was made.
    ASSERT_TRUE( stored.read(uiSurfaceMeshMainWin::settingsFileName(),
			     "surfmesh",true) );
    EXPECT_TRUE( blockKeys(stored,sInp).isEmpty() );
    EXPECT_EQ( val(stored,sGrd,"Version"), "7.0.0" );
    PtrMan<IOObj> made = IOM().getLocal( "Nothing", ctxt3D().trgroup_ );
    EXPECT_FALSE( made );
    drv_.expectAllUsed();
    File::removeDir( emptyroot );
}


// The window restores both blocks from the settings file; a grid block of
// another version keeps the grid defaults while the input is restored; a
// damaged file restores nothing.
TEST_F( SurfMeshGroups, WindowRestoresItsSettings )
{
    IOPar par;
    par.set( "Input.Version", "7.0.0" );
    par.set( "Input.2DHorizonID", hor("Two lines",true) );
    par.set( "Input.2DLineIDNr", 1 );
    par.set( "Input.2DLineID.0", lineID("Line B").asInt() );
    par.set( "Input.ContourPolyNr", 0 );
    par.set( "GridDef.Version", "8.0.0" );
    par.set( "GridDef.Method", "Nearest Neighbour" );
    const BufferString fnm = uiSurfaceMeshMainWin::settingsFileName();
    ASSERT_TRUE( par.write(fnm,"surfmesh") );
    {
	// The windows live in their own blocks, so each is gone before the file is written again for
	// the next one.
	uiSurfaceMeshMainWin win( nullptr );
	ASSERT_TRUE( win.inputGrp() );
	EXPECT_EQ( win.tabStack()->size(), 2 );
	EXPECT_STREQ( win.inputGrp()->hor2DFld()->getInput(), "Two lines" );
	EXPECT_EQ( win.inputGrp()->lineSel()->nrChosen(), 1 );
	EXPECT_EQ( win.gridGrp()->methodIndex(), 0 );
    }
    // Only the version changes, and the method goes from the initial 0 to 3: the version was what
    // held the grid block back.
    par.set( "GridDef.Version", "7.0.0" );
    ASSERT_TRUE( par.write(fnm,"surfmesh") );
    {
	uiSurfaceMeshMainWin win( nullptr );
	EXPECT_EQ( win.gridGrp()->methodIndex(), 3 );
    }

    // A key that does not read, or one given twice with different values:
    // nothing restored, the log names the file, the key and the value
    const struct { const char* key; const char* val; bool add; } damages[] = {
	{ "Input.2DLineID.0", "999", false },
	{ "GridDef.ScopeType", "wide", false },
	{ "GridDef.Method", "Local Thin-plate Spline", true },
    };
    for ( const auto& dm : damages )
    {
	SCOPED_TRACE( dm.key );
	IOPar damaged( par );
	// add puts a second entry beside the existing "Nearest Neighbour"; set would replace it and
	// leave a list without a conflict.
	if ( dm.add )
	    damaged.add( dm.key, dm.val );
	else
	    damaged.set( dm.key, dm.val );
	ASSERT_TRUE( damaged.write(fnm,"surfmesh") );
	log_.clear();
	uiSurfaceMeshMainWin win( nullptr );
	ASSERT_TRUE( win.inputGrp() );
	// This check matters most for the doubled method: index 0 is also what its second value would
	// give, so the 2D field has to show that nothing was restored.
	EXPECT_STRNE( win.inputGrp()->hor2DFld()->getInput(), "Two lines" );
	EXPECT_EQ( win.gridGrp()->methodIndex(), 0 );
	EXPECT_TRUE( log_.hasError(BufferString("'",fnm,"'")) );
	EXPECT_TRUE( log_.hasError(BufferString("'",dm.key,"'")) );
	EXPECT_TRUE( log_.hasError(BufferString("'",dm.val,"'")) );
    }
    // Later windows in this survey must start from the defaults, not from the damaged file.
    File::remove( fnm );
}


TEST_F( SurfMeshGroups, AvailabilityFollowsTheStore )
{
    BufferString root, err;
    // Horizons are removed below, so the test works on a survey of its own and leaves the shared
    // one whole.
    ASSERT_TRUE( makeDemo(smallDemo(),"Avail",root,err) ) << err.buf();
    uiInputGrp* grp = inputGrp();
    grp->hor2DFld()->setChecked( true );
    EXPECT_TRUE( grp->hor2DFld()->sensitive() );
    EXPECT_TRUE( grp->lineSel()->sensitive() );
    ObjectSet<IOObj> hors;
    // The set is collected first, so that removing entries from the store does not disturb the
    // loop; its objects belong to this test and go with deepErase.
    IOM().getEntries( ctxt2D(), hors );
    ASSERT_FALSE( hors.isEmpty() );
    for ( const IOObj* ioobj : hors )
	IOM().removeEntry( ioobj->key() );
    deepErase( hors );
    // No refresh is called: the group must follow the removals by itself, even with the 2D box
    // still checked from before.
    EXPECT_FALSE( grp->hor2DFld()->sensitive() );
    EXPECT_FALSE( grp->lineSel()->sensitive() );
    EXPECT_TRUE( grp->hor3DFld()->sensitive() );
    EXPECT_EQ( grp->hor2DFld()->nrEntries(), 0 );
    delete grp;
    File::removeDir( root );
}


// The menu entry, a fresh window on each use, gone on a survey change or a
// menu rebuild; no entry where the host has no "Create Horizon Output".
TEST_F( SurfMeshGroups, ManagerMenuAndWindowLife )
{
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    mm.updateMenus();
    const char* path = "Processing`Create Horizon Output`Grid 2D-3D Horizon ...";
    {
	uiSurfaceMeshMgr mgr( ODMainWin() );
	EXPECT_EQ( mm.createHorOutputMnu()->actionTexts().last(),
		   "Grid 2D-3D Horizon ..." );
	ASSERT_TRUE( mm.triggerAction(path) );
	uiSurfaceMeshMainWin* first = mgr.mainWin();
	ASSERT_TRUE( first );
	EXPECT_FALSE( first->isHidden() );
	EXPECT_FALSE( first->isModal() );
	// The pointer in first must not be used after the window is deleted, and a new window might
	// get the same address. The deletion callback therefore sets a flag, whose variable outlives
	// the watcher.
	bool firstgone = false;
	struct Watch : public CallBacker
	{ bool* flag; void gone( CallBacker* ) { *flag = true; } } watch;
	watch.flag = &firstgone;
	watch.attachCB( first->objectToBeDeleted(), mCB(&watch,Watch,gone) );
	ASSERT_TRUE( mm.triggerAction(path) );
	EXPECT_TRUE( firstgone );
	ASSERT_TRUE( mgr.mainWin() );

	BufferString msg;
	// Selecting the survey that is already current counts as a change too and closes the window.
	ASSERT_TRUE( IOM().setSurvey(dataroot_,"Groups",msg) ) << msg.buf();
	EXPECT_EQ( mgr.mainWin(), nullptr );

	// A new window is needed here, as the survey change closed the last one and the menu rebuild
	// must have something to close.
	ASSERT_TRUE( mm.triggerAction(path) );
	mm.updateMenus();
	EXPECT_EQ( mgr.mainWin(), nullptr );
	// After the rebuild the entry must be there once: neither lost nor added a second time.
	int nr = 0;
	for ( const auto& t : mm.createHorOutputMnu()->actionTexts() )
	    if ( t == "Grid 2D-3D Horizon ..." ) nr++;
	EXPECT_EQ( nr, 1 );
    }

    // Takes the submenu out to stand for a host without it. The log is cleared after this, so the
    // empty log below speaks for the manager alone.
    mm.procMnu()->removeAction( mm.procMnu()->findAction(
			uiActionSeparString("Create Horizon Output")) );
    log_.clear();
    {
	uiSurfaceMeshMgr mgr( ODMainWin() );
	EXPECT_FALSE( mm.triggerAction(path) );
	EXPECT_TRUE( log_.errors().empty() );
    }
    // Rebuilds the menus, since the submenu removed above would be missing for whatever runs next.
    mm.updateMenus();
    drv_.expectAllUsed();
}
