// The commands that find, activate, place, close and describe one window.
#include "desktop/desktop_handlers.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using platform::WindowHandle;
using vars::resolveParam;
using vars::takeParam;

constexpr uview kSubsequentKeys = u"\r\nAny Subsequent Key Sends In Script May Cause Exceptions.";

void notPresent(RunContext& ctx, uview title, uview where) {
  interp::performError(
      ctx, u"Specified Window \"" + ustr(title) + u"\" " + ustr(where) + u"Not Present." + ustr(kSubsequentKeys));
}

platform::WindowSystem& windows(RunContext& ctx) {
  return *ctx.os().windows;
}

void putNumber(RunContext& ctx, uview var, int64_t n) {
  vars::putVariable(ctx, var, toDecimal(n));
}

// SetFocus: the whole parameter is the window, commas included.
void cxSetFocus(RunContext& ctx, const ustr& params) {
  const ustr title = resolveParam(ctx, params);
  if (WindowHandle h = windowFromParam(ctx, title))
    ActivateWindow(ctx, h);
  else
    notPresent(ctx, title, u"");
}

void cxCloseWindow(RunContext& ctx, const ustr& params) {
  const ustr title = resolveParam(ctx, params);
  if (WindowHandle h = windowFromParam(ctx, title))
    windows(ctx).postClose(h);
  else
    notPresent(ctx, title, u"");
}

// Win>action,window: 0 restore, 1 maximise, 2 minimise, 3 close; a titled window is activated first.
void cxWindowAction(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const int action = vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
  const ustr title = resolveParam(ctx, rest);
  const bool handles = useHandles(ctx);
  const WindowHandle h = windowFromParam(ctx, title, handles, false);
  if (!h) {
    notPresent(ctx, title, u"");
    return;
  }
  if (!handles) ActivateWindow(ctx, h);
  auto& ws = windows(ctx);
  switch (action) {
    case 0:
      ws.show(h, platform::ShowCommand::Restore);
      break;
    case 1:
      ws.show(h, platform::ShowCommand::Maximize);
      break;
    case 2:
      ws.show(h, platform::ShowCommand::Minimize);
      break;
    case 3:
      ws.postClose(h);
      break;
    default:
      break;
  }
}

// The two position and size reads: window (to the first comma), then two variables.
void readRect(RunContext& ctx, const ustr& params, bool size, uview where) {
  uview rest = params;
  const ustr title = resolveParam(ctx, takeParam(rest));
  const ustr xVar = takeParam(rest);
  const ustr yVar(rest);
  const bool handles = useHandles(ctx);
  const WindowHandle h = windowFromParam(ctx, title, handles, false);
  if (!h && !handles) {
    notPresent(ctx, title, where);
    return;
  }
  const platform::Rect r = windows(ctx).windowRect(h).value_or(platform::Rect{});
  putNumber(ctx, xVar, size ? r.width() : r.left);
  putNumber(ctx, yVar, size ? r.height() : r.top);
}

void GetWindowCoord(RunContext& ctx, const ustr& params) {
  readRect(ctx, params, false, u"in GetWindowPos ");
}
void cxGetWindowSize(RunContext& ctx, const ustr& params) {
  readRect(ctx, params, true, u"in GetWindowSize ");
}

// MoveWindow and ResizeWindow: a window that is not found is left alone without an error.
void placeWindow(RunContext& ctx, const ustr& params, bool size) {
  uview rest = params;
  const ustr title = resolveParam(ctx, takeParam(rest));
  const int a = vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
  const int b = vars::MyStrToInt(resolveParam(ctx, rest));
  const WindowHandle h = windowFromParam(ctx, title);
  if (!h) return;
  if (size)
    windows(ctx).resizeWindow(h, a, b);
  else
    windows(ctx).moveWindow(h, a, b);
}

void cxMoveWindow(RunContext& ctx, const ustr& params) {
  placeWindow(ctx, params, false);
}
void cxResizeWindow(RunContext& ctx, const ustr& params) {
  placeWindow(ctx, params, true);
}

