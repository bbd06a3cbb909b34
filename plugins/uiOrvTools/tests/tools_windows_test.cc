// The tool windows as a user fills them, with the questions answered by a
// script: the data-extent horizon, the convex hull, the fault polylines and
// the constant-Z polyline dialog.
#include "toolsuitesthelp.h"
#include "uicontourpoly.h"
#include "uiconvexhull.h"
#include "uidehmainwin.h"
#include "uifaultpoly.h"

#include "ui2d3ddataselgrp.h"
#include "ui3drangegrp.h"
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"

#include "uibutton.h"
#include "uicolorinput.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiodmain.h"
#include "uipossubsel.h"

#include "emioobjinfo.h"
#include "errmsg.h"
#include <cmath>

using namespace ToolsTest;

namespace
{
TypeSet<Pos::GeomID> lineIDs( const std::vector<const char*>& nms )
{
    TypeSet<Pos::GeomID> ids;
    for ( const char* nm : nms ) ids.add( lineID(nm) );
    return ids;
}

TrcKeySampling sampling( const StepInterval<int>& inl,
			 const StepInterval<int>& crl )
{
    return TrcKeySampling( BinID(inl.start,crl.start), BinID(inl.stop,crl.stop),
			   BinID(inl.step,crl.step) );
}

// The stored horizon of that name: its area and whether every node is z.
bool readHorizon( const char* nm, TrcKeySampling& area, float& z,
		  bool& allz )
{
    const MultiID key = keyOf( nm, EMHorizon3DTranslatorGroup::ioContext() );
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( key );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    if ( !hor ) return false;
    area = hor->range();
    z = hor->getZ( area.start_ );
    allz = true;
    for ( od_int64 idx=0; idx<area.totalNr(); idx++ )
	if ( hor->getZ(area.atIndex(idx)) != z ) allz = false;
    return true;
}

// Fills the data-extent window's output and Z, then presses Create.
bool createExtent( uidehMainWin& win, const char* outnm, float dispz )
{
    win.zFld()->setValue( dispz );
    win.outputFld()->getObjSel()->setInputText( outnm );
    return win.pressOK();
}
}


// --- Data-extent horizon ----------------------------------------------------

namespace
{
struct AreaCase
{
    const char*		name;
    int			inlstep;	// of the survey
    std::vector<const char*> lines;
    bool		include;
    StepInterval<int>	inl, crl;
};
std::ostream& operator<<( std::ostream& os, const AreaCase& c )
{ return os << c.name; }
}

class ExtentArea : public ::testing::TestWithParam<AreaCase>
{
protected:
    TestDriver drv_;
};

// End points at known fractional inlines and crosslines (see the survey's
// comment) give floor and ceiling, snapped onto the survey grid, widened by
// the survey area when asked; the horizon made covers exactly that area.
TEST_P( ExtentArea, CoversTheChosenData )
{
    const AreaCase& c = GetParam();
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(true,true,err,c.inlstep) ) << err.buf();
    initPlugin();
    uidehMainWin win( ODMainWin() );
    ASSERT_TRUE( win.lineSel() );
    ASSERT_TRUE( win.include3DBox() );
    // Checked at start, which puts in the survey area at once.
    EXPECT_TRUE( win.include3DBox()->isChecked() );
    EXPECT_EQ( win.areaGrp()->getTrcKeySampling(), SI().sampling(false).hsamp_ );

    win.include3DBox()->setChecked( c.include );
    // Through the chooser, as a user's choice: one line first, then all.
    win.lineSel()->setChosen( lineIDs({"Line B"}) );
    win.lineSel()->setChosen( lineIDs(c.lines) );
    const TrcKeySampling want = sampling( c.inl, c.crl );
    EXPECT_EQ( win.areaGrp()->getTrcKeySampling(), want );

    const BufferString outnm( "Extent ", c.name );
    ASSERT_TRUE( createExtent(win,outnm,1000.f) );
    TrcKeySampling area;
    float z;
    bool allz;
    ASSERT_TRUE( readHorizon(outnm,area,z,allz) );
    EXPECT_EQ( area, want );
    EXPECT_FLOAT_EQ( z, 1.f );
    EXPECT_TRUE( allz );
    drv_.expectAllUsed();
}

