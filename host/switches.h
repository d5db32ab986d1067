// Start-up switches, found by a plain case-sensitive substring test.
#pragma once
#include "core/text.h"

namespace cx::host {

inline bool hasSwitch(uview text, uview a, uview b = {}) {
  return contains(text, a) || (!b.empty() && contains(text, b));
}

// The script's parameter text from the embedded options: the handled switches removed, trimmed, and
// one leading "/" removed.
ustr parameterTextFromOptions(uview options);

}  // namespace cx::host
