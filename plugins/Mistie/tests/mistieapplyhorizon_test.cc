// The horizon appliers: Z + shift / user factor per line, the 3D entry for
// a 3D horizon, nothing saved after a failure.

#include "mistieapplyhorizon.h"
#include "mistiesurvey.h"

#include "errmsg.h"
#include "filepath.h"

#include <gtest/gtest.h>

using namespace MistieTest;

namespace
{

// The survey with its lines and input horizons is made once and shared. The tests read those
// horizons and write to new entries and correction files of their own, so their order does not
// matter.
class MistieApplyHorizons : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	surv_ = new Survey3Lines;
	ASSERT_TRUE( surv_->make() );
    }
    static void TearDownTestSuite()	{ delete surv_; }

    BufferString corrFile( const MistieCorrectionData& cor, const char* nm )
    {
	const BufferString fnm = FilePath( surv_->root_.buf(), nm ).fullPath();
	EXPECT_TRUE( cor.write(fnm) );
	return fnm;
    }
    // Makes the database entry only; an applier that succeeds stores the horizon under it. After a
    // failure the entry is there, but loading it gives null, which is what the tests check.
    MultiID newEntry( const IOObjContext& ctxt, const char* nm )
    {
	PtrMan<IOObj> ioobj = IOM().createEntry( ctxt, nm );
	return ioobj ? ioobj->key() : MultiID::udf();
    }

    static Survey3Lines* surv_;
};

Survey3Lines* MistieApplyHorizons::surv_ = nullptr;

} // namespace


TEST_F( MistieApplyHorizons, TwoDLinesShiftedByTheirEntry )
{
    MistieCorrectionData cor;
    // Just the shift counts for a horizon: 8 ms lowers it by 0.008 s, while the phase of 10 and
    // the scalar of 2 must leave it alone.
    cor.set( "Line B", 8.f, 10.f, 2.f );	// 8 ms
    cor.set( "Line C 3", -4.f, 0.f, 1.f );
    const BufferString fnm = corrFile( cor, "h2d.miscor" );
    const MultiID outkey = newEntry( EMHorizon2DTranslatorGroup::ioContext(),
				     "Hor 2D corrected" );
    TypeSet<Pos::GeomID> lines;
    for ( auto g : surv_->gids_ ) lines.add( g );
    MistieApplyToHorizon2D task( surv_->hor2dkey_, outkey, lines, fnm );
    ASSERT_TRUE( task.execute() );

    // Both horizons are read back through the manager, and the RefMan objects hold them while the
    // plain pointers below are used.
    RefMan<EM::EMObject> in = EM::EMM().loadIfNotFullyLoaded(
							surv_->hor2dkey_ );
    RefMan<EM::EMObject> out = EM::EMM().loadIfNotFullyLoaded( outkey );
    auto* hin = dynamic_cast<EM::Horizon2D*>( in.ptr() );
    auto* hout = dynamic_cast<EM::Horizon2D*>( out.ptr() );
    ASSERT_TRUE( hin && hout );
    const float shifts[3] = { 0.f, 0.008f, -0.004f };	// A has no entry
    for ( int il=0; il<3; il++ )
	for ( int trc : {1,77,150} )
	    EXPECT_FLOAT_EQ( hout->getZ(surv_->gids_[il],trc),
			     hin->getZ(surv_->gids_[il],trc) + shifts[il] );
}


TEST_F( MistieApplyHorizons, FailuresSaveNothing )
{
    OD::LogRecorder rec;
    TypeSet<Pos::GeomID> lines;
    for ( auto g : surv_->gids_ ) lines.add( g );
    const MultiID out2d = newEntry( EMHorizon2DTranslatorGroup::ioContext(),
				    "Never 2D" );
    MistieApplyToHorizon2D task( surv_->hor2dkey_, out2d, lines,
		FilePath(surv_->root_.buf(),"none.miscor").fullPath() );
    EXPECT_FALSE( task.execute() );
    EXPECT_TRUE( rec.hasError("error reading mistie correction file") );
    EXPECT_FALSE( EM::EMM().loadIfNotFullyLoaded(out2d) );

    // Only 2D entries: the 3D applier refuses before writing anything
    MistieCorrectionData cor;
    // A line name that starts with "3D" but lacks the underscore must not be taken for a 3D entry,
    // unlike "3D_Cube 3D" in the next test.
    cor.set( "3D-TIE-01", 5.f, 0.f, 1.f );
    const MultiID out3d = newEntry( EMHorizon3DTranslatorGroup::ioContext(),
				    "Never 3D" );
    MistieApplyToHorizon3D t3( surv_->hor3dkey_, out3d,
			       corrFile(cor,"only2d.miscor") );
    EXPECT_FALSE( t3.execute() );
    EXPECT_FALSE( EM::EMM().loadIfNotFullyLoaded(out3d) );

    // A shift beyond the survey's Z range is refused, naming file and entry
    MistieCorrectionData far;
    // Both entries are out of range. Line B comes first in the file and is the one named, also by
    // the 3D applier, which has no use for that line: the check covers the whole file.
    far.set( "Line B", 2500.f, 0.f, 1.f );
    far.set( "3D", -1e5f, 0.f, 1.f );
    const BufferString farfnm = corrFile( far, "far.miscor" );
    MistieApplyToHorizon2D t2far( surv_->hor2dkey_, out2d, lines, farfnm );
    EXPECT_FALSE( t2far.execute() );
    EXPECT_NE( std::string(t2far.errMsg().buf()).find(BufferString("'",
	       farfnm,"': entry 'Line B': the Z shift 2500 is beyond the "
	       "trace").buf()), std::string::npos ) << t2far.errMsg().buf();
    // out2d has now been the target of two failed runs and still holds nothing.
    EXPECT_FALSE( EM::EMM().loadIfNotFullyLoaded(out2d) );
    MistieApplyToHorizon3D t3far( surv_->hor3dkey_, out3d, farfnm );
    EXPECT_FALSE( t3far.execute() );
    EXPECT_NE( std::string(t3far.errMsg().buf()).find("entry 'Line B'"),
	       std::string::npos ) << t3far.errMsg().buf();
    EXPECT_FALSE( EM::EMM().loadIfNotFullyLoaded(out3d) );
}


TEST_F( MistieApplyHorizons, ThreeDHorizonTakesTheFirstThreeDEntry )
{
    MistieCorrectionData cor;
    // Line A is skipped as a 2D name, and "3D_Cube 3D" wins over the later entry named exactly
    // "3D": the order in the file decides. A wrong pick would show as 0.1 or 0.05 s instead of
    // 0.008 s.
    cor.set( "Line A", 100.f, 0.f, 1.f );
    cor.set( "3D_Cube 3D", 8.f, 0.f, 1.f );
    cor.set( "3D", 50.f, 0.f, 1.f );
    const MultiID outkey = newEntry( EMHorizon3DTranslatorGroup::ioContext(),
				     "Hor 3D corrected" );
    MistieApplyToHorizon3D task( surv_->hor3dkey_, outkey,
				 corrFile(cor,"h3d.miscor") );
    ASSERT_TRUE( task.execute() );
    RefMan<EM::EMObject> out = EM::EMM().loadIfNotFullyLoaded( outkey );
    auto* hout = dynamic_cast<EM::Horizon3D*>( out.ptr() );
    ASSERT_TRUE( hout );
    // The input horizon lies at 0.5 s at these positions, so each must come out at 0.508 s.
    for ( const BinID& b : { BinID(100,300), BinID(150,377), BinID(200,400) } )
	EXPECT_FLOAT_EQ( hout->getZ(b), 0.5f + 0.008f );
}