void cxGetWindowHandle(RunContext& ctx, const ustr& params) {
  const ustr title = resolveParam(ctx, vars::beforeFirstComma(params));
  const ustr var(vars::afterFirstComma(params));
  if (WindowHandle h = windowFromParam(ctx, title, false, false)) vars::putVariable(ctx, var, handleText(h));
}

void cxGetWindowNames(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const WindowHandle h = handleFromText(resolveParam(ctx, takeParam(rest)));
  const ustr titleVar = takeParam(rest);
  const ustr classVar(rest);
  auto& ws = windows(ctx);
  const bool exists = ws.isWindow(h);
  vars::putVariable(ctx, titleVar, exists ? ReadWindowText(ctx, h) : ustr());
  vars::putVariable(ctx, classVar, exists ? ws.className(h) : ustr());
}

void cxGetWindowParent(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const WindowHandle h = handleFromText(resolveParam(ctx, takeParam(rest)));
  const ustr kind = resolveParam(ctx, takeParam(rest));
  const ustr var(rest);
  WindowHandle result = h;
  if (kind == u"1") result = windows(ctx).ancestor(h, platform::AncestorKind::Parent);
  if (kind == u"2") result = windows(ctx).ancestor(h, platform::AncestorKind::Root);
  if (kind == u"3") result = windows(ctx).ancestor(h, platform::AncestorKind::RootOwner);
  vars::putVariable(ctx, var, handleText(result));
}

void GetFocusedObject(RunContext& ctx, const ustr& params) {
  vars::putVariable(ctx, params, handleText(windows(ctx).focusedWindow()));
}

// The results of GetActiveWindow and GAC: title (or handle), left, top and, when named, width and
// height. A fourth variable alone receives the width, as the parameter order says.
void storeActive(RunContext& ctx, const ustr& params, uview title, const platform::Rect& r) {
  std::vector<ustr> names;
  for (uview rest = params; !rest.empty() || names.empty();) names.push_back(takeParam(rest));
  const int64_t values[] = {r.left, r.top, r.width(), r.height()};
  vars::putVariable(ctx, names[0], title);
  for (size_t i = 1; i < names.size() && i <= 4; ++i) putNumber(ctx, names[i], values[i - 1]);
}

void cxGetActiveChildWindow(RunContext& ctx, const ustr& params) {
  auto& ws = windows(ctx);
  const WindowHandle fg = ws.foreground();
  if (fg) {
    for (WindowHandle child : ws.descendants(fg)) {
      if (!ws.isVisible(child)) continue;
      ustr t = ws.title(child);
      if (t.empty()) continue;
      storeActive(ctx, params, t, ws.windowRect(child).value_or(platform::Rect{}));
      return;
    }
  }
  storeActive(ctx, params, u"", platform::Rect{});
}

void cxGetActiveWindowMain(RunContext& ctx, const ustr& params) {
  if (resolveParam(ctx, u"%GAW_TYPE%") == u"1") {
    cxGetActiveChildWindow(ctx, params);
    return;
  }
  auto& ws = windows(ctx);
  const WindowHandle fg = ws.foreground();
  const ustr title = useHandles(ctx) ? handleText(fg) : fg ? ws.fullText(fg) : ustr();
  storeActive(ctx, params, title, fg ? ws.windowRect(fg).value_or(platform::Rect{}) : platform::Rect{});
}

}  // namespace

std::span<const interp::HandlerEntry> windowCommandHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxSetFocus", cxSetFocus},
      {"cxCloseWindow", cxCloseWindow},
      {"cxWindowAction", cxWindowAction},
      {"GetWindowCoord", GetWindowCoord},
      {"cxGetWindowSize", cxGetWindowSize},
      {"cxMoveWindow", cxMoveWindow},
      {"cxResizeWindow", cxResizeWindow},
      {"cxGetWindowHandle", cxGetWindowHandle},
      {"cxGetWindowNames", cxGetWindowNames},
      {"cxGetWindowParent", cxGetWindowParent},
      {"GetFocusedObject", GetFocusedObject},
      {"cxGetActiveWindowMain", cxGetActiveWindowMain},
      {"cxGetActiveChildWindow", cxGetActiveChildWindow},
  };
  return rows;
}

}  // namespace cx::desktop
