#pragma once
// Export macro of the GIS export library.
#include "commondefs.h"
#define mExpGisOutput mOrvExport
