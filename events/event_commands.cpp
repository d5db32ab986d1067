// ONEvent, AddDialogHandler and AddTrayHandler.
#include "dialogs/dialog_list.h"
#include "dialogs/dialog_window.h"
#include "events/attached_handlers.h"
#include "events/event_engine.h"
#include "ext/tray_icons.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "vars/params.h"

namespace cx::events {

using interp::RunContext;

namespace {

// The events dialog objects offer, with their parameters after the sender.
const std::vector<EventSignature>& dialogEvents() {
  // The parameter names become the variable suffixes at firing time: a subroutine Sub bound to
  // OnClose receives Sub_Action, and one bound to OnMouseDown receives Sub_Button, Sub_Shift,
  // Sub_X and Sub_Y.
  static const std::vector<EventSignature> events = {
      {u"OnClick", {}},
      {u"OnDblClick", {}},
      {u"OnChange", {}},
      {u"OnEnter", {}},
      {u"OnExit", {}},
      {u"OnShow", {}},
      {u"OnClose", {u"Action"}},
      {u"OnKeyPress", {u"Key"}},
      {u"OnMouseDown", {u"Button", u"Shift", u"X", u"Y"}},
      {u"OnMouseUp", {u"Button", u"Shift", u"X", u"Y"}},
  };
  return events;
}

// Case-insensitive linear search that returns the first entry of that name, or null when there is
// none.
const EventSignature* findEvent(const std::vector<EventSignature>& events, uview name) {
  for (const auto& e : events)
    if (equalsNoCaseAscii(e.name, name)) return &e;
  return nullptr;
}

// Binds the subroutine field to the event, or reports why the target has no such event.
void attachTo(RunContext& ctx, const std::vector<EventSignature>& events, uview target, ustr object, const ustr& event,
          uview subField) {
  const EventSignature* sig = findEvent(events, event);
  // An unknown event name raises an error and leaves the existing bindings untouched.
  if (!sig) {
    interp::performError(ctx, u"Error creating event: " + event + u". The object has no event of that name.");
    return;
  }
  HandlerBinding b;
  b.target = ustr(target);
  b.object = std::move(object);
  // The table's own spelling is stored, whatever letter case the script used.
  b.event = ustr(sig->name);
  // For example "Done(1,x)" gives the subroutine Done with fixed arguments "1" and "x", stored as
  // Done_var_1 and Done_var_2 when the event fires.
  splitSubroutine(subField, b.sub, b.arguments);
  for (uview p : sig->params) b.paramNames.emplace_back(p);
  attachHandler(ctx, std::move(b));
}

void cxOnEvent(RunContext& ctx, const ustr& params) {
  uview rest = params;
  EventEntry e;
  e.type = vars::resolveParam(ctx, vars::takeParam(rest));
  e.param = vars::resolveParam(ctx, vars::takeParam(rest));
  const ustr second = vars::takeParam(rest);
  // A CUSTOM entry keeps its second field unresolved, because each poll resolves it afresh to test
  // for TRUE; every other type resolves it once, here.
  e.param2 = kindOfType(e.type) == EventKind::Custom ? second : vars::resolveParam(ctx, second);
  // The subroutine field is the whole remaining text, commas included.
  e.sub = vars::resolveParam(ctx, rest);
  registerEvent(eventEngine(ctx).entries, std::move(e));
}

// While a run has dialog handlers, the dialogs tell it about their objects' events. The hook goes
// with the run's resources, so a dialog event after the run has ended reaches no handler.
struct DialogEventHook {
  // Only the hook that set the process-wide listener clears it again, so a second install on the
  // same run does nothing.
  bool installed = false;
  DialogEventHook() = default;
  // Copying is deleted so that no second object can clear the listener this one installed.
  DialogEventHook(const DialogEventHook&) = delete;
  ~DialogEventHook() {
    if (installed) dialogs::objectEventListener() = nullptr;
  }
  void install(RunContext& ctx) {
    if (installed) return;
    installed = true;
    RunContext* run = &ctx;
    // The listener captures the run's address; it is cleared when the hook is destroyed with the
    // run's resources.
    dialogs::objectEventListener() = [run](uview dialog, uview object, uview event, const std::vector<ustr>& values) {
      fireAttached(*run, u"dialog", ustr(dialog) + u"." + ustr(object), event, values);
    };
  }
};

void cxAddDialogHandler(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr dialog = vars::resolveParam(ctx, vars::takeParam(rest));
  const ustr object = vars::resolveParam(ctx, vars::takeParam(rest));
  const ustr event = vars::resolveParam(ctx, vars::takeParam(rest));
  const ustr sub = vars::resolveParam(ctx, rest);
  auto* d = dialogs::dialogList(ctx).find(dialog);
  // An unknown dialog name attaches nothing and raises no error.
  if (!d) return;
  // A named object must be one of the window's components (letter case ignored). An empty name
  // binds to the dialog itself, so dialog D gives the key "D.".
  if (!object.empty() && d->window) {
    bool found = false;
    for (const auto& c : d->window->components())
      if (equalsNoCaseAscii(c.name, object)) found = true;
    if (!found) return;
  }
  // The hook is installed before the binding so that events raised from now on reach fireAttached.
  ctx.resource<DialogEventHook>("dialog event hook").install(ctx);
  // The dialog's own stored name is used, matching the "dialog.object" key that the listener
  // builds.
  attachTo(ctx, dialogEvents(), u"dialog", d->name + u"." + object, event, sub);
}

void cxAddTrayHandler(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const ustr icon = vars::resolveParam(ctx, vars::takeParam(rest));
  const ustr event = vars::resolveParam(ctx, vars::takeParam(rest));
  const ustr sub = vars::resolveParam(ctx, rest);
  // An icon that cannot be found by that name attaches nothing.
  const ustr* name = ext::findTrayIconName(ctx, icon);
  if (!name) return;
  attachTo(ctx, ext::trayIconEvents(), u"tray", *name, event, sub);
}

}  // namespace

std::span<const interp::HandlerEntry> eventHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxOnEvent", cxOnEvent},
      {"cxAddDialogHandler", cxAddDialogHandler},
      {"cxAddTrayHandler", cxAddTrayHandler},
  };
  return rows;
}

}  // namespace cx::events
