/*
 * Gives the plug-in's classes and functions one export macro, mapped to mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpLocusCalc mOrvExport
