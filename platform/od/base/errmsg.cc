/*
 * Sends each message through logIt(), which counts errors and hands the text either to the current
 * recorder or to stderr and the optional log file. One mutex guards the recorder chain, the
 * counter, the file name and the recorders' stores. Recorders form a stack through prev_, so they
 * have to be destroyed in reverse order of creation.
 */
#include "errmsg.h"
#include <cstdio>
#include <mutex>

namespace
{
enum Channel { ErrCh=0, UsrCh=1, ProgCh=2 };
// Made on first use, so a message logged during static initialisation elsewhere finds it ready.
std::mutex& logMutex() { static std::mutex m; return m; }
OD::LogRecorder*& curRecorder() { static OD::LogRecorder* r = nullptr; return r; }
BufferString& logFileName() { static BufferString f; return f; }

int sNrErrors = 0;	// under the log lock

void logIt( int ch, const char* txt )
{
    if ( !txt ) txt = "";
    std::lock_guard<std::mutex> lock( logMutex() );
    if ( ch != UsrCh )
	sNrErrors++;
    // A recorder takes the message in place of stderr and the file; the error count has already
    // gone up.
    if ( OD::LogRecorder* rec = curRecorder() )
	{ rec->add( ch, txt ); return; }
    const char* prefix = ch == ErrCh ? "Error: "
		       : ch == ProgCh ? "Programmer error: " : "";
    std::fprintf( stderr, "%s%s\n", prefix, txt );
    std::fflush( stderr );
    if ( !logFileName().isEmpty() )
    {
	if ( FILE* fp = std::fopen(logFileName().buf(),"a") )
	{
	    std::fprintf( fp, "%s%s\n", prefix, txt );
	    std::fclose( fp );
	}
    }
}
}

void ErrMsg( const char* txt, bool progerr ) { logIt( progerr ? ProgCh : ErrCh, txt ); }
void UsrMsg( const char* txt ) { logIt( UsrCh, txt ); }

void OD::setLogFile( const char* fnm )
{ std::lock_guard<std::mutex> lock( logMutex() ); logFileName() = fnm; }

BufferString OD::logFile()
{ std::lock_guard<std::mutex> lock( logMutex() ); return logFileName(); }

int OD::nrErrorsLogged()
{ std::lock_guard<std::mutex> lock( logMutex() ); return sNrErrors; }

struct OD::LogRecorder::Store
{
    std::vector<std::string> msgs_[3];
};

OD::LogRecorder::LogRecorder()
    : store_(new Store)
{
    std::lock_guard<std::mutex> lock( logMutex() );
    prev_ = curRecorder();
    curRecorder() = this;
}

OD::LogRecorder::~LogRecorder()
{
    {
	std::lock_guard<std::mutex> lock( logMutex() );
	curRecorder() = prev_;
    }
    // Unlinked under the lock above, so logIt() can no longer reach the store through this
    // recorder.
    delete store_;
}

void OD::LogRecorder::add( int ch, const char* txt )
{ store_->msgs_[ch].push_back( txt ); }	// called under the log lock

#define mGetCh(fn,ch) \
std::vector<std::string> OD::LogRecorder::fn() const \
{ std::lock_guard<std::mutex> lock( logMutex() ); return store_->msgs_[ch]; }
mGetCh(errors,ErrCh)
mGetCh(userMessages,UsrCh)
mGetCh(progErrors,ProgCh)

bool OD::LogRecorder::hasError( const char* s ) const
{
    // errors() takes the lock and returns a copy; holding the lock here as well would deadlock, as
    // std::mutex is not recursive.
    for ( const auto& m : errors() )
	if ( m.find(s) != std::string::npos ) return true;
    return false;
}

bool OD::LogRecorder::hasUserMessage( const char* s ) const
{
    for ( const auto& m : userMessages() )
	if ( m.find(s) != std::string::npos ) return true;
    return false;
}

void OD::LogRecorder::clear()
{
    std::lock_guard<std::mutex> lock( logMutex() );
    for ( auto& v : store_->msgs_ ) v.clear();
}
