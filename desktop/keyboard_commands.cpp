// The keyboard commands: Send, Press and Release, the lock keys, WaitKeyDown, BlockInput and ASC.
#include "desktop/SendKeys.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "interp/wait.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::desktop {

namespace {

using interp::RunContext;

platform::Keyboard* keyboardOf(RunContext& ctx) { return keyboardFor(ctx, u"Keyboard input"); }

bool switchOn(RunContext& ctx, uview percentName) { return vars::switchValue(ctx, percentName) == u"1"; }

int32_t keyDelay(RunContext& ctx) { return vars::MyStrToInt(vars::switchValue(ctx, u"%SK_DELAY%")); }

void cxSendKeys(RunContext& ctx, const ustr& params) {
  const ustr text = vars::resolveParam(ctx, params);
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  TextSendOptions options;
  options.delayMs = keyDelay(ctx);
  options.ignoreCaps = switchOn(ctx, u"%SK_IGNORECAPS%");
  options.unicodeAll = switchOn(ctx, u"%SK_UNICODE%");
  KeyOutput out(*kb, *ctx.os().pump);
  SendJustText(ctx, out, text, options);
}

void DoPress(RunContext& ctx, const ustr& params) {
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  ustr name = params;
  int32_t count = 1;
  if (const size_t star = params.find(u'*'); star != ustr::npos) {
    count = vars::MyStrToInt(vars::resolveParam(ctx, trimView(uview(params).substr(star + 1))));
    name = trim(uview(params).substr(0, star));
  }
  if (switchOn(ctx, u"%PRESS_ALLOWVARS%")) name = vars::resolveParam(ctx, name);
  const ustr upper = upperAscii(name);
  KeyOutput out(*kb, *ctx.os().pump);
  for (int32_t i = 0; i < count; ++i) {
    interp::CXWait(ctx, keyDelay(ctx));
    if (ctx.rt.stopFlag || ctx.stopRequest) return;
    pressNamedKey(out, upper, switchOn(ctx, u"%SK_LEGACY%"));
    ctx.os().clock->sleepMs(10);
  }
}

void DoRelease(RunContext& ctx, const ustr& params) {
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  const ustr name = switchOn(ctx, u"%PRESS_ALLOWVARS%") ? vars::resolveParam(ctx, params) : params;
  KeyOutput out(*kb, *ctx.os().pump);
  releaseNamedKey(out, upperAscii(name), switchOn(ctx, u"%SK_LEGACY%"));
}

// Taps a lock key when its toggle state differs from the wanted one.
void setLock(RunContext& ctx, uint16_t key, bool on) {
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  if (((kb->keyState(key) & 1) != 0) == on) return;
  KeyOutput out(*kb, *ctx.os().pump);
  const bool numLock = key == vk::NumLock;
  out.tap(key, numLock);
  if (numLock) out.nullEvent();
  out.flush();
}

void cxCapsOn(RunContext& ctx, const ustr&) { setLock(ctx, vk::Capital, true); }
void cxCapsOff(RunContext& ctx, const ustr&) { setLock(ctx, vk::Capital, false); }
void cxNumLockOn(RunContext& ctx, const ustr&) { setLock(ctx, vk::NumLock, true); }
void cxNumLockOff(RunContext& ctx, const ustr&) { setLock(ctx, vk::NumLock, false); }
void cxScrollOn(RunContext& ctx, const ustr&) { setLock(ctx, vk::Scroll, true); }
void cxScrollOff(RunContext& ctx, const ustr&) { setLock(ctx, vk::Scroll, false); }

// One character (its key on the layout) or VK and a decimal key number; anything else is key 0,
// which is never down, so the wait lasts until the script is stopped.
int waitedKey(platform::Keyboard& kb, uview text) {
  if (text.size() == 1) return kb.vkKeyScan(text[0]) & 0xFF;
  if (startsWithNoCaseAscii(text, u"VK")) return vars::MyStrToInt(text.substr(2)) & 0xFF;
  return 0;
}

void WaitKeyDown(RunContext& ctx, const ustr& params) {
  const ustr text = vars::resolveParam(ctx, params);
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  const int key = waitedKey(*kb, text);
  while (kb->keyState(key) >= 0 && !ctx.rt.stopFlag && !ctx.stopRequest) interp::CXWait(ctx, 250);
}

void cxBlockInput(RunContext& ctx, const ustr& params) {
  const bool block = vars::resolveParam(ctx, params) == u"1";
  if (platform::Keyboard* kb = keyboardOf(ctx)) kb->blockInput(block);
}

void cxAnsi(RunContext& ctx, const ustr& params) {
  platform::Keyboard* kb = keyboardOf(ctx);
  if (!kb) return;
  KeyOutput out(*kb, *ctx.os().pump);
  for (const ustr& code : splitAll(params, u',')) typeAltCode(out, vars::MyStrToInt(vars::resolveParam(ctx, code)));
}

}  // namespace

std::span<const interp::HandlerEntry> keyboardHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxSendKeys", cxSendKeys},     {"DoPress", DoPress},         {"DoRelease", DoRelease},
      {"cxCapsOn", cxCapsOn},         {"cxCapsOff", cxCapsOff},     {"cxNumLockOn", cxNumLockOn},
      {"cxNumLockOff", cxNumLockOff}, {"cxScrollOn", cxScrollOn},   {"cxScrollOff", cxScrollOff},
      {"WaitKeyDown", WaitKeyDown},   {"cxBlockInput", cxBlockInput}, {"cxAnsi", cxAnsi},
  };
  return rows;
}

}  // namespace cx::desktop
