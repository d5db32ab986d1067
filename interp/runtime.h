// Process-wide state shared by every run: the stop and pause flags, the exit code, the command line
// and the services of the platform.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "platform/platform.h"

namespace cx::interp {

class HandlerRegistry;

// What the host does around runs: the pause prompt, the tray animation, hiding the main window.
class HostEvents {
 public:
  virtual ~HostEvents() = default;
  // Called before a line while the pause flag is set; returns when the pause ends or a stop is asked.
  virtual void pauseCheck(uview logFileName) = 0;
  virtual void topLevelRunStarted() = 0;
  virtual void fullRunFinished() = 0;
  // A full run begins, before its script is loaded; fullRunLeft follows on every way out of it (a
  // script that cannot be loaded too). Runs may nest (Macro>): the calls pair up innermost first.
  virtual void fullRunEntered() {}
  virtual void fullRunLeft() {}
  // Ticks of the idle timer since user-interface activity was last seen in the program's queue
  // (counter 0: input; 1: input or painting). A host without the timer counts as always idle.
  virtual uint32_t idleTicks(int counter) { return UINT32_MAX; }
  // Holds the tray-icon animation while true.
  virtual void holdTrayAnimation(bool hold) {}
  // The application title changed: the main window's caption and the tray hint follow it.
  virtual void appTitleChanged(uview title) {}
};
class ScriptRunner;
struct RunRequest;
class VBScriptHost;
class RunContext;

// Commands added from outside the command table (the DLLs of the imports folder): loaded when a full
// run starts, offered every line before its own command, released when the run ends.
class LineExtensions {
 public:
  virtual ~LineExtensions() = default;
  virtual void runStarted(RunContext& ctx) = 0;
  virtual void runEnded(RunContext& ctx) = 0;
  // The line without its comments.
  virtual void offerLine(RunContext& ctx, uview line) = 0;
};

class Runtime {
 public:
  explicit Runtime(platform::Platform& os) : os(os) {}

  platform::Platform& os;
  const HandlerRegistry* handlers = nullptr;
  ScriptRunner* runner = nullptr;
  HostEvents* host = nullptr;
  VBScriptHost* vbscript = nullptr;  // interp/script_blocks.h
  LineExtensions* extensions = nullptr;

  // Process stop flag: set by the stop key, an Abort answer or closing the main window; cleared when a
  // full run starts. Every wait and every loop tests it.
  bool stopFlag = false;
  bool pauseFlag = false;
  int exitCode = 0;
  // Macro commands running inside one another; each holds a run on the stack.
  int macroDepth = 0;

  ustr exePath;
  ustr commandLine;             // as the system gives it
  std::vector<ustr> arguments;  // argument 0 is the program
  // Index of the first argument that the /NAME=VALUE fallback inspects: 0 for a stored script.
  size_t firstArgIndex = 1;
  ustr embeddedOptions;         // option text of the container, switches removed
  ustr rawEmbeddedOptions;      // as decoded, for the switch tests
  bool runningStoredScript = false;

  // Number settings of the process: "." and "," at start whatever the user's locale; scripts change
  // them through DECIMAL_SEPARATOR and THOUSAND_SEPARATOR.
  char16_t decimalSeparator = u'.';
  char16_t thousandSeparator = u',';
  uint32_t randomSeed = 0;
  ustr appTitle = u"Tarvane";

  bool keepLogOpen() const {
    return contains(commandLine, u"-KEEPLOGOPEN") || contains(commandLine, u"/KEEPLOGOPEN");
  }

  // The stop request: every run ends before its next line and every wait returns.
  void requestStop() { stopFlag = true; }
};

}  // namespace cx::interp
