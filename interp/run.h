// The run routine: executes one line list from a starting point until the list is exhausted, the
// script exits, or a stop is requested.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "interp/code.h"
#include "interp/run_context.h"

namespace cx::interp {

struct RunRequest {
  enum class Source { StoredScript, Text, File };
  Source source = Source::Text;
  std::string storedBytes;  // the deciphered stored script (StoredScript)
  ustr text;                // Text
  ustr path;                // File
  ustr params;              // parameter text, turned into variables at the start of a full run
  RunContext* context = nullptr;  // the caller's context for a nested run; a full run makes its own
  bool nested = false;
  bool topLevel = false;
  ustr startSub;
  ustr logFileName;
  ustr logLevel = u"0";
};

// Starts runs; the Macro command and event handlers reach it through the runtime.
class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  // Runs to completion on the calling thread and returns the text of %MACRO_RESULT%.
  virtual ustr run(RunRequest& request) = 0;
};

struct NestEntry {
  ustr name;
  size_t returnPos = 0;
  ustr returnLabel;
};

class Run {
 public:
  Run(RunContext& ctx, RunRequest& req) : ctx(ctx), req(req) {}

  RunContext& ctx;
  RunRequest& req;
  std::vector<ustr> lines;
  size_t pos = 0;  // index of the next line to read
  std::vector<NestEntry> nest;

  void cycle();

 private:
  void dispatch(Code code, const ustr& line);
  void callHandler(Code code, uview params);
};

class Interpreter : public ScriptRunner {
 public:
  explicit Interpreter(Runtime& rt) : rt_(rt) {}
  ustr run(RunRequest& request) override;
  // The context of the last full run, kept until the next one starts (for inspection).
  RunContext* lastContext() const { return last_.get(); }

 private:
  Runtime& rt_;
  std::unique_ptr<RunContext> last_;
};

// Runs the handler of a table code by name, with the commas of braced groups protected. A failure
// that escapes the handler is reported as a script error.
void ExecProcByName(RunContext& ctx, std::string_view handlerName, uview params);

}  // namespace cx::interp
