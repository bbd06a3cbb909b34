#pragma once

#include "scriptcalcmod.h"
#include "bufstring.h"
#include "childprocess.h"
#include "scriptprotocol.h"
#include "uistring.h"

#include <cstdint>
#include <vector>

/*!\brief The 40-byte block a compute process gets once after its start. */

struct mExpScriptCalc SeisInfoBlock
{
    int32_t	nrtraces_ = 1;
    int32_t	nrinputs_ = 1;
    int32_t	nroutputs_ = 1;
    int32_t	nrinl_ = 1;
    int32_t	nrcrl_ = 1;
    float	zstep_ = 0.f;
    float	inldist_ = 0.f;
    float	crldist_ = 0.f;
    float	zfactor_ = 1.f;
    float	dipfactor_ = 1.f;

    static constexpr int cSize = 40;
    void	toBytes(unsigned char*) const;	//!< little-endian
};


/*!\brief One running script process: its pipes, the sample buffers of one
  exchange and the private log of its standard error.

  Used by one thread at a time. Buffer positions are checked: a process
  that never started has empty buffers and every exchange fails.
*/

class mExpScriptCalc ProcInst
{
public:
			ProcInst();
			~ProcInst();		//!< finish()
			ProcInst(const ProcInst&) = delete;
    ProcInst&		operator=(const ProcInst&) = delete;

    bool		start(const ScriptProtocol::StringList& argv);
    void		closeInput();	//!< the script sees the end of stdin
    bool		start(const ScriptProtocol::StringList& argv,
			      const SeisInfoBlock&);
			//!< compute mode: writes the info block

    bool		readAllStdOut(BufferString&,int timeoutms,
				      bool& timedout);
    bool		resize(int nrsamples);
    bool		compute(int z0,int inl,int crl);
			//!< one exchange; messages go to the host log only
    void		setTimeout( int ms )	{ timeoutms_ = ms; }
			//!< per write or read of an exchange; < 0: none
    const BufferString&	failure() const		{ return failure_; }
			/*!< Why the last exchange failed, naming the exit
			     status or signal when the script ended */

    bool		setInput(int input,int trace,int sample,float);
    float		getOutput(int output,int sample) const;
			//!< 1e30 outside the buffer
    float*		inputData()		{ return inbuf_.data(); }
    const float*	outputData() const	{ return outbuf_.data(); }

    int			finish();
			/*!< Ends the process, collects and removes its log;
			     returns its exit code, 259 when it had to be ended,
			     0 when it never ran. Idempotent. */
    int			waitForExit(int timeoutms);
    BufferString	exitText()	{ return proc_.exitText().c_str(); }
			//!< "exit status 3", "signal 9 (Killed)", ...
    void		abort();
			/*!< Kills the running process from another thread; the
			     owner's exchange then fails and it finishes. */
			//!< lets a query process end by itself first

    int			nrSamples() const	{ return nrsamples_; }
    int			nrTraces() const	{ return nrtraces_; }
    int			nrInputs() const	{ return nrinputs_; }
    int			nrOutputs() const	{ return nroutputs_; }
    bool		isStarted() const	{ return started_; }
    bool		isRunning() const	{ return proc_.running(); }
    pid_t		pid() const		{ return proc_.pid(); }
    const uiRetVal&	messages() const	{ return msgs_; }
    const char*		logPath() const		{ return logpath_.buf(); }

    static constexpr size_t cMaxLogCopy = 64*1024;
    static constexpr size_t cMaxQueryAnswer = size_t(16)<<20;

private:

    void		addMsg(const char*);
    bool		writeTrcInfo(int z0,int inl,int crl);
    bool		writeData();
    bool		readData();
    bool		sizeFor(size_t& nrin,size_t& nrout,int nrsamples) const;

    std::vector<float>	inbuf_;
    std::vector<float>	outbuf_;
    int			nrsamples_ = 0;
    int			nrtraces_ = 0;
    int			nroutputs_ = 1;
    int			nrinputs_ = 1;
    BufferString	logpath_;
    uiRetVal		msgs_;
    ChildProcess	proc_;
    bool		started_ = false;
    bool		finished_ = false;
    int			exitcode_ = 0;
    int			timeoutms_ = -1;
    BufferString	failure_;

    void		setFailure(const char* what);
};
