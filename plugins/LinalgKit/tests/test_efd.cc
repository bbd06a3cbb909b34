#include "efdaccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

const std::vector<float> sWorked = { 1, 1.5, 1.8, 0.5, 4, 5, 3, 1, 0.5, 1, 3,
	1.5, 0.5, 1, 1.5, 3, 4, 2, 1, 0.5, 0.5, 0.4, 0.4 };

Eigen::ArrayXf tone( int n, double cyclesPerSample, double amp,
		     double phase=0. )
{
    Eigen::ArrayXf x( n );
    for ( int t=0; t<n; t++ )
	x[t] = float( amp*std::cos( 2.*M_PI*cyclesPerSample*t + phase ) );
    return x;
}

} // namespace


// 44 bins, worked out by hand: peaks at 2 (1.8), 5 (5), 10 (3), 16 (4);
// minima between them at 3, 8 and 12.
TEST( LinalgKitEFD, WorkedSegmentation )
{
    EFDAccess efd( 10, EFD::ZeroPad, true, 0 );
    efd.setMagnitudes( 44, sWorked );
    efd.computeFreqSegments();

    EXPECT_EQ( toVec(efd.bounds_), (std::vector<int>{0,3,8,12,22}) );
    EXPECT_EQ( toVec(efd.rankidx_), (std::vector<int>{5,16,10,2}) );
    const int bins[] = { 2, 5, 10, 16 };
    ASSERT_EQ( efd.freqs_.size(), 4 );
    for ( int j=0; j<4; j++ )
	EXPECT_NEAR( efd.freqs_[j], bins[j]*2.*M_PI/44., 1e-6 );

    EXPECT_FALSE( efd.isValidMode(-2) );
    EXPECT_TRUE( efd.isValidMode(0) );
    EXPECT_TRUE( efd.isValidMode(3) );
    EXPECT_FALSE( efd.isValidMode(4) );
    EXPECT_EQ( efd.freqsize(), 44 );
    EXPECT_EQ( efd.outsize(), 22 );

    // Only the strongest three: the weak peak at 2 falls into the first band.
    efd.setMaxModes( 3 );
    EXPECT_EQ( toVec(efd.bounds_), (std::vector<int>{0,8,12,22}) );
    EXPECT_EQ( toVec(efd.rankidx_), (std::vector<int>{5,16,10}) );
}


// Every bin 0..H belongs to exactly one band; the rest of the spectrum is 0.
TEST( LinalgKitEFD, ModeSpectraTileTheLowerHalf )
{
    EFDAccess efd( 10 );
    efd.setMagnitudes( 44, sWorked );
    efd.computeFreqSegments();
    const int lo[] = { 0, 4, 9, 13 };
    const int hi[] = { 3, 8, 12, 22 };
    for ( int j=0; j<4; j++ )
    {
	const Eigen::VectorXcf m = efd.computeModeSpectrum( j );
	ASSERT_EQ( m.size(), 44 );
	for ( int k=0; k<44; k++ )
	{
	    const bool inband = k >= lo[j] && k <= hi[j];
	    EXPECT_EQ( m[k], inband ? efd.spectrum_[k] : std::complex<float>() )
		<< "mode " << j << " bin " << k;
	}
    }
    EXPECT_EQ( efd.computeModeSpectrum(4).size(), 0 );
    EXPECT_EQ( efd.computeAnalyticSignalSpectrum(-1).size(), 0 );
}


