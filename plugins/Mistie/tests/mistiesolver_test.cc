// The correction solver on small networks with known answers and on a random
// network against a numpy least-squares reference
// (tests/oracles/mistie_solver_lstsq.py).

#include "mistiecorrectiondata.h"
#include "mistiedata.h"
#include "oraclerun.h"

#include "errmsg.h"
#include "file.h"
#include "filepath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace
{

// One NaN or infinite value in any of the three corrections is enough for false, while an empty
// table passes.
bool allFinite( const MistieCorrectionData& cor )
{
    for ( int idx=0; idx<cor.size(); idx++ )
	if ( !std::isfinite(cor.getZCor(idx)) ||
	     !std::isfinite(cor.getPhaseCor(idx)) ||
	     !std::isfinite(cor.getAmpCor(idx)) )
	    return false;
    return true;
}

} // namespace


TEST( MistieSolver, TwoLinesFirstIterationAndConvergence )
{
    MistieData ties;
    ties.add( "A", 1, "B", 1, Coord(), 10.f, 0.f, 1.f, 1.f, false );
    const BufferStringSet refs( {"A"} );

    MistieCorrectionData cor;
    // The numbers after the references are the minimum quality, the maximum number of iterations,
    // the damping and the minimum RMS change. Reference A stays at 0, so B takes 0.75 of the
    // mistie of 10 and goes to -7.5, which leaves 2.5.
    float rms = cor.computeZCor( ties, refs, 0.f, 1, 0.75f, 0.f );
    EXPECT_EQ( cor.nrIterations(), 1 );
    EXPECT_FLOAT_EQ( cor.getZCor(cor.getIndex("B")), -7.5f );
    EXPECT_FLOAT_EQ( cor.getZCor(cor.getIndex("A")), 0.f );
    EXPECT_FLOAT_EQ( rms, 2.5f );
    EXPECT_FLOAT_EQ( ties.getZMistieWith(cor,0), 2.5f );

    // maxiter 0 still runs one iteration
    MistieCorrectionData cor0;
    cor0.computeZCor( ties, refs, 0.f, 0, 0.75f, 0.f );
    EXPECT_EQ( cor0.nrIterations(), 1 );
    EXPECT_FLOAT_EQ( cor0.getZCor(1), -7.5f );

    OD::LogRecorder rec;
    MistieCorrectionData conv;
    // Each iteration leaves a quarter of the mistie: 10, 2.5, 0.625 and so on, about 0.01 after
    // five and 1e-5 after ten. The change in RMS thus falls below 1e-6 long before the limit of
    // 1000, and the count must show that the stop came from there.
    rms = conv.computeZCor( ties, refs, 0.f, 1000, 0.75f, 1e-6f );
    EXPECT_NEAR( conv.getZCor(1), -10.f, 1e-5 );
    EXPECT_NEAR( rms, 0.f, 1e-5 );
    EXPECT_GT( conv.nrIterations(), 5 );
    EXPECT_LT( conv.nrIterations(), 1000 );
    // The expected text ends before the final RMS, since its digits depend on where the iteration
    // stopped.
    EXPECT_TRUE( rec.hasUserMessage(
	"Mistie Z Correction Calculation - Initial RMS mistie: 10 Final RMS "
	"mistie: ") );
}


TEST( MistieSolver, UnusableTiesNeverTakePart )
{
    MistieData ties;
    ties.add( "A", 1, "B", 1, Coord(), 10.f, 20.f, 2.f, 1.f, false );
    // The quality of 0.3 is under the minimum of 0.5 used below, and the values are large enough
    // to pull the answer far off if this tie were used.
    ties.add( "A", 2, "B", 2, Coord(), 500.f, 90.f, 50.f, 0.3f, false );
    ties.add( "A", 3, "B", 3, Coord(), 900.f, 90.f, 0.f, 0.f, false );
    // The quality is good here but no value can be used: the Z mistie is NaN, the phase infinite
    // and the amplitude negative, which has no logarithm. Each of the three calculations has to
    // reject it by its value.
    ties.add( "A", 4, "B", 4, Coord(), std::nanf(""), INFINITY, -1.f, 1.f,
	      false );
    const BufferStringSet refs( {"A"} );

    MistieCorrectionData cor;
    cor.computeZCor( ties, refs, 0.5f, 2000, 0.75f, 0.f );
    cor.computePhaseCor( ties, refs, 0.5f, 2000, 0.75f, 0.f );
    cor.computeAmpCor( ties, refs, 0.5f, 2000, 0.75f, 0.f );
    ASSERT_TRUE( allFinite(cor) );
    const int ib = cor.getIndex( "B" );
    // Only the first tie is left, so B has to cancel it in full. Z and phase are additive and
    // become -10 and -20, while the amplitude is a factor and becomes 1/2.
    EXPECT_NEAR( cor.getZCor(ib), -10.f, 1e-4 );
    EXPECT_NEAR( cor.getPhaseCor(ib), -20.f, 1e-4 );
    EXPECT_NEAR( cor.getAmpCor(ib), 0.5f, 1e-5 );
}


