// The inverse-distance variants and the nearest-neighbour gridder against
// gdal_grid on the same on-node points and the same grid.

#include "gridtestutil.h"
#include "ptrman.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace
{

struct GdalCase
{
    const char*	name_;
    const char*	method_;
    float	radius_;	// XY units; the survey has 25 m bins: R = r/25
    int		maxpts_;
    const char*	algo_;
};

// The project's weight 1/(d2 + 0.001) is GDAL's power 2 with smoothing
// sqrt(0.001). GDAL counts d <= R, the tree d < R: R = 4.5 or 12.5 has no
// point exactly at R on an integer grid.
const char* sSmooth = "power=2:smoothing=0.031622776601683794";

const GdalCase sCases[] =
{
    { "IDWGlobal", "Inverse Distance Weighted", mUdf(float), mUdf(int),
      "invdist:%s:nodata=1e30" },
    { "IDWLocalRadius", "Inverse Distance Weighted", 112.5f, mUdf(int),
      "invdistnn:%s:radius=4.5:max_points=0:min_points=1:nodata=1e30" },
    { "IDWLocalRadiusCapped", "Inverse Distance Weighted", 112.5f, 6,
      "invdistnn:%s:radius=4.5:max_points=6:min_points=1:nodata=1e30" },
    // Many samples per radius: the capped search goes by nearest first
    { "IDWLocalWideCapped", "Inverse Distance Weighted", 312.5f, 2,
      "invdistnn:%s:radius=12.5:max_points=2:min_points=1:nodata=1e30" },
    { "IDWKNN", "Inverse Distance Weighted", mUdf(float), 8,
      "invdistnn:%s:radius=1e6:max_points=8:min_points=1:nodata=1e30" },
    { "Nearest", "Nearest Neighbour", mUdf(float), mUdf(int),
      "nearest:radius=0.25:nodata=1e30" },
};

class GdalGrid : public ::testing::TestWithParam<GdalCase> {};

// The m-th and (m+1)-th nearest points at the same distance: the choice
// between them is arbitrary, so such nodes are not compared.
bool tiedAt( const Coord& q, const std::vector<Coord>& pts, int m, double r2 )
{
    std::vector<double> d2s;
    for ( const Coord& p : pts )
    {
	const double d2 = p.sqHorDistTo( q );
	if ( d2 < r2 ) d2s.push_back( d2 );
    }
    if ( int(d2s.size()) <= m ) return false;
    std::sort( d2s.begin(), d2s.end() );
    return d2s[m-1] == d2s[m];
}

}


TEST_P( GdalGrid, SameNodesAsGdalGrid )
{
    const GdalCase& tc = GetParam();
    gridtest::setSurvey( StepInterval<int>(100,140,1),
			 StepInterval<int>(200,230,1), 25., 25. );
    const TrcKeySampling hs( BinID(100,200), BinID(140,230), BinID(1,1) );
    PtrMan<orvGridder2D> gdr = gridtest::makeGridder(
	gridtest::makePar(tc.method_,hs,orvGridder2D::Range,tc.radius_,
			  tc.maxpts_) );
    ASSERT_TRUE( gdr );

    // 58 distinct nodes, values with a trend and noise, exact in float
    std::mt19937 rng( 4711 );
    std::uniform_int_distribution<int> inl( 100, 140 ), crl( 200, 230 );
    std::normal_distribution<double> noise( 0., 5. );
    std::set<std::pair<int,int> > used;
    std::vector<Coord> pts;
    std::string input = "100 140 1 200 230 1\n";
    while ( pts.size() < 58 )
    {
	const int i = inl( rng ), c = crl( rng );
	if ( !used.insert({i,c}).second ) continue;
	const float z = float( 1500. + 3.*(i-100) - 2.*(c-200) + noise(rng) );
	gdr->setPoint( Coord(i,c), z );
	pts.push_back( Coord(i,c) );
	input += std::to_string(i) + " " + std::to_string(c) + " " +
		 gridtest::numText(z) + "\n";
    }

    gdr->keepDoubleGrid( true );
    ASSERT_TRUE( gdr->prepareForGridding(nullptr) )
	<< gdr->errMsg().getFullString();
    ASSERT_TRUE( gdr->executeGridding(nullptr) )
	<< gdr->errMsg().getFullString();
    const Array2D<double>* dgrid = gdr->getDoubleGrid();
    ASSERT_TRUE( dgrid );

    char algo[512];
    std::snprintf( algo, sizeof(algo), tc.algo_, sSmooth );
    std::string output, err;
    ASSERT_TRUE( gridtest::runOracle("grid_gdal.py",input,output,err,
				     std::string("'")+algo+"'") ) << err;
    const std::vector<double> ref = gridtest::numbers( output );
    ASSERT_EQ( ref.size(), size_t(3*hs.totalNr()) );

    const double r2 = mIsUdf(tc.radius_) ? 1e12
		    : std::pow( double(tc.radius_)/25., 2 );
    int nrcompared = 0, nrdefined = 0, nrreached = 0;
    for ( size_t idx=0; idx<ref.size(); idx+=3 )
    {
	const int i = int(ref[idx]), c = int(ref[idx+1]);
	const double gdalval = ref[idx+2];
	const Coord q( i, c );
	if ( !mIsUdf(tc.maxpts_) && tiedAt(q,pts,tc.maxpts_,r2) )
	    continue;
	const double val = dgrid->get( hs.lineIdx(i), hs.trcIdx(c) );
	nrcompared++;
	for ( const Coord& p : pts )
	    if ( p.sqHorDistTo(q) < r2 )
		{ nrreached++; break; }
	if ( mIsUdf(gdalval) )
	{
	    EXPECT_TRUE( mIsUdf(val) ) << i << "/" << c << ": " << val;
	    continue;
	}
	nrdefined++;
	ASSERT_FALSE( mIsUdf(val) ) << i << "/" << c;
	EXPECT_NEAR( val, gdalval, 1e-12*std::max(1.,std::fabs(gdalval)) )
	    << i << "/" << c;
	// The float grid is the double value rounded
	EXPECT_EQ( gdr->getGrid()->get(hs.lineIdx(i),hs.trcIdx(c)),
		   float(val) );
    }
    EXPECT_GT( nrcompared, int(hs.totalNr())/2 );
    if ( BufferString(tc.method_) == "Nearest Neighbour" )
	{ EXPECT_EQ( nrdefined, 58 ); }
    else
	{ EXPECT_EQ( nrdefined, nrreached ); }	// holes beyond the radius
    if ( !mIsUdf(tc.radius_) && tc.radius_ < 200.f )
	{ EXPECT_LT( nrreached, nrcompared ); }
}

INSTANTIATE_TEST_SUITE_P( Variants, GdalGrid, ::testing::ValuesIn(sCases),
    []( const auto& info ) { return std::string( info.param.name_ ); } );
