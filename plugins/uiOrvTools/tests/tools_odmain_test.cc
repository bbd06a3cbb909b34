// Each tool run from its menu in the main window, with every plug-in loaded
// as od_main loads them, on the demo survey: what it stores in the data
// store, and what it shows in the tree.
#include "toolsuitesthelp.h"
#include "uicontourpoly.h"
#include "uiconvexhull.h"
#include "uidehmainwin.h"
#include "uifaultpoly.h"

#include "ui2d3ddataselgrp.h"
#include "ui3drangegrp.h"
#include "uiseis2dlineselgrp.h"

#include "uibutton.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiodmain.h"

#include "envvars.h"
#include "plugins.h"
#include <cmath>

using namespace ToolsTest;

namespace
{
// Runs the complete route for each tool, from menu entry through dialog to stored object and tree
// item, with the plug-in loaded through the plug-in manager instead of by a direct call. The
// survey, main window and plug-ins are set up once and shared by the tests, so the tests use
// different output names; each has its own TestDriver. Dialog handlers are queued before the menu
// call that opens the dialog. Results are read back by name and compared with geometry worked out
// here from the grid nodes, stick knots and line ends, not with the tools' own functions.
const TypeSet<Pos::GeomID> allLines()
{
    return TypeSet<Pos::GeomID>( { lineID("Line A"), lineID("Line B"),
				   lineID("Line C"), lineID("Line D") } );
}

// Queues the choice before showSubMenu(), which acts on it before returning. The flag selects the
// tree, as each of the two parents offers its own entries under "OrvPlugins".
bool runTreeTool( TestDriver& drv, bool polygon, const char* entry )
{
    drv.queueMenuChoice( BufferString("OrvPlugins`",entry) );
    uiODSceneMgr& sm = ODMainWin()->sceneMgr();
    return polygon ? sm.polygonParent().showSubMenu()
		   : sm.horizonParent().showSubMenu();
}

// Z of the triangulated grid at a point: the cell's triangle (c00, c01,
// c11) or (c00, c11, c10), from the nodes' Z, on a grid of steps 1.
double gridZ( const EM::Horizon3D& hor, const Coord& xy )
{
    const Geom::Point2D<double> f = SI().binID2Coord().transformBackNoSnap( xy );
    const int i = int( std::floor(f.x) ), c = int( std::floor(f.y) );
    // s is the inline and t the crossline fraction within the cell; s <= t selects (c00,c01,c11).
    // With s = 0.25, t = 0.75 and Z of 1.0, 1.2 and 1.6 at those corners: 1.0 + 0.75*0.2 +
    // 0.25*0.4 = 1.25. On the diagonal both formulas reduce to z00 + s*(z11-z00), so it does not
    // matter which triangle a point there is given to.
    const double s = f.x - i, t = f.y - c;
    auto z = [&]( int di, int dc ) { return double(hor.getZ(BinID(i+di,c+dc))); };
    return s <= t ? z(0,0) + t*(z(0,1)-z(0,0)) + s*(z(1,1)-z(0,1))
		  : z(0,0) + s*(z(1,0)-z(0,0)) + t*(z(1,1)-z(1,0));
}

// The smallest distance from p to any segment between neighbouring knots; it stays at 1e30 when
// there is no segment, which fails any closeness check.
double distToSticks( const Geometry::FaultStickSet& sticks, const Coord3& p )
{
    double mind = 1e30;
    for ( int is=0; is<sticks.nrSticks(); is++ )
	for ( int ik=0; ik+1<sticks.nrKnots(is); ik++ )
	{
	    const Coord3 a = sticks.getKnot(is,ik), b = sticks.getKnot(is,ik+1);
	    const Coord3 d( b.x-a.x, b.y-a.y, b.z-a.z );
	    const double len2 = d.x*d.x + d.y*d.y + d.z*d.z;
	    double t = ((p.x-a.x)*d.x + (p.y-a.y)*d.y + (p.z-a.z)*d.z) / len2;
	    // Keeps the foot of the perpendicular on the segment; beyond an end the distance is to
	    // that knot. For a segment from (0,0,0) to (10,0,0) and p = (14,3,0), t = 1.4 becomes 1
	    // and the distance is 5.
	    t = std::max( 0., std::min(1.,t) );
	    mind = std::min( mind, p.distTo(Coord3(a.x+t*d.x,a.y+t*d.y,a.z+t*d.z)) );
	}
    return mind;
}
}


