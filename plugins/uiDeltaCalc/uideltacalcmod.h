/*
 * Maps the export macro of the uiDeltaCalc class to mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpUiDeltaCalc mOrvExport
