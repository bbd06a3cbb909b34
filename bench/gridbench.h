#pragma once
// What the gridding benchmarks share: the variants and their gdal_grid
// algorithms, the two kinds of input points, the CSV the points go to and
// the skipping of runs that would take too long.

#include "undefval.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace gridbench
{

inline double now()
{
    return std::chrono::duration<double>(
	    std::chrono::steady_clock::now().time_since_epoch() ).count();
}

const char* const sSmooth = "power=2:smoothing=0.031622776601683794";

// gdal_grid's radius: the variant's own, huge, just beyond every node's 12th
// nearest sample, or a quarter of a node spacing
enum GdalRadius { Given, Huge, Tight, Quarter };

struct Variant
{
    const char*	name_;
    const char*	method_;
    float	radius_;	// XY units
    int		maxpts_;
    const char*	gdalalgo_;	// %s: smoothing; %g: radius
    GdalRadius	gdalradius_;
};

// GDAL counts d <= R and the tree d < R: R = 7.5 nodes has no on-node
// point at R.
const Variant sVariants[] =
{
    { "IDW global", "Inverse Distance Weighted", mUdf(float), mUdf(int),
      "invdist:%s:nodata=1e30", Given },
    { "IDW KNN m=12", "Inverse Distance Weighted", mUdf(float), 12,
      "invdistnn:%s:radius=%g:max_points=12:min_points=1:nodata=1e30", Huge },
    { "IDW KNN m=12 tightR", "Inverse Distance Weighted", mUdf(float), 12,
      "invdistnn:%s:radius=%g:max_points=12:min_points=1:nodata=1e30", Tight },
    { "IDW local R=7.5", "Inverse Distance Weighted", 187.5f, mUdf(int),
      "invdistnn:%s:radius=%g:max_points=0:min_points=1:nodata=1e30", Given },
    { "IDW local R=7.5 m=12", "Inverse Distance Weighted", 187.5f, 12,
      "invdistnn:%s:radius=%g:max_points=12:min_points=1:nodata=1e30", Given },
    { "Nearest", "Nearest Neighbour", mUdf(float), mUdf(int),
      "nearest:radius=%g:nodata=1e30", Quarter },
};

// The -a argument of gdal_grid for the variant with radius gdalr
inline std::string gdalAlgorithm( const Variant& v, double gdalr )
{
    char algo[512];
    if ( v.gdalradius_ == Quarter )
	std::snprintf( algo, sizeof(algo), v.gdalalgo_, gdalr );
    else
	std::snprintf( algo, sizeof(algo), v.gdalalgo_, sSmooth, gdalr );
    return algo;
}

// Cost grows at most linearly with the number of points in every variant
// (all-point sums, or radius searches over a denser set): the time expected
// from the previous row.
inline double estimate( const std::map<int,double>& done, int nrpts )
{
    if ( done.empty() )
	return 0.;
    const auto last = std::prev( done.end() );
    return last->second * double(nrpts) / last->first;
}

/* Points for a grid of nl x nt nodes, as node indexes (li, ti) handed to
   add(li,ti). 2D lines: straight lines across the grid at random angles,
   one per 500 samples and at least 8, samples between the nodes; newLine()
   before each line. Scattered: nrpts distinct nodes. */
template <class AddFn, class LineFn>
void makeLinePoints( int nrpts, int nl, int nt, AddFn add, LineFn newline )
{
    std::mt19937 rng( 12345 );
    const int nrlines = std::max( 8, nrpts/500 );
    std::uniform_real_distribution<double> pos( 0., nl-1. );
    std::uniform_real_distribution<double> ang( 0., M_PI );
    for ( int il=0; il<nrlines; il++ )
    {
	const double cx = pos( rng ), cy = pos( rng ), a = ang( rng );
	const int nr = nrpts / nrlines;
	const double half = 0.5 * (nl - 1.);
	newline();
	for ( int is=0; is<nr; is++ )
	{
	    const double t = -half + 2.*half*is/std::max(1,nr-1);
	    const double li = cx + t*std::cos(a), ti = cy + t*std::sin(a);
	    if ( li < 0 || ti < 0 || li > nl-1 || ti > nt-1 )
		continue;
	    add( li, ti );
	}
    }
}

template <class AddFn>
void makeScatteredPoints( int nrpts, int nl, int nt, AddFn add )
{
    std::mt19937 rng( 12345 );
    std::vector<int> nodes( size_t(nl)*nt );
    for ( size_t idx=0; idx<nodes.size(); idx++ ) nodes[idx] = int(idx);
    for ( int idx=0; idx<nrpts && idx<int(nodes.size()); idx++ )
    {
	std::uniform_int_distribution<int> pick( idx, int(nodes.size())-1 );
	std::swap( nodes[idx], nodes[pick(rng)] );
	add( nodes[idx] / nt, nodes[idx] % nt );
    }
}

// The points as a CSV with a VRT layer "pts" over it, for gdal_grid
template <class XYArr>
void writeGdalInput( const std::string& csv, const std::string& vrt,
		     const XYArr& xy, const std::vector<float>& vals )
{
    std::ofstream strm( csv );
    strm << "x,y,z\n";
    char buf[128];
    for ( size_t idx=0; idx<vals.size(); idx++ )
    {
	std::snprintf( buf, sizeof(buf), "%.17g,%.17g,%.17g\n",
		       xy[idx].x, xy[idx].y, double(vals[idx]) );
	strm << buf;
    }
    std::ofstream vstrm( vrt );
    vstrm << "<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>"
	  << csv << "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
	  "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" "
	  "z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>\n";
}

}