INSTANTIATE_TEST_SUITE_P( Lines, ExtentArea, ::testing::Values(
    AreaCase{ "none", 1, {}, false, {100,124,1}, {300,331,1} },
    AreaCase{ "A", 1, {"Line A"}, false, {97,127,1}, {315,316,1} },
    AreaCase{ "A_with_3D", 1, {"Line A"}, true, {97,127,1}, {300,331,1} },
    AreaCase{ "A_B", 1, {"Line A","Line B"}, false, {97,127,1}, {296,335,1} },
    AreaCase{ "A_B_with_3D", 1, {"Line A","Line B"}, true, {97,127,1}, {296,335,1} },
    AreaCase{ "C_D", 1, {"Line C","Line D"}, false, {98,126,1}, {300,333,1} },
    // Inline step 2 from 100: starts down and stops up onto that grid.
    AreaCase{ "A_step2", 2, {"Line A"}, false, {96,128,2}, {315,316,1} },
    AreaCase{ "C_D_step2", 2, {"Line C","Line D"}, false, {98,126,2}, {300,333,1} },
    AreaCase{ "A_B_with_3D_step2", 2, {"Line A","Line B"}, true, {96,128,2}, {296,335,1} } ),
    []( const auto& info ) { return std::string( info.param.name ); } );


TEST( ExtentWindow, UncheckingKeepsTheAreaAndLinesWithoutPositions )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(true,true,err) ) << err.buf();
    initPlugin();
    uidehMainWin win( ODMainWin() );
    win.lineSel()->setChosen( lineIDs({"Line A","Line B"}) );
    const TrcKeySampling both = sampling( {97,127,1}, {296,335,1} );
    EXPECT_EQ( win.areaGrp()->getTrcKeySampling(), both );
    win.include3DBox()->setChecked( false );
    EXPECT_EQ( win.areaGrp()->getTrcKeySampling(), both );

    // Chosen lines without a position: the survey's area, not numbers of
    // the undefined value.
    const TypeSet<Pos::GeomID> nogeom( 1, Pos::GeomID(987654) );
    EXPECT_EQ( uidehMainWin::linesArea(nogeom,both), TrcKeySampling() );
    EXPECT_EQ( uidehMainWin::linesArea(lineIDs({"Line A"}),both),
	       sampling({97,127,1},{315,316,1}) );
}


TEST( ExtentWindow, SurveyTypes )
{
    TestDriver drv;
    BufferString err;
    initPlugin();

    // 3D only: no chooser, and the survey area from the start.
    ASSERT_TRUE( makeDemoSurvey(false,true,err) ) << err.buf();
    {
	uidehMainWin win( ODMainWin() );
	EXPECT_FALSE( win.lineSel() );
	ASSERT_TRUE( win.include3DBox() );
	EXPECT_EQ( win.areaGrp()->getTrcKeySampling(),
		   SI().sampling(false).hsamp_ );
    }

    // 2D only: no include box; the lines alone, on the survey's steps.
    ASSERT_TRUE( makeDemoSurvey(true,false,err) ) << err.buf();
    {
	uidehMainWin win( ODMainWin() );
	ASSERT_TRUE( win.lineSel() );
	EXPECT_FALSE( win.include3DBox() );
	win.lineSel()->setChosen( lineIDs({"Line B"}) );
	const TrcKeySampling want = sampling( {110,111,1}, {296,335,1} );
	EXPECT_EQ( win.areaGrp()->getTrcKeySampling(), want );
	ASSERT_TRUE( createExtent(win,"Extent 2D",500.f) );
	TrcKeySampling area;
	float z;
	bool allz;
	ASSERT_TRUE( readHorizon("Extent 2D",area,z,allz) );
	EXPECT_EQ( area, want );
	EXPECT_FLOAT_EQ( z, 0.5f );
	win.lineSel()->setChosen( TypeSet<Pos::GeomID>() );
	EXPECT_EQ( win.areaGrp()->getTrcKeySampling(), TrcKeySampling() );
    }
    drv.expectAllUsed();
}


