// Values fixed when the runtime is built (see the CMake cache variables of the same names).
#pragma once
#include <string_view>

namespace cx::host {

// The passphrase whose SHA-1 digest keys the stored-script cipher; runtime and compile mode share it.
std::string_view buildPassphrase();
// The version text scripts see.
std::string_view buildVersion();

}  // namespace cx::host
