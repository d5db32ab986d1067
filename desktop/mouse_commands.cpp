// The mouse commands: moves, clicks, button transitions, cursor and caret positions, hovering over a
// control.
#include <algorithm>

#include "desktop/desktop_handlers.h"
#include "desktop/mouse_swap.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using platform::MouseButton;
using platform::WindowHandle;
using vars::resolveParam;
using vars::takeParam;

platform::WindowSystem* mouseOf(RunContext& ctx) {
  platform::WindowSystem* ws = ctx.os().windows;
  if (ws->supported()) return ws;
  interp::reportUnsupported(ctx, u"The mouse");
  return nullptr;
}

// The absolute move of the system input queue takes coordinates scaled to 0..65535 across the primary
// screen, and the system maps them back as n * extent / 65536, rounding down. The scaled value is
// rounded up so that the move lands on the pixel itself: scaled by 65535 and rounded down it lands one
// pixel short, and clicks that follow at once go there (the input queue moves the cursor after
// SetCursorPos has put it on the right pixel).
void moveTo(platform::WindowSystem& ws, int x, int y) {
  const platform::Point screen = ws.screenSize();
  auto scale = [](int v, int extent) {
    if (extent <= 0) return 0;
    return int(std::clamp<int64_t>((int64_t(v) * 65536 + extent - 1) / extent, INT32_MIN, INT32_MAX));
  };
  ws.mouseMoveAbsolute(scale(x, screen.x), scale(y, screen.y));
  ws.setCursorPos(x, y);
}

// x,y split at the last comma, both integers; false (after the error) when they are not.
bool readTarget(RunContext& ctx, const ustr& params, int& x, int& y) {
  const size_t comma = params.rfind(u',');
  if (comma == ustr::npos || !vars::tryStrToInt(resolveParam(ctx, uview(params).substr(0, comma)), x) ||
      !vars::tryStrToInt(resolveParam(ctx, uview(params).substr(comma + 1)), y)) {
    interp::performError(ctx, u"Invalid Numeric Value for MouseMove command.");
    return false;
  }
  return true;
}

void cxMouseMoveAbs(RunContext& ctx, const ustr& params) {
  auto* ws = mouseOf(ctx);
  int x = 0, y = 0;
  if (ws && readTarget(ctx, params, x, y)) moveTo(*ws, x, y);
}

// Relative to the foreground window's top-left corner, not to the cursor.
void cxMouseMoveRel(RunContext& ctx, const ustr& params) {
  auto* ws = mouseOf(ctx);
  int x = 0, y = 0;
  if (!ws || !readTarget(ctx, params, x, y)) return;
  const platform::Rect r = ws->windowRect(ws->foreground()).value_or(platform::Rect{});
  moveTo(*ws, int(uint32_t(x) + uint32_t(r.left)), int(uint32_t(y) + uint32_t(r.top)));
}

enum class Which { Primary, Secondary, Middle };

// Clicks happen where the cursor is; the primary and secondary buttons follow the user's swap setting.
void click(RunContext& ctx, Which which, int times) {
  auto* ws = mouseOf(ctx);
  if (!ws) return;
  ctx.os().pump->pumpAll();
  ws->cursorPos();
  const bool swapped = which != Which::Middle && mouseButtonsSwapped(ctx);
  const bool left = (which == Which::Primary) != swapped;
  const MouseButton down = which == Which::Middle ? MouseButton::MiddleDown
                           : left                 ? MouseButton::LeftDown
                                                  : MouseButton::RightDown;
  const MouseButton up = which == Which::Middle ? MouseButton::MiddleUp
                         : left                 ? MouseButton::LeftUp
                                                : MouseButton::RightUp;
  for (int i = 0; i < times; ++i) {
    ws->mouseButton(down);
    ws->mouseButton(up);
  }
}

void cxLClick(RunContext& ctx, const ustr&) {
  click(ctx, Which::Primary, 1);
}
void cxRClick(RunContext& ctx, const ustr&) {
  click(ctx, Which::Secondary, 1);
}
void cxMClick(RunContext& ctx, const ustr&) {
  click(ctx, Which::Middle, 1);
}
void cxLDblClick(RunContext& ctx, const ustr&) {
  click(ctx, Which::Primary, 2);
}
void cxRDblClick(RunContext& ctx, const ustr&) {
  click(ctx, Which::Secondary, 2);
}
void cxMDblClick(RunContext& ctx, const ustr&) {
  click(ctx, Which::Middle, 2);
}

