// Calls into code the program does not own (an optional library loaded by file name) so that a fault
// inside it (an access violation, an illegal instruction, a division by zero) ends that call and is
// reported as the line's error instead of ending the whole process. What the faulting code held is
// abandoned, so a library that faulted is not called again.
#pragma once
#include <cstdint>
#include <functional>

namespace cx::platform {

struct GuardedResult {
  bool faulted = false;
  uint32_t code = 0;  // the system's exception code (Windows) or signal number (elsewhere)
};

// Runs call on the calling thread. Calls may nest; each fault returns to the innermost guard.
GuardedResult guardedCall(const std::function<void()>& call);

}  // namespace cx::platform
