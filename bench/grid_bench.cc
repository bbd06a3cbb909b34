// Horizon gridding: the inverse-distance variants and nearest neighbour
// against gdal_grid on the same points and grid, in the same run, for 10^3
// to 10^6 points on a 1001 x 1001 grid; every pair of grids is compared.
// Run: bench/grid_bench [maxpoints [repeats]]   (needs gdal_grid on the PATH
// and the GDAL Python bindings for the comparison)
// Two kinds of input: scattered points on distinct nodes, and 2D-line
// points (straight lines at random angles, samples between the nodes, which
// the binning spreads onto the four corners of their cells).
//
// Measured on the shared machine (load average 2-6), best of 3, to 10^5
// points: every variant 4.8x gdal_grid or more. Scattered: IDW global
// 6.9x / 36x / 236x at 10^3 / 10^4 / 10^5 (by convolution from 10^3 on:
// 0.03-0.06 s whatever the number of samples), KNN m=12 tightR 6.9-8.2x,
// IDW local R=7.5 with and without m=12 12-16x, nearest 12-20x. 2D-line
// points (646 / 6,937 / 70,033): IDW global 4.8x / 22x / 123x, KNN m=12
// tightR 28-40x, IDW local R=7.5 with and without m=12 14x / 6.4-8.1x /
// 5.3-5.5x, nearest 13-15x; KNN m=12 with gdal_grid's huge radius 36-550x
// where gdal_grid finishes. At 10^3 points a run of ours is 5-40 ms (KNN
// 45-100 ms), of which 1-5 ms masking; gdal_grid's start at about 0.08 s.

#include "gridbench.h"
#include "gridder2d.h"
#include "kdtree2d.h"
#include "paralleltask.h"
#include "surveyfixture.h"
#include "survinfo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int cFirst = 1000, cLast = 2000;	// inlines and crosslines
const int cNr = cLast - cFirst + 1;
const double cMaxSeconds = 60.;		// a run expected to take longer is
					// skipped
using namespace gridbench;

IOPar makePar( const Variant& v )
{
    IOPar inpar, gridpar, par;
    inpar.set( "Version", "7.0.0" );
    inpar.set( "ContourPolyNr", 0 );
    gridpar.set( "Version", "7.0.0" );
    gridpar.set( "ScopeType", 0 );
    TrcKeySampling( BinID(cFirst,cFirst), BinID(cLast,cLast),
		    BinID(1,1) ).fillPar( gridpar );
    gridpar.set( "Method", v.method_ );
    // An undefined limit is left out as a key rather than written as a value.
    if ( !mIsUdf(v.radius_) ) gridpar.set( "SearchRadius", v.radius_ );
    if ( !mIsUdf(v.maxpts_) ) gridpar.set( "MaxPoints", v.maxpts_ );
    par.mergeComp( inpar, "Input" );
    par.mergeComp( gridpar, "GridDef" );
    return par;
}

// Parallel arrays: val_[i] belongs to pos_[i], and both are filled together.
struct Points
{
    std::vector<Coord>	pos_;
    std::vector<float>	val_;
};

// A node whose m-th and (m+1)-th nearest samples (within r2) are equally far
// has no single answer: not compared.
std::vector<unsigned char> tieMask( const Points& pts, int m, double r2 )
{
    std::vector<unsigned char> mask( size_t(cNr)*cNr, 0 );
    // Without a maximum there is no choice between samples and so no tie: the all-zero mask lets
    // every node be compared.
    if ( mIsUdf(m) )
	return mask;
    const orvkd::KdTree2D<std::vector<Coord> > tree( pts.pos_ );
    std::vector<orvkd::KdTree2D<std::vector<Coord> >::Found> found;
    for ( int li=0; li<cNr; li++ )
	for ( int ti=0; ti<cNr; ti++ )
	{
	    // One more than m is asked for, because the tie that matters is between the last sample
	    // taken and the first left out: for m=12, found[11] and found[12].
	    tree.knnSearch( cFirst+li, cFirst+ti, size_t(m)+1, found );
	    // The size test comes first and guards the indexing. Distances are squared, and as nodes
	    // and samples have whole-number coordinates, testing for exact equality works. A tie at or
	    // outside the radius does not count, since those samples are not used.
	    if ( found.size() > size_t(m) && found[m].second < r2 &&
		 found[m].second == found[m-1].second )
		mask[size_t(li)*cNr+ti] = 1;
	}
    return mask;
}

// Largest distance of a node to its m-th nearest sample: gdal_grid with a
// radius beyond it picks the same m samples as a search without radius.
double knnReach( const Points& pts, int m )
{
    const orvkd::KdTree2D<std::vector<Coord> > tree( pts.pos_ );
    std::vector<orvkd::KdTree2D<std::vector<Coord> >::Found> found;
    double maxd2 = 0.;
    for ( int li=0; li<cNr; li++ )
	for ( int ti=0; ti<cNr; ti++ )
	{
	    tree.knnSearch( cFirst+li, cFirst+ti, size_t(m), found );
	    // With fewer than m samples the last one found is the farthest there is, so the reach then
	    // covers all of them.
	    if ( !found.empty() )
		maxd2 = std::max( maxd2, found.back().second );
	}
    // For a largest squared distance of 50, floor(7.07) + 1.5 = 8.5. The result is at least half a
    // unit beyond the farthest sample needed, and its square (72.25) is not whole, so no on-node
    // sample can lie exactly on the circle.
    return std::floor( std::sqrt(maxd2) ) + 1.5;	// never on a node
}

