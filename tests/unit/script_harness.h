// Runs script text through the interpreter on the fake platform.
#pragma once
#include <gtest/gtest.h>

#include <span>

#include "host/handler_tables.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"

namespace cx::test {

struct ScriptHarness {
  platform::fake::FakePlatform fp;
  interp::Runtime rt{fp.platform};
  interp::HandlerRegistry registry;
  interp::Interpreter interpreter{rt};

  ScriptHarness() {
    host::registerAllHandlers(registry);
    rt.handlers = &registry;
    rt.runner = &interpreter;
    rt.exePath = fp.process.exe;
    rt.arguments = fp.process.args;
  }

  // Runs the text as a full run and returns what it wrote to the console.
  ustr run(std::string_view script, uview params = {}) {
    interp::RunRequest req;
    req.source = interp::RunRequest::Source::Text;
    req.text = fromUtf8(script);
    req.params = ustr(params);
    req.topLevel = true;
    lastResult = interpreter.run(req);
    return fp.console.out;
  }

  std::vector<ustr> messages() const {
    std::vector<ustr> m;
    for (const auto& s : fp.dialogs.shown) m.push_back(s.text);
    return m;
  }

  ustr lastResult;
};

// The message of a reported error without the "Line: N - " part that says where it came from.
inline ustr errorText(const ustr& shown) {
  const size_t at = shown.find(u" - ");
  return at == ustr::npos ? shown : shown.substr(at + 3);
}

// A script, what it writes, and the one error it reports (nullptr: none).
struct ScriptRow {
  const char* script;
  const char* output;
  const char* error = nullptr;  // a text the one reported error contains
};

// Runs each row in a harness of its own and checks its output and its error.
inline void runScriptRows(std::span<const ScriptRow> rows) {
  for (const ScriptRow& r : rows) {
    SCOPED_TRACE(r.script);
    ScriptHarness h;
    EXPECT_EQ(toUtf8(h.run(r.script)), r.output);
    const auto messages = h.messages();
    if (r.error == nullptr) {
      EXPECT_TRUE(messages.empty()) << toUtf8(messages.front());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(U(r.error)), ustr::npos) << toUtf8(messages[0]);
    }
  }
}

}  // namespace cx::test
