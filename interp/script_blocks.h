// Blocks of script lines that belong to other subsystems: VBScript code (a line beginning VBS up to
// VBEND) and dialog definitions (Dialog>name up to EndDialog>name). The run loop passes over them on
// every build and hands their text to the subsystem when the process has it.
#pragma once
#include <cstddef>

#include "core/text.h"
#include "interp/code.h"

namespace cx::interp {

class RunContext;

// The VBScript host of the process; absent where the system has no script control.
class VBScriptHost {
 public:
  virtual ~VBScriptHost() = default;
  // Adds a code block; blockLine is the 1-based script line of the line that starts the block.
  virtual void addCode(RunContext& ctx, uview code, size_t blockLine) = 0;
  // Runs a VBRun (code VBR) or VBEval (code VBE) line.
  virtual void runLine(RunContext& ctx, Code code, uview params) = 0;
};

// Reads a dialog definition block; absent where dialogs are not built yet.
class DialogDefiner {
 public:
  virtual ~DialogDefiner() = default;
  // name: resolved; rawParams: the parameter text as written (for messages); text: the block's lines,
  // each followed by CR LF.
  virtual void define(RunContext& ctx, uview name, uview rawParams, uview text) = 0;
};

}  // namespace cx::interp
