#pragma once

#include "processexp.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

/*!\brief One child program with pipes to its standard input and output and
  its standard error in a private log file.

  The child is started from an argument vector (never through a shell) in a
  process group of its own, so termination also reaches what it started;
  ending the child always ends its whole group. Writes never raise SIGPIPE
  in the host: a child that went away makes them fail. Every wait also
  watches the child itself, so one that exits while something it started
  keeps its pipes open ends the wait at once; one whose output ended or
  whose input lost its reader is given a moment to be seen gone, so that
  the failure names how it ended. Its standard error passes
  through the host into the log, which keeps only its start and its end
  (logHeadBytes() and logTailBytes()) so that a child cannot fill the disk.
  One object is used by one thread at a time; starting children from several
  threads at once is safe.
*/

class mExpProcess ChildProcess
{
public:
    static constexpr int StillActive = 259;	//!< exit code while running

			ChildProcess();
			~ChildProcess();	//!< ends a running child
			ChildProcess(const ChildProcess&) = delete;
    ChildProcess&	operator=(const ChildProcess&) = delete;

    bool		start(const std::vector<std::string>& argv,
			      const std::string& stderrPath,std::string& err);
			/*!< argv[0] is searched on PATH when it holds no '/'.
			     The log file is created exclusively with mode 0600;
			     an empty path drops standard error. */

    // timeoutMs < 0: no limit. All fail once the child itself has ended.
    bool		writeAll(const void*,size_t,int timeoutMs=-1);
    bool		readExact(void*,size_t,int timeoutMs=-1);
			//!< false on EOF, error, deadline or the child's end
    bool		readToEnd(std::string& out,size_t cap,int timeoutMs);
			/*!< Reads until EOF, or until the child ended and what
			     it wrote is read. False when more than cap bytes
			     arrive or the deadline passes. */
    void		closeInput();	//!< the child sees EOF on its stdin

    int			exitCodeNoWait();
			/*!< StillActive while running, else the exit code,
			     128 + signal when killed, -1 when it could not be
			     collected; 0 when no child was ever started. */
    int			waitForExit(int timeoutMs);
			/*!< Waits for the child to end by itself (timeoutMs < 0:
			     no limit); as exitCodeNoWait after that. The end of
			     its output comes a moment before its exit. */
    int			terminateAndWait(int graceMs=2000);
			/*!< Closes stdin, then SIGTERM to the group, SIGKILL
			     after the grace period (the group's other members
			     get it in any case); reaps the child and completes
			     the log. Returns StillActive when the child had to
			     be ended, else its exit code. */
    bool		running() const;
    pid_t		pid() const		{ return pid_; }
    const std::string&	errMsg() const		{ return errmsg_; }

    // Why the last failed call failed
    bool		timedOut() const	{ return timedout_; }
    bool		hasEnded();	//!< the child itself is gone
    std::string		exitText();
			/*!< "exit status 3", "signal 9 (Killed)", or "still
			     running" */

    static size_t	logHeadBytes();
    static size_t	logTailBytes();

    static void		endAllGroups();
			/*!< SIGKILL to the group of every child still known.
			     Async-signal-safe: for a host that is told to stop
			     and has no time to unwind. */

    /* Every child carries a mark in its environment that what it starts
       inherits, also a process that leaves for a session of its own; ending
       the child (terminateAndWait) also ends every process still carrying
       its mark. */
    static bool		becomeSubreaper();
			/*!< What the children leave behind comes to this host
			     instead of to init, so that endAllDescendants()
			     can end it even when it dropped the mark. Only for
			     a host that starts every child of its own here. */
    static void		endAllDescendants();
			/*!< endAllGroups(), then every process with the mark
			     of a child of this host and, after
			     becomeSubreaper(), every process left to the host;
			     waits a moment for them to go. For a host about to
			     exit; not async-signal-safe. */

private:

    enum class Wait	{ Ready, Ended, TimedOut, Error };

    void		closeFds();
    bool		peek();		//!< the child's status, not reaped
    void		reapNow();
    Wait		waitFor(int fd,short events,long long deadlinems);
    void		drainLog();
    void		finishLog();
    void		failWith(const char* func,const std::string& what);

    pid_t		pid_ = -1;
    bool		ended_ = true;	//!< status known
    bool		reaped_ = true;
    int			exitcode_ = 0;
    int			rawstatus_ = 0;
    int			infd_ = -1;	//!< our end of the child's stdin
    int			outfd_ = -1;	//!< our end of the child's stdout
    int			errfd_ = -1;	//!< our end of the child's stderr
    int			logfd_ = -1;
    int			pidfd_ = -1;
    size_t		logwritten_ = 0;
    unsigned long long	logdropped_ = 0;
    std::string		mark_;		//!< in the child's environment
    std::string		logtail_;	//!< ring of the last bytes
    size_t		logtailpos_ = 0;
    bool		timedout_ = false;
    std::string		errmsg_;
};
