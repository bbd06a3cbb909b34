// The estimators on a survey with planted misties per line: every crossing
// and every 2D-3D overlap finds them, and the solved corrections remove them.

#include "mistie2d3d.h"
#include "mistieestimator.h"
#include "mistiecorrectiondata.h"
#include "mistiesurvey.h"

#include "bendpointfinder.h"
#include "errmsg.h"
#include "ioman.h"
#include "line2dintersection.h"
#include "seisseldata.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace MistieTest;

namespace
{

// Crossings are found from bend points and bend points from the lines of the survey, so the setup
// runs in that order and the teardown deletes in reverse. The results are shared by the tests,
// which must leave the survey as they found it.
class MistieEstimators : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	surv_ = new Survey3Lines;
	ASSERT_TRUE( surv_->make() );
	TypeSet<Pos::GeomID> gids;
	for ( auto g : surv_->gids_ ) gids.add( g );
	bpfinder_ = new BendPointFinder2DGeomSet( gids );
	ASSERT_TRUE( bpfinder_->execute() );
	crossings_ = new Line2DInterSectionSet;
	Line2DInterSectionFinder finder( bpfinder_->bendPoints(),
					 *crossings_ );
	ASSERT_TRUE( finder.execute() );
    }
    static void TearDownTestSuite()
    {
	delete crossings_; delete bpfinder_; delete surv_;
    }

    // RMS of the Z residuals in ms. Ties with quality 0 are left out, because their neutral Z of 0
    // would make the result look better than it is. With empty corrections the stored misties are
    // used, which gives the value before correction. Without a usable tie the result is 0.
    static double rms( const MistieData& md, const MistieCorrectionData& cor )
    {
	double sum = 0; int n = 0;
	for ( int idx=0; idx<md.size(); idx++ )
	    if ( md.getQuality(idx) > 0 )
	    { const double r = md.getZMistieWith(cor,idx); sum += r*r; n++; }
	return n ? std::sqrt( sum/n ) : 0.;
    }

    static Survey3Lines*		surv_;
    static BendPointFinder2DGeomSet*	bpfinder_;
    static Line2DInterSectionSet*	crossings_;
};

Survey3Lines* MistieEstimators::surv_ = nullptr;
BendPointFinder2DGeomSet* MistieEstimators::bpfinder_ = nullptr;
Line2DInterSectionSet* MistieEstimators::crossings_ = nullptr;

} // namespace


TEST_F( MistieEstimators, SeismicFindsPlantedMistiesAtEveryCrossing )
{
    PtrMan<IOObj> seis2d = IOM().get( surv_->seis2dkey_ );
    ASSERT_TRUE( seis2d );
    MistieEstimatorFromSeismic est( seis2d, *crossings_,
				    Interval<float>(0.2f,0.8f), 0.04f, true );
    ASSERT_EQ( est.nrIterations(), 3 );	// each crossing once
    ASSERT_TRUE( est.execute() );

    const MistieData& md = est.getMisties();
    for ( int idx=0; idx<md.size(); idx++ )
    {
	const std::string a = md.lineA(idx).buf(), b = md.lineB(idx).buf();
	SCOPED_TRACE( a + " / " + b );
	float z, ph, amp;
	surv_->expected( a, b, z, ph, amp );
	// Z misties are in ms, so the tolerance is a twentieth of cSr converted from seconds.
	EXPECT_NEAR( md.getZMistie(idx), z, 0.05*cSr*1000 );
	EXPECT_NEAR( md.getPhaseMistie(idx), ph, 2. );
	// Amplitude is a ratio, so it is compared by dividing: within 2% of the expected value,
	// whatever its size.
	EXPECT_NEAR( md.getAmpMistie(idx)/amp, 1., 0.02 );
	EXPECT_GT( md.getQuality(idx), 0.95f );
	EXPECT_TRUE( md.getPos(idx).isDefined() );
    }

    // The solved corrections take away at least 90% of the RMS mistie
    MistieCorrectionData cor;
    // Ties fix only differences between lines: adding the same Z to all corrections leaves each
    // residual unchanged. The reference line settles that constant, and the checks per line below
    // rely on it.
    const BufferStringSet refs( {"Line A"} );
    cor.computeZCor( md, refs, 0.5f, 200, 0.75f, 1e-5f );
    cor.computePhaseCor( md, refs, 0.5f, 200, 0.75f, 1e-5f );
    cor.computeAmpCor( md, refs, 0.5f, 200, 0.75f, 1e-6f );
    const double before = rms( md, MistieCorrectionData() );
    // Makes sure that there is a real mistie to remove, so that the ratio tested next means
    // something.
    EXPECT_GT( before, 5. );
    EXPECT_LT( rms(md,cor), 0.1*before );
    for ( const auto& nm : surv_->names_ )
    {
	const Planted& p = surv_->planted_[nm];
	const int ci = cor.getIndex( nm.c_str() );
	ASSERT_GE( ci, 0 );
	// A correction undoes what was planted: shift and phase change sign, and a scale of 2 would
	// need a factor of 1/2.
	EXPECT_NEAR( cor.getZCor(ci), -p.shift_*cSr*1000, 0.2 ) << nm;
	EXPECT_NEAR( cor.getPhaseCor(ci), -p.phase_, 2. ) << nm;
	EXPECT_NEAR( cor.getAmpCor(ci), 1./p.scale_, 0.02 ) << nm;
    }

    // Z only: phase 0 and amplitude 1 on every tie
    MistieEstimatorFromSeismic zest( seis2d, *crossings_,
				     Interval<float>(0.2f,0.8f), 0.04f, false );
    ASSERT_TRUE( zest.execute() );
    for ( int idx=0; idx<zest.getMisties().size(); idx++ )
    {
	EXPECT_EQ( zest.getMisties().getPhaseMistie(idx), 0.f );
	EXPECT_EQ( zest.getMisties().getAmpMistie(idx), 1.f );
    }
}


