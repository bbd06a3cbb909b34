#pragma once

#include "bufstring.h"

#include <string>
#include <vector>

/*!\brief Text helpers of the script exchange: the percent coding of
  parameter texts and the command line a script runs with.

  Children are always started from the argument vector; the joined command
  line exists for the log only and is never split again.
*/

namespace ScriptProtocol
{

typedef BufferString String;
typedef std::vector<String> StringList;

std::vector<std::string> toStdArgs(const StringList&);
		//!< the form a child process is started from

String		percentEncode(const String&);
		//!< A-Z, a-z, 0-9 stay; every other byte becomes %XX
String		percentDecode(const String&);
		//!< %XX gives one byte (a non-hex digit counts as 0)

StringList	getInterpArgs(const String& interp);
		/*!< How the interpreter is announced on the command line,
		     with the conda activation form for interpreters inside a
		     conda root or environment. */
String		quoteArg(const String&);
		//!< wraps an argument holding a blank in double quotes
String		joinCommandLine(const StringList&);

struct Invocation
{
    StringList	argv_;		//!< what is started
    String	cmdline_;	//!< the quoted, joined form, for the log
};

Invocation	makeInvocation(const String& interp,const String& script,
			       const StringList& modeargs);
		/*!< argv_ is [interp,] script, modeargs: a conda activation is
		     not a program here, the environment's interpreter runs
		     directly. */

} // namespace ScriptProtocol
