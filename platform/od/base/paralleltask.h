#pragma once
// Work over [0, nrIterations()) split into contiguous ranges that run at once
// on the platform's threads. doPrepare() runs once first, doFinish() once
// after every doWork(); a failed doPrepare() runs neither. An exception from
// doWork() (std::bad_alloc) comes out of execute() on the caller's thread
// once every range started has ended; doFinish() does not run then.

#include "task.h"
#include <functional>

class mExpBasic ParallelTask : public Task
{
public:
			ParallelTask( const char* nm=nullptr ) : Task(nm) {}
    virtual		~ParallelTask()			{}
    uiString		uiMessage() const override	{ return uiString(); }
    uiString		uiNrDoneText() const override	{ return sPosFinished(); }
    virtual od_int64	nrIterations() const		= 0;

    bool		execute() override	{ return executeParallel(true); }
    bool		executeParallel(bool parallel);

    od_int64		nrDone() const override	{ return nrdone_; }
    od_int64		totalNr() const override { return nrIterations(); }
    void		enableNrDoneCounting( bool yn ) { countnrdone_ = yn; }

    static uiString	sPosFinished()	{ return uiString("Positions done"); }
    static uiString	sTrcFinished()	{ return uiString("Traces done"); }

protected:
    // stop is inclusive.
    virtual bool	doWork(od_int64 start,od_int64 stop,int threadidx) = 0;
    virtual bool	doPrepare( int nrthreads )	{ return true; }
    virtual bool	doFinish( bool success )	{ return success; }
    virtual int		minThreadSize() const		{ return 1; }
    virtual int		maxNrThreads() const		{ return 1<<20; }

    void		addToNrDone(od_int64 nr);
    // Counts in batches; call once per loop index.
    void		quickAddToNrDone( od_int64 loopidx )
			{ if ( loopidx % 64 == 63 ) addToNrDone( 64 ); }

    // A cache line of its own: every thread writes it, and the members
    // around it (the task's state, a subclass's data) are read per item.
    alignas(64) std::atomic<od_int64> nrdone_ = 0;
    alignas(64) bool	countnrdone_ = true;
};

namespace Threads
{
    // Runs f(threadidx) for every index on the pool; the caller runs index
    // 0 and then the indices no pool thread has taken yet, so a job must
    // not wait for another one to start. Inside a pool thread everything
    // runs on that thread (no deadlock). The first exception of a job is
    // thrown here once all jobs started have ended; the others are skipped.
    mGlobal(Basic) void runOnPool(int nrjobs,const std::function<void(int)>& f);
}
