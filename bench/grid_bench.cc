// Horizon gridding: the inverse-distance variants and nearest neighbour
// against gdal_grid on the same points and grid, in the same run, for 10^3
// to 10^6 points on a 1001 x 1001 grid.
// Run: bench/grid_bench [maxpoints]   (needs gdal_grid on the PATH)

#include "gridder2d.h"
#include "paralleltask.h"
#include "surveyfixture.h"
#include "survinfo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int cFirst = 1000, cLast = 2000;	// inlines and crosslines

struct Variant
{
    const char*	name_;
    const char*	method_;
    float	radius_;	// XY units, 25 m bins: R = r/25 grid units
    int		maxpts_;
    const char*	gdalalgo_;
    int		maxnrpoints_;	// skipped above this many points
};

const Variant sVariants[] =
{
    { "IDW global", "Inverse Distance Weighted", mUdf(float), mUdf(int),
      "invdist:power=2:smoothing=0.031622776601683794:nodata=1e30", 1000 },
    { "IDW KNN m=12", "Inverse Distance Weighted", mUdf(float), 12,
      "invdistnn:power=2:smoothing=0.031622776601683794:radius=1e6:"
      "max_points=12:min_points=1:nodata=1e30", 10000 },
    { "IDW local R=8", "Inverse Distance Weighted", 200.f, mUdf(int),
      "invdistnn:power=2:smoothing=0.031622776601683794:radius=8:"
      "max_points=0:min_points=1:nodata=1e30", 1000000 },
    { "IDW local R=8 m=12", "Inverse Distance Weighted", 200.f, 12,
      "invdistnn:power=2:smoothing=0.031622776601683794:radius=8:"
      "max_points=12:min_points=1:nodata=1e30", 1000000 },
    { "Nearest", "Nearest Neighbour", mUdf(float), mUdf(int),
      "nearest:radius=0.25:nodata=1e30", 1000000 },
};

double now()
{
    return std::chrono::duration<double>(
	    std::chrono::steady_clock::now().time_since_epoch() ).count();
}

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
    if ( !mIsUdf(v.radius_) ) gridpar.set( "SearchRadius", v.radius_ );
    if ( !mIsUdf(v.maxpts_) ) gridpar.set( "MaxPoints", v.maxpts_ );
    par.mergeComp( inpar, "Input" );
    par.mergeComp( gridpar, "GridDef" );
    return par;
}

}


int main( int argc, char** argv )
{
    const int maxnr = argc > 1 ? std::atoi( argv[1] ) : 1000000;
    SurveyInfo si;
    si.setRanges( StepInterval<int>(cFirst,cLast,1),
		  StepInterval<int>(cFirst,cLast,1),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),
		     BinID(cFirst,cFirst),0.,25.,25.) );
    Survey::setCurrentInfo( si );

    char tmpl[] = "/tmp/grid_bench_XXXXXX";
    const std::string dir = mkdtemp( tmpl ) ? tmpl : "/tmp";
    const int nrnodes1 = cLast - cFirst + 1;
    std::printf( "Grid %d x %d nodes, %d threads; gdal_grid with "
		 "GDAL_NUM_THREADS=ALL_CPUS. Times in seconds: ours = binning, "
		 "mask and interpolation; gdal = the whole gdal_grid run "
		 "(reading the CSV, writing a GeoTIFF).\n\n",
		 nrnodes1, nrnodes1, Threads::getNrThreads() );
    std::printf( "%-20s %9s %10s %10s %8s\n", "variant", "points", "ours",
		 "gdal_grid", "ratio" );

    for ( int nrpts=1000; nrpts<=maxnr; nrpts*=10 )
    {
	// Distinct on-node points, the same for both sides
	std::mt19937 rng( 12345 );
	std::vector<int> nodes( size_t(nrnodes1)*nrnodes1 );
	for ( size_t idx=0; idx<nodes.size(); idx++ ) nodes[idx] = int(idx);
	for ( int idx=0; idx<nrpts && idx<int(nodes.size()); idx++ )
	{
	    std::uniform_int_distribution<int> pick( idx, int(nodes.size())-1 );
	    std::swap( nodes[idx], nodes[pick(rng)] );
	}
	const std::string csv = dir + "/pts.csv", vrt = dir + "/pts.vrt";
	{
	    std::ofstream strm( csv );
	    strm << "x,y,z\n";
	    for ( int idx=0; idx<nrpts; idx++ )
	    {
		const int inl = cFirst + nodes[idx] / nrnodes1;
		const int crl = cFirst + nodes[idx] % nrnodes1;
		strm << inl << "," << crl << ","
		     << 1000 + 0.1*(inl-cFirst) - 0.05*(crl-cFirst) << "\n";
	    }
	    std::ofstream vstrm( vrt );
	    vstrm << "<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>"
		  << csv << "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
		  "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" "
		  "z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>\n";
	}

	for ( const Variant& v : sVariants )
	{
	    if ( nrpts > v.maxnrpoints_ )
		continue;
	    orvGridder2D* gdr = orvGridder2D::create( v.method_ );
	    gdr->usePar( makePar(v) );
	    for ( int idx=0; idx<nrpts; idx++ )
		gdr->setPoint( Coord(cFirst + nodes[idx]/nrnodes1,
				     cFirst + nodes[idx]%nrnodes1),
			       float(1000 + 0.1*(nodes[idx]/nrnodes1)
				     - 0.05*(nodes[idx]%nrnodes1)) );
	    const double t0 = now();
	    const bool ok = gdr->prepareForGridding(nullptr) &&
			    gdr->executeGridding(nullptr);
	    const double ours = now() - t0;
	    delete gdr;

	    const std::string cmd = "GDAL_NUM_THREADS=ALL_CPUS gdal_grid -q "
		"-zfield z -l pts -a " + std::string(v.gdalalgo_) +
		" -txe " + std::to_string(cFirst-0.5) + " " +
		std::to_string(cLast+0.5) + " -tye " +
		std::to_string(cFirst-0.5) + " " + std::to_string(cLast+0.5) +
		" -outsize " + std::to_string(nrnodes1) + " " +
		std::to_string(nrnodes1) + " -ot Float64 " + vrt + " " + dir +
		"/out.tif";
	    const double t1 = now();
	    const int rc = std::system( cmd.c_str() );
	    const double gdal = now() - t1;
	    std::printf( "%-20s %9d %10.3f %10.3f %8.1f%s\n", v.name_, nrpts,
			 ours, gdal, gdal/ours,
			 ok && rc == 0 ? "" : "  (a run failed)" );
	    std::fflush( stdout );
	}
    }
    std::system( ("rm -rf '" + dir + "'").c_str() );
    return 0;
}
