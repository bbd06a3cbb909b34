/*
 * Gives the filter's editor class its export macro, an alias of mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpUiCalmCalc mOrvExport
