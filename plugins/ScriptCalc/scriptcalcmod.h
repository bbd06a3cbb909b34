#pragma once
// Export macro of the ScriptCalc plug-in library.

#include "commondefs.h"

#define mExpScriptCalc mOrvExport