// Result of one side for one row. A run that failed keeps its time but has ok_ false, and is
// printed with an exclamation mark.
struct Timing
{
    double	seconds_ = -1.;		// negative: not run
    double	prep_ = 0.;		// of which loading and masking
    double	estimate_ = -1.;	// when skipped
    bool	ok_ = false;
};

}


int main( int argc, char** argv )
{
    const int maxnr = argc > 1 ? std::atoi( argv[1] ) : 1000000;
    const int repeats = argc > 2 ? std::max( 1, std::atoi(argv[2]) ) : 3;
    SurveyInfo si;
    si.setRanges( StepInterval<int>(cFirst,cLast,1),
		  StepInterval<int>(cFirst,cLast,1),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),
		     BinID(cFirst,cFirst),0.,25.,25.) );
    Survey::setCurrentInfo( si );

    char tmpl[] = "/tmp/grid_bench_XXXXXX";
    if ( !mkdtemp(tmpl) )
	{ std::fprintf( stderr, "cannot make a temporary folder\n" ); return 1; }
    const std::string dir = tmpl;
    std::printf( "Grid %d x %d nodes, %d threads; gdal_grid with "
		 "GDAL_NUM_THREADS=ALL_CPUS.\nTimes in seconds, best of %d "
		 "(one run at 10^6 points): ours = mask, binning and "
		 "interpolation, (prep) its masking part; gdal = the whole gdal_grid run (reading the "
		 "CSV, writing a GeoTIFF).\nA run expected to take more than "
		 "%.0f s (linear growth from the previous row) is skipped.\n"
		 "maxdiff: largest |ours - gdal| / max(1,|gdal|) over the "
		 "nodes compared (nodes with a tie at the m-th nearest "
		 "sample left out); udf: nodes defined on one side only.\n"
		 "tightR: gdal_grid's radius just beyond every node's 12th "
		 "nearest sample, which selects the same samples as an "
		 "unlimited radius.\n\n",
		 cNr, cNr, Threads::getNrThreads(), repeats, cMaxSeconds );
    std::printf( "%-21s %8s %9s %6s %9s %7s %8s %9s %5s\n", "variant",
		 "points", "ours", "(prep)", "gdal_grid", "ratio", "R gdal",
		 "maxdiff", "udf" );
    std::fflush( stdout );

    auto surface = []( double li, double ti )
    { return float(1000 + 0.1*li - 0.05*ti + 3.*std::sin(li/40.)*std::cos(ti/55.)); };
    std::map<std::string,std::map<int,double> > oursdone, gdaldone;
    for ( int kind=0; kind<2; kind++ )
    for ( int nrpts=1000; nrpts<=maxnr; nrpts*=10 )
    {
	const bool lines = kind == 1;
	if ( nrpts == 1000 )
	    std::printf( lines ? "\n2D-line points: straight lines across the"
		" grid at random angles, samples between the nodes\n"
		: "Scattered points on distinct nodes\n" );
	const int nrrep = nrpts >= 1000000 ? 1 : repeats;
	Points pts;
	auto add = [&pts,&surface]( double li, double ti )
	{
	    pts.pos_.push_back( Coord(cFirst+li,cFirst+ti) );
	    pts.val_.push_back( surface(li,ti) );
	};
	if ( lines )
	    makeLinePoints( nrpts, cNr, cNr, add, []{} );
	else
	    makeScatteredPoints( nrpts, cNr, cNr, add );
	const std::string csv = dir + "/pts.csv", vrt = dir + "/pts.vrt";
	writeGdalInput( csv, vrt, pts.pos_, pts.val_ );
	const double tightr = knnReach( pts, 12 );

	for ( const Variant& v : sVariants )
	{
	    const std::string key = std::string( v.name_ ) + (lines ? "/l" : "");
	    Timing ours, gdal;
	    const std::string oursbin = dir + "/ours.bin";
	    const std::string maskbin = dir + "/ties.bin";
	    ours.estimate_ = estimate( oursdone[key], nrpts );
	    if ( ours.estimate_ <= cMaxSeconds )
	    {
		for ( int irep=0; irep<nrrep; irep++ )
		{
		    orvGridder2D* gdr = orvGridder2D::create( v.method_ );
		    gdr->usePar( makePar(v) );
		    for ( size_t idx=0; idx<pts.pos_.size(); idx++ )
			gdr->setPoint( pts.pos_[idx], pts.val_[idx] );
		    gdr->keepDoubleGrid( irep == 0 );
		    const double t0 = now();
		    ours.ok_ = gdr->prepareForGridding(nullptr);
		    const double tprep = now() - t0;
		    ours.ok_ = ours.ok_ && gdr->executeGridding(nullptr);
		    const double t = now() - t0;
		    if ( ours.seconds_ < 0. || t < ours.seconds_ )
			{ ours.seconds_ = t; ours.prep_ = tprep; }
		    if ( irep == 0 && ours.ok_ && gdr->getDoubleGrid() )
		    {
			std::ofstream strm( oursbin, std::ios::binary );
			strm.write( (const char*)gdr->getDoubleGrid()->getData(),
				    sizeof(double)*size_t(cNr)*cNr );
		    }
		    delete gdr;
		    if ( !ours.ok_ || t > 5. )
			break;
		}
		oursdone[key][nrpts] = ours.seconds_;
	    }

	    const double gdalr = v.gdalradius_ == Huge ? 1e6
			       : v.gdalradius_ == Tight ? tightr
			       : v.gdalradius_ == Quarter ? 0.25
			       : mIsUdf(v.radius_) ? 1e30 : double(v.radius_) / 25.;
	    const std::string algo = gdalAlgorithm( v, gdalr );
	    gdal.estimate_ = estimate( gdaldone[key], nrpts );
	    const std::string tif = dir + "/out.tif";
	    if ( gdal.estimate_ <= cMaxSeconds )
	    {
		for ( int irep=0; irep<nrrep; irep++ )
		{
		    const std::string cmd = "GDAL_NUM_THREADS=ALL_CPUS gdal_grid "
			"-q -zfield z -l pts -a " + algo +
			" -txe " + std::to_string(cFirst-0.5) + " " +
			std::to_string(cLast+0.5) + " -tye " +
			std::to_string(cFirst-0.5) + " " +
			std::to_string(cLast+0.5) + " -outsize " +
			std::to_string(cNr) + " " + std::to_string(cNr) +
			" -ot Float64 " + vrt + " " + tif;
		    const double t1 = now();
		    gdal.ok_ = std::system( cmd.c_str() ) == 0;
		    const double t = now() - t1;
		    if ( gdal.seconds_ < 0. || t < gdal.seconds_ )
			gdal.seconds_ = t;
		    if ( !gdal.ok_ || t > 5. )
			break;
		}
		gdaldone[key][nrpts] = gdal.seconds_;
	    }

	    std::string cmp = "        -     -";
	    if ( ours.ok_ && gdal.ok_ )
	    {
		const double r2 = mIsUdf(v.radius_) ? 1e300
				: std::pow( double(v.radius_)/25., 2 );
		const std::vector<unsigned char> mask =
				tieMask( pts, v.maxpts_, r2 );
		{
		    std::ofstream strm( maskbin, std::ios::binary );
		    strm.write( (const char*)mask.data(), mask.size() );
		}
		const std::string outtxt = dir + "/cmp.txt";
		const std::string cmd = std::string("'") + ORV_PYTHON + "' '" +
		    ORV_SOURCE_DIR + "/tests/oracles/grid_bench_compare.py' '" +
		    oursbin + "' '" + maskbin + "' '" + tif + "' " +
		    std::to_string(cNr) + " > '" + outtxt + "'";
		if ( std::system(cmd.c_str()) == 0 )
		{
		    std::ifstream strm( outtxt );
		    double maxdiff = -1.; long long nrudf = -1;
		    if ( strm >> maxdiff >> nrudf )
		    {
			char buf[64];
			std::snprintf( buf, sizeof(buf), "%9.1e %5lld",
				       maxdiff, nrudf );
			cmp = buf;
		    }
		}
	    }

	    auto col = []( const Timing& t )
	    {
		char buf[64];
		if ( t.seconds_ >= 0. )
		    std::snprintf( buf, sizeof(buf), "%9.3f%s", t.seconds_,
				   t.ok_ ? "" : "!" );
		else
		    std::snprintf( buf, sizeof(buf), "skip~%.0fs", t.estimate_ );
		return std::string( buf );
	    };
	    char ratio[32] = "      -";
	    if ( ours.seconds_ > 0. && gdal.seconds_ > 0. )
		std::snprintf( ratio, sizeof(ratio), "%7.1f",
			       gdal.seconds_/ours.seconds_ );
	    char rtxt[32] = "       -";
	    if ( gdalr < 1e20 )
		std::snprintf( rtxt, sizeof(rtxt), "%8.4g", gdalr );
	    std::printf( "%-21s %8d %9s %6.3f %9s %s %s %s\n", v.name_, int(pts.pos_.size()),
			 col(ours).c_str(), ours.prep_, col(gdal).c_str(),
			 ratio, rtxt, cmp.c_str() );
	    std::fflush( stdout );
	    std::remove( oursbin.c_str() );
	    std::remove( tif.c_str() );
	}
    }
    std::system( ("rm -rf '" + dir + "'").c_str() );
    return 0;
}
