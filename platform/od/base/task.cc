#include "paralleltask.h"
#include "errmsg.h"
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

// --- thread pool -----------------------------------------------------------

namespace
{
// Zero means no request, so the processor count is used.
std::atomic<int> requestednrthreads_( 0 );
// True on pool threads, and on a caller while it works inside run().
thread_local bool inpoolthread_ = false;

// Spinning a moment before sleeping keeps a pool that gets work in quick
// succession (a split per trace) from paying a wake-up per job.
const std::chrono::microseconds sSpinTime( 50 );

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Calls pred() until it is true or the spin time is over.
template <class Pred>
bool spinFor( Pred pred )
{
    const auto end = std::chrono::steady_clock::now() + sSpinTime;
    while ( true )
    {
	// Polls 64 times between clock reads, which keeps the reads from dominating the loop.
	for ( int i=0; i<64; i++ )
	{
	    if ( pred() ) return true;
	    cpuRelax();
	}
	if ( std::chrono::steady_clock::now() >= end ) return pred();
    }
}

// For the queue: held for a few instructions, so a waiter spins instead of
// sleeping in the system.
class SpinLock
{
public:
    void lock()
    {
	int n = 0;
	while ( flag_.test_and_set(std::memory_order_acquire) )
	    { if ( ++n % 64 == 0 ) std::this_thread::yield(); else cpuRelax(); }
    }
    void unlock()	{ flag_.clear( std::memory_order_release ); }
private:
    std::atomic_flag	flag_ = ATOMIC_FLAG_INIT;
};

class ThreadPool
{
public:
    static ThreadPool& inst() { static ThreadPool p; return p; }

    // Blocks until every job has returned. Job 0 always runs on the caller.
    void run( int nrjobs, const std::function<void(int)>& f )
    {
	if ( nrjobs <= 0 ) return;
	// Nested calls run their jobs in order on this thread. If they queued work and waited instead,
	// pool threads could end up waiting for each other.
	if ( nrjobs == 1 || inpoolthread_ )
	{
	    for ( int i=0; i<nrjobs; i++ ) f( i );
	    return;
	}
	ensureThreads( nrjobs-1 );
	// Shared ownership is needed because the thread that finishes the last job still uses the
	// batch's mutex and condition after the count reaches zero, when this call may already have
	// returned.
	auto batch = std::make_shared<Batch>( f, nrjobs );
	{
	    std::lock_guard<SpinLock> lock( qlock_ );
	    queue_.push_back( batch );
	}
	// Raised before the sleeper count is read, while loop() raises the sleeper count before it
	// tests this one. So at least one side sees the other. Taking the sleep mutex before notifying
	// then covers a thread that has tested the condition but isn't waiting yet.
	nrqueued_++;
	if ( nrsleeping_.load() > 0 )
	{
	    { std::lock_guard<std::mutex> lock( sleepm_ ); }
	    if ( nrjobs-1 >= nrsleeping_.load() )
		cv_.notify_all();
	    else
		for ( int i=1; i<nrjobs; i++ ) cv_.notify_one();
	}

	const bool wasinpool = inpoolthread_;
	inpoolthread_ = true;	// nested parallel work stays on this thread
	batch->runJob( 0 );
	// Jobs no pool thread has taken yet run here.
	while ( runOne(batch) ) {}
	inpoolthread_ = wasinpool;
	Batch& b = *batch;
	if ( !spinFor( [&b]{ return b.left_.load() == 0; } ) )
	{
	    std::unique_lock<std::mutex> bl( b.m_ );
	    b.cv_.wait( bl, [&b]{ return b.left_.load() == 0; } );
	}
	// Only now that no job uses f any more
	if ( b.error_ )
	    std::rethrow_exception( b.error_ );
    }

    ~ThreadPool()
    {
	stop_ = true;
	{ std::lock_guard<std::mutex> lock( sleepm_ ); }
	cv_.notify_all();
	for ( auto& t : threads_ ) t.join();
    }

private:
    // One run(): job 0 runs on the caller; the others are claimed one by
    // one, by pool threads or by the caller.
    struct Batch
    {
	Batch( const std::function<void(int)>& f, int n )
	    : f_(f), nrjobs_(n), next_(1), left_(n-1)	{}
	// An exception (std::bad_alloc) would end the process on a pool
	// thread: the first one is kept for the caller, and the jobs not
	// started yet are skipped.
	void runJob( int idx )
	{
	    if ( failed_.load() )
		return;
	    try { f_( idx ); }
	    catch ( ... )
	    {
		std::lock_guard<std::mutex> lock( m_ );
		if ( !error_ )
		    error_ = std::current_exception();
		failed_ = true;
	    }
	}

