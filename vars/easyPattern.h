// Easy patterns: a wordy notation for regular expressions that script authors can write without
// knowing regular-expression syntax, for example
//     Order [3 digits] of [1 or more letters]
// Text outside square brackets matches itself; inside them, words, numbers and quotes describe what
// to match. translateEasyPattern turns such a text into a regular expression for the engine's
// 16-bit API. It is pure text work: it compiles nothing and reports nothing.
#pragma once
#include <cstddef>

#include "core/text.h"

namespace cx::vars {

struct EasyPatternResult {
  ustr pattern;         // the regular expression; empty when the translation failed
  ustr error;           // the message to report; empty on success
  size_t errorPos = 0;  // 1-based position in the easy pattern where the error was found; 0 on success

  bool ok() const { return error.empty(); }
};

EasyPatternResult translateEasyPattern(uview easyPattern);

}  // namespace cx::vars
