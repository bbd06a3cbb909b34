/*
 * Gives the plugin's export macro the meaning of mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpuiCascadeCalc mOrvExport