TEST( LinalgKitEFD, NoModes )
{
    struct Case { const char* what; int maxmodes; std::vector<float> mags; };
    const std::vector<Case> cases = {
	{ "zero modes asked", 0, sWorked },
	{ "negative modes asked", -3, sWorked },
	{ "monotone", 10, { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0.5, 0.4, 0.3 } },
	{ "rising", 10, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
	{ "plateau", 10, { 1, 2, 3, 3, 2, 1, 1, 1, 1, 1, 1, 1 } },
	{ "peak only at the last examined bin", 10,
	    { 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9 } },
	{ "not a number", 10, { 1, NAN, 1, NAN, 1, NAN, 1, 1, 1, 1, 1, 1 } },
    };
    for ( const Case& cs : cases )
    {
	EFDAccess efd( cs.maxmodes );
	efd.setMagnitudes( 24, cs.mags );
	efd.computeFreqSegments();
	EXPECT_EQ( toVec(efd.bounds_), std::vector<int>{12} ) << cs.what;
	EXPECT_EQ( efd.rankidx_.size(), 0 ) << cs.what;
	EXPECT_EQ( efd.freqs_.size(), 0 ) << cs.what;
	EXPECT_FALSE( efd.isValidMode(0) ) << cs.what;
	EXPECT_EQ( efd.getMode(0).size(), 0 ) << cs.what;
	EXPECT_EQ( efd.getModeHTInstFrequency(0,0.004f).cols(), 0 ) << cs.what;
	EXPECT_EQ( efd.getModeTKInstFrequency(0,0.004f).cols(), 0 ) << cs.what;
	EXPECT_EQ( efd.getModeByRank(0).size(), 0 ) << cs.what;
    }
}


// Equal peaks keep ascending bin order at the cut, also past the sizes at
// which an unstable sort still happens to keep it.
TEST( LinalgKitEFD, EqualPeaksRankByBin )
{
    std::vector<float> mags( 200, 1.f );
    std::vector<int> peakbins;
    for ( int k=3; k<195; k+=4 )
	{ mags[k] = 7.f; peakbins.push_back( k ); }
    mags[101] = 8.f;

    EFDAccess efd( 6 );
    efd.setMagnitudes( 400, mags );
    efd.computeFreqSegments();
    EXPECT_EQ( toVec(efd.rankidx_), (std::vector<int>{101,3,7,11,15,19}) );
    EXPECT_EQ( toVec(efd.bounds_), (std::vector<int>{0,4,8,12,16,20,200}) );
}


TEST( LinalgKitEFD, SetMaxModes )
{
    EFDAccess fresh( 5 );
    fresh.setMaxModes( 3 );
    EXPECT_EQ( fresh.maxnrmodes_, 3 );
    EXPECT_TRUE( fresh.isEmpty() );
    EXPECT_EQ( fresh.bounds_.size(), 0 );

    EFDAccess efd( 10 );
    efd.setMagnitudes( 44, sWorked );
    efd.computeFreqSegments();
    // Changing the spectrum behind its back shows whether it re-segments.
    efd.spectrum_[2] = 1.5f;
    efd.setMaxModes( 10 );
    EXPECT_EQ( efd.rankidx_.size(), 4 );
    efd.setMaxModes( 9 );
    EXPECT_EQ( toVec(efd.rankidx_), (std::vector<int>{5,16,10}) );
}


TEST( LinalgKitEFD, SizesPerPadMode )
{
    struct Case { EFD::PadMode pm; int n; int freqsize; int outsize;
		  int pivot; };
    const std::vector<Case> cases = {
	{ EFD::NoPad, 10, 10, 10, 10 },
	{ EFD::NoPad, 11, 11, 11, 11 },
	{ EFD::ZeroPad, 10, 20, 10, 10 },
	{ EFD::ZeroPad, 11, 22, 11, 11 },
	{ EFD::MirrorPad, 10, 20, 10, 5 },
	{ EFD::MirrorPad, 11, 22, 11, 6 },
	{ EFD::SymmetricPad, 11, 22, 11, 6 },
	{ EFD::SymmetricPad, 1, 2, 1, 1 },
    };
    for ( const Case& cs : cases )
    {
	EFDAccess efd( 5, cs.pm, false, 0 );
	efd.setInput( tone(cs.n, 0.1, 1.) );
	EXPECT_EQ( efd.freqsize(), cs.freqsize ) << cs.pm << " n=" << cs.n;
	EXPECT_EQ( efd.outsize(), cs.outsize ) << cs.pm << " n=" << cs.n;
	EXPECT_EQ( efd.pivot(), cs.pivot ) << cs.pm << " n=" << cs.n;
    }
}


TEST( LinalgKitEFD, EmptyAndTinyTraces )
{
    for ( int pm=EFD::NoPad; pm<=EFD::SymmetricPad; pm++ )
    {
	for ( int n=0; n<=3; n++ )
	{
	    EFD efd( 5, EFD::PadMode(pm), true, 2 );
	    efd.setInput( Eigen::ArrayXf::Constant(n, 3.f) );
	    EXPECT_EQ( efd.isEmpty(), n == 0 ) << "pad " << pm << " n=" << n;
	    EXPECT_FALSE( efd.isValidMode(0) ) << "pad " << pm << " n=" << n;
	    EXPECT_EQ( efd.getMode(0).size(), 0 );
	    EXPECT_EQ( efd.getModeAnalyticSignal(0).size(), 0 );
	    if ( n > 0 )
	    {
		EXPECT_EQ( efd.outsize(), n ) << "pad " << pm << " n=" << n;
	    }
	}
    }

    // An empty trace after a real one leaves no stale modes behind.
    EFD efd( 5, EFD::ZeroPad, false, 0 );
    efd.setInput( tone(64, 0.1, 1.) );
    ASSERT_TRUE( efd.isValidMode(0) );
    efd.setInput( Eigen::ArrayXf() );
    EXPECT_EQ( efd.outsize(), 0 );
    EXPECT_TRUE( efd.isEmpty() );
    EXPECT_FALSE( efd.isValidMode(0) );
}


TEST( LinalgKitEFD, Ramp )
{
    float start = -1, end = -1;
    EFD keep( 5, EFD::ZeroPad, false, 0 );
    keep.setInput( Eigen::ArrayXf::LinSpaced(16, 2.f, 5.f) );
    EXPECT_FALSE( keep.getRamp(start,end) );
    EXPECT_EQ( start, -1.f );

    EFDAccess removing( 5, EFD::ZeroPad, true, 0 );
    EXPECT_TRUE( removing.getRamp(start,end) );
    EXPECT_EQ( start, 0.f );
    EXPECT_EQ( end, 0.f );
    Eigen::ArrayXf x = tone( 64, 0.1, 1. ) + Eigen::ArrayXf::LinSpaced(
							64, 2.f, 5.f );
    x[0] = 2.f;
    x[63] = 5.f;
    removing.setInput( x );
    EXPECT_TRUE( removing.getRamp(start,end) );
    EXPECT_EQ( start, 2.f );
    EXPECT_EQ( end, 5.f );

    // A straight line alone leaves nothing to decompose.
    removing.setInput( Eigen::ArrayXf::LinSpaced(64, -3.f, 7.f) );
    EXPECT_EQ( removing.spectrum_.cwiseAbs().maxCoeff(), 0.f );
    EXPECT_FALSE( removing.isValidMode(0) );
}


// The peak of rank r lies in the band that holds its bin: bins 5, 16, 10, 2
// of the worked spectrum lie in bands 1, 3, 2, 0.
TEST( LinalgKitEFD, ModeByRankIsTheBandOfThatPeak )
{
    EFDAccess efd( 10 );
    efd.setMagnitudes( 44, sWorked );
    efd.computeFreqSegments();
    const int bandofrank[] = { 1, 3, 2, 0 };
    for ( int r=0; r<4; r++ )
    {
	const Eigen::ArrayXf byrank = efd.getModeByRank( r );
	ASSERT_EQ( byrank.size(), 22 ) << "rank " << r;
	EXPECT_TRUE( (byrank == efd.getMode(bandofrank[r])).all() )
	    << "rank " << r;
    }
    EXPECT_EQ( efd.getModeByRank(4).size(), 0 );
    EXPECT_EQ( efd.getModeByRank(-1).size(), 0 );
}


// A periodic tone on an exact bin without padding is one mode, and its
// analytic signal is A exp(i(wt+phi)): Hilbert and Teager-Kaiser both give
// w and A in closed form (TK away from the two samples at each end, where
// the differences lack a neighbour).
TEST( LinalgKitEFD, InstantaneousFrequencyOfABinTone )
{
    const int n = 64;
    const float dt = 0.004f;
    struct Case { int bin; double amp; double phase; };
    const std::vector<Case> cases = { {5,2.,0.3}, {12,0.5,-1.}, {26,3.,2.} };
    for ( const Case& cs : cases )
    {
	EFD efd( 1, EFD::NoPad, false, 0 );
	efd.setInput( tone(n, cs.bin/double(n), cs.amp, cs.phase) );
	ASSERT_TRUE( efd.isValidMode(0) );
	ASSERT_FALSE( efd.isValidMode(1) );
	const double fhz = cs.bin / ( n*double(dt) );
	const double D = 2.*M_PI*dt;

	const Eigen::Array2Xf ht = efd.getModeHTInstFrequency( 0, dt );
	ASSERT_EQ( ht.cols(), n );
	for ( int k=0; k<n; k++ )
	{
	    EXPECT_NEAR( ht(0,k), k==n-1 ? 0. : fhz, 1e-3*fhz )
		<< "bin " << cs.bin << " sample " << k;
	    EXPECT_NEAR( ht(1,k), cs.amp/D, 1e-4*cs.amp/D )
		<< "bin " << cs.bin << " sample " << k;
	}

	const Eigen::Array2Xf tk = efd.getModeTKInstFrequency( 0, dt );
	ASSERT_EQ( tk.cols(), n );
	for ( int k=2; k<n-2; k++ )
	{
	    EXPECT_NEAR( tk(0,k), fhz, 2e-3*fhz ) << "sample " << k;
	    EXPECT_NEAR( tk(1,k), cs.amp, 2e-3*cs.amp ) << "sample " << k;
	}
    }
}


// z = exp(i w1 t) + 0.8 exp(i w2 t) with w2 = 2 w1 turns backwards where the
// two terms oppose. A backward step wraps by a full turn, to above Nyquist.
TEST( LinalgKitEFD, BackwardPhaseStepWrapsByFullTurn )
{
    const int n = 64;
    const float dt = 0.002f;
    const double w1 = 2.*M_PI*3/n, w2 = 2.*M_PI*6/n;
    Eigen::ArrayXf x( n );
    for ( int t=0; t<n; t++ )
	x[t] = float( std::cos(w1*t) + 0.8*std::cos(w2*t) );

    EFD efd( 1, EFD::NoPad, false, 0 );
    efd.setInput( x );
    ASSERT_TRUE( efd.isValidMode(0) );
    const Eigen::Array2Xf ht = efd.getModeHTInstFrequency( 0, dt );
    ASSERT_EQ( ht.cols(), n );

    const double D = 2.*M_PI*dt;
    int nrbackward = 0;
    for ( int k=0; k<n-1; k++ )
    {
	const std::complex<double> z0 = std::polar(1.,w1*k)
				      + 0.8*std::polar(1.,w2*k);
	const std::complex<double> z1 = std::polar(1.,w1*(k+1))
				      + 0.8*std::polar(1.,w2*(k+1));
	double step = std::arg( z1 * std::conj(z0) );
	if ( step < 0 )
	    { step += 2.*M_PI; nrbackward++; }
	EXPECT_NEAR( ht(0,k)*D, step, 1e-4 ) << "sample " << k;
	EXPECT_NEAR( ht(1,k)*D, std::abs(z0), 1e-4 ) << "sample " << k;
    }
    EXPECT_GT( nrbackward, 0 ) << "the fixture must turn backwards";
    EXPECT_EQ( ht(0,n-1), 0.f );
}


// Zero padding: a 12 Hz tone reads 12 Hz in the middle of the trace.
TEST( LinalgKitEFD, HilbertFrequencyOfPaddedTone )
{
    const float dt = 0.004f;
    const int n = 250;
    EFD efd( 5, EFD::ZeroPad, true, 0 );
    efd.setInput( tone(n, 12.*dt, 1.5, 0.7) );
    EFDAccess& acc = static_cast<EFDAccess&>( efd );
    ASSERT_GE( acc.freqs_.size(), 1 );
    int best = 0;
    for ( int j=1; j<acc.freqs_.size(); j++ )
	if ( std::abs(acc.freqs_[j]/(2*M_PI*dt)-12.)
	   < std::abs(acc.freqs_[best]/(2*M_PI*dt)-12.) )
	    best = j;
    const Eigen::Array2Xf ht = efd.getModeHTInstFrequency( best, dt );
    ASSERT_EQ( ht.cols(), n );
    for ( int k=n/4; k<3*n/4; k++ )
	EXPECT_NEAR( ht(0,k), 12., 0.5 ) << "sample " << k;
}


// Without padding and with an odd length the spectrum has no Nyquist bin:
// the analytic signal's real part is still the mode itself.
TEST( LinalgKitEFD, AnalyticSignalRealPartIsTheMode )
{
    for ( int n : { 63, 64, 101 } )
    for ( int pm : { EFD::NoPad, EFD::ZeroPad, EFD::SymmetricPad } )
    {
	Eigen::ArrayXf x( n );
	for ( int t=0; t<n; t++ )
	    x[t] = float( std::sin(0.37*t) + 0.5*std::cos(1.9*t+0.2)
			  + 0.2*std::sin(2.9*t*t/n) );
	EFD efd( 4, EFD::PadMode(pm), false, 0 );
	efd.setInput( x );
	ASSERT_TRUE( efd.isValidMode(0) );
	for ( int j=0; efd.isValidMode(j); j++ )
	{
	    const Eigen::ArrayXf mode = efd.getMode( j );
	    const Eigen::ArrayXcf z = efd.getModeAnalyticSignal( j );
	    ASSERT_EQ( z.size(), mode.size() );
	    const float err = (z.real() - mode).abs().maxCoeff();
	    EXPECT_LT( err, 1e-5f ) << "n=" << n << " pad " << pm
				    << " mode " << j;
	}
    }
}


TEST( LinalgKitEFD, CopiesDecomposeAlike )
{
    Eigen::ArrayXf x( 100 );
    for ( int t=0; t<100; t++ )
	x[t] = float( std::sin(0.3*t) + std::sin(1.1*t) );
    EFD efd( 3, EFD::MirrorPad, true, 4 );
    efd.setInput( x );
    const EFD copy( efd );
    EFD assigned;
    assigned = efd;
    for ( EFD other : { copy, assigned } )
    {
	ASSERT_EQ( other.outsize(), efd.outsize() );
	for ( int j=0; efd.isValidMode(j); j++ )
	    EXPECT_TRUE( (other.getMode(j) == efd.getMode(j)).all() );
    }
}


// Three tones of 450, 4 and 20 Hz over 1001 samples at 1 ms with the ramp
// removed (N = 2002, the transform's generic path). The end samples are both
// 8, so a constant is removed; the rectangle it leaves outranks 450 Hz, and
// the strongest three peaks are bins 40, 3 and 7 (values from numpy).
TEST( LinalgKitEFD, ThreeTonesAfterRampRemoval )
{
    EFDAccess efd( 10, EFD::ZeroPad, true, 0 );
    efd.setMaxModes( 3 );
    const Eigen::ArrayXf t = Eigen::ArrayXf::LinSpaced( 1001, 0.f, 1.f );
    const float w1 = float(2*M_PI*450), w2 = float(2*M_PI*4),
		w3 = float(2*M_PI*20);
    Eigen::ArrayXf s( 1001 );
    for ( int i=0; i<1001; i++ )
	s[i] = 1.f*std::cos(w1*t[i]) + 2.f*std::cos(w2*t[i])
	     + 5.f*std::cos(w3*t[i]);
    efd.setInput( s );

    float start = 0, end = 0;
    ASSERT_TRUE( efd.getRamp(start,end) );
    EXPECT_EQ( start, 8.f );
    EXPECT_EQ( end, 8.f );
    EXPECT_EQ( efd.freqsize(), 2002 );
    EXPECT_EQ( toVec(efd.rankidx_), (std::vector<int>{40,3,7}) );
    EXPECT_EQ( toVec(efd.bounds_), (std::vector<int>{0,4,10,1001}) );
    const int bins[] = { 3, 7, 40 };
    ASSERT_EQ( efd.freqs_.size(), 3 );
    for ( int j=0; j<3; j++ )
	EXPECT_NEAR( efd.freqs_[j], bins[j]*2*M_PI/2002, 1e-6 );
}
