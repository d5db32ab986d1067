// OBJECTSENDTEXT and OBJECTSENDKEYS: characters and keys delivered to one window by handle.
#include "desktop/KeyFeeder.h"
#include "desktop/SendKeys.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::desktop {

namespace {

using interp::RunContext;

platform::Keyboard* keyboardOf(RunContext& ctx) { return keyboardFor(ctx, u"Sending keys to a window"); }

platform::WindowHandle handleOf(RunContext& ctx, uview text) {
  return platform::WindowHandle(uint32_t(vars::MyStrToInt(vars::resolveParam(ctx, text))));
}

// A character timing out ends SendText quietly; only a feeder failure has an error text.
bool sendItem(TKeyFeeder& feeder, uview text) { return feeder.SendText(text, true, true) || feeder.lastError().empty(); }

void cxSendTextToObject(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const platform::WindowHandle window = handleOf(ctx, vars::takeParam(rest));
  const ustr text = vars::resolveParam(ctx, rest);
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  TKeyFeeder feeder(*kb);
  if (!feeder.BeginFeed(window) || !sendItem(feeder, text) || !feeder.EndFeed())
    interp::performError(ctx, feeder.lastError());
}

void cxSendKeysToObject(RunContext& ctx, const ustr& params) {
  uview rest = params;
  const platform::WindowHandle window = handleOf(ctx, vars::takeParam(rest));
  // Resolved once, then split: an item is not resolved again, so a % or a brace that a variable's
  // value brings in is typed as it is.
  const std::vector<ustr> items = vars::splitList(vars::resolveParam(ctx, rest));
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  TKeyFeeder feeder(*kb);
  if (!feeder.BeginFeed(window)) return interp::performError(ctx, feeder.lastError());
  static constexpr struct {
    const char16_t* name;
    unsigned bit;
    bool down;
  } modifierItems[] = {{u"SHIFT_DN", kFeedShift, true}, {u"ALT_DN", kFeedAlt, true},   {u"CTRL_DN", kFeedCtrl, true},
                       {u"SHIFT_UP", kFeedShift, false}, {u"ALT_UP", kFeedAlt, false}, {u"CTRL_UP", kFeedCtrl, false}};
  unsigned modifiers = 0;
  for (const ustr& item : items) {
    bool isModifier = false;
    for (const auto& m : modifierItems)
      if (item == m.name) {
        modifiers = m.down ? (modifiers | m.bit) : (modifiers & ~m.bit);
        isModifier = true;
      }
    if (isModifier) continue;
    if (item.size() >= 2 && item[0] == u'V' && item[1] == u'K') {
      feeder.PostKey(uint16_t(vars::MyStrToInt(uview(item).substr(2)) & 0xFF), 2, false, modifiers);
    } else if (!sendItem(feeder, item)) {
      return interp::performError(ctx, feeder.lastError());
    }
  }
  if (!feeder.EndFeed()) interp::performError(ctx, feeder.lastError());
}

}  // namespace

std::span<const interp::HandlerEntry> keyFeedHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxSendTextToObject", cxSendTextToObject},
      {"cxSendKeysToObject", cxSendKeysToObject},
  };
  return rows;
}

}  // namespace cx::desktop
