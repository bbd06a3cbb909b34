#pragma once
// Export macro of the uiOrvTools plug-in.

#include "commondefs.h"

#define mExpuiOrvTools mOrvExport
