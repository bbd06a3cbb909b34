#pragma once

#include "scriptcalcmod.h"
#include "bufstringset.h"
#include "posidxpair.h"
#include "ranges.h"
#include "uistring.h"

namespace json { class Element; }
class ExtProcImpl;
class ProcInst;

/*!\brief One external script: its parameter description, the user's values
  for it, and the pool of compute processes running it.

  Loading checks the script file and the interpreter and asks the script
  for its description ("-g"); that query is ended after queryTimeout()
  seconds. The description is read and changed by one thread at a time;
  the exchange operations may run on several threads at once, each with
  its own process from the pool. Once anything failed the object stays
  not OK.
*/

class mExpScriptCalc ExtProc
{
public:
			ExtProc(const char* exfile,const char* interp);
			~ExtProc();	//!< ends every pooled process
			ExtProc(const ExtProc&) = delete;
    ExtProc&		operator=(const ExtProc&) = delete;

    void		setFile(const char* exfile,const char* interp);
    bool		isOK() const;
    uiRetVal		errMsg() const;
    BufferString	getFile() const;
    BufferString	getInterpStr() const;	//!< as passed in
    BufferString	getInterpreter() const;	//!< the one that runs

    // The description
    bool		hasInput() const;
    bool		hasInputs() const;
    bool		hasOutput() const;
    bool		hasZMargin() const;
    bool		hasStepOut() const;
    bool		hasSelect() const;
    bool		hasParam(int) const;
    bool		hasHelp() const;
    int			numInput() const;
    int			numOutput() const;
    BufferString	inputName(int) const;
    BufferString	outputName(int) const;
    BufferStringSet	getInputNames() const;
    BufferStringSet	getOutputNames() const;
    Interval<int>	zmargin() const;
    Interval<int>	z_minimum() const;
    bool		zSymmetric() const;
    bool		hideZMargin() const;
    BinID		stepout() const;
    BinID		so_minimum() const;
    bool		so_same() const;
    bool		hideStepOut() const;
    BufferString	selectName() const;
    int			numSelect() const;
    BufferString	selectOpt(int) const;
    int			selectValue() const;
    BufferString	paramName(int) const;
    float		paramValue(int) const;
    BufferString	helpValue() const;
    bool		doParallel() const;
    bool		hasNewParams() const;
    BufferStringSet	paramKeys() const;
    BufferString	getParamType(const char* key) const;
    float		getParamFValue(const char* key,
				       const char* subkey="Value") const;
    BufferString	getParamStrValue(const char* key,
					 const char* subkey="Value") const;
    BufferStringSet	getParamStrLstValue(const char* key,
					    const char* subkey="Options") const;

    // The user's values
    void		setZMargin(const Interval<int>&);
    void		setStepOut(const BinID&);
    void		setSelection(int);
    void		setParam(int,float);
    void		setParamFValue(const char* key,float);
    void		setParamStrValue(const char* key,const char* val);
    BufferString	getParamsEncodedStr() const;
    bool		setParamsEncodedStr(const BufferString&);
    BufferString	getParamsText() const;	//!< what a run is given

    // Computing
    void		setSeisInfo(int ninl,int ncrl,float inldist,
				    float crldist,float zfactor,float dipfactor);
			//!< the distances already times the survey's steps
    ProcInst*		getIdleInst(int nrsamples);
			//!< null when no process could be started
    void		setInstIdle(ProcInst*);
    void		discardInst(ProcInst*);
			//!< ends a process that is out of step
    bool		setInput(ProcInst*,int input,int trace,int sample,
				 float val);
    bool		compute(ProcInst*,int z0,int inl,int crl);
			/*!< On failure the messages name the script and what
			     happened to it (its exit status or signal, or the
			     time-out) */
    float		getOutput(ProcInst*,int output,int sample) const;

    void		cancel();
			/*!< Ends every process, also those busy in an exchange
			     (their exchange then fails); nothing computes after
			     this. Safe from any thread. */
    bool		isCancelled() const;

    int			nrProcsStarted() const;	//!< compute processes made
    static int		totalProcsStarted();	//!< by every ExtProc
    int			nrIdleProcs() const;

    // How long the parameter query may take, in seconds
    static int		queryTimeout();
    static void		setQueryTimeout(int);
			//!< <=0: back to the default (ORV_SCRIPT_QUERY_TIMEOUT
			//!< or 30)
    static const char*	sKeyQueryTimeoutEnv()
			{ return "ORV_SCRIPT_QUERY_TIMEOUT"; }

    // How long a compute process may take to take one trace or to answer
    // it, in seconds; a script that takes longer is ended and the
    // computation fails.
    static int		traceTimeout();
    static void		setTraceTimeout(int);
			//!< <=0: back to the default (ORV_SCRIPT_TRACE_TIMEOUT
			//!< or 300)
    static const char*	sKeyTraceTimeoutEnv()
			{ return "ORV_SCRIPT_TRACE_TIMEOUT"; }

    static bool		isReservedKey(const char*);
    // The interpreter that runs for a setting: trimmed, and a whole-value
    // "%NAME%" replaced by that environment variable's value.
    static BufferString	interpreterOf(const char* setting);

    // For tests: a description as if the script had answered it
    void		setParamsForTest(const json::Element&);
    const json::Element& params() const;

private:

    ExtProcImpl*	impl_;
};
