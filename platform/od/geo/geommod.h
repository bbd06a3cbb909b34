/*
 * Maps this module's class export macro to the common one.
 */
#pragma once
#include "commondefs.h"
#define mExpGeo mOrvExport
