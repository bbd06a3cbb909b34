/*
 * Builds one small synthetic survey in a temporary directory and compares what is read back from
 * it with the analytic model behind it. The suite setup builds once and leaves the survey, its
 * directory and the result flag in static members. The tests first assert that flag, then fetch
 * stored objects by name and evaluate the model at the same position. They only read, so they can
 * share the survey and run in any order.
 */
#include "demosurvey.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emfault3d.h"
#include "emmanager.h"
#include "file.h"
#include "ioman.h"
#include "pickset.h"
#include "seistrcreader.h"
#include "survgeom2d.h"
#include "welldata.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// One small survey for the whole program: building it is the slow part.
struct DemoFixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
	Synth::DemoSetup su;
	// 21 inlines by 41 crosslines give 861 positions. The BinIDs used in the tests, 120/317 and
	// 130/333, must stay on this grid.
	su.inlrg_ = StepInterval<int>( 100, 140, 2 );
	su.crlrg_ = StepInterval<int>( 300, 340, 1 );
	su.binsize_ = 50.;
	demo_ = new Synth::DemoSurvey( su );
	root_ = new BufferString( File::makeTempDir("demosurv") );
	// A failed build is only recorded here; the tests assert ok_ and print the survey's own
	// message.
	ok_ = demo_->build( root_->buf(), "Demo" );
    }
    // The directory goes first, because root_ holds its path.
    static void TearDownTestSuite()
    { File::removeDir( root_->buf() ); delete demo_; delete root_; }

    // Static because the test framework makes a new fixture object for every test, while the
    // survey has to outlive them all.
    static Synth::DemoSurvey*	demo_;
    static BufferString*	root_;
    static bool			ok_;
};
Synth::DemoSurvey* DemoFixture::demo_ = nullptr;
BufferString* DemoFixture::root_ = nullptr;
bool DemoFixture::ok_ = false;
}

TEST_F( DemoFixture, BuildsEveryObjectKind )
{
    ASSERT_TRUE( ok_ ) << demo_->errMsg();
    EXPECT_EQ( IOM().nrEntries(SeisTrcTranslatorGroup::ioContext()), 3 );
    EXPECT_EQ( IOM().nrEntries(SeisTrc2DTranslatorGroup::ioContext()), 1 );
    EXPECT_EQ( IOM().nrEntries(EMHorizon3DTranslatorGroup::ioContext()), 4 );
    EXPECT_EQ( IOM().nrEntries(EMHorizon2DTranslatorGroup::ioContext()), 4 );
    EXPECT_EQ( IOM().nrEntries(EMFault3DTranslatorGroup::ioContext()), 1 );
    EXPECT_EQ( IOM().nrEntries(WellTranslatorGroup::ioContext()), 2 );
    EXPECT_EQ( IOM().nrEntries(PickSetTranslatorGroup::ioContext()), 4 );
    EXPECT_EQ( IOM().nrEntries(RandomLineSetTranslatorGroup::ioContext()), 1 );
    EXPECT_EQ( Survey::GM().nrGeometries(), 4 );
    std::vector<Synth::LineMistie> ms;
    BufferString err;
    ASSERT_TRUE( Synth::DemoSurvey::readMisties(ms,err) ) << err;
    // Must be fatal: the checks below index into ms.
    ASSERT_EQ( ms.size(), 4u );
    EXPECT_EQ( ms[1].linename_, "Line B" );
    EXPECT_DOUBLE_EQ( ms[1].dz_, 0.012 );
    EXPECT_DOUBLE_EQ( ms[2].phase_, -30. );
}

