// Typing speed: Send of 1,000 plain characters into an edit control of this process, with SK_DELAY 0,
// timed until the last character has arrived. Windows builds only (the native build has no desktop).
// Two more figures split that time: the edit control taking the same key and character messages
// handed to it directly (no input queue), and the system's input path alone (the same key events
// into a window that only reads them). The sender's own part is the time inside SendInput.
#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench/bench.h"
#include "host/handler_tables.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"
#include "platform/keyboard.h"
#include "tests/tools/key_target_win32.h"

namespace cx::bench {
namespace {

// Where the time of a Send goes: the receiving edit control and the system's input path, each alone.
void splitFigures(test::KeyTarget& target, const std::string& text) {
  target.clear();
  auto start = std::chrono::steady_clock::now();
  for (char c : text) {
    const WPARAM key = WPARAM(c - 'a' + 'A');
    SendMessageW(target.edit, WM_KEYDOWN, key, 1);
    SendMessageW(target.edit, WM_CHAR, WPARAM(c), 1);
    SendMessageW(target.edit, WM_KEYUP, key, LPARAM(0xC0000001));
  }
  char figure[128];
  std::snprintf(figure, sizeof figure, "%.3f s for 1000 characters", secondsSince(start));
  report("the edit control alone (messages handed to it)", figure);

  // The top window is a static control: it takes the keys and draws nothing.
  SetFocus(target.top);
  std::vector<INPUT> in(2 * text.size());
  for (size_t i = 0; i < in.size(); ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = WORD(text[i / 2] - 'a' + 'A');
    in[i].ki.dwFlags = (i & 1) ? KEYEVENTF_KEYUP : 0;
  }
  start = std::chrono::steady_clock::now();
  SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
  const double sendInput = secondsSince(start);
  size_t seen = 0;
  MSG m;
  while (seen < in.size() + text.size() && secondsSince(start) < 20) {
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      Sleep(0);
      continue;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR) ++seen;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  std::snprintf(figure, sizeof figure, "%.3f s for 2000 key events (SendInput itself %.3f s), %zu messages",
                secondsSince(start), sendInput, seen);
  report("the input path alone (no edit control)", figure);
}

void sendKeysBench() {
  platform::fake::FakePlatform fp;
  fp.platform.keyboard = &platform::systemKeyboard();
  fp.platform.pump = platform::systemPlatform().pump;
  interp::Runtime rt{fp.platform};
  interp::HandlerRegistry registry;
  host::registerAllHandlers(registry);
  rt.handlers = &registry;
  interp::Interpreter interpreter{rt};
  rt.runner = &interpreter;

  std::string text;
  for (int i = 0; i < 1000; ++i) text += char('a' + i % 26);
  interp::RunRequest req;
  req.source = interp::RunRequest::Source::Text;
  req.text = u"Let>SK_DELAY=0\r\nSend>" + fromUtf8(text);
  req.topLevel = true;

  test::KeyTarget target;
  target.focus();
  target.clear();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  interpreter.run(req);
  // Every character must arrive; the wait for the last ones is part of the time.
  while (target.textLength() < text.size() && secondsSince(start) < 10) test::KeyTarget::pumpFor(1);
  const double seconds = secondsSince(start);
  const double cpu = cpuSeconds() - cpuStart;
  const bool whole = target.text() == std::wstring(text.begin(), text.end());
  char figure[128];
  std::snprintf(figure, sizeof figure, "%.3f s (processor %.3f s) for 1000 characters, %s", seconds, cpu,
                whole ? "all arrived in order" : "NOT all arrived in order");
  report("send 1000 characters into an edit control", figure);
  splitFigures(target, text);
}

Registrar reg("sendkeys", sendKeysBench);

}  // namespace
}  // namespace cx::bench
#endif
