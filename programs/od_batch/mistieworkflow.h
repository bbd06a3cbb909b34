#pragma once
// The mistie workflow of od_batch, shared by the "mistie" command and the
// demo's mistie step (cmd_mistie.cc).

#include "bufstring.h"

struct MistieWorkflowOptions
{
    // Also the ties of the 2D lines with the first 3D volume.
    bool		with3d_ = true;
    // When set, the mistie dashboard page of the ties and corrections.
    BufferString	dashboard_;
    // Replace outputs of an earlier run (files and data-store objects).
    bool		overwrite_ = false;
};

// Runs on the current survey; the seismic and horizon names may be empty
// (the first of their kind is taken). Returns 0 on success.
int runMistieWorkflow(const char* seis2dnm,const char* horizonnm,
		      const char* reflinenm,const char* outdir,
		      double* reduction,
		      const MistieWorkflowOptions& opts=MistieWorkflowOptions());
