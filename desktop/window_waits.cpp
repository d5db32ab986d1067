// The waits for a window to open, close, take the focus, and for the foreground to change.
#include "desktop/desktop_handlers.h"
#include "desktop/desktop_wait.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "vars/params.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using platform::WindowHandle;

// What the three window waits share: the window parameter resolved once, the time-out and
// WIN_USEHANDLE read once at the start; the matching settings are read anew at every test.
struct WindowWait {
  RunContext& ctx;
  ustr title;
  bool handles;
  Deadline deadline;

  WindowWait(RunContext& c, const ustr& params)
      : ctx(c),
        title(vars::resolveParam(c, params)),
        handles(useHandles(c)),
        deadline(deadlineIn(c, timeoutMs(c, vars::resolveParam(c, u"%WW_TIMEOUT%"), true))) {
    storeWaitStart(ctx, u"WW_RESULT");
  }
  bool present() {
    if (handles) return ctx.os().windows->isWindow(handleFromText(title));
    return MatchWindowTitle(ctx, title, matchOptions(ctx, true)).has_value();
  }
  WaitEnd untilOpen() {
    return waitUntil(ctx, deadline, [&] { return present(); });
  }
  void finish(WaitEnd end) { storeWaitResult(ctx, u"WW_RESULT", end); }
};

void WaitForWindow(RunContext& ctx, const ustr& params) {
  WindowWait w(ctx, params);
  w.finish(w.untilOpen());
}

void WaitForCloseWindow(RunContext& ctx, const ustr& params) {
  WindowWait w(ctx, params);
  w.finish(waitUntil(ctx, w.deadline, [&] { return !w.present(); }));
}

void cxWaitWindowFocused(RunContext& ctx, const ustr& params) {
  WindowWait w(ctx, params);
  WaitEnd end = w.untilOpen();
  if (end == WaitEnd::Met) {
    const WindowHandle h = windowFromParam(ctx, w.title, w.handles, true);
    auto& ws = *ctx.os().windows;
    end = waitUntil(ctx, w.deadline, [&] { return h != 0 && ws.foreground() == h; });
  }
  w.finish(end);
}

// WaitWindowChanged: until another window than the one in front now is in the foreground.
void cxWaitWindowChange(RunContext& ctx, const ustr& params) {
  auto& ws = *ctx.os().windows;
  if (!ws.supported()) {
    interp::reportUnsupported(ctx, u"Watching the foreground window");
    return;
  }
  const Deadline deadline = deadlineIn(ctx, timeoutMs(ctx, vars::resolveParam(ctx, params), false));
  storeWaitStart(ctx, u"WWC_RESULT");
  const WindowHandle first = ws.foreground();
  storeWaitResult(ctx, u"WWC_RESULT", waitUntil(ctx, deadline, [&] { return ws.foreground() != first; }));
}

}  // namespace

std::span<const interp::HandlerEntry> windowWaitHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"WaitForWindow", WaitForWindow},
      {"WaitForCloseWindow", WaitForCloseWindow},
      {"cxWaitWindowFocused", cxWaitWindowFocused},
      {"cxWaitWindowChange", cxWaitWindowChange},
  };
  return rows;
}

}  // namespace cx::desktop
