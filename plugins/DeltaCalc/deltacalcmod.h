/*
 * Names the export macro that DeltaCalc's publicly called functions carry.
 */
#pragma once
#include "commondefs.h"
#define mExpDeltaCalc mOrvExport
