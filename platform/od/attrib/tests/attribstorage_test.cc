// In-memory data sets: new samples are zero, and a 2D data set keeps the
// samples of its lines while lines are added, also when it grows past the
// size from which its storage is mapped from the system.

#include "attribstorage.h"
#include <gtest/gtest.h>

using namespace Attrib;

namespace
{
struct GrowCase
{
    int nrtrcs1_, nrtrcs2_, nrtrcs3_;	// per line, 1000 samples each
};

class MemSeisGrow : public ::testing::TestWithParam<GrowCase> {};

float value( int line, int trc, int iz )
{ return float( line*1000000 + trc*1000 + iz ); }
}

TEST_P( MemSeisGrow, LinesKeepTheirSamples )
{
    const GrowCase& gc = GetParam();
    const StepInterval<float> zs( 0.f, 3.996f, 0.004f );	// 1000 samples
    RefMan<MemSeisData> d = new MemSeisData( zs, 1 );
    const int nrs[] = { gc.nrtrcs1_, gc.nrtrcs2_, gc.nrtrcs3_ };
    for ( int line=1; line<=3; line++ )
    {
	d->addLine( Pos::GeomID(line), StepInterval<int>(1,nrs[line-1],1) );
	ASSERT_EQ( d->nrZ(), 1000 );
	// The new line reads zero; then it gets its values.
	for ( int trc=1; trc<=nrs[line-1]; trc++ )
	{
	    float* t = d->trace( TrcKey(Pos::GeomID(line),trc) );
	    ASSERT_TRUE( t );
	    for ( int iz=0; iz<1000; iz++ )
	    {
		ASSERT_EQ( t[iz], 0.f ) << line << " " << trc << " " << iz;
		t[iz] = value( line, trc, iz );
	    }
	}
	// Every line written so far is intact.
	for ( int l=1; l<=line; l++ )
	    for ( int trc=1; trc<=nrs[l-1]; trc++ )
	    {
		const float* t = d->trace( TrcKey(Pos::GeomID(l),trc) );
		ASSERT_TRUE( t );
		for ( int iz=0; iz<1000; iz+=37 )
		    ASSERT_EQ( t[iz], value(l,trc,iz) ) << l << " " << trc;
	    }
    }
    EXPECT_EQ( d->nrTraces(), od_int64(gc.nrtrcs1_+gc.nrtrcs2_+gc.nrtrcs3_) );
    EXPECT_FALSE( d->trace(TrcKey(Pos::GeomID(2),nrs[1]+1)) );
}

// 8 MB is 2097 traces of 1000 samples: small only, small to large, large
// to larger.
INSTANTIATE_TEST_SUITE_P( Sizes, MemSeisGrow, ::testing::Values(
	GrowCase{ 10, 20, 5 }, GrowCase{ 1000, 1500, 10 },
	GrowCase{ 2500, 3000, 700 } ) );

TEST( MemSeisData, NewVolumeIsZeroAndSetTraceFillsOneTrace )
{
    // Large enough to be mapped (12 MB).
    const TrcKeySampling hs( BinID(1,1), BinID(60,50), BinID(1,1) );
    RefMan<MemSeisData> d = new MemSeisData( hs,
				StepInterval<float>(0.f,0.996f,0.004f), 4 );
    ASSERT_EQ( d->nrTraces(), 3000 );
    for ( od_int64 ti=0; ti<d->nrTraces(); ti+=7 )
	for ( int comp=0; comp<4; comp++ )
	{
	    const float* t = d->trace( TrcKey(hs.atIndex(ti)), comp );
	    for ( int iz=0; iz<d->nrZ(); iz++ )
		ASSERT_EQ( t[iz], 0.f );
	}
    const od_int64 ti = hs.globalIdx( BinID(30,25) );
    d->setTrace( ti, 5.f );
    for ( int comp=0; comp<4; comp++ )
    {
	EXPECT_EQ( d->trace(TrcKey(BinID(30,25)),comp)[0], 5.f );
	EXPECT_EQ( d->trace(TrcKey(BinID(30,25)),comp)[249], 5.f );
	EXPECT_EQ( d->trace(TrcKey(BinID(30,24)),comp)[249], 0.f );
	EXPECT_EQ( d->trace(TrcKey(BinID(30,26)),comp)[0], 0.f );
    }
}
