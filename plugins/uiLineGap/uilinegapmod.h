#pragma once
// Export macro of the uiLineGap plug-in: built with hidden visibility, so
// only what carries this macro is seen by its users (and its tests).

#include "commondefs.h"

#define mExpuiLineGap __attribute__((visibility("default")))
