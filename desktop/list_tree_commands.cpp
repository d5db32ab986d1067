// Menus, toolbar buttons, and items of list views and tree views in other programs' windows.
#include "core/unicode_case.h"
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

// window, position, position ...: zero-based positions in the menu bar and its submenus.
void cxSelectMenu(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  uview rest = params;
  const platform::WindowHandle window = windowFromParam(ctx, resolveParam(ctx, takeParam(rest)));
  std::vector<int> positions;
  while (!rest.empty()) positions.push_back(vars::MyStrToInt(resolveParam(ctx, takeParam(rest))));
  if (window) controls->selectMenu(window, positions);
}

// window, toolbar number (from 0), button number: the mouse goes to the button's centre, no click.
void cxToolbar(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  uview rest = params;
  MatchOptions options = matchOptions(ctx, false);
  options.regex = false;
  const ustr title = resolveParam(ctx, takeParam(rest));
  const int number = vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
  const int button = vars::MyStrToInt(resolveParam(ctx, rest));
  platform::WindowHandle window = useHandles(ctx) ? handleFromText(title) : 0;
  if (!window)
    if (auto m = MatchWindowTitle(ctx, title, options)) window = m->handle;
  if (!window || number < 0) return;
  platform::WindowSystem& ws = *ctx.os().windows;
  std::vector<platform::WindowHandle> toolbars;
  for (platform::WindowHandle c : ws.descendants(window))
    if (ws.className(c) == u"ToolbarWindow32") toolbars.push_back(c);
  if (size_t(number) >= toolbars.size()) return;
  auto r = controls->toolbarButtonRect(toolbars[size_t(number)], button);
  if (!r) return;
  const int x = r->left + r->width() / 2, y = r->top + r->height() / 2;
  const platform::Point from = ws.cursorPos().value_or(platform::Point{x, y});
  ws.mouseMoveRelative(x - from.x, y - from.y);
  ws.setCursorPos(x, y);
}

// The text test of the list and tree searches: case flag "1" compares as written, otherwise in upper
// case; partial flag "1" asks only for the beginning.
struct TextTest {
  ustr sought;
  bool partial = false, exactCase = false;
  bool operator()(uview text) const {
    const ustr t = exactCase ? ustr(text) : upperText(text);
    return partial ? uview(t).starts_with(sought) : t == sought;
  }
  static ustr upperText(uview t) { return toUpperUnicode(t); }
};

struct ItemSearch {
  platform::WindowHandle control = 0;
  bool failed = false;  // the handle part was not a number (reported): nothing is stored
};

ItemSearch findItemControl(RunContext& ctx, uview windowParam, uview cls, int instance) {
  ItemSearch s;
  const platform::WindowHandle window = windowFromParam(ctx, resolveParam(ctx, windowParam));
  if (!window) return s;
  auto c = controlByClass(ctx, window, resolveParam(ctx, cls), instance, 0, &s.failed);
  if (c) s.control = *c;
  return s;
}

void storeItem(RunContext& ctx, uview indexVar, uview handleVar, int index, platform::WindowHandle control) {
  vars::putVariable(ctx, indexVar, toDecimal(index));
  vars::putVariable(ctx, handleVar, handleText(control));
}

// The parameters of the list and tree searches: window, class, instance (from 0), text, [sub-item,]
// partial flag, case flag, index var, handle var.
struct ItemQuery {
  ItemSearch found;
  TextTest test;
  int subItem = 0;
  ustr indexVar, handleVar;
};

ItemQuery readItemQuery(RunContext& ctx, const ustr& params, bool withSubItem) {
  ItemQuery q;
  uview rest = params;
  const ustr window = takeParam(rest), cls = takeParam(rest);
  const int instance = vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
  const ustr text = resolveParam(ctx, takeParam(rest));
  if (withSubItem) q.subItem = vars::MyStrToInt(resolveParam(ctx, takeParam(rest)));
  const bool partial = resolveParam(ctx, takeParam(rest)) == u"1";
  const bool exactCase = resolveParam(ctx, takeParam(rest)) == u"1";
  q.indexVar = takeParam(rest);
  q.handleVar = ustr(rest);
  q.found = findItemControl(ctx, window, cls, instance);
  q.test = TextTest{exactCase ? text : TextTest::upperText(text), partial, exactCase};
  return q;
}

// A search the control's process could not serve is the line's error, and stores nothing.
bool memoryFailed(RunContext& ctx, platform::Controls& controls) {
  const ustr failure = controls.takeFailure();
  if (failure.empty()) return false;
  interp::performError(ctx, failure);
  return true;
}

void cxGetListIndex(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  const ItemQuery q = readItemQuery(ctx, params, true);
  if (q.found.failed) return;
  const int index = q.found.control ? controls->findListItem(q.found.control, q.subItem, q.test) : -1;
  if (memoryFailed(ctx, *controls)) return;
  storeItem(ctx, q.indexVar, q.handleVar, index, q.found.control);
}

void cxGetTreeNode(RunContext& ctx, const ustr& params) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls) return;
  const ItemQuery q = readItemQuery(ctx, params, false);
  if (q.found.failed) return;
  const int index = q.found.control ? controls->findTreeItem(q.found.control, q.test) : -1;
  if (memoryFailed(ctx, *controls)) return;
  storeItem(ctx, q.indexVar, q.handleVar, index, q.found.control);
}

}  // namespace

std::span<const interp::HandlerEntry> listTreeHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxSelectMenu", cxSelectMenu},
      {"cxToolbar", cxToolbar},
      {"cxGetListIndex", cxGetListIndex},
      {"cxGetTreeNode", cxGetTreeNode},
  };
  return rows;
}

}  // namespace cx::desktop
