// Commands added by the DLLs of the imports folder beside the program, each described by an INI file
// of the same name.
#pragma once
#include "interp/runtime.h"

namespace cx::ext {

// The one instance the host installs as the runtime's line extensions.
interp::LineExtensions& importedCommands();

}  // namespace cx::ext