class ToolsInODMain : public ::testing::Test
{
protected:
    // Runs once, before the first test. The order matters: the plug-ins need a survey and a main
    // window to attach to, and both directories must be set before the first loadAuto(). The
    // result goes to statics, for SetUp() to report in each test.
    static void SetUpTestSuite()
    {
	// As od_main: the survey, the main window, both plug-in passes.
	ok_ = makeDemoSurvey( true, true, err_ );
	// Unset, so that a setting in the environment of whoever runs the tests does not decide which
	// plug-ins are loaded.
	SetEnvVar( "OD_USER_PLUGIN_DIR", nullptr );
	OD::Dirs().libplfdir_ = ORV_LIB_DIR;
	ODMainWin();
	PIM().loadAuto( false, true );
	PIM().loadAuto( true, true );
    }
    // A fatal failure here makes the test framework skip the test body, so no test goes on without
    // a survey.
    void SetUp() override
    { ASSERT_TRUE( ok_ ) << err_.buf(); }

    static BufferString	err_;
    static bool		ok_;
    // Not static: the framework makes a new fixture object for each test, so a choice or handler
    // left over from one test cannot reach the next.
    TestDriver		drv_;
};

BufferString ToolsInODMain::err_;
bool ToolsInODMain::ok_ = false;


TEST_F( ToolsInODMain, PluginLoadedInTheLatePass )
{
    const PluginManager::Data* d = PIM().findData( "uiOrvTools" );
    ASSERT_TRUE( d );
    // The other tests here reach the tools through menu entries this plug-in adds, so a failed
    // load is best read from this message first.
    EXPECT_TRUE( d->inited_ ) << d->errmsg_.buf();
    EXPECT_TRUE( d->isui_ );
    ASSERT_TRUE( d->info_ );
    EXPECT_STREQ( d->info_->dispname_, "uiOrvTools plugin" );
}


TEST_F( ToolsInODMain, DataExtentHorizonFromTheProcessingMenu )
{
    uiODMenuMgr& mm = ODMainWin()->menuMgr();
    ASSERT_TRUE( mm.triggerAction(
	"Processing`Create Horizon Output`Create Data Extent Horizon...") );
    auto* win = dynamic_cast<uidehMainWin*>( ODMainWin()->findChild(
		"Create Horizon Covering 2D-3D Data Extent",false) );
    ASSERT_TRUE( win );
    ASSERT_FALSE( win->isHidden() );
    win->lineSel()->setChosen( allLines() );
    win->zFld()->setValue( 1200.f );
    win->outputFld()->getObjSel()->setInputText( "Extent all" );
    // Set before pressing OK, as it makes that press store the horizon; the key looked up below
    // exists only then.
    win->setSaveButtonChecked( true );
    ASSERT_TRUE( win->pressOK() );
    EXPECT_TRUE( win->isHidden() );

    // The four lines' ends and the survey: inlines 97.6 to 126.4,
    // crosslines 296.9 to 334.1.
    const MultiID key = keyOf( "Extent all",
			       EMHorizon3DTranslatorGroup::ioContext() );
    // The RefMan keeps the object alive; hor is a plain pointer into it and is valid only as long
    // as obj.
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( key );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    // The fractional ends are rounded outwards to cover the data: 97.6 down to 97 and 126.4 up to
    // 127, 296.9 down to 296 and 334.1 up to 335.
    ASSERT_TRUE( hor );
    EXPECT_EQ( hor->range(), TrcKeySampling(BinID(97,296),BinID(127,335),
					    BinID(1,1)) );
    // Two opposite corners and a node inside, the corners lying beyond the outermost line ends:
    // the constant Z fills the whole range.
    for ( const BinID& b : { BinID(97,296), BinID(127,335), BinID(110,315) } )
	EXPECT_FLOAT_EQ( hor->getZ(b), 1.2f );
    EXPECT_TRUE( ODMainWin()->sceneMgr().getIDFromName("Extent all").isValid() );

    // From the horizon tree: the same window, as left.
    EXPECT_TRUE( runTreeTool(drv_,false,"Add Data Extent Horizon...") );
    EXPECT_EQ( ODMainWin()->findChild(
		"Create Horizon Covering 2D-3D Data Extent",false), win );
    EXPECT_FLOAT_EQ( win->zFld()->getFValue(), 1200.f );
    win->close();
    EXPECT_TRUE( drv_.allMet() );
}


