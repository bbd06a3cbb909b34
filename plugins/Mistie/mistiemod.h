#pragma once
// Export macro of the Mistie library plug-in: the library is built with
// hidden visibility, so only what carries this macro is seen by its users.

#include "commondefs.h"

#define mExpMistie __attribute__((visibility("default")))
