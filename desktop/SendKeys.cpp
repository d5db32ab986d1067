#include "desktop/SendKeys.h"

#include <string>

#include "interp/errors.h"
#include "interp/run_context.h"
#include "interp/wait.h"

namespace cx::desktop {

namespace {

using platform::Keyboard;

constexpr uint16_t kNavigationKeys[10] = {vk::Home, vk::End,   vk::Up,    vk::Down,   vk::Left,
                                          vk::Right, vk::Prior, vk::Next, vk::Insert, vk::Delete};

// The modifiers in press order; release runs the table backwards.
struct ModifierKey {
  unsigned bit;
  uint16_t key;
};
constexpr ModifierKey kModifierOrder[3] = {{kModCtrl, vk::Control}, {kModShift, vk::Shift}, {kModAlt, vk::Menu}};

bool stopping(interp::RunContext& ctx) { return ctx.rt.stopFlag || ctx.stopRequest; }

bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The character's byte in the ANSI code page, when the code page holds it unchanged.
bool ansiByte(char16_t c, uint8_t& byte) {
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // half of a pair: only Unicode input carries it
  const std::string bytes = platform::toAnsi(uview(&c, 1));
  if (bytes.size() != 1) return false;
  const ustr back = platform::fromAnsi(bytes);
  if (back.size() != 1 || back[0] != c) return false;
  byte = static_cast<uint8_t>(bytes[0]);
  return true;
}

// The modifier set a layout's shift state (high byte of the key scan) asks for.
unsigned modifiersOfShiftState(unsigned shiftState) {
  return ((shiftState & 1) ? kModShift : 0u) | ((shiftState & 2) ? kModCtrl : 0u) | ((shiftState & 4) ? kModAlt : 0u);
}

}  // namespace

void KeyOutput::setBatching(bool on) {
  batching_ = on;
  if (!on) flush();
}

void KeyOutput::flush() {
  constexpr size_t kBatchEvents = 256;
  if (batching_ && batch_.size() < kBatchEvents) return;
  if (!batch_.empty()) kb_.send(batch_);
  batch_.clear();
  pump_.pumpAll();
}

void TSendKeys::SendKeys(uview text) {
  bool held = false;
  for (char16_t c : text) {
    if (c > 0xFF) continue;
    if (c >= kAlphaShiftDown) {
      static constexpr uint16_t pairs[3] = {vk::Shift, vk::Control, vk::Menu};
      const uint16_t key = pairs[(c - kAlphaShiftDown) / 2];
      const bool up = (c - kAlphaShiftDown) % 2 == 1;
      if (up)
        out_.up(key);
      else
        out_.down(key);
      held = !up;
      out_.flush();
      continue;
    }
    uint16_t key;
    unsigned shiftState = 0;
    if (c >= kAlphaHome) {
      key = kNavigationKeys[c - kAlphaHome];
    } else if (c >= kAlphaF1) {
      key = uint16_t(c - kAlphaF1 + vk::F1);
    } else if (c < 0x20) {
      key = c;
    } else {
      const int16_t scan = out_.keyboard().vkKeyScan(c);
      if (scan == -1) continue;  // no key types it on this layout
      key = uint16_t(scan & 0xFF);
      shiftState = (uint16_t(scan) >> 8) & 0xFF;
    }
    // Modifiers of the layout go down and up with scan code 0, as the sender always has.
    static constexpr ModifierKey order[3] = {{1, vk::Shift}, {2, vk::Control}, {4, vk::Menu}};
    if (!held)
      for (const auto& m : order)
        if (shiftState & m.bit) out_.raw(m.key, 0, false);
    out_.down(key);
    out_.up(key);
    if (!held)
      for (int i = 2; i >= 0; --i)
        if (shiftState & order[i].bit) out_.raw(order[i].key, 0, true);
    out_.flush();
  }
}

void SendKeyWithModifiers(KeyOutput& out, uint16_t key, unsigned modifiers, bool extended) {
  for (const auto& m : kModifierOrder)
    if (modifiers & m.bit) out.down(m.key);
  out.tap(key, extended);
  for (int i = 2; i >= 0; --i)
    if (modifiers & kModifierOrder[i].bit) out.up(kModifierOrder[i].key);
  out.flush();
}

void typeAltCode(KeyOutput& out, int32_t code) {
  // The number as "%4.4d" writes it: at least four digits, a sign before them.
  const bool negative = code < 0;
  std::u16string digits = toDecimalUnsigned(negative ? 0u - uint64_t(int64_t(code)) : uint64_t(code));
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), u'0');
  out.down(vk::Menu);
  for (char16_t d : digits) out.tap(uint16_t(vk::Numpad0 + (d - u'0')));
  out.up(vk::Menu);
  out.flush();
}