TEST( ExtentWindow, MessagesAndQuestions )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(true,true,err) ) << err.buf();
    initPlugin();
    uidehMainWin win( ODMainWin() );
    EXPECT_EQ( win.caption().text(),
	       BufferString("Create Horizon Covering 2D-3D Data Extent") );
    EXPECT_EQ( win.helpKey(), HelpKey("dax","deh") );
    EXPECT_EQ( win.okText().text(), BufferString("Create") );
    EXPECT_FALSE( win.isModal() );
    EXPECT_EQ( win.zFld()->titleText().text(), BufferString("Z Value (ms)") );
    EXPECT_FLOAT_EQ( win.zFld()->getFValue(), 0.f );

    // An empty Z field.
    win.zFld()->setText( "" );
    win.outputFld()->getObjSel()->setInputText( "Flat" );
    EXPECT_FALSE( win.pressOK() );
    EXPECT_TRUE( drv.findRecord("error",
		 "Z value is undefined. Please enter a valid value") );

    // Outside the survey's Z range: the user's answer decides.
    drv.answer( 0, "Z Value is outside survey Z range" );
    EXPECT_FALSE( createExtent(win,"Flat",2500.f) );
    EXPECT_TRUE( keyOf("Flat",EMHorizon3DTranslatorGroup::ioContext()).isUdf()
	      || !EM::IOObjInfo(keyOf("Flat",
			EMHorizon3DTranslatorGroup::ioContext())).isOK() );
    drv.answer( 1, "Z Value is outside survey Z range" );
    EXPECT_TRUE( createExtent(win,"Deep",2500.f) );

    // The range ends themselves are inside: no question.
    EXPECT_TRUE( createExtent(win,"Top",0.f) );
    EXPECT_TRUE( createExtent(win,"Bottom",2000.f) );

    // No output name: nothing made.
    win.outputFld()->getObjSel()->setInputText( "" );
    EXPECT_FALSE( win.pressOK() );

    // An existing output: asked once; no keeps the stored one.
    drv.answer( 0, "Horizon: Top\nalready exists.\nDo you wish to overwrite it?" );
    EXPECT_FALSE( createExtent(win,"Top",800.f) );
    TrcKeySampling area;
    float z;
    bool allz;
    ASSERT_TRUE( readHorizon("Top",area,z,allz) );
    EXPECT_FLOAT_EQ( z, 0.f );
    drv.answer( 1, "Horizon: Top\nalready exists." );
    EXPECT_TRUE( createExtent(win,"Top",800.f) );
    ASSERT_TRUE( readHorizon("Top",area,z,allz) );
    EXPECT_FLOAT_EQ( z, 0.8f );
    EXPECT_TRUE( allz );

    // Shown after create: one tree item of that name, also when made again.
    uiODSceneMgr& sm = ODMainWin()->sceneMgr();
    win.setSaveButtonChecked( true );
    const int nrupd = sm.nrUpdates();
    drv.answer( 1, "Horizon: Shown\nalready exists." );
    EXPECT_TRUE( createExtent(win,"Shown",900.f) );
    EXPECT_TRUE( createExtent(win,"Shown",950.f) );
    EXPECT_EQ( sm.nrUpdates(), nrupd+2 );
    int nrshown = 0;
    for ( int idx=0; idx<sm.nrItems(); idx++ )
	if ( sm.item(idx).name_ == "Shown" ) nrshown++;
    EXPECT_EQ( nrshown, 1 );

    // An area that gives no horizon: logged, the window stays.
    OD::LogRecorder log;
    win.areaGrp()->setSnap( false );
    win.areaGrp()->setTrcKeySampling( sampling({130,120,1},{300,331,1}) );
    EXPECT_FALSE( createExtent(win,"Nothing",900.f) );
    EXPECT_TRUE( log.hasError(
		"uidehMainWin::acceptOK - creation of output horizon failed") );
    drv.expectAllUsed();
}


