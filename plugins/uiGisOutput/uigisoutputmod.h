#pragma once
// Export macro of the uiGisOutput plug-in.
#include "commondefs.h"
#define mExpuiGisOutput mOrvExport