void SendJustText(interp::RunContext& ctx, KeyOutput& out, uview text, const TextSendOptions& options) {
  Keyboard& kb = out.keyboard();
  if (text == u" ") {
    out.tap(vk::Space);
    out.flush();
    return;
  }
  struct Batch {
    KeyOutput& out;
    ~Batch() { out.setBatching(false); }
  } batch{out};
  out.setBatching(options.delayMs <= 0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (stopping(ctx)) return out.discard();
    const char16_t c = text[i];
    // A line break written CR LF is one Enter: typing the LF as well would give a second line break
    // (its key is Ctrl+Enter, which edit controls also take as a new line).
    if (c == u'\n' && i > 0 && text[i - 1] == u'\r') continue;
    uint8_t byte = 0;
    const int16_t scan = options.unicodeAll ? int16_t(-1) : kb.vkKeyScan(c);
    if (options.unicodeAll || !ansiByte(c, byte) || (scan == -1 && !kb.altCodesTyped())) {
      out.unicodeUnit(c);
      out.flush();
    } else if (scan == -1) {
      // The code page's byte, not the UTF-16 value: Alt+0128 is the euro sign in Windows-1252.
      typeAltCode(out, byte);
    } else {
      unsigned mods = modifiersOfShiftState((uint16_t(scan) >> 8) & 0xFF);
      if (options.ignoreCaps && isAsciiLetter(c) && (kb.keyState(vk::Capital) & 1)) mods ^= kModShift;
      SendKeyWithModifiers(out, uint16_t(scan & 0xFF), mods, false);
    }
    if (options.delayMs > 0) interp::CXWait(ctx, options.delayMs);
  }
}

namespace {

// One step of a named key: a tap, a key going down or up, the empty event, or alphabet text.
struct KeyStep {
  enum Kind : uint8_t { None, Tap, Down, Up, UpScan0, Null, Alphabet } kind = None;
  uint16_t key = 0;
  bool extended = false;
  const char16_t* alphabet = nullptr;
};
struct NamedKey {
  const char16_t* name;
  KeyStep normal[2];
  KeyStep legacy[2];  // kind None: the same as normal
};

constexpr KeyStep tapKey(uint16_t k, bool ext = false) { return {KeyStep::Tap, k, ext}; }
constexpr KeyStep downKey(uint16_t k, bool ext = false) { return {KeyStep::Down, k, ext}; }
constexpr KeyStep upKey(uint16_t k, bool ext = false) { return {KeyStep::Up, k, ext}; }
constexpr KeyStep alpha(const char16_t* text) { return {KeyStep::Alphabet, 0, false, text}; }

const NamedKey kPressKeys[] = {
    {u"BACKSPACE", {alpha(u"\x08")}, {}},
    {u"TAB", {alpha(u"\x09")}, {}},
    {u"\t", {alpha(u"\x09")}, {}},
    {u"ENTER", {alpha(u"\x0D")}, {}},
    {u"ESC", {alpha(u"\x1B")}, {}},
    {u"HOME", {tapKey(vk::Home, true)}, {alpha(u"\u00F0")}},
    {u"END", {tapKey(vk::End, true)}, {alpha(u"\u00F1")}},
    {u"UP", {tapKey(vk::Up, true)}, {alpha(u"\u00F2")}},
    {u"DOWN", {tapKey(vk::Down, true)}, {alpha(u"\u00F3")}},
    {u"LEFT", {tapKey(vk::Left, true)}, {alpha(u"\u00F4")}},
    {u"RIGHT", {tapKey(vk::Right, true)}, {alpha(u"\u00F5")}},
    {u"PAGE UP", {tapKey(vk::Prior, true)}, {alpha(u"\u00F6")}},
    {u"PAGE DOWN", {tapKey(vk::Next, true)}, {alpha(u"\u00F7")}},
    {u"INS", {tapKey(vk::Insert, true)}, {alpha(u"\u00F8")}},
    {u"DEL", {tapKey(vk::Delete, true)}, {alpha(u"\u00F9")}},
    {u"SHIFT", {downKey(vk::Shift)}, {alpha(u"\u00FA")}},
    {u"LSHIFT", {downKey(vk::LShift)}, {}},
    {u"RSHIFT", {downKey(vk::RShift, true)}, {}},
    {u"CTRL", {downKey(vk::Control)}, {alpha(u"\u00FC")}},
    {u"LCTRL", {downKey(vk::LControl)}, {}},
    {u"RCTRL", {downKey(vk::RControl, true)}, {}},
    {u"ALT", {downKey(vk::Menu)}, {alpha(u"\u00FE")}},
    {u"LALT", {downKey(vk::LMenu)}, {}},
    {u"RALT", {downKey(vk::RMenu, true)}, {}},
    {u"ALTGR", {downKey(vk::Control), downKey(vk::Menu, true)}, {alpha(u"\u00FE\u00FC")}},
    {u"CAPS", {tapKey(vk::Capital)}, {}},
    {u"NUM LOCK", {tapKey(vk::NumLock, true), {KeyStep::Null}}, {}},
    {u"SCROLL LOCK", {tapKey(vk::Scroll)}, {}},
    {u"PRINT SCREEN", {tapKey(vk::Snapshot)}, {}},
    {u"LWINKEY", {downKey(vk::LWin)}, {}},
    {u"RWINKEY", {downKey(vk::RWin)}, {}},
    {u"MENUKEY", {tapKey(vk::Apps)}, {}},
    {u"SPACE", {tapKey(vk::Space)}, {alpha(u" ")}},
    {u" ", {tapKey(vk::Space)}, {alpha(u" ")}},
};

const NamedKey kReleaseKeys[] = {
    {u"SHIFT", {upKey(vk::Shift)}, {alpha(u"\u00FB")}},
    {u"RSHIFT", {upKey(vk::RShift, true)}, {}},
    {u"LSHIFT", {upKey(vk::LShift)}, {}},
    {u"CTRL", {{KeyStep::UpScan0, vk::Control}}, {alpha(u"\u00FD")}},
    {u"RCTRL", {upKey(vk::RControl, true)}, {}},
    {u"LCTRL", {upKey(vk::LControl)}, {}},
    {u"ALT", {upKey(vk::Menu)}, {alpha(u"\u00FF")}},
    {u"RALT", {upKey(vk::RMenu, true)}, {}},
    {u"LALT", {upKey(vk::LMenu)}, {}},
    {u"ALTGR", {upKey(vk::Control), upKey(vk::Menu, true)}, {alpha(u"\u00FF\u00FD")}},
    {u"LWINKEY", {upKey(vk::LWin)}, {}},
    {u"RWINKEY", {upKey(vk::RWin)}, {}},
};

void perform(KeyOutput& out, const KeyStep (&steps)[2]) {
  for (const KeyStep& s : steps) {
    switch (s.kind) {
      case KeyStep::None: return;
      case KeyStep::Tap: out.tap(s.key, s.extended); break;
      case KeyStep::Down: out.down(s.key, s.extended); break;
      case KeyStep::Up: out.up(s.key, s.extended); break;
      case KeyStep::UpScan0: out.raw(s.key, 0, true); break;
      case KeyStep::Null: out.nullEvent(); break;
      case KeyStep::Alphabet: TSendKeys(out).SendKeys(s.alphabet); break;
    }
    out.flush();
  }
}

template <size_t N>
bool performNamed(KeyOutput& out, const NamedKey (&table)[N], uview name, bool legacy) {
  for (const NamedKey& k : table) {
    if (name != k.name) continue;
    perform(out, legacy && k.legacy[0].kind != KeyStep::None ? k.legacy : k.normal);
    return true;
  }
  return false;
}

// F1-F24: the number after the F, or 0 when the name is not one of them.
int functionKeyNumber(uview name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != u'F') return 0;
  int n = 0;
  for (char16_t c : name.substr(1)) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  return (n >= 1 && n <= 24 && name[1] != u'0') ? n : 0;
}

