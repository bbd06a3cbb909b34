#pragma once
// Basic types and the export macro of the host's base library.

#include "plugininfo.h"
#include <cstdint>

using od_int64 = int64_t;
using od_uint64 = uint64_t;
using od_int32 = int32_t;
using od_uint32 = uint32_t;

#define mExpBasic mOrvExport
#define mClass(mod) class mExp##mod
#define mStruct(mod) struct mExp##mod
#define mGlobal(mod) mExp##mod
