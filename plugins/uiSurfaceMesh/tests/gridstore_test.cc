// Whole runs on a stored survey: horizons and polygons in, a new stored 3D
// horizon out, and nothing stored when a run fails or is cancelled.

#include "gridderrun.h"
#include "gridtestutil.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "file.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include "task.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{

// Each test gets its own fixture, and so its own temporary data root with a survey of 41 inlines
// by 31 crosslines. The two inputs are stored there once, and the tests refer to them only by the
// keys kept in hor3d_ and contour_. A fatal failure in SetUp skips the test body.
class GridStore : public ::testing::Test
{
protected:
void SetUp() override
{
    dataroot_ = File::makeTempDir( "gridstore" );
    SurveyInfo si;
    si.setName( "Grid store" );
    si.setRanges( StepInterval<int>(100,140,1), StepInterval<int>(200,230,1),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),
		     BinID(100,200),20.,25.,25.) );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(dataroot_,"GridStore",si,err) )
	<< err.buf();

    // A 3D horizon z = 1 + 0.001 inl on every second inline, a hole
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 0.f,
	TrcKeySampling(BinID(100,200),BinID(140,230),BinID(1,1)) );
    ASSERT_TRUE( hor );
    // The whole || expression is the condition of the ?:, so odd inlines and node 120/215 become
    // undefined. That leaves 21 even inlines of 31 nodes less one hole: 650 defined nodes.
    for ( int inl=100; inl<=140; inl++ )
	for ( int crl=200; crl<=230; crl++ )
	    hor->setZ( BinID(inl,crl), inl%2 || (inl==120 && crl==215)
			? mUdf(float) : float(1. + 0.001*inl) );
    hor3d_ = gridtest::storeHorizon( *hor, "Input3D" );
    ASSERT_FALSE( hor3d_.isUdf() );

    // A contour polyline with one undefined Z
    RefMan<Pick::Set> ps = new Pick::Set( "Contour" );
    ps->setConnection( Pick::Set::Disp::Open );
    // Both points lie on odd inlines, where the horizon is undefined. A value at 101/201 can
    // therefore only come from this contour, and one at 103/203 only from its undefined Z.
    ps->add( Pick::Location(SI().transform(BinID(101,201)),1.5) );
    ps->add( Pick::Location(SI().transform(BinID(103,203)),mUdf(double)) );
    PtrMan<IOObj> psobj = IOM().createEntry(
		PickSetTranslatorGroup::ioContext(), "Contour" );
    uiString pserr;
    // psobj is tested first, as the store call dereferences it.
    ASSERT_TRUE( psobj && PickSetTranslator::store(*ps,psobj.ptr(),pserr) )
	<< pserr.getFullString();
    contour_ = psobj->key();
}

void TearDown() override
{
    // TearDown also runs when SetUp failed, and dataroot_ may then still be empty.
    if ( !dataroot_.isEmpty() )
	File::removeDir( dataroot_ );
}

// Parameters for a run over the whole survey with both stored inputs. Radius and maximum points
// are left to the defaults of makePar, which then writes no key for them. No key asks for
// overwriting, so each output name can be used once per test.
IOPar runPar( const char* method, const char* outnm )
{
    IOPar par = gridtest::makePar( method,
	TrcKeySampling(BinID(100,200),BinID(140,230),BinID(1,1)) );
    par.set( "Input.3DHorizonID", hor3d_ );
    par.set( "Input.InlRange", 100, 140, 1 );
    par.set( "Input.CrlRange", 200, 230, 1 );
    // The count goes with the numbered IDs, which start at 0: one polygon means ContourPolyID.0
    // alone.
    par.set( "Input.ContourPolyNr", 1 );
    par.set( "Input.ContourPolyID.0", contour_ );
    par.set( "Output.Name", outnm );
    return par;
}

    BufferString	dataroot_;
    MultiID		hor3d_;
    MultiID		contour_;
};

}


TEST_F( GridStore, StoresTheGriddedHorizon )
{
    orvGridding::RunResult res;
    ASSERT_TRUE( orvGridding::gridToHorizon(
	runPar(orvGridder2D::MethodNames[3],"Gridded"),nullptr,res) )
	<< res.errmsg_.getFullString();
    PtrMan<IOObj> stored = IOM().getLocal( "Gridded",
				EMHorizon3DTranslatorGroup::sGroupName() );
    // This has to be fatal, because the next line dereferences the pointer.
    ASSERT_TRUE( stored );
    EXPECT_EQ( stored->key(), res.horid_ );

    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( res.horid_ );
    ASSERT_TRUE( obj );
    // Holds a reference for the rest of the test; hor below is a plain pointer to the same object
    // and relies on it.
    RefMan<EM::EMObject> objref( obj );
    const EM::Horizon3D* hor = dynamic_cast<const EM::Horizon3D*>( obj );
    ASSERT_TRUE( hor );
    // Nearest neighbour keeps the input nodes and leaves the others holes;
    // the contour's defined point is a sample of value 1.5
    EXPECT_FLOAT_EQ( hor->getZ(BinID(110,210)), float(1. + 0.001*110) );
    // Inline 111 is odd and has no sample, while 120/215 is the one hole on an even inline. Both
    // must stay undefined although defined nodes lie right beside them.
    EXPECT_TRUE( mIsUdf(hor->getZ(BinID(111,210))) );
    EXPECT_TRUE( mIsUdf(hor->getZ(BinID(120,215))) );
    EXPECT_FLOAT_EQ( hor->getZ(BinID(101,201)), 1.5f );
    EXPECT_TRUE( mIsUdf(hor->getZ(BinID(103,203))) );	// undefined Z skipped
}


