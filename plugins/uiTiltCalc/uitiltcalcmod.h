/*
 * Defines the export macro that the editor class's declarations carry.
 */
#pragma once
#include "commondefs.h"
#define mExpUiTiltCalc mOrvExport
