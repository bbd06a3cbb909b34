/*
 * Checks that notifiers reach their receivers with the right caller and data, and that connections
 * end properly whichever side is destroyed first. Small sender and receiver classes record calls
 * in plain fields, and inner scopes set the order of destruction. Further cases cover deletion
 * during a trigger, nested blocking, removal and the deletion notice.
 */
#include "callback.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
class Sender : public CallBacker
{
public:
		// Each notifier is given its owner, which receivers then get as the caller.
		Sender() : changed(this), valuechanged(this) {}
    Notifier<Sender>		changed;
    CNotifier<Sender,int>	valuechanged;
};

class Receiver : public CallBacker
{
public:
    void	changedCB( CallBacker* cb )	{ nrcalls++; lastcaller = cb; }
    void	valueCB( CallBacker* cb )
		{ mCBCapsuleUnpackWithCaller( int, val, caller, cb );
		  lastval = val; lastcaller = caller; }
    void	attachTo( Sender& s ) { mAttachCB( s.changed, Receiver::changedCB ); }
    int		nrcalls = 0;
    int		lastval = 0;
    CallBacker*	lastcaller = nullptr;
};

// Deletes another receiver from within a notification.
class Killer : public CallBacker
{
public:
    void	killCB( CallBacker* ) { victim.reset(); }
    std::unique_ptr<Receiver> victim;
};
}

TEST( Notifier, CallsWithCallerAndData )
{
    Sender s; Receiver r;
    s.changed.notify( mCB(&r,Receiver,changedCB) );
    s.valuechanged.notify( mCB(&r,Receiver,valueCB) );
    s.changed.trigger();
    EXPECT_EQ( r.nrcalls, 1 );
    EXPECT_EQ( r.lastcaller, &s );
    s.valuechanged.trigger( 42 );
    EXPECT_EQ( r.lastval, 42 );
    EXPECT_EQ( r.lastcaller, &s );
}

TEST( Notifier, ReceiverDestroyedFirstIsDetached )
{
    Sender s;
    {
	// The inner scope destroys the receiver while the sender lives on; its callback must be gone
	// afterwards.
	Receiver r;
	r.attachTo( s );
	EXPECT_EQ( s.changed.nrCallBacks(), 1 );
    }
    EXPECT_EQ( s.changed.nrCallBacks(), 0 );
    s.changed.trigger();	// would call a dead object otherwise
}

TEST( Notifier, SenderDestroyedFirstLeavesReceiverSafe )
{
    Receiver r;
    {
	Sender s;
	r.attachTo( s );
	EXPECT_TRUE( r.isNotifierAttached(&s.changed) );
    }
    EXPECT_FALSE( r.isNotifierAttached(nullptr) );
    r.detachAllNotifiers();	// must not touch the dead notifier
    SUCCEED();
}

TEST( Notifier, ReceiverDeletedDuringTriggerIsNotCalled )
{
    Sender s; Killer k;
    k.victim = std::make_unique<Receiver>();
    Receiver* victim = k.victim.get();
    // Registration order matters: the killer must be called before the victim for the deletion to
    // happen ahead of the victim's turn.
    s.changed.notify( mCB(&k,Killer,killCB) );
    victim->attachTo( s );
    s.changed.trigger();	// Killer runs first and deletes the victim
    // Only the killer's own callback remains.
    EXPECT_EQ( s.changed.nrCallBacks(), 1 );
}

TEST( Notifier, StopperBlocksAndRestores )
{
    Sender s; Receiver r; r.attachTo( s );
    {
	NotifyStopper ns( s.changed );
	s.changed.trigger();
	EXPECT_EQ( r.nrcalls, 0 );
	{
	    // When this stopper ends it must restore the blocked state it found, not simply enable the
	    // notifier.
	    NotifyStopper inner( s.changed );
	}
	s.changed.trigger();	// still blocked by the outer stopper
	EXPECT_EQ( r.nrcalls, 0 );
    }
    s.changed.trigger();
    EXPECT_EQ( r.nrcalls, 1 );
}

TEST( Notifier, RemoveDetachesOneCallback )
{
    Sender s; Receiver r;
    s.changed.notify( mCB(&r,Receiver,changedCB) );
    s.valuechanged.notify( mCB(&r,Receiver,valueCB) );
    // Removal concerns this notifier only; the same receiver's callback on the other one must
    // survive.
    s.changed.remove( mCB(&r,Receiver,changedCB) );
    EXPECT_FALSE( r.isNotifierAttached(&s.changed) );
    EXPECT_TRUE( r.isNotifierAttached(&s.valuechanged) );
    s.changed.trigger();
    EXPECT_EQ( r.nrcalls, 0 );
}

TEST( CallBacker, DeletionNotifierFires )
{
    Receiver watcher;
    // Held by pointer so that the test chooses the moment of destruction.
    auto r = std::make_unique<Receiver>();
    r->objectToBeDeleted().notify( mCB(&watcher,Receiver,changedCB) );
    // Kept only to compare addresses after the object is gone; it is not dereferenced.
    CallBacker* raw = r.get();
    r.reset();
    EXPECT_EQ( watcher.nrcalls, 1 );
    EXPECT_EQ( watcher.lastcaller, raw );
}
