#pragma once
// Plain locks with scoped lockers.

#include "commondefs.h"
#include <atomic>
#include <mutex>

namespace Threads
{
class Mutex
{
public:
    void		lock()		{ m_.lock(); }
    void		unLock()	{ m_.unlock(); }
    bool		tryLock()	{ return m_.try_lock(); }
    std::mutex&		stdMutex()	{ return m_; }
private:
    std::mutex		m_;
};

class MutexLocker
{
public:
			MutexLocker( Mutex& m ) : m_(m)	{ m_.lock(); }
			~MutexLocker()		{ if ( locked_ ) m_.unLock(); }
    void		unLock()		{ if ( locked_ ) { m_.unLock(); locked_ = false; } }
    void		reLock()		{ if ( !locked_ ) { m_.lock(); locked_ = true; } }
private:
    Mutex&		m_;
    bool		locked_ = true;
};

class Lock : public Mutex {};
class Locker : public MutexLocker
{
public:
			Locker( Lock& l ) : MutexLocker(l)	{}
};

template <class T> using Atomic = std::atomic<T>;

// Number of threads the platform uses for parallel work (1: deterministic).
mGlobal(Basic) int getNrProcessors();
mGlobal(Basic) void setNrThreads(int); // 0: back to the hardware's count
mGlobal(Basic) int getNrThreads();
}