// --- Convex hull -------------------------------------------------------------

namespace
{
// The hull as the dialog gives it, after OK.
RefMan<Pick::Set> acceptHull( uiConvexHull& dlg, const char* nm, float dispz )
{
    dlg.nameFld()->setText( nm );
    dlg.zFld()->setValue( dispz );
    if ( !dlg.pressOK() ) return nullptr;
    return dlg.getPolygon();
}

}


TEST( ConvexHull, FromNavigationDataMatchesGEOS )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(true,true,err) ) << err.buf();
    initPlugin();
    uiConvexHull dlg( ODMainWin() );
    dlg.finalise();
    EXPECT_EQ( dlg.caption().text(), BufferString("Create Convex Hull Polygon") );
    EXPECT_EQ( dlg.helpKey(), HelpKey("dax","pcvx") );
    ASSERT_TRUE( dlg.horGrp() );
    EXPECT_TRUE( dlg.useNavBox()->isChecked() );
    EXPECT_FALSE( dlg.useHorBox()->isChecked() );
    EXPECT_TRUE( dlg.navGrp()->sensitive() );
    EXPECT_FALSE( dlg.horGrp()->sensitive() );
    const OD::Color col( 10, 200, 30 );
    dlg.colorFld()->setColor( col );

    // Lines A and B cross at right angles: their four ends.
    dlg.navGrp()->lineSel()->setChosen( lineIDs({"Line A","Line B"}) );
    dlg.navGrp()->include3DBox()->setChecked( false );
    RefMan<Pick::Set> ps = acceptHull( dlg, "Hull AB", 1200.f );
    ASSERT_TRUE( ps );
    EXPECT_EQ( ps->size(), 4 );
    EXPECT_EQ( ps->name(), BufferString("Hull AB") );
    EXPECT_EQ( ps->color(), col );
    EXPECT_EQ( ps->lineStyle().color_, col );
    expectHull( *ps, lineEnds({"Line A","Line B"}), 1.2f );

    // With the survey area: its four corners join in.
    dlg.navGrp()->lineSel()->setChosen( lineIDs({"Line C","Line D"}) );
    dlg.navGrp()->include3DBox()->setChecked( true );
    ps = acceptHull( dlg, "Hull CD3D", 1200.f );
    ASSERT_TRUE( ps );
    std::vector<Coord> input = lineEnds( {"Line C","Line D"} );
    const TrcKeySampling hs = SI().sampling(false).hsamp_;
    for ( const BinID& b : { hs.start_, hs.stop_, BinID(hs.start_.inl(),
			     hs.stop_.crl()), BinID(hs.stop_.inl(),hs.start_.crl()) } )
	input.push_back( SI().transform(b) );
    expectHull( *ps, input, 1.2f );

    // Nothing to take a hull of, and the name checks.
    dlg.navGrp()->lineSel()->setChosen( TypeSet<Pos::GeomID>() );
    dlg.navGrp()->include3DBox()->setChecked( false );
    EXPECT_FALSE( acceptHull(dlg,"Hull none",1200.f) );
    EXPECT_TRUE( drv.findRecord("error","No data points found for the hull") );
    EXPECT_FALSE( acceptHull(dlg,"   ",1200.f) );
    EXPECT_TRUE( drv.findRecord("error","Please specify a name for the polygon") );
    drv.answer( 0, "Overwrite existing 'Outline polygon'?" );
    EXPECT_FALSE( acceptHull(dlg,"Outline polygon",1200.f) );
    drv.expectAllUsed();
}


