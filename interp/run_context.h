// The run context: the scope stack of a script plus the run state kept in its global element.
// Every handler receives it; nested runs (event handlers) share it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "interp/runtime.h"
#include "vars/var_store.h"

namespace cx::interp {

struct IncludeEntry {
  ustr name;
  size_t start = 0;  // index of the first included line
  size_t count = 0;
};

class LogFile;
class Run;

// Something a command keeps for the whole run (its dialogs, connections, ...); released, in its
// destructor, when the full run that owns the context ends.
class RunResource {
 public:
  virtual ~RunResource() = default;
};

class RunContext {
 public:
  explicit RunContext(Runtime& rt) : rt(rt) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Runtime& rt;
  platform::Platform& os() const { return rt.os; }

  vars::VarStore vars;

  bool stopRequest = false;  // set by Exit; ends every run that shares the context
  uint8_t errorFlag = 0;     // set by error reporting, cleared by the dispatcher after each line
  bool nestedRun = false;
  ustr scriptName;
  double startTime = 0;        // days since 1899-12-30
  uint64_t startMs = 0;        // monotonic milliseconds at the start of the run
  int lineNo = 0;              // the line being run, 1-based
  std::vector<IncludeEntry> includes;

  ustr logFileName;
  ustr logLevel = u"0";
  std::shared_ptr<LogFile> openLog;  // kept open for the run with -KEEPLOGOPEN

  Run* currentRun = nullptr;  // the innermost run working on this context

  // Per-run resources by the key of the subsystem that keeps them.
  std::map<std::string, std::unique_ptr<RunResource>> resources;
};

}  // namespace cx::interp
