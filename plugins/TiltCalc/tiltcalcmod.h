/*
 * Defines the export marking for the TiltCalc functions called from outside.
 */
#pragma once
#include "commondefs.h"
#define mExpTiltCalc mOrvExport
