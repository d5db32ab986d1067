// The keyboard commands through the system's input queue into a window of this process: the key
// messages its edit control receives (virtual key, scan code, extended bit, repeat count, up/down
// state) compared whole, the characters it types, the raw events of Alt codes, and key feeding into a
// window of another thread.
#include <windows.h>

#include "platform/keyboard.h"
#include "script_harness.h"
#include "tests/tools/key_target_win32.h"

using namespace cx;
using namespace cx::test;

namespace {

// A harness typing with the real keyboard and handling the real message queue.
struct RealKeysHarness : ScriptHarness {
  RealKeysHarness() {
    fp.platform.keyboard = &platform::systemKeyboard();
    fp.platform.pump = platform::systemPlatform().pump;
  }
};

struct Key {
  UINT vk;
  bool up;
  bool extended = false;
};

// The key messages a window gets for these events: repeat count 1, the layout's scan code, the
// extended bit, and for a release the previous-state and transition bits.
std::vector<KeyMessage> expectedMessages(std::initializer_list<Key> keys) {
  std::vector<KeyMessage> out;
  for (const Key& k : keys) {
    const uint32_t l = 1u | (MapVirtualKeyW(k.vk, MAPVK_VK_TO_VSC) << 16) | (k.extended ? 1u << 24 : 0u) |
                       (k.up ? 3u << 30 : 0u);
    out.push_back({UINT(k.up ? WM_KEYUP : WM_KEYDOWN), k.vk, LPARAM(l), false});
  }
  return out;
}

// The key messages of a log, with the parameter cut to its 32 bits and without the Ctrl state.
std::vector<KeyMessage> keyMessages(const std::vector<KeyMessage>& log) {
  std::vector<KeyMessage> out;
  for (const KeyMessage& m : log)
    if (m.msg != WM_CHAR) out.push_back({m.msg, m.wParam, LPARAM(uint32_t(m.lParam)), false});
  return out;
}

std::wstring characters(const std::vector<KeyMessage>& log) {
  std::wstring out;
  for (const KeyMessage& m : log)
    if (m.msg == WM_CHAR) out += wchar_t(m.wParam);
  return out;
}

TEST(KeysIntoAWindow, KeyMessagesComparedWhole) {
  struct Row {
    const char* script;
    std::vector<KeyMessage> keys;
    const wchar_t* chars;
  } rows[] = {
      {"Send>aB",
       expectedMessages({{'A', false}, {'A', true}, {VK_SHIFT, false}, {'B', false}, {'B', true}, {VK_SHIFT, true}}),
       L"aB"},
      {"Send>x%CRLF%y",
       expectedMessages({{'X', false}, {'X', true}, {VK_RETURN, false}, {VK_RETURN, true}, {'Y', false}, {'Y', true}}),
       L"x\ry"},
      {"Press>Home", expectedMessages({{VK_HOME, false, true}, {VK_HOME, true, true}}), L""},
      {"Let>SK_LEGACY=1\nPress>Home", expectedMessages({{VK_HOME, false}, {VK_HOME, true}}), L""},
      {"Press>Tab * 2", expectedMessages({{VK_TAB, false}, {VK_TAB, true}, {VK_TAB, false}, {VK_TAB, true}}), L"\t\t"},
      {"Press>F5", expectedMessages({{VK_F5, false}, {VK_F5, true}}), L""},
  };
  KeyTarget target;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    target.focus();
    target.clear();
    RealKeysHarness h;
    h.run(r.script);
    KeyTarget::pumpUntil([&] { return keyMessages(target.messages()).size() >= r.keys.size(); });
    EXPECT_TRUE(h.messages().empty());
    const auto log = target.messages();
    EXPECT_EQ(keyMessages(log), r.keys);
    EXPECT_EQ(characters(log), r.chars);
  }
}

TEST(KeysIntoAWindow, TextArrivesWholeIncludingCharactersWithoutAKey) {
  KeyTarget target;
  target.focus();
  target.clear();
  RealKeysHarness h;
  // "(" and ")" have no key on the virtual display's layout; the Cyrillic letter is outside the ANSI
  // code page.
  h.run("Send>f(x) = 1, \xD0\xB6!%CRLF%end");
  KeyTarget::pumpUntil([&] { return target.textLength() >= 17; });
  EXPECT_EQ(target.text(), L"f(x) = 1, \u0436!\r\nend");
}

// Raw events as the system's low-level keyboard hook sees them.
struct RawKey {
  DWORD vk;
  bool up;
  bool operator==(const RawKey&) const = default;
};
std::vector<RawKey>* g_raw = nullptr;
LRESULT CALLBACK rawHook(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && g_raw) {
    const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(l);
    g_raw->push_back({k->vkCode, (k->flags & LLKHF_UP) != 0});
  }
  return CallNextHookEx(nullptr, code, w, l);
}

TEST(KeysIntoAWindow, AltCodesAsRawKeyEvents) {
  std::vector<RawKey> raw;
  g_raw = &raw;
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, rawHook, GetModuleHandleW(nullptr), 0);
  if (!hook) GTEST_SKIP() << "no low-level keyboard hook here";
  KeyTarget target;
  target.focus();
  RealKeysHarness h;
  h.run("Asc>65,128");
  KeyTarget::pumpUntil([&] { return raw.size() >= 20; });
  UnhookWindowsHookEx(hook);
  g_raw = nullptr;
  std::vector<RawKey> expected;
  for (const char* digits : {"0065", "0128"}) {
    expected.push_back({VK_MENU, false});
    for (const char* d = digits; *d; ++d) {
      expected.push_back({DWORD(VK_NUMPAD0 + (*d - '0')), false});
      expected.push_back({DWORD(VK_NUMPAD0 + (*d - '0')), true});
    }
    expected.push_back({VK_MENU, true});
  }
  // The system may report the generic Alt key as its left variant.
  for (RawKey& k : raw)
    if (k.vk == VK_LMENU) k.vk = VK_MENU;
  EXPECT_EQ(raw, expected);
}

TEST(KeysIntoAWindow, BlockInputIsProbed) {
  // Wine offers the call without blocking anything; a script must still go on.
  RealKeysHarness h;
  h.run("BlockInput>1\nBlockInput>0");
  EXPECT_TRUE(h.messages().empty());
}

TEST(KeyFeedIntoAWindow, CtrlStateSeenWhileTheTargetHandlesTheKey) {
  KeyTarget target(true);
  RealKeysHarness h;
  const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(target.edit));
  h.run("ObjectSendKeys>" + handle + ",CTRL_DN,VK65,CTRL_UP,VK66");
  EXPECT_TRUE(h.messages().empty());
  const auto log = target.messages();
  // Ctrl+A: the target read Ctrl down while handling it; the B after it sees Ctrl up again.
  std::vector<std::pair<UINT, bool>> seen;
  for (const KeyMessage& m : log)
    if (m.msg == WM_KEYDOWN || m.msg == WM_KEYUP) seen.push_back({UINT(m.wParam), m.ctrlDown});
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, bool>>{{65, true}, {65, true}, {66, false}, {66, false}}));
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST(KeyFeedIntoAWindow, TextSentAsCharactersWithoutLineFeeds) {
  KeyTarget target(true);
  RealKeysHarness h;
  const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(target.edit));
  h.run("ObjectSendText>" + handle + ",ab%CRLF%c\xD0\xB6");
  EXPECT_TRUE(h.messages().empty());
  EXPECT_EQ(characters(target.messages()), L"ab\rc\u0436");
  EXPECT_EQ(target.text(), L"ab\r\nc\u0436");
}

}  // namespace