TEST_F( GridStore, FailedOrCancelledRunsStoreNothing )
{
    // Made ahead of the runs, since the checks below search the messages logged while they were
    // going on.
    OD::LogRecorder log;
    const char* method = orvGridder2D::MethodNames[2];
    orvGridding::RunResult res;

    CancellingTaskRunner stopinterp( -1, 3 );	// mask, binning, then stop
    EXPECT_FALSE( orvGridding::gridToHorizon(runPar(method,"Cancelled"),
					     &stopinterp,res) );
    CancellingTaskRunner stopmask( 0 );
    EXPECT_FALSE( orvGridding::gridToHorizon(runPar(method,"Cancelled"),
					     &stopmask,res) );

    IOPar badarea = runPar( method, "BadArea" );
    // Only the crossline step differs from a valid run, so the refusal can be put down to it.
    badarea.set( "Input.CrlRange", 200, 230, 0 );	// would never end
    EXPECT_FALSE( orvGridding::gridToHorizon(badarea,nullptr,res) );
    EXPECT_TRUE( log.hasError("invalid 3D horizon area") );

    // Both cancelled runs used the same output name, so one lookup covers the two.
    for ( const char* nm : { "Cancelled", "BadArea" } )
    {
	PtrMan<IOObj> stored = IOM().getLocal( nm,
				EMHorizon3DTranslatorGroup::sGroupName() );
	EXPECT_FALSE( stored ) << nm;
    }

    // An existing name is kept unless overwriting is asked for
    ASSERT_TRUE( orvGridding::gridToHorizon(runPar(method,"Twice"),nullptr,
					    res) );
    // The same parameters have just succeeded, so what makes this run fail is the name now in the
    // store.
    EXPECT_FALSE( orvGridding::gridToHorizon(runPar(method,"Twice"),nullptr,
					     res) );
    EXPECT_TRUE( log.hasError("exists already") );
}


// Stored NaN and infinity are no samples, in a 3D horizon and given
// directly, for every method.
TEST_F( GridStore, NonFiniteInputIsUndefined )
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 0.f,
	TrcKeySampling(BinID(100,200),BinID(140,230),BinID(1,1)) );
    ASSERT_TRUE( hor );
    od_int64 nrfinite = 0;
    for ( int inl=100; inl<=140; inl++ )
	for ( int crl=200; crl<=230; crl++ )
	{
	    // Every third node along a line is bad, infinity on even inlines and NaN on odd ones:
	    // 100+200=300 gives infinity, 101+202=303 gives NaN. Of the 1271 nodes 424 are bad, which
	    // leaves nrfinite at 847.
	    const bool bad = (inl+crl) % 3 == 0;
	    hor->setZ( BinID(inl,crl), bad ? ((inl % 2) ? nan : inf)
					   : float(1. + 0.001*inl) );
	    if ( !bad ) nrfinite++;
	}
    const MultiID horid = gridtest::storeHorizon( *hor, "NaN3D" );
    ASSERT_FALSE( horid.isUdf() );

    for ( int method=0; method<4; method++ )
    {
	SCOPED_TRACE( orvGridder2D::MethodNames[method] );
	// The parameters are built without runPar, whose contour value of 1.5 would fail the range
	// check below. The radius of 200 XY units spans 8 bins of 25, and each bad node has finite
	// neighbours one step away, so the interpolating methods can fill the whole grid.
	IOPar par = gridtest::makePar( orvGridder2D::MethodNames[method],
	    TrcKeySampling(BinID(100,200),BinID(140,230),BinID(1,1)),
	    orvGridder2D::Range, 200.f, 8 );
	par.set( "Input.3DHorizonID", horid );
	par.set( "Input.InlRange", 100, 140, 1 );
	par.set( "Input.CrlRange", 200, 230, 1 );
	PtrMan<orvGridder2D> gdr = gridtest::makeGridder( par );
	ASSERT_TRUE( gdr );
	// One point has a bad value, the other a bad position. They must be given before
	// prepareForGridding, after which the samples are counted.
	gdr->setPoint( Geom::Point2D<double>(110.,210.), nan );
	gdr->setPoint( Geom::Point2D<double>(nan,210.), 1.f );
	ASSERT_TRUE( gdr->prepareForGridding(nullptr) )
	    << gdr->errMsg().getFullString();
	// Equality shows that the 424 bad nodes and the two direct points were all dropped; keeping
	// any of them would raise the count above 847.
	EXPECT_EQ( gdr->points().size(), int(nrfinite) );
	ASSERT_TRUE( gdr->executeGridding(nullptr) )
	    << gdr->errMsg().getFullString();
	const Array2D<float>* grid = gdr->getGrid();
	od_int64 nrdefined = 0;
	for ( od_int64 idx=0; idx<grid->totalSize(); idx++ )
	{
	    const float z = grid->getData()[idx];
	    // Checked apart from mIsUdf, so that a NaN or infinity in the result is reported for what
	    // it is and not counted as a hole.
	    EXPECT_FALSE( std::isnan(z) || std::isinf(z) ) << idx;
	    if ( !mIsUdf(z) )
	    {
		nrdefined++;
		// The samples run from 1.100 to 1.140. The tolerance accepts 1.09 to 1.15, which leaves
		// 0.01 at either end for a method that overshoots its input.
		EXPECT_NEAR( z, 1.12, 0.03 ) << idx;	// 1 + 0.001 inl
	    }
	}
	// Nearest neighbour defines only the nodes that had a sample
	if ( method == 3 )
	    EXPECT_EQ( nrdefined, nrfinite );
	else
	    EXPECT_EQ( nrdefined, grid->totalSize() );
    }
}