	const std::function<void(int)>&	f_;
	const int			nrjobs_;
	std::atomic<int>		next_;
	std::atomic<int>		left_;	// claimed jobs not finished
	std::mutex			m_;
	std::condition_variable		cv_;
	std::atomic<bool>		failed_ = false;
	std::exception_ptr		error_;	// under m_ until all ended
    };

    // Claims and runs one job of the batch; false when none is left.
    bool runOne( const std::shared_ptr<Batch>& bp )
    {
	Batch& b = *bp;
	const int idx = b.next_++;
	if ( idx >= b.nrjobs_ ) return false;
	if ( idx == b.nrjobs_-1 )
	{
	    // Every job claimed: out of the queue.
	    std::lock_guard<SpinLock> lock( qlock_ );
	    for ( auto it=queue_.begin(); it!=queue_.end(); ++it )
		if ( it->get() == &b )
		    { queue_.erase( it ); nrqueued_--; break; }
	}
	b.runJob( idx );
	if ( --b.left_ == 0 )
	{
	    // Under the lock: the waiter checks the count under it.
	    { std::lock_guard<std::mutex> bl( b.m_ ); }
	    b.cv_.notify_all();
	}
	return true;
    }

    // A thread that cannot be had (no memory for its stack): the pool
    // goes on with those it has, and the caller runs the jobs they leave.
    void ensureThreads( int n )
    {
	std::lock_guard<std::mutex> lock( threadsm_ );
	try
	{
	    while ( int(threads_.size()) < n )
		threads_.emplace_back( [this]{ loop(); } );
	}
	catch ( const std::system_error& ) {}
    }

    void loop()
    {
	inpoolthread_ = true;
	while ( true )
	{
	    if ( !spinFor( [this]{ return nrqueued_.load() > 0 || stop_; } ) )
	    {
		std::unique_lock<std::mutex> lock( sleepm_ );
		nrsleeping_++;
		cv_.wait( lock, [this]{ return nrqueued_.load() > 0 || stop_; } );
		nrsleeping_--;
	    }
	    std::shared_ptr<Batch> batch;
	    {
		std::lock_guard<SpinLock> lock( qlock_ );
		if ( !queue_.empty() ) batch = queue_.front();
	    }
	    if ( batch ) runOne( batch );
	    else if ( stop_ ) return;
	}
    }

    SpinLock				qlock_;
    std::deque<std::shared_ptr<Batch>>	queue_;	// with unclaimed jobs
    std::atomic<int>			nrqueued_ = 0;
    std::mutex				sleepm_;
    std::condition_variable		cv_;
    std::atomic<int>			nrsleeping_ = 0;
    std::mutex				threadsm_;
    std::vector<std::thread>		threads_;
    std::atomic<bool>			stop_ = false;
};
}

int Threads::getNrProcessors()
{
    // The library may return 0 when the number is unknown.
    const unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 1;
}

void Threads::setNrThreads( int n ) { requestednrthreads_ = n < 0 ? 0 : n; }

int Threads::getNrThreads()
{
    const int req = requestednrthreads_;
    return req > 0 ? req : getNrProcessors();
}

void Threads::runOnPool( int nrjobs, const std::function<void(int)>& f )
{ ThreadPool::inst().run( nrjobs, f ); }


// --- Executor, TaskGroup ---------------------------------------------------

int Executor::doStep()
{
    if ( !shouldContinue() ) return ErrorOccurred();
    return nextStep();
}

bool Executor::execute()
{
    while ( true )
    {
	const int res = doStep();
	if ( res == Finished() ) return true;
	// Any other positive result, including WarningAvailable(), continues the loop.
	if ( res < 0 ) return false;
	reportProgress( nrDone() );
    }
}

// The group owns the tasks added to it.
TaskGroup::~TaskGroup()
{ for ( Task* t : tasks_ ) delete t; }

bool TaskGroup::execute()
{
    for ( Task* t : tasks_ )
    {
	if ( !shouldContinue() ) return false;
	curtask_ = t;
	// Progress goes straight from the subtask to the group's observer, with the subtask's own
	// count.
	t->setObserver( observer_ );
	const bool ok = t->execute();
	curtask_ = nullptr;
	if ( !ok ) return false;
    }
    return true;
}

void TaskGroup::controlWork( Control c )
{
    Task::controlWork( c );
    // Passes a stop on to the running subtask, which checks its own state and not the group's.
    if ( curtask_ ) curtask_->controlWork( c );
}