TEST_F( MistieEstimators, MissingTracesAndCancelMeasureNothing )
{
    // No data set: every tie logs and measured nothing
    OD::LogRecorder rec;
    MistieEstimatorFromSeismic est( nullptr, *crossings_,
				    Interval<float>(0.2f,0.8f), 0.04f, true );
    // A tie without data is not a failure of the run, which goes on to the next one; the neutral
    // values and the log tell what happened.
    EXPECT_TRUE( est.execute() );
    for ( int idx=0; idx<est.getMisties().size(); idx++ )
    {
	EXPECT_EQ( est.getMisties().getQuality(idx), 0.f );
	EXPECT_EQ( est.getMisties().getAmpMistie(idx), 1.f );
    }
    EXPECT_TRUE( rec.hasError("MistieEstimatorFromSeismic::doWork - could not "
			      "get trace data for: Line A") );

    // A cancelled run leaves the unprocessed ties at quality 0
    PtrMan<IOObj> seis2d = IOM().get( surv_->seis2dkey_ );
    MistieEstimatorFromSeismic cest( seis2d, *crossings_,
				     Interval<float>(0.2f,0.8f), 0.04f, true );
    // Cancelling before the start makes the outcome independent of timing: no tie has been
    // processed when execute returns false.
    cest.cancel();
    EXPECT_FALSE( cest.execute() );
    for ( int idx=0; idx<cest.getMisties().size(); idx++ )
	EXPECT_EQ( cest.getMisties().getQuality(idx), 0.f );
}


TEST_F( MistieEstimators, HorizonDifferencesAndMissingPicks )
{
    MistieEstimatorFromHorizon est( surv_->hor2dkey_, *crossings_ );
    ASSERT_TRUE( est.execute() );
    const MistieData& md = est.getMisties();
    ASSERT_EQ( md.size(), 3 );
    for ( int idx=0; idx<md.size(); idx++ )
    {
	float z, ph, amp;
	surv_->expected( md.lineA(idx).buf(), md.lineB(idx).buf(), z, ph, amp );
	// The horizons are compared pick against pick, so the tolerance is much tighter than for
	// seismic: 0.001 ms.
	EXPECT_NEAR( md.getZMistie(idx), z, 1e-3 );
	EXPECT_EQ( md.getQuality(idx), 1.f );
    }

    // Line C without picks: its ties measured nothing
    ASSERT_TRUE( surv_->writeHorizons(2) );
    MistieEstimatorFromHorizon hest( surv_->hor2dkey_, *crossings_ );
    ASSERT_TRUE( hest.execute() );
    for ( int idx=0; idx<hest.getMisties().size(); idx++ )
    {
	const MistieData& hm = hest.getMisties();
	const bool withc = hm.lineA(idx) == "Line C 3"
			|| hm.lineB(idx) == "Line C 3";
	EXPECT_EQ( hm.getQuality(idx), withc ? 0.f : 1.f );
	if ( withc )
	    { EXPECT_EQ( hm.getZMistie(idx), 0.f ); }
    }
    // The survey is shared and the 2D-3D test needs the picks of Line C 3, so they are put back
    // here.
    ASSERT_TRUE( surv_->writeHorizons() );

    OD::LogRecorder rec;
    // An undefined key fails while the horizon is loaded, before any tie is handled, and unlike a
    // missing pick it fails the whole run.
    MistieEstimatorFromHorizon bad( MultiID::udf(), *crossings_ );
    EXPECT_FALSE( bad.execute() );
    EXPECT_TRUE( rec.hasError("MistieEstimatorFromHorizon::doPrepare - "
			      "loading 2D horizon failed") );
}


