// Typing speed: Send of 1,000 plain characters into an edit control of this process, with SK_DELAY 0,
// timed until the last character has arrived. Windows builds only (the native build has no desktop).
#ifdef _WIN32
#include <windows.h>

#include <cstdio>

#include "bench/bench.h"
#include "host/handler_tables.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"
#include "platform/keyboard.h"
#include "tests/tools/key_target_win32.h"

namespace cx::bench {
namespace {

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
}

Registrar reg("sendkeys", sendKeysBench);

}  // namespace
}  // namespace cx::bench
#endif
