// VBScript blocks, VBRun and VBEval through the system's script control.
#pragma once
#include "interp/script_blocks.h"

namespace cx::ext {

// The process's VBScript host: on a system without the script control its calls report that
// VBScript is not supported on this platform; nullptr where the control should exist but its files
// are missing (the calls then say the runtimes are not properly installed).
interp::VBScriptHost* vbscriptHost();

// VBRun's arguments: cut at every comma, a final empty piece dropped.
std::vector<ustr> vbRunArguments(uview text);
// VBEval's expression with each line break turned into a VBScript line-break concatenation.
ustr vbEvalExpression(uview resolved);

}  // namespace cx::ext
