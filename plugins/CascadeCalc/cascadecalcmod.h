/*
 * Gives the plug-in's exported declarations their own macro, an alias of mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpCascadeCalc mOrvExport
