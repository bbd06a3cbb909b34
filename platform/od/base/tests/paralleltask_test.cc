/*
 * Checks how iterations are divided over threads, what failure, exception and cancellation do to a
 * task, and how an executor is stepped. CountTask records what execute() does to it: doPrepare(),
 * then doWork() per range, possibly on several threads, then doFinish(). The tests fix the thread
 * count where it matters and compare the records after execute() has returned, when they read them
 * without the lock.
 */
#include "paralleltask.h"
#include <gtest/gtest.h>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace
{
class CountTask : public ParallelTask
{
public:
		// With the default failat no index matches, as indices start at 0. A failat of 777 makes
		// the range holding 777 stop there and return false.
		CountTask( od_int64 n, od_int64 failat=-1 )
		    : n_(n), hits_(size_t(n)), failat_(failat) {}
    od_int64	nrIterations() const override	{ return n_; }
    bool	doPrepare( int nrthr ) override
		{ nrprepare_++; nrthreads_ = nrthr; return prepok_; }
    bool	doWork( od_int64 start, od_int64 stop, int thr ) override
		{
		    {
			// The lock covers just the bookkeeping. The loop below runs outside it, or the ranges
			// would wait for each other.
			std::lock_guard<std::mutex> l( m_ );
			threadids_.insert( std::this_thread::get_id() );
			thridxs_.insert( thr );
			ranges_.push_back( {start,stop} );
		    }
		    for ( od_int64 i=start; i<=stop; i++ )
		    {
			if ( !shouldContinue() ) return false;
			if ( i == failat_ ) return false;
			hits_[size_t(i)]++;
			addToNrDone( 1 );
		    }
		    return true;
		}
    bool	doFinish( bool success ) override
		{ nrfinish_++; finishsuccess_ = success; return success; }

    od_int64				n_;
    // Atomic, so that an index handed to two ranges at once is still counted twice.
    std::vector<std::atomic<int>>	hits_;
    od_int64				failat_;
    std::mutex				m_;
    std::set<std::thread::id>		threadids_;
    std::set<int>			thridxs_;
    std::vector<std::pair<od_int64,od_int64>> ranges_;
    int			nrprepare_ = 0, nrfinish_ = 0, nrthreads_ = 0;
    bool		finishsuccess_ = false, prepok_ = true;
};

// Puts the hardware's thread count back at the end of the scope, also when an ASSERT returns
// early, so that one test's setting does not leak into the next.
struct ThreadCountGuard
{
    ThreadCountGuard( int n ) { Threads::setNrThreads( n ); }
    ~ThreadCountGuard() { Threads::setNrThreads( 0 ); }
};
}

class ParallelTaskThreads : public ::testing::TestWithParam<std::pair<int,od_int64>> {};

TEST_P( ParallelTaskThreads, EveryIndexExactlyOnce )
{
    const auto [nrthr, nriter] = GetParam();
    ThreadCountGuard g( nrthr );
    CountTask t( nriter );
    ASSERT_TRUE( t.execute() );
    for ( od_int64 i=0; i<nriter; i++ )
	ASSERT_EQ( t.hits_[size_t(i)], 1 ) << "index " << i;
    EXPECT_EQ( t.nrprepare_, 1 );
    EXPECT_EQ( t.nrfinish_, 1 );
    EXPECT_TRUE( t.finishsuccess_ );
    EXPECT_EQ( t.nrDone(), nriter );
    EXPECT_LE( t.nrthreads_, nrthr );
    // No more threads than iterations, yet one is allowed for none: 8 threads on 7 iterations give
    // at most 7, and 0 iterations at most 1.
    EXPECT_LE( od_int64(t.nrthreads_), std::max<od_int64>(nriter,1) );
    for ( int idx : t.thridxs_ )
	EXPECT_LT( idx, t.nrthreads_ );
    // Ranges are contiguous and disjoint.
    od_int64 covered = 0;
    // Both ends of a range are inclusive: 0 to 3 and 4 to 6 add up to 4 + 3 = 7.
    for ( const auto& r : t.ranges_ ) covered += r.second - r.first + 1;
    EXPECT_EQ( covered, nriter );
}

INSTANTIATE_TEST_SUITE_P( Sizes, ParallelTaskThreads, ::testing::Values(
    std::make_pair(1,od_int64(1000)), std::make_pair(4,od_int64(1000)),
    std::make_pair(8,od_int64(7)), std::make_pair(8,od_int64(1)),
    std::make_pair(16,od_int64(100003)), std::make_pair(3,od_int64(0)) ) );

TEST( ParallelTask, UsesSeveralThreads )
{
    ThreadCountGuard g( 4 );
    // Each range waits until all four ran at once: only true parallelism ends.
    struct Barrier : CountTask
    {
	Barrier() : CountTask(4) {}
	bool doWork( od_int64 s, od_int64 e, int thr ) override
	{
	    arrived_++;
	    // Gives up after about two seconds, so that too few threads give a failed count below and
	    // not a hang.
	    for ( int i=0; i<2000 && arrived_<4; i++ )
		std::this_thread::sleep_for( std::chrono::milliseconds(1) );
	    return CountTask::doWork( s, e, thr );
	}
	std::atomic<int> arrived_ = 0;
    } b;
    ASSERT_TRUE( b.execute() );
    EXPECT_EQ( b.threadids_.size(), 4u );
}

