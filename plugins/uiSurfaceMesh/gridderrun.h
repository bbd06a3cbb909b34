#pragma once
// One whole gridding run without windows: the parameters in, a new stored
// 3D horizon out. Used by od_batch; nothing is stored unless every step
// succeeded.

#include "gridder2d.h"

class TaskRunner;

namespace orvGridding
{
    // Keys of the output block next to "Input" and "GridDef".
    inline const char*	sKeyOutput()		{ return "Output"; }
    inline const char*	sKeyOutputName()	{ return "Name"; }
    inline const char*	sKeyOverwrite()		{ return "Overwrite"; }

    struct RunResult
    {
	MultiID		horid_;		// the stored horizon
	TrcKeySampling	hs_;
	od_int64	nrdefined_ = 0;	// nodes with a Z
	uiString	errmsg_;
    };

    /*! Grids with the method of "GridDef.Method" and stores the grid as a
      new 3D horizon named by "Output.Name". An existing horizon of that
      name is replaced only with "Output.Overwrite" Yes. */
    mGlobal(SurfaceMesh) bool gridToHorizon(const IOPar&,TaskRunner*,
					    RunResult&);
}