TEST_F( DemoFixture, StoredTracesAreTheModel )
{
    ASSERT_TRUE( ok_ ) << demo_->errMsg();
    PtrMan<IOObj> ioobj = IOM().getLocal( Synth::DemoSurvey::sKeyIntercept(),
				SeisTrcTranslatorGroup::sGroupName() );
    ASSERT_TRUE( ioobj );
    SeisTrcReader rdr( ioobj );
    ASSERT_TRUE( rdr.prepareWork() ) << rdr.errMsg().getFullString();
    const BinID bid( 120, 317 );
    SeisTrc trc;
    ASSERT_TRUE( rdr.getAt(TrcKey(bid),trc) );
    const StepInterval<float> zs = SI().zRange( false );
    std::vector<float> ref( zs.nrSteps()+1 );
    // The default arguments select the intercept coefficients without shift, rotation or scaling.
    // makeTrace() fills nrSteps()+1 values unchecked, so ref needs that size beforehand.
    demo_->model().makeTrace( SI().transform(bid), zs, ref.data() );
    ASSERT_EQ( trc.size(), int(ref.size()) );
    for ( int i=0; i<trc.size(); i++ )
	ASSERT_FLOAT_EQ( trc.get(i), ref[i] ) << "sample " << i;
}

TEST_F( DemoFixture, HorizonsCarryTheModelAndTheLineMistie )
{
    ASSERT_TRUE( ok_ ) << demo_->errMsg();
    PtrMan<IOObj> h3 = IOM().getLocal( Synth::DemoSurvey::horizonName(1).buf(),
				EMHorizon3DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( h3 );
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( h3->key() );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    ASSERT_TRUE( hor );
    const BinID bid( 130, 333 );
    // The model computes in double and the horizon returns float; near 1 floats lie about 1.2e-7
    // apart, so 1e-6 leaves room for rounding alone.
    EXPECT_NEAR( hor->getZ(bid), demo_->model().horizonZ(1,SI().transform(bid)), 1e-6 );

    PtrMan<IOObj> h2 = IOM().getLocal( Synth::DemoSurvey::horizon2DName(1).buf(),
				EMHorizon2DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( h2 );
    RefMan<EM::EMObject> obj2 = EM::EMM().loadIfNotFullyLoaded( h2->key() );
    auto* hor2 = dynamic_cast<EM::Horizon2D*>( obj2.ptr() );
    ASSERT_TRUE( hor2 );
    const Pos::GeomID gid = Survey::GM().getGeomID( "Line B" );
    ASSERT_FALSE( gid.isUdf() );
    const Coord c = Survey::GM().getGeometry(gid)->as2D()->getPosByTrcNr( 10 );
    // Line B's horizon is stored with the line's mistie of 0.012 added, the same value
    // readMisties() returns for it.
    EXPECT_NEAR( hor2->getZ(gid,10), demo_->model().horizonZ(1,c) + 0.012, 1e-6 );
}

TEST_F( DemoFixture, LineDataHoldsThePlantedMistie )
{
    ASSERT_TRUE( ok_ ) << demo_->errMsg();
    PtrMan<IOObj> ioobj = IOM().getLocal( Synth::DemoSurvey::sKey2DDataSet(),
				SeisTrc2DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( ioobj );
    SeisTrcReader rdr( ioobj );
    ASSERT_TRUE( rdr.prepareWork() ) << rdr.errMsg().getFullString();
    const Pos::GeomID gid = Survey::GM().getGeomID( "Line A" );
    SeisTrc trc;
    ASSERT_TRUE( rdr.getAt(TrcKey(gid,12),trc) );
    // Line A is the reference: its largest event sits at a model horizon.
    int imax = 0;
    // Compares absolute values, as two of the four reflection coefficients are negative and their
    // events are troughs.
    for ( int i=1; i<trc.size(); i++ )
	if ( std::abs(trc.get(i)) > std::abs(trc.get(imax)) ) imax = i;
    const Coord c = Survey::GM().getGeometry(gid)->as2D()->getPosByTrcNr( 12 );
    double best = 1e30;
    for ( int ih=0; ih<demo_->model().nrLayers(); ih++ )
	best = std::min( best, std::abs(trc.info().samplePos(imax)
				 - demo_->model().horizonZ(ih,c)) );
    // An unrotated Ricker wavelet peaks exactly at its horizon. The tolerance is half of Line B's
    // 0.012 shift.
    EXPECT_LT( best, 0.006 );
}