TEST( ConvexHull, FromHorizonDataMatchesGEOS )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(true,true,err) ) << err.buf();
    initPlugin();

    // A 3D horizon defined on a blob of nodes, with inlines left empty.
    auto* hor = dynamic_cast<EM::Horizon3D*>(
		EM::EMM().createTempObject(EM::Horizon3D::typeStr()) );
    ASSERT_TRUE( hor );
    std::vector<Coord> nodes;
    for ( int inl=102; inl<=121; inl++ )
    {
	if ( inl % 5 == 0 ) continue;
	const int c0 = 305 + std::abs(inl-110), c1 = 326 - (inl%3)*2;
	for ( int crl=c0; crl<=c1; crl++ )
	{
	    if ( (inl+crl) % 4 == 0 ) continue;	// holes inside
	    hor->setZ( BinID(inl,crl), 0.8f );
	    nodes.push_back( SI().transform(BinID(inl,crl)) );
	}
    }
    ASSERT_FALSE( storeEMObject(hor,EMHorizon3DTranslatorGroup::ioContext(),
				"Blob").isUdf() );

    uiConvexHull dlg( ODMainWin() );
    dlg.finalise();
    ASSERT_TRUE( dlg.horGrp() );
    dlg.useHorBox()->setChecked( true );
    EXPECT_FALSE( dlg.useNavBox()->isChecked() );
    EXPECT_FALSE( dlg.navGrp()->sensitive() );
    EXPECT_TRUE( dlg.horGrp()->sensitive() );

    // 3D only: the include box off leaves the 2D part out.
    OrvLib::uiHorInputGrp& hg = *dlg.horGrp();
    ASSERT_TRUE( hg.hor3DFld()->setInput(keyOf("Blob",
				EMHorizon3DTranslatorGroup::ioContext())) );
    hg.subSel()->setInput( SI().sampling(false) );
    RefMan<Pick::Set> ps = acceptHull( dlg, "Hull blob", 800.f );
    ASSERT_TRUE( ps );
    expectHull( *ps, nodes, 0.8f );

    // 2D horizon on lines C and D, without the 3D horizon: every picked
    // trace of the lines, with GEOS dropping the collinear ones.
    hg.include3DBox()->setChecked( false );
    ASSERT_TRUE( hg.hor2DFld()->setInput(keyOf(
	Synth::DemoSurvey::horizon2DName(0),
	EMHorizon2DTranslatorGroup::ioContext())) );
    hg.lineSel()->setChosen( lineIDs({"Line C","Line D"}) );
    std::vector<Coord> trcs;
    for ( const char* nm : { "Line C", "Line D" } )
	for ( const auto& pos : Survey::GM().getGeometry(lineID(nm))->as2D()
						->data().positions() )
	    trcs.push_back( pos.coord_ );
    ps = acceptHull( dlg, "Hull 2D", 800.f );
    ASSERT_TRUE( ps );
    expectHull( *ps, trcs, 0.8f );

    // A 3D horizon that cannot be read: said so, and the dialog stays.
    hg.include3DBox()->setChecked( true );
    PtrMan<IOObj> blob = IOM().getLocal( "Blob",
				EMHorizon3DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( blob );
    ASSERT_TRUE( File::remove(blob->mainFileName()) );
    OD::LogRecorder log;
    EXPECT_FALSE( acceptHull(dlg,"Hull gone",800.f) );
    EXPECT_TRUE( drv.findRecord("error","uiConvexHull - loading 3D horizon failed") );
    EXPECT_TRUE( log.hasError(
	"uiConvexHull::fillPolyFromHorizon - loading 3D horizon failed") );
    drv.expectAllUsed();
}


