/*
 * Gives this module its own export macro, an alias of mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpOffsetCalc mOrvExport
