// Inverse-distance grids have the same bits on one thread and on many: the
// global sums by convolution (rows, columns and near sums split over the
// threads) and the local walk sample by sample (bands of lines per range).

#include "gridtestutil.h"
#include "threadlock.h"
#include "ptrman.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// One run setting of the gridder: radius and maximum go in through the parameter list, the sum and
// search choices are set on the gridder itself afterwards.
struct ThreadsCase
{
    const char*			name_;
    float			radius_;	// undefined: global
    int				maxpts_;
    orvIDWGridder2D::GlobalSum	sum_;
    orvIDWGridder2D::NodeSearch	search_;
};

// The first case has no radius and is made to take the convolution; the other two share a radius
// of 150 and the sample walk, and differ in the cap of 5 points only.
const ThreadsCase sThreadsCases[] =
{
    { "GlobalByConvolution", mUdf(float), mUdf(int),
      orvIDWGridder2D::Convolution, orvIDWGridder2D::AutoSearch },
    { "LocalWalk", 150.f, mUdf(int),
      orvIDWGridder2D::AutoSum, orvIDWGridder2D::SampleWalk },
    { "LocalWalkCapped", 150.f, 5,
      orvIDWGridder2D::AutoSum, orvIDWGridder2D::SampleWalk },
};

class IDWThreads : public ::testing::TestWithParam<ThreadsCase> {};

std::vector<double> idwGrid( const ThreadsCase& tc, int nrthreads )
{
    Threads::setNrThreads( nrthreads );
    const TrcKeySampling hs( BinID(100,200), BinID(220,270), BinID(2,1) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
	gridtest::makePar(orvGridder2D::MethodNames[2],hs,orvGridder2D::Range,
			  tc.radius_,tc.maxpts_) );
    std::vector<double> res;
    // The sum and search setters are called on the inverse-distance class, hence the cast. A
    // failed cast, also of a null gridder, returns the empty vector that the size check refuses.
    auto* idw = dynamic_cast<orvIDWGridder2D*>( gdr.ptr() );
    if ( !idw ) return res;
    idw->setGlobalSum( tc.sum_ );
    idw->setNodeSearch( tc.search_ );
    // Two 2D lines between the nodes and a scatter of samples on them
    std::mt19937 rng( 11 );
    std::uniform_real_distribution<double> u( 0., 1. );
    for ( int is=0; is<400; is++ )
    {
	const double x1 = 104. + is*0.29, y1 = 266. - is*0.16;
	gdr->setPoint( Coord(x1,y1), float(1500. + 0.5*x1 - 0.3*y1) );
	const double x2 = 110. + is*0.2, y2 = 203. + is*0.1;
	gdr->setPoint( Coord(x2,y2), float(1480. + 0.2*x2 + 0.1*y2) );
    }
    for ( int ip=0; ip<60; ip++ )
    {
	// Whole numbers put these samples exactly on nodes: int(u*61) is 0 to 60, so x runs from 100
	// to 220 by 2, and y from 200 to 270 by 1.
	const double x = 100. + 2*int(u(rng)*61), y = 200. + int(u(rng)*71);
	gdr->setPoint( Coord(x,y), float(1400. + 50.*u(rng)) );
    }
    return gridtest::runForDoubleGrid( *gdr );
}

}


TEST_P( IDWThreads, SameBitsOnAnyNumberOfThreads )
{
    gridtest::setSurvey( StepInterval<int>(90,230,1),
			 StepInterval<int>(190,280,1), 25., 25. );
    const std::vector<double> one = idwGrid( GetParam(), 1 );
    ASSERT_EQ( one.size(), size_t(61*71) );
    int nrdefined = 0;
    for ( double v : one )
	nrdefined += !mIsUdf( v );
    // Two grids that are undefined throughout would also have equal bits. At least 1083 of the
    // 61*71 = 4331 nodes must therefore hold a value (4331/4 is 1082 in integers).
    EXPECT_GT( nrdefined, 61*71/4 );
    for ( int run=0; run<3; run++ )
    {
	const std::vector<double> many = idwGrid( GetParam(), 8 );
	ASSERT_EQ( many.size(), one.size() );
	int nrdiff = 0;
	for ( size_t idx=0; idx<one.size(); idx++ )
	    nrdiff += std::memcmp( &one[idx], &many[idx], sizeof(double) ) != 0;
	EXPECT_EQ( nrdiff, 0 ) << "run " << run;
    }
    Threads::setNrThreads( 0 );
}

INSTANTIATE_TEST_SUITE_P( Cases, IDWThreads,
    ::testing::ValuesIn(sThreadsCases),
    []( const auto& info ) { return std::string( info.param.name_ ); } );
