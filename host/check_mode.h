// -CHECK job.scp: lists what is wrong with a script without running it.
#pragma once
#include "core/text.h"
#include "interp/runtime.h"

namespace cx::host {

// Writes one line per finding and a closing count to standard output (a message box when the
// process has none); 0 when the script is clean, 1 otherwise.
int checkMode(interp::Runtime& rt, uview scriptPath);

}  // namespace cx::host
