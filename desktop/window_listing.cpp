// The commands that list windows: GetWindowList, GetWindowChildList, the window holding a text (FIN)
// and the texts of a window (GetWindowText).
#include "core/unicode_case.h"
#include "desktop/desktop_handlers.h"
#include "desktop/desktop_wait.h"
#include "desktop/window_match.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using platform::WindowHandle;
using vars::resolveParam;

ustr joinLines(RunContext& ctx, const std::vector<WindowHandle>& hs, bool visibleOnly) {
  auto& ws = *ctx.os().windows;
  const bool handles = useHandles(ctx);
  ustr out;
  for (WindowHandle h : hs) {
    if (visibleOnly && !ws.isVisible(h)) continue;
    ustr text = ReadWindowText(ctx, h);
    if (text.empty()) continue;
    out += handles ? handleText(h) : text;
    out += u"\r\n";
  }
  return out;
}

void cxGetWindowList(RunContext& ctx, const ustr& params) {
  vars::putVariable(ctx, params, joinLines(ctx, ctx.os().windows->topLevelWindows(), true));
}

void cxGetWindowChildList(RunContext& ctx, const ustr& params) {
  const WindowHandle h = handleFromText(resolveParam(ctx, vars::beforeFirstComma(params)));
  vars::putVariable(ctx, vars::afterFirstComma(params), joinLines(ctx, ctx.os().windows->descendants(h), false));
}

// One line of the window-and-child listing: "PARENT:" or "CHILD:", handle, " - ", class, the text in
// double quotes.
struct ListingLine {
  bool parent;
  WindowHandle handle;
  ustr text;
  ustr line;
};

std::vector<ListingLine> windowListing(RunContext& ctx) {
  auto& ws = *ctx.os().windows;
  std::vector<ListingLine> out;
  auto add = [&](bool parent, WindowHandle h) {
    ustr text = ReadWindowText(ctx, h);
    if (text.empty()) return;
    ustr line =
        ustr(parent ? u"PARENT:" : u"CHILD:") + handleText(h) + u" - " + ws.className(h) + u" \"" + text + u"\"";
    out.push_back({parent, h, std::move(text), std::move(line)});
  };
  for (WindowHandle top : ws.topLevelWindows()) {
    if (stopping(ctx)) break;
    add(true, top);
    for (WindowHandle child : ws.descendants(top)) add(false, child);
  }
  return out;
}

// NewFWWT (FIN): the top-level window above the first child whose listing line contains the text.
void NewFWWT(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr search = toUpperUnicode(resolveParam(ctx, vars::takeParam(rest)));
  const bool activate = resolveParam(ctx, vars::takeParam(rest)) == u"1";
  const ustr var(rest);
  const bool handles = useHandles(ctx);
  const ListingLine* top = nullptr;
  for (const ListingLine& l : windowListing(ctx)) {
    if (l.parent) {
      top = &l;
      continue;
    }
    if (toUpperUnicode(l.line).find(search) == ustr::npos) continue;
    // A child of a top-level window without a text has no parent line above it of its own.
    const WindowHandle owner = top ? top->handle : 0;
    vars::putVariable(ctx, var, handles ? handleText(owner) : top ? top->text : ustr());
    if (activate && owner) ActivateWindow(ctx, owner);
    return;
  }
  vars::putVariable(ctx, var, handles ? u"0" : u"NOT FOUND");
}

// GWT: the texts of the titled descendants of the first titled top-level window whose text equals the
// title, one per line.
void GWT(RunContext& ctx, const ustr& params) {
  ustr title = resolveParam(ctx, vars::beforeFirstComma(params));
  const ustr var(vars::afterFirstComma(params));
  const bool regex = resolveParam(ctx, u"%WIN_REGEX%") == u"1";
  const bool handles = useHandles(ctx);
  std::optional<Regex> re;
  if (regex) re.emplace(title);
  ustr result;
  const ListingLine* current = nullptr;
  for (const ListingLine& l : windowListing(ctx)) {
    if (l.parent) {
      if (!result.empty()) break;
      current = &l;
      continue;
    }
    if (!current) continue;
    if (re && re->search(current->text)) title = current->text;
    if (current->text == title || (handles && title == handleText(current->handle))) {
      if (!result.empty()) result += u"\r\n";
      result += l.text;
    }
  }
  vars::putVariable(ctx, var, result);
}

}  // namespace

std::span<const interp::HandlerEntry> windowListingHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetWindowList", cxGetWindowList},
      {"cxGetWindowChildList", cxGetWindowChildList},
      {"NewFWWT", NewFWWT},
      {"GWT", GWT},
  };
  return rows;
}

}  // namespace cx::desktop
