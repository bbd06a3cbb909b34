/*
 * Gives the plug-in's classes one name for their export mark.
 */
#pragma once
#include "commondefs.h"
#define mExpUiScriptCalc mOrvExport