uiString TaskGroup::uiMessage() const
{ return curtask_ ? curtask_->uiMessage() : uiString(); }


// --- ParallelTask ----------------------------------------------------------

void ParallelTask::addToNrDone( od_int64 nr )
{
    if ( !countnrdone_ || nr <= 0 ) return;
    const od_int64 now = (nrdone_ += nr);
    reportProgress( now );
}

bool ParallelTask::executeParallel( bool parallel )
{
    nrdone_ = 0;
    const od_int64 nriter = nrIterations();
    if ( nriter < 0 ) return false;
    if ( !shouldContinue() ) return false;

    int nrthreads = parallel ? Threads::getNrThreads() : 1;
    const int minsz = minThreadSize() < 1 ? 1 : minThreadSize();
    const od_int64 maxbysize = nriter / minsz;
    // Each thread should get at least the minimum size: 100 iterations with minimum 30 allow 3
    // threads.
    if ( nrthreads > maxbysize ) nrthreads = int( maxbysize < 1 ? 1 : maxbysize );
    if ( nrthreads > maxNrThreads() ) nrthreads = maxNrThreads();
    if ( nrthreads < 1 ) nrthreads = 1;

    // Called with the final thread count, before any work starts. On failure doFinish() isn't
    // called.
    if ( !doPrepare(nrthreads) )
	return false;

    std::atomic<bool> allok( true );
    if ( nriter > 0 )
    {
	Threads::runOnPool( nrthreads, [&]( int idx )
	{
	    // Consecutive ranges without gaps, both ends included: 10 iterations on 3 threads give
	    // 0-2, 3-5 and 6-9.
	    const od_int64 start = nriter * idx / nrthreads;
	    const od_int64 stop = nriter * (idx+1) / nrthreads - 1;
	    if ( stop < start ) return;
	    if ( !shouldContinue() || !doWork(start,stop,idx) )
		allok = false;
	} );
    }
    const bool success = allok && shouldContinue();
    // Runs after failure or a stop as well, and with zero iterations, and is told the outcome.
    const bool res = doFinish( success );
    return res && success;
}


// --- Runners ---------------------------------------------------------------

bool TaskRunner::execute( TaskRunner* tr, Task& t )
{ return tr ? tr->execute( t ) : t.execute(); }

namespace
{
class TextObserver : public TaskObserver
{
public:
    TextObserver( od_int64 total ) : total_(total) {}
    void progressed( Task& t, od_int64 nrdone ) override
    {
	if ( total_ <= 0 ) return;
	const int pct = int( 100 * nrdone / total_ );
	if ( pct/10 <= lastpct_.load()/10 )
	    return;
	// One thread prints each ten percent, in order
	std::lock_guard<std::mutex> lock( printlock_ );
	if ( pct/10 <= lastpct_.load()/10 )
	    return;
	lastpct_ = pct;
	std::fprintf( stderr, "  %s: %d%%\n",
		      t.name().isEmpty() ? "Task" : t.name().buf(), pct );
    }
    od_int64		total_;
    std::atomic<int>	lastpct_ = 0;
    std::mutex		printlock_;
};
}

bool TextTaskRunner::execute( Task& t )
{
    TextObserver obs( t.totalNr() );
    TaskObserver* old = t.observer();
    if ( !quiet_ ) t.setObserver( &obs );
    const bool res = t.execute();
    // The observer lives on this stack frame, so it must be taken off the task before returning.
    t.setObserver( old );
    cancelled_ = t.getState() == Task::Stop;
    if ( !res && !quiet_ )
    {
	const uiString msg = t.uiMessage();
	if ( !msg.isEmpty() )
	    std::fprintf( stderr, "  %s\n", msg.getFullString() );
    }
    return res;
}

bool CancellingTaskRunner::execute( Task& t )
{
    // Refused tasks count too. With beforetasknr_ 2, the first task runs and all later ones are
    // refused.
    nrrun_++;
    if ( beforetasknr_ > 0 && nrrun_ >= beforetasknr_ )
    { cancelled_ = true; return false; }
    TaskObserver* old = t.observer();
    t.setObserver( this );
    // Zero stops the task before it begins, without waiting for a report; a negative value turns
    // this stop off.
    if ( afternrdone_ == 0 ) t.controlWork( Task::Stop );
    const bool res = t.execute();
    t.setObserver( old );
    if ( t.getState() == Task::Stop ) cancelled_ = true;
    return res;
}

void CancellingTaskRunner::progressed( Task& t, od_int64 nrdone )
{
    if ( afternrdone_ >= 0 && nrdone >= afternrdone_ )
	t.controlWork( Task::Stop );
}
