// Waiting while the program stays responsive.
#pragma once
#include <cstdint>

namespace cx::interp {

class RunContext;

// Waits the given milliseconds, handling messages; returns at once for a negative value and early
// when the process stop flag or the context's stop request is set.
void CXWait(RunContext& ctx, int64_t ms);

}  // namespace cx::interp
