#pragma once

#include "processexp.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

/*!\brief One child program with pipes to its standard input and output and
  its standard error in a private log file.

  The child is started from an argument vector (never through a shell) in a
  process group of its own, so termination also reaches what it started.
  Writes never raise SIGPIPE in the host: a child that went away makes them
  fail. One object is used by one thread at a time; starting children from
  several threads at once is safe.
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
			     an empty path sends standard error to /dev/null. */

    bool		writeAll(const void*,size_t);
    bool		readExact(void*,size_t);	//!< false on EOF or error
    bool		readToEnd(std::string& out,size_t cap,int timeoutMs);
			/*!< Reads until EOF. False when more than cap bytes
			     arrive or the deadline passes (timeoutMs < 0: none). */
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
			     after the grace period; reaps the child. Returns
			     StillActive when it had to be ended, else its exit
			     code. */
    bool		running() const;
    pid_t		pid() const		{ return pid_; }
    const std::string&	errMsg() const		{ return errmsg_; }

private:

    void		closeFds();
    bool		reap(bool block);

    pid_t		pid_ = -1;
    bool		reaped_ = true;
    int			exitcode_ = 0;
    int			infd_ = -1;	//!< our end of the child's stdin
    int			outfd_ = -1;	//!< our end of the child's stdout
    std::string		errmsg_;
};
