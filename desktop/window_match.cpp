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

class Regex {
 public:
  explicit Regex(uview pattern) {
    int err = 0;
    PCRE2_SIZE off = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &err, &off, nullptr);
    if (code_) data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~Regex() {
    if (data_) pcre2_match_data_free(data_);
    if (code_) pcre2_code_free(code_);
  }
  bool search(uview subject) const {
    return code_ && pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data_,
                                nullptr) >= 0;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

}  // namespace

MatchOptions matchOptions(interp::RunContext& ctx, bool waiting) {
  MatchOptions o;
  o.pause = waiting && vars::resolveParam(ctx, u"%WIN_SLEEP%") == u"1";
  o.regex = vars::resolveParam(ctx, u"%WIN_REGEX%") == u"1";
  o.mode = vars::MyStrToInt(vars::resolveParam(ctx, u"%WF_TYPE%"));
  return o;
}

std::optional<ustr> MatchWindowTitle(interp::RunContext& ctx, uview text, const MatchOptions& o) {
  auto& os = ctx.os();
  platform::WindowSystem& ws = *os.windows;
  std::optional<ustr> found;
  if (o.regex) {
    Regex re(text);
    forEachCandidate(ws, o.mode, [&](WindowHandle, const ustr& t) {
      if (re.search(t)) {
        found = t;
        return true;
      }
      if (o.pause) os.clock->sleepMs(1);
      return false;
    });
    return found;
  }
  const bool star = !text.empty() && text.back() == u'*';
  const uview key = star ? text.substr(0, text.size() - 1) : text;
  if (WindowHandle h = ws.findTopLevel(key)) {
    if (o.mode >= 2 && !ws.isVisible(h)) return std::nullopt;
    return ws.title(h);
  }
  const ustr upperKey = upperAscii(key);
  forEachCandidate(ws, o.mode, [&](WindowHandle, const ustr& t) {
    bool hit = star ? upperAscii(t).find(upperKey) != ustr::npos : t == text;
    if (hit) {
      found = t;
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

bool windowExistsForIf(interp::RunContext& ctx, uview subject) {
  if (vars::resolveParam(ctx, u"%WIN_USEHANDLE%") == u"1") {
    int32_t h = vars::MyStrToInt(subject);
    return h != 0 && ctx.os().windows->isWindow(static_cast<uint32_t>(h));
  }
  return MatchWindowTitle(ctx, subject, matchOptions(ctx, false)).has_value();
}

}  // namespace cx::desktop
