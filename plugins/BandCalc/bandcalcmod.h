#pragma once
// Export macro of the BandCalc plug-in: built with hidden visibility, so
// only what carries this macro is seen by the editors and the tests.

#include "commondefs.h"
#define mExpBandCalc mOrvExport