TEST( ParallelTask, FailureInOneRangeFailsTheTask )
{
    ThreadCountGuard g( 4 );
    CountTask t( 1000, 777 );
    EXPECT_FALSE( t.execute() );
    EXPECT_EQ( t.nrfinish_, 1 );
    EXPECT_FALSE( t.finishsuccess_ );
}

TEST( ParallelTask, ExceptionInARangeReachesTheCaller )
{
    // Memory that cannot be had on a pool thread must not end the process:
    // it comes out of execute() once the other ranges ended.
    ThreadCountGuard g( 4 );
    struct Throwing : CountTask
    {
	Throwing( bool oncaller )
	    : CountTask(4000), oncaller_(oncaller)
	    , caller_(std::this_thread::get_id())	{}
	bool doWork( od_int64 s, od_int64 e, int thr ) override
	{
	    // All four at once, so that the pool threads take their share
	    running_++;
	    for ( int i=0; i<2000 && arrived_.load()<4; i++ )
		if ( i == 0 ) arrived_++;
		else std::this_thread::sleep_for( std::chrono::milliseconds(1) );
	    // True for the calling thread when oncaller_ is set, and for pool threads when it is not.
	    // Several pool threads can match, so the exchange() lets just the first of them throw.
	    const bool mine = (std::this_thread::get_id() == caller_) == oncaller_;
	    if ( mine && !thrown_.exchange(true) )
		{ running_--; throw std::bad_alloc(); }
	    // Keeps the other ranges busy after the throw: if execute() came back without waiting for
	    // them, running_ would not be 0 in the catch.
	    std::this_thread::sleep_for( std::chrono::milliseconds(20) );
	    const bool res = CountTask::doWork( s, e, thr );
	    running_--;
	    return res;
	}
	const bool		oncaller_;
	const std::thread::id	caller_;
	std::atomic<int>	running_ = 0, arrived_ = 0;
	std::atomic<bool>	thrown_ = false;
    };
    for ( bool oncaller : { true, false } )
    {
	SCOPED_TRACE( oncaller ? "caller's range" : "a pool thread's range" );
	Throwing t( oncaller );
	bool caught = false;
	try { t.execute(); }
	catch ( const std::bad_alloc& )
	    { caught = true; EXPECT_EQ( t.running_.load(), 0 ); }
	EXPECT_TRUE( caught );
	EXPECT_TRUE( t.thrown_ );
	// An exception skips doFinish(), unlike a range that returns false.
	EXPECT_EQ( t.nrfinish_, 0 );
    }
    CountTask after( 1000 );		// the pool still works
    EXPECT_TRUE( after.execute() );
    EXPECT_EQ( after.nrDone(), 1000 );
}

TEST( ParallelTask, FailedPrepareRunsNothing )
{
    CountTask t( 100 );
    t.prepok_ = false;
    EXPECT_FALSE( t.execute() );
    EXPECT_EQ( t.nrfinish_, 0 );
    EXPECT_EQ( t.ranges_.size(), 0u );
}

TEST( ParallelTask, CancellationStopsAndReturnsFalse )
{
    ThreadCountGuard g( 4 );
    CountTask t( 1000000 );
    CancellingTaskRunner tr( 1000 );
    EXPECT_FALSE( TaskRunner::execute(&tr,t) );
    EXPECT_TRUE( tr.wasCancelled() );
    // Ranges notice the cancel at their next shouldContinue(), so the count may pass 1000 a little
    // before all have stopped.
    EXPECT_LT( t.nrDone(), 1000000 );
    EXPECT_GE( t.nrDone(), 1000 );
    EXPECT_FALSE( t.finishsuccess_ );
}

TEST( TaskRunner, CancelBeforeNthTask )
{
    CountTask a( 10 ), b( 10 ), c( 10 );
    CancellingTaskRunner tr( -1, 2 );
    EXPECT_TRUE( tr.execute(a) );
    EXPECT_FALSE( tr.execute(b) );
    EXPECT_EQ( b.nrprepare_, 0 );
    EXPECT_TRUE( tr.wasCancelled() );
}

TEST( TaskRunner, NullRunnerRunsTheTask )
{
    CountTask t( 50 );
    EXPECT_TRUE( TaskRunner::execute(nullptr,t) );
    EXPECT_EQ( t.nrDone(), 50 );
}

TEST( ParallelTask, NestedTasksDoNotDeadlock )
{
    ThreadCountGuard g( 4 );
    struct Outer : ParallelTask
    {
	od_int64 nrIterations() const override { return 16; }
	bool doWork( od_int64 s, od_int64 e, int ) override
	{
	    // Each outer range blocks in inner.execute(), possibly on a pool thread, so that wait must
	    // not depend on another pool thread coming free. The 16 inner tasks of 100 give 1600.
	    for ( od_int64 i=s; i<=e; i++ )
	    { CountTask inner( 100 ); if ( !inner.execute() ) return false;
	      total_ += inner.nrDone(); }
	    return true;
	}
	std::atomic<od_int64> total_ = 0;
    } outer;
    ASSERT_TRUE( outer.execute() );
    EXPECT_EQ( outer.total_, 1600 );
}

TEST( Executor, RunsStepsUntilFinished )
{
    struct Steps : Executor
    {
	int nextStep() override { return ++n_ < 5 ? MoreToDo() : Finished(); }
	od_int64 nrDone() const override { return n_; }
	int n_ = 0;
    } ex;
    EXPECT_TRUE( ex.execute() );
    EXPECT_EQ( ex.n_, 5 );
    struct Err : Executor { int nextStep() override { return ErrorOccurred(); } } er;
    EXPECT_FALSE( er.execute() );
}
