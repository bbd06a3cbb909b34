/*
 * Runs one script as a child process and trades binary blocks with it over pipes, one trace at a
 * time. For computing, the order is start() with an info block, resize(), setInput() for the
 * samples, compute(), then getOutput(); the last four repeat per trace on the same process. For a
 * plain text answer, the start() without info block goes with closeInput() and readAllStdOut().
 * The flags started_ and finished_ guard the pipes, and finish() ends a run, collects the script's
 * log and makes the object startable again.
 */
#include "procinst.h"

#include "errmsg.h"
#include "file.h"
#include "filepath.h"

#include <cstring>
#include <signal.h>
#include <limits>

namespace
{

// Shifting instead of copying fixes the byte order whatever the host: 0x01020304 is stored as 04
// 03 02 01.
void putLE32( unsigned char* p, uint32_t v )
{
    p[0] = (unsigned char)( v & 0xFF );
    p[1] = (unsigned char)( (v >> 8) & 0xFF );
    p[2] = (unsigned char)( (v >> 16) & 0xFF );
    p[3] = (unsigned char)( (v >> 24) & 0xFF );
}

// The pointer is a reference and moves on four bytes, so successive calls fill a block without
// gaps. Negative values go as two's complement: -1 becomes FF FF FF FF.
void putInt( unsigned char*& p, int32_t v )
{ putLE32( p, uint32_t(v) ); p += 4; }

void putFloat( unsigned char*& p, float v )
{
    uint32_t bits;
    std::memcpy( &bits, &v, 4 );
    putLE32( p, bits );
    p += 4;
}

constexpr bool isLittleEndian()
{ return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__; }

// Sample buffers travel as they lie in memory on little-endian machines.
static_assert( isLittleEndian(), "sample blocks are sent as little-endian" );

} // namespace


// The order of these calls is the wire format: five integers, then five floats, 40 bytes in all.
// The script reads them by position, so a changed order or type must be matched there.
void SeisInfoBlock::toBytes( unsigned char* p ) const
{
    putInt( p, nrtraces_ ); putInt( p, nrinputs_ ); putInt( p, nroutputs_ );
    putInt( p, nrinl_ ); putInt( p, nrcrl_ );
    putFloat( p, zstep_ ); putFloat( p, inldist_ ); putFloat( p, crldist_ );
    putFloat( p, zfactor_ ); putFloat( p, dipfactor_ );
}


ProcInst::ProcInst()
    : logpath_(FilePath::getTempFullPath(nullptr,nullptr))
{}


// Ends a process that is still running and removes its log file; does nothing more if finish() was
// already called.
ProcInst::~ProcInst()
{
    finish();
}


void ProcInst::addMsg( const char* msg )
{
    ErrMsg( msg );
    msgs_.add( uiString(msg) );
}


bool ProcInst::start( const ScriptProtocol::StringList& argv )
{
    if ( started_ && !finished_ )
	{ addMsg( "ProcInst::start - already in use" ); return false; }
    // An empty path means no temporary name could be made in the constructor, so every start of
    // this object is refused.
    if ( logpath_.isEmpty() )
    {
	addMsg( "ProcInst::start - unable to open error log file "
		"(no private temporary folder)" );
	return false;
    }

    std::string err;
    if ( !proc_.start(ScriptProtocol::toStdArgs(argv),logpath_.stdStr(),err) )
    {
	addMsg( err.c_str() );
	return false;
    }
    started_ = true;
    finished_ = false;
    return true;
}


void ProcInst::closeInput()
{
    if ( started_ && !finished_ )
	proc_.closeInput();
}


bool ProcInst::start( const ScriptProtocol::StringList& argv,
		      const SeisInfoBlock& info )
{
    // Cleared before launching, so that messages added by the start() below belong to this run.
    msgs_.setEmpty();
    failure_.setEmpty();
    if ( !start(argv) )
    {
	ErrMsg( "ProcInst::start - run error" );
	return false;
    }

    // From here on the process is running: a false return leaves it so until finish() or the
    // destructor ends it.
    if ( info.nrtraces_ < 1 || info.nrinputs_ < 1 || info.nroutputs_ < 1 )
    {
	addMsg( "ProcInst::start - invalid seismic info block" );
	return false;
    }
    nrtraces_ = info.nrtraces_;
    nrinputs_ = info.nrinputs_;
    nroutputs_ = info.nroutputs_;
    // Zero samples and empty buffers make compute() refuse until resize() has been called for this
    // run.
    nrsamples_ = 0;
    inbuf_.clear();
    outbuf_.clear();

    unsigned char bytes[SeisInfoBlock::cSize];
    info.toBytes( bytes );
    if ( !proc_.writeAll(bytes,sizeof(bytes),timeoutms_) )
    {
	setFailure( "reading the info block" );
	ErrMsg( BufferString("ProcInst::writeSeisInfo - error writing info "
		"block to external attribute: ",proc_.errMsg()) );
	return false;
    }
    return true;
}


