#pragma once
// Shared set-up of the gridder tests: a current survey, run parameters, and
// the Python reference scripts.

#include "gridder2d.h"
#include "multiid.h"
#include <string>
#include <vector>

namespace EM { class Horizon3D; }

namespace gridtest
{
    // Current survey: inlines and crosslines as given, bins of inlbin and
    // crlbin XY units per inline/crossline number, rotated by 20 degrees.
    void	setSurvey(const StepInterval<int>& inlrg,
			  const StepInterval<int>& crlrg,
			  double inlbin=12.5,double crlbin=25.);

    // "Input" with no stored object and "GridDef" with the method, scope,
    // grid area and the optional radius (XY units) and maximum points.
    IOPar	makePar(const char* method,const TrcKeySampling&,
			int scope=orvGridder2D::Range,
			float radius=mUdf(float),int maxpts=mUdf(int));

    // A gridder made from the parameters, or null (test failure recorded).
    orvGridder2D* makeGridder(const IOPar&);

    // Prepares and runs the gridder, keeping its double grid: that grid,
    // or nothing when a step fails.
    std::vector<double> runForDoubleGrid(orvGridder2D&);

    // Stores the horizon in the current survey under a new entry; its key,
    // or an undefined one (test failure recorded).
    MultiID	storeHorizon(EM::Horizon3D&,const char* nm);

    std::string	numText(double);
    std::string	tmpPath(const std::string& stem);
    // Runs ORV_PYTHON tests/oracles/<script> <in> <out> [extra args].
    bool	runOracle(const std::string& script,const std::string& input,
			  std::string& output,std::string& err,
			  const std::string& extraargs=std::string());
    std::vector<double> numbers(const std::string&);
}
