#include "paralleltask.h"
#include "errmsg.h"
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <thread>

// --- thread pool -----------------------------------------------------------

namespace
{
std::atomic<int> requestednrthreads_( 0 );
thread_local bool inpoolthread_ = false;

class ThreadPool
{
public:
    static ThreadPool& inst() { static ThreadPool p; return p; }

    void run( int nrjobs, const std::function<void(int)>& f )
    {
	if ( nrjobs <= 0 ) return;
	if ( nrjobs == 1 || inpoolthread_ )
	{
	    for ( int i=0; i<nrjobs; i++ ) f( i );
	    return;
	}
	ensureThreads( nrjobs-1 );
	struct Batch { std::mutex m; std::condition_variable cv; int left; };
	auto batch = std::make_shared<Batch>();
	batch->left = nrjobs - 1;
	{
	    std::lock_guard<std::mutex> lock( mtx_ );
	    for ( int i=1; i<nrjobs; i++ )
		queue_.push_back( [batch,&f,i]
		{
		    f( i );
		    std::lock_guard<std::mutex> bl( batch->m );
		    if ( --batch->left == 0 ) batch->cv.notify_all();
		} );
	}
	cv_.notify_all();
	const bool wasinpool = inpoolthread_;
	inpoolthread_ = true;	// nested parallel work stays on this thread
	f( 0 );
	inpoolthread_ = wasinpool;
	std::unique_lock<std::mutex> bl( batch->m );
	batch->cv.wait( bl, [&]{ return batch->left == 0; } );
    }

    ~ThreadPool()
    {
	{ std::lock_guard<std::mutex> lock( mtx_ ); stop_ = true; }
	cv_.notify_all();
	for ( auto& t : threads_ ) t.join();
    }

private:
    void ensureThreads( int n )
    {
	std::lock_guard<std::mutex> lock( mtx_ );
	while ( int(threads_.size()) < n )
	    threads_.emplace_back( [this]{ loop(); } );
    }

    void loop()
    {
	inpoolthread_ = true;
	while ( true )
	{
	    std::function<void()> job;
	    {
		std::unique_lock<std::mutex> lock( mtx_ );
		cv_.wait( lock, [this]{ return stop_ || !queue_.empty(); } );
		if ( stop_ && queue_.empty() ) return;
		job = std::move( queue_.front() );
		queue_.pop_front();
	    }
	    job();
	}
    }

    std::mutex				mtx_;
    std::condition_variable		cv_;
    std::deque<std::function<void()>>	queue_;
    std::vector<std::thread>		threads_;
    bool				stop_ = false;
};
}

int Threads::getNrProcessors()
{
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
	if ( res < 0 ) return false;
	reportProgress( nrDone() );
    }
}

TaskGroup::~TaskGroup()
{ for ( Task* t : tasks_ ) delete t; }

bool TaskGroup::execute()
{
    for ( Task* t : tasks_ )
    {
	if ( !shouldContinue() ) return false;
	curtask_ = t;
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
    if ( nrthreads > maxbysize ) nrthreads = int( maxbysize < 1 ? 1 : maxbysize );
    if ( nrthreads > maxNrThreads() ) nrthreads = maxNrThreads();
    if ( nrthreads < 1 ) nrthreads = 1;

    if ( !doPrepare(nrthreads) )
	return false;

    std::atomic<bool> allok( true );
    if ( nriter > 0 )
    {
	Threads::runOnPool( nrthreads, [&]( int idx )
	{
	    const od_int64 start = nriter * idx / nrthreads;
	    const od_int64 stop = nriter * (idx+1) / nrthreads - 1;
	    if ( stop < start ) return;
	    if ( !shouldContinue() || !doWork(start,stop,idx) )
		allok = false;
	} );
    }
    const bool success = allok && shouldContinue();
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
	int prev = lastpct_.load();
	// Only one thread prints each ten percent.
	while ( pct/10 > prev/10 )
	{
	    if ( lastpct_.compare_exchange_weak(prev,pct) )
	    {
		std::fprintf( stderr, "  %s: %d%%\n",
			t.name().isEmpty() ? "Task" : t.name().buf(), pct );
		break;
	    }
	}
    }
    od_int64		total_;
    std::atomic<int>	lastpct_ = 0;
};
}

bool TextTaskRunner::execute( Task& t )
{
    TextObserver obs( t.totalNr() );
    TaskObserver* old = t.observer();
    if ( !quiet_ ) t.setObserver( &obs );
    const bool res = t.execute();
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
    nrrun_++;
    if ( beforetasknr_ > 0 && nrrun_ >= beforetasknr_ )
    { cancelled_ = true; return false; }
    TaskObserver* old = t.observer();
    t.setObserver( this );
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