bool ProcInst::readAllStdOut( BufferString& out, int timeoutms,
			      bool& timedout )
{
    timedout = false;
    out.setEmpty();
    if ( !started_ || finished_ )
    {
	ErrMsg( "ProcInst::readAllStdOut - no stdout" );
	return false;
    }

    std::string txt;
    if ( !proc_.readToEnd(txt,cMaxQueryAnswer,timeoutms) )
    {
	// The time-out is recognised by its wording in the child's error message, so this text must
	// stay equal to the one produced there.
	timedout = proc_.errMsg().find("no end of output within")
						!= std::string::npos;
	ErrMsg( BufferString("ProcInst::readAllStdOut- read error: ",
			     proc_.errMsg()) );
	return false;
    }
    out = txt;
    return true;
}


// Gives buffer lengths in floats, not bytes. With 3 traces, 2 inputs, 1 output and 100 samples,
// nrin is 600 and nrout 100.
bool ProcInst::sizeFor( size_t& nrin, size_t& nrout, int nrsamples ) const
{
    if ( nrsamples < 0 || nrtraces_ < 0 || nrinputs_ < 0 || nroutputs_ < 0 )
	return false;
    const size_t maxfloats = std::numeric_limits<size_t>::max()
			   / sizeof(float) / 4;
    const size_t ns = size_t( nrsamples );
    const size_t perinp = size_t(nrtraces_) * size_t(nrinputs_);
    // Dividing the limit avoids the overflow that multiplying first could cause; testing ns first
    // avoids a division by zero.
    if ( ns && perinp > maxfloats / ns )
	return false;
    if ( ns && size_t(nroutputs_) > maxfloats / ns )
	return false;
    nrin = perinp * ns;
    nrout = size_t(nroutputs_) * ns;
    return true;
}


bool ProcInst::resize( int nrsamples )
{
    // An unchanged size keeps the buffers and their contents: samples not set again still hold the
    // previous trace's values. A real resize fills with zeros.
    if ( nrsamples == nrsamples_ && !inbuf_.empty() )
	return true;

    size_t nrin = 0, nrout = 0;
    if ( !sizeFor(nrin,nrout,nrsamples) )
    {
	ErrMsg( "ProcInst::resize - error allocating array space" );
	return false;
    }
    try
    {
	inbuf_.assign( nrin, 0.f );
	outbuf_.assign( nrout, 0.f );
    }
    catch ( ... )
    {
	// Both buffers are dropped, as the first may have grown before the second failed; with
	// nrsamples_ zero, setInput() and compute() then refuse.
	inbuf_.clear(); outbuf_.clear(); nrsamples_ = 0;
	ErrMsg( "ProcInst::resize - error allocating array space" );
	return false;
    }
    nrsamples_ = nrsamples;
    return true;
}


bool ProcInst::setInput( int input, int trace, int sample, float val )
{
    if ( input < 0 || input >= nrinputs_ || trace < 0 || trace >= nrtraces_
      || sample < 0 || sample >= nrsamples_ )
	return false;
    // Samples run fastest, then traces, then inputs. With 3 traces of 100 samples, input 1, trace
    // 2, sample 5 lands at 5 + (2 + 1*3)*100 = 505.
    const size_t idx = size_t(sample) + ( size_t(trace)
		     + size_t(input)*size_t(nrtraces_) ) * size_t(nrsamples_);
    if ( idx >= inbuf_.size() )
	return false;
    inbuf_[idx] = val;
    return true;
}


float ProcInst::getOutput( int output, int sample ) const
{
    // Outside the current sizes the undefined value is returned, not an error.
    if ( output < 0 || output >= nroutputs_ || sample < 0
      || sample >= nrsamples_ )
	return mUdf(float);
    const size_t idx = size_t(sample) + size_t(output)*size_t(nrsamples_);
    return idx < outbuf_.size() ? outbuf_[idx] : mUdf(float);
}


