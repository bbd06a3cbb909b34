// Timed program: stick segments intersected with a 1000 x 1000 horizon
// grid, one by one and as the fault polylines of a large fault set.

#include "orvtoolsgeom.h"
#include "emfault3d.h"
#include "emhorizon3d.h"
#include "file.h"
#include "surveyfixture.h"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace
{
// Times two geometry computations against one smooth synthetic horizon: single segments, then
// whole fault stick sets. Both inputs are built from bin positions through the survey's transform,
// so the survey has to be current before they are made. The random generator has a fixed seed and
// is shared, so the faults depend on the draws made for the segments.
double secondsSince( std::chrono::steady_clock::time_point t0 )
{
    return std::chrono::duration<double>(
		std::chrono::steady_clock::now() - t0 ).count();
}
}

int main()
{
    const BufferString root = File::makeTempDir( "toolsbench" );
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,1000,1), StepInterval<int>(1,1000,1),
		  StepInterval<float>(0.f,4.f,0.004f) );
    si.setTransform( Survey::makeTransform(Coord(612000.,6723000.),BinID(1,1),
					   30.,25.,25.) );
    BufferString err;
    if ( !Survey::createAndSetSurvey(root.buf(),"Bench",si,err) )
	{ std::fprintf( stderr, "%s\n", err.buf() ); return 1; }

    const int n = 1000;
    auto* arr = new Array2DImpl<float>( n, n );
    // The depths stay between 1.3 and 1.7, so segments from 1.0 to 2.0 cross that whole range.
    for ( int i=0; i<n; i++ )
	for ( int j=0; j<n; j++ )
	    arr->set( i, j, float(1.5 + 0.2*std::sin(i/40.)*std::cos(j/55.)) );
    Geometry::BinIDSurface surf;
    surf.setArray( BinID(1,1), BinID(1,1), arr, true );

    // Steep segments of a few bins, as sticks are, and a share of long ones.
    std::mt19937 rng( 3 );
    std::uniform_real_distribution<double> upos( 5., 995. ), uoff( -3., 3. );
    const int nrsegs = 10000;
    std::vector<std::pair<Coord3,Coord3>> segs;
    for ( int i=0; i<nrsegs; i++ )
    {
	const double inl = upos(rng), crl = upos(rng);
	// Every tenth segment moves up to 90 bins along each axis, the others up to 3. A long one can
	// therefore end outside the grid.
	const double spread = i % 10 == 0 ? 30. : 1.;
	segs.push_back( { Coord3(SI().binID2Coord().transform(inl,crl),1.0),
	    Coord3(SI().binID2Coord().transform(inl+spread*uoff(rng),
				crl+spread*uoff(rng)),2.0) } );
    }
    auto t0 = std::chrono::steady_clock::now();
    int nrhits = 0;
    for ( const auto& s : segs )
	if ( OrvTools::findHorizonIntersection(s.first,s.second,surf)
							.isDefined() )
	    nrhits++;
    const double tsegs = secondsSince( t0 );
    std::printf( "%d segments on 1000x1000: %.3f s (%.1f us each), %d hits\n",
		 nrsegs, tsegs, 1e6*tsegs/nrsegs, nrhits );

    // 100 faults of 50 sticks of 4 knots, crossing the horizon.
    std::vector<Geometry::FaultStickSet> faults( 100 );
    for ( auto& f : faults )
    {
	const double inl0 = upos(rng), crl0 = upos(rng);
	for ( int is=0; is<50; is++ )
	{
	    TypeSet<Coord3> knots;
	    for ( int ik=0; ik<4; ik++ )
	    {
		// The knots lie at 0.8, 1.3, 1.8 and 2.3, so each stick starts above the horizon's range
		// and ends below it. The 2*z term slants it by 3 inlines.
		const double z = 0.8 + 0.5*ik;
		knots.add( Coord3(SI().binID2Coord().transform(
			inl0 + 0.5*is + 2*z, crl0 + 0.2*is), z) );
	    }
	    f.addStick( knots );
	}
    }
    // The clock restarts here so that building the faults is not counted.
    t0 = std::chrono::steady_clock::now();
    int nrpts = 0;
    TypeSet<Coord3> pts;
    for ( const auto& f : faults )
    {
	OrvTools::faultHorizonPolyline( f, surf, pts );
	nrpts += pts.size();
    }
    const double tfaults = secondsSince( t0 );
    std::printf( "100 faults x 50 sticks x 4 knots: %.3f s, %d points\n",
		 tfaults, nrpts );
    File::removeDir( root.buf() );
    return 0;
}
