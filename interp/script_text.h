// Turning script text or script file bytes into the line list.
#pragma once
#include <string_view>
#include <vector>

#include "core/text.h"

namespace cx::interp {

// Splits at CR LF, CR or LF. A line break at the very end does not start another line.
std::vector<ustr> splitLines(uview text);
// A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one the bytes are ANSI text.
ustr decodeScriptBytes(std::string_view bytes);
inline std::vector<ustr> linesFromBytes(std::string_view bytes) { return splitLines(decodeScriptBytes(bytes)); }

}  // namespace cx::interp
