// Keyboard commands on the recording keyboard: each script's key events compared whole.
#include <gtest/gtest.h>

#include "desktop/SendKeys.h"
#include "script_harness.h"

namespace cx::test {
namespace {

using platform::KeyEvent;
using platform::fake::FakeKeyboard;

std::string hex2(unsigned v) {
  static const char* d = "0123456789ABCDEF";
  return std::string{d[(v >> 4) & 15], d[v & 15]};
}

// "41v" key down with its mapped scan code, "41^" up, "x" extended, "/0" scan code 0, "u0436v" a
// Unicode unit, "00v" the null event.
std::string describe(const std::vector<KeyEvent>& events) {
  std::string out;
  for (const KeyEvent& e : events) {
    if (!out.empty()) out += ' ';
    if (e.unicode) {
      out += "u" + hex2(e.scan >> 8) + hex2(e.scan) + (e.up ? "^" : "v");
      continue;
    }
    out += hex2(e.vk) + (e.up ? "^" : "v") + (e.extended ? "x" : "");
    if (e.vk != 0 && e.scan == 0)
      out += "/0";
    else if (e.vk != 0 && e.scan != FakeKeyboard::scanOf(e.vk))
      out += "/" + hex2(e.scan);
  }
  return out;
}

struct KeyRow {
  const char* script;
  const char* events;
  bool capsOn = false;
  bool altCodes = true;
};

void runKeyRows(std::span<const KeyRow> rows) {
  for (const KeyRow& r : rows) {
    SCOPED_TRACE(r.script);
    ScriptHarness h;
    if (r.capsOn) h.fp.keyboard.state[0x14] = 1;
    h.fp.keyboard.altCodes = r.altCodes;
    h.run(r.script);
    EXPECT_EQ(describe(h.fp.keyboard.events), r.events);
    EXPECT_TRUE(h.messages().empty());
  }
}

TEST(SendText, CharactersByLayoutAltCodeAndUnicode) {
  const KeyRow rows[] = {
      {"Send>ab", "41v 41^ 42v 42^"},
      // Modifiers of the layout go down Ctrl, Shift, Alt and up in reverse, with mapped scan codes.
      {"Send>A!", "10v 41v 41^ 10^ 10v 31v 31^ 10^"},
      {"Send>%SPACE%", "20v 20^"},
      {"Send>", ""},
      // No key on the layout, but the ANSI code page has it: Alt code of its byte (0x80), not of U+20AC.
      {"Send>\xE2\x82\xAC", "12v 60v 60^ 61v 61^ 62v 62^ 68v 68^ 12^"},
      // Where the system ignores Alt codes, a Unicode character instead.
      {"Send>\xE2\x82\xAC", "u20ACv u20AC^", false, false},
      // Outside the ANSI code page: a Unicode character.
      {"Send>\xD0\xB6", "u0436v u0436^"},
      {"Let>SK_UNICODE=1\nSend>a", "u0061v u0061^"},
      // CR LF is one Enter.
      {"Send>a%CRLF%b", "41v 41^ 0Dv 0D^ 42v 42^"},
      // Caps Lock on: letters as the layout types them, or with Shift inverted under SK_IGNORECAPS.
      {"Send>aB", "41v 41^ 10v 42v 42^ 10^", true},
      {"Let>SK_IGNORECAPS=1\nSend>aB1", "10v 41v 41^ 10^ 42v 42^ 31v 31^", true},
  };
  runKeyRows(rows);
}

TEST(SendText, DelayAfterEachCharacterAndStopEndsIt) {
  ScriptHarness h;
  const uint64_t start = h.fp.clock.ms;
  h.run("Let>SK_DELAY=40\nSend>abc");
  EXPECT_GE(h.fp.clock.ms - start, 120u);

  ScriptHarness s;
  s.fp.keyboard.onSend = [&] { s.rt.requestStop(); };
  s.run("Let>SK_DELAY=1\nSend>abc\nSend>d");
  EXPECT_EQ(describe(s.fp.keyboard.events), "41v 41^");
}

TEST(SendText, WithoutDelayTheTextGoesInBatchesAndAStopDropsTheRest) {
  ScriptHarness h;
  h.run("Send>aBc");
  EXPECT_EQ(h.fp.keyboard.batches, 1);
  EXPECT_EQ(describe(h.fp.keyboard.events), "41v 41^ 10v 42v 42^ 10^ 43v 43^");

  // The queue is serviced after each full batch; a stop noticed there ends the text at once.
  ScriptHarness s;
  s.fp.pump.onPump = [&] {
    if (!s.fp.keyboard.events.empty()) s.rt.requestStop();
  };
  s.run("Send>" + std::string(300, 'a'));
  EXPECT_EQ(s.fp.keyboard.batches, 1);
  EXPECT_EQ(s.fp.keyboard.events.size(), 256u);
}

TEST(PressRelease, NamedKeys) {
  const KeyRow rows[] = {
      {"Press>Tab * 3", "09v 09^ 09v 09^ 09v 09^"},
      {"Press>Tab * 0", ""},
      {"Press>Tab * x", ""},
      {"Press>Enter2", ""},
      {"Press>enter", "0Dv 0D^"},
      {"Press>F1", "70v 70^"},
      {"Press>F13", "7Cv 7C^"},
      {"Press>Home", "24vx 24^x"},
      {"Press>Page Down", "22vx 22^x"},
      {"Let>SK_LEGACY=1\nPress>Home", "24v 24^"},
      {"Press>ALT\nRelease>ALT", "12v 12^"},
      {"Press>RCTRL\nRelease>RCTRL", "A3vx A3^x"},
      {"Press>ALTGR\nRelease>ALTGR", "11v 12vx 11^ 12^x"},
      {"Let>SK_LEGACY=1\nPress>ALTGR\nRelease>ALTGR", "12v 11v 12^ 11^"},
      {"Release>CTRL", "11^/0"},
      {"Release>Tab", ""},
      {"Press>NUM LOCK", "90vx 90^x 00v"},
      {"Press>NP5", "65vx 65^x 00v"},
      {"Press>NP ENTER", "0Dvx 0D^x 00v"},
      {"Press>NP1 ADD", "61vx 61^x 6Bvx 6B^x 00v"},
      {"Let>K=Tab\nPress>K", ""},
      {"Let>K=Tab\nLet>PRESS_ALLOWVARS=1\nPress>K", "09v 09^"},
      {"Let>N=2\nPress>Esc * N", "1Bv 1B^ 1Bv 1B^"},
  };
  runKeyRows(rows);
}

TEST(PressRelease, RepeatsWaitTheDelayBeforeAndTenMillisecondsAfterEach) {
  ScriptHarness h;
  const uint64_t start = h.fp.clock.ms;
  h.run("Let>SK_DELAY=20\nPress>Tab * 3");
  EXPECT_EQ(h.fp.clock.ms - start, 90u);
}

TEST(LockKeys, TapOnlyWhenTheStateDiffers) {
  const KeyRow rows[] = {
      {"CapsOn", "", true},
      {"CapsOff", "14v 14^", true},
      {"CapsOn", "14v 14^"},
      {"NumOn", "90vx 90^x 00v"},
      {"NumOff", ""},
      {"ScrollOn\nScrollOn", "91v 91^"},
  };
  runKeyRows(rows);
}

TEST(Asc, AltCodeOfEachNumber) {
  const KeyRow rows[] = {
      {"Asc>65,66", "12v 60v 60^ 60v 60^ 66v 66^ 65v 65^ 12^ 12v 60v 60^ 60v 60^ 66v 66^ 66v 66^ 12^"},
      {"Asc>x", "12v 60v 60^ 60v 60^ 60v 60^ 60v 60^ 12^"},
  };
  runKeyRows(rows);
}

TEST(WaitKeyDown, ReturnsWhenTheKeyIsDownOrTheScriptStops) {
  ScriptHarness h;
  int asks = 0;
  h.fp.keyboard.onKeyState = [&](int vk) {
    if (++asks == 3) h.fp.keyboard.state[vk] = int16_t(0x8000);
  };
  h.run("WaitKeyDown>VK13\nLet>X=1");
  EXPECT_EQ(asks, 3);
  EXPECT_EQ(h.fp.keyboard.state.count(13), 1u);

  // A name that is neither one character nor VK<n> waits for key 0 until the stop key.
  ScriptHarness s;
  int waits = 0;
  s.fp.keyboard.onKeyState = [&](int vk) {
    EXPECT_EQ(vk, 0);
    if (++waits == 4) s.rt.requestStop();
  };
  s.run("WaitKeyDown>Enter");
  EXPECT_EQ(waits, 4);
}

TEST(BlockInput, FlagIsOneOrNot) {
  ScriptHarness h;
  h.run("BlockInput>1\nBlockInput>0\nBlockInput>yes");
  EXPECT_EQ(h.fp.keyboard.blocked, (std::vector<bool>{true, false, false}));
}

TEST(Keyboard, WithoutAKeyboardEachCommandReportsOnce) {
  for (const char* script : {"Send>abc", "Press>Tab * 3", "Release>ALT", "CapsOn", "WaitKeyDown>a", "BlockInput>1", "Asc>65,66"}) {
    SCOPED_TRACE(script);
    ScriptHarness h;
    h.fp.keyboard.present = false;
    h.run(script);
    EXPECT_TRUE(h.fp.keyboard.events.empty());
    const auto messages = h.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"Keyboard input is not supported on this platform"), ustr::npos);
  }
}

TEST(Keyboard, ModifiersReleasedAtTheEndOfARun) {
  platform::fake::FakePlatform fp;
  desktop::releaseModifiers(fp.platform);
  EXPECT_EQ(describe(fp.keyboard.events), "10^ 11^ 12^");
}

}  // namespace
}  // namespace cx::test
