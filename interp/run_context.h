// The run context: the scope stack of a script plus the run state kept in its global element.
// Every handler receives it; nested runs (event handlers) share it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "interp/runtime.h"
#include "vars/param_plan.h"
#include "vars/var_store.h"

namespace cx::interp {

struct IncludeEntry {
  ustr name;
  size_t start = 0;  // index of the first included line
  size_t count = 0;
};

class LogFile;
class Run;

// Something a command acquires for the rest of the run (telnet sessions, connections); released when
// the full run ends.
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

  // Parameter resolution in progress: how deeply resolutions run inside one another (a braced
  // expression resolves its own text) and the work the outermost one has done, so that nesting and
  // references that multiply each other end with an error instead of exhausting the stack or memory.
  struct Resolution {
    int nesting = 0;
    uint64_t substitutions = 0;
    uint64_t substitutedUnits = 0;
  } resolution;
  // Prepared forms of the parameter texts handlers resolve.
  vars::ParamCache paramCache;

  // Per-run resources (telnet sessions, dialogs, database connections, workbooks) by the name of the
  // subsystem that keeps them; released when the full run that owns the context ends.
  std::map<std::string, std::unique_ptr<RunResource>, std::less<>> resources;
  // The resource of one kind, created empty on first use.
  template <class T>
  T& resource(std::string_view kind) {
    auto it = resources.find(kind);
    if (it == resources.end()) it = resources.emplace(std::string(kind), std::make_unique<Held<T>>()).first;
    return static_cast<Held<T>&>(*it->second).value;
  }

 private:
  template <class T>
  struct Held : RunResource {
    T value;
  };
};

}  // namespace cx::interp
