#pragma once
// The headless host's commands and the steps of its demo. Each capability
// adds its own source file that registers a command and/or a demo step.

#include "bufstringset.h"
#include "iopar.h"
#include <functional>
#include <vector>

class Task;
class IOObjContext;
class TrcKeyZSampling;
namespace Attrib { class DescID; class DescSet; }

namespace Batch
{
    // argv[0] is the command name.
    typedef std::function<int(int argc,char** argv)> CommandFn;
    struct Command
    {
	const char*	name_;
	const char*	usage_;
	CommandFn	fn_;
	int		order_;
    };

    // What a demo step gets and leaves for the next steps.
    struct DemoContext
    {
	BufferString	dataroot_;	// the demo data root
	BufferString	outdir_;	// where exported files go
	IOPar		results_;	// step results, for the summary
	int		nrfailed_ = 0;
    };
    typedef std::function<bool(DemoContext&)> DemoStepFn;
    struct DemoStep
    {
	const char*	name_;
	DemoStepFn	fn_;
	int		order_;		// steps run in this order
    };

    std::vector<Command>&	commands();
    std::vector<DemoStep>&	demoSteps();

    struct CommandAdder
    {
	CommandAdder( const char* nm, const char* usage, CommandFn fn,
		      int order=100 )
	{ commands().push_back( {nm,usage,fn,order} ); }
    };
    struct DemoStepAdder
    {
	DemoStepAdder( const char* nm, int order, DemoStepFn fn )
	{ demoSteps().push_back( {nm,fn,order} ); }
    };

    /* The host adopts what the plug-ins' child processes leave behind, and
       ends it all, also what runs in sessions of its own, when it exits.
       SIGTERM and SIGINT: the child processes of every plug-in are ended
       and, while a StopScope lives, its task is cancelled so the command
       can clean up; od_batch then ends with 128 + the signal. Without a
       scope, or when the command does not end within a few seconds (or a
       second signal comes), it ends at once. */
    void		handleStopSignals();
    int			stopSignal();	// 0 while none came
    struct StopScope
    {
			StopScope(Task&);
			~StopScope();
    };

    // The path as the file system resolves it (links, "..", relative to the
    // working folder; a file still to be made in its resolved folder), for
    // telling two spellings of one file apart from two files.
    BufferString	resolvedPath(const char* fnm);

    // The names of one kind in the survey, quoted, for a refusal ("none").
    BufferString	entryNames(const IOObjContext&);

    // Loads every plug-in: non-UI first, then UI (when asked).
    void		loadAllPlugins(bool withui);
    // Prints one row per plug-in: name, display name, type, version, result.
    void		printPluginTable();

    // Demo steps computing an attribute into memory (demo_util.cc).

    // A block of (2 half + 1) x (2 half + 1) traces in the middle of the
    // current survey, over its whole Z range.
    TrcKeyZSampling	centralBlock(int half);

    struct AttribRunSummary
    {
	int			nrout_ = 0;
	od_int64		nrtraces_ = 0;
	std::vector<double>	means_;		// mean |value| per output
	BufferStringSet		compnms_;
	double			secs_ = 0;	// of the engine runs
    };

    /* Sets up attrnm on the input from "<attrnm> <params>" and computes
       every output into memory, one engine run each, over tkzs: per output
       the mean absolute value of the defined samples. Memory ids are
       memprefix followed by the output number. On failure, prints a line
       naming msgnm and returns false. */
    bool		runAttribOutputs(Attrib::DescSet&,
					 const Attrib::DescID& inp,
					 const char* attrnm,const char* userref,
					 const char* params,
					 const TrcKeyZSampling& tkzs,
					 const char* memprefix,
					 const char* msgnm,
					 AttribRunSummary&);
    // The first output with the largest mean; -1 without outputs.
    int			strongestOutput(const AttribRunSummary&);
    // "     strongest: <component name>", when there is one.
    void		printStrongest(const AttribRunSummary&);
}