TEST( MistieSolver, NoUsableTieLeavesEntries )
{
    MistieData ties;
    // A tie of quality 0 is unusable even though the minimum quality passed below is 0 as well.
    ties.add( "A", 1, "B", 1, Coord(), 10.f, 20.f, 0.f, 0.f, false );
    MistieCorrectionData cor;
    cor.set( "A", 1.f, 2.f, 3.f );
    OD::LogRecorder rec;
    EXPECT_EQ( cor.computeZCor(ties,BufferStringSet(),0.f,10,0.75f,0.f), 0.f );
    EXPECT_EQ( cor.computePhaseCor(ties,BufferStringSet(),0.f,10,0.75f,0.f),
	       0.f );
    EXPECT_EQ( cor.computeAmpCor(ties,BufferStringSet(),0.f,10,0.75f,0.f),
	       0.f );
    // The size of 1 shows that A keeps its entry and that no entry is made for B when there is
    // nothing to solve.
    ASSERT_EQ( cor.size(), 1 );
    EXPECT_EQ( cor.getZCor(0), 1.f );
    EXPECT_EQ( cor.getAmpCor(0), 3.f );
    EXPECT_TRUE( rec.hasUserMessage("Mistie Z Correction Calculation - no ties "
				    "at or above the minimum quality") );
    EXPECT_TRUE( rec.hasUserMessage("Mistie Amplitude Correction Calculation"
				    " - no ties at or above") );
}


TEST( MistieSolver, PhaseCopyIsUnwrapped )
{
    // Nothing moves (damping 0) and no RMS change stops it (minchange < 0):
    // only the unwrap of the copy after the first iteration lowers the RMS
    MistieData ties;
    ties.add( "A", 1, "B", 1, Coord(), 0.f, 350.f, 1.f, 1.f, false );
    MistieCorrectionData cor;
    // The phase of 350 is the same as -10 on the circle, so the RMS drops from 350 to 10 once the
    // copy is unwrapped. With a minimum change of -1 the iterations after that run on although the
    // RMS no longer changes.
    const float rms = cor.computePhaseCor( ties, BufferStringSet(), 0.f, 3,
					   0.f, -1.f );
    EXPECT_FLOAT_EQ( rms, 10.f );
    EXPECT_EQ( cor.nrIterations(), 3 );
    EXPECT_EQ( ties.getPhaseMistie(0), 350.f );	// the caller's table
}


TEST( MistieSolver, UntiedEntriesKeepValues )
{
    MistieData ties;
    ties.add( "A", 1, "B", 1, Coord(), 4.f, 0.f, 2.f, 1.f, false );
    MistieCorrectionData cor;
    cor.set( "Other", 7.f, 8.f, 9.f );
    // The start value of 3 must not carry over for a tied line. If it did, the remaining mistie of
    // 1 would be shared and give 3.5 for A and -0.5 for B, instead of the 2 and -2 expected below.
    cor.set( "A", 3.f, 0.f, 1.f );
    cor.computeZCor( ties, BufferStringSet(), 0.f, 100, 0.75f, 0.f );
    cor.computeAmpCor( ties, BufferStringSet(), 0.f, 100, 0.75f, 0.f );
    // Entry 0 has no tie and has to come out exactly as it was set. B had no entry, and the solver
    // appends it after the other two as entry 2.
    EXPECT_EQ( cor.getZCor(0), 7.f );
    EXPECT_EQ( cor.getAmpCor(0), 9.f );
    // No reference: both lines move, symmetrically
    EXPECT_NEAR( cor.getZCor(1), 2.f, 1e-4 );
    EXPECT_NEAR( cor.getZCor(2), -2.f, 1e-4 );
    EXPECT_NEAR( ties.getZMistieWith(cor,0), 0.f, 1e-4 );
    // An amplitude mistie is a ratio, so its neutral value is 1, not 0.
    EXPECT_NEAR( ties.getAmpMistieWith(cor,0), 1.f, 1e-4 );
}


TEST( MistieSolver, AmplitudeStartScalarFromReferenceTies )
{
    MistieData ties;
    ties.add( "R", 1, "B", 1, Coord(), 0.f, 0.f, 4.f, 1.f, false );
    ties.add( "C", 1, "D", 1, Coord(), 0.f, 0.f, 1.f, 1.f, false );
    MistieCorrectionData cor;
    // A maximum of 0 iterations still runs one, and with damping 0 that one changes nothing. B is
    // tied to the reference and starts at 1, while C and D have no tie to it and start at 1/4,
    // from the amplitude of 4 on the R-B tie.
    cor.computeAmpCor( ties, BufferStringSet({"R"}), 0.f, 0, 0.f, 0.f );
    // One iteration without damping: the start values stay
    EXPECT_FLOAT_EQ( cor.getAmpCor(cor.getIndex("R")), 1.f );
    EXPECT_FLOAT_EQ( cor.getAmpCor(cor.getIndex("B")), 1.f );
    EXPECT_FLOAT_EQ( cor.getAmpCor(cor.getIndex("C")), 0.25f );
    EXPECT_FLOAT_EQ( cor.getAmpCor(cor.getIndex("D")), 0.25f );
}


