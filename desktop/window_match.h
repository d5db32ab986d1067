// Matching a window title written in a script against the desktop's windows.
#pragma once
#include <optional>

#include "core/text.h"
#include "platform/windows.h"

namespace cx::interp {
class RunContext;
}

namespace cx::desktop {

struct MatchOptions {
  bool pause = false;  // %WIN_SLEEP%: pause 1 ms after each candidate that does not match
  bool regex = false;  // %WIN_REGEX%: the text is a regular expression
  int mode = 1;        // %WF_TYPE%: 0 top-level only, 1 with children, 2 visible only, >2 children only
};

// The matched window's title, or nothing.
std::optional<ustr> MatchWindowTitle(interp::RunContext& ctx, uview text, const MatchOptions& options);
// The first window, in enumeration order under the mode's filter, whose title equals the title exactly.
platform::WindowHandle HandleForTitle(interp::RunContext& ctx, uview title, int mode);

// The options as the run's WIN_SLEEP (when waiting), WIN_REGEX and WF_TYPE set them.
MatchOptions matchOptions(interp::RunContext& ctx, bool waiting);

// The window test of the If family: a valid handle with WIN_USEHANDLE "1", else a matching window.
bool windowExistsForIf(interp::RunContext& ctx, uview subject);

}  // namespace cx::desktop
