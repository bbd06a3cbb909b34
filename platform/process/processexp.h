#pragma once

// The build hides symbols by default; what other deliverables call is exported.
#define mExpProcess __attribute__((visibility("default")))
