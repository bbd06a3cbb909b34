/*
 * Gives uiLocusCalc its own name for the shared mOrvExport macro.
 */
#pragma once
#include "commondefs.h"
#define mExpuiLocusCalc mOrvExport
