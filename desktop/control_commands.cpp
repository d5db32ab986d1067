// Controls inside other programs' windows: buttons and check boxes by caption, control texts by class
// and instance, a control's text by handle, and FindObject.
#include "desktop/control_lookup.h"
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
using vars::resolveParam;
using vars::takeParam;

// The first descendant whose whole text, trimmed of blanks and control characters, is the caption.
platform::WindowHandle byCaption(RunContext& ctx, platform::WindowHandle window, uview caption) {
  platform::WindowSystem& ws = *ctx.os().windows;
  for (platform::WindowHandle c : ws.descendants(window))
    if (trimView(ws.fullText(c)) == caption) return c;
  return 0;
}

// window title, button caption: the title alone names the window (handles are not taken here).
void cxPushButton(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  uview rest = params;
  const ustr title = resolveParam(ctx, takeParam(rest));
  const ustr caption = resolveParam(ctx, rest);
  auto m = MatchWindowTitle(ctx, title, matchOptions(ctx, false));
  if (!m) return;
  if (platform::WindowHandle b = byCaption(ctx, m->handle, caption)) controls->clickButton(b);
}

// window, caption, var: 0, 1, 2, or -1 when no control has the caption.
void cxGetCheckBoxVal(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  uview rest = params;
  const platform::WindowHandle window = windowFromParam(ctx, resolveParam(ctx, takeParam(rest)));
  const ustr caption = resolveParam(ctx, takeParam(rest));
  const platform::WindowHandle box = window ? byCaption(ctx, window, caption) : 0;
  vars::putVariable(ctx, rest, toDecimal(box ? controls->buttonCheck(box) : -1));
}

// window, caption, TRUE or anything else
void cxSetCheckBoxVal(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  uview rest = params;
  const platform::WindowHandle window = windowFromParam(ctx, resolveParam(ctx, takeParam(rest)));
  const ustr caption = resolveParam(ctx, takeParam(rest));
  const bool on = upperAscii(resolveParam(ctx, rest)) == u"TRUE";
  if (!window) return;
  if (platform::WindowHandle box = byCaption(ctx, window, caption)) controls->setButtonCheck(box, on);
}

// window, class, instance (from 1), var
void cxGetControlText(RunContext& ctx, const ustr& params) {
  if (!controlsOf(ctx)) return;
  uview rest = params;
  const platform::WindowHandle window = windowFromParam(ctx, resolveParam(ctx, takeParam(rest)));
  const ustr cls = resolveParam(ctx, takeParam(rest));
  const int instance = vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
  const uview var = rest;
  if (!window) return vars::putVariable(ctx, var, u"##NOSUCHWINDOW##");
  platform::WindowSystem& ws = *ctx.os().windows;
  int count = 0;
  for (platform::WindowHandle c : ws.descendants(window)) {
    const ustr entry = ws.className(c) + ReadWindowText(ctx, c);
    if (!entry.starts_with(cls) || ++count != instance) continue;
    return vars::putVariable(ctx, var, uview(entry).substr(cls.size()));
  }
  vars::putVariable(ctx, var, u"##NOSUCHOBJECT##");
}

// window, class, instance (from 1), new text
void cxSetControlText(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  uview rest = params;
  const platform::WindowHandle window = windowFromParam(ctx, resolveParam(ctx, takeParam(rest)));
  const ustr cls = resolveParam(ctx, takeParam(rest));
  const int instance = vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
  const ustr text = resolveParam(ctx, rest);
  if (!window) return;
  if (auto control = controlByClass(ctx, window, cls, instance, 1)) controls->setText(*control, text);
}

// control handle, new text
void cxSetObjectText(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  uview rest = params;
  const platform::WindowHandle h = handleFromText(resolveParam(ctx, takeParam(rest)));
  controls->setTextWithTimeout(h, resolveParam(ctx, rest));
}

// parent handle, class, text, instance, then the variables for handle, left, top, right, bottom, text.
// Exactly ten parts; any other number does nothing.
void cxFindObject(RunContext& ctx, const ustr& params) {
  if (!controlsOf(ctx)) return;
  const std::vector<ustr> parts = vars::splitList(params);
  if (parts.size() != 10) return;
  const platform::WindowHandle parent = handleFromText(resolveParam(ctx, parts[0]));
  const ustr cls = resolveParam(ctx, parts[1]);
  const ustr text = resolveParam(ctx, parts[2]);
  const int instance = vars::MyStrToInt(resolveParam(ctx, parts[3]));
  platform::WindowSystem& ws = *ctx.os().windows;
  int count = 0;
  for (platform::WindowHandle c : ws.descendants(parent)) {
    if (ws.className(c) != cls) continue;
    ++count;
    // The whole text is compared and stored: a text holding ";" is not cut short.
    const ustr own = ReadWindowText(ctx, c);
    if (text.empty() ? count != instance : own != text) continue;
    const platform::Rect r = ws.windowRect(c).value_or(platform::Rect{});
    const ustr values[6] = {handleText(c), toDecimal(r.left), toDecimal(r.top), toDecimal(r.right), toDecimal(r.bottom), own};
    for (int i = 0; i < 6; ++i) vars::putVariable(ctx, parts[size_t(4 + i)], values[i]);
    return;
  }
  interp::performError(ctx, u"Object not located in FindObject");
}

}  // namespace

std::span<const interp::HandlerEntry> controlHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxPushButton", cxPushButton},         {"cxGetCheckBoxVal", cxGetCheckBoxVal},
      {"cxSetCheckBoxVal", cxSetCheckBoxVal}, {"cxGetControlText", cxGetControlText},
      {"cxSetControlText", cxSetControlText}, {"cxSetObjectText", cxSetObjectText},
      {"cxFindObject", cxFindObject},
  };
  return rows;
}

}  // namespace cx::desktop
