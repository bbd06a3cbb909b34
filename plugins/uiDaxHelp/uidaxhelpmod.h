#pragma once
// Export macro of the uiDaxHelp library.

#include "commondefs.h"

#define mExpuiDaxHelp mOrvExport
