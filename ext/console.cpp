// Writing to the standard output of the process.
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/params.h"

namespace cx::ext {

using interp::RunContext;

// Does nothing when there is no console; the whole parameter text, commas included, is written.
static void ConsoleWrite(RunContext& ctx, const ustr& params) {
  auto* console = ctx.os().console;
  if (!console->available()) return;
  console->write(vars::resolveParam(ctx, params));
}

static void ConsoleWriteLN(RunContext& ctx, const ustr& params) {
  auto* console = ctx.os().console;
  if (!console->available()) return;
  // As ConsoleWrite, with CR LF added after the text.
  console->write(vars::resolveParam(ctx, params) + u"\r\n");
}

// The command names the interpreter looks up.
std::span<const interp::HandlerEntry> consoleHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"ConsoleWrite", ConsoleWrite},
      {"ConsoleWriteLN", ConsoleWriteLN},
  };
  return rows;
}

}  // namespace cx::ext
