#pragma once
// Making surveys for tests and the demo.

#include "ioman.h"

namespace Survey
{
    // Creates the survey folder and makes it current (raises survey-change).
    mGlobal(Geo) bool createAndSetSurvey(const char* dataroot,
				const char* survdirnm,const SurveyInfo&,
				BufferString& errmsg);
    // A rotated grid: origin at 'origin', inline direction at 'azimuth'
    // degrees from east (counter-clockwise), bin sizes in XY units per
    // inline/crossline number.
    mGlobal(Geo) Pos::IdxPair2Coord makeTransform(const Coord& origin,
				const BinID& originbid,double azimuthdeg,
				double inlbinsize,double crlbinsize);
}
