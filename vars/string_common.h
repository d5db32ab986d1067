// Pieces shared by the string commands and RegEx: strict integers and array results.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

// A strict integer: an optional sign and decimal digits, nothing else (no blanks, no hexadecimal),
// within the signed 32-bit range.
bool readStrictInt(uview text, int32_t& out);

// Array results: element k is stored as array + "_" + k; finishArray stores the header (the array's
// name with "<array>") and array + "_count". All of them are created as members of the array.
void putArrayElement(interp::RunContext& ctx, uview array, size_t k, uview value);
void finishArray(interp::RunContext& ctx, uview array, size_t count);

}  // namespace cx::vars
