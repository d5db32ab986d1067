// Typing into the foreground window: the key alphabet of TSendKeys, the modified-key sender, the text
// sender and the named keys of Press and Release. Everything goes through platform::Keyboard as
// synthesised input, so it reaches the focused window exactly as typed keys would.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace cx::interp {
class RunContext;
}

namespace cx::desktop {

// Virtual keys the senders use by name.
namespace vk {
inline constexpr uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                          Capital = 0x14, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23,
                          Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Snapshot = 0x2C,
                          Insert = 0x2D, Delete = 0x2E, LWin = 0x5B, RWin = 0x5C, Apps = 0x5D, Numpad0 = 0x60,
                          Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70,
                          F13 = 0x7C, NumLock = 0x90, Scroll = 0x91, LShift = 0xA0, RShift = 0xA1,
                          LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5;
}  // namespace vk

// The modifier set of the modified-key sender.
enum Modifier : unsigned { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

// Collects key events and sends them as one batch, then services the program's message queue so that
// the stop key keeps working during long texts.
class KeyOutput {
 public:
  KeyOutput(platform::Keyboard& kb, platform::MessagePump& pump) : kb_(kb), pump_(pump) {}
  platform::Keyboard& keyboard() { return kb_; }

  // Key events with the key's scan code on the current layout.
  void down(uint16_t key, bool extended = false) { add(key, false, extended); }
  void up(uint16_t key, bool extended = false) { add(key, true, extended); }
  void tap(uint16_t key, bool extended = false) {
    down(key, extended);
    up(key, extended);
  }
  // A key event with an explicit scan code.
  void raw(uint16_t key, uint16_t scan, bool up, bool extended = false) { batch_.push_back({key, scan, up, extended, false}); }
  // An event that names no key at all, which some programs need after a lock or keypad key.
  void nullEvent() { batch_.push_back({}); }
  void unicodeUnit(char16_t unit) {
    batch_.push_back({0, uint16_t(unit), false, false, true});
    batch_.push_back({0, uint16_t(unit), true, false, true});
  }
  // Sends what was collected and services the queue; while batching, only once a batch is full.
  void flush();
  // Without a pause between characters a text goes out in large batches: one system call for many
  // characters instead of one each. Ending the batching sends the rest.
  void setBatching(bool on);
  // Drops what was collected and not sent yet (whole characters only, so no key stays down).
  void discard() { batch_.clear(); }

 private:
  void add(uint16_t key, bool up, bool extended) { batch_.push_back({key, kb_.scanCode(key), up, extended, false}); }
  platform::Keyboard& kb_;
  platform::MessagePump& pump_;
  std::vector<platform::KeyEvent> batch_;
  bool batching_ = false;
};

// Code units of the key alphabet above the characters.
inline constexpr char16_t kAlphaF1 = 0xE4, kAlphaHome = 0xF0, kAlphaShiftDown = 0xFA, kAlphaShiftUp = 0xFB,
                          kAlphaCtrlDown = 0xFC, kAlphaCtrlUp = 0xFD, kAlphaAltDown = 0xFE, kAlphaAltUp = 0xFF;

// The key sender: types a text in the key alphabet, where every code unit up to 0xFF stands for a
// character or a special key (control codes as virtual keys, 0xE4-0xEF F1-F12, 0xF0-0xF9 the
// navigation keys, 0xFA-0xFF Shift, Ctrl, Alt down and up). Code units above 0xFF are skipped.
class TSendKeys {
 public:
  explicit TSendKeys(KeyOutput& out) : out_(out) {}
  void SendKeys(uview text);

 private:
  KeyOutput& out_;
};

// Presses the modifiers of the set (Ctrl, Shift, Alt), taps the key and releases them in reverse.
void SendKeyWithModifiers(KeyOutput& out, uint16_t key, unsigned modifiers, bool extended);

// Types a number as an Alt code: Alt down, the keypad digits of the number written with at least four
// digits, Alt up. With a leading zero the system reads the code in the ANSI code page.
void typeAltCode(KeyOutput& out, int32_t code);

// The text sender of SEN: each character by its key on the layout, as an Alt code of its ANSI byte
// when no key types it, or as a Unicode character when the ANSI code page lacks it, when the system
// does not translate Alt codes, or with unicodeAll.
// Waits delayMs after each character and stops early when the script is being stopped.
struct TextSendOptions {
  int32_t delayMs = 0;
  bool ignoreCaps = false;
  bool unicodeAll = false;
};
void SendJustText(interp::RunContext& ctx, KeyOutput& out, uview text, const TextSendOptions& options);

// The named keys of Press and Release (name upper-cased); an unknown name sends nothing.
void pressNamedKey(KeyOutput& out, uview upperName, bool legacy);
void releaseNamedKey(KeyOutput& out, uview upperName, bool legacy);

// The system's keyboard, or nullptr after reporting "<what> is not supported on this platform".
platform::Keyboard* keyboardFor(interp::RunContext& ctx, uview what);

// Lets go of Shift, Ctrl and Alt, in that order, so that no modifier stays down after a script run.
// Nothing happens where there is no keyboard.
void releaseModifiers(platform::Platform& os);

}  // namespace cx::desktop