TEST_F( ToolsInODMain, ConvexHullFromThePolygonTree )
{
    drv_.onDialog( "Create Convex Hull Polygon", []( uiDialog& d )
    {
	auto* dlg = dynamic_cast<uiConvexHull*>( &d );
	ASSERT_TRUE( dlg );
	dlg->nameFld()->setText( "Data hull" );
	dlg->zFld()->setValue( 400.f );
	dlg->navGrp()->lineSel()->setChosen( allLines() );
	dlg->pressOK();
    } );
    ASSERT_TRUE( runTreeTool(drv_,true,"Add Convex Hull...") );
    RefMan<Pick::Set> ps = readPickSet( "Data hull" );
    ASSERT_TRUE( ps );
    // The expected input is collected independently of the dialog: the ends of the four lines plus
    // the four survey corners. The corners belong to it because this dialog's 3D box is left as it
    // comes up, unlike in the manager's test.
    std::vector<Coord> input = lineEnds( {"Line A","Line B","Line C","Line D"} );
    const TrcKeySampling hs = SI().sampling(false).hsamp_;
    for ( const BinID& b : { hs.start_, hs.stop_, BinID(hs.start_.inl(),
			     hs.stop_.crl()), BinID(hs.stop_.inl(),hs.start_.crl()) } )
	input.push_back( SI().transform(b) );
    expectHull( *ps, input, 0.4f );
    EXPECT_TRUE( ODMainWin()->sceneMgr().getIDFromName("Data hull").isValid() );
    EXPECT_TRUE( drv_.allMet() );
}


