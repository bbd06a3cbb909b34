#pragma once
// Export macro of the uiSurfaceMesh plug-in's windows and groups.
#include "commondefs.h"
#define mExpuiSurfaceMesh mOrvExport
