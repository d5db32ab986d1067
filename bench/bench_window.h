// A window the desktop benchmark opens from a thread of its own.
#pragma once
#include <atomic>
#include <functional>

#include "core/text.h"

namespace cx::bench {

// Opens a visible top-level window with the title, calls created right after it is shown, and serves
// its messages until done is set; then destroys it. Returns at once where there is no desktop.
void openWindowUntil(uview title, const std::atomic<bool>& done, const std::function<void()>& created);

}  // namespace cx::bench
