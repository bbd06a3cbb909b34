// The decomposition against an independent numpy/scipy implementation
// (tests/oracles/efd_oracle.py, double precision) on tones, chirps and
// noise, odd and even lengths, every padding.

#include "efdaccess.h"
#include "oraclerun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Picks the signal formula in makeTrace. The switch there has no default, so a new kind without
// its own case yields an all-zero trace.
enum class Kind { Tones, Chirp, Noise };

// One row of the parameter table. Rows are filled by position, so the field order must match the
// Case{...} list at the end; name is only a label, while kind decides the signal.
struct Case
{
    const char*		name;
    Kind		kind;
    int			n;
    EFD::PadMode	padmode;
    bool		removeramp;
    int			taperlen;
    int			maxmodes;
};

// gtest finds this by argument lookup in Case's namespace and prints it with a failing case,
// instead of raw bytes.
std::ostream& operator<<( std::ostream& strm, const Case& cs )
{
    return strm << cs.name << " n=" << cs.n << " pad=" << cs.padmode
		<< " ramp=" << cs.removeramp << " taper=" << cs.taperlen
		<< " modes=" << cs.maxmodes;
}

// Seconds per sample, given to both implementations. It puts Nyquist at 125 Hz, above the 77 Hz of
// the highest tone.
const float sDt = 0.004f;

Eigen::ArrayXf makeTrace( const Case& cs )
{
    const int n = cs.n;
    Eigen::ArrayXf x( n );
    // Seeding from the length makes each run repeat the same noise: n=256 seeds with 1490.
    std::mt19937 gen( 1234u + unsigned(n) );
    std::normal_distribution<double> noise( 0., 1. );
    for ( int t=0; t<n; t++ )
    {
	const double tm = t * double(sDt);
	double v = 0.;
	switch ( cs.kind )
	{
	    case Kind::Tones:
		// The offset and slope give the ramp removal something to remove: over 500 samples the
		// line climbs by 0.998.
		v = 1.0*std::cos(2*M_PI*9.*tm+0.4) + 2.5*std::cos(2*M_PI*31.*tm)
		  + 0.7*std::sin(2*M_PI*77.*tm) + 0.3 + 0.002*t;
		break;
	    case Kind::Chirp:
		// The frequency is the phase derivative, 5 + 80*tm Hz. It reaches 125 Hz at sample 375, so
		// the 512-sample chirp folds back there, while those of 333 samples or fewer stay below
		// Nyquist.
		v = std::sin( 2*M_PI*(5.*tm + 40.*tm*tm) )
		  * ( 1. + 0.5*std::cos(2*M_PI*1.3*tm) );
		break;
	    case Kind::Noise:
		v = noise( gen );
		break;
	}
	x[t] = float( v );
    }
    return x;
}

std::vector<float> toFloats( const Eigen::ArrayXf& a )
{
    return std::vector<float>( a.data(), a.data()+a.size() );
}

// The oracle hands back every value as a double; rounding instead of truncating keeps a 2.9999 at
// bin 3.
std::vector<int> toInts( const std::vector<double>& v )
{
    std::vector<int> res;
    for ( double d : v )
	res.push_back( int(std::lround(d)) );
    return res;
}

double maxAbs( const std::vector<double>& v )
{
    double res = 0.;
    for ( double d : v )
	res = std::max( res, std::abs(d) );
    return res;
}

// Largest difference relative to the reference's peak value.
template <class Arr>
double relError( const Arr& got, const std::vector<double>& ref )
{
    // The loop runs over ref, so got needs at least as many samples. The floor in the divisor
    // avoids dividing by zero for an all-zero reference.
    double err = 0.;
    for ( size_t i=0; i<ref.size(); i++ )
	err = std::max( err, std::abs(double(got[i]) - ref[i]) );
    return err / std::max( maxAbs(ref), 1e-30 );
}

class LinalgKitEFDOracle : public ::testing::TestWithParam<Case> {};

} // namespace