TEST( MistieSolver, EqualsNumpyLeastSquares )
{
    // A random connected network: 40 lines, 300 ties, planted per-line
    // errors plus noise, some ties that must be left out.
    std::mt19937 gen( 1234 );
    // The amplitude errors in lamp are base 10 logarithms, so that they add and subtract along the
    // network like the Z and phase errors.
    std::uniform_real_distribution<float> zerr( -20.f, 20.f ),
		pherr( -30.f, 30.f ), lamp( -0.3f, 0.3f ), noise( -1.f, 1.f );
    std::uniform_int_distribution<int> pick( 0, 39 );
    const int nrlines = 40;
    std::vector<float> zs( nrlines ), phs( nrlines ), las( nrlines );
    for ( int il=0; il<nrlines; il++ )
	{ zs[il] = zerr(gen); phs[il] = pherr(gen); las[il] = lamp(gen); }
    auto name = []( int il ) { return BufferString( "L", il ); };

    MistieData ties;
    auto addTie = [&]( int ia, int ib, int trc )
    {
	// Trace numbers divisible by 17 get quality 0 and other multiples of 11 get 0.2, so trace 34
	// and trace 22 both fall below the minimum of 0.5. Those ties are also 300 off, which would
	// spoil the solution if one slipped in.
	const float q = trc % 17 == 0 ? 0.f : (trc % 11 == 0 ? 0.2f : 0.9f);
	const float bad = q < 0.5f ? 300.f : 0.f;
	// The compiler may evaluate these arguments in any order, so the noise can land on different
	// values per build. That does no harm, because the reference reads the same ties from the
	// file.
	ties.add( name(ia), trc, name(ib), trc, Coord(),
		  zs[ib]-zs[ia] + noise(gen) + bad,
		  phs[ib]-phs[ia] + 2.f*noise(gen) + bad,
		  std::pow( 10.f, las[ib]-las[ia] + 0.02f*noise(gen) ) + bad,
		  q, false );
    };
    for ( int il=1; il<nrlines; il++ )
	addTie( il-1, il, 1000+il );	// keeps it connected
    for ( int t=0; ties.size()<300; t++ )
    {
	// A line is not tied to itself. t also counts such skipped picks, so the trace numbers can
	// have gaps.
	const int ia = pick( gen ), ib = pick( gen );
	if ( ia != ib )
	    addTie( ia, ib, t );
    }

    const BufferString dir = File::makeTempDir( "mistiesolver" );
    const BufferString fnm = FilePath( dir.buf(), "net.mistie" ).fullPath();
    ASSERT_TRUE( ties.write(fnm) );
    // The minimum quality and the reference lines given here must match the 0.5 and the refs
    // passed to the solver below, or the two solve different problems.
    const auto ref = oracle::run( "mistie_solver_lstsq.py",
			std::string(fnm.buf()) + " 0.5 L0,L7" );
    // A failed ASSERT leaves the test at once, so the directory is removed before the result is
    // checked.
    File::removeDir( dir.buf() );
    ASSERT_FALSE( ref.empty() ) << "the numpy reference did not run";

    const BufferStringSet refs( {"L0","L7"} );
    MistieCorrectionData cor;
    // A flat RMS stops early in single precision: run every iteration
    const float zrms = cor.computeZCor( ties, refs, 0.5f, 10000, 0.75f, -1.f );
    const float phrms = cor.computePhaseCor( ties, refs, 0.5f, 10000, 0.75f,
					     -1.f );
    cor.computeAmpCor( ties, refs, 0.5f, 10000, 0.75f, -1.f );
    ASSERT_TRUE( allFinite(cor) );
    EXPECT_EQ( cor.size(), nrlines );
    EXPECT_NEAR( zrms, ref.at("z_rms")[0], 1e-4 );
    EXPECT_NEAR( phrms, ref.at("phase_rms")[0], 1e-4 );
    for ( int il=0; il<nrlines; il++ )
    {
	const BufferString nm = name( il );
	const int idx = cor.getIndex( nm );
	ASSERT_GE( idx, 0 );
	if ( refs.isPresent(nm) )
	{
	    // References are held fixed, so they are compared exactly and without a tolerance.
	    EXPECT_EQ( cor.getZCor(idx), 0.f );
	    EXPECT_EQ( cor.getAmpCor(idx), 1.f );
	    continue;
	}
	const std::string key = "_" + nm.stdStr();
	EXPECT_NEAR( cor.getZCor(idx), ref.at("z"+key)[0], 1e-4 ) << nm;
	EXPECT_NEAR( cor.getPhaseCor(idx), ref.at("phase"+key)[0], 1e-4 ) << nm;
	// The reference solves for the logarithm, so the correction is compared on that scale, where
	// the tolerance is the same for small and large scalars.
	EXPECT_NEAR( std::log10(cor.getAmpCor(idx)), ref.at("logamp"+key)[0],
		     1e-4 ) << nm;
    }
}
