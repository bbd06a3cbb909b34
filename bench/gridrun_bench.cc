// Whole gridding runs as od_batch grid makes them (orvGridding::gridToHorizon:
// stored pick sets read, binning, interpolation, the horizon stored) on a
// rotated survey with inline step 2, against gdal_grid on the same points in
// XY over the survey's XY box with as many nodes as the survey grid.
// Run: bench/gridrun_bench [maxpoints [repeats [ours]]]   (needs gdal_grid;
// "ours" leaves gdal_grid out, for profiling)
// Survey: inlines 1000-3000 step 2, crosslines 1000-2000, 12.5 x 25 m per
// inline/crossline number (25 m between grid nodes both ways), inline
// direction 30 degrees from east: 1001 x 1001 nodes. Two kinds of stored
// input: 2D-line points (straight lines at random angles, samples between
// the nodes, one pick set per line as a contour polyline) and scattered
// points on distinct nodes (one pick set). The grids differ by the rotation:
// only times are compared.
//
// Measured on the shared machine (load average 0-5), best of 3, two runs,
// 1,942 and 20,719 line points, 3,000 and 30,000 scattered points: IDW KNN
// m=12 with gdal_grid's huge radius 91-401x, KNN m=12 tightR 3.3-40x, IDW
// global 2.8-3.0x / 25-27x on lines and 8-10x / 33-35x scattered; IDW local
// R=7.5 with and without m=12 2.0-3.3x and nearest 2.0-3.3x, below 3x for
// most inputs.
// Those runs are fixed costs: gdal_grid takes 0.09-0.2 s, ours 0.03-0.08 s,
// of which reading the pick sets (about 1.4 us a location, the parameter
// text parsed: 31 ms for 20,719 locations in 60 sets, 44 ms for 30,000 in
// one; since the text is parsed in place and the locations found in one
// pass, about 0.5 us: 11 ms and 14 ms), storing the 1001 x 1001 horizon (about 18 ms: 5 ms the payload
// checksum, 6 ms the fsync, the rest copies and the write) and masking and
// binning on the million-node grid (about 10 ms). IDW global on 1,942 line
// points spends 0.12 s in the gridder (0.04 s on 3,000 scattered): the
// convolution leaves 79,602 nodes far from the lines (8%) to the direct sums
// over the 7,746 binned samples.

#include "gridbench.h"
#include "gridderrun.h"
#include "file.h"
#include "ioman.h"
#include "kdtree2d.h"
#include "paralleltask.h"
#include "pickset.h"
#include "ptrman.h"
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
#include <vector>

