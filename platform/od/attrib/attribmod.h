#pragma once
// Export macro of the attribute engine library.
#include "commondefs.h"
#define mExpAttrib mOrvExport
