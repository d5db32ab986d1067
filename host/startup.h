// The program's start: read the container, run the stored script once, or compile, or run a script
// file named on the command line. Returns the process exit code.
#pragma once
#include "platform/platform.h"

namespace cx::host {

class MainForm;

int startProgram(platform::Platform& os, MainForm& form);

}  // namespace cx::host