TEST_F( MistieEstimators, OverlapsAndTwoDToThreeDTies )
{
    PtrMan<IOObj> seis3d = IOM().get( surv_->seis3dkey_ );
    PtrMan<IOObj> seis2d = IOM().get( surv_->seis2dkey_ );
    ASSERT_TRUE( seis3d && seis2d );
    Line3DOverlapFinder finder( seis3d.ptr(), bpfinder_->bendPoints() );
    ASSERT_TRUE( finder.execute() );
    const auto& ovlps = finder.selData();
    ASSERT_EQ( ovlps.size(), 3 );	// each line enters and leaves once
    for ( int idx=0; idx<3; idx++ )
    {
	EXPECT_EQ( ovlps[idx]->geomID(), surv_->gids_[idx] );
	const Interval<int> rg = ovlps[idx]->trcNrRange();
	// Trace 1 must lie outside the 3D, so the range has to start later. The minimum length below
	// catches an overlap that was cut too short.
	EXPECT_GT( rg.start, 1 );
	EXPECT_LE( rg.stop, 150 );
	EXPECT_GT( rg.stop - rg.start, 90 );
    }

    MistieEstimatorFromSeismic2D3D est( seis3d, seis2d, ovlps,
			Interval<float>(0.2f,0.8f), 0.04f, 20, true );
    ASSERT_TRUE( est.execute() );
    const MistieData& md = est.getMisties();
    ASSERT_EQ( md.size(), 3 );
    for ( int idx=0; idx<md.size(); idx++ )
    {
	// The 3D side is lineA, and its 3D_ prefix is what lets a correction lookup recognise it as
	// 3D.
	EXPECT_EQ( md.lineA(idx), BufferString("3D_",surv_->seis3dname_) );
	float z, ph, amp;
	surv_->expected( md.lineA(idx).buf(), md.lineB(idx).buf(), z, ph, amp );
	EXPECT_NEAR( md.getZMistie(idx), z, 0.05*cSr*1000 );
	EXPECT_NEAR( md.getPhaseMistie(idx), ph, 2. );
	EXPECT_NEAR( md.getAmpMistie(idx)/amp, 1., 0.02 );
	EXPECT_GT( md.getQuality(idx), 0.95f );
	// The tie stands for a range of traces and not for one crossing, so its position is left at
	// 0,0.
	EXPECT_EQ( md.getPos(idx), Coord(0,0) );
    }

    MistieEstimatorFromHorizon2D3D hest( surv_->hor3dkey_, surv_->hor2dkey_,
					 ovlps, 10 );
    ASSERT_TRUE( hest.execute() );
    for ( int idx=0; idx<hest.getMisties().size(); idx++ )
    {
	const MistieData& hm = hest.getMisties();
	// Horizon ties carry the plain name 3D, which a correction lookup resolves to the first 3D_
	// entry.
	EXPECT_EQ( hm.lineA(idx), "3D" );
	float z, ph, amp;
	surv_->expected( "3D", hm.lineB(idx).buf(), z, ph, amp );
	EXPECT_NEAR( hm.getZMistie(idx), z, 1e-3 );
	EXPECT_EQ( hm.getQuality(idx), 1.f );
    }
}


TEST( MistieOverlap, ClippingAndSampledTraces )
{
    // Leaves and re-enters: two clipped pieces, boundaries included
    double x0, y0, x1, y1;
    bool sm, em;
    // The box runs from 0 to 10 both ways. Both ends lie outside, so x is cut from -5 to 0 and
    // from 15 to 10, and both flags are set.
    ASSERT_TRUE( Mistie::clipSegment(-5,5,15,5,0,10,0,10,x0,y0,x1,y1,sm,em) );
    EXPECT_EQ( x0, 0. ); EXPECT_EQ( x1, 10. ); EXPECT_TRUE( sm && em );
    ASSERT_TRUE( Mistie::clipSegment(2,2,8,8,0,10,0,10,x0,y0,x1,y1,sm,em) );
    // A segment inside the box keeps its ends, and the flags tell that neither was moved.
    EXPECT_FALSE( sm || em );
    // Running along the edge x = 10 counts as inside; only the start is cut, from y = -5 to 0.
    ASSERT_TRUE( Mistie::clipSegment(10,-5,10,5,0,10,0,10,x0,y0,x1,y1,sm,em) );
    EXPECT_EQ( y0, 0. );
    EXPECT_FALSE( Mistie::clipSegment(11,-5,11,5,0,10,0,10,x0,y0,x1,y1,sm,
				      em) );
    // The x range crosses the box but y stays between 11 and 12, so comparing one axis is not
    // enough.
    EXPECT_FALSE( Mistie::clipSegment(-5,12,15,11,0,10,0,10,x0,y0,x1,y1,sm,
				      em) );

    TypeSet<int> trcs;
    Mistie::getSampledTraces( 100, 300, 100, trcs );
    // Steps of 100 from trace 100 give 100 and 200; the end of the range, 300, is not sampled.
    EXPECT_EQ( trcs, TypeSet<int>({100,200}) );
    Mistie::getSampledTraces( 100, 300, 0, trcs );
    // Without a usable step the middle trace is taken, (100 + 300) / 2 = 200. The list is refilled
    // and not appended to, or the earlier traces would still be in it.
    EXPECT_EQ( trcs, TypeSet<int>({200}) );
    Mistie::getSampledTraces( 100, 300, 500, trcs );
    // A step of 500 is longer than the range of 200 traces, so the middle trace stands for it here
    // too.
    EXPECT_EQ( trcs, TypeSet<int>({200}) );
}