bool ProcInst::writeTrcInfo( int z0, int inl, int crl )
{
    if ( !started_ || finished_ )
	{ ErrMsg( "ProcInst::writeTrcInfo - no stdin" ); return false; }
    unsigned char bytes[16];
    unsigned char* p = bytes;
    // The sample count goes with each trace, since resize() may change it between traces on a
    // running process.
    putInt( p, nrsamples_ ); putInt( p, z0 ); putInt( p, inl );
    putInt( p, crl );
    if ( !proc_.writeAll(bytes,sizeof(bytes),timeoutms_) )
    {
	setFailure( "reading the trace" );
	ErrMsg( BufferString("ProcInst::writeTrcInfo - error writing info "
		"block to external attribute: ",proc_.errMsg()) );
	return false;
    }
    return true;
}


bool ProcInst::writeData()
{
    if ( !started_ || finished_ )
	{ ErrMsg( "ProcInst::writeData - no stdin" ); return false; }
    if ( inbuf_.empty() )
	return true;
    if ( !proc_.writeAll(inbuf_.data(),inbuf_.size()*sizeof(float),
			 timeoutms_) )
    {
	setFailure( "reading the trace" );
	ErrMsg( BufferString("ProcInst::writeData - error writing data to "
		"external attribute: ",proc_.errMsg()) );
	return false;
    }
    return true;
}


bool ProcInst::readData()
{
    if ( !started_ || finished_ )
	{ ErrMsg( "ProcInst::readData - no stdout" ); return false; }
    if ( outbuf_.empty() )
	return true;
    if ( !proc_.readExact(outbuf_.data(),outbuf_.size()*sizeof(float),
			  timeoutms_) )
    {
	setFailure( "answering" );
	ErrMsg( BufferString("ProcInst::readData - error reading from "
		"external attribute: ",proc_.errMsg()) );
	return false;
    }
    return true;
}


void ProcInst::setFailure( const char* what )
{
    // The time-out is tested first, so it is the reported reason even if the process has also
    // ended. Whole seconds are shown: 2500 ms reads as 2 s.
    if ( proc_.timedOut() )
	failure_ = BufferString( "did not finish ", what, " within " )
		.add( timeoutms_/1000 ).add( " s" );
    else if ( proc_.hasEnded() )
	failure_ = BufferString( "ended with ", proc_.exitText().c_str() );
    else
	failure_ = BufferString( "broke off the exchange (",
				 proc_.errMsg().c_str(), ")" );
}


bool ProcInst::compute( int z0, int inl, int crl )
{
    failure_.setEmpty();
    if ( nrsamples_ < 1 || inbuf_.empty() )
    {
	ErrMsg( "ProcInst::compute - no samples to exchange" );
	return false;
    }
    // All three are tried: a failed write still lets the script's death be
    // seen on the read side. A partial write leaves the script waiting for
    // the rest, so the read is skipped then instead of blocking.
    const bool infook = writeTrcInfo( z0, inl, crl );
    const bool dataok = infook && writeData();
    const bool readok = dataok ? readData() : false;
    return infook && dataok && readok;
}


// Leaves the run open: finish() is still needed to collect the log and the exit code.
int ProcInst::waitForExit( int timeoutms )
{
    if ( !started_ || finished_ )
	return exitcode_;
    return proc_.waitForExit( timeoutms );
}


// The negative pid addresses the process group, so helpers the script started in it die too. A pid
// of 0 must be excluded, as that would signal the caller's own group. No flags change here;
// finish() still has to follow.
void ProcInst::abort()
{
    const pid_t pid = proc_.pid();
    if ( started_ && !finished_ && pid > 0 )
	::kill( -pid, SIGKILL );
}


int ProcInst::finish()
{
    if ( !started_ || finished_ )
	return exitcode_;
    // Set before the clean-up, so a later call, such as the destructor's, just returns the stored
    // exit code.
    finished_ = true;

    // Asked before terminating, so a script that ended by itself keeps its own exit code.
    int code = proc_.exitCodeNoWait();
    if ( code == ChildProcess::StillActive )
	code = proc_.terminateAndWait();
    else
	proc_.terminateAndWait();	// closes the pipes; reaps nothing more
    exitcode_ = code;

    // Read only after the process was ended, when the script itself can add no more to it.
    if ( !logpath_.isEmpty() && File::exists(logpath_.buf()) )
    {
	BufferString content;
	if ( File::getContent(logpath_.buf(),content) && !content.isEmpty() )
	{
	    if ( size_t(content.size()) > cMaxLogCopy )
	    {
		// Its start and its end: the first error and the last
		const std::string& txt = content.stdStr();
		const size_t half = cMaxLogCopy / 2;
		content = BufferString( txt.substr(0,half).c_str(),
			"\n[... log truncated ...]\n",
			txt.substr(txt.size()-half).c_str() );
	    }
	    content.trimBlanks();
	    ErrMsg( content );
	    msgs_.add( uiString(content) );
	}
	File::remove( logpath_.buf() );
    }
    return code;
}
