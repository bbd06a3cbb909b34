#pragma once
// The host's logs: the error log (ErrMsg), the user message log (UsrMsg) and
// programmer errors (pErrMsg). Real runs write to stderr and a log file;
// tests install a LogRecorder and read the messages back. Thread-safe.

#include "bufstring.h"
#include <string>
#include <vector>

mGlobal(Basic) void ErrMsg(const char* text,bool progerr=false);
mGlobal(Basic) void UsrMsg(const char* text);
inline void ErrMsg( const BufferString& s, bool pe=false ) { ErrMsg(s.buf(),pe); }
inline void ErrMsg( const std::string& s, bool pe=false ) { ErrMsg(s.c_str(),pe); }
inline void UsrMsg( const BufferString& s ) { UsrMsg(s.buf()); }
#define pErrMsg(txt) ErrMsg( txt, true )

namespace OD
{
    // Also keeps the messages in a file (appended); empty: stderr only.
    mGlobal(Basic) void setLogFile(const char*);
    mGlobal(Basic) BufferString logFile();
    // Error and programmer-error messages logged so far by this process.
    mGlobal(Basic) int nrErrorsLogged();

    // While one exists, messages go to it instead of stderr.
    class mExpBasic LogRecorder
    {
    public:
			LogRecorder();
			~LogRecorder();
	std::vector<std::string> errors() const;
	std::vector<std::string> userMessages() const;
	std::vector<std::string> progErrors() const;
	// Any error message holding the text.
	bool		hasError(const char* substr) const;
	bool		hasUserMessage(const char* substr) const;
	void		clear();

	void		add(int channel,const char*);
    private:
	LogRecorder*	prev_;
	struct Store;
	Store*		store_;
    };
}
