/*
 * Gives the EFD editor classes their export macro, an alias of mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpuiBandCalc mOrvExport