namespace
{

const int cInlFirst = 1000, cInlLast = 3000, cInlStep = 2;
const int cCrlFirst = 1000, cCrlLast = 2000;
const int cNrInl = (cInlLast-cInlFirst)/cInlStep + 1;
const int cNrCrl = cCrlLast - cCrlFirst + 1;
const double cNodeDist = 25.;		// XY units between nodes, both ways
const double cMaxSeconds = 60.;		// a run expected to take longer is
					// skipped
using namespace gridbench;

struct Points
{
    std::vector<Coord>	xy_;
    std::vector<float>	val_;
    std::vector<int>	line_;	// first sample of each pick set, and the end
};

// gdal_grid's output raster: the XY box of the survey's corner nodes, half a
// cell wider on each side so that its outer nodes lie on the box.
struct GdalGrid
{
    double	x0_, x1_, y0_, y1_;	// outer edges
    int		nx_, ny_;
    double	dx() const { return (x1_-x0_)/nx_; }
    double	dy() const { return (y1_-y0_)/ny_; }
};

GdalGrid gdalGrid()
{
    double xmin=1e300, xmax=-1e300, ymin=1e300, ymax=-1e300;
    for ( int inl : {cInlFirst,cInlLast} )
	for ( int crl : {cCrlFirst,cCrlLast} )
	{
	    const Coord c = SI().transform( BinID(inl,crl) );
	    xmin = std::min( xmin, c.x ); xmax = std::max( xmax, c.x );
	    ymin = std::min( ymin, c.y ); ymax = std::max( ymax, c.y );
	}
    const double nrnodes = double(cNrInl) * cNrCrl;
    GdalGrid gg;
    gg.nx_ = int( std::lround( std::sqrt(nrnodes*(xmax-xmin)/(ymax-ymin)) ) );
    gg.ny_ = int( std::lround( nrnodes / gg.nx_ ) );
    const double hx = 0.5*(xmax-xmin)/(gg.nx_-1), hy = 0.5*(ymax-ymin)/(gg.ny_-1);
    gg.x0_ = xmin - hx; gg.x1_ = xmax + hx;
    gg.y0_ = ymin - hy; gg.y1_ = ymax + hy;
    return gg;
}

// Largest distance of a gdal_grid node inside the survey to its 12th nearest
// sample: a radius beyond it picks there the same samples as no radius.
double knnReach( const Points& pts, const GdalGrid& gg, int m )
{
    const orvkd::KdTree2D<std::vector<Coord> > tree( pts.xy_ );
    std::vector<orvkd::KdTree2D<std::vector<Coord> >::Found> found;
    const Pos::IdxPair2Coord& b2c = SI().binID2Coord();
    double maxd2 = 0.;
    for ( int iy=0; iy<gg.ny_; iy++ )
	for ( int ix=0; ix<gg.nx_; ix++ )
	{
	    const Coord c( gg.x0_ + (ix+0.5)*gg.dx(),
			   gg.y1_ - (iy+0.5)*gg.dy() );
	    const Geom::Point2D<double> bid = b2c.transformBackNoSnap( c );
	    if ( bid.x < cInlFirst || bid.x > cInlLast ||
		 bid.y < cCrlFirst || bid.y > cCrlLast )
		continue;
	    tree.knnSearch( c.x, c.y, size_t(m), found );
	    if ( !found.empty() )
		maxd2 = std::max( maxd2, found.back().second );
	}
    return std::floor( std::sqrt(maxd2) ) + 0.5;
}

// Stores the points as pick sets, one per line; their keys
std::vector<MultiID> storePickSets( const Points& pts, bool lines )
{
    std::vector<MultiID> ids;
    for ( size_t il=0; il+1<pts.line_.size(); il++ )
    {
	const BufferString nm( lines ? "Line " : "Scattered ", int(il) );
	RefMan<Pick::Set> ps = new Pick::Set( nm );
	ps->setConnection( lines ? Pick::Set::Disp::Open
				 : Pick::Set::Disp::None );
	for ( int idx=pts.line_[il]; idx<pts.line_[il+1]; idx++ )
	    ps->add( Pick::Location(pts.xy_[idx],double(pts.val_[idx])) );
	PtrMan<IOObj> ioobj = IOM().createEntry(
			PickSetTranslatorGroup::ioContext(), nm );
	uiString err;
	if ( !ioobj || !PickSetTranslator::store(*ps,ioobj.ptr(),err) )
	{
	    std::fprintf( stderr, "cannot store pick set '%s': %s\n", nm.buf(),
			  err.getFullString() );
	    std::exit( 1 );
	}
	ids.push_back( ioobj->key() );
    }
    return ids;
}

void removePickSets( const std::vector<MultiID>& ids )
{
    for ( const MultiID& id : ids )
    {
	PtrMan<IOObj> ioobj = IOM().get( id );
	if ( ioobj )
	    File::remove( ioobj->fullUserExpr() );
	IOM().removeEntry( id );
    }
}

IOPar makePar( const Variant& v, const std::vector<MultiID>& ids )
{
    IOPar par;
    par.set( "Input.Version", "7.0.0" );
    par.set( "Input.ContourPolyNr", int(ids.size()) );
    for ( size_t idx=0; idx<ids.size(); idx++ )
	par.set( IOPar::compKey("Input.ContourPolyID",int(idx)), ids[idx] );
    IOPar gridpar;
    gridpar.set( "Version", "7.0.0" );
    gridpar.set( "ScopeType", 0 );
    TrcKeySampling( BinID(cInlFirst,cCrlFirst), BinID(cInlLast,cCrlLast),
		    BinID(cInlStep,1) ).fillPar( gridpar );
    gridpar.set( "Method", v.method_ );
    if ( !mIsUdf(v.radius_) ) gridpar.set( "SearchRadius", v.radius_ );
    if ( !mIsUdf(v.maxpts_) ) gridpar.set( "MaxPoints", v.maxpts_ );
    par.mergeComp( gridpar, "GridDef" );
    par.set( "Output.Name", "Gridded" );
    par.setYN( "Output.Overwrite", true );
    return par;
}

struct Timing
{
    double	seconds_ = -1.;		// negative: not run
    double	estimate_ = -1.;	// when skipped
    bool	ok_ = false;
};

std::string col( const Timing& t )
{
    char buf[64];
    if ( t.seconds_ >= 0. )
	std::snprintf( buf, sizeof(buf), "%8.3f%s", t.seconds_,
		       t.ok_ ? "" : "!" );
    else
	std::snprintf( buf, sizeof(buf), "skip~%.0fs", t.estimate_ );
    return std::string( buf );
}

}


