// Matching a window title written in a script against the desktop's windows.
#pragma once
#include <pcre2.h>

#include <optional>

#include "core/text.h"
#include "platform/windows.h"

namespace cx::interp {
class RunContext;
}

namespace cx::desktop {

// A Perl-compatible pattern searched anywhere in a title, letter case significant. A pattern that
// does not compile matches nothing.
class Regex {
 public:
  explicit Regex(uview pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  bool search(uview subject) const;

 private:
  pcre2_code_16* code_ = nullptr;
  pcre2_match_data_16* data_ = nullptr;
};

struct MatchOptions {
  bool pause = false;  // %WIN_SLEEP%: pause 1 ms after each candidate that does not match
  bool regex = false;  // %WIN_REGEX%: the text is a regular expression
  int mode = 1;        // %WF_TYPE%: 0 top-level only, 1 with children, 2 visible only, >2 children only
};

struct WindowMatch {
  ustr title;                     // the matched window's own title
  platform::WindowHandle handle;  // the window that matched
};

// The matched window, or nothing.
std::optional<WindowMatch> MatchWindowTitle(interp::RunContext& ctx, uview text, const MatchOptions& options);
// The first window, in enumeration order under the mode's filter, whose title equals the title exactly.
platform::WindowHandle HandleForTitle(interp::RunContext& ctx, uview title, int mode);

// Brings a window to the foreground, restoring it when minimized.
void ActivateWindow(interp::RunContext& ctx, platform::WindowHandle h);
// A window's title as the listings read it, asking the window by message when GetWindowText gives nothing.
ustr ReadWindowText(interp::RunContext& ctx, platform::WindowHandle h);

// Whether %WIN_USEHANDLE% is "1": window parameters are handles and results give handles.
bool useHandles(interp::RunContext& ctx);
// Handles as scripts write them, and back (a text that is not an integer gives 0).
ustr handleText(platform::WindowHandle h);
platform::WindowHandle handleFromText(uview text);

// The window a resolved window parameter names: the handle itself under WIN_USEHANDLE (not checked),
// else the window whose title matches; 0 when none.
platform::WindowHandle windowFromParam(interp::RunContext& ctx, uview resolved, bool waiting = false);
// As windowFromParam, with WIN_USEHANDLE already read.
platform::WindowHandle windowFromParam(interp::RunContext& ctx, uview resolved, bool handles, bool waiting);

// The options as the run's WIN_SLEEP (when waiting), WIN_REGEX and WF_TYPE set them.
MatchOptions matchOptions(interp::RunContext& ctx, bool waiting);

// The window test of the If family: a valid handle with WIN_USEHANDLE "1", else a matching window.
bool windowExistsForIf(interp::RunContext& ctx, uview subject);

}  // namespace cx::desktop
