/*
 * Makes the plug-in's export macro an alias of the shared mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpCalmCalc mOrvExport
