/*
 * Maps the export macro of the attribute UI classes to mOrvExport.
 */
#pragma once
#include "commondefs.h"
#define mExpUiAttrib mOrvExport