TEST( ConvexHull, NoHorizonPartWithoutHorizons )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeSurvey(StepInterval<int>(1,50,1),StepInterval<int>(1,60,1),
			    false,SurveyInfo::Only3D,err) ) << err.buf();
    initPlugin();
    uiConvexHull dlg( ODMainWin() );
    dlg.finalise();
    EXPECT_FALSE( dlg.horGrp() );
    EXPECT_FALSE( dlg.useHorBox() );
    EXPECT_EQ( dlg.zFld()->titleText().text(), BufferString("Z Value (m)") );
    RefMan<Pick::Set> ps = acceptHull( dlg, "Survey hull", 100.f );
    ASSERT_TRUE( ps );
    std::vector<Coord> corners;
    const TrcKeySampling hs = SI().sampling(false).hsamp_;
    for ( int i=0; i<4; i++ )
	corners.push_back( SI().transform(BinID( i<2 ? hs.start_.inl()
		: hs.stop_.inl(), i%2 ? hs.stop_.crl() : hs.start_.crl())) );
    // Depth survey: the Z field is the Z itself.
    expectHull( *ps, corners, 100.f );

    // Nor a horizon to cut faults with.
    uiFaultPoly fpdlg( ODMainWin() );
    EXPECT_FALSE( fpdlg.pressOK() );
    EXPECT_TRUE( drv.findRecord("error","Please select a 3D horizon.") );
}


// --- Fault polygons ----------------------------------------------------------

namespace
{
// z = 1.0 + 0.1 dx - 0.05 dy (km from the first bin), on the whole survey.
double planeZ( const Coord& c )
{
    const Coord o = xyAt( 100, 300 );
    return 1.0 + 0.1*(c.x-o.x)/1000. - 0.05*(c.y-o.y)/1000.;
}

// A planar fault: sticks at the inlines given, each of four knots from
// z0 to z1, its crossline moving 20 per second of Z.
MultiID storeFault( const char* nm, const std::vector<double>& inls,
		    double z0, double z1 )
{
    auto* flt = dynamic_cast<EM::Fault3D*>(
		EM::EMM().createTempObject(EM::Fault3D::typeStr()) );
    for ( double inl : inls )
    {
	TypeSet<Coord3> knots;
	for ( int ik=0; ik<4; ik++ )
	{
	    const double z = z0 + (z1-z0)*ik/3.;
	    knots.add( Coord3(xyAt(inl,312+20*(z-1.)),z) );
	}
	flt->geometry().addStick( knots );
    }
    return storeEMObject( flt, EMFault3DTranslatorGroup::ioContext(), nm );
}
}


TEST( FaultPoly, PolylinesThroughTheIntersections )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(false,true,err) ) << err.buf();
    initPlugin();
    auto* hor = dynamic_cast<EM::Horizon3D*>(
		EM::EMM().createTempObject(EM::Horizon3D::typeStr()) );
    for ( int inl=100; inl<=124; inl++ )
	for ( int crl=300; crl<=331; crl++ )
	    hor->setZ( BinID(inl,crl), float(planeZ(SI().transform(BinID(inl,crl)))) );
    const MultiID horid = storeEMObject( hor,
			EMHorizon3DTranslatorGroup::ioContext(), "Plane" );
    const std::vector<double> inls = { 103.3, 108.9, 114.2, 119.7 };
    const MultiID cutting = storeFault( "Cutting", inls, 0.6, 1.4 );
    const MultiID shallow = storeFault( "Shallow", inls, 0.2, 0.5 );

    uiFaultPoly dlg( ODMainWin() );
    EXPECT_EQ( dlg.caption().text(),
	       BufferString("Create Fault Polygons/Polylines") );
    EXPECT_EQ( dlg.helpKey(), HelpKey("dax","fpl") );

    ASSERT_TRUE( dlg.horizonFld()->setInput(horid) );
    dlg.faultFld()->setSelectedFaults( TypeSet<MultiID>({cutting,shallow}) );
    dlg.prefixFld()->setText( "  FP " );
    ASSERT_TRUE( dlg.pressOK() );
    ASSERT_EQ( dlg.nrFaults(), 2 );

    RefMan<Pick::Set> ps = dlg.getPolyForFault( 0 );
    ASSERT_TRUE( ps );
    EXPECT_EQ( ps->name(), BufferString("FPCutting") );
    EXPECT_EQ( ps->connection(), Pick::Set::Disp::Open );
    const int nr = int( inls.size() );
    ASSERT_EQ( ps->size(), 2*nr );
    for ( int idx=0; idx<nr; idx++ )
    {
	// Where the stick meets the plane, in closed form: the stick is
	// linear in z, so is the plane along it.
	const double inl = inls[idx];
	auto gap = [&]( double z )
	{ return z - planeZ( xyAt(inl,312+20*(z-1.)) ); };
	const double za = 0.6, zb = 1.4;
	const double z = za - gap(za) * (zb-za) / (gap(zb)-gap(za));
	const Coord3 want( xyAt(inl,312+20*(z-1.)), z );
	EXPECT_LT( ps->get(idx).pos().distTo(want), 1e-3 ) << "stick " << idx;
	EXPECT_NEAR( ps->get(idx).pos().z, z, 1e-6 ) << "stick " << idx;
	EXPECT_TRUE( ps->get(2*nr-1-idx).pos() == ps->get(idx).pos() );
    }

    // Above the horizon: an empty set, with no message.
    const int nrerrs = drv.nrRecords( "error" );
    ps = dlg.getPolyForFault( 1 );
    ASSERT_TRUE( ps );
    EXPECT_EQ( ps->name(), BufferString("FPShallow") );
    EXPECT_EQ( ps->size(), 0 );
    EXPECT_EQ( drv.nrRecords("error"), nrerrs );

    EXPECT_FALSE( dlg.getPolyForFault(2) );
    EXPECT_TRUE( drv.findRecord("error",
		 "uiFaultPoly::getPolyForFault - fault index out of range") );

    // No prefix: the fault's name alone.
    dlg.prefixFld()->setText( "" );
    ASSERT_TRUE( dlg.pressOK() );
    ps = dlg.getPolyForFault( 0 );
    ASSERT_TRUE( ps );
    EXPECT_EQ( ps->name(), BufferString("Cutting") );
    drv.expectAllUsed();
}


