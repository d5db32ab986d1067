// Calls into code the runtime did not write (functions of DLLs a script names, external libraries),
// shielded from the processor faults that code may raise: a bad address, an illegal instruction, an
// integer division by zero. The faulting call is abandoned where it stands and the fault is described
// instead, so one bad call costs its line an error rather than the whole run.
//
// Only the foreign call itself belongs inside: nothing of ours that needs cleaning up (objects with
// destructors, locks) may be created within it, as an abandoned call never returns through its frames.
#pragma once
#include <optional>
#include <type_traits>

#include "core/text.h"

namespace cx::platform {

// Runs call(context); the fault's description when it faulted, nothing when it returned.
std::optional<ustr> callGuarded(void (*call)(void*), void* context);

template <class F>
std::optional<ustr> callGuarded(F&& f) {
  using Fn = std::remove_reference_t<F>;
  return callGuarded([](void* p) { (*static_cast<Fn*>(p))(); }, static_cast<void*>(&f));
}

}  // namespace cx::platform
