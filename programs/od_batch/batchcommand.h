#pragma once
// The headless host's commands and the steps of its demo. Each capability
// adds its own source file that registers a command and/or a demo step.

#include "bufstringset.h"
#include "iopar.h"
#include <functional>
#include <vector>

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

    // Loads every plug-in: non-UI first, then UI (when asked).
    void		loadAllPlugins(bool withui);
    // Prints one row per plug-in: name, display name, type, version, result.
    void		printPluginTable();
}
