// A recording keyboard: every key event, posted message and feed step is kept in order, so tests
// compare whole sequences. The layout is a small US one the test may change.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace cx::platform::fake {

class FakeKeyboard : public Keyboard {
 public:
  bool supported() override { return present; }
  void send(std::span<const KeyEvent> ev) override {
    ++batches;
    events.insert(events.end(), ev.begin(), ev.end());
    for (const KeyEvent& e : ev)
      if (!e.unicode && e.vk < 256) {
        // Lock keys toggle on their down event, as the system's key state does.
        if (!e.up && (e.vk == 0x14 || e.vk == 0x90 || e.vk == 0x91)) state[e.vk] ^= 1;
        state[e.vk] = int16_t(e.up ? (state[e.vk] & 1) : (state[e.vk] | int16_t(0x8000)));
      }
    if (onSend) onSend();
  }
  int16_t keyState(int vk) override {
    if (onKeyState) onKeyState(vk);
    auto it = state.find(vk);
    return it == state.end() ? 0 : it->second;
  }
  int16_t vkKeyScan(char16_t c) override {
    auto it = layout.find(c);
    if (it != layout.end()) return it->second;
    if (c >= u'a' && c <= u'z') return int16_t(c - u'a' + 'A');
    if (c >= u'A' && c <= u'Z') return int16_t(0x100 | c);
    if (c >= u'0' && c <= u'9') return int16_t(c);
    switch (c) {
      case u' ': return 0x20;
      case u'\r': return 0x0D;
      case u'\n': return 0x20D;
      case u'\t': return 0x09;
      case u'\b': return 0x08;
      case u'!': return 0x131;
      case u'.': return 0xBE;
      case u',': return 0xBC;
      case u'%': return 0x135;
      default: return -1;
    }
  }
  // A made-up but distinct scan code for every key, so that a missing mapping shows as 0.
  static uint16_t scanOf(int vk) { return uint16_t(0x40 + (vk & 0x3F)); }
  uint16_t scanCode(int vk) override { return scanOf(vk); }
  bool altCodesTyped() override { return altCodes; }
  bool blockInput(bool block) override {
    blocked.push_back(block);
    return hasBlockInput;
  }

  bool isWindow(WindowHandle h) override { return h == target; }
  WindowOwner windowOwner(WindowHandle h) override { return h == target ? owner : WindowOwner{}; }
  uint32_t currentThreadId() override { return 1; }
  uint32_t currentProcessId() override { return 100; }
  ProcessRef openProcess(uint32_t pid) override {
    ops.push_back("open " + std::to_string(pid));
    return failOpen ? 0 : 7;
  }
  void closeProcess(ProcessRef p) override { ops.push_back("close " + std::to_string(p)); }
  bool attachInput(uint32_t tid, bool attach) override {
    ops.push_back((attach ? "attach " : "detach ") + std::to_string(tid));
    return attach ? !failAttach : true;
  }
  uint32_t lastError() override { return 5; }
  ustr errorText(uint32_t) override { return u"Access is denied."; }
  KeyboardState keyboardState() override { return kbState; }
  void setKeyboardState(const KeyboardState& s) override {
    kbState = s;
    ops.push_back(s == saved ? "restore" : "state");
  }
  struct Posted {
    uint32_t msg;
    uint64_t wParam;
    int64_t lParam;
    unsigned mods;  // 1 Shift, 2 Alt, 4 Ctrl marked down in the keyboard state at the time of posting
    bool operator==(const Posted&) const = default;
  };
  bool postMessage(WindowHandle h, uint32_t msg, uint64_t w, int64_t l) override {
    const unsigned mods = ((kbState[0x10] & 0x80) ? 1u : 0u) | ((kbState[0x12] & 0x80) ? 2u : 0u) |
                          ((kbState[0x11] & 0x80) ? 4u : 0u);
    posted.push_back({msg, w, l, mods});
    ops.push_back("post");
    return true;
  }
  bool sendMessageTimeout(WindowHandle h, uint32_t msg, uint64_t w, int64_t l, int timeoutMs) override {
    if (timeOutAfter >= 0 && int(sent.size()) >= timeOutAfter) return false;
    sent.push_back({msg, w, l, 0});
    return true;
  }
  void waitProcessed(WindowHandle, ProcessRef p, int, int) override { ops.push_back("wait " + std::to_string(p)); }

  bool present = true;
  bool hasBlockInput = true;
  bool altCodes = true;
  std::map<char16_t, int16_t> layout;  // overrides of the built-in layout; -1 = no key
  std::map<int, int16_t> state;
  std::vector<KeyEvent> events;
  int batches = 0;
  std::function<void()> onSend;
  std::function<void(int)> onKeyState;
  std::vector<bool> blocked;

  WindowHandle target = 0x500;
  WindowOwner owner{22, 200};
  bool failOpen = false, failAttach = false;
  int timeOutAfter = -1;  // sendMessageTimeout fails from this many sent messages on
  KeyboardState kbState{};
  KeyboardState saved{};  // a state setKeyboardState reports as "restore"
  std::vector<std::string> ops;
  std::vector<Posted> posted, sent;
};

}  // namespace cx::platform::fake
