#pragma once
// Tasks: long work with progress and cancellation, run through a TaskRunner.

#include "callback.h"
#include "threadlock.h"
#include "uistring.h"

class Task;

// Told of progress from whichever thread does the work; must be thread-safe.
class mExpBasic TaskObserver
{
public:
    virtual		~TaskObserver()		{}
    virtual void	progressed(Task&,od_int64 nrdone)	{}
};

class mExpBasic Task : public CallBacker
{
public:
    enum Control	{ Run, Pause, Stop };

			Task( const char* nm=nullptr ) : name_(nm)	{}
    virtual		~Task()			{}

    virtual bool	execute()		= 0;
    virtual uiString	uiMessage() const	{ return uiString(); }
    virtual uiString	uiNrDoneText() const	{ return uiString("Nr Done"); }
    virtual od_int64	nrDone() const		{ return -1; }
    virtual od_int64	totalNr() const		{ return -1; }

    const BufferString&	name() const		{ return name_; }
    void		setName( const char* nm ) { name_ = nm; }

    virtual void	controlWork( Control c ) { control_ = c; }
    Control		getState() const	{ return control_; }
    // False once a stop was asked for.
    virtual bool	shouldContinue()	{ return control_ != Stop; }
    void		cancel()		{ controlWork( Stop ); }

    void		setObserver( TaskObserver* o )	{ observer_ = o; }
    TaskObserver*	observer() const	{ return observer_; }

    static uiString	stdNrDoneText()	{ return uiString("Nr Done"); }

protected:
    BufferString	name_;
    std::atomic<Control> control_ = Run;
    TaskObserver*	observer_ = nullptr;
    void		reportProgress( od_int64 nrdone )
			{ if ( observer_ ) observer_->progressed( *this, nrdone ); }
};


// Work done in steps: nextStep() returns MoreToDo(), Finished() or
// ErrorOccurred().
class mExpBasic Executor : public Task
{
public:
			Executor( const char* nm=nullptr ) : Task(nm)	{}
    static int		ErrorOccurred()	{ return -1; }
    static int		Finished()	{ return 0; }
    static int		MoreToDo()	{ return 1; }
    static int		WarningAvailable() { return 2; }

    virtual int		nextStep()	= 0;
    // One step, with the stop check; returns what nextStep() gave.
    int			doStep();
    bool		execute() override;
};
typedef Executor SequentialTask;


// One task after another; fails at the first failure.
class mExpBasic TaskGroup : public Task
{
public:
			~TaskGroup();
    void		addTask( Task* t )	{ tasks_.push_back( t ); }
    bool		execute() override;
    void		controlWork(Control) override;
    uiString		uiMessage() const override;
protected:
    std::vector<Task*>	tasks_;
    Task*		curtask_ = nullptr;
};


class mExpBasic TaskRunner
{
public:
    virtual		~TaskRunner()		{}
    // False on failure or cancel.
    virtual bool	execute(Task&)		= 0;
    // tr null: the task runs as it is.
    static bool		execute(TaskRunner* tr,Task&);
    virtual bool	wasCancelled() const	{ return cancelled_; }
protected:
    bool		cancelled_ = false;
};


// Prints the task's name, progress and message to a stream (stderr default).
class mExpBasic TextTaskRunner : public TaskRunner
{
public:
			TextTaskRunner( bool quiet=false ) : quiet_(quiet) {}
    bool		execute(Task&) override;
protected:
    bool		quiet_;
};


// For tests: stops the task once it reported N done, or refuses to run the
// N-th task it is given (counting from 1).
class mExpBasic CancellingTaskRunner : public TaskRunner, public TaskObserver
{
public:
			CancellingTaskRunner( od_int64 afternrdone,
					      int beforetasknr=-1 )
			    : afternrdone_(afternrdone)
			    , beforetasknr_(beforetasknr)	{}
    bool		execute(Task&) override;
    void		progressed(Task&,od_int64) override;
    int			nrTasksRun() const	{ return nrrun_; }
protected:
    od_int64		afternrdone_;
    int			beforetasknr_;
    int			nrrun_ = 0;
};
