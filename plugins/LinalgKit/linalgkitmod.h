#pragma once
// Export macro of the LinalgKit library plug-in: the library is built with
// hidden visibility, so only what carries this macro is seen by its users.

#define mExpLinalgKit __attribute__((visibility("default")))
