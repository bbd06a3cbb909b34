/*
 * Gives the ui library's classes their export mark, mExpUi.
 */
#pragma once
#include "commondefs.h"
#define mExpUi mOrvExport
