/*
 * Connects event sources to receivers. A CallBack pairs a receiver with a member function, or
 * holds a plain function. A NotifierAccess keeps a list of them, and CallBacker is the base class
 * for receivers and owners. The two sides store raw pointers to each other, in attachednotifs_ and
 * cbs_, so both lists have to change together. A payload crosses the single CallBacker* argument
 * inside a CBCapsule, which the receiver opens with an unpack macro.
 */
#pragma once
// Callbacks and notifiers. A receiver (CallBacker) and a notifier may be
// destroyed in either order: whichever goes first detaches from the other.
// Notifications run on the calling thread (the GUI thread in practice).

#include "commondefs.h"
#include <memory>
#include <vector>

class CallBacker;
class NotifierAccess;
typedef void (CallBacker::*CallBackFunction)(CallBacker*);
typedef void (*StaticCallBackFunction)(CallBacker*);

class mExpBasic CallBack
{
public:
			CallBack() {}
			CallBack( CallBacker* o, CallBackFunction f )
			    : obj_(o), fn_(f)		{}
			CallBack( StaticCallBackFunction f ) : sfn_(f)	{}

    // A member callback needs both object and function, a static one just its function; a
    // default-built CallBack gives false.
    bool		willCall() const	{ return (obj_ && fn_) || sfn_; }
    void		doCall(CallBacker*) const;
    CallBacker*		cbObj() const		{ return obj_; }
    // The object takes part in the comparison, so the same method on two receivers counts as two
    // different callbacks.
    bool		operator==( const CallBack& o ) const
			{ return obj_==o.obj_ && fn_==o.fn_ && sfn_==o.sfn_; }

protected:
    CallBacker*		obj_ = nullptr;
    CallBackFunction	fn_ = nullptr;
    StaticCallBackFunction sfn_ = nullptr;
};

// The cast drops the receiver's own class from the function's type, so clss must derive from
// CallBacker, obj must really be a clss, and fn must take one CallBacker*.
#define mCB(obj,clss,fn) \
    CallBack( static_cast<clss*>(obj), static_cast<CallBackFunction>(&clss::fn) )
#define mSCB(fn) CallBack( fn )


class mExpBasic CallBacker
{
public:
			CallBacker();
			CallBacker( const CallBacker& );
    // Attachments belong to the object, not to its value, so assignment leaves the target's own
    // list as it was.
    CallBacker&		operator=( const CallBacker& )	{ return *this; }
    virtual		~CallBacker();

    bool		attachCB(NotifierAccess&,const CallBack&,
				 bool onlyifnew=false);
    void		detachCB(NotifierAccess&,const CallBack&);
    void		detachAllNotifiers();
    bool		isNotifierAttached(const NotifierAccess*) const;

    // Raised when this object starts its destruction.
    NotifierAccess&	objectToBeDeleted();

private:
    friend class	NotifierAccess;
    std::vector<NotifierAccess*> attachednotifs_;
    // NotifierAccess is still incomplete here, so the destructor has to be defined where the full
    // class is known.
    std::unique_ptr<NotifierAccess> delnotif_;
    void		addNotif(NotifierAccess*);
    void		removeNotif(NotifierAccess*);
};

#define mAttachCB(notif,func) \
    attachCB( notif, CallBack(this,static_cast<CallBackFunction>(&func)) )
#define mDetachCB(notif,func) \
    detachCB( notif, CallBack(this,static_cast<CallBackFunction>(&func)) )


class mExpBasic NotifierAccess
{
public:
			NotifierAccess( CallBacker* cber=nullptr )
			    : cber_(cber), alive_(std::make_shared<bool>(true)) {}
			// Receivers keep this object's address in attachednotifs_, and a copy would have
			// another address.
			NotifierAccess( const NotifierAccess& ) = delete;
    NotifierAccess&	operator=( const NotifierAccess& ) = delete;
    virtual		~NotifierAccess();

    void		notify(const CallBack&,bool first=false);
    bool		notifyIfNotNotified(const CallBack&);
    void		remove(const CallBack&);
    void		removeAll();
    int			nrCallBacks() const	{ return int(cbs_.size()); }
    bool		isNotified(const CallBack&) const;

    bool		isEnabled() const	{ return enabled_; }
    // Returns the former state so that the caller can put it back later.
    bool		enable( bool yn=true )
			{ const bool old = enabled_; enabled_ = yn; return old; }
    bool		disable()		{ return enable( false ); }
    CallBacker*		cber() const		{ return cber_; }

    // Calls every callback attached when the trigger started, unless it was
    // removed (or its receiver destroyed) meanwhile.
    void		doTrigger(CallBacker* caller);

protected:
    friend class	CallBacker;
    CallBacker*		cber_;
    std::vector<CallBack> cbs_;
    bool		enabled_ = true;
    std::shared_ptr<bool> alive_;

    void		removeReceiver(CallBacker*);
};


template <class T>
class Notifier : public NotifierAccess
{
public:
			Notifier( T* owner=nullptr ) : NotifierAccess(owner) {}
    void		trigger()		{ doTrigger( cber_ ); }
    void		trigger( CallBacker* c ) { doTrigger( c ); }
    void		trigger( T& t )		{ doTrigger( &t ); }
};


// A callback's data, handed over as the CallBacker* argument.
template <class C>
class CBCapsule : public CallBacker
{
public:
			CBCapsule( const C& d, CallBacker* c )
			    : data(d), caller(c)	{}
    C			data;
    CallBacker*		caller;
};

// Expands to two declarations, so it cannot be the sole statement of an if. When cb is null or
// carries another type, the cast gives null and var becomes T().
#define mCBCapsuleUnpack(T,var,cb) \
    CBCapsule<T>* cb##caps = dynamic_cast<CBCapsule<T>*>(cb); \
    T var = cb##caps ? cb##caps->data : T()
// Without a matching capsule, cber falls back to cb itself, the object that was passed.
#define mCBCapsuleUnpackWithCaller(T,var,cber,cb) \
    CBCapsule<T>* cb##caps = dynamic_cast<CBCapsule<T>*>(cb); \
    T var = cb##caps ? cb##caps->data : T(); \
    CallBacker* cber = cb##caps ? cb##caps->caller : cb


template <class T,class C>
class CNotifier : public NotifierAccess
{
public:
			CNotifier( T* owner=nullptr ) : NotifierAccess(owner) {}
    void		trigger( C c )		{ trigger( c, cber_ ); }
    // The capsule lives on this stack frame, so a receiver must copy the data and not keep the
    // pointer.
    void		trigger( C c, CallBacker* caller )
			{ CBCapsule<C> caps( c, caller ); doTrigger( &caps ); }
};


// Blocks a notifier for its lifetime.
class mExpBasic NotifyStopper
{
public:
			// Stoppers can nest: the inner one saves false and puts false back, so the outer one
			// keeps its effect.
			NotifyStopper( NotifierAccess& n )
			    : n_(n), old_(n.disable())	{}
			~NotifyStopper()	{ n_.enable( old_ ); }
    void		enableNotification()	{ n_.enable( old_ ); }
private:
    NotifierAccess&	n_;
    bool		old_;
};
