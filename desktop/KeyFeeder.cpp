#include "desktop/KeyFeeder.h"

#include <string>

#include "desktop/SendKeys.h"
#include "platform/platform.h"

namespace cx::desktop {

namespace {

constexpr int kWaitMs = 500;

ustr hexUpper(uint32_t v) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  ustr out;
  do {
    out.insert(out.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return out;
}

}  // namespace

TKeyFeeder::~TKeyFeeder() {
  if (window_) EndFeed();
}

bool TKeyFeeder::fail(uview message) {
  lastError_ = ustr(message);
  return false;
}

bool TKeyFeeder::failSystem(uview what) {
  const uint32_t code = kb_.lastError();
  return fail(ustr(what) + u"\r\nSystem error code $" + hexUpper(code) + u": " + kb_.errorText(code));
}

bool TKeyFeeder::requireFeed() { return window_ ? true : fail(u"BeginFeed was not called."); }

bool TKeyFeeder::BeginFeed(platform::WindowHandle window) {
  if (window_) return fail(u"A feed is already in progress.");
  if (!window || !kb_.isWindow(window)) return fail(u"The window handle is not valid.");
  const platform::WindowOwner owner = kb_.windowOwner(window);
  const bool other = owner.processId != kb_.currentProcessId();
  platform::ProcessRef process = 0;
  if (other) {
    process = kb_.openProcess(owner.processId);
    if (!process) return failSystem(u"BeginFeed could not obtain the process handle for the target process.");
  }
  const bool attach = owner.threadId != kb_.currentThreadId();
  if (attach && !kb_.attachInput(owner.threadId, true)) {
    failSystem(u"BeginFeed could not attach to the target thread.");
    kb_.closeProcess(process);
    return false;
  }
  window_ = window;
  owner_ = owner;
  otherProcess_ = other;
  process_ = process;
  attached_ = attach;
  return true;
}

bool TKeyFeeder::EndFeed() {
  if (!requireFeed()) return false;
  bool ok = true;
  if (attached_ && !kb_.attachInput(owner_.threadId, false))
    ok = failSystem(u"EndFeed could not detach from the target thread.");
  kb_.closeProcess(process_);
  window_ = 0;
  owner_ = {};
  process_ = 0;
  attached_ = otherProcess_ = false;
  return ok;
}

bool TKeyFeeder::PostKey(uint16_t key, int mode, bool extended, unsigned modifiers) {
  if (!requireFeed()) return false;
  const platform::KeyboardState saved = kb_.keyboardState();
  platform::KeyboardState working{};
  static constexpr struct {
    unsigned bit;
    uint8_t key;
  } marks[] = {{kFeedShift, vk::Shift},        {kFeedAlt, vk::Menu},          {kFeedCtrl, vk::Control},
               {kFeedLeftButton, 0x01},        {kFeedRightButton, 0x02},      {kFeedMiddleButton, 0x04}};
  for (const auto& m : marks)
    if (modifiers & m.bit) working[m.key] = 0x80;
  kb_.setKeyboardState(working);

  const bool alt = (modifiers & kFeedAlt) != 0;
  // Repeat count 1, as the system gives every key message it makes from real input.
  const uint32_t param = 1u | (uint32_t(kb_.scanCode(key) & 0xFF) << 16) | (extended ? 1u << 24 : 0u) |
                         (alt ? 1u << 29 : 0u);
  bool ok = true;
  int posted = 0;
  if (mode == 0 || mode == 2) {
    ok = kb_.postMessage(window_, alt ? kWmSysKeyDown : kWmKeyDown, key, int64_t(param));
    posted += ok;
  }
  if (ok && (mode == 1 || mode == 2)) {
    ok = kb_.postMessage(window_, alt ? kWmSysKeyUp : kWmKeyUp, key, int64_t(param | 3u << 30));
    posted += ok;
  }
  // The target reads the modifiers from the shared keyboard state while it handles the key, so the
  // state goes back only once it has.
  if (posted) kb_.waitProcessed(window_, otherProcess_ ? process_ : 0, posted, kWaitMs);
  kb_.setKeyboardState(saved);
  return ok;
}

bool TKeyFeeder::typeCharacter(char16_t c) {
  const int16_t scan = kb_.vkKeyScan(c);
  if (scan != -1) {
    const unsigned state = (uint16_t(scan) >> 8) & 0xFF;
    const unsigned mods = ((state & 1) ? kFeedShift : 0u) | ((state & 2) ? kFeedCtrl : 0u) | ((state & 4) ? kFeedAlt : 0u);
    return PostKey(uint16_t(scan & 0xFF), 2, false, mods);
  }
  // No key types it: an Alt code of its byte in the ANSI code page (with a leading zero the system
  // reads the code in that page). A character the page lacks cannot be typed this way.
  const std::string bytes = platform::toAnsi(uview(&c, 1));
  if (bytes.size() != 1 || platform::fromAnsi(bytes) != uview(&c, 1)) return true;
  std::u16string digits = toDecimal(uint8_t(bytes[0]));
  digits.insert(0, 4 - digits.size(), u'0');
  if (!PostKey(vk::Menu, 0, false, 0)) return false;
  for (char16_t d : digits)
    if (!PostKey(uint16_t(vk::Numpad0 + (d - u'0')), 2, false, kFeedAlt)) return false;
  return PostKey(vk::Menu, 1, false, kFeedAlt);
}

bool TKeyFeeder::SendText(uview text, bool charMessages, bool skipLineFeeds) {
  if (!requireFeed()) return false;
  for (char16_t c : text) {
    if (skipLineFeeds && c == u'\n') continue;
    if (charMessages) {
      if (!kb_.sendMessageTimeout(window_, kWmChar, c, 1, kWaitMs)) return false;
    } else if (!typeCharacter(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace cx::desktop
