// Screen text capture: the text at a point, in a rectangle, of a window, the position of a text, and
// the wait for a text. The capturing is done by a library loaded on request (GetTextInit) and kept for
// the rest of the run.
#include "desktop/desktop_handlers.h"
#include "desktop/desktop_wait.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "platform/text_capture.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using vars::resolveParam;
using vars::takeParam;

constexpr uview kNotLoaded = u"Unable to load Text Capture Library, try calling GetTextInit.";

// The library loaded for this run, if any; released (unloaded) when the full run ends.
struct Loaded {
  std::unique_ptr<platform::TextCaptureLibrary> library;
};

platform::TextCapture* captureOf(RunContext& ctx) {
  platform::TextCapture* t = ctx.os().textCapture;
  if (t && t->supported() && ctx.os().windows->supported()) return t;
  interp::reportUnsupported(ctx, u"Screen text capture");
  return nullptr;
}

// The loaded library, or nullptr after reporting that it is not loaded.
platform::TextCaptureLibrary* library(RunContext& ctx) {
  if (!captureOf(ctx)) return nullptr;
  auto& loaded = ctx.resource<Loaded>("textcapture");
  if (!loaded.library) interp::performError(ctx, kNotLoaded);
  return loaded.library.get();
}

// After calls into the library: a fault inside it is the line's error, and the library is dropped (a
// later GetTextInit loads it afresh). lib is not valid once this gave true.
bool faultReported(RunContext& ctx, platform::TextCaptureLibrary& lib) {
  if (!lib.faulted()) return false;
  ctx.resource<Loaded>("textcapture").library.reset();
  interp::performError(ctx, u"Error in GetWord.dll");
  return true;
}

int nextInt(RunContext& ctx, uview& rest) { return vars::MyStrToInt(resolveParam(ctx, takeParam(rest))); }

// GetTextInit / GetTextReset: unloads the library when loaded, then loads it again.
void cxGetTextInit(RunContext& ctx, const ustr&) {
  platform::TextCapture* t = captureOf(ctx);
  if (!t) return;
  auto& loaded = ctx.resource<Loaded>("textcapture");
  loaded.library.reset();
  loaded.library = t->load();
}

// x, y, text var, position var
void cxGetTextAtMain(RunContext& ctx, const ustr& params) {
  platform::TextCaptureLibrary* lib = library(ctx);
  if (!lib) return;
  uview rest = params;
  const int x = nextInt(ctx, rest), y = nextInt(ctx, rest);
  const ustr textVar = takeParam(rest);
  std::optional<platform::TextCaptureLibrary::AtPoint> got;
  for (int attempt = 0; attempt < 3 && !got && !lib->faulted(); ++attempt) got = lib->textAtPoint(x, y);
  if (faultReported(ctx, *lib)) return;
  vars::putVariable(ctx, textVar, got ? got->text : ustr());
  vars::putVariable(ctx, rest, toDecimal(got ? got->position : 0));
}

ustr rectText(platform::TextCaptureLibrary& lib, int l, int t, int r, int b) {
  return lib.textInRect(l, t, r, b).value_or(ustr());
}

// left, top, right, bottom, var
void cxGetTextInRect(RunContext& ctx, const ustr& params) {
  platform::TextCaptureLibrary* lib = library(ctx);
  if (!lib) return;
  uview rest = params;
  const int l = nextInt(ctx, rest), t = nextInt(ctx, rest), r = nextInt(ctx, rest), b = nextInt(ctx, rest);
  const ustr text = rectText(*lib, l, t, r, b);
  if (!faultReported(ctx, *lib)) vars::putVariable(ctx, rest, text);
}

// window, var: the window comes to the front for the capture, then the one that had it before.
void cxGWTEx(RunContext& ctx, const ustr& params) {
  platform::TextCaptureLibrary* lib = library(ctx);
  if (!lib) return;
  uview rest = params;
  const ustr title = resolveParam(ctx, takeParam(rest));
  MatchOptions options = matchOptions(ctx, false);
  options.regex = false;
  platform::WindowHandle h = useHandles(ctx) ? handleFromText(title) : 0;
  if (!h)
    if (auto m = MatchWindowTitle(ctx, title, options)) h = m->handle;
  platform::WindowSystem& ws = *ctx.os().windows;
  const auto rect = h ? ws.windowRect(h) : std::optional<platform::Rect>();
  if (!rect) return;
  const platform::WindowHandle before = ws.foreground();
  ActivateWindow(ctx, h);
  const ustr text = rectText(*lib, rect->left, rect->top, rect->right, rect->bottom);
  if (before) ActivateWindow(ctx, before);
  if (!faultReported(ctx, *lib)) vars::putVariable(ctx, rest, text);
}

// pattern, left var, top var, right var, bottom var: the first piece of screen text the pattern finds.
void cxGetTextPos(RunContext& ctx, const ustr& params) {
  platform::TextCaptureLibrary* lib = library(ctx);
  if (!lib) return;
  const std::vector<ustr> parts = vars::splitList(params);
  if (parts.size() < 5) return;
  const Regex pattern(resolveParam(ctx, parts[0]));
  const platform::Point screen = ctx.os().windows->screenSize();
  int values[4] = {-1, -1, -1, -1};
  const auto pieces = lib->pieces(screen.x, screen.y);
  if (faultReported(ctx, *lib)) return;
  for (const auto& p : pieces) {
    if (!pattern.search(p.text)) continue;
    values[0] = p.left, values[1] = p.top, values[2] = p.right, values[3] = p.bottom;
    break;
  }
  for (int i = 0; i < 4; ++i) vars::putVariable(ctx, parts[size_t(1 + i)], toDecimal(values[i]));
}

// text: waits until the whole screen's text contains it (WST_RESULT "TRUE"), or the time-out
// %WST_TIMEOUT% passes ("FALSE"). Without the library the wait ends at once with "FALSE": it cannot
// start capturing while the script waits. The captured text goes into no script variable.
void cxWaitScreenText(RunContext& ctx, const ustr& params) {
  if (!captureOf(ctx)) return;
  const ustr sought = resolveParam(ctx, params);
  vars::putVariable(ctx, u"WST_RESULT", u"TRUE");
  platform::TextCaptureLibrary* lib = library(ctx);
  if (!lib) return vars::putVariable(ctx, u"WST_RESULT", u"FALSE");
  const Deadline deadline = deadlineIn(ctx, timeoutMs(ctx, resolveParam(ctx, u"%WST_TIMEOUT%"), true));
  const platform::Point screen = ctx.os().windows->screenSize();
  const WaitEnd end = waitUntil(ctx, deadline, [&] {
    return rectText(*lib, 0, 0, screen.x, screen.y).find(sought) != ustr::npos || lib->faulted();
  });
  if (faultReported(ctx, *lib)) return vars::putVariable(ctx, u"WST_RESULT", u"FALSE");
  storeWaitResult(ctx, u"WST_RESULT", end);
}

}  // namespace

std::span<const interp::HandlerEntry> screenTextHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetTextInit", cxGetTextInit},     {"cxGetTextAtMain", cxGetTextAtMain}, {"cxGetTextInRect", cxGetTextInRect},
      {"cxGWTEx", cxGWTEx},                 {"cxGetTextPos", cxGetTextPos},       {"cxWaitScreenText", cxWaitScreenText},
  };
  return rows;
}

}  // namespace cx::desktop
