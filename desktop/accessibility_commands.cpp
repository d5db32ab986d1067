// The accessibility commands: the element list of a window, values and positions of named elements,
// and the actions on the first element of a name (default action, focus, selection, value).
#include "desktop/accessibility_walk.h"
#include "desktop/control_lookup.h"
#include "desktop/desktop_handlers.h"
#include "desktop/window_match.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::desktop {

namespace {

using interp::RunContext;
using vars::resolveParam;

// Runs the walk for a command whose items are window, element name[, ...]; false when the command
// ends before the walk (no window) or the window has no accessible object (reported).
bool accessWalk(RunContext& ctx, const std::vector<ustr>& items, AccessAction action, AccessWalk& walk) {
  platform::Controls* controls = controlsOf(ctx);
  if (!controls || items.empty()) return false;
  const ustr window = resolveParam(ctx, items[0]);
  const platform::WindowHandle h = windowFromParam(ctx, window);
  if (!h) return false;
  if (action != AccessAction::None && items.size() > 1) walk.name = resolveParam(ctx, items[1]);
  if (action == AccessAction::SetValue && items.size() > 2) walk.newValue = resolveParam(ctx, items[2]);
  walk.action = action;
  auto object = controls->accessibleObject(h);
  if (!object) {
    interp::performError(ctx, window + u" window does not suppose IAccessible UI Automation Interface.");
    return false;
  }
  walkAccessible(*object, walk);
  return true;
}

void store(RunContext& ctx, const std::vector<ustr>& items, size_t at, uview value) {
  if (at < items.size()) vars::putVariable(ctx, items[at], value);
}

void cxGetAccessibleList(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  AccessWalk w;
  if (accessWalk(ctx, items, AccessAction::None, w)) store(ctx, items, 1, w.list);
}

void cxGetAccessibleValue(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  AccessWalk w;
  if (!accessWalk(ctx, items, AccessAction::GetValue, w)) return;
  store(ctx, items, 2, w.values);
  store(ctx, items, 3, w.positions);
}

void cxGetAccessiblePosition(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  AccessWalk w;
  if (accessWalk(ctx, items, AccessAction::GetPosition, w)) store(ctx, items, 2, w.positions);
}

template <AccessAction A>
void actOnElement(RunContext& ctx, const ustr& params) {
  AccessWalk w;
  accessWalk(ctx, vars::splitList(params), A, w);
}

}  // namespace

std::span<const interp::HandlerEntry> accessibilityHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetAccessibleList", cxGetAccessibleList},
      {"cxGetAccessibleValue", cxGetAccessibleValue},
      {"cxGetAccessiblePosition", cxGetAccessiblePosition},
      {"cxSetAccessibleValue", actOnElement<AccessAction::SetValue>},
      {"cxClickAccessible", actOnElement<AccessAction::Click>},
      {"cxSelectAccessible", actOnElement<AccessAction::Select>},
      {"cxFocusAccessible", actOnElement<AccessAction::Focus>},
  };
  return rows;
}

}  // namespace cx::desktop
