/*
 * Checks storage, interpolation and resampling of seismic traces against values that can be worked
 * out independently. makeTrace() fills a trace from the formula in bandLimited(), so a test can
 * compute the true amplitude between samples and compare it with what the trace returns. The
 * parameterised test runs getRelTrc() over several gates and rates, and the last test covers gates
 * that reach outside the data and input that must yield no trace.
 */
#include "ptrman.h"
#include "seistrc.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Band-limited: every component well below the Nyquist frequency.
double bandLimited( double z )
{
    // The highest component is 55 Hz. Input at 0.004 s has its Nyquist at 125 Hz and the coarsest
    // output step, 0.006 s, at about 83 Hz, so neither aliases the signal.
    return std::sin( 2*M_PI*12.*z + 0.3 ) + 0.6*std::cos( 2*M_PI*37.*z - 1.1 )
	 + 0.3*std::sin( 2*M_PI*55.*z + 2.0 );
}

SeisTrc makeTrace( float start, float step, int nrsamp )
{
    SeisTrc trc( nrsamp );
    // Has to precede the loop, because samplePos() depends on this sampling.
    trc.info().sampling = SamplingData<float>( start, step );
    for ( int is=0; is<nrsamp; is++ )
	trc.set( is, float(bandLimited(trc.samplePos(is))) );
    return trc;
}
}

TEST( SeisTrc, AccessOutsideTheTraceIsUndefinedAndIgnored )
{
    SeisTrc trc( 10, 2 );
    EXPECT_EQ( trc.size(), 10 );
    EXPECT_EQ( trc.nrComponents(), 2 );
    EXPECT_TRUE( trc.isNull() );
    trc.set( 3, 1.5f, 1 );
    trc.set( 10, 2.f );		// ignored
    trc.set( 0, 2.f, 2 );	// ignored
    EXPECT_FALSE( trc.isNull() );
    EXPECT_TRUE( trc.isNull(0) );
    EXPECT_EQ( trc.get(3,1), 1.5f );
    EXPECT_TRUE( mIsUdf(trc.get(10)) );
    EXPECT_TRUE( mIsUdf(trc.get(-1)) );
    EXPECT_TRUE( mIsUdf(trc.get(0,2)) );
    trc.set( 3, mUdf(float), 1 );
    EXPECT_TRUE( trc.isNull() );	// undefined samples carry no energy
}

TEST( SeisTrc, InterpolationKeepsSamplesAndConstants )
{
    const SeisTrc trc = makeTrace( 0.5f, 0.004f, 200 );
    for ( int is : {0,1,7,100,198,199} )
	EXPECT_EQ( trc.getValue(trc.samplePos(is)), trc.get(is) ) << is;
    SeisTrc cst( 50 );
    cst.info().sampling = SamplingData<float>( 0.f, 0.01f );
    for ( int is=0; is<50; is++ ) cst.set( is, 3.25f );
    // 0.4866 lies in the last interval, 0.48 to 0.49, where an interpolator has just one sample
    // left to its right.
    for ( float z : {0.f,0.013f,0.2555f,0.4866f,0.49f} )
	EXPECT_NEAR( cst.getValue(z), 3.25f, 1e-6f ) << z;
    EXPECT_TRUE( mIsUdf(cst.getValue(-0.01f)) );
    EXPECT_TRUE( mIsUdf(cst.getValue(0.50f)) );
    EXPECT_TRUE( mIsUdf(cst.getValue(mUdf(float))) );
}

struct RelTrcCase { float sr; float gstart, gstop; float pick; };

class SeisRelTrc : public ::testing::TestWithParam<RelTrcCase> {};

// The resampled trace matches the analytic signal at the new positions.
TEST_P( SeisRelTrc, ResamplesTheBandLimitedSignal )
{
    const RelTrcCase c = GetParam();
    SeisTrc trc = makeTrace( 0.2f, 0.004f, 400 );	// 0.2 .. 1.796 s
    trc.info().pick = c.pick;
    trc.info().trckey = TrcKey( BinID(12,34) );
    PtrMan<SeisTrc> rel = trc.getRelTrc( ZGate(c.gstart,c.gstop), c.sr );
    ASSERT_TRUE( rel );
    // The 1e-4 stops floor() from losing a sample to rounding: 1.2/0.002 may come out just under
    // 600 and must still give 601 samples.
    const int expnr = int( std::floor((c.gstop-c.gstart)/c.sr + 1e-4) ) + 1;
    ASSERT_EQ( rel->size(), expnr );
    EXPECT_EQ( rel->info().sampling.start, c.gstart );
    EXPECT_EQ( rel->info().sampling.step, c.sr );
    EXPECT_EQ( rel->info().pick, 0.f );
    EXPECT_EQ( rel->info().binID(), BinID(12,34) );
    double maxerr = 0;
    for ( int is=0; is<rel->size(); is++ )
    {
	// Back to input time: with pick 1 and gate start -0.2, output sample 0 is compared with the
	// signal at 0.8 s.
	const double z = double(c.pick) + c.gstart + double(is)*c.sr;
	const float v = rel->get( is );
	if ( z < 0.2 + 4*0.004 || z > 1.796 - 4*0.004 )
	    continue;	// the end extension is not band-limited
	ASSERT_FALSE( mIsUdf(v) ) << z;
	maxerr = std::max( maxerr, std::fabs(v - bandLimited(z)) );
    }
    EXPECT_LT( maxerr, 1e-2 );
}

INSTANTIATE_TEST_SUITE_P( Gates, SeisRelTrc, ::testing::Values(
	RelTrcCase{ 0.002f, 0.3f, 1.5f, 0.f },		// upsampling
	RelTrcCase{ 0.0033f, 0.25f, 1.7f, 0.f },	// off-grid rate
	RelTrcCase{ 0.006f, -0.2f, 0.4f, 1.f },	// relative to a pick
	RelTrcCase{ 0.004f, 0.3010f, 1.2f, 0.f } ) );	// shifted grid

TEST( SeisTrc, RelTrcOutsideAndUndefined )
{
    SeisTrc trc = makeTrace( 1.f, 0.004f, 100 );	// 1.0 .. 1.396 s
    PtrMan<SeisTrc> rel = trc.getRelTrc( ZGate(0.9f,1.1f), 0.004f );
    ASSERT_TRUE( rel );
    EXPECT_TRUE( mIsUdf(rel->get(0)) );		// before the first sample
    EXPECT_FALSE( mIsUdf(rel->get(rel->size()-1)) );
    // A reversed gate is taken in ascending order.
    PtrMan<SeisTrc> rev = trc.getRelTrc( ZGate(1.2f,1.1f), 0.004f );
    ASSERT_TRUE( rev );
    EXPECT_EQ( rev->info().sampling.start, 1.1f );
    trc.info().pick = mUdf(float);
    EXPECT_FALSE( PtrMan<SeisTrc>(trc.getRelTrc(ZGate(1.1f,1.2f),0.004f)) );
    // A defined pick again, so that the next two refusals can come only from the zero step and the
    // unset gate.
    trc.info().pick = 0;
    EXPECT_FALSE( PtrMan<SeisTrc>(trc.getRelTrc(ZGate(1.1f,1.2f),0.f)) );
    EXPECT_FALSE( PtrMan<SeisTrc>(trc.getRelTrc(ZGate(),0.004f)) );
}
