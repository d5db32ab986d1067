// What the fuzz targets share: the input as text, and a run context on the fake platform for the
// readers that are reached through their command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/text.h"
#include "interp/handlers.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"

namespace cx::fuzz {

inline std::string_view bytesOf(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input read as UTF-8 (invalid sequences become replacement characters), so that the readers see
// every kind of text a script can hold.
inline ustr textOf(const uint8_t* data, size_t size) { return fromUtf8(bytesOf(data, size)); }

// The input cut at its first line break: the first part steers (a path, an option), the rest is data.
inline std::pair<std::string_view, std::string_view> splitFirstLine(std::string_view s) {
  const size_t nl = s.find('\n');
  if (nl == std::string_view::npos) return {s, std::string_view()};
  return {s.substr(0, nl), s.substr(nl + 1)};
}

// One interpreter on the fake platform with the given handler tables, and the context of a run that
// has its system variables. Kept for the whole fuzzing session; each input clears what the last one
// left in the fake dialogs.
class Session {
 public:
  explicit Session(std::initializer_list<std::span<const interp::HandlerEntry>> tables) {
    for (auto t : tables) registry.add(t);
    rt.handlers = &registry;
    rt.runner = &interpreter;
    rt.exePath = fp.process.exe;
    interp::RunRequest req;
    req.source = interp::RunRequest::Source::Text;
    req.text = u"";  // a run that only sets up its system variables
    interpreter.run(req);
    ctx = interpreter.lastContext();
  }

  // Runs one handler with the parameter text as a line would; failures are reported, never thrown.
  void call(std::string_view handler, uview params) {
    fp.dialogs.shown.clear();
    rt.stopFlag = false;
    ctx->errorFlag = 0;
    interp::ExecProcByName(*ctx, handler, params);
  }

  platform::fake::FakePlatform fp;
  interp::Runtime rt{fp.platform};
  interp::HandlerRegistry registry;
  interp::Interpreter interpreter{rt};
  interp::RunContext* ctx = nullptr;
};

// A file in memory-backed storage that the command readers open by name; one per process.
std::string scratchFile(std::string_view extension, std::string_view content);

}  // namespace cx::fuzz
