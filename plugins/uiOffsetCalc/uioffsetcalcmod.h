/*
 * Gives uiOffsetCalc its own name for the shared mOrvExport macro.
 */
#pragma once
#include "commondefs.h"
#define mExpUiOffsetCalc mOrvExport
