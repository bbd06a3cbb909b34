// The binned grid has the same bits on one thread and on many: many samples
// share each node, and a fault polygon makes some corners drop out.

#include "gridtestutil.h"
#include "threadlock.h"
#include "ptrman.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Returns a copy of the grid values, so the result outlives the gridder that PtrMan deletes on
// return. Any failed step gives an empty vector, which the caller's size checks turn into a test
// failure.
std::vector<float> binnedGrid( int nrthreads )
{
    Threads::setNrThreads( nrthreads );
    const TrcKeySampling hs( BinID(100,200), BinID(160,260), BinID(2,2) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
	gridtest::makePar(orvGridder2D::MethodNames[3],hs) );
    std::vector<float> res;
    if ( !gdr ) return res;
    auto* fault = new ODPolygon<double>;
    for ( const Coord& c : { Coord(120.5,210.5), Coord(140.5,210.5),
			     Coord(140.5,250.5), Coord(120.5,250.5) } )
	fault->add( c );
    fault->setClosed( false );	// a fault line: it cuts, it masks nothing
    gdr->addFaultPolygon( fault );
    // The fixed seed gives both thread counts the same samples in the same order. They reach half
    // a step beyond the nodes, so 40000 samples over 31*31 = 961 nodes come to about 41 per node.
    std::mt19937 rng( 5 );
    std::uniform_real_distribution<double> inl( 99., 161. ), crl( 199., 261. );
    std::uniform_real_distribution<double> val( -1., 1. );
    for ( int idx=0; idx<40000; idx++ )
	gdr->setPoint( Coord(inl(rng),crl(rng)), float(1000.+val(rng)) );
    if ( !gdr->prepareForGridding(nullptr) || !gdr->executeGridding(nullptr) )
	return res;
    const Array2D<float>* grid = gdr->getGrid();
    res.assign( grid->getData(), grid->getData()+grid->totalSize() );
    return res;
}
}


TEST( Gridder2DThreads, BinningGivesTheSameBitsOnAnyNumberOfThreads )
{
    gridtest::setSurvey( StepInterval<int>(90,170,1),
			 StepInterval<int>(190,270,1) );
    const std::vector<float> one = binnedGrid( 1 );
    ASSERT_EQ( one.size(), size_t(31*31) );
    for ( int run=0; run<4; run++ )
    {
	const std::vector<float> many = binnedGrid( 8 );
	ASSERT_EQ( many.size(), one.size() );
	int nrdiff = 0;
	// memcmp compares the stored bits: a plain == would take 0 and -0 as equal and no NaN as equal
	// to itself.
	for ( size_t idx=0; idx<one.size(); idx++ )
	    nrdiff += std::memcmp( &one[idx], &many[idx], sizeof(float) ) != 0;
	EXPECT_EQ( nrdiff, 0 ) << "run " << run;
    }
    Threads::setNrThreads( 0 );
}
