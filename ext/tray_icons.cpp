/*
 * Keeps the run's notification-area icons in a per-run resource and carries out the AddTrayIcon,
 * ModTrayIcon and DelTrayIcon commands on it. Icons are found by name without regard to ASCII case
 * and, where the platform supports them, are mirrored through DesktopExtras by the id it returns.
 * AddTrayIcon installs the platform's tray callback, which routes each event by id to
 * trayIconEvent and on to the script's handlers attached under the icon's name. Destroying the
 * resource removes every icon still shown and clears the callback.
 */
#include "ext/tray_icons.h"

#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include <optional>
#include "platform/desktop_extras.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::ext {

using interp::RunContext;

namespace {

struct TrayIcon {
  int id = 0;  // the platform's id; 0 where icons cannot be shown
  ustr name, hint;
  bool visible = true;
};

// The run's icons; deleted icons leave an empty slot. Removed from the notification area with the run.
struct TrayIconList {
  // Deleted icons stay as empty slots, so the vector only grows; lookups skip the empty ones.
  std::vector<std::optional<TrayIcon>> slots;
  // Set by the first AddTrayIcon that finds a supported platform; while it is null, the destructor
  // has nothing to undo.
  platform::DesktopExtras* extras = nullptr;
  TrayIconList() = default;
  // Not copyable, since a copy's destructor would remove the same icons a second time.
  TrayIconList(const TrayIconList&) = delete;
  ~TrayIconList() {
    if (!extras) return;
    for (auto& s : slots)
      if (s && s->id) extras->removeTrayIcon(s->id);
    extras->onTrayEvent = nullptr;
  }
};

// One list per run, created by the context on first use under this key.
TrayIconList& iconList(RunContext& ctx) { return ctx.resource<TrayIconList>("tray icons"); }

TrayIcon* findIcon(RunContext& ctx, uview name) {
  for (auto& s : iconList(ctx).slots)
    if (s && equalsNoCaseAscii(s->name, name)) return &*s;
  return nullptr;
}

platform::DesktopExtras* extras(RunContext& ctx) {
  auto* x = ctx.os().extras;
  return x && x->supported() ? x : nullptr;
}

void AddTrayIcon(RunContext& ctx, const ustr& params) {
  const auto fields = vars::splitList(params);
  // Exactly three fields are required: file, name and hint.
  if (fields.size() != 3) {
    interp::performError(ctx, u"Missing parameters in AddTrayIcon");
    return;
  }
  TrayIcon icon;
  icon.hint = vars::resolveParam(ctx, fields[2]);
  icon.name = vars::resolveParam(ctx, fields[1]);
  const ustr file = vars::resolveParam(ctx, fields[0]);
  auto& list = iconList(ctx);
  if (auto* x = extras(ctx)) {
    list.extras = x;
    RunContext* run = &ctx;
    // Each add replaces the callback with one bound to this run's context.
    x->onTrayEvent = [run](int id, uview event, const std::vector<ustr>& values) {
      trayIconEvent(*run, id, event, values);
    };
    const bool exists = !file.empty() && ctx.os().files->fileExists(file);
    // An empty or missing icon file is passed to the platform as an empty path.
    icon.id = x->addTrayIcon(exists ? uview(file) : uview(), icon.hint);
  }
  // The icon is kept even without a platform id, so its name still resolves and later commands
  // only update its stored fields.
  list.slots.emplace_back(std::move(icon));
}

// True/False in any case, or a number (0 false).
std::optional<bool> readBoolean(uview text) {
  if (equalsNoCaseAscii(text, u"TRUE")) return true;
  if (equalsNoCaseAscii(text, u"FALSE")) return false;
  int32_t n = 0;
  // Text that is neither word nor an integer yields no value, which ModTrayIcon reports as an
  // error; "2" counts as true.
  if (!vars::tryStrToInt(text, n)) return std::nullopt;
  return n != 0;
}

void ModTrayIcon(RunContext& ctx, const ustr& params) {
  const auto fields = vars::splitList(params);
  TrayIcon* icon = fields.empty() ? nullptr : findIcon(ctx, vars::resolveParam(ctx, fields[0]));
  std::optional<bool> visible;
  if (fields.size() >= 4) visible = readBoolean(vars::resolveParam(ctx, fields[3]));
  // An unknown name and a missing or unreadable visibility field give the same error, before
  // anything is changed.
  if (!icon || !visible) {
    interp::performError(ctx, u"Error in ModTrayIcon");
    return;
  }
  const ustr hint = vars::resolveParam(ctx, fields[1]);
  const ustr file = vars::resolveParam(ctx, fields[2]);
  auto* x = extras(ctx);
  // An empty hint keeps the current one.
  if (!hint.empty()) {
    icon->hint = hint;
    if (x && icon->id) x->setTrayHint(icon->id, hint);
  }
  if (!file.empty() && ctx.os().files->fileExists(file) && x && icon->id) {
    // The picture is swapped while the icon is hidden; the final visibility below then decides
    // whether it stays shown.
    x->showTrayIcon(icon->id, false);
    x->setTrayPicture(icon->id, file);
    x->showTrayIcon(icon->id, true);
  }
  icon->visible = *visible;
  if (x && icon->id) x->showTrayIcon(icon->id, *visible);
}

void DelTrayIcon(RunContext& ctx, const ustr& params) {
  const ustr name = vars::resolveParam(ctx, params);
  for (auto& s : iconList(ctx).slots) {
    if (s && equalsNoCaseAscii(s->name, name)) {
      if (auto* x = extras(ctx); x && s->id) x->removeTrayIcon(s->id);
      // Only the first icon with the name is deleted, and its slot is emptied rather than erased.
      s.reset();
      return;
    }
  }
}

}  // namespace

const ustr* findTrayIconName(RunContext& ctx, uview name) {
  const TrayIcon* icon = findIcon(ctx, name);
  return icon ? &icon->name : nullptr;
}

const std::vector<events::EventSignature>& trayIconEvents() {
  static const std::vector<events::EventSignature> events = {
      {u"OnClick", {}},
      {u"OnDblClick", {}},
      {u"OnMouseDown", {u"Button", u"Shift", u"X", u"Y"}},
      {u"OnMouseUp", {u"Button", u"Shift", u"X", u"Y"}},
      {u"OnMouseMove", {u"Shift", u"X", u"Y"}},
  };
  return events;
}

void trayIconEvent(RunContext& ctx, int id, uview event, const std::vector<ustr>& values) {
  // An event for an id that is no longer in the list is dropped.
  for (auto& s : iconList(ctx).slots) {
    if (s && s->id == id) {
      const ustr name = s->name;  // the handler may delete the icon
      events::fireAttached(ctx, u"tray", name, event, values);
      return;
    }
  }
}

std::span<const interp::HandlerEntry> trayHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"AddTrayIcon", AddTrayIcon},
      {"ModTrayIcon", ModTrayIcon},
      {"DelTrayIcon", DelTrayIcon},
  };
  return rows;
}

}  // namespace cx::ext
