/*
 * Connects notifiers to receiver objects and calls the receivers when a notifier is triggered.
 * Each connection is recorded on both sides, as a callback in the notifier's list and as the
 * notifier in the receiver's list, so whichever is destroyed first can remove itself from the
 * other. Changes to these lists are made under one recursive lock, since public methods call each
 * other while holding it. Triggering copies the list under the lock but runs the callbacks without
 * it.
 */
#include "callback.h"
#include <algorithm>
#include <mutex>

// Attach/detach bookkeeping crosses objects; one lock keeps it consistent.
static std::recursive_mutex& cbLock()
{ static std::recursive_mutex m; return m; }

// A member function on an object takes precedence over a static function; with neither set,
// nothing happens.
void CallBack::doCall( CallBacker* caller ) const
{
    if ( obj_ && fn_ )
	(obj_->*fn_)( caller );
    else if ( sfn_ )
	sfn_( caller );
}


CallBacker::CallBacker() {}
// Deliberately copies nothing: connections belong to the original object, and a copy starts
// without any.
CallBacker::CallBacker( const CallBacker& ) {}

CallBacker::~CallBacker()
{
    // Runs before the detaching, so receivers hear of the deletion first. Derived parts are
    // already destroyed by now, so they may use the pointer only as a CallBacker.
    if ( delnotif_ )
	delnotif_->doTrigger( this );
    detachAllNotifiers();
    delnotif_.reset();
}

NotifierAccess& CallBacker::objectToBeDeleted()
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    if ( !delnotif_ )
	delnotif_ = std::make_unique<NotifierAccess>( this );
    return *delnotif_;
}

// False only when onlyifnew is set and the callback is already there. Without onlyifnew a repeated
// attach is stored twice and is called twice per trigger.
bool CallBacker::attachCB( NotifierAccess& n, const CallBack& cb, bool onlyifnew )
{
    if ( onlyifnew )
	return n.notifyIfNotNotified( cb );
    n.notify( cb );
    return true;
}

void CallBacker::detachCB( NotifierAccess& n, const CallBack& cb )
{ n.remove( cb ); }

void CallBacker::detachAllNotifiers()
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    // removeReceiver() does not update this object's list, so the list is cleared here and the
    // loop walks a copy.
    const auto notifs = attachednotifs_;
    attachednotifs_.clear();
    for ( NotifierAccess* n : notifs )
	n->removeReceiver( this );
}

bool CallBacker::isNotifierAttached( const NotifierAccess* n ) const
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    return std::find( attachednotifs_.begin(), attachednotifs_.end(), n )
		!= attachednotifs_.end();
}

// Lists a notifier once, however many callbacks connect it to this object. Takes no lock itself;
// notify() calls it with the lock held.
void CallBacker::addNotif( NotifierAccess* n )
{
    if ( std::find(attachednotifs_.begin(),attachednotifs_.end(),n)
		== attachednotifs_.end() )
	attachednotifs_.push_back( n );
}

void CallBacker::removeNotif( NotifierAccess* n )
{
    attachednotifs_.erase( std::remove( attachednotifs_.begin(),
			   attachednotifs_.end(), n ), attachednotifs_.end() );
}


NotifierAccess::~NotifierAccess()
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    *alive_ = false;
    removeAll();
}

void NotifierAccess::notify( const CallBack& cb, bool first )
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    if ( first )
	cbs_.insert( cbs_.begin(), cb );
    else
	cbs_.push_back( cb );
    if ( cb.cbObj() )
	cb.cbObj()->addNotif( this );
}

bool NotifierAccess::notifyIfNotNotified( const CallBack& cb )
{
    // Held over both the test and the add, so two threads cannot both find the callback absent and
    // add it.
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    if ( isNotified(cb) ) return false;
    notify( cb );
    return true;
}

bool NotifierAccess::isNotified( const CallBack& cb ) const
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    return std::find( cbs_.begin(), cbs_.end(), cb ) != cbs_.end();
}

void NotifierAccess::remove( const CallBack& cb )
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    auto it = std::find( cbs_.begin(), cbs_.end(), cb );
    if ( it == cbs_.end() ) return;
    CallBacker* obj = it->cbObj();
    cbs_.erase( it );
    // The receiver forgets this notifier only after its last callback here is gone. If it had two
    // and one is removed, the link must stay, or its destructor would leave the other behind.
    if ( obj && std::none_of(cbs_.begin(),cbs_.end(),
		[obj](const CallBack& c){ return c.cbObj()==obj; }) )
	obj->removeNotif( this );
}

void NotifierAccess::removeAll()
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    for ( const CallBack& cb : cbs_ )
	if ( cb.cbObj() )
	    cb.cbObj()->removeNotif( this );
    cbs_.clear();
}

void NotifierAccess::removeReceiver( CallBacker* obj )
{
    std::lock_guard<std::recursive_mutex> lock( cbLock() );
    cbs_.erase( std::remove_if( cbs_.begin(), cbs_.end(),
		[obj](const CallBack& c){ return c.cbObj()==obj; } ),
		cbs_.end() );
}

void NotifierAccess::doTrigger( CallBacker* caller )
{
    if ( !enabled_ ) return;
    std::vector<CallBack> cbs;
    // Shares ownership of the flag that the destructor sets to false, so the flag can still be
    // read after a callback has destroyed this notifier. It is tested before any member for that
    // reason.
    std::shared_ptr<bool> alive;
    {
	std::lock_guard<std::recursive_mutex> lock( cbLock() );
	// The loop uses this snapshot, so callbacks added during a trigger wait for the next one.
	cbs = cbs_;
	alive = alive_;
    }
    for ( const CallBack& cb : cbs )
    {
	// A callback may remove others, destroy receivers or the notifier.
	if ( !*alive || !enabled_ ) return;
	// Skips callbacks detached since the snapshot, whose receiver may no longer exist.
	if ( !isNotified(cb) ) continue;
	cb.doCall( caller );
    }
}