TEST_F( ToolsInODMain, FaultPolylinesFromThePolygonTree )
{
    const char* hornm = "Horizon 2";
    const MultiID horid = keyOf( hornm, EMHorizon3DTranslatorGroup::ioContext() );
    ASSERT_FALSE( horid.isUdf() );
    // The demo's fault leaves the survey; one more fault lies inside it.
    auto* inside = dynamic_cast<EM::Fault3D*>(
		EM::EMM().createTempObject(EM::Fault3D::typeStr()) );
    // Five sticks with knots from 0.2 to 1.7 s, over inlines 104.4 to 119.4 and crosslines 306.8
    // to 312.8, so that each one passes through the horizon within the survey.
    for ( int is=0; is<5; is++ )
    {
	TypeSet<Coord3> knots;
	for ( double z : { 0.2, 0.7, 1.2, 1.7 } )
	    knots.add( Coord3(xyAt(104+3*is+2*z,306+4*z),z) );
	inside->geometry().addStick( knots );
    }
    // The order counts: the loop below takes index 1 to be the fault inside the survey.
    const TypeSet<MultiID> faultids( {
	keyOf(Synth::DemoSurvey::sKeyFault(),EMFault3DTranslatorGroup::ioContext()),
	storeEMObject(inside,EMFault3DTranslatorGroup::ioContext(),"Fault inside") } );
    ASSERT_FALSE( faultids[0].isUdf() || faultids[1].isUdf() );

    drv_.onDialog( "Create Fault Polygons/Polylines", [&]( uiDialog& d )
    {
	auto* dlg = dynamic_cast<uiFaultPoly*>( &d );
	ASSERT_TRUE( dlg );
	dlg->horizonFld()->setInput( horid );
	dlg->faultFld()->setSelectedFaults( faultids );
	dlg->prefixFld()->setText( "H2 " );
	dlg->pressOK();
    } );
    ASSERT_TRUE( runTreeTool(drv_,true,"Add Fault Polygons/Polylines...") );
    RefMan<EM::EMObject> horobj = EM::EMM().loadIfNotFullyLoaded( horid );
    auto* hor = dynamic_cast<EM::Horizon3D*>( horobj.ptr() );
    ASSERT_TRUE( hor );

    // Every point is on the horizon's grid and on a stick of its fault, at
    // most one per stick, then the same points backwards.
    for ( int ifl=0; ifl<2; ifl++ )
    {
	PtrMan<IOObj> fltioobj = IOM().get( faultids[ifl] );
	const BufferString setnm( "H2", fltioobj->name() );
	SCOPED_TRACE( setnm.buf() );
	RefMan<Pick::Set> ps = readPickSet( setnm );
	ASSERT_TRUE( ps );
	EXPECT_EQ( ps->connection(), Pick::Set::Disp::Open );
	EXPECT_TRUE( ODMainWin()->sceneMgr().getIDFromName(setnm).isValid() );
	RefMan<EM::EMObject> fltobj = EM::EMM().loadIfNotFullyLoaded(
							faultids[ifl] );
	auto* flt = dynamic_cast<EM::Fault3D*>( fltobj.ptr() );
	ASSERT_TRUE( flt );
	const int nrsticks = flt->geometry().nrSticks();
	EXPECT_EQ( ps->size() % 2, 0 );
	EXPECT_LE( ps->size(), 2*nrsticks );
	// Sticks of the demo's fault may miss the horizon, so only an upper limit holds for it. The
	// inside fault must give a point for each of its five sticks, in both passes: 10 points.
	if ( ifl == 1 )
	{ EXPECT_EQ( ps->size(), 2*nrsticks ); }
	for ( int idx=0; idx<ps->size(); idx++ )
	{
	    const Coord3& p = ps->get( idx ).pos();
	    // The tolerance in Z leaves room for node values held as floats; the point itself is in
	    // doubles.
	    EXPECT_NEAR( p.z, gridZ(*hor,p.coord()), 1e-5 ) << idx;
	    EXPECT_LT( distToSticks(flt->geometry(),p), 1e-6 ) << idx;
	    // Equal to the last bit, not just near: both passes calculate each segment from the same
	    // knots in the same direction.
	    EXPECT_TRUE( ps->get(ps->size()-1-idx).pos() == p ) << idx;
	}
    }
    EXPECT_TRUE( drv_.allMet() );
}


TEST_F( ToolsInODMain, ConstantZPolylineFromThePolygonTree )
{
    drv_.onDialog( "Create Constant Z Polyline", []( uiDialog& d )
    {
	auto* dlg = dynamic_cast<uiContourPoly*>( &d );
	ASSERT_TRUE( dlg );
	dlg->nameFld()->setText( "Contour 800" );
	dlg->zFld()->setValue( 800.f );
	dlg->pressOK();
    } );
    ASSERT_TRUE( runTreeTool(drv_,true,"Add Constant Z Polyline...") );
    uiODSceneMgr& sm = ODMainWin()->sceneMgr();
    const VisID id = sm.getIDFromName( "Contour 800" );
    ASSERT_TRUE( id.isValid() );
    EXPECT_FALSE( readPickSet("Contour 800") );
    // The picks come in at Z 0, so the 0.8 found below must have been put there by the tool.
    for ( const Coord& c : { xyAt(102,305), xyAt(110,312), xyAt(118,305) } )
	ASSERT_TRUE( sm.addPickedLocation(id,Pick::Location(c,0.)) );
    RefMan<Pick::Set> ps = readPickSet( "Contour 800" );
    ASSERT_TRUE( ps );
    // Compared as floats, since 0.8 has no exact binary form. Only the first location is read from
    // the store, because the set is stored at the first pick; all three are checked in the scene's
    // own set.
    EXPECT_FLOAT_EQ( float(ps->get(0).z()), 0.8f );
    for ( const auto& loc : sm.getPickSet(id)->locations() )
	EXPECT_FLOAT_EQ( float(loc.z()), 0.8f );
    EXPECT_TRUE( drv_.allMet() );
}
