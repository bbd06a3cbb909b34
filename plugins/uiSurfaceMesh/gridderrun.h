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

    /*! Every key of the run's parameters that is present reads as what it
      stands for: numbers finite and in their range, a scope or method of
      the tables, stored objects of the right kind, lines the survey has.
      A key given twice with different values is refused too. The current
      survey is the run's. False with a message naming the file (when
      given), the key and its value. */
    mGlobal(SurfaceMesh) bool checkPar(const IOPar&,const char* filename,
				       BufferString& errmsg);

    /*! Grids with the method of "GridDef.Method" and stores the grid as a
      new 3D horizon named by "Output.Name". An existing horizon of that
      name is replaced only with "Output.Overwrite" Yes. */
    mGlobal(SurfaceMesh) bool gridToHorizon(const IOPar&,TaskRunner*,
					    RunResult&);
}