// NP names: a keypad digit from the third character, then the keypad operators the name mentions.
void pressKeypad(KeyOutput& out, uview name) {
  if (name.size() > 2 && name[2] != u' ') {
    const char16_t c = name[2];
    const int digit = (c >= u'0' && c <= u'9') ? c - u'0' : 0;
    out.tap(uint16_t(vk::Numpad0 + digit), true);
    out.flush();
  }
  static constexpr struct {
    const char16_t* word;
    uint16_t key;
  } ops[] = {{u"ADD", vk::Add},       {u"SUBTRACT", vk::Subtract}, {u"DECIMAL", vk::Decimal},
             {u"DIVIDE", vk::Divide}, {u"MULTIPLY", vk::Multiply}, {u"ENTER", vk::Return}};
  for (const auto& op : ops)
    if (contains(name, op.word)) {
      out.tap(op.key, true);
      out.flush();
    }
  out.nullEvent();
  out.flush();
}

}  // namespace

void pressNamedKey(KeyOutput& out, uview name, bool legacy) {
  if (const int f = functionKeyNumber(name)) {
    if (f <= 12) {
      const char16_t code = char16_t(kAlphaF1 + f - 1);
      TSendKeys(out).SendKeys(uview(&code, 1));
    } else {
      out.tap(uint16_t(vk::F13 + f - 13));
      out.flush();
    }
    return;
  }
  if (performNamed(out, kPressKeys, name, legacy)) return;
  if (name.size() >= 2 && name[0] == u'N' && name[1] == u'P') pressKeypad(out, name);
}

void releaseNamedKey(KeyOutput& out, uview name, bool legacy) { performNamed(out, kReleaseKeys, name, legacy); }

platform::Keyboard* keyboardFor(interp::RunContext& ctx, uview what) {
  platform::Keyboard* kb = ctx.os().keyboard;
  if (kb && kb->supported()) return kb;
  interp::reportUnsupported(ctx, what);
  return nullptr;
}

void releaseModifiers(platform::Platform& os) {
  if (!os.keyboard || !os.keyboard->supported() || !os.pump) return;
  KeyOutput out(*os.keyboard, *os.pump);
  TSendKeys(out).SendKeys(u"\u00FB\u00FD\u00FF");
}

}  // namespace cx::desktop