TEST_P( LinalgKitEFDOracle, MatchesNumpy )
{
    const Case& cs = GetParam();
    const Eigen::ArrayXf trace = makeTrace( cs );
    std::ostringstream args;
    // A global locale with a decimal comma would otherwise write the sample interval as 0,004 on
    // the command line.
    args.imbue( std::locale::classic() );
    const std::string path = oracle::writeSamples( toFloats(trace), "efd" );
    args << "run " << path << ' ' << cs.maxmodes << ' ' << int(cs.padmode)
	 << ' ' << int(cs.removeramp) << ' ' << cs.taperlen << ' ' << sDt;
    const oracle::Results ref = oracle::run( "efd_oracle.py", args.str() );
    // Deleted before the first assertion, because a failing ASSERT returns at once and would leave
    // the file behind.
    std::remove( path.c_str() );
    ASSERT_TRUE( ref.count("bounds") ) << "efd oracle did not run";

    // Float and double may rank differently only at a near tie; keep the
    // fixtures clear of that so the bins are compared exactly.
    ASSERT_GT( ref.at("margin")[0], 1e-4 ) << "fixture too close to a tie";

    EFDAccess efd( cs.maxmodes, cs.padmode, cs.removeramp, cs.taperlen );
    efd.setInput( trace );
    ASSERT_EQ( efd.freqsize(), int(ref.at("N")[0]) );
    EXPECT_EQ( toVec(efd.bounds_), toInts(ref.at("bounds")) );
    EXPECT_EQ( toVec(efd.rankidx_), toInts(ref.at("rank")) );
    const std::vector<double>& freqs = ref.at( "freqs" );
    ASSERT_EQ( efd.freqs_.size(), Eigen::Index(freqs.size()) );
    for ( size_t j=0; j<freqs.size(); j++ )
	EXPECT_NEAR( efd.freqs_[j], freqs[j], 1e-6 ) << "mode " << j;
    // The oracle's mode count, which also numbers its result names (mode0 up to K-1). Checking K-1
    // as valid and K as invalid pins the count exactly.
    const int K = int( ref.at("K")[0] );
    ASSERT_GE( K, 1 );
    EXPECT_TRUE( efd.isValidMode(K-1) );
    EXPECT_FALSE( efd.isValidMode(K) );

    Eigen::ArrayXf sum = Eigen::ArrayXf::Zero( efd.outsize() );
    int nrtkcompared = 0;
    for ( int j=0; j<K; j++ )
    {
	const std::string jj = std::to_string( j );
	const Eigen::ArrayXf mode = efd.getMode( j );
	const std::vector<double>& refmode = ref.at( "mode"+jj );
	ASSERT_EQ( mode.size(), Eigen::Index(refmode.size()) );
	EXPECT_LT( relError(mode,refmode), 1e-4 ) << "mode " << j;
	sum += mode;

	const Eigen::ArrayXcf z = efd.getModeAnalyticSignal( j );
	ASSERT_EQ( z.size(), mode.size() );
	const Eigen::ArrayXf zre = z.real(), zim = z.imag();
	EXPECT_LT( relError(zre,ref.at("are"+jj)), 1e-4 ) << "mode " << j;
	EXPECT_LT( relError(zim,ref.at("aim"+jj)), 1e-4 ) << "mode " << j;

	const Eigen::Array2Xf ht = efd.getModeHTInstFrequency( j, sDt );
	ASSERT_EQ( ht.cols(), mode.size() );
	const Eigen::ArrayXf amp = ht.row(1).transpose();
	const std::vector<double>& refamp = ref.at( "hta"+jj );
	const std::vector<double>& reff = ref.at( "htf"+jj );
	EXPECT_LT( relError(amp,refamp), 1e-4 ) << "mode " << j;
	// Phase is only defined where the signal rises above float noise;
	// compare on the circle so steps of either sign near 0 agree.
	const double D = 2.*M_PI*sDt;
	const double ampfloor = 1e-3 * maxAbs( refamp );
	// Each frequency comes from the phase step between k and k+1, so the last sample has none; it
	// is checked to be 0 after the loop.
	for ( Eigen::Index k=0; k+1<ht.cols(); k++ )
	{
	    if ( refamp[k] < ampfloor || refamp[k+1] < ampfloor )
		continue;
	    // D turns Hz into radians per sample. Steps of 0.0001 and 6.28309 differ by almost a full
	    // turn, yet the remainder is only 0.0002.
	    const double dphi = std::remainder( (ht(0,k)-reff[k])*D, 2*M_PI );
	    EXPECT_LT( std::abs(dphi), 1e-3 ) << "mode " << j << " k=" << k;
	}
	EXPECT_EQ( ht(0,ht.cols()-1), 0.f );

	// DESA-1 is ill-conditioned where the energy is small: compare where
	// both are finite and the energy is well above float noise.
	const Eigen::Array2Xf tk = efd.getModeTKInstFrequency( j, sDt );
	ASSERT_EQ( tk.cols(), mode.size() );
	const std::vector<double>& tkf = ref.at( "tkf"+jj );
	const std::vector<double>& tka = ref.at( "tka"+jj );
	const double modeamp = maxAbs( refmode );
	for ( Eigen::Index k=1; k+1<tk.cols(); k++ )
	{
	    // Teager energy needs both neighbours, hence the loop bounds. For a tone of amplitude A
	    // and w radians per sample it equals A*A*sin(w)^2, so the 1e-2 limit drops full-amplitude
	    // tones below about 4 Hz.
	    const double ex = refmode[k]*refmode[k]
			    - refmode[k+1]*refmode[k-1];
	    // Near a cosine of 1 or -1 the arccosine is so steep that rounding dominates; 0.99
	    // excludes frequencies within about 5.6 Hz of zero or Nyquist.
	    const double c = std::cos( tkf[k]*D );
	    if ( !std::isfinite(tkf[k]) || !std::isfinite(tka[k])
	      || ex < 1e-2*modeamp*modeamp || std::abs(c) > 0.99
	      || tka[k] > 10*modeamp )
		continue;
	    nrtkcompared++;
	    // The tolerance is 1e-3 radians per sample, about 0.04 Hz here.
	    EXPECT_NEAR( tk(0,k), tkf[k], 1e-3/D )
		<< "mode " << j << " k=" << k;
	    EXPECT_NEAR( tk(1,k), tka[k], 1e-3*modeamp )
		<< "mode " << j << " k=" << k;
	}
    }
    // Fails if the filters above skipped every sample, which would otherwise pass without
    // comparing anything.
    EXPECT_GT( nrtkcompared, 0 );

    // The bands tile bins 0..H, so without a taper the modes add up to the
    // prepared input: the trace minus its ramp.
    if ( cs.taperlen == 0 )
    {
	Eigen::ArrayXf target = trace;
	// The ramp is the straight line through the first and last samples, so both ends of the target
	// become zero.
	if ( cs.removeramp )
	    target -= Eigen::ArrayXf::LinSpaced( cs.n, trace[0],
						 trace[cs.n-1] );
	const float scale = target.abs().maxCoeff();
	EXPECT_LT( (sum - target).abs().maxCoeff(), 1e-5f*scale );
    }
}