int main( int argc, char** argv )
{
    const int maxnr = argc > 1 ? std::atoi( argv[1] ) : 30000;
    const int repeats = argc > 2 ? std::max( 1, std::atoi(argv[2]) ) : 3;
    const bool oursonly = argc > 3 && std::string( argv[3] ) == "ours";

    const BufferString root = File::makeTempDir( "gridrun_bench" );
    SurveyInfo si;
    si.setName( "Grid run bench" );
    si.setRanges( StepInterval<int>(cInlFirst,cInlLast,cInlStep),
		  StepInterval<int>(cCrlFirst,cCrlLast,1),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),
		     BinID(cInlFirst,cCrlFirst),30.,cNodeDist/cInlStep,
		     cNodeDist) );
    BufferString err;
    if ( !Survey::createAndSetSurvey(root,"GridRun",si,err) )
    {
	std::fprintf( stderr, "cannot make the survey: %s\n", err.buf() );
	return 1;
    }
    const GdalGrid gg = gdalGrid();
    const std::string dir = root.buf();

    std::printf( "Survey grid %d x %d nodes (inline step %d, rotated 30 "
		 "degrees), %d threads; gdal_grid %d x %d nodes over the XY "
		 "box, GDAL_NUM_THREADS=ALL_CPUS.\nTimes in seconds, best of "
		 "%d: ours = the whole gridToHorizon run (reading the pick "
		 "sets, binning, interpolation, storing the horizon), (read) "
		 "= reading the pick sets alone, (grid) = the gridder alone "
		 "(reading, binning, interpolation); gdal = the whole gdal_grid "
		 "run (reading the CSV, writing a GeoTIFF).\nA run expected to "
		 "take more than %.0f s (linear growth from the previous row) "
		 "is skipped. tightR: gdal_grid's radius just beyond the 12th "
		 "nearest sample of every node inside the survey.\n\n",
		 cNrInl, cNrCrl, cInlStep, Threads::getNrThreads(), gg.nx_,
		 gg.ny_, repeats, cMaxSeconds );
    std::printf( "%-21s %5s %6s %8s %6s %6s %9s %6s %8s\n", "variant",
		 "sets", "points", "ours", "(read)", "(grid)", "gdal_grid",
		 "ratio", "R gdal" );
    std::fflush( stdout );

    auto surface = []( double li, double ti )
    { return float(1000 + 0.1*li - 0.05*ti + 3.*std::sin(li/40.)*std::cos(ti/55.)); };
    const Pos::IdxPair2Coord& b2c = SI().binID2Coord();
    auto nodeXY = [&b2c]( double li, double ti )
    { return b2c.transform( cInlFirst + cInlStep*li, cCrlFirst + ti ); };

    std::map<std::string,std::map<int,double> > oursdone, gdaldone;
    for ( int kind=0; kind<2; kind++ )
    for ( int nrpts=3000; nrpts<=maxnr; nrpts*=10 )
    {
	const bool lines = kind == 0;
	if ( nrpts == 3000 )
	    std::printf( lines ? "2D-line points: straight lines across the"
		" survey at random angles, samples between the nodes, one pick"
		" set per line\n"
		: "\nScattered points on distinct nodes, one pick set\n" );
	// li, ti: node indexes along inlines and crosslines
	Points pts;
	auto add = [&]( double li, double ti )
	{
	    pts.xy_.push_back( nodeXY(li,ti) );
	    pts.val_.push_back( surface(li,ti) );
	};
	// A line that is all outside the survey makes no pick set
	auto newline = [&pts]
	{
	    if ( pts.line_.empty() || pts.line_.back() < int(pts.xy_.size()) )
		pts.line_.push_back( int(pts.xy_.size()) );
	};
	if ( lines )
	    makeLinePoints( nrpts, cNrInl, cNrCrl, add, newline );
	else
	    { newline(); makeScatteredPoints( nrpts, cNrInl, cNrCrl, add ); }
	if ( pts.line_.back() < int(pts.xy_.size()) )
	    pts.line_.push_back( int(pts.xy_.size()) );	// the end
	const std::vector<MultiID> ids = storePickSets( pts, lines );

	const std::string csv = dir + "/pts.csv", vrt = dir + "/pts.vrt";
	writeGdalInput( csv, vrt, pts.xy_, pts.val_ );
	const double tightr = oursonly ? 0. : knnReach( pts, gg, 12 );

	// Reading the stored input alone
	double readsecs = -1.;
	for ( int irep=0; irep<repeats; irep++ )
	{
	    const double t0 = now();
	    for ( const MultiID& id : ids )
	    {
		RefMan<Pick::Set> ps = new Pick::Set;
		PtrMan<IOObj> ioobj = IOM().get( id );
		uiString perr;
		if ( !ioobj || !PickSetTranslator::retrieve(*ps,ioobj.ptr(),perr) )
		    { std::fprintf( stderr, "cannot read a pick set\n" ); return 1; }
	    }
	    const double t = now() - t0;
	    if ( readsecs < 0. || t < readsecs )
		readsecs = t;
	}

	for ( const Variant& v : sVariants )
	{
	    const std::string key = std::string( v.name_ ) + (lines ? "/l" : "");
	    Timing ours, gdal;
	    double gridsecs = -1.;
	    ours.estimate_ = estimate( oursdone[key], nrpts );
	    if ( ours.estimate_ <= cMaxSeconds )
	    {
		const IOPar par = makePar( v, ids );
		for ( int irep=0; irep<repeats; irep++ )
		{
		    orvGridding::RunResult res;
		    const double t0 = now();
		    ours.ok_ = orvGridding::gridToHorizon( par, nullptr, res );
		    const double t = now() - t0;
		    if ( ours.seconds_ < 0. || t < ours.seconds_ )
			ours.seconds_ = t;
		    if ( !ours.ok_ )
			std::fprintf( stderr, "%s: %s\n", v.name_,
				      res.errmsg_.getFullString() );
		    if ( !ours.ok_ || t > 20. )
			break;
		}
		oursdone[key][nrpts] = ours.seconds_;

		// The gridder alone: the rest is making and storing the horizon
		for ( int irep=0; ours.ok_ && irep<repeats; irep++ )
		{
		    PtrMan<orvGridder2D> gdr = orvGridder2D::create( v.method_ );
		    const double t0 = now();
		    const bool ok = gdr && gdr->usePar( par ) &&
				    gdr->prepareForGridding( nullptr ) &&
				    gdr->executeGridding( nullptr );
		    const double t = now() - t0;
		    if ( ok && (gridsecs < 0. || t < gridsecs) )
			gridsecs = t;
		    if ( !ok || t > 20. )
			break;
		}
	    }

	    const double gdalr = v.gdalradius_ == Huge ? 1e7
			       : v.gdalradius_ == Tight ? tightr
			       : v.gdalradius_ == Quarter ? 0.25*gg.dx()
			       : mIsUdf(v.radius_) ? 1e30 : double(v.radius_);
	    const std::string algo = gdalAlgorithm( v, gdalr );
	    gdal.estimate_ = estimate( gdaldone[key], nrpts );
	    const std::string tif = dir + "/out.tif";
	    if ( !oursonly && gdal.estimate_ <= cMaxSeconds )
	    {
		char ext[256];
		std::snprintf( ext, sizeof(ext), " -txe %.17g %.17g -tye "
			       "%.17g %.17g -outsize %d %d ", gg.x0_, gg.x1_,
			       gg.y0_, gg.y1_, gg.nx_, gg.ny_ );
		const std::string cmd = "GDAL_NUM_THREADS=ALL_CPUS gdal_grid "
		    "-q -zfield z -l pts -a " + algo + ext +
		    "-ot Float64 " + vrt + " " + tif;
		for ( int irep=0; irep<repeats; irep++ )
		{
		    const double t1 = now();
		    gdal.ok_ = std::system( cmd.c_str() ) == 0;
		    const double t = now() - t1;
		    if ( gdal.seconds_ < 0. || t < gdal.seconds_ )
			gdal.seconds_ = t;
		    if ( !gdal.ok_ || t > 20. )
			break;
		}
		gdaldone[key][nrpts] = gdal.seconds_;
	    }

	    char ratio[32] = "      -";
	    if ( ours.seconds_ > 0. && gdal.seconds_ > 0. && ours.ok_ &&
		 gdal.ok_ )
		std::snprintf( ratio, sizeof(ratio), "%6.1f",
			       gdal.seconds_/ours.seconds_ );
	    char rtxt[32] = "       -";
	    if ( gdalr < 1e20 )
		std::snprintf( rtxt, sizeof(rtxt), "%8.4g", gdalr );
	    std::printf( "%-21s %5d %6d %8s %6.3f %6.3f %9s %s %s\n", v.name_,
			 int(ids.size()), int(pts.xy_.size()),
			 col(ours).c_str(), readsecs, gridsecs,
			 oursonly ? "        -" : col(gdal).c_str(), ratio, rtxt );
	    std::fflush( stdout );
	    std::remove( tif.c_str() );
	}
	removePickSets( ids );
    }
    File::removeDir( root );
    return 0;
}
