// VBScript code blocks (a line beginning VBS up to VBEND): the run loop passes over them on every build
// and hands their text to the VBScript host when the process has one. (Dialog blocks are read by the
// dialog subsystem itself.)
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

}  // namespace cx::interp
