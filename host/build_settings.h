// Values fixed when the runtime is built (see the CMake cache variables of the same names).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace cx::host {

// The passphrase whose SHA-1 digest keys the stored-script cipher; runtime and compile mode share it.
std::string_view buildPassphrase();
// The version text scripts see.
std::string_view buildVersion();
// Default registers of the Crypt stream cipher (R1, R2, R3), used when a key supplies none.
std::array<uint32_t, 3> buildCryptRegisters();

}  // namespace cx::host
