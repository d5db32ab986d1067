// Compile mode: turns a script file into a self-running executable.
#pragma once
#include <vector>

#include "core/text.h"
#include "platform/platform.h"

namespace cx::host {

struct CompileOptions {
  ustr scriptFile;   // argument 2
  ustr destination;  // argument 3
  ustr commandLine;  // searched for -OPTS:, -DEL, -QUIET
  ustr runtimeExe;   // the runtime's own executable
};

CompileOptions compileOptionsFromArgs(const std::vector<ustr>& args, uview commandLine, uview runtimeExe);

// The option text and icon path of a command line: everything after -OPTS:, cut before -ICON:.
struct OptsAndIcon {
  bool hasOpts = false;
  ustr options;
  ustr iconPath;
};
OptsAndIcon optionsFromCommandLine(uview commandLine);

// Builds the executable. Returns true when it was written.
bool compileScript(platform::Platform& os, const CompileOptions& opts);

}  // namespace cx::host
