#pragma once
// Export macro of the horizon gridding library.
#include "commondefs.h"
#define mExpSurfaceMesh mOrvExport