// Rows with a taper skip the summation check. The prime length 1009 pads to 2018, which keeps a
// large prime factor in the transform. A new row must also clear the tie margin and yield at least
// one mode.
INSTANTIATE_TEST_SUITE_P( Traces, LinalgKitEFDOracle, ::testing::Values(
    Case{ "tones", Kind::Tones, 500, EFD::ZeroPad, true, 0, 5 },
    Case{ "tones", Kind::Tones, 501, EFD::ZeroPad, true, 0, 5 },
    Case{ "tones", Kind::Tones, 250, EFD::NoPad, false, 0, 4 },
    Case{ "tones", Kind::Tones, 251, EFD::NoPad, true, 0, 4 },
    Case{ "tones", Kind::Tones, 300, EFD::MirrorPad, true, 0, 6 },
    Case{ "tones", Kind::Tones, 301, EFD::SymmetricPad, false, 0, 6 },
    Case{ "tones", Kind::Tones, 400, EFD::ZeroPad, false, 16, 5 },
    Case{ "chirp", Kind::Chirp, 512, EFD::ZeroPad, false, 0, 5 },
    Case{ "chirp", Kind::Chirp, 333, EFD::ZeroPad, true, 0, 8 },
    Case{ "chirp", Kind::Chirp, 300, EFD::SymmetricPad, true, 10, 5 },
    Case{ "chirp", Kind::Chirp, 299, EFD::MirrorPad, false, 7, 5 },
    Case{ "noise", Kind::Noise, 256, EFD::ZeroPad, false, 0, 10 },
    Case{ "noise", Kind::Noise, 257, EFD::ZeroPad, true, 0, 10 },
    Case{ "noise", Kind::Noise, 127, EFD::NoPad, false, 0, 7 },
    Case{ "noise", Kind::Noise, 1009, EFD::ZeroPad, true, 0, 6 },
    Case{ "noise", Kind::Noise, 128, EFD::SymmetricPad, true, 0, 7 } ) );