// The single transitions name the physical buttons, whatever the swap setting.
template <MouseButton B>
void transition(RunContext& ctx, const ustr&) {
  if (auto* ws = mouseOf(ctx)) ws->mouseButton(B);
}

const char* const kShapeNames[] = {"crNORMAL",   "crIBEAM",    "crWAIT",        "crCROSS",  "crUP",
                                   "crSIZENWSE", "crSIZENESW", "crSIZEWE",      "crSIZENS", "crSIZEALL",
                                   "crNO",       "crHAND",     "crAPPSTARTING", "crHELP"};

void cxGetCursorPos(RunContext& ctx, const ustr& params) {
  auto* ws = mouseOf(ctx);
  if (!ws) return;
  uview rest = params;
  const ustr xVar = takeParam(rest), yVar = takeParam(rest);
  const platform::Point p = ws->cursorPos().value_or(platform::Point{});
  vars::putVariable(ctx, xVar, toDecimal(p.x));
  vars::putVariable(ctx, yVar, toDecimal(p.y));
  if (rest.empty()) return;
  const std::optional<int> shape = ws->cursorShape();
  const ustr name = !shape                                                ? ustr(u"crUnknown")
                    : *shape >= 0 && *shape < int(std::size(kShapeNames)) ? fromUtf8(kShapeNames[*shape])
                                                                          : ustr(u"Unknown Cursor");
  vars::putVariable(ctx, rest, name);
}

void cxGetCaretPos(RunContext& ctx, const ustr& params) {
  auto* ws = mouseOf(ctx);
  if (!ws) return;
  uview rest = params;
  const ustr xVar = takeParam(rest), yVar = takeParam(rest);
  const bool relative = resolveParam(ctx, rest) == u"1";
  const std::optional<platform::Point> caret = ws->caretPos();
  if (!caret) {
    vars::putVariable(ctx, xVar, u"NO_CARET");
    vars::putVariable(ctx, yVar, u"NO_CARET");
    return;
  }
  platform::Point p = *caret;
  if (relative) {
    const platform::Rect r = ws->windowRect(ws->foreground()).value_or(platform::Rect{});
    p.x -= r.left;
    p.y -= r.top;
  }
  vars::putVariable(ctx, xVar, toDecimal(p.x));
  vars::putVariable(ctx, yVar, toDecimal(p.y));
}

// MouseOver: the cursor goes to the centre of the window's first descendant whose text is the one given.
void cxMouseOver(RunContext& ctx, const ustr& params) {
  auto* ws = mouseOf(ctx);
  if (!ws) return;
  uview rest = params;
  const ustr title = resolveParam(ctx, takeParam(rest));
  const ustr text = resolveParam(ctx, rest);
  const WindowHandle top = windowFromParam(ctx, title, false, false);
  if (!top) return;
  for (WindowHandle child : ws->descendants(top)) {
    if (trim(ws->fullText(child)) != text) continue;
    const platform::Rect r = ws->windowRect(child).value_or(platform::Rect{});
    const int cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
    ws->mouseMoveRelative(cx, cy);
    ws->setCursorPos(cx, cy);
    return;
  }
}

}  // namespace

std::span<const interp::HandlerEntry> mouseHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxMouseMoveAbs", cxMouseMoveAbs},
      {"cxMouseMoveRel", cxMouseMoveRel},
      {"cxLClick", cxLClick},
      {"cxRClick", cxRClick},
      {"cxMClick", cxMClick},
      {"cxLDblClick", cxLDblClick},
      {"cxRDblClick", cxRDblClick},
      {"cxMDblClick", cxMDblClick},
      {"cxLDown", transition<MouseButton::LeftDown>},
      {"cxLUp", transition<MouseButton::LeftUp>},
      {"cxRDown", transition<MouseButton::RightDown>},
      {"cxRUp", transition<MouseButton::RightUp>},
      {"cxMDown", transition<MouseButton::MiddleDown>},
      {"cxMUp", transition<MouseButton::MiddleUp>},
      {"cxGetCursorPos", cxGetCursorPos},
      {"cxGetCaretPos", cxGetCaretPos},
      {"cxMouseOver", cxMouseOver},
  };
  return rows;
}

}  // namespace cx::desktop
