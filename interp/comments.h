// The three comment forms: "//" lines, inline "/* ... */" pairs and block comments over several lines.
#pragma once
#include <vector>

#include "core/text.h"

namespace cx::interp {

// Removes every "/* ... */" pair, unless the line holds a quoted value inside a braced expression
// ("{\"" before the first "/*" and "\"}" after the first "*/"): the marks then belong to the value.
ustr stripInlineComments(uview line);

// A line (after inline stripping) that begins with "/*" and does not end with "*/" opens a block.
bool opensBlockComment(uview strippedLine);
// A line that ends with "*/" but does not begin with "/*" closes a block (seen from below).
bool closesBlockFromBelow(uview line);

// Index of the first line after the block opened at index open (lines.size() when never closed).
size_t skipBlockForward(const std::vector<ustr>& lines, size_t open);
// From a line that closes a block seen from below: index of the nearest line above it that begins
// with "/*" (npos when there is none).
size_t skipBlockBackward(const std::vector<ustr>& lines, size_t close);

}  // namespace cx::interp
