// Memory that cannot be had on the pool threads that run the interpolation
// tasks: the run fails with a message, told once, and stores nothing. This
// program replaces operator new so that allocations fail on every thread
// but the test's own while a run is made.

#include "gridderrun.h"
#include "gridtestutil.h"
#include "emhorizon3d.h"
#include "errmsg.h"
#include "file.h"
#include "ioman.h"
#include "paralleltask.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include "task.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
std::atomic<bool> sFailOffMain( false );
std::atomic<int> sNrRefused( 0 );
const std::thread::id sMainThread = std::this_thread::get_id();
const int sMaxTries = 200;

void* allocate( std::size_t sz )
{
    if ( sFailOffMain.load(std::memory_order_relaxed)
      && std::this_thread::get_id() != sMainThread )
    {
	sNrRefused++;
	throw std::bad_alloc();
    }
    if ( void* p = std::malloc(sz ? sz : 1) )
	return p;
    throw std::bad_alloc();
}
}

// Every form that pairs with malloc and free, so that a sanitizer's own
// operators never see these blocks
void* operator new( std::size_t sz )		{ return allocate( sz ); }
void* operator new[]( std::size_t sz )		{ return allocate( sz ); }
void* operator new( std::size_t sz, const std::nothrow_t& ) noexcept
{ try { return allocate( sz ); } catch ( ... ) { return nullptr; } }
void* operator new[]( std::size_t sz, const std::nothrow_t& ) noexcept
{ try { return allocate( sz ); } catch ( ... ) { return nullptr; } }
void operator delete( void* p ) noexcept			{ std::free( p ); }
void operator delete[]( void* p ) noexcept			{ std::free( p ); }
void operator delete( void* p, std::size_t ) noexcept		{ std::free( p ); }
void operator delete[]( void* p, std::size_t ) noexcept	{ std::free( p ); }
void operator delete( void* p, const std::nothrow_t& ) noexcept { std::free(p); }
void operator delete[]( void* p, const std::nothrow_t& ) noexcept
{ std::free( p ); }


TEST( GridNoMemory, WorkerThreadsOutOfMemoryFailTheRun )
{
    const BufferString root = File::makeTempDir( "gridnomem" );
    SurveyInfo si;
    si.setName( "Grid no memory" );
    si.setRanges( StepInterval<int>(100,160,1), StepInterval<int>(200,260,1),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    BufferString err;
    ASSERT_TRUE( Survey::createAndSetSurvey(root,"G",si,err) ) << err.buf();
    // Samples on every fourth inline: the others are to be interpolated
    const TrcKeySampling hs( BinID(100,200), BinID(160,260), BinID(1,1) );
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 0.f, hs );
    ASSERT_TRUE( hor );
    for ( int inl=100; inl<=160; inl++ )
	for ( int crl=200; crl<=260; crl++ )
	    hor->setZ( BinID(inl,crl), inl%4 ? mUdf(float)
					     : float(1. + 0.001*crl) );
    const MultiID horid = gridtest::storeHorizon( *hor, "In" );
    ASSERT_FALSE( horid.isUdf() );

    Threads::setNrThreads( 4 );
    const struct { const char* name; int method; float radius; int maxpts; }
    cases[] = {
	{ "thin-plate spline", 0, 150.f, 3 },
	{ "inverse distance, nearest points", 2, mUdf(float), 8 },
	{ "inverse distance, radius", 2, 100.f, mUdf(int) },
    };
    for ( const auto& cs : cases )
    {
	SCOPED_TRACE( cs.name );
	IOPar par = gridtest::makePar( orvGridder2D::MethodNames[cs.method],
				hs, orvGridder2D::Range, cs.radius, cs.maxpts );
	par.set( "Input.3DHorizonID", horid );
	par.set( "Input.InlRange", 100, 160, 1 );
	par.set( "Input.CrlRange", 200, 260, 1 );
	par.set( "Output.Name", "Out" );

	// The grid and its mask are made: then the tasks' threads run dry.
	// The calling thread runs the jobs no pool thread has taken yet, so
	// on a busy machine it may do them all and meet no refusal: such a
	// run is tried again.
	bool threw = false;
	sNrRefused = 0;
	for ( int itry=0; itry<sMaxTries && !sNrRefused.load(); itry++ )
	{
	    PtrMan<orvGridder2D> gdr = gridtest::makeGridder( par );
	    ASSERT_TRUE( gdr );
	    ASSERT_TRUE( gdr->prepareForGridding(nullptr) )
		<< gdr->errMsg().getFullString();
	    sFailOffMain = true;
	    try { gdr->executeGridding( nullptr ); }
	    catch ( const std::bad_alloc& ) { threw = true; }
	    sFailOffMain = false;
	}
	ASSERT_GT( sNrRefused.load(), 0 ) << "no pool thread ran a job";
	EXPECT_TRUE( threw );

	// The whole run, as od_batch grid makes it
	OD::LogRecorder log;
	orvGridding::RunResult res;
	bool ok = true;
	sNrRefused = 0;
	for ( int itry=0; itry<sMaxTries && !sNrRefused.load(); itry++ )
	{
	    log.clear();
	    sFailOffMain = true;
	    ok = orvGridding::gridToHorizon( par, nullptr, res );
	    sFailOffMain = false;
	    if ( ok && !sNrRefused.load() )
		IOM().removeEntry( res.horid_ );
	}
	ASSERT_GT( sNrRefused.load(), 0 ) << "no pool thread ran a job";
	EXPECT_FALSE( ok );
	const std::string want = "not enough memory for a grid of 3721 nodes";
	EXPECT_NE( std::string(res.errmsg_.getFullString()).find(want),
		   std::string::npos )
	    << res.errmsg_.getFullString();
	int nrtold = 0;
	for ( const std::string& msg : log.errors() )
	    nrtold += msg.find( want ) != std::string::npos;
	EXPECT_EQ( nrtold, 1 );
	ASSERT_TRUE( IOM().setSurvey(root.buf(),"G",err) ) << err.buf();
	PtrMan<IOObj> stored = IOM().getLocal( "Out",
				EMHorizon3DTranslatorGroup::sGroupName() );
	EXPECT_FALSE( stored );

	// Given memory, the same run stores its horizon
	ASSERT_TRUE( orvGridding::gridToHorizon(par,nullptr,res) )
	    << res.errmsg_.getFullString();
	EXPECT_GT( res.nrdefined_, 3721/4 );
	IOM().removeEntry( res.horid_ );
    }
    Threads::setNrThreads( 0 );
    File::removeDir( root.buf() );
}
