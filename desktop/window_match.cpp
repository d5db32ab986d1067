#include "desktop/window_match.h"

#include <pcre2.h>

#include "interp/run_context.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::desktop {

using platform::WindowHandle;

namespace {

// The candidate windows in order: a top-level window, then its descendants, under the mode's filters.
template <typename Visit>
bool forEachCandidate(platform::WindowSystem& ws, int mode, Visit&& visit) {
  for (WindowHandle top : ws.topLevelWindows()) {
    if (ws.className(top) == u"ThumbnailClass" && ws.className(ws.parent(top)) == u"Shell_TrayWnd") continue;
    if (mode <= 2) {
      ustr t = ws.title(top);
      if (!t.empty() && (mode < 2 || ws.isVisible(top)) && visit(top, t)) return true;
    }
    if (mode > 0) {
      for (WindowHandle child : ws.descendants(top)) {
        ustr t = ws.title(child);
        if (!t.empty() && (mode < 2 || ws.isVisible(child)) && visit(child, t)) return true;
      }
    }
  }
  return false;
}

}  // namespace

MatchOptions matchOptions(interp::RunContext& ctx, bool waiting) {
  MatchOptions o;
  o.pause = waiting && vars::resolveParam(ctx, u"%WIN_SLEEP%") == u"1";
  o.regex = vars::resolveParam(ctx, u"%WIN_REGEX%") == u"1";
  o.mode = vars::MyStrToInt(vars::resolveParam(ctx, u"%WF_TYPE%"));
  return o;
}

std::optional<WindowMatch> MatchWindowTitle(interp::RunContext& ctx, uview text, const MatchOptions& o) {
  auto& os = ctx.os();
  platform::WindowSystem& ws = *os.windows;
  std::optional<WindowMatch> found;
  if (o.regex) {
    Regex re(text);
    forEachCandidate(ws, o.mode, [&](WindowHandle h, const ustr& t) {
      if (re.search(t)) {
        found = WindowMatch{t, h};
        return true;
      }
      if (o.pause) os.clock->sleepMs(1);
      return false;
    });
    return found;
  }
  const bool star = !text.empty() && text.back() == u'*';
  const uview key = star ? text.substr(0, text.size() - 1) : text;
  // The shortcut finds the topmost window of that title only; when that one is hidden under the
  // visible-only mode another window may still match, so the search goes on instead of failing.
  if (WindowHandle h = ws.findTopLevel(key)) {
    if (o.mode < 2 || ws.isVisible(h)) return WindowMatch{ws.title(h), h};
  }
  const ustr upperKey = upperAscii(key);
  forEachCandidate(ws, o.mode, [&](WindowHandle h, const ustr& t) {
    bool hit = star ? upperAscii(t).find(upperKey) != ustr::npos : t == text;
    if (hit) {
      found = WindowMatch{t, h};
      return true;
    }
    os.pump->pumpAll();
    if (o.pause) os.clock->sleepMs(1);
    return false;
  });
  return found;
}

WindowHandle HandleForTitle(interp::RunContext& ctx, uview title, int mode) {
  WindowHandle result = 0;
  forEachCandidate(*ctx.os().windows, mode, [&](WindowHandle h, const ustr& t) {
    if (t != title) return false;
    result = h;
    return true;
  });
  return result;
}

void ActivateWindow(interp::RunContext& ctx, WindowHandle h) {
  ctx.os().windows->activate(h);
}

ustr ReadWindowText(interp::RunContext& ctx, WindowHandle h) {
  return ctx.os().windows->readText(h);
}

bool useHandles(interp::RunContext& ctx) {
  return vars::resolveParam(ctx, u"%WIN_USEHANDLE%") == u"1";
}

// Window handles carry 32 significant bits, sign-extended on 64-bit systems, so the low 32 bits of
// the written integer name the window on both.
ustr handleText(WindowHandle h) {
  return toDecimal(int64_t(int32_t(uint32_t(h))));
}
WindowHandle handleFromText(uview text) {
  return WindowHandle(int64_t(vars::MyStrToInt(text)));
}

WindowHandle windowFromParam(interp::RunContext& ctx, uview resolved, bool handles, bool waiting) {
  if (handles) return handleFromText(resolved);
  const MatchOptions o = matchOptions(ctx, waiting);
  auto m = MatchWindowTitle(ctx, resolved, o);
  if (!m) return 0;
  // The window is looked up again by its exact title, so that same-titled windows resolve to the first
  // in enumeration order; a window only the top-level shortcut reaches (modes above 2 list no top-level
  // windows) keeps the handle the match found.
  WindowHandle h = HandleForTitle(ctx, m->title, o.mode);
  return h ? h : m->handle;
}

WindowHandle windowFromParam(interp::RunContext& ctx, uview resolved, bool waiting) {
  return windowFromParam(ctx, resolved, useHandles(ctx), waiting);
}

Regex::Regex(uview pattern) {
  int err = 0;
  PCRE2_SIZE off = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &err, &off, nullptr);
  if (code_) data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
}

Regex::~Regex() {
  if (data_) pcre2_match_data_free(data_);
  if (code_) pcre2_code_free(code_);
}

bool Regex::search(uview subject) const {
  return code_ &&
         pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data_, nullptr) >= 0;
}

bool windowExistsForIf(interp::RunContext& ctx, uview subject) {
  if (useHandles(ctx)) return ctx.os().windows->isWindow(handleFromText(subject));
  return MatchWindowTitle(ctx, subject, matchOptions(ctx, false)).has_value();
}

}  // namespace cx::desktop
