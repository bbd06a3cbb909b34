// Timed program: a 2000 x 2000 constant-Z horizon made, saved and loaded
// through the data store, and the convex hull of a million points.

#include "emhorizon3d.h"
#include "emmanager.h"
#include "file.h"
#include "ioman.h"
#include "polygon.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include <chrono>
#include <cstdio>
#include <random>

namespace
{
double secondsSince( std::chrono::steady_clock::time_point t0 )
{
    return std::chrono::duration<double>(
		std::chrono::steady_clock::now() - t0 ).count();
}
}

int main()
{
    const BufferString root = File::makeTempDir( "embench" );
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,2000,1), StepInterval<int>(1,2000,1),
		  StepInterval<float>(0.f,4.f,0.004f) );
    BufferString err;
    // The survey has to exist and be current before the store can create an entry in it.
    if ( !Survey::createAndSetSurvey(root.buf(),"Bench",si,err) )
	{ std::fprintf( stderr, "%s\n", err.buf() ); return 1; }
    PtrMan<IOObj> ioobj = IOM().createEntry(
		EMHorizon3DTranslatorGroup::ioContext(), "Big" );

    auto t0 = std::chrono::steady_clock::now();
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 1.5f,
	TrcKeySampling(BinID(1,1),BinID(2000,2000),BinID(1,1)) );
    const double tcreate = secondsSince( t0 );
    hor->setMultiID( ioobj->key() );
    // Creating the saver is part of the save time, as the clock starts before it.
    t0 = std::chrono::steady_clock::now();
    PtrMan<Executor> saver = hor->saver();
    const bool saved = saver->execute();
    const double tsave = secondsSince( t0 );
    // The saver and then the horizon are released before the load is timed, so this function no
    // longer holds the object that is about to be read.
    saver = nullptr;
    hor = nullptr;
    t0 = std::chrono::steady_clock::now();
    RefMan<EM::EMObject> loaded =
		EM::EMM().loadIfNotFullyLoaded( ioobj->key() );
    const double tload = secondsSince( t0 );
    std::printf( "horizon 2000x2000: create %.3f s, save %.3f s (%s),"
		 " load %.3f s (%s)\n", tcreate, tsave, saved ? "ok" : "FAILED",
		 tload, loaded ? "ok" : "FAILED" );
    loaded = nullptr;

    // A fixed seed gives the same points in every run. They are added before the clock restarts,
    // so only the hull is timed.
    std::mt19937 rng( 1 );
    std::normal_distribution<double> nd( 0., 1000. );
    ODPolygon<double> poly;
    for ( int i=0; i<1000000; i++ )
	poly.add( Geom::Point2D<double>(nd(rng),nd(rng)) );
    t0 = std::chrono::steady_clock::now();
    // Replaces the points of the polygon by the hull, so size() afterwards gives the number of
    // hull vertices.
    poly.convexHull();
    std::printf( "convex hull of 1e6 points: %.3f s, %d vertices\n",
		 secondsSince(t0), poly.size() );
    File::removeDir( root.buf() );
    // Success needs a saved horizon and a hull of at least three vertices, the fewest that enclose
    // an area.
    return saved && poly.size() > 2 ? 0 : 1;
}