// --- Constant-Z polyline dialog ---------------------------------------------

TEST( ContourPoly, NameZAndAnswers )
{
    TestDriver drv;
    BufferString err;
    ASSERT_TRUE( makeDemoSurvey(false,true,err) ) << err.buf();
    initPlugin();
    uiContourPoly dlg( ODMainWin() );
    EXPECT_EQ( dlg.caption().text(), BufferString("Create Constant Z Polyline") );
    EXPECT_EQ( dlg.helpKey(), HelpKey("dax","pconz") );
    EXPECT_EQ( dlg.okText().text(), BufferString("Create") );

    dlg.nameFld()->setText( "  " );
    EXPECT_FALSE( dlg.pressOK() );
    EXPECT_TRUE( drv.findRecord("error","Please specify a name for the polygon") );

    dlg.nameFld()->setText( " Contour 1 " );
    dlg.zFld()->setValue( 3000.f );
    drv.answer( 0, "Z Value is outside survey Z range" );
    EXPECT_FALSE( dlg.pressOK() );
    drv.answer( 1, "Z Value is outside survey Z range" );
    EXPECT_TRUE( dlg.pressOK() );
    EXPECT_FLOAT_EQ( dlg.getZ(), 3.f );

    dlg.zFld()->setValue( 1500.f );
    EXPECT_TRUE( dlg.pressOK() );
    const OD::Color col( 200, 0, 100 );
    dlg.colorFld()->setColor( col );
    RefMan<Pick::Set> ps = dlg.getPolygon();
    ASSERT_TRUE( ps );
    EXPECT_EQ( ps->name(), BufferString("Contour 1") );
    EXPECT_EQ( ps->size(), 0 );
    EXPECT_EQ( ps->connection(), Pick::Set::Disp::Open );
    EXPECT_EQ( ps->color(), col );
    EXPECT_EQ( ps->lineStyle(), OD::LineStyle(OD::LineStyle::Solid,1,col) );
    EXPECT_FLOAT_EQ( dlg.getZ(), 1.5f );

    drv.answer( 0, "Overwrite existing 'Contour polyline'?" );
    dlg.nameFld()->setText( "Contour polyline" );
    EXPECT_FALSE( dlg.pressOK() );
    drv.expectAllUsed();
}
